// The demon invasion page ("魔神入侵", settings group "moshen").

#pragma once

#include "gui/pages/CMyDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QTreeWidget;

namespace wz3 {

// "魔神入侵": summoning and fighting the account's own demons from an hour
// on, full-power attacks, a pause between attacks, the players whose demons
// are attacked otherwise, the lineup; live: tokens, energy, the day's
// summons and the merit ranking. "立即进入" joins at once, "退出" leaves.
class CDlgMoshen final : public CMyDialog {
    Q_OBJECT

  public:
    static constexpr int kAutoId = 1078;
    static constexpr int kAtTimeId = 1267;
    static constexpr int kCountId = 1048;
    static constexpr int kFullPowerId = 1195;
    static constexpr int kPauseId = 1196;
    static constexpr int kPauseMinutesId = 1049;
    static constexpr int kPlayerListId = 1203;
    static constexpr int kCheckBuZhenId = 1255;
    static constexpr int kSelectBuZhenId = 1254;
    static constexpr int kEnterId = 1094;
    static constexpr int kLeaveId = 1238;
    static constexpr int kEnterDisabledMs = 500;
    // The first hour of the drop-down.
    static constexpr int kFirstHour = 17;
    static constexpr int kLastHour = 20;
    // The ranking follows the game every 500 ms (every fifth refresh).
    static constexpr int kListRefreshEvery = 5;

    explicit CDlgMoshen(const PageServices& services, QWidget* parent = nullptr);

    QComboBox* AtTime() const { return atTime_; }
    QComboBox* Formation() const { return selectBuZhen_; }
    QTreeWidget* PlayerList() const { return players_; }
    QTreeWidget* RankingList() const { return ranking_; }
    QLabel* TokenLine() const { return tokens_; }
    QLabel* SummonedLine() const { return summoned_; }

  protected:
    void FillPage() override;
    void RefreshLive() override;
    void ReadSettings(SettingsForm& form) override;

  private:
    void FillLabels();
    void FillRanking();
    void FillPlayers(const Json::Value& document);
    void EnterNow();
    void LeaveNow();

    QComboBox* atTime_;
    QComboBox* selectBuZhen_;
    QTreeWidget* players_;
    QTreeWidget* ranking_;
    QLabel* tokens_;
    QLabel* summoned_;
    int refreshes_ = 0;
};

}  // namespace wz3
