/*
 * Tests for CDlgJzhzhy and the TeamBattles activity. The fixture gives player 77 some counters,
 * two friends in data.playerList, and stored settings in set.jzhzhy. The page shows the friends in
 * an invite list and an accept list, keeps two rules mutually exclusive and range-checks the
 * minute field. Save writes everything back to set.jzhzhy. When TeamBattles holds a room, the
 * page's run button turns into a leave button that sends a request and then pauses.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include "activities/team/TeamBattles.h"
#include "gui/GuiFixture.h"
#include "gui/pages/CDlgJzhzhy.h"
#include "gui/pages/ListConventions.h"
#include "protocol/Json.h"

namespace wz3::test {
namespace {

using Strings = std::vector<std::string>;

class TeamPageTest : public GuiTest {
  protected:
    TeamPageTest() : page(services) {
        account = AddAccount("a0");
        GivePlayerData(account, ParseJson(R"({"player":{"id":77,"level":30},)"
                                          R"("sworn2":{"times":4},"actionPoint":{"chop":7}})"));
        Edit([](Json::Value& d) {
            d["data"]["playerList"] = ParseJson(
                R"([{"name":"好友甲","friendId":11,"online":true,"level":31,"corpsName":"虎豹骑"},)"
                R"({"name":"好友乙","friendId":12,"online":false,"level":20,"corpsName":""}])");
            d["set"]["jzhzhy"]["check_list2"] = ParseJson(R"(["好友乙"])");
            d["set"]["jzhzhy"]["teamKa"] = "MG300";
        });
    }
    void Edit(const std::function<void(Json::Value&)>& change) {
        account.session->WithAccountDocument(change);
    }
    Json::Value Document() {
        Json::Value copy;
        Edit([&](Json::Value& d) { copy = d; });
        return copy;
    }
    // The session's TeamBattles activity, whose room state the page displays after a refresh.
    TeamBattles& Team() { return *account.session->FindActivity<TeamBattles>(); }
    Strings Ticked(QTreeWidget* list) {
        Strings names;
        // TickedIds with the key "name" yields the name field of each ticked row.
        for (const Json::Value& name : TickedIds(list, "name")) names.push_back(name.asString());
        return names;
    }
    // The account has created a sworn room with one other member.
    void CreateRoom() {
        RECVSTRCT created;
        created.module = 30;
        created.action = 5;
        // A module 30, action 5 reply listing two members. Member 77 is this account's player id
        // from the fixture, and 好友乙's ordinal 0 shows as not ready.
        created.body = R"({"code":0,"content":{"id":3,"members":[)"
                       R"({"id":77,"name":"a0","status":{"ordinal":3}},)"
                       R"({"id":12,"name":"好友乙","status":{"ordinal":0}}]}})";
        created.requestBody =
            R"({"password":"","target":null,"type":{"name":"SWORN2","ordinal":5}})";
        // HandleRooms is called inside WithAccountDocument, so it runs while this call holds the
        // account document.
        Edit([&](Json::Value&) { Team().HandleRooms(created); });
    }

    CDlgJzhzhy page;
    ShownAccount account;
};

TEST_F(TeamPageTest, ShowsTheFriendsTheRulesAndSavesThem) {
    page.ShowSession(account);
    // Both friends are listed, whether online or not.
    ASSERT_EQ(page.InviteList()->topLevelItemCount(), 2);
    EXPECT_EQ(RowCells(page.InviteList()->topLevelItem(0)), (Strings{"好友甲", "31", "虎豹骑"}));
    EXPECT_EQ(Ticked(page.InviteList()), Strings{});
    // The accept list starts ticked from check_list2, and the invite list starts with nothing
    // ticked.
    EXPECT_EQ(Ticked(page.AcceptList()), Strings{"好友乙"});
    EXPECT_EQ(page.Counts()->text().toStdString(), "结义剩下奖励:4次 / 斩将剩下奖励:7次");
    EXPECT_EQ(page.Stage()->currentData().toString().toStdString(), "MG300");

    // The two rules for a used-up count exclude each other.
    page.CheckBox(CDlgJzhzhy::kNoRewardId)->setChecked(true);
    // Ticking the second rule unticks the first, and the next line shows the reverse.
    page.CheckBox(CDlgJzhzhy::kRefuseWithoutId)->setChecked(true);
    EXPECT_FALSE(page.CheckBox(CDlgJzhzhy::kNoRewardId)->isChecked());
    page.CheckBox(CDlgJzhzhy::kNoRewardId)->setChecked(true);
    EXPECT_FALSE(page.CheckBox(CDlgJzhzhy::kRefuseWithoutId)->isChecked());

    page.Minute()->setValue(75);
    EXPECT_EQ(boxes.TakeShown(), Strings{"只能设置 0 - 59 分钟之间！"});
    // 75 is outside 0..59, so a message is shown and the field falls back to 50, which is then
    // saved as last_t.
    EXPECT_EQ(page.Minute()->value(), 50);

    SetRowTicked(page.InviteList()->topLevelItem(0), true);
    // A double quote inside the password must survive saving unchanged.
    page.Password()->setText(QStringLiteral("密\"码"));
    page.CheckBox(CDlgJzhzhy::kCreate2Id)->setChecked(true);
    static_cast<QPushButton*>(page.Control(CMyDialog::kSaveButtonId))->click();
    const Json::Value saved = Document()["set"]["jzhzhy"];
    EXPECT_EQ(saved["check_list"], ParseJson(R"(["好友甲"])"));
    EXPECT_EQ(saved["check_list2"], ParseJson(R"(["好友乙"])"));
    EXPECT_EQ(AsInt(saved["last_t"]), 50);
    EXPECT_EQ(saved["pass"], "密\"码");
    EXPECT_EQ(saved["teamKa"], "MG300");
    EXPECT_TRUE(saved["noReward"].asBool());
    EXPECT_FALSE(saved["invitationCheck2"].asBool());
    EXPECT_TRUE(saved["create2"].asBool());
}

TEST_F(TeamPageTest, FollowsTheRoomLiveAndItsButtonLeavesIt) {
    page.ShowSession(account);
    page.SetActive(true);
    EXPECT_EQ(page.RunButton()->text(), QStringLiteral("立即执行"));
    EXPECT_EQ(page.RoomMembers()->topLevelItemCount(), 0);

    CreateRoom();
    // The room reaches the page only on the next refresh tick.
    timers.Advance(CMyDialog::kRefreshPeriodMs);
    EXPECT_EQ(page.RunButton()->text(), QStringLiteral("退出房间"));
    EXPECT_EQ(page.Room()->text().toStdString(), "结义之战 队长");
    ASSERT_EQ(page.RoomMembers()->topLevelItemCount(), 2);
    // Member rows follow the reply's order, so the friend is the second row.
    EXPECT_EQ(RowCells(page.RoomMembers()->topLevelItem(1)), (Strings{"好友乙", "未准备"}));

    page.RunButton()->click();
    // The click queues a module 30, action 8 request and disables the button until kRunPauseMs has
    // passed.
    EXPECT_FALSE(page.RunButton()->isEnabled());
    bool leaving = false;
    for (const SENDSTRCT& r : account.session->Requests().Pending())
        leaving |= r.module == 30 && r.action == 8;
    EXPECT_TRUE(leaving);
    timers.Advance(CDlgJzhzhy::kRunPauseMs);
    EXPECT_TRUE(page.RunButton()->isEnabled());
}

}  // namespace
}  // namespace wz3::test
