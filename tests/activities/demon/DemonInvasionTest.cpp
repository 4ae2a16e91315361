// The demon invasion on a real session with a stepped clock: the session is
// offline, so the requests stay queued where their bodies and delays can be
// read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "activities/ActivityFixture.h"
#include "activities/demon/DemonInvasion.h"
#include "protocol/CommandCode.h"

namespace wz3::test {
namespace {

using Strings = std::vector<std::string>;

// Name given to the player in the fixture; a demon whose name equals it is treated as the
// account's own summoned demon, and the push at 351 matches it through "player"."name".
constexpr const char* kOwnName = "张角";

// Each test starts inside the invasion at 18:00 with a level 45 player, 10 energy, no items and
// one name in the check list. OwnDemons and GiveTokens add summoning on top of that.
class DemonInvasionTest : public ActivityTest {
  protected:
    DemonInvasionTest() {
        session->SetOnline(false);
        // 18:00 lies after the own-demon hour 17 set by OwnDemons, before the 19 used at 251, and
        // well before the 21:05 that closes the evening at 266.
        SetServerTime(*session, 18, 0);
        Content()["player"]["name"] = kOwnName;
        Content()["player"]["level"] = 45;
        Content()["actionPoint"]["chakura"] = 10;
        Content()["items"] = Json::Value(Json::arrayValue);
        // Only demons of players named in check_list are attacked or have their boxes claimed; the
        // other name used in the replies is left alone at 200.
        Set()["moshen"]["check_list"].append("董卓");
        session->SetCurrentActivity(ActivityKind::DemonInvasion);
    }

    DemonInvasion& Demon() { return *session->FindActivity<DemonInvasion>(); }

    // Adds one item stack with base id 10033; TokenCount sums such stacks (4 at 380), and a summon
    // needs at least one (242 empties the items and the account leaves).
    void GiveTokens(int amount) {
        Json::Value item;
        item["id"] = 9001;
        item["baseId"] = 10033;
        item["amount"] = amount;
        Content()["items"].append(item);
    }
    // Own demons are summoned and fought from 17:00.
    void OwnDemons(int perDay, int done) {
        // auto_count is the day's summon limit and auto_count_day the summons already made; a
        // successful summon raises the latter by one (236).
        Set()["moshen"]["auto"] = true;
        Set()["moshen"]["attime"] = 17;
        Set()["moshen"]["auto_count"] = perDay;
        Set()["moshen"]["auto_count_day"] = done;
    }

    // The queued requests of module 68 as "code body +delay".
    Strings Queued68() const {
        Strings out;
        for (const SENDSTRCT& r : Pending()) {
            if (r.module != 68) continue;
            std::string line = FormatCode(r.module, r.action);
            if (!r.body.empty()) line += " " + r.body;
            // The delay is counted from the current tick, so "+0" is due at once and "+100" a
            // tenth of a second later.
            out.push_back(line + " +" + std::to_string(r.dueTick - clock.TickMs()));
        }
        return out;
    }
    // Builds a received message from a "module_action" code and dispatches it inside the account
    // document, as a real reply from the game would be handled.
    void Reply(const std::string& code, const std::string& body) {
        const CommandCode parsed = ParseCode(code);
        RECVSTRCT message;
        message.module = parsed.module;
        message.action = parsed.action;
        message.body = body;
        session->WithAccountDocument([&](Json::Value&) { session->DispatchReceived(message); });
    }
    // Drops the queued requests and drains the log, so the next expectations see only what the
    // following reply caused.
    void Forget() {
        session->Requests().Clear();
        NewLog();
    }
};

// An empty entries string gives an empty content array, the case at 212.
std::string Demons(const std::string& entries) {
    return R"({"code":0,"content":[)" + entries + "]}";
}
// A currentHp of 0 marks a dead demon, whose key is what the 68_35 box claim sends.
std::string DemonOf(int id, const std::string& name, int hp, const std::string& key = "k") {
    return "{\"id\":" + std::to_string(id) + ",\"name\":\"" + name +
           "\",\"currentHp\":" + std::to_string(hp) + ",\"key\":\"" + key + "\"}";
}

// isFull is true only when energy is at least 2 and check2 is on: 1 energy or the switch off both
// send false. Every list reply also queues 68_2 after 100 ms before the attack.
TEST_F(DemonInvasionTest, AFullPowerAttackNeedsTwoEnergyAndTheSwitch) {
    struct Case {
        int energy;
        bool fullPower;
        const char* body;
    };
    const Case cases[] = {
        {10, true, R"({"devilId":501,"isFull":true})"},
        {2, true, R"({"devilId":501,"isFull":true})"},
        {1, true, R"({"devilId":501,"isFull":false})"},
        {10, false, R"({"devilId":501,"isFull":false})"},
    };
    for (const Case& c : cases) {
        Forget();
        Content()["actionPoint"]["chakura"] = c.energy;
        Set()["moshen"]["check2"] = c.fullPower;
        Reply("68_31", Demons(DemonOf(501, "董卓", 9000)));
        EXPECT_EQ(Queued68(), (Strings{"68_2 +100", std::string("68_33 ") + c.body + " +0"}))
            << c.energy << " " << c.fullPower;
    }
}

// Of the three demons, the unlisted one is ignored, the dead listed one has its box claimed by
// key, and the living listed one is attacked.
TEST_F(DemonInvasionTest, OnlyListedPlayersDemonsAreAttackedAndTheListIsAskedAgainOtherwise) {
    Reply("68_31", Demons(DemonOf(1, "吕布", 100) + "," + DemonOf(2, "董卓", 0) + "," +
                          DemonOf(3, "董卓", 50)));
    // Ids are written "%2.0f", as the game reads them.
    EXPECT_EQ(Queued68(), (Strings{"68_2 +100", R"(68_35 {"key":"k"} +0)",
                                   R"(68_33 {"devilId": 3,"isFull":true} +0)"}));
    Forget();
    // A 68_3 list with no listed demon asks for 68_3 again after 15 s.
    Reply("68_3", Demons(DemonOf(1, "吕布", 100)));
    EXPECT_EQ(Queued68(), (Strings{"68_2 +100", "68_3 +15000"}));
    Forget();
    // An empty status list gets a second look inside the loop; an empty
    // second look asks for the status again later.
    Reply("68_31", Demons(""));
    EXPECT_EQ(Queued68(), (Strings{"68_3 +500"}));
    Forget();
    Reply("68_3", Demons(""));
    EXPECT_EQ(Queued68(), (Strings{"68_31 +10000"}));
}

// With summoning on and the hour reached, the own demon (id 4) is attacked ahead of the listed one
// (id 3).
TEST_F(DemonInvasionTest, TheOwnDemonIsAttackedFirstThenAnotherIsSummonedWhileCountAndTokensAllow) {
    OwnDemons(2, 0);
    GiveTokens(1);
    Reply("68_31", Demons(DemonOf(3, "董卓", 50) + "," + DemonOf(4, kOwnName, 80)));
    EXPECT_EQ(Queued68(), (Strings{"68_2 +100", R"(68_33 {"devilId": 4,"isFull":true} +0)"}));
    Forget();
    // The own demon is dead: a second look, then a summon.
    Reply("68_31", Demons(DemonOf(3, "董卓", 50) + "," + DemonOf(4, kOwnName, 0, "own")));
    // After the own demon dies, the second look comes after 50 ms, not the 500 used for an empty
    // list.
    EXPECT_EQ(Queued68(), (Strings{"68_2 +100", R"(68_35 {"key":"own"} +0)", "68_3 +50"}));
    Forget();
    Reply("68_3", Demons(DemonOf(3, "董卓", 50)));
    // No own demon is alive, 0 of 2 summons are used and one token is held, so a summon is queued
    // after a second.
    EXPECT_EQ(Queued68(), (Strings{"68_2 +100", "68_34 +1000"}));
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::DemonInvasion);

    // A summon counts for the day and shows the token it took.
    Forget();
    // The summon reply raises the day's count from 0 to 1, logs one line and asks for the status
    // after a second.
    Reply("68_34", R"({"code":0,"content":[{"type":"ITEM","code":10033,"amount":1}]})");
    EXPECT_EQ(Set()["moshen"]["auto_count_day"], 1);
    EXPECT_EQ(Queued68(), (Strings{"68_31 +1000"}));
    EXPECT_EQ(NewLog().size(), 1u);

    // Without a token (or with the day's count reached) the account leaves,
    // and leaving drops what it had queued of the invasion.
    Content()["items"] = Json::Value(Json::arrayValue);
    Forget();
    Reply("68_3", Demons(DemonOf(3, "董卓", 50)));
    EXPECT_EQ(Queued68(), Strings{});
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::SingleLane);
}

// The own-demon hour is 19 but the clock reads 18:00, so the own demon is passed over and the
// listed one is fought.
TEST_F(DemonInvasionTest, BeforeTheSummoningHourTheListedPlayersAreFought) {
    OwnDemons(5, 0);
    Set()["moshen"]["attime"] = 19;
    GiveTokens(3);
    Reply("68_31", Demons(DemonOf(4, kOwnName, 80) + "," + DemonOf(3, "董卓", 50)));
    EXPECT_EQ(Queued68(), (Strings{"68_2 +100", R"(68_33 {"devilId": 3,"isFull":true} +0)"}));
}

TEST_F(DemonInvasionTest, NoEnergyOrAClosedEveningEndsTheInvasion) {
    // With no energy the invasion logs it, queues nothing and hands over to the single-lane
    // activity.
    Content()["actionPoint"]["chakura"] = 0;
    Reply("68_31", Demons(DemonOf(3, "董卓", 50)));
    EXPECT_EQ(NewLog(), (Strings{"【魔神入侵】【精力用完！】"}));
    EXPECT_EQ(Queued68(), Strings{});
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::SingleLane);

    Content()["actionPoint"]["chakura"] = 8;
    session->SetCurrentActivity(ActivityKind::DemonInvasion);
    // At 21:05 the invasion ends silently, even with 8 energy.
    SetServerTime(*session, 21, 5);
    Forget();
    Reply("68_31", Demons(DemonOf(3, "董卓", 50)));
    EXPECT_EQ(NewLog(), Strings{});
    EXPECT_EQ(Queued68(), Strings{});
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::SingleLane);

    Forget();
    // A failed list reply logs its code.
    Reply("68_31", R"({"code":-3})");
    EXPECT_EQ(NewLog(), (Strings{"【魔神入侵】【查看魔神失败(code:-3)】"}));
}

TEST_F(DemonInvasionTest, AnAttacksResultIsLoggedAndTheStatusFollowsAfterTheChosenPause) {
    Reply("68_31", Demons(DemonOf(3, "董卓", 50)));
    Forget();
    const std::string won = R"({"code":0,"content":{"result":{"name":"ATTACKER"},
        "costs":[{"type":"ACTION_POINT","code":3,"amount":2}],
        "rewards":[{"type":"CURRENCY","code":0,"amount":300}]}})";
    Reply("68_33", won);
    EXPECT_EQ(NewLog(),
              (Strings{"【魔神入侵】【攻击:董卓 的魔神,胜利 花费:2精力  得到:300银两】"}));
    EXPECT_EQ(Queued68(), (Strings{"68_31 +5000"}));
    // The attack cost 2 of the 10 energy, leaving 8.
    EXPECT_EQ(Demon().Energy(), 8);

    // With check3 on and a count of 2, the pause before the next status grows from 5000 ms to
    // 125000 ms.
    Set()["moshen"]["check3"] = true;
    Set()["moshen"]["check3_count"] = 2;
    Forget();
    Reply("68_33",
          R"({"code":0,"content":{"result":{"name":"DEFENDER"},"costs":[],"rewards":[]}})");
    EXPECT_EQ(NewLog(), (Strings{"【魔神入侵】【攻击:董卓 的魔神,失败 花费:  得到:】"}));
    EXPECT_EQ(Queued68(), (Strings{"68_31 +125000"}));

    // A demon that fell before the attack came is no error worth a line.
    for (const int code : {-2, -6}) {
        Forget();
        Reply("68_33", "{\"code\":" + std::to_string(code) + "}");
        EXPECT_EQ(Queued68(), (Strings{"68_31 +5000"}));
        EXPECT_EQ(NewLog(), code == -2 ? Strings{}
                                       : Strings{"【魔神入侵】【攻击:董卓 的魔神出错(code:-6)】"});
    }
}

// The dead demon seen in two lists queues two claims; the second claim's -4 reply writes no line.
TEST_F(DemonInvasionTest, ABoxClaimedTwiceIsLoggedOnce) {
    const std::string list = Demons(DemonOf(7, "董卓", 0, "key-7"));
    Reply("68_31", list);
    Reply("68_31", list);
    EXPECT_EQ(PendingOf("68_35").size(), 2u);
    Reply("68_35", R"({"code":0,"content":[{"type":"CURRENCY","code":0,"amount":1000}]})");
    Reply("68_35", R"({"code":-4})");
    EXPECT_EQ(NewLog(), (Strings{"【魔神入侵】【领到宝箱得到:1000银两】"}));
}

// Boxes above those already taken, up to the score's reach, are claimed. 4000 points with boxes 1
// to 3 taken claims 4 and 5; 99 reaches none and 100 the first; with 28 taken the top score claims
// 29, and with 29 taken nothing remains.
TEST_F(DemonInvasionTest, PassBoxesAreClaimedFromThoseTakenUpToTheScore) {
    struct Case {
        int score;
        int claimed;
        Strings boxes;
    };
    const Case cases[] = {
        {4000, 3, {"4", "5"}}, {99, 0, {}},       {100, 0, {"1"}},
        {3000000, 28, {"29"}}, {3000000, 29, {}},
    };
    for (const Case& c : cases) {
        Forget();
        Json::Value reply;
        reply["code"] = 0;
        reply["content"]["score"] = c.score;
        reply["content"]["exchangedList"] = Json::Value(Json::arrayValue);
        for (int i = 0; i < c.claimed; ++i) reply["content"]["exchangedList"].append(i + 1);
        Reply("68_2", JsonCompact(reply));
        Strings expected;
        for (const std::string& n : c.boxes)
            expected.push_back(R"(68_5 {"rewardId":")" + n + "\"} +0");
        EXPECT_EQ(Queued68(), expected) << c.score << " " << c.claimed;
    }
    Reply("68_5", R"({"code":0,"content":[{"type":"CURRENCY","code":0,"amount":50}]})");
    // A failed claim writes no line, so only the 50 is logged.
    Reply("68_5", R"({"code":-1})");
    EXPECT_EQ(NewLog(), (Strings{"【魔神入侵】【领取过关宝箱得到:50银两】"}));
}

// Pushes 68_-1 and 68_-2 report demon deaths and hp; only the own demon reaching 0 counts.
TEST_F(DemonInvasionTest, TheOwnDemonsDeathSummonsTheNextOrLeaves) {
    OwnDemons(3, 1);
    GiveTokens(2);
    // Another player's demon, and an own demon still standing, change nothing.
    Reply("68_-1", R"({"id":3,"name":"董卓","currentHp":0})");
    Reply("68_-2", R"({"player":{"name":"张角"},"currentHp":10})");
    EXPECT_EQ(NewLog(), Strings{});
    // 1 of 3 summons used and 2 tokens held, so the next summon follows after a second.
    Reply("68_-1", R"({"id":4,"name":"张角","currentHp":0})");
    EXPECT_EQ(NewLog(), (Strings{"【魔神入侵】【召唤出来的魔神已死亡！】"}));
    EXPECT_EQ(Queued68(), (Strings{"68_34 +1000"}));

    // With the day's count reached, the death leaves the invasion instead.
    Set()["moshen"]["auto_count_day"] = 3;
    Forget();
    Reply("68_-2", R"({"player":{"name":"张角"},"currentHp":0})");
    EXPECT_EQ(NewLog(), (Strings{"【魔神入侵】【召唤出来的魔神已死亡！】"}));
    EXPECT_EQ(Queued68(), Strings{});
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::SingleLane);
}

TEST_F(DemonInvasionTest, TheRankingIsKeptAndFollowedWhileInside) {
    const std::string ranking =
        R"({"code":0,"content":{"page":{"result":[{"name":"董卓","score":900}]},"count":1}})";
    // The ranking reply is stored whole under its code and page 0 is asked again in 10 s, but only
    // while the invasion is the current activity.
    Reply("68_4", ranking);
    EXPECT_EQ(session->Document()["data"]["68_4"], ParseJson(ranking));
    EXPECT_EQ(Queued68(), (Strings{R"(68_4 {"pageIndex":0} +10000)"}));
    session->SetCurrentActivity(ActivityKind::Idle);
    Forget();
    Reply("68_4", ranking);
    EXPECT_EQ(Queued68(), Strings{});
}

TEST_F(DemonInvasionTest, ThePagesButtonsEnterAndLeave) {
    session->SetCurrentActivity(ActivityKind::Idle);
    GiveTokens(4);
    EXPECT_EQ(Demon().TokenCount(), 4);
    Demon().EnterNow();
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::DemonInvasion);
    Demon().LeaveNow();
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::SingleLane);
    // Leaving when already outside keeps the single-lane activity.
    Demon().LeaveNow();
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::SingleLane);
}

}  // namespace
}  // namespace wz3::test
