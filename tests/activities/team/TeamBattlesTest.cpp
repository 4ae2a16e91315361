// Team battles on a stepped clock: room creation at its hours and the world
// boss's evening break, invitations weighed by the settings' rules, readiness
// starting the battle, the watchdog kicking a member who never gets ready, and
// leaving after five lost battles or once the rewards are used up.

#include <gtest/gtest.h>

#include "activities/ActivityFixture.h"
#include "activities/team/TeamBattles.h"
#include "protocol/Format.h"
#include "session/TimerJobTable.h"

namespace wz3::test {
namespace {

using Strings = std::vector<std::string>;

// The account's own player id; the constructor writes it into the player content, and ChopResult
// keys the rewards by it, so the activity can find its own entry among room members and results.
constexpr int64_t kSelf = 9001;

// One room member as the game sends it. In the kick test the member whose ordinal is 0 is kicked
// after ten minutes and the one at 1 is not; the tests give the leader 3.
std::string Member(int64_t id, const char* name, int ordinal) {
    return Format(R"({"id":%lld,"name":"%s","status":{"name":"S","ordinal":%d}})",
                  static_cast<long long>(id), name, ordinal);
}

class TeamBattlesTest : public ActivityTest {
  protected:
    // Every test starts at 13:00 with five of each count, MG300 as the general-slaying stage that
    // invitations are matched against, and chat auto-send off so no 15_1 appears unless a test
    // turns it on. The requests and the log are then cleared so each test sees only its own
    // traffic.
    TeamBattlesTest() {
        SetServerTime(*session, 13, 0, 0);
        Content()["player"]["id"] = Json::Int64(kSelf);
        SetCounts(5, 5);
        Rules()["teamKa"] = "MG300";
        Set()["chat"]["autoSend"] = false;
        session->Requests().Clear();
        NewLog();
    }
    // Dereferenced without a check, so the session must hold a TeamBattles activity.
    TeamBattles& Team() { return *session->FindActivity<TeamBattles>(); }
    Json::Value& Rules() { return Set()["jzhzhy"]; }
    // Writes the two counts the activity reads from the game content: sworn2.times for sworn
    // battles and actionPoint.chop for general slaying.
    void SetCounts(int sworn, int chop) {
        Content()["sworn2"]["times"] = sworn;
        Content()["actionPoint"]["chop"] = chop;
    }
    // The bodies of the pending requests with this code, in queue order; empty when none is
    // pending.
    std::vector<std::string> Bodies(const std::string& code) {
        std::vector<std::string> bodies;
        for (const SENDSTRCT& r : PendingOf(code)) bodies.push_back(r.body);
        return bodies;
    }
    // The account leads a general-slaying room with `others` joined.
    void LeadChopRoom(const std::string& others) {
        // At the constructor's 13:00, create2 makes CreateRoomWhenDue send 30_21; that answer
        // leads to 30_5, whose content puts the account in room 77 as leader.
        Rules()["create2"] = true;
        Team().CreateRoomWhenDue();
        // An ASSERT in a void helper returns only from the helper, so a failure here does not stop
        // the calling test by itself. `others` is spliced in after the account's own entry and
        // must start with a comma when not empty.
        ASSERT_TRUE(Answer("30_21", R"({"code":0})"));
        ASSERT_TRUE(Answer("30_5", R"({"code":0,"content":{"id":77,"members":[)" +
                                       Member(kSelf, "我", 3) + others + "]}}"));
        session->Requests().Clear();
        NewLog();
    }
    // The account joins a general-slaying room led by 甲.
    void JoinChopRoom() {
        // With these two rules the 甲 invitation for MG300 is accepted, as the "accepted"
        // invitation case shows. The 30_3 answer makes this a CHOP room with the account as the
        // member at ordinal 0.
        Rules()["invitation2"] = true;
        Rules()["check_all2"] = true;
        Deliver(
            "30_-2",
            R"({"name":"甲","teamId":5,"password":"","teamTarget":{"type":"CHOP","id":"MG300"}})");
        ASSERT_TRUE(
            Answer("30_3", R"({"code":0,"content":{"targetType":{"name":"CHOP"},"members":[)" +
                               Member(11, "甲", 3) + "," + Member(kSelf, "我", 0) + "]}}"));
        session->Requests().Clear();
        NewLog();
    }
    // Won picks FINISHED, otherwise FAIL. The cooldown ends 8000 ms after the server's now, and
    // the rewards list is keyed by kSelf.
    std::string ChopResult(bool won, const std::string& rewards) {
        return Format(R"({"status":{"name":"%s"},"cooltime":{"time":%.0f},"rewards":{"%lld":%s}})",
                      won ? "FINISHED" : "FAIL", session->ServerTime().ServerNowMs() + 8000,
                      static_cast<long long>(kSelf), rewards);
    }
};

TEST_F(TeamBattlesTest, RoomsAreCreatedAtTheirHoursAndNeverDuringTheWorldBossBreak) {
    // With last_t at 15, 12:10 creates nothing and 12:15 creates the sworn room; the last test,
    // with last_t at 0, creates it at 12:05.
    Rules()["create"] = true;
    Rules()["create2"] = true;
    Rules()["last_t"] = 15;
    Rules()["pass"] = R"(a"b)";
    struct Case {
        int hour, minute;
        Strings codes;
    } cases[] = {
        {12, 10, {}},  // the sworn room waits for minute 15; no general-slaying room meanwhile
        {12, 15, {"30_5"}}, {13, 0, {"30_21"}},  // no sworn battle outside 12 and 20
        {20, 55, {}},       {21, 29, {}},       {21, 30, {"30_21"}},
    };
    for (const Case& c : cases) {
        session->Requests().Clear();
        SetServerTime(*session, c.hour, c.minute, 0);
        Team().CreateRoomWhenDue();
        EXPECT_EQ(PendingCodes(), c.codes) << c.hour << ":" << c.minute;
        // Every case re-arms the sworn-room timer at 20 s, whether or not anything was sent.
        EXPECT_EQ(TimerDelay(timer::kSwornRoom), 20000);
    }
    SetServerTime(*session, 12, 15, 0);
    session->Requests().Clear();
    Team().CreateRoomWhenDue();
    // The quote in the password is escaped in the body, and the sworn room is asked for with a
    // null target.
    EXPECT_EQ(Bodies("30_5"),
              Strings{R"({"password":"a\"b","target":null,"type":{"name":"SWORN2","ordinal":5}})"});

    // A leader in its room at 20:55 leaves it and creates nothing.
    SetServerTime(*session, 20, 20, 0);
    // With gonggao set, a successful 30_5 answer queues 19_1 besides 30_15 and the 30_19 that
    // carries the new room's id. It also arms the ten-minute watchdog and the 5 s sworn-time-end
    // timer.
    Rules()["gonggao"] = true;
    session->Requests().Clear();
    Team().CreateRoomWhenDue();
    ASSERT_TRUE(Answer(
        "30_5", R"({"code":0,"content":{"id":12,"members":[)" + Member(kSelf, "我", 3) + "]}}"));
    EXPECT_EQ(NewLog(), Strings{"【结义之战创建房间成功!】"});
    EXPECT_EQ(PendingCodes(), (Strings{"30_15", "30_19", "19_1"}));
    EXPECT_EQ(Bodies("30_19"), Strings{R"({"teamId":12})"});
    EXPECT_EQ(TimerDelay(timer::kTeamRoomWatchdog), 600000);
    EXPECT_EQ(TimerDelay(timer::kSwornTimeEnd), 5000);
    SetServerTime(*session, 20, 55, 0);
    session->Requests().Clear();
    Team().CreateRoomWhenDue();
    // At 20:55 the leader's room is left with 30_8 instead of a new one being created.
    EXPECT_EQ(PendingCodes(), Strings{"30_8"});
    ASSERT_TRUE(Answer("30_8", R"({"code":0})"));
    // Only the 30_8 answer takes the account out of the room, and it also disarms the watchdog.
    EXPECT_FALSE(Team().InRoom());
    EXPECT_FALSE(TimerDelay(timer::kTeamRoomWatchdog));
    session->Requests().Clear();
    // Out of the room at 20:55, nothing is created.
    Team().CreateRoomWhenDue();
    EXPECT_TRUE(PendingCodes().empty());
}

TEST_F(TeamBattlesTest, InvitationsAreWeighedByTheRules) {
    const std::string refused = "【拒绝‘甲’邀请参加组队斩将】";
    struct Case {
        const char* name;
        int hour, minute;
        int count;
        const char* stage;  // null: the invitation names no stage
        // invitation2 switches general-slaying invitations on; anyone maps to check_all2, listed
        // to a check_list2 holding 甲, and refuseWithout to invitationCheck2. In the last case,
        // noReward accepts an unlisted inviter for MG500 once no count is left, while at 18:20,
        // within 30 minutes of the 18:30 refresh, the same rule refuses.
        bool invitation2, anyone, listed, noReward, refuseWithout;
        std::string line;  // the one log line
    } cases[] = {
        {"accepted", 13, 0, 3, "MG300", true, true, false, false, false,
         "【接受‘甲’邀请参加组队斩将】"},
        {"no stage named", 13, 0, 3, nullptr, true, false, true, false, false,
         "【接受‘甲’邀请参加组队斩将】"},
        {"switched off", 13, 0, 3, "MG300", false, true, false, false, false, refused},
        {"listed inviter, another stage", 13, 0, 3, "MG500", true, false, true, false, false,
         refused},
        {"unlisted inviter", 13, 0, 3, "MG300", true, false, false, false, false, refused},
        {"before the refresh, no count left", 18, 20, 0, "MG300", true, true, false, true, false,
         "【拒绝‘甲’邀请参加组队斩将 原因:更新次数前30分钟不接收别人邀请】"},
        {"no count left, everyone refused", 13, 0, 0, "MG300", true, true, false, false, true,
         "【拒绝‘甲’邀请参加组队斩将 原因:没有奖励次数后拒绝所有人邀请!】"},
        {"no count left, everyone accepted", 13, 0, 0, "MG500", true, false, false, true, false,
         "【接受‘甲’邀请参加组队斩将】"},
    };
    for (const Case& c : cases) {
        session->Requests().Clear();
        SetServerTime(*session, c.hour, c.minute, 0);
        SetCounts(5, c.count);
        Rules()["invitation2"] = c.invitation2;
        Rules()["check_all2"] = c.anyone;
        Rules()["check_list2"] = ParseJson(c.listed ? R"(["甲"])" : "[]");
        Rules()["noReward"] = c.noReward;
        Rules()["invitationCheck2"] = c.refuseWithout;
        Json::Value invitation =
            ParseJson(R"({"name":"甲","teamId":41,"password":"p","teamTarget":{"type":"CHOP"}})");
        // A null stage still writes the id key, with a null value. The "no stage named" case then
        // shows that a listed inviter is accepted, while MG500 from the same inviter is refused.
        invitation["teamTarget"]["id"] = c.stage ? Json::Value(c.stage) : Json::Value();
        Deliver("30_-2", JsonCompact(invitation));
        EXPECT_EQ(NewLog(), Strings{c.line}) << c.name;
        // Whether a case counts as accepted is read from its log line's prefix; only an accepted
        // invitation sends 30_3 with the invitation's password and teamId.
        const bool accepted = c.line.rfind("【接受", 0) == 0;
        EXPECT_EQ(Bodies("30_3"), accepted ? Strings{R"({"password":"p","teamId":41})"} : Strings{})
            << c.name;
    }

    // Already in a room: refused whatever the rules say.
    SetServerTime(*session, 13, 0, 0);
    SetCounts(5, 5);
    Rules()["check_all2"] = true;
    // Even with both acceptance rules on, a sworn invitation while in a room is refused with the
    // in-room reason and sends no 30_3.
    Rules()["invitation"] = true;
    JoinChopRoom();
    Deliver("30_-2", R"({"name":"乙","teamId":3,"password":"","teamTarget":{"type":"SWORN2"}})");
    EXPECT_EQ(NewLog(), Strings{"【拒绝‘乙’邀请参加结义之战 原因:正在组长中!】"});
    EXPECT_TRUE(PendingOf("30_3").empty());
}

TEST_F(TeamBattlesTest, TheLeaderInvitesOnlineFriendsAndStartsOnceEveryoneIsReady) {
    // Only friends who are both on check_list and online are invited: 乙 is invited, 丙 is offline
    // and 丁 is not listed.
    Rules()["check_all"] = false;
    Rules()["check_list"] = ParseJson(R"(["乙","丙"])");
    // operator[] creates the key with a null value.
    Set()["YFDG"];
    session->Document()["data"]["playerList"] = ParseJson(
        R"([{"friendId":22,"name":"乙","online":true},{"friendId":33,"name":"丙","online":false},)"
        R"({"friendId":44,"name":"丁","online":true}])");
    LeadChopRoom("");
    Team().InviteFriends();
    EXPECT_EQ(Bodies("30_4"), Strings{R"({"memberId":22})"});
    // Inviting also queues 19_1 for 120 s later.
    EXPECT_EQ(PendingOf("19_1").at(0).dueTick - clock.TickMs(), 120000);
    ASSERT_TRUE(Answer("30_4", "0"));
    EXPECT_EQ(NewLog(), Strings{"【邀请:乙 参加组队斩将】"});

    // With auto-send on, a member joining makes the leader post the chat content on channel 8,
    // with its quotes escaped.
    Set()["chat"]["autoSend"] = true;
    Set()["chat"]["content"] = "一起\"斩将\"";
    Deliver("30_-3", Member(22, "乙", 0));
    EXPECT_EQ(NewLog(), Strings{"【乙 加入组队斩将 2/3】"});
    EXPECT_EQ(Bodies("15_1"), Strings{R"({"channel":8,"content":"一起\"斩将\"","target":null})"});
    // With two members, the other's READY starts the battle: 51_1 is queued 4 s out and the
    // watchdog is disarmed.
    Deliver("30_-11", R"({"id":22,"status":{"name":"READY","ordinal":1}})");
    EXPECT_TRUE(Team().Started());
    ASSERT_EQ(PendingOf("51_1").size(), 1u);
    EXPECT_EQ(PendingOf("51_1")[0].dueTick - clock.TickMs(), 4000);
    EXPECT_FALSE(TimerDelay(timer::kTeamRoomWatchdog));

    // With "num2" two ready members are not enough.
    session->Requests().Clear();
    // Here the READY status arrives as a plain string instead of an object.
    Rules()["num2"] = true;
    Deliver("30_-11", R"({"id":22,"status":"READY"})");
    EXPECT_TRUE(PendingOf("51_1").empty());
}

TEST_F(TeamBattlesTest, AMemberWhoNeverGetsReadyIsKickedAndAWaitingMemberLeaves) {
    LeadChopRoom("," + Member(22, "乙", 0) + "," + Member(33, "丙", 1));
    // Throws away what setup sent, so the later Sent() check holds only the kick.
    Sent();
    // Ten minutes less 10 ms: the watchdog has not fired yet.
    Run(*session, 600000 - 10);
    EXPECT_TRUE(NewLog().empty()) << "ten minutes are not up";
    Run(*session, 10);
    EXPECT_EQ(NewLog(), Strings{"【组员:乙 超过10分没准备，自动踢了！】"});
    EXPECT_EQ(Sent(), Strings{R"(30_9 {"memberId":22})"});
    Deliver("30_9", R"({"code":0})");
    // The game's kick notice removes 乙, leaving the leader and 丙.
    Deliver("30_-4", R"({"memberId":22,"reason":{"name":"KICK"}})");
    EXPECT_EQ(NewLog(), Strings{"【队员:乙 被踢出组队】"});
    EXPECT_EQ(Team().Members().size(), 2u);

    // As member: a room that never starts is left after ten minutes.
    Team().LeaveOrCreate();
    ASSERT_TRUE(Answer("30_8", R"({"code":0})"));
    EXPECT_EQ(NewLog(), Strings{"【退出组队房间】"});
    ASSERT_FALSE(Team().InRoom());
    JoinChopRoom();
    Deliver("30_-3", Member(33, "丙", 0));
    EXPECT_TRUE(NewLog().empty()) << "only the leader tells who joined";
    EXPECT_EQ(TimerDelay(timer::kTeamRoomWatchdog), 600000);
    session->Requests().Clear();
    // As a member, the watchdog leaves with 30_8 instead of kicking anyone.
    Run(*session, 600000);
    EXPECT_EQ(NewLog(), Strings{"【组队超过10分没有开始，自动退出房间】"});
    EXPECT_EQ(PendingCodes(), Strings{"30_8"});
}

TEST_F(TeamBattlesTest, FiveLostBattlesInARowEndTheMembersPlace) {
    JoinChopRoom();
    // Each loss adds one to the streak and logs the cooldown. The first four ask with 30_17 to go
    // on, and the fifth leaves with 30_8 and a second log line.
    for (int lost = 1; lost <= 5; ++lost) {
        session->Requests().Clear();
        Deliver("51_-6", ChopResult(false, "[]"));
        EXPECT_EQ(Team().ChopFailures(), lost);
        const Strings log = NewLog();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0], "【组队斩将战斗失败,冷却:10秒】");
        if (lost < 5) {
            EXPECT_EQ(PendingCodes(), Strings{"30_17"}) << lost;
        } else {
            EXPECT_EQ(log, (Strings{"【组队斩将战斗失败,冷却:10秒】",
                                    "【组队斩将连续战斗失败5次以上，自动退出房间】"}));
            EXPECT_EQ(PendingCodes(), Strings{"30_8"});
        }
    }
    // No room is created again until the counts' refresh clears the streak.
    ASSERT_TRUE(Answer("30_8", R"({"code":0})"));
    Rules()["create2"] = true;
    session->Requests().Clear();
    // At 13:00 with create2 on, the streak blocks the 30_21 that creation would otherwise send.
    Team().CreateRoomWhenDue();
    EXPECT_TRUE(PendingOf("30_21").empty());
    SetServerTime(*session, 18, 30, 0);
    // Requests are not cleared before this call, so the single 30_21 pending was sent at 18:30,
    // after the refresh reset the streak and raised the chop count from 5 to 10.
    Team().CreateRoomWhenDue();
    EXPECT_EQ(Team().ChopFailures(), 0);
    EXPECT_EQ(Team().ChopLeft(), 10);
    EXPECT_EQ(PendingOf("30_21").size(), 1u);
}

TEST_F(TeamBattlesTest, TheCountsRefreshAtTheirHoursOnce) {
    struct Case {
        // At 18:30 five chop counts are added, capped at 10 (7 becomes 10, 2 becomes 7). At 12:30
        // a count of 0 becomes 5. At 12:00 only the sworn count changes, from 3 to 10, and 13:00
        // refreshes nothing.
        int hour, minute, chopBefore, chopAfter, swornAfter;
    } cases[] = {
        {18, 30, 7, 10, 3}, {18, 30, 2, 7, 3}, {12, 30, 0, 5, 3},
        {12, 0, 4, 4, 10},  {13, 0, 4, 4, 3},
    };
    int day = 6;
    for (const Case& c : cases) {
        // Each case runs on its own day, so one case's refresh cannot block the next.
        SetServerTime(*session, c.hour, c.minute, 0, day++);
        SetCounts(3, c.chopBefore);
        Team().RefreshCounts();
        EXPECT_EQ(Team().ChopLeft(), c.chopAfter) << c.hour << ":" << c.minute;
        EXPECT_EQ(Team().SwornLeft(), c.swornAfter) << c.hour << ":" << c.minute;
        // A second refresh in the same minute adds nothing: 2 stays at 7 instead of reaching 10.
        Team().RefreshCounts();
        EXPECT_EQ(Team().ChopLeft(), c.chopAfter) << "once a minute";
    }
}

TEST_F(TeamBattlesTest, RewardsUsedUpSendTheLeaderOutWithTheOthersKicked) {
    Rules()["auto_t"] = true;
    LeadChopRoom("," + Member(22, "乙", 1));
    // A win with rewards logs them and sends 51_8 with body "1", and the room is kept.
    Deliver("51_-6", ChopResult(true, R"([{"type":"CURRENCY","code":0,"amount":500}])"));
    Strings log = NewLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("【组队斩将战斗胜利,得到奖励:", 0), 0u) << log[0];
    EXPECT_EQ(Bodies("51_8"), Strings{"1"});
    EXPECT_TRUE(PendingOf("30_8").empty()) << "rewards left";

    session->Requests().Clear();
    // A win with an empty rewards list sets the chop count to 0. The leader then sends 51_8 with
    // body "2", kicks 乙 with 30_9 and leaves with 30_8.
    Deliver("51_-6", ChopResult(true, "[]"));
    EXPECT_EQ(NewLog(), (Strings{"【组队斩将战斗胜利,得到奖励: 冷却:10秒】",
                                 "【组队斩将无奖励次数，退出房间】"}));
    EXPECT_EQ(Team().ChopLeft(), 0);
    EXPECT_EQ(PendingCodes(), (Strings{"51_8", "30_9", "30_8"}));
    EXPECT_EQ(Bodies("51_8"), Strings{"2"});
    EXPECT_EQ(Bodies("30_9"), Strings{R"({"memberId":22})"});
}

TEST_F(TeamBattlesTest, ASwornMemberGetsReadyAfterEachBattleAndLeavesWithoutRewards) {
    // The sworn invitation is accepted through the "invitation" rule, not invitation2.
    Rules()["invitation"] = true;
    Deliver("30_-2", R"({"name":"甲","teamId":8,"password":"","teamTarget":{"type":"SWORN2"}})");
    ASSERT_TRUE(
        Answer("30_3", R"({"code":0,"content":{"targetType":{"name":"SWORN2"},"members":[)" +
                           Member(11, "甲", 3) + "," + Member(kSelf, "我", 0) + "]}}"));
    EXPECT_EQ(Team().RoomKind(), TeamBattles::kSworn);
    EXPECT_EQ(TimerDelay(timer::kSwornTimeEnd), 5000);
    session->Requests().Clear();
    NewLog();
    const std::string win =
        Format(R"({"win":true,"rewards":{"%lld":[{"type":"CURRENCY","code":0,"amount":80}]}})",
               static_cast<long long>(kSelf));
    // A sworn win lowers the count from 5 to 4 and asks with 30_17 to go on. It re-arms the
    // watchdog at 6000000 ms and the sworn-battle timer at 60 s.
    Deliver("55_-3", win);
    EXPECT_EQ(NewLog().at(0).rfind("【结义之战 胜利 得到:", 0), 0u);
    EXPECT_EQ(Team().SwornLeft(), 4);
    EXPECT_EQ(PendingCodes(), Strings{"30_17"});
    EXPECT_EQ(TimerDelay(timer::kTeamRoomWatchdog), 6000000);
    EXPECT_EQ(TimerDelay(timer::kSwornBattle), 60000);

    session->Requests().Clear();
    // A loss with no rewards sets the sworn count to 0, adds one sworn failure and leaves with
    // 30_8.
    Deliver("55_-3", R"({"win":false,"rewards":{}})");
    EXPECT_EQ(NewLog(), (Strings{"【结义之战 失败 得到:】", "【结义之战无奖励次数，退出房间】"}));
    EXPECT_EQ(Team().SwornLeft(), 0);
    EXPECT_EQ(Team().SwornFailures(), 1);
    EXPECT_EQ(PendingCodes(), Strings{"30_8"});

    // Past the sworn hour the room is left as well.
    session->Requests().Clear();
    // The 30_8 above is never answered, so the account still counts as in the room and is sent out
    // again.
    Team().EndSwornHours();
    EXPECT_EQ(NewLog(), Strings{"【结义时间结束，退出房间！】"});
    EXPECT_EQ(PendingOf("30_8").size(), 1u);
}

TEST_F(TeamBattlesTest, AFullSwornRoomStartsAndAFailedStartIsRetriedFromScratch) {
    Rules()["create"] = true;
    Rules()["last_t"] = 0;
    Rules()["auto_t"] = true;
    SetServerTime(*session, 12, 5, 0);
    // With last_t at 0, 12:05 already creates the sworn room.
    Team().CreateRoomWhenDue();
    ASSERT_TRUE(Answer("30_5", R"({"code":0,"content":{"id":5,"members":[)" +
                                   Member(kSelf, "我", 3) + "," + Member(22, "乙", 0) + "," +
                                   Member(33, "丙", 1) + "]}}"));
    session->Requests().Clear();
    NewLog();
    // With 丙 at ordinal 1, 乙's READY completes the room: 55_1 is queued 2 s out and the watchdog
    // is disarmed.
    Deliver("30_-11", R"({"id":22,"status":{"name":"READY","ordinal":1}})");
    ASSERT_EQ(PendingOf("55_1").size(), 1u);
    EXPECT_EQ(PendingOf("55_1")[0].dueTick - clock.TickMs(), 2000);
    EXPECT_FALSE(TimerDelay(timer::kTeamRoomWatchdog));

    const double now = session->ServerTime().ServerNowMs();
    // The waits logged are the cancel times less the server's now: 30000 ms is logged as 30秒, and
    // the push's 10000 ms as 10秒.
    Deliver("55_1", Format(R"({"code":0,"content":{"cancelTime":{"time":%.0f}}})", now + 30000));
    Deliver("55_-1", Format(R"({"cancelTime":{"time":%.0f}})", now + 10000));
    EXPECT_EQ(NewLog(), (Strings{"【结义之战，等待:30秒】", "【结义之战，等待:10秒】"}));

    // A start the game refuses: the others are kicked, the room left and
    // created again 10 s later.
    session->Requests().Clear();
    // A nonzero code logs the code, kicks both others with one 30_9 each, leaves with 30_8 and
    // re-arms room creation at 10 s.
    Deliver("55_1", R"({"code":-3})");
    EXPECT_EQ(NewLog(), Strings{"【结义之战开始出错(code:-3)】"});
    EXPECT_EQ(PendingCodes(), (Strings{"30_9", "30_9", "30_8"}));
    EXPECT_EQ(TimerDelay(timer::kSwornRoom), 10000);
}

}  // namespace
}  // namespace wz3::test
