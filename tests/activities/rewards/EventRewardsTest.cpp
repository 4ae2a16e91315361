// The event activities: the level record, fishing, event gifts, the card
// flip and the lucky house.

#include <gtest/gtest.h>

#include "RewardsTestBase.h"

namespace wz3::test {
namespace {

class EventRewardsTest : public RewardsTest {
  protected:
    // Every test runs at 10:00 with the lucky house's auto switch on.
    EventRewardsTest() {
        SetServerTime(*session, 10, 0);
        Set()["xymw"]["auto"] = true;
    }
    int64_t NowMs() const { return int64_t(session->ServerTime().ServerNowMs()); }
    // A lucky house of four cards (ids 29..32), `bought` of them taken.
    std::string LuckyHouse(int bought, const std::string& extra = "") const {
        Json::Value content(Json::objectValue);
        for (int i = 0; i < 4; ++i) {
            Json::Value card(Json::objectValue);
            card["id"] = 29 + i;
            card["index"] = i;
            card["bought"] = i < bought;
            content["total"].append(card);
        }
        content["freeTurnTime"] = 0;
        content["beginState"] = true;
        content["remainTime"] = 0;
        // The last refresh lies an hour back. Each top-level key of `extra` replaces the key of
        // the same name in content.
        content["lastFreshTime"]["time"] = Json::Int64(NowMs() - 3600000);
        Json::Value reply(Json::objectValue);
        reply["code"] = 0;
        reply["content"] = content;
        if (!extra.empty()) {
            const Json::Value more = ParseJson(extra);
            for (const std::string& key : more.getMemberNames())
                reply["content"][key] = more[key];
        }
        return JsonCompact(reply);
    }
};

TEST_F(EventRewardsTest, TheLevelRecordSetsTheLevelAndDoesWhatTheLevelCallsFor) {
    Set()["other"]["LongZhu"] = true;
    Content()["heros"] = Json::Value(Json::arrayValue);
    // The entry with id 16041 carries the level, here 2. It is logged, 41_5 201 is queued at once,
    // and the character-name timer is armed at 1000 ms.
    Reply("39_-1", R"({"content":[{"id":1},{"id":16041,"contents":{"level":2}}]})");
    EXPECT_EQ(AsInt(Content()["player"]["level"]), 2);
    EXPECT_EQ(NewLog(), (Strings{"【主将升级:2级】"}));
    EXPECT_EQ(Queued(), (Strings{"41_5 201 +0"}));
    EXPECT_EQ(TimerDelay(timer::kCharacterName), 1000);

    Forget();
    Reply("39_-1", R"({"content":[{"id":16041,"contents":{"level":12}}]})");
    // With LongZhu on, level 12 queues 43_2 12 at +1000. With LongZhu off, level 13 queues
    // nothing.
    EXPECT_EQ(Queued(), (Strings{"43_2 12 +1000"}));
    Forget();
    Set()["other"]["LongZhu"] = false;
    Reply("39_-1", R"({"content":[{"id":16041,"contents":{"level":13}}]})");
    EXPECT_TRUE(Queued().empty());

    // The level gift is opened, the whole stack.
    Content()["items"].append(ParseJson(R"({"id":77,"baseId":10101,"amount":3})"));
    // Reaching level 10 sends one 12_7 whose body names the stack's id 77.
    Reply("39_-1", R"({"content":[{"id":16041,"contents":{"level":10}}]})");
    ASSERT_EQ(PendingOf("12_7").size(), 1u);
    EXPECT_NE(PendingOf("12_7")[0].body.find("77"), std::string::npos);
}

TEST_F(EventRewardsTest, FishingWaitsForTheCatchHarvestsItAndCastsAgain) {
    Set()["other"]["DiaoYu"] = true;
    Set()["other"]["getGift"] = false;
    const int64_t now = NowMs();
    // Builds a 39_1 reply for activity 9052 with the fishing flag and an end `leftMs` after now.
    auto list = [&](bool fishing, int64_t leftMs) {
        Json::Value element(Json::objectValue);
        element["id"] = 9052;
        element["flag"] = fishing;
        element["contents"]["time"] = Json::Int64(now);
        element["contents"]["endTime"] = Json::Int64(now + leftMs);
        Json::Value reply(Json::objectValue);
        reply["code"] = 0;
        reply["content"].append(element);
        return JsonCompact(reply);
    };
    Reply("39_1", list(true, (2 * 60 + 35) * 60000 + 5000));
    // 2 h 35 min 5 s left is logged as 2时35分, with the seconds dropped, and nothing is queued
    // while the fish bites.
    EXPECT_EQ(NewLog(), (Strings{"【钓鱼】【离收获还有2时35分】"}));
    EXPECT_TRUE(Queued().empty());

    Reply("39_1", list(true, 0));
    // At the end, 39_21 is queued at +200 and the harvest 39_19 at +1000. The harvest reply logs
    // the catch and casts a NORMAL 39_15 at +5000.
    EXPECT_EQ(Queued(), (Strings{R"(39_21 {"activityId":9052} +200)",
                                 R"(39_19 {"activityId":9052} +1000)"}));
    Forget();
    Reply("39_19", R"({"code":0,"content":{"reward":[{"type":"CURRENCY","code":0,"amount":300}]}})");
    EXPECT_EQ(NewLog(), (Strings{"【钓鱼收获得到:300银两】"}));
    const char* cast = R"(39_15 {"activityId":9052,"type":{"name":"NORMAL","ordinal":0}})";
    EXPECT_EQ(Queued(), (Strings{std::string(cast) + " +5000"}));

    Forget();
    Reply("39_1", list(false, 0));
    // Not fishing means a cast at +1000. The cast reply logs and asks 39_1 at once.
    EXPECT_EQ(Queued(), (Strings{std::string(cast) + " +1000"}));
    Forget();
    Reply("39_15", R"({"code":0})");
    EXPECT_EQ(NewLog(), (Strings{"【开始钓鱼】"}));
    EXPECT_EQ(Queued(), (Strings{"39_1 +0"}));

    // Switched off, the list leaves the pond alone.
    Forget();
    Set()["other"]["DiaoYu"] = false;
    Reply("39_1", list(false, 0));
    EXPECT_TRUE(Queued().empty());
}

TEST_F(EventRewardsTest, EventGiftsAreTakenWhereTheirConditionIsMet) {
    Set()["other"]["getGift"] = true;
    Reply("39_1", R"({"code":0,"content":[
        {"id":9101,"name":"充值有礼","rewards":[{"canDraw":true,"drawed":true},
            {"canDraw":true},{"canDraw":false},{"index":7,"canDraw":true}]},
        {"id":9102,"name":"登录有礼"}]})");
    // Only rewards that can be drawn and are not drawn are taken. An entry without "index" uses
    // its position (1); the one with "index":7 uses 7. 9102, without rewards, asks nothing, and
    // the tag is the activity's name.
    EXPECT_EQ(Queued(), (Strings{R"(39_2 {"activityId":9101,"index":1} +0)",
                                 R"(39_2 {"activityId":9101,"index":7} +0)"}));
    EXPECT_EQ(PendingOf("39_2")[0].tag, "充值有礼");
}

TEST_F(EventRewardsTest, TheCardFlipTurnsCardsWhileFlipsLastAndReshufflesAnOpenHand) {
    Reply("39_35", R"({"code":0,"content":{"cardTimes":2,"refreshTimes":1,
        "cards":[{"index":0,"turned":true},{"index":1,"turned":false}]}})");
    // With flips left, the first unturned card, index 1, is flipped at +1000. The flip's reply
    // logs and asks for the hand again at +2000.
    EXPECT_EQ(Queued(), (Strings{R"(39_36 {"activityId":9065,"index":1} +1000)"}));
    Forget();
    Reply("39_36", R"({"code":0,"content":{"results":[{"type":"CURRENCY","code":0,"amount":100}]}})");
    EXPECT_EQ(NewLog(), (Strings{"【愚乐无穷翻牌得到:100银两】"}));
    EXPECT_EQ(Queued(), (Strings{R"(39_35 {"activityId":9065} +2000)"}));

    Forget();
    Reply("39_35", R"({"code":0,"content":{"cardTimes":1,"refreshTimes":1,
        "cards":[{"index":0,"turned":true},{"index":1,"turned":true}]}})");
    // All cards turned with a refresh left means a reshuffle (39_37) at +2000. Its reply logs and
    // flips index 1 at +1000.
    EXPECT_EQ(Queued(), (Strings{R"(39_37 {"activityId":9065} +2000)"}));
    Forget();
    Reply("39_37", R"({"code":0})");
    EXPECT_EQ(NewLog(), (Strings{"【愚乐无穷重新组合】"}));
    EXPECT_EQ(Queued(), (Strings{R"(39_36 {"activityId":9065,"index":1} +1000)"}));

    Forget();
    // No flips left, or an open hand without refreshes, queues nothing.
    for (const char* spent : {R"({"code":0,"content":{"cardTimes":0,"refreshTimes":3,"cards":[{"turned":false}]}})",
                              R"({"code":0,"content":{"cardTimes":2,"refreshTimes":0,"cards":[{"turned":true}]}})"}) {
        Reply("39_35", spent);
        EXPECT_TRUE(Queued().empty()) << spent;
    }
}

TEST_F(EventRewardsTest, TheLuckyHouseTakesTheFirstWantedCardOrWaitsForItsRefresh) {
    // No card checked: the first not yet bought.
    Reply("39_30", LuckyHouse(1));
    // The four cards have ids 29 to 32 at indexes 0 to 3. With one bought, index 1 is taken, and
    // the reply is stored under newdata.xymws.
    EXPECT_EQ(Queued(), (Strings{R"(39_29 {"activityId":9057,"index":1} +500)"}));
    EXPECT_EQ(session->Document()["data"]["newdata"]["xymws"]["content"]["total"].size(), 4u);

    // Checked cards only, first in the list's order.
    Forget();
    Set()["xymw"]["checks"]["32"] = true;
    Set()["xymw"]["checks"]["30"] = true;
    Set()["xymw"]["checks"]["29"] = false;
    Reply("39_30", LuckyHouse(0));
    // 32 and 30 are checked and 29 is not. 30, at index 1, comes first in the list, so it is taken
    // before 32.
    EXPECT_EQ(Queued(), (Strings{R"(39_29 {"activityId":9057,"index":1} +500)"}));

    // A free turn not begun yet begins first.
    Forget();
    Reply("39_30", LuckyHouse(0, R"({"freeTurnTime":1,"beginState":false})"));
    // freeTurnTime 1 with beginState false asks 39_31 before any card.
    EXPECT_EQ(Queued(), (Strings{"39_31 9057 +500"}));

    // Every wanted card bought and the last refresh an hour back: refresh.
    Forget();
    Reply("39_30", LuckyHouse(4));
    // All bought and the last refresh 3600000 ms back: 39_28 at once. Its reply logs and arms the
    // lucky draw at 0.
    EXPECT_EQ(Queued(), (Strings{"39_28 9057 +0"}));
    Forget();
    Reply("39_28", R"({"code":0})");
    EXPECT_EQ(NewLog(), (Strings{"【幸运满屋】【刷新】"}));
    EXPECT_EQ(TimerDelay(timer::kLuckyDraw), 0);

    // Refreshed ten minutes ago: the job looks again when a refresh is due.
    Forget();
    Reply("39_30", LuckyHouse(4, "{\"lastFreshTime\":{\"time\":" +
                                      std::to_string(NowMs() - 600000) + "}}"));
    EXPECT_TRUE(Queued().empty());
    // A refresh falls due 3540000 ms after the last one, plus 1 s. Ten minutes after a refresh
    // that is 3540000 − 600000 + 1000 = 2941000 ms.
    EXPECT_EQ(TimerDelay(timer::kLuckyDraw), 3540000 - 600000 + 1000);

    // The login's request only keeps the state.
    Reply("39_30", LuckyHouse(0), "login");
    EXPECT_TRUE(Queued().empty());

    Reply("39_29", R"({"code":0,"content":{"costAndRewards":{"rewards":[
        {"type":"CURRENCY","code":0,"amount":700}]}}})");
    EXPECT_EQ(NewLog(), (Strings{"【幸运满屋】【翻牌得到:700银两】"}));
    // A bought card's reward is logged and the house is asked again at +1000.
    EXPECT_EQ(Queued(), (Strings{"39_30 9057 +1000"}));
}

}  // namespace
}  // namespace wz3::test
