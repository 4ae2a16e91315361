// The simulated world's general star (module 64): the day's free turns spent
// on face-down cards and given back by some, monsters that fall on the fight
// the player's level earns, boxes with silver and the god dew of the game
// data, floors passed up to the last one, its reward and the reset, the
// refusals, the day's fresh counts and the record the control port shows.

#include <gtest/gtest.h>

#include "sim/PlayWorldTest.h"

using namespace wz3;
using namespace wz3::test;

namespace {

// This is the JSON string "1" with its quotes, sent as the body that selects the first map.
constexpr const char* kFirstMap = "\"1\"";

class GeneralStarWorldTest : public PlayWorldTest {
  protected:
    void SetPlayer(const std::string& members) {
        ASSERT_TRUE(
            Control(R"({"op":"setPlayer","username":"play","server":"s1",)" + members + "}")["ok"]
                .asBool());
    }
    Json::Value Progress() { return Ask(64, 2, kFirstMap)["content"]["progress"]; }
    // The player model keeps the general-star counts and its record of operations.
    Json::Value Star() { return Model()["generalStar"]; }

    // Turns every face-down card of the floor and fights every standing
    // monster until it falls; the number of requests made.
    int ClearFloor() {
        int asked = 0;
        // The guard of 100 requests stops a floor that never clears from looping forever.
        for (int guard = 0; guard < 100; ++guard) {
            const Json::Value cards = Progress()["cards"];
            std::string next;
            // The first card in member-name order is picked if it is face-down (null) or an
            // unfinished monster. Asking for an unfinished monster again fights it again.
            for (const std::string& name : cards.getMemberNames()) {
                const Json::Value& card = cards[name];
                if (card.isNull() || (card["type"] == "MONSTER" && !card["finish"].asBool())) {
                    next = name;
                    break;
                }
            }
            if (next.empty()) return asked;
            EXPECT_EQ(Ask(64, 3, next)["code"], 0) << lastBody;
            ++asked;
        }
        ADD_FAILURE() << "the floor never cleared";
        return asked;
    }
};

TEST_F(GeneralStarWorldTest, AFloorsCardsAreTurnedForFreeTurnsAndItsMonsterFought) {
    Enter(40, 100, 1000);
    const Json::Value state = Ask(64, 1, "");
    // Before any floor is visited, progresses is null while the daily counts are already full.
    EXPECT_EQ(JsonCompact(state),
              R"({"countVO":{"freeFlop":10,"goldFlop":50,"resetCount":1,"searchCount":5},)"
              R"("current":"1","progresses":null})");

    const Json::Value first = Progress();
    EXPECT_EQ(first["door"], "101");
    EXPECT_EQ(first["bossCount"], 1);
    EXPECT_EQ(first["boxCount"], 2);
    ASSERT_EQ(first["cards"].size(), 9u);
    for (const Json::Value& card : first["cards"]) EXPECT_TRUE(card.isNull());
    EXPECT_EQ(Ask(64, 4, "")["code"], -5);  // the monster stands

    int boxes = 0, flops = 0, fights = 0;
    for (int index = 0; index < 9; ++index) {
        const int before = Star()["freeFlop"].asInt();
        const Json::Value content = Ask(64, 3, std::to_string(index))["content"];
        ASSERT_FALSE(content.isNull()) << lastBody;
        EXPECT_EQ(content["index"], index);
        // Each reply shows freeFlop one below the count before the turn, whatever the card turns
        // out to be.
        EXPECT_EQ(content["countVO"]["freeFlop"], before - 1) << "the turn is paid";
        const std::string type = content["cardVO"]["type"].asString();
        if (type == "BOX") {
            ++boxes;
            EXPECT_TRUE(content["report"].isNull());
            ASSERT_EQ(content["rewards"].size(), 2u);
            EXPECT_EQ(content["rewards"][0]["amount"], 200);
            EXPECT_EQ(content["rewards"][1]["code"].asString(), "10011");
            // A box keeps the paid turn, while a flop card refunds it.
            EXPECT_EQ(Star()["freeFlop"], before - 1);
        } else if (type == "FLOP") {
            ++flops;
            EXPECT_TRUE(content["report"].isNull());
            EXPECT_TRUE(content["rewards"].isNull());
            EXPECT_EQ(Star()["freeFlop"], before) << "the turn comes back";
        } else {
            ++fights;
            EXPECT_FALSE(content["report"].isNull());
            EXPECT_TRUE(content["win"].asBool()) << "level 40 beats the first floor at once";
            EXPECT_EQ(content["cardVO"]["triggerCount"], 1);
            EXPECT_EQ(content["rewards"][0]["amount"], 300);
        }
        EXPECT_TRUE(content["cardVO"]["finish"].asBool());
    }
    EXPECT_EQ(boxes, 2);
    EXPECT_EQ(fights, 1);
    EXPECT_EQ(flops, 6);
    // Worked example: 10 free turns, minus 9 cards turned, plus 6 refunds, leaves 7.
    EXPECT_EQ(Star()["freeFlop"], 7);
    // Worked example: 1000 starting silver plus two boxes of 200 plus the monster's 300 gives
    // 1700.
    EXPECT_EQ(Model()["silver"], 1000 + 2 * 200 + 300);

    const Json::Value cleared = Progress();
    EXPECT_EQ(cleared["bossCount"], 0);
    EXPECT_EQ(cleared["boxCount"], 0);
    EXPECT_EQ(Ask(64, 3, "0")["code"], -4);  // nothing left on a turned card
    const Json::Value next = Ask(64, 4, "");
    EXPECT_EQ(next["content"]["door"], "102") << lastBody;
    EXPECT_EQ(Progress()["floor"], 2);

    const Json::Value record = Star()["record"];
    // The record has ten entries: nine turns, and then the move to floor 2 as the last.
    ASSERT_EQ(record.size(), 10u);
    EXPECT_EQ(record[9]["op"], "next");
    EXPECT_EQ(record[9]["floor"], 2);
}

TEST_F(GeneralStarWorldTest, AMonsterAboveThePlayersLevelTakesMoreFights) {
    Enter(10, 100, 1000);
    // Thirty turns cover two floors of nine cards plus the extra fight.
    SetPlayer(R"("starFlops":30)");
    ClearFloor();
    ASSERT_EQ(Ask(64, 4, "")["code"], 0);
    // The second floor's monster needs a second fight from level 10.
    const Json::Value cards = Progress()["cards"];
    int lost = 0, won = 0;
    for (int index = 0; index < 9; ++index) {
        Json::Value content = Ask(64, 3, std::to_string(index))["content"];
        if (content["report"].isNull()) continue;
        EXPECT_FALSE(content["win"].asBool());
        EXPECT_EQ(content["cardVO"]["triggerCount"], 1);
        EXPECT_FALSE(content["cardVO"]["finish"].asBool());
        EXPECT_TRUE(content["rewards"].empty());
        ++lost;
        // The retry sends the same index as a quoted string, which action 3 accepts as well as a
        // bare number.
        content = Ask(64, 3, "\"" + std::to_string(index) + "\"")["content"];
        EXPECT_TRUE(content["win"].asBool()) << lastBody;
        EXPECT_EQ(content["cardVO"]["triggerCount"], 2);
        ++won;
    }
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(won, 1);
    const Json::Value record = Star()["record"];
    int fights = 0;
    for (const Json::Value& entry : record) fights += entry["op"] == "fight";
    // There are three fights: one win on the first floor, then a loss and a win on the second.
    EXPECT_EQ(fights, 3);
}

TEST_F(GeneralStarWorldTest, TheLastFloorGivesItsRewardOnceAndTheResetDealsTheFirstAgain) {
    Enter(90, 100, 1000);
    // Gold starts at 0, so the last floor's reward can be measured exactly as 20.
    SetPlayer(R"("starFlops":99,"gold":0)");
    // Seven clears and advances lead from door 101 to 108, the last floor.
    for (int floor = 1; floor < 8; ++floor) {
        ClearFloor();
        ASSERT_EQ(Ask(64, 4, "")["code"], 0) << "floor " << floor;
    }
    EXPECT_EQ(Progress()["door"], "108");
    EXPECT_EQ(Ask(64, 7, "")["code"], -7);  // its monsters still stand
    ClearFloor();
    // There is no floor after the last one, so moving on is refused with -2.
    EXPECT_EQ(Ask(64, 4, "")["code"], -2);
    const Json::Value reward = Ask(64, 7, "");
    ASSERT_EQ(reward["code"], 0) << lastBody;
    EXPECT_EQ(reward["content"][0]["amount"], 20);
    EXPECT_EQ(Model()["gold"], 20);
    EXPECT_EQ(Ask(64, 7, "")["code"], -7);

    const Json::Value reset = Ask(64, 5, "");
    // The single daily reset is used up, so a second reset is refused with -6.
    EXPECT_EQ(reset["content"]["resetCount"], 0) << lastBody;
    const Json::Value fresh = Progress();
    EXPECT_EQ(fresh["door"], "101");
    EXPECT_EQ(fresh["bossCount"], 1);
    EXPECT_EQ(Ask(64, 5, "")["code"], -6);
}

TEST_F(GeneralStarWorldTest, RefusalsLeaveTheCountsAlone) {
    Enter(40, 100, 1000);
    struct Case {
        int32_t action;
        const char* body;
        int32_t code;
    };
    // Refused cases: maps "0", "6" and "x"; card indexes 9, -1 and "a"; moving on while the
    // monster stands; the reward before the last floor; and unknown action 9.
    for (const Case& c : {Case{2, "\"0\"", -1}, Case{2, "\"6\"", -1}, Case{2, "\"x\"", -1},
                          Case{3, "9", -1}, Case{3, "-1", -1}, Case{3, "\"a\"", -1},
                          Case{4, "", -5}, Case{7, "", -7}, Case{9, "", -1}})
        EXPECT_EQ(Ask(64, c.action, c.body)["code"], c.code) << c.action << " " << c.body;
    SetPlayer(R"("starFlops":0,"starResets":0)");
    EXPECT_EQ(Ask(64, 3, "0")["code"], -3);
    EXPECT_EQ(Ask(64, 5, "")["code"], -6);
    // Refusals leave card 0 face-down and add nothing to the record.
    EXPECT_TRUE(Progress()["cards"]["0"].isNull());
    EXPECT_EQ(Star()["record"].size(), 0u);
}

TEST_F(GeneralStarWorldTest, ANewDayBringsTheCountsBackAndTheTowerDealtAfresh) {
    Enter(40, 100, 1000);
    SetPlayer(R"("starFlops":20)");
    ClearFloor();
    ASSERT_EQ(Ask(64, 4, "")["code"], 0);
    EXPECT_EQ(Ask(64, 5, "")["code"], 0);
    // A full simulated day restores ten free turns and one reset, and deals the tower from door
    // 101 again.
    Advance(24 * 3600 * 1000LL);
    const Json::Value counters = Ask(64, 1, "")["countVO"];
    EXPECT_EQ(counters["freeFlop"], 10);
    EXPECT_EQ(counters["resetCount"], 1);
    EXPECT_EQ(Progress()["door"], "101");
}

}  // namespace
