/*
 * Tests smashing jars for treasures and the day-start decomposing of treasures. The fixture gives
 * 30 gold souls, no treasures and a baowu type of 2, which appears as the target in every "42_6"
 * body. Jar runs send one request at a time and queue the next only after a reply. Replies spend
 * souls, add treasures and log. A run ends on its count, a full treasure list, too few souls, an
 * error or StopJars. Decomposing, "42_5", is queued when DayRequestsQueuing is announced.
 */
#include <gtest/gtest.h>

#include "activities/items/ItemsTestBase.h"
#include "session/SessionEvents.h"
#include "session/SessionHooks.h"
#include "support/SmallGameConfig.h"

namespace wz3::test {
namespace {

constexpr const char* kFirstTreasure = "70001";
constexpr const char* kSecondTreasure = "70002";

class TreasureTest : public ItemsTest {
  protected:
    TreasureTest() {
        Content()["soul"]["gold"] = 30;
        Content()["treasures"] = Json::Value(Json::arrayValue);
        Set()["baowu"]["type"] = 2;
    }
    void AddTreasure(int id, const char* baseId, int exp) {
        Json::Value t(Json::objectValue);
        t["id"] = id;
        t["baseId"] = baseId;
        t["exp"] = exp;
        Content()["treasures"].append(t);
    }
    // A jar reply: `times` gold souls spent, one treasure gained.
    std::string JarReply(int times, int id) {
        // Every jar reply gives one kFirstTreasure at exp 0; only its id varies.
        return Format(
            R"({"code":0,"content":{"costs":[{"type":"SOUL","code":2,"amount":%d}],)"
            R"("rewards":[{"type":"TREASURE","code":%s,"amount":1,)"
            R"("contents":[{"treasure":{"id":%d,"baseId":"%s","exp":0}}]}]}})",
            times, kFirstTreasure, id, kFirstTreasure);
    }
    std::string Name(const char* baseId) { return SmallGameConfig().TreasureName(baseId); }
};

TEST_F(TreasureTest, JarsAreSmashedAsOftenAsAskedOneReplyAtATime) {
    Items().Jars().SmashJars(2, 1);
    ASSERT_EQ(PendingCodes(), (std::vector<std::string>{"42_6"}));
    EXPECT_EQ(Pending()[0].body, R"({"target":2,"times":1})");
    // The request is due kSmashDelayMs after now.
    EXPECT_EQ(Pending()[0].dueTick - clock.TickMs(), Treasures::kSmashDelayMs);

    ASSERT_TRUE(Answer("42_6", JarReply(1, 801)));
    const std::string line = "【砸罐 +1】【花费:1金魂 得到:宝物:" + Name(kFirstTreasure) + "】";
    EXPECT_EQ(NewLog(), (std::vector<std::string>{line}));
    EXPECT_EQ(Content()["treasures"].size(), 1u);
    EXPECT_EQ(Content()["soul"]["gold"].asInt(), 29);
    ASSERT_TRUE(Answer("42_6", JarReply(1, 802)));
    EXPECT_EQ(NewLog(), (std::vector<std::string>{line, "【砸罐结束】"}));
    EXPECT_EQ(Items().Jars().JarsRemaining(), 0);
    EXPECT_TRUE(Pending().empty());

    // Ten at a time needs ten gold souls.
    Items().Jars().SmashJars(5, 0);
    // Ten per smash: souls went 30 → 29 → 28 in the first run, then 28 → 18 → 8. With 8 left, the
    // run stops before the five asked for.
    ASSERT_EQ(PendingCodes(), (std::vector<std::string>{"42_6"}));
    EXPECT_EQ(Pending()[0].body, R"({"target":2,"times":10})");
    ASSERT_TRUE(Answer("42_6", JarReply(10, 803)));
    ASSERT_TRUE(Answer("42_6", JarReply(10, 804)));
    EXPECT_EQ(NewLog().back(), "【砸罐结束,金魂不足！】") << "8 gold souls left";
    EXPECT_EQ(Items().Jars().JarsRemaining(), 0);
}

// A full list of kTreasureLimit treasures ends the run before any request. Code -300 logs the soul
// shortage, and any other code logs the error. StopJars while a smash is pending still logs that
// smash's reply, then ends.
TEST_F(TreasureTest, EveryWayARunEnds) {
    struct Case {
        const char* name;
        std::function<void()> step;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"twelve treasures: no request at all",
         [&] {
             for (int i = 0; i < Treasures::kTreasureLimit; ++i)
                 AddTreasure(900 + i, kFirstTreasure, 0);
             Items().Jars().SmashJars(3, 1);
             EXPECT_TRUE(Pending().empty());
         },
         {"【背包里的宝物已满,无法继续砸罐！】", "【砸罐结束】"}},
        {"the game finds no gold souls",
         [&] {
             Items().Jars().SmashJars(3, 1);
             ASSERT_TRUE(Answer("42_6", R"({"code":-300})"));
         },
         {"【砸罐】【金魂不足！】"}},
        {"another refusal",
         [&] {
             Items().Jars().SmashJars(3, 1);
             ASSERT_TRUE(Answer("42_6", R"({"code":-2})"));
         },
         {"【砸罐出错(code:-2)】"}},
        {"stopped from the page",
         [&] {
             Items().Jars().SmashJars(3, 1);
             Items().Jars().StopJars();
             ASSERT_TRUE(Answer("42_6", JarReply(1, 805)));
         },
         {"【砸罐 +1】【花费:1金魂 得到:宝物:" + Name(kFirstTreasure) + "】", "【砸罐结束】"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no treasures, an empty queue and a drained log.
        Content()["treasures"] = Json::Value(Json::arrayValue);
        session->Requests().Clear();
        NewLog();
        c.step();
        EXPECT_EQ(NewLog(), c.log);
        EXPECT_EQ(Items().Jars().JarsRemaining(), 0);
        EXPECT_TRUE(Pending().empty());
    }
}

// 801 and 804 are listed and never upgraded. 802 has exp 15, and 803's base id is not listed. An
// announcement during a jar run queues nothing; after StopJars the two bodies are the bare ids.
TEST_F(TreasureTest, OnlyListedTreasuresNeverUpgradedAreDecomposed) {
    AddTreasure(801, kFirstTreasure, 0);
    AddTreasure(802, kFirstTreasure, 15);  // upgraded: kept though listed
    AddTreasure(803, kSecondTreasure, 0);  // not listed
    AddTreasure(804, kFirstTreasure, 0);
    Set()["baowu"]["list"] = ParseJson(R"([70001])");

    // The day's start tidies up, unless jars are being smashed.
    Items().Jars().SmashJars(1, 1);
    session->Requests().Clear();
    session->Hooks().Announce<DayRequestsQueuing>();
    EXPECT_TRUE(Pending().empty());
    Items().Jars().StopJars();
    session->Hooks().Announce<DayRequestsQueuing>();
    ASSERT_EQ(PendingCodes(), (std::vector<std::string>{"42_5", "42_5"}));
    EXPECT_EQ(Pending()[0].body, "801");
    EXPECT_EQ(Pending()[1].body, "804");

    // 801 is decomposed for 3 gold souls (30 + 3 = 33), while the -4 reply for 804 keeps it. That
    // leaves three treasures, with 802 first.
    ASSERT_TRUE(Answer("42_5", R"({"code":0,"content":{"soul":[{"type":"SOUL","code":2,"amount":3}]}})"));
    ASSERT_TRUE(Answer("42_5", R"({"code":-4})"));
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"【分解宝物:" + Name(kFirstTreasure) + " 得到:3金魂】",
                                                  "【分解宝物出错(code:-4)】"}));
    ASSERT_EQ(Content()["treasures"].size(), 3u);
    EXPECT_EQ(Content()["treasures"][0]["id"].asInt(), 802);
    EXPECT_EQ(Content()["soul"]["gold"].asInt(), 33);
}

}  // namespace
}  // namespace wz3::test
