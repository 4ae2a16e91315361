// The dungeon world (module 22) and what it does to the player: stamina for
// entering, fights with their pause, won and lost, rewards whose totals are
// the model's, the clearance and the game's own auto-battle.

#include <gtest/gtest.h>

#include "sim/PlayWorldTest.h"

using namespace wz3;
using namespace wz3::sim;
using namespace wz3::test;

namespace {

class DungeonWorldTest : public PlayWorldTest {
  protected:
    // The first dungeon with a rare enemy (it beats the player once) and an
    // event point.
    const BattleRule& BattleWithRareAndEvent() {
        for (int id = 1001;; ++id) {
            const BattleRule* battle = world.rules().Battle(std::to_string(id));
            if (!battle) break;
            bool rare = false, event = false;
            for (const BattlePointRule& p : battle->points) {
                rare |= p.enemyKind == "RARE";
                event |= p.type == "EVENT";
            }
            if (rare && event) return *battle;
        }
        ADD_FAILURE() << "no dungeon with a rare enemy and an event point";
        return *world.rules().Battle(world.rules().FirstBattle());
    }

    std::string Point(const std::string& id) { return R"({"point":")" + id + "\"}"; }
    std::string BattleBody(const std::string& id) { return R"({"battleId":")" + id + "\"}"; }
    // Waits out the pause the last fight's report asks for.
    void WaitOut(const Json::Value& fight) {
        const int64_t actions = fight["content"]["reports"].size() > 0
                                    ? ParseJson([&] {
                                          std::string t = fight["content"]["reports"][0].asString();
                                          std::erase(t, '\\');
                                          return t;
                                      }())["rounds"][0]["actions"]
                                          .size()
                                    : 0;
        Advance(actions * world.rules().ActionTimeMs());
    }
};

TEST_F(DungeonWorldTest, ARunFromEntryToHandedInClearanceChangesThePlayerAsItsRepliesSay) {
    Enter(5, 12, 1000);
    ASSERT_TRUE(Control(R"({"op":"pace","fightActions":2})")["ok"].asBool());
    const BattleRule& battle = BattleWithRareAndEvent();

    Json::Value entered = Ask(22, 2, BattleBody(battle.id));
    ASSERT_EQ(entered["code"], 0) << lastBody;
    EXPECT_EQ(entered["content"]["mapId"], battle.mapId);
    ASSERT_EQ(entered["content"]["remains"].size(), battle.points.size());
    EXPECT_EQ(Model()["stamina"], 7);
    // Inside one dungeon, another is refused until this one is cleared; the
    // same one gives its standing points again without a second charge.
    EXPECT_EQ(Ask(22, 2, BattleBody(std::to_string(std::stoi(battle.id) + 1)))["code"], -2);
    EXPECT_EQ(Ask(22, 2, BattleBody(battle.id))["content"]["remains"].size(), battle.points.size());
    EXPECT_EQ(Model()["stamina"], 7);
    EXPECT_EQ(Ask(22, 1, "")["enterId"], battle.id);

    // The boss stands behind the others.
    EXPECT_EQ(Ask(22, 5, Point(battle.points.back().id))["code"], -1);
    EXPECT_EQ(Ask(22, 5, Point("999999"))["code"], -1);

    int lost = 0;
    bool sawBuff = false;
    Json::Value last;
    for (const BattlePointRule& point : battle.points) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            last = Ask(22, 5, Point(point.id));
            ASSERT_EQ(last["code"], 0) << point.id << " " << lastBody;
            // Right after a fight the next one is refused until the pause is over.
            if (!last["content"]["finished"].asBool()) {
                EXPECT_EQ(Ask(22, 5, Point(point.id))["code"], -9);
            }
            WaitOut(last);
            if (last["content"]["success"].asBool()) break;
            ++lost;
            EXPECT_EQ(point.enemyKind, "RARE");
            EXPECT_EQ(last["content"]["position"], point.id);
            EXPECT_TRUE(last["content"]["clears"].empty());
        }
        ASSERT_TRUE(last["content"]["success"].asBool()) << point.id;
        EXPECT_EQ(last["content"]["clears"][0], point.id);
        sawBuff |= last["content"].isMember("addUserBuffs");
        // The rewards carry the model's new totals.
        const Json::Value model = Model();
        if (last["content"]["finished"].asBool()) break;
        for (const Json::Value& reward : last["content"]["rewards"]) {
            if (reward["type"] == "CURRENCY") {
                EXPECT_EQ(reward["contents"], model["silver"]);
            }
            if (reward["type"] == "EXP") {
                EXPECT_EQ(reward["contents"]["level"], model["level"]);
                EXPECT_EQ(reward["contents"]["exp"], model["exp"]);
            }
        }
    }
    EXPECT_GE(lost, 1);
    EXPECT_TRUE(sawBuff);
    ASSERT_TRUE(last["content"]["finished"].asBool());
    EXPECT_EQ(last["content"]["finishRewards"][0]["contents"], Model()["silver"]);
    EXPECT_GT(Model()["silver"].asInt64(), 1000);
    EXPECT_FALSE(Ask(22, 1, "").isMember("enterId"));

    // Handing in gives one of the dungeon's cards, once; the bag has it.
    const Json::Value handed = Ask(22, 6, R"({"idx":-1})");
    ASSERT_EQ(handed["code"], 0) << lastBody;
    const Json::Value& card = handed["content"]["costAndRewad"]["rewards"][0];
    ASSERT_EQ(card["type"], "ITEM");
    bool inBag = false;
    const Json::Value data = PlayerData();
    for (const Json::Value& item : data["items"])
        inBag |= item["id"] == card["contents"][0]["id"] && item["baseId"] == card["code"];
    EXPECT_TRUE(inBag) << JsonCompact(card);
    EXPECT_EQ(Ask(22, 6, R"({"idx":-1})")["code"], -1);
    EXPECT_EQ(Ask(22, 1, "")["battles"][battle.id], 1);

    // 7 stamina: one more entry, then none.
    ASSERT_EQ(Ask(22, 2, BattleBody(battle.id))["code"], 0);
    ASSERT_EQ(Ask(22, 8, "")["code"], 0);
    EXPECT_EQ(Ask(22, 2, BattleBody(battle.id))["code"], -3);
    EXPECT_EQ(PlayerData()["actionPoint"]["single"], 2);
}

TEST_F(DungeonWorldTest, TheAutoBattlePaysWhatStaminaAllowsAndHandsOutAChestPerRound) {
    Enter(5, 12, 1000);
    ASSERT_TRUE(Control(R"({"op":"pace","autoRoundSeconds":30})")["ok"].asBool());
    const std::string id = world.rules().FirstBattle();

    EXPECT_EQ(Ask(22, 22, "")["code"], -1);
    const Json::Value started = Ask(22, 21, R"({"battleId":")" + id + R"(","count":5})");
    ASSERT_EQ(started["code"], 0) << lastBody;
    // 12 stamina pays two rounds.
    EXPECT_EQ(started["content"][0]["amount"], 10);
    EXPECT_EQ(started["content"][0]["contents"], 2);
    EXPECT_EQ(Ask(22, 21, R"({"battleId":")" + id + R"(","count":1})")["code"], -1);

    Json::Value state = Ask(22, 22, "");
    EXPECT_EQ(state["content"]["remain"], 2);
    EXPECT_EQ(state["content"]["cooltime"], 30);
    EXPECT_EQ(state["content"]["battleId"], id);
    EXPECT_TRUE(state["content"]["autoChests"].empty());

    Advance(31000);
    state = Ask(22, 22, "");
    EXPECT_EQ(state["content"]["remain"], 1);
    EXPECT_EQ(state["content"]["cooltime"], 29);
    ASSERT_EQ(state["content"]["autoChests"].size(), 1u);
    const Json::Value model = Model();
    EXPECT_EQ(state["content"]["autoChests"][0][1]["contents"], model["silver"]);

    // Stopped with a round to go: its stamina comes back.
    const Json::Value stopped = Ask(22, 23, "");
    ASSERT_EQ(stopped["code"], 0);
    EXPECT_EQ(stopped["content"]["rewards"][0]["amount"], 5);
    EXPECT_EQ(Model()["stamina"], 7);
    EXPECT_EQ(Ask(22, 23, "")["code"], -1);

    // Run to its end: the last state says nothing remains and no time is left.
    ASSERT_EQ(Ask(22, 21, R"({"battleId":")" + id + R"(","count":1})")["code"], 0);
    Advance(30000);
    state = Ask(22, 22, "");
    EXPECT_EQ(state["content"]["remain"], 0);
    EXPECT_EQ(state["content"]["cooltime"], 0);
    EXPECT_EQ(state["content"]["autoChests"].size(), 1u);
    EXPECT_EQ(Ask(22, 22, "")["code"], -1);
    EXPECT_EQ(Model()["stamina"], 2);
}

}  // namespace
