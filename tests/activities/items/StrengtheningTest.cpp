/*
 * Tests the job that strengthens listed equipment, worn or in the bag, toward a target level, and
 * the job that seals every few hours. The fixture sets a level-30 player with a million silver,
 * and general 71 wearing sword 901 at level 2. Sword 902 lies unstrengthened in the bag, and the
 * list asks for 901 at 3 and 902 at 1. Each test fires the timer and checks the queued "20_1"
 * body, which names the piece as HERO or PACK. It then answers with Reply and checks the log,
 * levels, wallet and next delay.
 */
#include <gtest/gtest.h>

#include "activities/items/ItemsTestBase.h"
#include "support/SmallGameConfig.h"

namespace wz3::test {
namespace {

// Request body that names the worn sword 901.
constexpr const char* kWornBody =
    R"({"content":null,"equip":null,"id":901,"type":{"name":"HERO","ordinal":1}})";
// Request body that names sword 902 in the bag.
constexpr const char* kBagBody =
    R"({"content":null,"equip":null,"id":902,"type":{"name":"PACK","ordinal":0}})";

// The main general wears sword 901 at level 2; sword 902 lies in the bag.
class StrengtheningTest : public ItemsTest {
  protected:
    StrengtheningTest() {
        Content()["player"]["level"] = 30;
        Content()["wallet"]["copper"] = 1000000;
        Content()["heros"] = ParseJson(R"([{"id":71,"baseId":"1","name":"主公"}])");
        Content()["equips"] = ParseJson(
            R"({"71":{"item_0":{"id":901,"baseId":"10202","heroId":71,"enhance":2}}})");
        AddItem(902, kSword, 1, "SWORD");
        AddItem(903, kHorn, 1);
        Set()["qianghua"]["auto"] = true;
        Set()["qianghua"]["list"] = ParseJson(R"([{"id":901,"lv":3},{"id":902,"lv":1}])");
    }
    // Takes the price of each step from the small game config, so the expectations follow that
    // table and not fixed numbers.
    static int32_t Cost(int32_t level) { return SmallGameConfig().EnhanceCost(kSword, level); }
    // Builds a successful reply with the silver cost and cooldown in seconds. It carries either an
    // equip record worn by hero 71 or a bag item record, each holding the new level.
    static std::string Reply(const char* what, int id, int level, int cost, int cooldown) {
        const std::string record =
            std::string(what) == "equip"
                ? Format(R"("equip":{"equip":{"id":%d,"baseId":"10202","heroId":71,"enhance":%d}})",
                         id, level)
                : Format(R"("item":{"id":%d,"baseId":"10202","enhance":%d})", id, level);
        return Format(
            R"({"code":0,"content":{"cost":[{"type":"CURRENCY","code":0,"amount":%d}],)"
            R"("coolTime":{"time":%d},%s}})",
            cost, cooldown, record.c_str());
    }
    int Enhance(const Json::Value& item) { return item["enhance"].asInt(); }
};

// Sword 902 at no level is strengthened before 901 at level 2. The 5 s cooldown in the reply
// becomes a 5000 ms wait for the next pass.
TEST_F(StrengtheningTest, TheListedEquipmentRisesToItsLevelLowestFirst) {
    ASSERT_GT(Cost(1), 0);
    session->HandleTimer(timer::kStrengthening, "");
    ASSERT_EQ(PendingCodes(), (std::vector<std::string>{"20_1"}));
    EXPECT_EQ(Pending()[0].body, kBagBody) << "the lowest level first";
    EXPECT_EQ(TimerDelay(timer::kStrengthening), Strengthening::kPassMs);

    ASSERT_TRUE(Answer("20_1", Reply("item", 902, 1, Cost(1), 5)));
    EXPECT_EQ(NewLog(), (std::vector<std::string>{Format(
                            "【强化'背包'上的青铜剑'到1级】【花费:%d银两】【冷却:5秒】", Cost(1))}));
    EXPECT_EQ(Enhance(Content()["items"][0]), 1);
    EXPECT_EQ(Content()["wallet"]["copper"].asInt(), 1000000 - Cost(1));
    EXPECT_EQ(TimerDelay(timer::kStrengthening), 5000) << "the next pass follows the cooldown";

    // The bag's sword is at its listed level; the worn one has one to go.
    ASSERT_TRUE(Answer("20_1", Reply("equip", 901, 3, Cost(3), 0), 5010));
    EXPECT_EQ(NewLog(), (std::vector<std::string>{Format(
                            "【强化'主公'身上的'青铜剑'到3级】【花费:%d银两】【冷却:0秒】", Cost(3))}));
    EXPECT_EQ(Enhance(Content()["equips"]["71"]["item_0"]), 3);

    // Both have reached their levels: the passes ask for nothing more.
    Run(60000);
    // Over the whole test only these two requests are ever sent.
    EXPECT_EQ(Sent(), (std::vector<std::string>{std::string("20_1 ") + kBagBody,
                                                std::string("20_1 ") + kWornBody}));
}

// A step costing exactly the silver there is gets nothing, and one more silver is enough. Without
// a listed level, 901 at 2 may rise to a player level of 3. With a player level of 2 it stays,
// whether listed at 0 or at 9.
TEST_F(StrengtheningTest, ItStopsWhereTheSilverOrThePlayersLevelEnds) {
    struct Case {
        const char* list;
        int32_t playerLevel;
        int64_t silver;
        const char* body;  // null: nothing is strengthened
    };
    const Case cases[] = {
        // The next step must cost less than the silver there is.
        {R"([{"id":902,"lv":5}])", 30, Cost(1), nullptr},
        {R"([{"id":902,"lv":5}])", 30, Cost(1) + 1, kBagBody},
        // No level in the list: up to the player's level, never past it.
        {R"([{"id":901}])", 3, 1000000, kWornBody},
        {R"([{"id":901,"lv":0}])", 2, 1000000, nullptr},
        {R"([{"id":901,"lv":9}])", 2, 1000000, nullptr},
        // Unlisted equipment is left alone.
        {R"([])", 30, 1000000, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " level " + std::to_string(c.playerLevel));
        session->Requests().Clear();
        Set()["qianghua"]["list"] = ParseJson(c.list);
        Content()["player"]["level"] = c.playerLevel;
        Content()["wallet"]["copper"] = Json::Int64(c.silver);
        session->HandleTimer(timer::kStrengthening, "");
        if (!c.body) {
            EXPECT_TRUE(Pending().empty());
        } else {
            ASSERT_EQ(Pending().size(), 1u);
            EXPECT_EQ(Pending()[0].body, c.body);
        }
        // Whatever the case, the next pass is kPassMs away.
        EXPECT_EQ(TimerDelay(timer::kStrengthening), Strengthening::kPassMs);
    }
}

// With the switch off and an empty list, the pass asks for nothing and waits kOffMs. A requested
// run starts at once and takes the unlisted bag sword. After one success it counts back to 0. A -7
// reply logs its code and waits kFailedMs.
TEST_F(StrengtheningTest, RunsAskedForTakeAnyEquipmentWhileTheSwitchIsOff) {
    Set()["qianghua"]["auto"] = false;
    Set()["qianghua"]["list"] = Json::Value(Json::arrayValue);
    session->HandleTimer(timer::kStrengthening, "");
    EXPECT_TRUE(Pending().empty());
    EXPECT_EQ(TimerDelay(timer::kStrengthening), Strengthening::kOffMs);

    Items().Equipment().RequestRuns(1);
    EXPECT_EQ(TimerDelay(timer::kStrengthening), 0);
    ASSERT_TRUE(Answer("20_1", Reply("item", 902, 1, Cost(1), 0), 100));
    EXPECT_EQ(Sent().back(), std::string("20_1 ") + kBagBody);
    EXPECT_EQ(Items().Equipment().RunsRequested(), 0);
    Run(1000);
    EXPECT_TRUE(Sent().empty()) << "the run asked for is done";

    Items().Equipment().RequestRuns(1);
    ASSERT_TRUE(Answer("20_1", R"({"code":-7})", 100));
    EXPECT_EQ(NewLog().back(), "【强化出错(code:-7)】");
    EXPECT_EQ(TimerDelay(timer::kStrengthening), Strengthening::kFailedMs);
}

// With FL off there is no request and the next look is kSealOffMs away. With FL on, "20_17" goes
// out with an empty body. Its reply logs the cost and sealing level and stamps FL_TIME with the
// server time in seconds.
TEST_F(StrengtheningTest, SealingEveryThreeHoursWhileItsSwitchIsOn) {
    Set()["other"]["FL"] = false;
    session->HandleTimer(timer::kEquipmentSeal, "");
    EXPECT_TRUE(Pending().empty());
    EXPECT_EQ(TimerDelay(timer::kEquipmentSeal), Strengthening::kSealOffMs);

    Set()["other"]["FL"] = true;
    session->HandleTimer(timer::kEquipmentSeal, "");
    ASSERT_EQ(PendingCodes(), (std::vector<std::string>{"20_17"}));
    EXPECT_EQ(Pending()[0].body, "");
    EXPECT_EQ(TimerDelay(timer::kEquipmentSeal), Strengthening::kSealAgainMs);
    ASSERT_TRUE(Answer(
        "20_17",
        R"({"code":0,"content":{"cost":[{"type":"CURRENCY","code":0,"amount":3000}],"current":{"level":4}}})"));
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"【自动封灵 花费:3000银两 封灵级别:4】"}));
    EXPECT_EQ(Set()["other"]["FL_TIME"].asInt64(), session->ServerTime().ServerNowSec());
}

}  // namespace
}  // namespace wz3::test
