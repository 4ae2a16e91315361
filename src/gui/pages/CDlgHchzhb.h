// The palace contest page ("皇城争霸", settings group "hczb").

#pragma once

#include "gui/pages/CMyDialog.h"

class QComboBox;
class QLabel;
class QTreeWidget;

namespace wz3 {

// "皇城争霸": whether the account signs up during the day and enters at
// 19:29, with which formation; live, the merit ranking of the last poll and
// the two sides' scores.
class CDlgHchzhb final : public CMyDialog {
    Q_OBJECT

  public:
    static constexpr int kAutoId = 1078;
    static constexpr int kAutoApplyId = 1102;
    static constexpr int kCheckBuZhenId = 1255;
    static constexpr int kSelectBuZhenId = 1254;
    static constexpr int kRankingId = 1080;
    // The ranking follows the poll every 500 ms (every fifth refresh).
    static constexpr int kListRefreshEvery = 5;

    explicit CDlgHchzhb(const PageServices& services, QWidget* parent = nullptr);

    QComboBox* Formation() const { return selectBuZhen_; }
    QTreeWidget* Ranking() const { return ranking_; }
    QLabel* Scores() const { return scores_; }

  protected:
    void FillPage() override;
    void RefreshLive() override;
    void ReadSettings(SettingsForm& form) override;

  private:
    void FillRanking();

    QComboBox* selectBuZhen_;
    QTreeWidget* ranking_;
    QLabel* scores_;
    int refreshes_ = 0;
};

}  // namespace wz3
