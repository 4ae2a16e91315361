// The corps city war page ("军团城战", settings group "corpswar").

#pragma once

#include "gui/pages/CMyDialog.h"

class QComboBox;
class QLabel;
class QTreeWidget;

namespace wz3 {

// "军团城战": whether the account takes part, whom it attacks, whether it
// holds back as defender, and its formation; live, the attacking corps' and
// the own corps' score rankings and the city wall's hit points.
class CDlgCorpsWar final : public CMyDialog {
    Q_OBJECT

  public:
    static constexpr int kAutoId = 1078;
    static constexpr int kHighestLevelId = 1109;
    static constexpr int kNoAttackId = 1110;
    static constexpr int kCheckBuZhenId = 1255;
    static constexpr int kSelectBuZhenId = 1254;
    static constexpr int kCorpsRanksId = 1080;
    static constexpr int kMemberRanksId = 1081;
    // The rankings follow the pushes every 500 ms (every fifth refresh).
    static constexpr int kListRefreshEvery = 5;

    explicit CDlgCorpsWar(const PageServices& services, QWidget* parent = nullptr);

    QComboBox* Formation() const { return selectBuZhen_; }
    QTreeWidget* CorpsRanks() const { return corpsRanks_; }
    QTreeWidget* MemberRanks() const { return memberRanks_; }
    QLabel* Wall() const { return wall_; }

  protected:
    void FillPage() override;
    void RefreshLive() override;
    void ReadSettings(SettingsForm& form) override;

  private:
    void FillRanks();
    void FillWall();

    QComboBox* selectBuZhen_;
    QTreeWidget* corpsRanks_;
    QTreeWidget* memberRanks_;
    QLabel* wall_;
    int refreshes_ = 0;
};

}  // namespace wz3
