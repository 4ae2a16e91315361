/*
 * Drives the demon-invasion page, CDlgMoshen, against one account's document. Each test writes
 * settings and game data through WithAccountDocument and calls ShowSession so the page reads them.
 * It then checks the controls or acts on them. Saving goes through the shared save button, after
 * which the test reads set.moshen back. The second test makes the page active, so the fixture's
 * fake timers drive its periodic refresh and the period the enter button stays disabled.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include "gui/GuiFixture.h"
#include "gui/pages/CDlgMoshen.h"
#include "gui/pages/ListConventions.h"
#include "protocol/Json.h"

namespace wz3::test {
namespace {

class MoshenPageTest : public GuiTest {
  protected:
    // The page is declared before account, so it is built first. The account is added in the body
    // and reaches the page only through ShowSession.
    MoshenPageTest() : page(services) { account = AddAccount("a0"); }

    // Returns a copy of set.moshen taken inside WithAccountDocument, so later edits to the
    // document do not change what a test already holds.
    Json::Value Moshen() {
        Json::Value set;
        account.session->WithAccountDocument([&](Json::Value& d) { set = d["set"]["moshen"]; });
        return set;
    }
    void Edit(const std::function<void(Json::Value&)>& change) {
        account.session->WithAccountDocument(change);
    }
    // The id must name a button control; the cast is not checked.
    void Click(int id) { static_cast<QAbstractButton*>(page.Control(id))->click(); }
    std::vector<std::string> Row(QTreeWidget* list, int index) {
        return RowCells(list->topLevelItem(index));
    }

    CDlgMoshen page;
    ShownAccount account;
};

TEST_F(MoshenPageTest, ShowsAndSavesEverySettingAndTheTickedPlayers) {
    Edit([](Json::Value& d) {
        Json::Value& m = d["set"]["moshen"];
        m["auto"] = true;
        m["attime"] = 19;
        m["auto_count"] = 4;
        m["check3"] = 1;
        m["check3_count"] = 2;
        m["check_list"] = ParseJson(R"(["董卓","旧友"])");
        // Three sources feed the player list: the friend list under playerList, the ranking
        // records under 68_4, and check_list. 董卓 is in all three but gets only one row.
        d["data"]["playerList"] = ParseJson(R"([{"name":"董卓","level":50,"corpsName":"西凉"}])");
        d["data"]["68_4"] = ParseJson(R"({"code":0,"content":{"page":{"result":[
            {"name":"吕布","playerLevel":60,"score":9000,"corpsName":"并州"},
            {"name":"董卓","playerLevel":50,"score":800}]},"count":2,"rank":0}})");
    });
    page.ShowSession(account);
    EXPECT_TRUE(page.CheckBox(CDlgMoshen::kAutoId)->isChecked());
    EXPECT_TRUE(page.CheckBox(CDlgMoshen::kFullPowerId)->isChecked()) << "the default";
    EXPECT_TRUE(page.CheckBox(CDlgMoshen::kPauseId)->isChecked());
    EXPECT_EQ(page.AtTime()->currentText(), QStringLiteral("19"));
    EXPECT_EQ(page.SpinBox(CDlgMoshen::kCountId)->value(), 4);
    EXPECT_EQ(page.SpinBox(CDlgMoshen::kPauseMinutesId)->value(), 2);
    // Friends, then the ranking's players, then names ticked earlier.
    ASSERT_EQ(page.PlayerList()->topLevelItemCount(), 3);
    // Rows from the friend list carry level and corps name from that record.
    EXPECT_EQ(Row(page.PlayerList(), 0), (std::vector<std::string>{"董卓", "50", "西凉"}));
    EXPECT_EQ(Row(page.PlayerList(), 1), (std::vector<std::string>{"吕布", "60", "并州"}));
    // A ticked name found in neither list still gets a row, with empty level and corps cells.
    EXPECT_EQ(Row(page.PlayerList(), 2), (std::vector<std::string>{"旧友", "", ""}));
    // Ticks come from check_list: 董卓 is in it, 吕布 is not.
    EXPECT_TRUE(RowTicked(page.PlayerList()->topLevelItem(0)));
    EXPECT_FALSE(RowTicked(page.PlayerList()->topLevelItem(1)));
    ASSERT_EQ(page.RankingList()->topLevelItemCount(), 2);
    // The ranking list adds the score as a fourth column.
    EXPECT_EQ(Row(page.RankingList(), 0), (std::vector<std::string>{"吕布", "60", "并州", "9000"}));

    // Ticking 吕布 and unticking 旧友 shows that check_list is rebuilt from the ticked rows in row
    // order, so an unticked name is dropped on save.
    SetRowTicked(page.PlayerList()->topLevelItem(1), true);
    SetRowTicked(page.PlayerList()->topLevelItem(2), false);
    // The first entry of the time list is 17, which is what attime holds after saving.
    page.AtTime()->setCurrentIndex(0);
    page.CheckBox(CDlgMoshen::kFullPowerId)->setChecked(false);
    Click(CMyDialog::kSaveButtonId);
    const Json::Value m = Moshen();
    EXPECT_EQ(m["check_list"], ParseJson(R"(["董卓","吕布"])"));
    EXPECT_EQ(AsInt(m["attime"]), 17);
    // kFullPowerId is stored under check2, as 0 or 1 rather than a JSON boolean.
    EXPECT_EQ(JsonCompact(m["check2"]), "0");
    // auto_count was not touched and keeps the 4 it was shown with.
    EXPECT_EQ(AsInt(m["auto_count"]), 4);
}

TEST_F(MoshenPageTest, TheLabelsFollowTokensEnergyAndSummonsAndTheButtonsEnterAndLeave) {
    Edit([](Json::Value& d) {
        Json::Value& c = d["data"]["10_7"]["content"];
        c["items"] =
            ParseJson(R"([{"id":1,"baseId":10033,"amount":2},{"id":2,"baseId":10033,"amount":1}])");
        c["actionPoint"]["chakura"] = 7;
        d["set"]["moshen"]["auto_count_day"] = 1;
    });
    page.ShowSession(account);
    page.SetActive(true);
    // The token count adds the amounts of both item records, 2 + 1 = 3, and the energy figure
    // comes from actionPoint.chakura.
    EXPECT_EQ(page.TokenLine()->text(), QStringLiteral("魔神令:3个，精力:7"));
    // The summon count is read from set.moshen.auto_count_day.
    EXPECT_EQ(page.SummonedLine()->text(), QStringLiteral("已召唤:1次"));
    Edit([](Json::Value& d) { d["data"]["10_7"]["content"]["actionPoint"]["chakura"] = 5; });
    // Only a refresh tick of the active page picks up the changed energy; one refresh period is
    // enough.
    timers.Advance(CMyDialog::kRefreshPeriodMs);
    EXPECT_EQ(page.TokenLine()->text(), QStringLiteral("魔神令:3个，精力:5"));

    // Logged out, "立即进入" changes nothing; logged in, the account joins.
    Click(CDlgMoshen::kEnterId);
    EXPECT_EQ(account.session->CurrentActivity(), ActivityKind::Idle);
    // The click disables the enter button even when it changed nothing, and the button comes back
    // after kEnterDisabledMs.
    EXPECT_FALSE(page.Control(CDlgMoshen::kEnterId)->isEnabled());
    timers.Advance(CDlgMoshen::kEnterDisabledMs);
    EXPECT_TRUE(page.Control(CDlgMoshen::kEnterId)->isEnabled());
    account.session->SetLoginState(LoginState::LoggedIn);
    Click(CDlgMoshen::kEnterId);
    EXPECT_EQ(account.session->CurrentActivity(), ActivityKind::DemonInvasion);
    Click(CDlgMoshen::kLeaveId);
    // Leaving moves the session to SingleLane, not back to Idle.
    EXPECT_EQ(account.session->CurrentActivity(), ActivityKind::SingleLane);
}

}  // namespace
}  // namespace wz3::test
