// The bride raid page ("东吴抢亲", settings group "dwqq").

#pragma once

#include "gui/pages/CMyDialog.h"

class QComboBox;
class QLabel;
class QTreeWidget;

namespace wz3 {

// "东吴抢亲": whether the account joins the day's two bride raids, whether it
// buys the double silver reward on entry, and its lineup; live, the raid
// kings' hit points of the three countries and the damage ranking.
class CDlgDwqq final : public CMyDialog {
    Q_OBJECT

  public:
    static constexpr int kAutoId = 1078;
    static constexpr int kDoubleId = 1113;
    static constexpr int kCheckBuZhenId = 1255;
    static constexpr int kSelectBuZhenId = 1254;
    // The ranking follows the game every 500 ms (every fifth refresh).
    static constexpr int kListRefreshEvery = 5;

    explicit CDlgDwqq(const PageServices& services, QWidget* parent = nullptr);

    QComboBox* Formation() const { return selectBuZhen_; }
    QTreeWidget* RankingList() const { return ranking_; }
    QLabel* KingsLine() const { return kings_; }

    // The kings' line of a "48_-3" push: "魏HP:100% 蜀HP:100% 吴HP:100%"
    // before any.
    static std::string KingsText(const Json::Value& push);

  protected:
    void FillPage() override;
    void RefreshLive() override;
    void ReadSettings(SettingsForm& form) override;

  private:
    void FillRaid();

    QComboBox* selectBuZhen_;
    QTreeWidget* ranking_;
    QLabel* kings_;
    int refreshes_ = 0;
};

}  // namespace wz3
