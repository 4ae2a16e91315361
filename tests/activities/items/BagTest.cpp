/*
 * Checks the bag's item handling through the session's request queue, where "12_7" is a use and
 * "12_3" a sale. A direct use or sale clamps its amount to the stack. The auto-sell timer job
 * sells one enabled good down to its keep count per run. The item-use timer job uses listed items
 * whole. Each test adds stacks with AddItem, fires a timer or call, reads the queued codes and
 * bodies, then answers them to check the log, the bag and the next timer delay.
 */
#include <gtest/gtest.h>

#include "activities/items/ItemsTestBase.h"
#include "gamedata/ItemUse.h"

namespace wz3::test {
namespace {

class BagTest : public ItemsTest {};

// With a stack of 7, a count of -1 and a count of 9 both become an amount of 7, while 3 stays 3;
// each case queues one use and one sale carrying the same body.
TEST_F(BagTest, AUseOrSaleTakesAtMostTheWholeStack) {
    AddItem(501, kShenLu, 7);
    struct Case {
        int32_t count;
        const char* body;
    };
    for (const Case& c : {Case{-1, R"({"amount":7,"itemId":501})"},
                          Case{3, R"({"amount":3,"itemId":501})"},
                          Case{9, R"({"amount":7,"itemId":501})"}}) {
        SCOPED_TRACE(c.count);
        // Emptying the queue first lets each case see only its own two requests.
        session->Requests().Clear();
        ASSERT_TRUE(UseItem(*session, 501, c.count));
        ASSERT_TRUE(SellItem(*session, 501, c.count));
        ASSERT_EQ(PendingCodes(), (std::vector<std::string>{"12_7", "12_3"}));
        EXPECT_EQ(Pending()[0].body, c.body);
        EXPECT_EQ(Pending()[1].body, c.body);
    }
    session->Requests().Clear();
    // Item 502 is not in the bag, so both calls return false and nothing is queued.
    EXPECT_FALSE(UseItem(*session, 502, 1)) << "no such item";
    EXPECT_FALSE(SellItem(*session, 502, 1));
    EXPECT_TRUE(Pending().empty());
}

// Only 神露 is switched on and above its keep count, so one sale of 25 - 20 = 5 is queued. 云精石 is
// switched on without a count of its own and is not sold at 80. 装备碎片 has no switch, and 小号角 is not
// one of the goods.
TEST_F(BagTest, TheGoodsAreSoldDownToTheirKeepCountsOneSaleARun) {
    AddItem(501, kShenLu, 25);
    AddItem(502, kYunJingShi, 80);  // at its keep count
    AddItem(503, kZbsp, 90);        // switch off
    AddItem(504, kHorn, 500);       // not one of the goods
    Set()["autoSell"]["sl"] = true;
    Set()["autoSell"]["sl_count"] = 20;
    Set()["autoSell"]["rjs"] = 1;

    session->HandleTimer(timer::kAutoSell, "");
    ASSERT_EQ(PendingCodes(), (std::vector<std::string>{"12_3"}));
    EXPECT_EQ(Pending()[0].body, R"({"amount":5,"itemId":501})");
    EXPECT_EQ(TimerDelay(timer::kAutoSell), Bag::kSoldAgainMs);

    // The reply reports 20 left, and AmountOf reads that value back from the bag.
    ASSERT_TRUE(Answer("12_3", ItemReply(501, kShenLu, 5, 20, 500)));
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"【出售物品:神露(5)】【得到:500银两】"}));
    EXPECT_EQ(AmountOf(501), 20);

    // Everything is at its keep count now: the job looks again in 5 s.
    session->Requests().Clear();
    session->HandleTimer(timer::kAutoSell, "");
    EXPECT_TRUE(Pending().empty());
    EXPECT_EQ(TimerDelay(timer::kAutoSell), Bag::kNothingToSellMs);
}

// Six stacks fill the pack limit of 6. 神露 has no count of its own and is sold from 95 down to 80.
// A keep count of 0 sells all 30 云精石 and frees a place. 装备碎片 already sits at its count of 12 and
// is left alone.
TEST_F(BagTest, AFullBagIsKeptFromOverflowingByTheGoodsItSells) {
    Content()["pack"]["limit"] = 6;
    AddItem(501, kShenLu, 95);
    AddItem(502, kYunJingShi, 30);
    AddItem(503, kZbsp, 12);
    for (int i = 0; i < 3; ++i) AddItem(510 + i, kHorn, 1);
    Set()["autoSell"]["sl"] = true;
    Set()["autoSell"]["rjs"] = true;
    Set()["autoSell"]["rjs_count"] = 0;  // keep none: the stack goes and frees a place
    Set()["autoSell"]["zbsp"] = true;
    Set()["autoSell"]["zbsp_count"] = 12;
    session->ArmTimer(timer::kAutoSell, 0);

    // The job runs on its own rhythm: one sale, then the next 3 s later.
    ASSERT_TRUE(Answer("12_3", ItemReply(501, kShenLu, 15, 80, 1500), 100));
    ASSERT_TRUE(Answer("12_3", ItemReply(502, kYunJingShi, 30, 0, 300), 3100));
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"【出售物品:神露(15)】【得到:1500银两】",
                                                  "【出售物品:云精石(30)】【得到:300银两】"}));
    EXPECT_EQ(AmountOf(501), 80);
    EXPECT_EQ(Content()["items"].size(), 5u) << "a place is free again";
    Run(10000);
    EXPECT_TRUE(session->Requests().Awaiting().empty()) << "nothing more above its keep count";
    // Silver earned is 1500 + 300 = 1800, and the 15 神露 sold are counted under the day's costs.
    EXPECT_EQ(DayTotal("银两", "Rewards"), 1800);
    EXPECT_EQ(DayTotal("神露", "Costs"), 15);
}

// The horn is the first stack in the bag whose base id is in autolist, so it is used first, whole.
// Its failed use drops 10008 from the list, leaving only 神露. Once the 神露 is used up, the horn is
// no longer listed and nothing remains to use.
TEST_F(BagTest, ListedItemsAreUsedWholeAndAFailedUseLeavesTheList) {
    AddItem(501, kHorn, 4);
    AddItem(502, kShenLu, 3);
    Set()["item"]["autolist"] = ParseJson(R"([10011, 10008])");

    session->HandleTimer(timer::kItemUse, "");
    ASSERT_EQ(PendingCodes(), (std::vector<std::string>{"12_7"}));
    EXPECT_EQ(Pending()[0].body, R"({"amount":4,"itemId":501})") << "the first listed in the bag";
    EXPECT_EQ(TimerDelay(timer::kItemUse), Bag::kUsedAgainMs);

    ASSERT_TRUE(Answer("12_7", R"({"code":-1})"));
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"【使用物品失败!】"}));
    EXPECT_EQ(JsonCompact(Set()["item"]["autolist"]), "[10011]");

    session->Requests().Clear();
    session->HandleTimer(timer::kItemUse, "");
    ASSERT_EQ(PendingCodes(), (std::vector<std::string>{"12_7"}));
    EXPECT_EQ(Pending()[0].body, R"({"amount":3,"itemId":502})");
    ASSERT_TRUE(Answer("12_7", ItemReply(502, kShenLu, 3, 0, 200)));
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"【使用物品:神露(3)】【得到:200银两】"}));
    EXPECT_EQ(Content()["items"].size(), 1u);

    session->Requests().Clear();
    session->HandleTimer(timer::kItemUse, "");
    EXPECT_TRUE(Pending().empty());
    EXPECT_EQ(TimerDelay(timer::kItemUse), Bag::kNothingToUseMs);

    // Horn 501 is still in the bag, so the sale is queued; a -5 reply only logs the failure.
    ASSERT_TRUE(SellItem(*session, 501, 1));
    ASSERT_TRUE(Answer("12_3", R"({"code":-5})"));
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"【出售物品失败!】"}));
}

}  // namespace
}  // namespace wz3::test
