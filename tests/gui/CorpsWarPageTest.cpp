/*
 * Shows the corps war page on an account with three set.corpswar switches and rank data under
 * 61_-4. It checks the switches and the rank lists, follows a wall update that arrives after the
 * page is shown, then changes two switches and saves. Corpswar copies set.corpswar under the
 * document lock, so the saved values can be compared as a snapshot.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>

#include "gui/GuiFixture.h"
#include "gui/pages/CDlgCorpsWar.h"
#include "gui/pages/ListConventions.h"
#include "protocol/Json.h"

namespace wz3::test {
namespace {

class CorpsWarPageTest : public GuiTest {
  protected:
    CorpsWarPageTest() : page(services) { account = AddAccount("a0"); }

    void Edit(const std::function<void(Json::Value&)>& change) {
        account.session->WithAccountDocument(change);
    }
    Json::Value Corpswar() {
        Json::Value set;
        Edit([&](Json::Value& d) { set = d["set"]["corpswar"]; });
        return set;
    }

    CDlgCorpsWar page;
    ShownAccount account;
};

TEST_F(CorpsWarPageTest, ShowsAndSavesItsSettingsAndFollowsTheRanksAndTheWall) {
    Edit([](Json::Value& d) {
        Json::Value& s = d["set"]["corpswar"];
        s["auto"] = true;
        s["hlv"] = false;
        s["no_attack"] = true;
        d["data"]["61_-4"] = ParseJson(
            R"({"corpsRanks":[{"name":"虎豹骑","score":120}],)"
            R"("memberRanks":[{"name":"张辽","score":30},{"name":"乐进","score":20}]})");
    });
    page.ShowSession(account);
    page.SetActive(true);
    // The three check boxes mirror auto, hlv and no_attack in set.corpswar.
    EXPECT_TRUE(page.CheckBox(CDlgCorpsWar::kAutoId)->isChecked());
    EXPECT_FALSE(page.CheckBox(CDlgCorpsWar::kHighestLevelId)->isChecked());
    EXPECT_TRUE(page.CheckBox(CDlgCorpsWar::kNoAttackId)->isChecked());
    ASSERT_EQ(page.CorpsRanks()->topLevelItemCount(), 1);
    EXPECT_EQ(RowCells(page.CorpsRanks()->topLevelItem(0)),
              (std::vector<std::string>{"虎豹骑", "120"}));
    ASSERT_EQ(page.MemberRanks()->topLevelItemCount(), 2);
    // With no 61_-5 data yet, the wall shows zeros and a space-padded " 0%".
    EXPECT_EQ(page.Wall()->text(), QStringLiteral("城墙HP:0/0( 0%)"));

    // A wall push shows at the next refresh.
    Edit([](Json::Value& d) { d["data"]["61_-5"] = ParseJson(R"({"hp":2500,"hpMax":10000})"); });
    timers.Advance(CMyDialog::kRefreshPeriodMs);
    // The percentage is 2500/10000, which gives 25%; the page has to be active for the refresh to
    // pick it up.
    EXPECT_EQ(page.Wall()->text(), QStringLiteral("城墙HP:2500/10000(25%)"));

    page.CheckBox(CDlgCorpsWar::kHighestLevelId)->setChecked(true);
    page.CheckBox(CDlgCorpsWar::kNoAttackId)->setChecked(false);
    static_cast<QAbstractButton*>(page.Control(CMyDialog::kSaveButtonId))->click();
    const Json::Value s = Corpswar();
    // Both changed switches are written as 1 and 0, and the untouched auto is written as 1.
    EXPECT_EQ(JsonCompact(s["hlv"]), "1");
    EXPECT_EQ(JsonCompact(s["no_attack"]), "0");
    EXPECT_EQ(JsonCompact(s["auto"]), "1");
}

}  // namespace
}  // namespace wz3::test
