// The cross-server contest on a real session with a stepped clock: the
// session is offline, so the requests stay queued where their bodies, tags
// and delays can be read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "activities/ActivityFixture.h"
#include "activities/crossarena/ArenaPick.h"
#include "activities/crossarena/CrossArena.h"
#include "protocol/CommandCode.h"
#include "protocol/Format.h"
#include "session/PlayerFields.h"
#include "session/SessionEvents.h"
#include "session/TimerJobTable.h"

namespace wz3::test {
namespace {

using Strings = std::vector<std::string>;

// One opponent entry: index is its group, fighter is its power, and dName is "n" followed by the
// id.
std::string Fighter(const std::string& id, int group, int power, bool free = true,
                    bool ko = false) {
    return Format(R"({"dId":"%s","index":%d,"fighter":%d,"free":%s,"ko":%s,"dName":"n%s"})",
                  id, group, power, free ? "true" : "false", ko ? "true" : "false", id);
}

Json::Value Fighters(const std::vector<std::string>& entries) {
    std::string all = "[";
    // Once the string holds more than the opening bracket, a comma goes in before each further
    // entry.
    for (const std::string& e : entries) all += (all.size() > 1 ? "," : "") + e;
    return ParseJson(all + "]");
}

TEST(ArenaPickTest, TheFirstGroupWithAFreeOpponentGivesTheStrongerOrWeakerCandidate) {
    // Own power 1000.
    const Json::Value list = Fighters({
        Fighter("a", 1, 5000, false),        // not free
        Fighter("b", 1, 4000, true, true),   // beaten already
        Fighter("c", 2, 900), Fighter("d", 2, 1500), Fighter("e", 2, 1200),
        Fighter("f", 2, 950), Fighter("g", 2, 1500),  // ties: the first stays
        Fighter("h", 3, 0), Fighter("i", 5, 800),
    });
    struct Case {
        bool stronger, backwards;
        const char* id;
        int group;
    };
    // Going forwards, group 1 has no one to fight (a is not free and b is beaten), so group 2
    // answers. The stronger pick is d at 1500, ahead of g's equal 1500, and the weaker pick is f
    // at 950 over c at 900. Going backwards, group 5 comes first and holds only i at 800, which
    // both modes return.
    const Case cases[] = {
        {true, false, "d", 2}, {false, false, "f", 2}, {true, true, "i", 5}, {false, true, "i", 5},
    };
    for (const Case& c : cases) {
        const auto pick = PickArenaOpponent(list, 1000, c.stronger, c.backwards);
        ASSERT_TRUE(pick) << c.id;
        EXPECT_EQ(pick->fighter["dId"], c.id);
        EXPECT_EQ(pick->group, c.group);
    }
    // Only a fighter of power 0 left: nobody.
    EXPECT_FALSE(PickArenaOpponent(Fighters({Fighter("h", 3, 0)}), 1000, true, false));
    // A null list yields no pick.
    EXPECT_FALSE(PickArenaOpponent(Json::Value(), 1000, true, false));
}

class CrossArenaTest : public ActivityTest {
  protected:
    // Offline at 13:00, with kfjz auto on, attime 12, ishigh on, CBA off and own fight power 1000.
    CrossArenaTest() {
        session->SetOnline(false);
        SetServerTime(*session, 13, 0);
        Set()["kfjz"]["auto"] = true;
        Set()["kfjz"]["attime"] = 12;
        Set()["kfjz"]["ishigh"] = true;
        Set()["kfjz"]["CBA"] = false;
        session->PlayerField(field::kFightPower) = 1000;
    }

    CrossArena& Arena() { return *session->FindActivity<CrossArena>(); }
    // Renders pending module 98 requests as code, body, tag and delay. For a challenge the tag is
    // the opponent's group, as in "98_3 {...} 1 +2000".
    Strings Queued98() const {
        Strings out;
        for (const SENDSTRCT& r : Pending()) {
            if (r.module != 98) continue;
            std::string line = FormatCode(r.module, r.action);
            if (!r.body.empty()) line += " " + r.body;
            if (!r.tag.empty()) line += " " + r.tag;
            out.push_back(line + " +" + std::to_string(r.dueTick - clock.TickMs()));
        }
        return out;
    }
    void Reply(const std::string& code, const std::string& body, const std::string& tag = "",
               const std::string& requestBody = "") {
        const CommandCode parsed = ParseCode(code);
        RECVSTRCT message;
        message.module = parsed.module;
        message.action = parsed.action;
        message.body = body;
        message.requestTag = tag;
        message.requestBody = requestBody;
        session->WithAccountDocument([&](Json::Value&) { session->DispatchReceived(message); });
    }
    void Locked(const std::function<void()>& run) {
        session->WithAccountDocument([&](Json::Value&) { run(); });
    }
    void Forget() {
        session->Requests().Clear();
        NewLog();
    }
    // A list of two free group 1 fighters: x1 above own power at 3000 and x2 below it at 500.
    std::string List(int times) {
        return Format(R"({"code":0,"content":{"times":%d,"freeFighters":[%s,%s]}})", times,
                      Fighter("x1", 1, 3000), Fighter("x2", 1, 500));
    }
};

TEST_F(CrossArenaTest, SigningUpWaitsForNoon) {
    // With baoping set, no 98_1 is sent at 11:59 and the job retries after kSignUpAgainMs; at
    // 12:00 it is sent at once.
    Set()["kfjz"]["baoping"] = true;
    SetServerTime(*session, 11, 59);
    Locked([&] { Arena().SignUpJob(); });
    EXPECT_EQ(Queued98(), Strings{});
    EXPECT_EQ(TimerDelay(timer::kCrossArenaBaoping), CrossArena::kSignUpAgainMs);
    SetServerTime(*session, 12, 0);
    Locked([&] { Arena().SignUpJob(); });
    EXPECT_EQ(Queued98(), (Strings{"98_1 +0"}));
    Reply("98_1", R"({"code":0})");
    EXPECT_EQ(NewLog(), (Strings{"【跨服竞技】【报名成功！】"}));
}

TEST_F(CrossArenaTest, TheListIsAskedThenEachOpponentChallengedUntilTheCountIsUsedUp) {
    Locked([&] { Arena().ContestJob(); });
    EXPECT_EQ(Queued98(), (Strings{"98_2 +0"}));
    Forget();
    Reply("98_2", List(2));
    // With ishigh on, x1 at 3000 is picked. The request carries only dId and free, is tagged with
    // group 1 and waits 2000 ms.
    EXPECT_EQ(Queued98(), (Strings{R"(98_3 {"dId":"x1","free":true} 1 +2000)"}));

    Forget();
    // requestBody names the opponent. The win is logged with group, name, score and rewards, the
    // next job is armed kAfterChallengeMs ahead, and x1 is marked ko in the kept list.
    Reply("98_3", R"({"code":0,"content":{"result":{"name":"ATTACKER"},"dName":"马超","score":12,)"
                  R"("rewards":[{"type":"CURRENCY","code":0,"amount":100}]}})",
          "1", R"({"dId":"x1","free":true})");
    EXPECT_EQ(NewLog(), (Strings{"【跨服竞技】【挑战第1组:马超 胜利 得到积分:12 得到奖励:100银两】"}));
    EXPECT_EQ(TimerDelay(timer::kCrossArena), CrossArena::kAfterChallengeMs);
    EXPECT_TRUE(Arena().Opponents()["freeFighters"][0]["ko"].asBool());

    // The beaten one is passed over; a lost challenge leaves its opponent.
    Locked([&] { Arena().ContestJob(); });
    EXPECT_EQ(Queued98(), (Strings{R"(98_3 {"dId":"x2","free":true} 1 +2000)"}));
    Forget();
    Reply("98_3", R"({"code":0,"content":{"result":{"name":"DEFENDER"},"dName":"x","score":1}})",
          "1", R"({"dId":"x2","free":true})");
    EXPECT_EQ(NewLog(), (Strings{"【跨服竞技】【挑战第1组:x 失败 得到积分:1 得到奖励:】"}));
    // times was 2 and both challenges are spent, so the job only logs that the count is used up.
    Locked([&] { Arena().ContestJob(); });
    EXPECT_EQ(Queued98(), Strings{});
    EXPECT_EQ(NewLog(), (Strings{"【跨服竞技 挑战次数用完！】"}));

    // The day's jobs forget the list.
    session->Hooks().Announce<DayJobsArmed>();
    EXPECT_TRUE(Arena().Opponents().isNull());
}

TEST_F(CrossArenaTest, BeforeItsHourTheListIsFetchedOnceFromNoonAndTheChallengeWaits) {
    // Challenge hour 15: at 11:00 nothing is fetched, and the job retries after
    // kBeforeNoonAgainMs.
    Set()["kfjz"]["attime"] = 15;
    SetServerTime(*session, 11, 0);
    Locked([&] { Arena().ContestJob(); });
    EXPECT_EQ(Queued98(), Strings{});
    EXPECT_EQ(TimerDelay(timer::kCrossArena), CrossArena::kBeforeNoonAgainMs);
    SetServerTime(*session, 13, 0);
    // Disarmed so the check below shows that the fetch itself arms nothing.
    session->DisarmTimer(timer::kCrossArena);
    Locked([&] { Arena().ContestJob(); });
    EXPECT_EQ(Queued98(), (Strings{"98_2 +0"}));
    EXPECT_FALSE(TimerDelay(timer::kCrossArena));
    Forget();
    // The list arrives before 15:00, so no challenge is queued and the job waits
    // kBeforeHourAgainMs.
    Reply("98_2", List(3));
    EXPECT_EQ(Queued98(), Strings{});
    EXPECT_EQ(TimerDelay(timer::kCrossArena), CrossArena::kBeforeHourAgainMs);
    // An error answer to the list leaves no list kept.
    Reply("98_2", R"({"code":-1})");
    EXPECT_TRUE(Arena().Opponents().isNull());
}

}  // namespace
}  // namespace wz3::test
