/*
 * Tests the formation group's tavern series. StartDrinking takes a count and whether to drink by
 * one click, and after that the series advances only through replies. 41_1 is answered first, then
 * 41_2 starts each drink and 41_3 plays each round; in one-click mode 41_4 is repeated instead.
 * The tests check the remaining count, the next queued request with its body and delay, the log
 * lines and the wallet. A further test covers the 41_5 recruit reply, which can place a new hero
 * in the lineup of a young account.
 */
#include <gtest/gtest.h>

#include "activities/ActivityFixture.h"

namespace wz3::test {
namespace {

class TavernTest : public ActivityTest {
  protected:
    // Shortcut to the tavern owned by the fixture's formation group.
    Tavern& Drinks() { return Formation().Drinks(); }
};

TEST_F(TavernTest, AThirdWonRoundEndsTheDrinkAndStartsTheNextOne) {
    // Worked total: 5000, minus the 1000 drink cost, plus three round rewards of 500, gives the
    // 5500 checked at the end.
    Content()["wallet"]["copper"] = 5000;
    Drinks().StartDrinking(2, false);
    ASSERT_TRUE(Answer("41_1", R"({"code":0})"));
    // The drink reply lowers the count from 2 to 1 and queues the first round 10 ms later.
    ASSERT_TRUE(Answer(
        "41_2", R"({"code":0,"content":{"cost":[{"type":"CURRENCY","code":0,"amount":-1000}]}})"));
    EXPECT_EQ(Drinks().DrinkRemaining(), 1);
    ASSERT_EQ(PendingOf("41_3").size(), 1u);
    EXPECT_EQ(PendingOf("41_3")[0].dueTick - clock.TickMs(), 10);
    // Won rounds report times 1, 2 and 3; only the reply with times 3 ends the drink.
    for (int round = 1; round <= 3; ++round) {
        ASSERT_TRUE(Answer(
            "41_3", R"({"code":0,"content":{"tavern":{"times":)" + std::to_string(round) +
                        R"(},"win":true,"reward":{"type":"CURRENCY","code":0,"amount":500}}})"));
    }
    // After the third round the next drink starts at the chosen tavern level.
    ASSERT_EQ(PendingOf("41_2").size(), 1u);
    // No tavern level is chosen in the settings here, and the body is "1"; the one-click test
    // below picks type 2 and gets "3".
    EXPECT_EQ(PendingOf("41_2")[0].body, "1");
    EXPECT_TRUE(PendingOf("41_3").empty());
    // An empty cost list still starts the drink and lowers the count to 0; the log shows an empty
    // cost.
    ASSERT_TRUE(Answer("41_2", R"({"code":0,"content":{"cost":[]}})"));
    EXPECT_EQ(Drinks().DrinkRemaining(), 0);
    // A lost round while the count is 0 ends the series, so nothing is left pending.
    ASSERT_TRUE(
        Answer("41_3", R"({"code":0,"content":{"tavern":{"times":1},"win":false,"reward":[]}})"));
    EXPECT_TRUE(Pending().empty());
    EXPECT_EQ(NewLog(), (std::vector<std::string>{
                            "【进入酒馆】",
                            "【开始对酒,花费:1000银两 剩下:1次】",
                            "【对酒第1/3轮 赢 得到:500银两】",
                            "【对酒第2/3轮 赢 得到:500银两】",
                            "【对酒第3/3轮 赢 得到:500银两】",
                            "【开始对酒,花费: 剩下:0次】",
                            "【对酒第1/3轮 输 返还:】",
                            "【结束对酒！】",
                        }));
    EXPECT_EQ(Content()["wallet"]["copper"], 5500) << "the costs and rewards were applied";
}

TEST_F(TavernTest, ASecondSeriesWhileDrinkingOnlyLogs) {
    // The second call comes while the first series is running. It only logs: the count stays 3,
    // one-click mode is not switched on, and the first 41_1 is the only request queued.
    Drinks().StartDrinking(3, false);
    Drinks().StartDrinking(5, true);
    EXPECT_EQ(Drinks().DrinkRemaining(), 3);
    EXPECT_FALSE(Drinks().DrinkOneClick());
    EXPECT_EQ(PendingCodes(), (std::vector<std::string>{"41_1"}));
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"【正在对酒中！】"}));
}

TEST_F(TavernTest, FailuresEndTheSeries) {
    struct Case {
        const char* code;
        const char* body;
        const char* line;
    };
    // Each failure code ends the series, with the count at 0, exactly one line logged and nothing
    // queued. Code -105 logs its own line, and that line differs for 41_4.
    const Case cases[] = {
        {"41_2", R"({"code":-105})", "【对酒结束，银两不足！】"},
        {"41_2", R"({"code":-7})", "【开始对酒失败(code:-7)"},
        {"41_3", R"({"code":-105})", "【对酒结束，银两不足！】"},
        {"41_3", R"({"code":-4})", "【开始对酒失败(code:-4)"},
        {"41_4", R"({"code":-105})", "【一键对酒结束,银两不足！】"},
        {"41_4", R"({"code":-8})", "【一键对酒失败(code:-8)】"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.body);
        // One-click mode is used only for the 41_4 case, so each reply matches the mode of the
        // series.
        Drinks().StartDrinking(4, std::string(c.code) == "41_4");
        session->Requests().Clear();
        // Drains the lines logged by starting the series, so only the failure line is compared.
        NewLog();
        session->SendRequest(c.code, "1", {.allowDuplicate = true});
        ASSERT_TRUE(Answer(c.code, c.body));
        EXPECT_EQ(Drinks().DrinkRemaining(), 0);
        EXPECT_EQ(NewLog(), (std::vector<std::string>{c.line}));
        EXPECT_TRUE(Pending().empty());
    }
}

TEST_F(TavernTest, AnOpenDrinkIsPlayedOn) {
    Drinks().StartDrinking(2, false);
    session->Requests().Clear();
    session->SendRequest("41_2", "1", {.allowDuplicate = true});
    // Code -3 on 41_2 is not treated as a failure. The drink is played on: the count stays 2, a
    // line reports it, and the 41_3 round is queued.
    ASSERT_TRUE(Answer("41_2", R"({"code":-3})"));
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"【开始对酒 剩下:2次】"}));
    EXPECT_EQ(PendingCodes(), (std::vector<std::string>{"41_3"}));
    EXPECT_EQ(Drinks().DrinkRemaining(), 2);
}

TEST_F(TavernTest, OneClickDrinksAtTheChosenLevelUntilTheCountIsDone) {
    // Tavern type 2 makes every one-click body "3".
    Set()["duijiu"]["type"] = 2;
    Drinks().StartDrinking(2, true);
    ASSERT_TRUE(Answer("41_1", R"({"code":0})"));
    ASSERT_EQ(PendingOf("41_4").size(), 1u);
    EXPECT_EQ(PendingOf("41_4")[0].body, "3");
    const std::string done =
        R"({"code":0,"content":{"cost":{"type":"CURRENCY","code":0,"amount":2000},"rewards":[{"type":"SOUL","code":0,"amount":20}]}})";
    ASSERT_TRUE(Answer("41_4", done));
    ASSERT_EQ(PendingOf("41_4").size(), 1u);
    // One-click drinks follow each other 100 ms apart.
    EXPECT_EQ(PendingOf("41_4")[0].dueTick - clock.TickMs(), 100);
    ASSERT_TRUE(Answer("41_4", done));
    // After the second drink the count is 0, so the one-click flag is off and the end line is
    // logged.
    EXPECT_FALSE(Drinks().DrinkOneClick());
    EXPECT_EQ(NewLog(),
              (std::vector<std::string>{
                  "【进入酒馆】", "【一键对酒 剩下:1次】【花费:2000银两 得到:20蓝魂】",
                  "【一键对酒 剩下:0次】【花费:2000银两 得到:20蓝魂】", "【结束一键对酒】"}));
}

TEST_F(TavernTest, AYoungAccountPutsItsNewStarterHeroIntoTheLineup) {
    for (int level : {12, 25}) {
        SCOPED_TRACE(level);
        // The document is rebuilt for each level so that the heroes and the log start from
        // scratch.
        Content() = Json::Value(Json::objectValue);
        Content()["player"]["level"] = level;
        Json::Value& heros = Content()["heros"];
        // Positions 1,0 and 2,0 are taken, which leaves 0,0 free for the recruit.
        heros.append(ParseJson(R"({"id":900,"baseId":1,"type":"PLAYER","point":"1,0"})"));
        heros.append(ParseJson(R"({"id":901,"baseId":"36","point":"2,0"})"));
        session->Requests().Clear();
        NewLog();
        // The tag repeats the body, so each of the three recruit requests stays distinct.
        session->SendRequest("41_5", "301", {.tag = "301", .allowDuplicate = true});
        ASSERT_TRUE(Answer(
            "41_5",
            R"({"code":0,"content":{"reward":{"type":"HERO","code":35,"contents":{"id":902,"baseId":35}},"cost":[]}})"));
        // The reward put the new hero into the cached heroes, without a position.
        ASSERT_EQ(Content()["heros"].size(), 3u);
        std::vector<std::string> expected = {"【招募:关平(武将) 花费:】"};
        // Only below level 25 is the new hero sent to 0,0 with a log line; at 25 nothing is
        // queued.
        if (level < 25) {
            expected.push_back("【级别小于:25 自动出战武将】");
            ASSERT_EQ(PendingOf("21_5").size(), 1u);
            EXPECT_EQ(PendingOf("21_5")[0].body, R"({"heroId":902,"position":"0,0"})");
        } else {
            EXPECT_TRUE(Pending().empty());
        }
        EXPECT_EQ(NewLog(), expected);
    }
    session->Requests().Clear();
    session->SendRequest("41_5", "302", {.tag = "302", .allowDuplicate = true});
    // A refused recruit logs two lines, and the second line's reason differs between code -1 and
    // code -105.
    ASSERT_TRUE(Answer("41_5", R"({"code":-1})"));
    EXPECT_EQ(NewLog(),
              (std::vector<std::string>{"【招募武将失败!】", "【原因:游戏拒绝了招募(code:-1)】"}));
    session->SendRequest("41_5", "303", {.tag = "303", .allowDuplicate = true});
    ASSERT_TRUE(Answer("41_5", R"({"code":-105})"));
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"【招募武将失败!】", "【原因:银两不足(code:-105)】"}));
}

}  // namespace
}  // namespace wz3::test
