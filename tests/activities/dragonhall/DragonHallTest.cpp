// The dragon hall ladder on a real session with a stepped clock: the session
// is offline, so the requests stay queued where their bodies and delays can
// be read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "activities/ActivityFixture.h"
#include "activities/dragonhall/DragonHall.h"
#include "activities/dragonhall/LadderPick.h"
#include "protocol/CommandCode.h"
#include "protocol/Format.h"
#include "session/TimerJobTable.h"

namespace wz3::test {
namespace {

using Strings = std::vector<std::string>;

Json::Value Entry(int id, const std::string& name, int rank) {
    Json::Value entry;
    entry["player"]["id"] = id;
    entry["player"]["name"] = name;
    entry["player"]["level"] = 40;
    entry["number"] = rank;
    entry["canCallenge"] = true;
    return entry;
}

Json::Value Ranks(std::initializer_list<int> numbers) {
    Json::Value list(Json::arrayValue);
    int id = 100;
    for (int number : numbers) {
        ++id;
        list.append(Entry(id, "p" + std::to_string(id), number));
    }
    return list;
}

TEST(LadderPickTest, ThePositionChoicePicksAnEntryOfTheList) {
    struct Case {
        Json::Value list;
        int pos;
        std::optional<Json::ArrayIndex> index;
    };
    // The own slot is the last entry not ranked below the list's last one.
    const Json::Value slotAt3 = Ranks({5, 6, 7, 8, 20, 8});
    const Json::Value fourAbove = Ranks({6, 7, 8, 9, 10});
    const Case cases[] = {
        {fourAbove, 4, 0},  {slotAt3, 4, 0},  {slotAt3, 3, 3},     {slotAt3, 2, 3},
        {slotAt3, 1, 2},    {slotAt3, 0, 1},  {fourAbove, 2, 3},   {fourAbove, 0, 2},
        {fourAbove, 5, 3},  {Ranks({20, 5, 5}), 2, 0},
        // Short lists: the pick stays inside them.
        {Ranks({3}), 5, 0}, {Ranks({3, 4}), 3, 1}, {Json::Value(Json::arrayValue), 4, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PickLadderIndex(c.list, c.pos), c.index) << JsonCompact(c.list) << " " << c.pos;
}

class DragonHallTest : public ActivityTest {
  protected:
    DragonHallTest() {
        session->SetOnline(false);
        SetServerTime(*session, 12, 0);
        Set()["jzld"]["auto"] = true;
        Set()["jzld"]["attime"] = "10:00";
        Set()["jzld"]["pos"] = 4;
        Json::Value& hall = session->Document()["data"]["jzld"];
        hall["list"] = Ranks({6, 7, 8, 9, 10});
        hall["ladder"]["challengeTimes"] = 2;
        hall["ladder"]["durability"] = 100;
        Json::Value friendEntry;
        friendEntry["friendId"] = 900;
        friendEntry["name"] = "关羽";
        session->Document()["data"]["playerList"].append(friendEntry);
    }

    DragonHall& Hall() { return *session->FindActivity<DragonHall>(); }
    int ChallengesLeft() {
        return session->Document()["data"]["jzld"]["ladder"]["challengeTimes"].asInt();
    }

    // The queued requests of module 49 as "code body tag +delay".
    Strings Queued49() const {
        Strings out;
        for (const SENDSTRCT& r : Pending()) {
            if (r.module != 49) continue;
            std::string line = FormatCode(r.module, r.action);
            if (!r.body.empty()) line += " " + r.body;
            if (!r.tag.empty()) line += " " + r.tag;
            out.push_back(line + " +" + std::to_string(r.dueTick - clock.TickMs()));
        }
        return out;
    }
    void Reply(const std::string& code, const std::string& body, const std::string& tag = "") {
        const CommandCode parsed = ParseCode(code);
        RECVSTRCT message;
        message.module = parsed.module;
        message.action = parsed.action;
        message.body = body;
        message.requestTag = tag;
        session->WithAccountDocument([&](Json::Value&) { session->DispatchReceived(message); });
    }
    void Job() {
        session->WithAccountDocument([&](Json::Value&) { Hall().LadderJob(); });
    }
    void Manual(const std::string& name) {
        session->WithAccountDocument([&](Json::Value&) { Hall().ManualChallenge(name); });
    }
    void Forget() {
        session->Requests().Clear();
        NewLog();
    }
    double NowMs() const { return session->ServerTime().ServerNowMs(); }
    std::string Result(bool won, double cooldownEndMs) {
        return Format(R"({"code":0,"content":{"nextChallengeTime":%.0f,)"
                      R"("rocord":{"defenserName":"吕布","defenserRank":6,"challenge":%s},)"
                      R"("rewards":[{"type":"CURRENCY","code":0,"amount":800}]}})",
                      cooldownEndMs, won ? "true" : "false");
    }
};

TEST_F(DragonHallTest, AWonAndALostChallengeEachWaitForTheirCooldownUntilTheDailyCountIsReached) {
    Job();
    EXPECT_EQ(Queued49(), (Strings{"49_6 101 +0", "49_1 updata +0"}));
    EXPECT_EQ(TimerDelay(timer::kLadderRecovery), 500);
    EXPECT_EQ(TimerDelay(timer::kDragonHallLadder), DragonHall::kPeriodMs);

    Forget();
    Reply("49_6", Result(true, NowMs() + 600000));
    EXPECT_EQ(NewLog(), (Strings{"【决战龙殿】【挑战:吕布 胜利,排名:6, 奖励:800银两 冷却:600秒】"}));
    EXPECT_EQ(ChallengesLeft(), 1);
    // The job waits for the end of the cooldown; the won place is looked up.
    EXPECT_EQ(TimerDelay(timer::kDragonHallLadder), 600000);
    EXPECT_EQ(Queued49(), (Strings{"49_1 +0"}));

    // Within the cooldown neither the job nor the page challenge.
    Forget();
    clock.Advance(300000);
    Job();
    Manual("p101");
    EXPECT_EQ(Queued49(), Strings{});
    EXPECT_EQ(NewLog(), (Strings{"【决战龙殿冷却中】"}));
    // Fired early, the job looks again just after the cooldown.
    EXPECT_EQ(TimerDelay(timer::kDragonHallLadder), 300000 + DragonHall::kAfterCooldownMs);

    clock.Advance(300000);
    Job();
    EXPECT_EQ(Queued49(), (Strings{"49_6 101 +0", "49_1 updata +0"}));
    Forget();
    Reply("49_6", Result(false, NowMs() - 1000));
    EXPECT_EQ(NewLog(), (Strings{"【决战龙殿】【挑战:吕布 失败,排名:6, 奖励:800银两 冷却:0秒】"}));
    EXPECT_EQ(Queued49(), Strings{});
    EXPECT_EQ(TimerDelay(timer::kDragonHallLadder), 0);

    // The daily count is reached: nothing more is challenged.
    EXPECT_EQ(ChallengesLeft(), 0);
    Job();
    Manual("p101");
    EXPECT_EQ(Queued49(), Strings{});
    EXPECT_EQ(NewLog(), (Strings{"【决战龙殿没有挑战次数了！】"}));
}

TEST_F(DragonHallTest, ListedNamesComeFirstFromTheListOrTheFriendsAndTheJobKeepsItsHour) {
    Set()["jzld"]["check_list"].append("无名");
    Set()["jzld"]["check_list"].append("关羽");
    Set()["jzld"]["check_list"].append("p103");
    Job();
    EXPECT_EQ(Queued49(), (Strings{"49_6 900 +0", "49_1 updata +0"}));
    EXPECT_EQ(TimerDelay(timer::kLadderRecovery), DragonHall::kListedRecoveryCheckMs);

    Forget();
    Set()["jzld"]["check_list"][1] = "p104";
    Job();
    EXPECT_EQ(Queued49(), (Strings{"49_6 104 +0", "49_1 updata +0"}));

    // Before "attime", or with the switch off, the job only re-arms.
    for (bool on : {true, false}) {
        Forget();
        Set()["jzld"]["auto"] = on;
        Set()["jzld"]["attime"] = on ? "12:30" : "10:00";
        Job();
        EXPECT_EQ(Queued49(), Strings{}) << on;
        EXPECT_EQ(TimerDelay(timer::kDragonHallLadder), DragonHall::kPeriodMs);
    }

    // By hand, a name neither list holds is refused.
    Manual("无名");
    EXPECT_EQ(NewLog(), (Strings{"【决战龙殿，没有找到挑战玩家】"}));
    Manual("关羽");
    EXPECT_EQ(Queued49(), (Strings{"49_6 900 +0", "49_1 updata +0"}));
    // A challenge made by hand leaves the job's rhythm alone.
    Reply("49_6", Result(false, NowMs() + 60000));
    EXPECT_EQ(TimerDelay(timer::kDragonHallLadder), DragonHall::kPeriodMs);
}

TEST_F(DragonHallTest, ARefusedChallengeTriesAgainInFiveMinutesAndDurabilityIsRestored) {
    Job();
    Forget();
    Reply("49_6", R"({"code":-4})");
    EXPECT_EQ(NewLog(), (Strings{"【决战龙殿挑战出错(code:-4)】"}));
    EXPECT_EQ(TimerDelay(timer::kDragonHallLadder), DragonHall::kAfterErrorMs);
    EXPECT_EQ(ChallengesLeft(), 2);

    // The ladder reply is remembered for the page and looked up hourly.
    Reply("49_1", R"({"code":0,"content":{"challengeTimes":2,"durability":0,)"
                  R"("challengeList":[{"player":{"id":7,"name":"x"},"number":1}]}})");
    EXPECT_EQ(Hall().Durability(), 0);
    EXPECT_EQ(Hall().ChallengeList().size(), 1u);
    EXPECT_EQ(Queued49(), (Strings{"49_1 +3600000"}));
    // The ladder asked for with a challenge brings the durability check
    // forward when it comes after it.
    session->DisarmTimer(timer::kLadderRecovery);
    Reply("49_1", R"({"code":0,"content":{"durability":0}})", "updata");
    EXPECT_EQ(TimerDelay(timer::kLadderRecovery), 0);

    Forget();
    session->WithAccountDocument([&](Json::Value&) { Hall().RecoveryCheck(); });
    EXPECT_EQ(Queued49(), Strings{});
    Set()["jzld"]["recover"] = true;
    session->WithAccountDocument([&](Json::Value&) { Hall().RecoveryCheck(); });
    EXPECT_EQ(Queued49(), (Strings{"49_13 +0"}));

    Forget();
    Reply("49_13", R"({"code":-105})");
    EXPECT_EQ(NewLog(), (Strings{"【恢复耐久失败】"}));
    Reply("49_13", R"({"code":0,"content":[{"type":"CURRENCY","code":1,"amount":-20}]})");
    EXPECT_EQ(NewLog(), (Strings{"【恢复耐久,花费:20金砖】"}));
    EXPECT_EQ(Hall().Durability(), DragonHall::kFullDurability);
    EXPECT_EQ(Queued49(), (Strings{"49_1 +1000"}));

    // A challenge's look at the ladder goes after the challenge, whatever
    // look was queued before.
    Forget();
    Reply("49_1", R"({"code":0,"content":{"challengeTimes":1,"durability":100,)"
                  R"("challengeList":[{"player":{"id":7,"name":"x"},"number":1}]}})");
    EXPECT_EQ(Queued49(), (Strings{"49_1 +3600000"}));
    Job();
    // Ids are written "%2.0f", as the game reads them.
    EXPECT_EQ(Queued49(), (Strings{"49_6  7 +0", "49_1 updata +0"}));
}

}  // namespace
}  // namespace wz3::test
