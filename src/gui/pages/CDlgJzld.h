// The dragon hall page ("龙殿", settings group "jzld").

#pragma once

#include "gui/pages/CMyDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;

namespace wz3 {

// "龙殿": whether and from which clock time the account challenges the dragon
// hall ladder, whether it restores durability, which position it challenges
// when no ticked player is found, the ticked players of the challenge list
// and the lineup; live: the challenges and durability left and the cooldown.
// "手动挑战1次" challenges the selected player once.
class CDlgJzld final : public CMyDialog {
    Q_OBJECT

  public:
    static constexpr int kAutoId = 1078;
    static constexpr int kAtTimeId = 1267;
    static constexpr int kRecoverId = 1195;
    static constexpr int kPosId = 1306;
    static constexpr int kListId = 1203;
    static constexpr int kCheckBuZhenId = 1255;
    static constexpr int kSelectBuZhenId = 1254;
    static constexpr int kChallengeId = 1094;
    static constexpr int kChallengeDisabledMs = 1000;
    static constexpr const char* kErrorTitle = "设置错误";
    // The list follows the ladder every 500 ms (every fifth refresh).
    static constexpr int kListRefreshEvery = 5;

    explicit CDlgJzld(const PageServices& services, QWidget* parent = nullptr);

    QLineEdit* AtTime() const { return atTime_; }
    QComboBox* Position() const { return pos_; }
    QComboBox* Formation() const { return selectBuZhen_; }
    QTreeWidget* ChallengeList() const { return list_; }
    QLabel* StateLine() const { return state_; }
    void ChallengeSelected();

  protected:
    void FillPage() override;
    void RefreshLive() override;
    bool AcceptSettings() override;
    void ReadSettings(SettingsForm& form) override;

  private:
    void FillList(const Json::Value& document);
    void FillState();

    QLineEdit* atTime_;
    QComboBox* pos_;
    QComboBox* selectBuZhen_;
    QTreeWidget* list_;
    QLabel* state_;
    int refreshes_ = 0;
};

}  // namespace wz3
