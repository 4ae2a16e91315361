// The evening siege (module 32): its hours, the waves named after the game
// data's enemies, attacks resolved at once with their cooldowns and rewards,
// the simulated players and the pushes that tell everyone inside.

#include <gtest/gtest.h>

#include "sim/PlayWorldTest.h"

using namespace wz3;
using namespace wz3::sim;
using namespace wz3::test;

namespace {

class SiegeWorldTest : public PlayWorldTest {
  protected:
    // Starts the clock at 20:58:30, turns off the simulated players, and enters a level 40
    // character with 10 stamina and 1000 silver. The tests then step time with Advance.
    void SetUp() override {
        PlayWorldTest::SetUp();
        ASSERT_TRUE(world.clock().SetLocal("2026-03-01 20:58:30"));
        // No simulated players unless a test asks for them.
        ASSERT_TRUE(Control(R"({"op":"siege","players":0})")["ok"].asBool());
        Enter(40, 10, 1000);
    }
    // Builds a separate SimClock over the same base, so turning a local time into milliseconds
    // leaves the world's clock untouched.
    int64_t LocalMs(const char* text) {
        SimClock at(base);
        EXPECT_TRUE(at.SetLocal(text));
        return at.NowMs();
    }
    // Compares the monster's "monstId" with the ids of six enemies looked up by name in the game
    // rules. Returns "" when none matches.
    std::string NameOf(const Json::Value& monster) {
        for (const char* name : {"南蛮藤甲兵", "南蛮象兵", "南蛮狼骑", "兀突骨", "祝融", "孟获"}) {
            const EnemyRule* enemy = world.rules().EnemyNamed(name);
            if (enemy && enemy->id == monster["monstId"].asString()) return name;
        }
        return "";
    }
    Json::Value Record() { return Control(R"({"op":"siege"})")["record"]; }
};

TEST_F(SiegeWorldTest, TheSiegeOpensAt2059AndItsMonstersComeAt2100) {
    EXPECT_EQ(Ask(32, 2, "")["code"], Siege::kClosed) << "closed before 20:59";
    EXPECT_EQ(Ask(32, 4, "")["code"], Siege::kNotInside);
    // 20:58:30 plus 40 s is 20:59:10, past the opening at 20:59. The reported refresh time is
    // 21:00:00, and no wave exists yet.
    Advance(40000);
    const Json::Value entered = Ask(32, 2, "");
    ASSERT_EQ(entered["code"], 0) << lastBody;
    EXPECT_EQ(entered["content"]["refreshTime"]["time"].asInt64(), LocalMs("2026-03-01 21:00:00"));
    EXPECT_EQ(Ask(32, 4, "")["content"], Json::Value(Json::arrayValue));
    EXPECT_EQ(Ask(32, 5, R"("nm1")")["code"], Siege::kNoWave);

    // The 32_-3 push announcing wave 1 is read after the list, because Ask keeps the pushes it
    // passes over.
    Advance(50000);  // 21:00:00
    const Json::Value list = Ask(32, 4, "");
    EXPECT_EQ(Push(32, -3)["wave"], 1);
    ASSERT_EQ(list["content"].size(), 4u) << lastBody;
    EXPECT_EQ(NameOf(list["content"][0]), "南蛮藤甲兵");
    EXPECT_EQ(NameOf(list["content"][3]), "南蛮狼骑");
    const EnemyRule* footman = world.rules().EnemyNamed("南蛮藤甲兵");
    EXPECT_EQ(list["content"][0]["hp"].asInt64(), footman->hp);
    EXPECT_EQ(list["content"][0]["hpMax"].asInt64(), footman->hp);
    EXPECT_EQ(list["content"][0]["boss"], false);
}

TEST_F(SiegeWorldTest, AnAttackIsOneBattleWithItsCooldownAndReward) {
    ASSERT_TRUE(Control(R"({"op":"siege","hpPercent":10})")["ok"].asBool());
    // 90 s from 20:58:30 is 21:00:00, so entry and the first wave arrive together.
    Advance(90000);
    ASSERT_EQ(Ask(32, 2, "")["code"], 0);
    const Json::Value list = Ask(32, 4, "")["content"];
    ASSERT_EQ(list.size(), 4u);
    const std::string wolf = list[3]["id"].asString();  // 250000 hit points

    // Level 40 deals 120000 to 160000: the wolf rider stands.
    const Json::Value lost = Ask(32, 5, "\"" + wolf + "\"");
    ASSERT_EQ(lost["code"], 0) << lastBody;
    EXPECT_EQ(lost["content"]["battleResult"]["name"], "DEFENDER");
    const int64_t damage = lost["content"]["damage"].asInt64();
    EXPECT_GE(damage, 120000);
    EXPECT_LE(damage, 160000);
    // Even a lost attack pays: silver goes from 1000 to 1100, and the reward's contents equal the
    // new total.
    EXPECT_EQ(lost["content"]["rewards"][0]["contents"], Model()["silver"]);
    EXPECT_EQ(Model()["silver"], 1100);
    // The cooldown is 30 s: the attack is still refused at 29 s and accepted at 30 s.
    EXPECT_EQ(Ask(32, 5, "\"" + wolf + "\"")["code"], Siege::kCoolingDown);
    Advance(29000);
    EXPECT_EQ(Ask(32, 5, "\"" + wolf + "\"")["code"], Siege::kCoolingDown);
    Advance(1000);
    const Json::Value won = Ask(32, 5, "\"" + wolf + "\"");
    EXPECT_EQ(won["content"]["battleResult"]["name"], "ATTACKER");
    // The win adds 75 * 200 = 15000 silver and removes the wolf rider, leaving three monsters.
    EXPECT_EQ(Model()["silver"], 1100 + 75 * 200);
    EXPECT_EQ(Ask(32, 4, "")["content"].size(), 3u);
    Advance(15000);
    EXPECT_EQ(Ask(32, 5, "\"" + wolf + "\"")["code"], Siege::kGone);

    // The control record lists both attacks in order and credits the kill to the character's name.
    const Json::Value record = Record();
    ASSERT_EQ(record["attacks"].size(), 2u);
    EXPECT_EQ(record["attacks"][0]["account"], kAccount);
    EXPECT_EQ(record["attacks"][0]["monster"], "南蛮狼骑");
    EXPECT_EQ(record["attacks"][1]["won"], true);
    EXPECT_EQ(record["kills"][0]["by"], "试剑");
    EXPECT_EQ(Push(32, -4)["playerList"]["ranks"][0]["name"], "试剑");
}

// Strong simulated players clear wave after wave, 10 s apart, until the
// last boss, alone in its wave, falls and the siege closes 5 s later.
TEST_F(SiegeWorldTest, SimulatedPlayersClearTheWavesUpToTheLastBoss) {
    // 60 s plus 30 s takes the clock from 20:58:30 to 21:00:00, with entry at 20:59:30.
    ASSERT_TRUE(Control(R"({"op":"siege","players":4,"damage":50000000})")["ok"].asBool());
    Advance(60000);
    ASSERT_EQ(Ask(32, 2, "")["code"], 0);
    Advance(30000);  // 21:00:00
    int lastBossLists = 0;
    // Polls once per simulated second for up to 240 s and stops at the first nonzero code, which
    // means the siege has closed. It counts the polls where only the last boss remains.
    for (int s = 0; s < 240; ++s) {
        const Json::Value list = Ask(32, 4, "");
        if (list["code"] != 0) break;
        if (list["content"].size() == 1 && NameOf(list["content"][0]) == "孟获") ++lastBossLists;
        Advance(1000);
    }
    EXPECT_GE(lastBossLists, 1);
    int cleared = 0;
    while (!Push(32, -8).isNull()) ++cleared;
    EXPECT_EQ(cleared, 4);
    const Json::Value record = Record();
    EXPECT_EQ(record["finished"], true);
    EXPECT_EQ(record["closed"], true);
    EXPECT_EQ(record["kills"][record["kills"].size() - 1]["name"], "孟获");
    EXPECT_EQ(Ask(32, 2, "")["code"], Siege::kClosed);
}

TEST_F(SiegeWorldTest, The2130EndTellsEveryoneInside) {
    Advance(60000);
    ASSERT_EQ(Ask(32, 2, "")["code"], 0);
    // 20:59:30 plus 31 minutes is 21:30:30, past the end.
    Advance(31 * 60 * 1000);
    EXPECT_EQ(Ask(32, 4, "")["content"], Json::Value(Json::arrayValue));
    EXPECT_FALSE(Push(32, -2).isNull());
    EXPECT_EQ(Ask(32, 2, "")["code"], Siege::kClosed);
    // The next evening starts afresh.
    Advance(int64_t(23 * 3600 + 29 * 60) * 1000);  // 20:59:30
    EXPECT_EQ(Ask(32, 2, "")["code"], 0);
    EXPECT_EQ(Record()["attacks"].size(), 0u);
}

}  // namespace
