// The bag, strengthening and treasures of the simulated world (modules 12,
// 20 and 42): each answer changes the player model as its entries say.

#include <gtest/gtest.h>

#include "gamedata-gen/GameDataGenerator.h"
#include "sim/PlayWorldTest.h"

using namespace wz3;
using namespace wz3::test;

namespace {

// Gives the item tests helpers that build request bodies and read stacks from the model, plus a
// SetPlayer that changes the player through the control channel.
class ItemsWorldTest : public PlayWorldTest {
  protected:
    // The instance id of the first stack of `baseId` in the model's bag.
    int64_t StackOf(int baseId) {
        // Reads Model() rather than PlayerData(). Returning 0 when no stack matches is what the
        // tests check to see a stack used up or refused by a full bag.
        const Json::Value model = Model();
        for (const Json::Value& item : model["items"])
            if (item["baseId"] == baseId) return item["id"].asInt64();
        return 0;
    }
    static std::string ItemBody(int64_t id, int amount) {
        return "{\"amount\":" + std::to_string(amount) + ",\"itemId\":" + std::to_string(id) + "}";
    }
    // The type member tells the strengthening where the item sits: HERO with ordinal 1 for worn
    // equipment, PACK with ordinal 0 for a bag item. The answer then carries the result under
    // content.equip.equip or content.item, as the test reads it.
    static std::string Strengthen(int64_t id, bool worn) {
        return "{\"content\":null,\"equip\":null,\"id\":" + std::to_string(id) + ",\"type\":" +
               (worn ? R"({"name":"HERO","ordinal":1})" : R"({"name":"PACK","ordinal":0})") + "}";
    }
    // `members` is spliced after the fixed username and server members, so it must be bare JSON
    // members with no braces. A failing ASSERT here only returns from this helper, not from the
    // test.
    void SetPlayer(const std::string& members) {
        ASSERT_TRUE(
            Control(R"({"op":"setPlayer","username":"play","server":"s1",)" + members + "}")["ok"]
                .asBool());
    }
};

TEST_F(ItemsWorldTest, SalesAndUsesChangeTheBagAndWhatTheyGive) {
    Enter(30, 50, 5000);
    SetPlayer(R"("addItems":{"10011":25,"10013":4})");
    const int64_t dew = StackOf(10011), stone = StackOf(10013);
    const int64_t price = world.rules().Item("10011")->price;

    // Selling 5 of the 25 leaves 20, so the answer lists an UPDATE entry with amount 20. Silver
    // grows by max(1, price / 20) per item: for a price of 100 that is 5 each, 25 in all.
    const Json::Value sold = Ask(12, 3, ItemBody(dew, 5));
    ASSERT_EQ(sold["code"], 0) << lastBody;
    EXPECT_EQ(sold["content"]["costs"][0]["contents"][0]["type"]["name"], "UPDATE");
    EXPECT_EQ(sold["content"]["costs"][0]["contents"][0]["amount"], 20);
    EXPECT_EQ(Model()["silver"].asInt64(), 5000 + std::max<int64_t>(1, price / 20) * 5);

    const int stamina = Model()["stamina"].asInt();
    // Using the remaining 20 empties the stack, so the entry is a REMOVE and stamina rises by 200,
    // which is 10 per use.
    const Json::Value used = Ask(12, 7, ItemBody(dew, 20));
    ASSERT_EQ(used["code"], 0) << lastBody;
    EXPECT_EQ(used["content"]["costs"][0]["contents"][0]["type"]["name"], "REMOVE");
    EXPECT_EQ(Model()["stamina"].asInt(), stamina + 200);
    EXPECT_EQ(StackOf(10011), 0) << "the whole stack is gone";

    struct Refusal {
        int32_t action;
        std::string body;
        int code;
    };
    // The stone can't be used (-4). The dew, now gone, can't be sold (-1). An amount of 0 is
    // refused with -2, and so is using 5000 when only 4 stones are held.
    for (const Refusal& r : {Refusal{7, ItemBody(stone, 1), -4}, Refusal{3, ItemBody(dew, 1), -1},
                             Refusal{3, ItemBody(stone, 0), -2}, Refusal{7, ItemBody(stone, 5000), -2}}) {
        EXPECT_EQ(Ask(12, r.action, r.body)["code"], r.code) << r.body;
    }
}

TEST_F(ItemsWorldTest, AFullBagTakesNoNewKindOfItem) {
    Enter(30, 50, 5000);
    // Setting packLimit to the number of stacks already held leaves no room for a new kind, so
    // adding 10011, which isn't held yet, adds nothing.
    const int held = int(Model()["items"].size());
    SetPlayer("\"packLimit\":" + std::to_string(held));
    SetPlayer(R"("addItems":{"10011":5})");
    EXPECT_EQ(StackOf(10011), 0);
    EXPECT_EQ(int(PlayerData()["items"].size()), held);
    EXPECT_EQ(PlayerData()["pack"]["limit"], held);
}

TEST_F(ItemsWorldTest, StrengtheningCostsTheGameDatasSilverUpToThePlayersLevel) {
    // With the player at level 2, the worn sword can be strengthened twice and the third try gets
    // -2.
    Enter(2, 50, 100000);
    const Json::Value worn = Model()["equipment"][0];
    const int64_t sword = worn["id"].asInt64();
    ASSERT_EQ(worn["baseId"], 10202);
    for (int level = 1; level <= 2; ++level) {
        const int64_t before = Model()["silver"].asInt64();
        const Json::Value reply = Ask(20, 1, Strengthen(sword, true));
        ASSERT_EQ(reply["code"], 0) << lastBody;
        EXPECT_EQ(reply["content"]["equip"]["equip"]["enhance"], level);
        EXPECT_GT(reply["content"]["coolTime"]["time"].asInt(), 0);
        // Each step costs the game data's price for the level it reaches: level 1 costs
        // EnhanceCost("10202", 1), level 2 costs EnhanceCost("10202", 2).
        EXPECT_EQ(before - Model()["silver"].asInt64(), world.rules().EnhanceCost("10202", level));
    }
    EXPECT_EQ(Ask(20, 1, Strengthen(sword, true))["code"], -2) << "past the player's level";
    // Player data keeps worn equipment per hero id, in slot item_0 here.
    EXPECT_EQ(PlayerData()["equips"][std::to_string(worn["heroId"].asInt64())]["item_0"]["enhance"],
              2);

    // A sword in the bag, and silver for one step only.
    SetPlayer(R"("level":30,"addItems":{"10202":1},"silver":)" +
              std::to_string(world.rules().EnhanceCost("10202", 1)));
    // Silver now equals one step's cost, so the first bag strengthening succeeds and the second
    // finds too little silver (-105). Asking with worn set for a bag item gets -1.
    const int64_t spare = StackOf(10202);
    EXPECT_EQ(Ask(20, 1, Strengthen(spare, false))["content"]["item"]["enhance"], 1);
    EXPECT_EQ(Ask(20, 1, Strengthen(spare, false))["code"], -105);
    EXPECT_EQ(Ask(20, 1, Strengthen(spare, true))["code"], -1) << "not worn";

    // The forge heats up with every step and cools with time.
    SetPlayer(R"("silver":100000000)");
    // The loop stops at the first non-zero code or after ten steps. The forge is expected to
    // refuse with -6 within them, and 20000 ms on the world clock cools it for one more step.
    int32_t code = 0;
    for (int step = 0; step < 10 && code == 0; ++step)
        code = Ask(20, 1, Strengthen(spare, false))["code"].asInt();
    EXPECT_EQ(code, -6);
    Advance(20000);
    EXPECT_EQ(Ask(20, 1, Strengthen(spare, false))["code"], 0);

    const Json::Value sealed = Ask(20, 17, "");
    ASSERT_EQ(sealed["code"], 0) << lastBody;
    EXPECT_EQ(sealed["content"]["current"]["level"], 1);
    EXPECT_EQ(Model()["sealLevel"], 1);
}

TEST_F(ItemsWorldTest, JarsGiveTreasuresForGoldSoulsThatDecompositionGivesBack) {
    Enter(30, 50, 5000);
    // Each jar with times 1 takes one gold soul, so three jars take the 12 down to 9.
    SetPlayer(R"("goldSouls":12)");
    // A character of level 30 has two treasures already, one upgraded.
    const Json::Value before = Model()["treasures"];
    ASSERT_EQ(before.size(), 2u);
    ASSERT_GT(before[1]["exp"].asInt(), 0);
    Json::Value treasure;
    for (int jar = 0; jar < 3; ++jar) {
        const Json::Value reply = Ask(42, 6, R"({"target":0,"times":1})");
        ASSERT_EQ(reply["code"], 0) << lastBody;
        // Only a TREASURE reward is kept, and the assertion after the loop expects one among the
        // three jars.
        for (const Json::Value& reward : reply["content"]["rewards"])
            if (reward["type"] == "TREASURE") treasure = reward["contents"][0]["treasure"];
    }
    ASSERT_TRUE(treasure.isObject()) << "every third jar holds a treasure";
    EXPECT_EQ(Model()["treasures"].size(), 3u);
    EXPECT_EQ(PlayerData()["treasures"][2], treasure);
    EXPECT_EQ(Model()["goldSouls"], 9);
    // With 9 souls left, times 10 is refused with -300 and times 3 with -1.
    EXPECT_EQ(Ask(42, 6, R"({"target":0,"times":10})")["code"], -300);
    EXPECT_EQ(Ask(42, 6, R"({"target":0,"times":3})")["code"], -1);

    const std::string id = std::to_string(treasure["id"].asInt64());
    // Decomposing the new treasure gives back its 3 souls and restores the earlier treasure list.
    // The same id a second time gets -1, and the upgraded starting treasure (exp above 0) gets -2.
    const Json::Value decomposed = Ask(42, 5, id);
    ASSERT_EQ(decomposed["code"], 0) << lastBody;
    EXPECT_EQ(Model()["goldSouls"], 12);
    EXPECT_EQ(Model()["treasures"], before);
    EXPECT_EQ(Ask(42, 5, id)["code"], -1);
    EXPECT_EQ(Ask(42, 5, std::to_string(before[1]["id"].asInt64()))["code"], -2);
}

}  // namespace
