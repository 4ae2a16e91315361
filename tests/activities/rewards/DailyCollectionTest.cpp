// The day's collections: the hourly collection with its running delay, the
// god dew, the money tree, gift packs and the coupon purchase, each once a
// day and again after the day rollover.

#include <gtest/gtest.h>

#include "RewardsTestBase.h"

namespace wz3::test {
namespace {

// The switches read by the hourly collection. OnlyOn turns all of them off before turning on the
// wanted ones.
const char* const kHourlySwitches[] = {"Report",    "OpenMail", "FreeReward",
                                       "ylwq",      "VipReward", "DiaoYu",
                                       "getGift"};

class DailyCollectionTest : public RewardsTest {
  protected:
    void OnlyOn(std::initializer_list<const char*> keys) {
        for (const char* key : kHourlySwitches) Set()["other"][key] = false;
        for (const char* key : keys) Set()["other"][key] = true;
    }
    // Forgets earlier requests, fires the hourly timer directly, and returns what it queued with
    // each delay shown as +ms.
    Strings Hourly() {
        Forget();
        session->HandleTimer(timer::kDailyRewards, "");
        return Queued();
    }
};

TEST_F(DailyCollectionTest, TheHourlyCollectionSpacesItsRequestsWithARunningDelay) {
    struct Case {
        std::initializer_list<const char*> on;
        Strings queued;
    };
    // The first request waits 5000 ms and each later one 1000 ms more, counting only requests
    // actually sent. ylwq asks the card flip 39_35 for activity 9065. DiaoYu and getGift share one
    // 39_1, so all seven switches give six requests.
    const Case cases[] = {
        {{"Report", "OpenMail", "FreeReward", "ylwq", "VipReward", "DiaoYu", "getGift"},
         {"18_2 +5000", "17_1 +6000", "56_1 +7000", R"(39_35 {"activityId":9065} +8000)",
          "24_5 +9000", "39_1 +10000"}},
        {{"VipReward"}, {"24_5 +5000"}},
        {{"Report"}, {"18_2 +5000"}},
        {{"getGift"}, {"39_1 +5000"}},
        {{"Report", "DiaoYu"}, {"18_2 +5000", "39_1 +6000"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        OnlyOn(c.on);
        EXPECT_EQ(Hourly(), c.queued) << c.queued.size();
        // The job is re-armed at the hourly period even when every switch is off.
        EXPECT_EQ(TimerDelay(timer::kDailyRewards), DailyRewards::kHourlyPeriodMs);
    }
}

// With a pack limit of 2, one item still lets mail be fetched, while two items stop the 17_1.
TEST_F(DailyCollectionTest, MailIsNotFetchedWhileTheBagIsFull) {
    OnlyOn({"OpenMail"});
    Content()["pack"]["limit"] = 2;
    Content()["items"].append(Json::Value(Json::objectValue));
    EXPECT_EQ(Hourly(), (Strings{"17_1 +5000"}));
    Content()["items"].append(Json::Value(Json::objectValue));
    EXPECT_EQ(Hourly(), Strings{});
}

TEST_F(DailyCollectionTest, TheRolloverArmsTheRewardJobsAndTheTreasureBowl) {
    SetServerTime(*session, 9, 0);
    Set()["other"]["Zbp"] = true;
    Daily().DayRollover(1500);
    const int64_t b = 10500;  // after the optional requests of the defaults
    // Each job's delay is measured from b: the lucky draw at b+1000, the hourly rewards at b+2000,
    // the four exchange and gift jobs at b+3000, and the stamina purchase at b+4000. With Zbp on,
    // 11_13 is queued at +10000.
    EXPECT_EQ(TimerDelay(timer::kDailyRewards), b + 2000);
    for (int32_t id : {timer::kMoneyTreeDew, timer::kCopperExchange, timer::kJadeExchange,
                       timer::kGiftCollection})
        EXPECT_EQ(TimerDelay(id), b + 3000) << id;
    EXPECT_EQ(TimerDelay(timer::kStaminaPurchase), b + 4000);
    EXPECT_EQ(TimerDelay(timer::kLuckyDraw), b + 1000);
    EXPECT_EQ(QueuedOf({"11_13"}), (Strings{"11_13 +10000"}));

    Forget();
    Set()["other"]["Zbp"] = false;
    SetServerTime(*session, 9, 0, 0, 6);
    Daily().DayRollover(60000);
    // A later rollover with Zbp off queues no 11_13.
    EXPECT_TRUE(QueuedOf({"11_13"}).empty());
}

TEST_F(DailyCollectionTest, FireworksAreBoughtOnceADayAndAgainAfterTheRollover) {
    SetServerTime(*session, 23, 59, 40);
    Set()["other"]["buyTNLH"] = true;
    Content()["wallet"]["gift"] = 500;
    Daily().DayRollover(1500);
    Forget();

    session->HandleTimer(timer::kStaminaPurchase, "");
    session->HandleTimer(timer::kStaminaPurchase, "");
    // Two firings queue only one 25_2, for two of item 10012. The first firing sets buyTNLH_day to
    // false, which stops the second; the job re-arms at kShopPeriodMs.
    EXPECT_EQ(QueuedOf({"25_2"}), (Strings{R"(25_2 {"amount":2,"id":"10012"} +0)"}));
    EXPECT_EQ(Set()["other"]["buyTNLH_day"], false);
    EXPECT_EQ(TimerDelay(timer::kStaminaPurchase), DailyRewards::kShopPeriodMs);

    Reply("25_2", R"({"code":0,"content":{"costResults":[{"type":"CURRENCY","code":2,"amount":200}],
                      "rewardResults":[{"type":"ITEM","code":10011,"amount":2}]}})");
    EXPECT_EQ(NewLog(), (Strings{"【自动使用礼券购买两个天门礼花】【花费:200礼券 得到:神露(2)】"}));
    // The 200 coupons spent come off the 500 in the wallet, leaving 300, and are added to the
    // day's coupon costs.
    EXPECT_EQ(AsInt(Content()["wallet"]["gift"]), 300);
    EXPECT_EQ(DayTotal("礼券", "Costs"), 200);

    // Past midnight the day rollover clears the marker and arms the job again.
    Forget();
    // Armed at 10 s from 23:59:40 and run for 30 s, the clock passes midnight. The rollover of day
    // 6 sets the marker back to true and arms the purchase again.
    session->ArmTimer(timer::kDayRollover, 10000);
    Run(*session, 30000);
    ASSERT_EQ(Daily().LastRolloverDay(), 6);
    EXPECT_EQ(Set()["other"]["buyTNLH_day"], true);
    ASSERT_TRUE(TimerDelay(timer::kStaminaPurchase));
    Run(*session, *TimerDelay(timer::kStaminaPurchase));
    ASSERT_FALSE(PendingOf("25_2").empty());
    EXPECT_EQ(PendingOf("25_2").back().body, R"({"amount":2,"id":"10012"})");

    // With too few coupons nothing is bought, and the marker stays.
    Forget();
    Set()["other"]["buyTNLH_day"] = true;
    Content()["wallet"]["gift"] = 199;
    session->HandleTimer(timer::kStaminaPurchase, "");
    EXPECT_TRUE(QueuedOf({"25_2"}).empty());
    EXPECT_EQ(Set()["other"]["buyTNLH_day"], true);
}

// YaoCount 6 is the day's limit. With 5 shakes done, one 11_1 is queued at +1000. The reply's
// count of 6 is logged as 6/6, and copper goes 1000 + 3000 = 4000.
TEST_F(DailyCollectionTest, TheMoneyTreeShakesUpToTheDaysCountAndAgainOnANewDay) {
    Set()["other"]["YaoCopper"] = true;
    Set()["other"]["YaoCount"] = 6;
    Content()["exchange"]["copperCount"] = 5;
    Content()["wallet"]["copper"] = 1000;
    Content()["wallet"]["gold"] = 100;

    session->HandleTimer(timer::kCopperExchange, "");
    EXPECT_EQ(QueuedOf({"11_1"}), (Strings{"11_1 +1000"}));
    Reply("11_1", R"({"code":0,"content":{"exchange":{"copperCount":6},"costAndReward":{
                      "costs":[{"type":"CURRENCY","code":1,"amount":10}],
                      "rewards":[{"type":"CURRENCY","code":0,"amount":3000}]}}})");
    EXPECT_EQ(NewLog(), (Strings{"【摇钱树】【摇钱6/6 花费:10金砖 得到:3000银两】"}));
    EXPECT_EQ(AsInt(Content()["wallet"]["copper"]), 4000);
    EXPECT_EQ(TimerDelay(timer::kCopperExchange), DailyRewards::kShakePeriodMs);

    // Six shakes done: the job only looks again.
    Forget();
    session->HandleTimer(timer::kCopperExchange, "");
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(TimerDelay(timer::kCopperExchange), DailyRewards::kShakePeriodMs);

    // The new day's player data starts the count again.
    Content()["exchange"]["copperCount"] = 0;
    session->HandleTimer(timer::kCopperExchange, "");
    // Resetting copperCount to 0 lets one shake through again.
    EXPECT_EQ(QueuedOf({"11_1"}).size(), 1u);

    // Jade the same way, with its own count and texts; a reply without the
    // server's count counts the shake itself.
    Forget();
    Set()["other"]["YaoJade"] = true;
    Set()["other"]["YaoCount2"] = 2;
    Content()["exchange"]["jadeCount"] = 0;
    session->HandleTimer(timer::kJadeExchange, "");
    // The jade shake is queued 1000 ms later than the copper one.
    EXPECT_EQ(QueuedOf({"11_2"}), (Strings{"11_2 +2000"}));
    Reply("11_2", R"({"code":0,"content":{"costAndReward":{"costs":[],
                      "rewards":[{"type":"CURRENCY","code":4,"amount":20}]}}})");
    // The reply has no jadeCount, so the count goes from 0 to 1 by itself and shows 1/2. The -5
    // refusal that follows logs nothing and leaves the count at 1.
    EXPECT_EQ(NewLog(), (Strings{"【摇钱树】【摇玉1/2 石花费: 得到:20玉石】"}));
    Reply("11_2", R"({"code":-5})");
    EXPECT_TRUE(NewLog().empty());
    EXPECT_EQ(AsInt(Content()["exchange"]["jadeCount"]), 1);
}

TEST_F(DailyCollectionTest, GiftPacksAreDrawnOneAtATimeUntilNoneIsLeft) {
    Set()["other"]["GetGift"] = true;
    Reply("16_1", R"({"code":0,"content":{"globals":[
        {"id":"G1","canDraw":false,"canShow":true,"description":{"name":"在线礼包"}},
        {"id":"G2","canDraw":true,"canShow":false,"description":{"name":"隐藏礼包"}},
        {"id":"G3","canDraw":true,"canShow":true,"description":{"name":"每日礼包"}}]}})");
    // The list is stored whole, all three entries, and arms the draw job at kGiftsAfterListMs.
    EXPECT_EQ(Content()["validGift"]["globals"].size(), 3u);
    EXPECT_EQ(TimerDelay(timer::kGiftCollection), DailyRewards::kGiftsAfterListMs);

    session->DisarmTimer(timer::kGiftCollection);
    // Only G3 can be both drawn and shown: G1 cannot be drawn and G2 is hidden. The request's tag
    // is the gift's name, which the reply below uses in its log.
    session->HandleTimer(timer::kGiftCollection, "");
    ASSERT_EQ(QueuedOf({"16_2"}), (Strings{R"(16_2 {"giftId":"G3"} +0)"}));
    EXPECT_EQ(PendingOf("16_2")[0].tag, "每日礼包");
    EXPECT_FALSE(TimerDelay(timer::kGiftCollection)) << "the draw's list arms it again";

    Forget();
    Reply("16_2", R"({"code":0,"content":[{"type":"CURRENCY","code":0,"amount":800}]})",
          "每日礼包");
    EXPECT_EQ(NewLog(), (Strings{"【领取礼包:每日礼包 得到:800银两】"}));
    // After a draw the list is asked again at 900000 ms.
    EXPECT_EQ(Queued(), (Strings{"16_1 +900000"}));

    // Nothing left to draw: the list again in ten minutes, the job in six hours.
    Forget();
    Reply("16_1", R"({"code":0,"content":{"globals":[{"id":"G3","canDraw":false,"canShow":true}]}})");
    session->HandleTimer(timer::kGiftCollection, "");
    EXPECT_EQ(Queued(), (Strings{"16_1 +600000"}));
    EXPECT_EQ(TimerDelay(timer::kGiftCollection), DailyRewards::kGiftsAgainAfterNoneMs);

    // A new gift announced asks for the list at once.
    Forget();
    // A single gift that is not shown asks nothing. An array holding a shown gift asks for the
    // list at once.
    Reply("16_-1", R"({"content":{"id":"G4","canShow":false}})");
    EXPECT_TRUE(Queued().empty());
    Reply("16_-1", R"({"content":[{"id":"G5","canShow":true}]})");
    EXPECT_EQ(Queued(), (Strings{"16_1 +0"}));

    // Switched off, the job only looks again.
    Forget();
    Set()["other"]["GetGift"] = false;
    session->HandleTimer(timer::kGiftCollection, "");
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(TimerDelay(timer::kGiftCollection), DailyRewards::kGiftsOffPeriodMs);
}

TEST_F(DailyCollectionTest, TheGodDewAndTheLuckyHouseJobsFollowTheirSwitches) {
    Set()["other"]["ShenLu"] = true;
    session->HandleTimer(timer::kMoneyTreeDew, "");
    // With ShenLu on, 11_29 is queued at +500 and the dew job re-arms at kDewPeriodMs. With it
    // off, nothing is queued.
    EXPECT_EQ(Queued(), (Strings{"11_29 +500"}));
    EXPECT_EQ(TimerDelay(timer::kMoneyTreeDew), DailyRewards::kDewPeriodMs);
    Forget();
    Set()["other"]["ShenLu"] = false;
    session->HandleTimer(timer::kMoneyTreeDew, "");
    EXPECT_TRUE(Queued().empty());

    session->HandleTimer(timer::kLuckyDraw, "");
    EXPECT_TRUE(Queued().empty());
    // With xymw.auto unset, the lucky draw asks nothing and looks again after kLuckyOffPeriodMs.
    // Set, it asks 39_30 for 9057 at +1000 and re-arms at kLuckyPeriodMs.
    EXPECT_EQ(TimerDelay(timer::kLuckyDraw), EventRewards::kLuckyOffPeriodMs);
    Set()["xymw"]["auto"] = true;
    session->HandleTimer(timer::kLuckyDraw, "");
    EXPECT_EQ(Queued(), (Strings{"39_30 9057 +1000"}));
    EXPECT_EQ(TimerDelay(timer::kLuckyDraw), EventRewards::kLuckyPeriodMs);
}

}  // namespace
}  // namespace wz3::test
