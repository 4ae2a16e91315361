/*
 * Shows the hczb page on an account with set.hczb switches, a chosen formation name and two saved
 * formations. It checks the switches, the formation combo, an empty ranking, and the live update
 * after poll data arrives. It then changes a switch and the formation, saves, and reads set.hczb
 * back through a copy taken under the document lock.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>

#include "gui/GuiFixture.h"
#include "gui/pages/CDlgHchzhb.h"
#include "gui/pages/ListConventions.h"
#include "protocol/Json.h"

namespace wz3::test {
namespace {

class HchzhbPageTest : public GuiTest {
  protected:
    HchzhbPageTest() : page(services) { account = AddAccount("a0"); }

    void Edit(const std::function<void(Json::Value&)>& change) {
        account.session->WithAccountDocument(change);
    }
    Json::Value Hczb() {
        Json::Value set;
        Edit([&](Json::Value& d) { set = d["set"]["hczb"]; });
        return set;
    }

    CDlgHchzhb page;
    ShownAccount account;
};

TEST_F(HchzhbPageTest, ShowsAndSavesItsSettingsAndFollowsTheMeritRankingLive) {
    Edit([](Json::Value& d) {
        d["set"]["hczb"]["autoApply"] = true;
        d["set"]["hczb"]["auto"] = false;
        d["set"]["hczb"]["selectBuZhen"] = "攻城";
        // The saved formations fill the combo, and selectBuZhen "攻城" picks the second entry.
        d["set"]["buzhen"]["list"] = ParseJson(R"([{"name":"默认"},{"name":"攻城"}])");
    });
    page.ShowSession(account);
    page.SetActive(true);
    EXPECT_TRUE(page.CheckBox(CDlgHchzhb::kAutoApplyId)->isChecked());
    EXPECT_FALSE(page.CheckBox(CDlgHchzhb::kAutoId)->isChecked());
    EXPECT_EQ(page.Formation()->currentText(), QStringLiteral("攻城"));
    // With no 37_16 data, the ranking is empty and both scores show 0.
    EXPECT_EQ(page.Ranking()->topLevelItemCount(), 0);
    EXPECT_EQ(page.Scores()->text(), QStringLiteral("群雄积分:0   汉室积分:0"));

    // A poll's answer shows within the list's refresh period.
    Edit([](Json::Value& d) {
        d["data"]["37_16"] = ParseJson(
            R"({"code":0,"content":{"ranks":[{"name":"张飞","score":40},{"name":"关羽","score":25}],)"
            R"("qunxiongScore":65,"hanshiScore":30}})");
    });
    // The page must be active, and the timers must run through kListRefreshEvery refresh periods,
    // before the ranking reloads.
    timers.Advance(CMyDialog::kRefreshPeriodMs * CDlgHchzhb::kListRefreshEvery);
    ASSERT_EQ(page.Ranking()->topLevelItemCount(), 2);
    // Rows keep the order of the pushed ranks, so 关羽 is second.
    EXPECT_EQ(RowCells(page.Ranking()->topLevelItem(1)), (std::vector<std::string>{"关羽", "25"}));
    EXPECT_EQ(page.Scores()->text(), QStringLiteral("群雄积分:65   汉室积分:30"));

    page.CheckBox(CDlgHchzhb::kAutoId)->setChecked(true);
    page.Formation()->setCurrentIndex(0);
    static_cast<QAbstractButton*>(page.Control(CMyDialog::kSaveButtonId))->click();
    const Json::Value s = Hczb();
    EXPECT_EQ(JsonCompact(s["auto"]), "1");
    EXPECT_EQ(JsonCompact(s["autoApply"]), "1");
    // Index 0 saves the formation as the name "默认". The switches save as 1.
    EXPECT_EQ(s["selectBuZhen"], "默认");
}

}  // namespace
}  // namespace wz3::test
