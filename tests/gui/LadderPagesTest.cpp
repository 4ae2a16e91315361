// The dragon hall page ("龙殿") and the world conquest page ("征战天下").

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTreeWidget>

#include "activities/conquest/WorldConquest.h"
#include "gui/GuiFixture.h"
#include "gui/pages/CDlgChuangGuan.h"
#include "gui/pages/CDlgJzld.h"
#include "gui/pages/ChuangGuanArena.h"
#include "gui/pages/CDlgZztx.h"
#include "gui/pages/ListConventions.h"
#include "protocol/Json.h"
#include "session/CMainWz3.h"
#include "session/TimerJobTable.h"

namespace wz3::test {
namespace {

using Strings = std::vector<std::string>;

// Fixture for the dragon hall page, showing one account.
class JzldPageTest : public GuiTest {
  protected:
    JzldPageTest() : page(services) { account = AddAccount("a0"); }

    Json::Value Jzld() {
        Json::Value set;
        account.session->WithAccountDocument([&](Json::Value& d) { set = d["set"]["jzld"]; });
        return set;
    }
    void Edit(const std::function<void(Json::Value&)>& change) {
        account.session->WithAccountDocument(change);
    }
    void Save() { static_cast<QAbstractButton*>(page.Control(CMyDialog::kSaveButtonId))->click(); }
    // Each row gives its first cell, with "*" appended when the row is ticked, so order and ticks
    // are compared in one vector.
    Strings Names() {
        Strings names;
        for (int i = 0; i < page.ChallengeList()->topLevelItemCount(); ++i)
            names.push_back(RowCells(page.ChallengeList()->topLevelItem(i))[0] +
                            (RowTicked(page.ChallengeList()->topLevelItem(i)) ? "*" : ""));
        return names;
    }

    CDlgJzld page;
    ShownAccount account;
};

TEST_F(JzldPageTest, ShowsTheLadderWithTheTickedPlayersAndSavesEverySetting) {
    Edit([](Json::Value& d) {
        Json::Value& s = d["set"]["jzld"];
        s["auto"] = true;
        // The time is held as "HH:MM" text. One checked name, 故人, is neither on the ladder nor
        // among the friends.
        s["attime"] = "08:15";
        s["pos"] = 3;
        s["check_list"] = ParseJson(R"(["曹操","故人"])");
        // Two ladder players with challengeTimes 4 and durability 75, plus one friend in
        // playerList.
        d["data"]["jzld"] = ParseJson(
            R"({"list":[{"player":{"id":5,"name":"吕布","level":50,"country":"魏"},"number":3},)"
            R"({"player":{"id":6,"name":"曹操","level":48,"country":"魏"},"number":4}],)"
            R"("ladder":{"challengeTimes":4,"durability":75}})");
        d["data"]["playerList"] = ParseJson(R"([{"friendId":9,"name":"关羽","level":40}])");
    });
    page.ShowSession(account);
    EXPECT_TRUE(page.CheckBox(CDlgJzld::kAutoId)->isChecked());
    EXPECT_FALSE(page.CheckBox(CDlgJzld::kRecoverId)->isChecked());
    EXPECT_EQ(page.AtTime()->text(), QStringLiteral("08:15"));
    EXPECT_EQ(page.Position()->currentIndex(), 3);
    // The ladder, the friends, then ticked names neither shows now.
    EXPECT_EQ(Names(), (Strings{"吕布", "曹操*", "关羽", "故人*"}));
    // A ladder row shows name, number, level and country, and the last cell is empty.
    EXPECT_EQ(RowCells(page.ChallengeList()->topLevelItem(0)),
              (Strings{"吕布", "3", "50", "魏", ""}));
    // No cooldown is given in the data, so 0秒 is shown.
    EXPECT_EQ(page.StateLine()->text(), QStringLiteral("剩余挑战次数:4  耐久:75  冷却:0秒"));

    // Row 2 (关羽) is ticked and row 3 (故人) is unticked before the save.
    SetRowTicked(page.ChallengeList()->topLevelItem(2), true);
    SetRowTicked(page.ChallengeList()->topLevelItem(3), false);
    page.CheckBox(CDlgJzld::kRecoverId)->setChecked(true);
    page.Position()->setCurrentIndex(5);
    page.AtTime()->setText("23:05");
    Save();
    const Json::Value s = Jzld();
    // Ticked names are saved in list order, and the unticked 故人 is dropped.
    EXPECT_EQ(JsonCompact(s["check_list"]), R"(["曹操","关羽"])");
    EXPECT_EQ(JsonCompact(s["recover"]), "1");
    EXPECT_EQ(AsInt(s["pos"]), 5);
    EXPECT_EQ(s["attime"], "23:05");
}

TEST_F(JzldPageTest, AClockTimeThatIsNoneIsRefusedAndTheButtonChallengesTheSelectedPlayer) {
    page.ShowSession(account);
    // A time with no colon, hour 24, minute 60, a non-digit and empty text are each refused with
    // one message. attime stays at the 00:30 the document holds with no edit.
    for (const char* bad : {"8", "24:00", "12:60", "1a:00", ""}) {
        page.AtTime()->setText(QString::fromUtf8(bad));
        Save();
        EXPECT_EQ(boxes.TakeShown().size(), 1u) << bad;
        EXPECT_EQ(Jzld()["attime"], "00:30") << "nothing is saved";
        // The re-enable delay is advanced past so the next bad text meets a usable save button.
        timers.Advance(CMyDialog::kSaveReenableMs);
    }

    Edit([](Json::Value& d) {
        d["data"]["jzld"] = ParseJson(
            R"({"list":[{"player":{"id":5,"name":"吕布"},"number":3}],"ladder":{"challengeTimes":0}})");
    });
    // The session is shown again so the list is rebuilt from the new ladder data, which has no
    // challenges left.
    page.ShowSession(account);
    page.ChallengeList()->setCurrentItem(page.ChallengeList()->topLevelItem(0));
    static_cast<QAbstractButton*>(page.Control(CDlgJzld::kChallengeId))->click();
    EXPECT_FALSE(page.Control(CDlgJzld::kChallengeId)->isEnabled());
    const std::vector<std::string> log = account.session->LogLines();
    ASSERT_FALSE(log.empty());
    // The refusal is reported as the newest log line of the session.
    EXPECT_NE(log.back().find("【决战龙殿没有挑战次数了！】"), std::string::npos);
}

class ZztxPageTest : public GuiTest {
  protected:
    ZztxPageTest() : page(services) { account = AddAccount("a0"); }

    CDlgZztx page;
    ShownAccount account;
};

TEST_F(ZztxPageTest, ListsThePointsAndStartsAndStopsARunOfTheSelectedOne) {
    page.ShowSession(account);
    // The points list is filled without any document edit. Row 0's third cell is 101, and row 1's
    // is 102.
    ASSERT_GT(page.PointList()->topLevelItemCount(), 1);
    const Strings first = RowCells(page.PointList()->topLevelItem(0));
    EXPECT_EQ(first[2], "101");
    EXPECT_FALSE(first[0].empty());
    EXPECT_FALSE(first[1].empty());

    // Nothing selected: the page says so.
    static_cast<QAbstractButton*>(page.Control(CDlgZztx::kStartId))->click();
    EXPECT_EQ(boxes.TakeShown(), (Strings{"请在上面列表单击选中一个关卡"}));

    page.PointList()->setCurrentItem(page.PointList()->topLevelItem(1));
    // Starting with row 1 current and a count of 3 sets the run's target to row 1's "102" and its
    // remaining count to 3.
    page.SpinBox(CDlgZztx::kCountId)->setValue(3);
    static_cast<QAbstractButton*>(page.Control(CDlgZztx::kStartId))->click();
    WorldConquest* conquest = account.session->FindActivity<WorldConquest>();
    EXPECT_EQ(conquest->Remaining(), 3);
    EXPECT_EQ(conquest->Target(), "102");
    EXPECT_TRUE(page.StateLine()->text().contains(QStringLiteral("剩下3次")));

    // Stop sets the remaining count to 0, and the state line goes back to 空闲.
    static_cast<QAbstractButton*>(page.Control(CDlgZztx::kStopId))->click();
    EXPECT_EQ(conquest->Remaining(), 0);
    EXPECT_TRUE(page.StateLine()->text().startsWith(QStringLiteral("空闲")));
}

// Fixture for CDlgChuangGuan, whose Arena part holds the cross-server contest controls.
class ChuangGuanArenaTest : public GuiTest {
  protected:
    ChuangGuanArenaTest() : page(services) { account = AddAccount("a0"); }

    CDlgChuangGuan page;
    ShownAccount account;
};

TEST_F(ChuangGuanArenaTest, ShowsAndSavesTheContestsKeysAndListsTheRememberedOpponents) {
    account.session->WithAccountDocument([](Json::Value& d) {
        Json::Value& s = d["set"]["kfjz"];
        s["auto"] = true;
        s["attime"] = 14;
        s["CBA"] = true;
    });
    page.ShowSession(account);
    ChuangGuanArena& arena = *page.Arena();
    EXPECT_TRUE(arena.Auto()->isChecked());
    EXPECT_EQ(arena.Hour()->value(), 14);
    EXPECT_TRUE(arena.Backwards()->isChecked());
    // SignUp and PreferStronger are checked though no key for them was written.
    EXPECT_TRUE(arena.SignUp()->isChecked());
    EXPECT_TRUE(arena.PreferStronger()->isChecked());
    EXPECT_EQ(arena.OpponentList()->topLevelItemCount(), 0);

    // A received reply, module 98 action 2, reports 4 challenges left and one free fighter with ko
    // true.
    RECVSTRCT list;
    list.module = 98;
    list.action = 2;
    list.body = R"({"code":0,"content":{"times":4,"freeFighters":[)"
                R"x({"dId":"d1","dName":"马超(s2)","index":1,"fighter":900,"free":true,"ko":true}]}})x";
    // The reply is dispatched from inside the document callback. The callback's document parameter
    // is unused.
    account.session->WithAccountDocument(
        [&](Json::Value&) { account.session->DispatchReceived(list); });
    // The arena is refreshed by a direct call and not by advancing timers.
    arena.Refresh();
    ASSERT_EQ(arena.OpponentList()->topLevelItemCount(), 1);
    // The cells are index, name and fighter, and ko true shows as 已击败.
    EXPECT_EQ(RowCells(arena.OpponentList()->topLevelItem(0)),
              (Strings{"1", "马超(s2)", "900", "已击败"}));
    EXPECT_EQ(arena.title(), QStringLiteral("跨服竞技（剩余挑战次数:4）"));

    arena.SignUp()->setChecked(false);
    arena.Hour()->setValue(20);
    static_cast<QAbstractButton*>(page.Control(CMyDialog::kSaveButtonId))->click();
    Json::Value saved;
    account.session->WithAccountDocument([&](Json::Value& d) { saved = d["set"]["kfjz"]; });
    // Unchecking SignUp is saved as baoping 0, and CBA keeps its 1.
    EXPECT_EQ(JsonCompact(saved["baoping"]), "0");
    EXPECT_EQ(AsInt(saved["attime"]), 20);
    EXPECT_EQ(JsonCompact(saved["CBA"]), "1");
}

}  // namespace
}  // namespace wz3::test
