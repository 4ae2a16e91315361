/*
 * Checks how player field numbers and section numbers map to paths in a session's Json document,
 * mostly under data.10_7.content. PlayerFieldValue reads a field without creating anything, while
 * PlayerField and PlayerSection return writable references and build the path as needed. Further
 * tests cover lenient number reads, the replacement of non-object nodes along a path, the text of
 * the status block lines, which lines each field rewrites, and session behaviour through the
 * SessionTest fixture.
 */
#include <gtest/gtest.h>

#include <functional>

#include "SessionFixture.h"
#include "protocol/Json.h"
#include "session/CoreJobs.h"
#include "session/PlayerState.h"
#include "session/TimerJobTable.h"

namespace wz3::test {
namespace {

// A level table where level L needs L*10 experience, so level 12 needs 120.
class TenTimesLevel final : public LevelTable {
  public:
    int32_t LevelExp(int32_t level) const override { return level * 10; }
};

TEST(PlayerState, FieldsLiveAtTheirPathsInThePlayerData) {
    struct Case {
        int index;
        std::vector<const char*> path;  // below "data"."10_7"."content"
    };
    const Case cases[] = {
        {1, {"player", "name"}},
        {2, {"player", "level"}},
        {3, {"player", "exp"}},
        {4, {"player", "vip"}},
        {5, {"wallet", "gold"}},
        {6, {"wallet", "gift"}},
        {7, {"wallet", "copper"}},
        {8, {"wallet", "jade"}},
        {9, {"mapId"}},
        {11, {"wallet", "donate"}},
        {12, {"wallet", "honour"}},
        {13, {"soul", "blue"}},
        {14, {"soul", "orange"}},
        {15, {"soul", "gold"}},
        {16, {"soul", "purple"}},
        {17, {"soul", "star"}},
        {18, {"soul", "spirit"}},
        {19, {"soul", "fight"}},
        {20, {"soul", "divinity"}},
        {21, {"actionPoint", "single"}},
        {23, {"actionPoint", "chop"}},
        {24, {"actionPoint", "chakura"}},
        {25, {"wallet", "inter"}},
        {26, {"corps", "name"}},
        {27, {"player", "country", "name"}},
        {28, {"player", "id"}},
        {29, {"sworn2", "times"}},
        {30, {"userGuard", "maxWaves"}},
        {31, {"validGift", "globals"}},
        {32, {"exchange", "copperCount"}},
        {33, {"exchange", "jadeCount"}},
    };
    // Each case uses a fresh document with a value only at its own path. Reading 1000+index
    // through both accessors shows that the index maps to that path.
    for (const Case& c : cases) {
        Json::Value document(Json::objectValue);
        Json::Value* node = &document["data"]["10_7"]["content"];
        for (const char* step : c.path) node = &(*node)[step];
        *node = 1000 + c.index;
        EXPECT_EQ(AsInt(PlayerFieldValue(document, c.index)), 1000 + c.index) << c.index;
        EXPECT_EQ(AsInt(PlayerField(document, c.index)), 1000 + c.index) << c.index;
    }

    Json::Value document(Json::objectValue);
    // Field 34 lives at the top-level myScore, outside data.10_7.content.
    PlayerField(document, 34) = 777;
    EXPECT_EQ(document["myScore"].asInt(), 777) << "fight power sits at the top";
    // Field 22 is absent from the case table above and lands on the err member.
    PlayerField(document, 22) = "x";
    EXPECT_EQ(document["err"].asString(), "x") << "unknown fields share one placeholder";
}

TEST(PlayerState, ReadingCreatesNothingAndAccessCreatesNull) {
    Json::Value document(Json::objectValue);
    // A read of a missing field yields null and leaves the document with no members.
    EXPECT_TRUE(PlayerFieldValue(document, 2).isNull());
    EXPECT_EQ(document.size(), 0u);
    // Writable access builds every node down to the field and leaves a null leaf there.
    EXPECT_TRUE(PlayerField(document, 2).isNull());
    EXPECT_TRUE(document["data"]["10_7"]["content"]["player"].isMember("level"));
}

TEST(PlayerState, SectionsLiveAtTheirPaths) {
    Json::Value document(Json::objectValue);
    // Section 1 maps to items, 2 to pack.limit, 3 to corpsMember.player and 12 to treasures.
    // Section 7 sits outside 10_7, at data.22_1.battles.
    PlayerSection(document, 1) = "items";
    PlayerSection(document, 2) = "limit";
    PlayerSection(document, 3) = "member";
    PlayerSection(document, 7) = "battles";
    PlayerSection(document, 12) = "treasures";
    const Json::Value& content = document["data"]["10_7"]["content"];
    EXPECT_EQ(content["items"].asString(), "items");
    EXPECT_EQ(content["pack"]["limit"].asString(), "limit");
    EXPECT_EQ(content["corpsMember"]["player"].asString(), "member");
    EXPECT_EQ(document["data"]["22_1"]["battles"].asString(), "battles");
    EXPECT_EQ(content["treasures"].asString(), "treasures");
    // Comparing addresses shows an unmapped section number returns the root document itself, not a
    // copy or a child.
    EXPECT_EQ(&PlayerSection(document, 6), &document) << "other numbers give the document";
}

TEST(PlayerState, ANodeOnTheWayThatIsNoObjectIsReplacedNotThrownAt) {
    // Damaged replies put numbers, texts or lists where the paths expect objects.
    struct Case {
        const char* what;
        std::function<void(Json::Value&)> damage;
    };
    // Each case puts a non-object at one step of the paths: the data root, 10_7, content, every
    // section, or player.country.
    const Case cases[] = {
        {"\"data\" a number", [](Json::Value& d) { d["data"] = 5; }},
        {"\"10_7\" a text", [](Json::Value& d) { d["data"]["10_7"] = "false"; }},
        {"\"content\" a list", [](Json::Value& d) { d["data"]["10_7"]["content"] = 1; }},
        {"a section a number",
         [](Json::Value& d) {
             Json::Value& content = d["data"]["10_7"]["content"];
             for (const char* name :
                  {"player", "wallet", "soul", "actionPoint", "pack", "corpsMember", "exchange"})
                 content[name] = 7;
             // After player is overwritten it holds a list, and data.22_1 holds a bool.
             content["player"] = Json::Value(Json::arrayValue);
             content["player"].append(1);
             d["data"]["22_1"] = true;
         }},
        {"the country a text",
         [](Json::Value& d) { d["data"]["10_7"]["content"]["player"]["country"] = "WEI"; }},
    };
    for (const Case& c : cases) {
        // These indexes reach through player, wallet, actionPoint, player.country and exchange,
        // and to the top level.
        for (int index : {1, 2, 5, 21, 27, 32, 34}) {
            Json::Value document(Json::objectValue);
            c.damage(document);
            EXPECT_EQ(AsInt(PlayerFieldValue(document, index)), 0) << c.what << " " << index;
            // Writing through a damaged step replaces that node with an object instead of
            // throwing. The read afterwards sees 40.
            EXPECT_NO_THROW(PlayerField(document, index) = 40) << c.what << " " << index;
            EXPECT_EQ(AsInt(PlayerFieldValue(document, index)), 40) << c.what << " " << index;
        }
        for (int index : {1, 2, 3, 7, 12}) {
            Json::Value document(Json::objectValue);
            c.damage(document);
            EXPECT_NO_THROW(PlayerSection(document, index) = "kept") << c.what << " " << index;
            EXPECT_EQ(PlayerSection(document, index), "kept") << c.what << " " << index;
        }
    }
    // Nodes that are objects keep what they hold.
    Json::Value document(Json::objectValue);
    document["data"]["10_7"]["content"]["wallet"]["gold"] = 3;
    // Writing field 7 (copper) into an existing wallet object keeps its gold member.
    PlayerField(document, 7) = 9;
    EXPECT_EQ(AsInt(PlayerFieldValue(document, 5)), 3);
}

TEST_F(SessionTest, StaminaBookkeepingGoesOnOverADamagedPlayerData) {
    auto session = MakeSession();
    // actionPoint is an array here, where the stamina job expects an object.
    session->Document()["data"]["10_7"] = ParseJson(R"({"content":{"actionPoint":[3]}})");
    // A timer due at tick 0 fires in the next pass.
    session->ArmTimer(timer::kStaminaBookkeeping, 0);
    session->PumpPass();
    // Field 21 (actionPoint.single) ends up equal to kStaminaGain, so the gain was applied on top
    // of zero after the array was dropped.
    EXPECT_EQ(AsInt(session->PlayerField(21)), CoreJobs::kStaminaGain);
    for (const std::string& line : session->LogLines())
        EXPECT_EQ(line.find("发现异常"), std::string::npos) << line;
    const auto rearmed = session->Timers().Find(timer::kStaminaBookkeeping);
    ASSERT_TRUE(rearmed);
    // The job rearms itself kStaminaPeriodMs after the current tick.
    EXPECT_EQ(rearmed->dueTick - clock.TickMs(), CoreJobs::kStaminaPeriodMs);
}

TEST(PlayerState, NumbersFollowTheLenientRule) {
    Json::Value document(Json::objectValue);
    // A double 12.0 reads as 12, the text "12" reads as 0, and true reads as 1.
    PlayerField(document, 2) = 12.0;
    EXPECT_EQ(AsInt(PlayerFieldValue(document, 2)), 12);
    PlayerField(document, 2) = "12";
    EXPECT_EQ(AsInt(PlayerFieldValue(document, 2)), 0);
    PlayerField(document, 2) = true;
    EXPECT_EQ(AsInt(PlayerFieldValue(document, 2)), 1);
}

TEST(PlayerState, StatusLinesBeforeTheFirstPlayerDataReadZero) {
    const Json::Value document(Json::objectValue);
    // Login state 0, activity -1 and no level table: the experience line shows 0/0 and 0.0%
    // without dividing by zero.
    const auto lines = StatusLines(document, 0, -1, nullptr);
    const std::array<std::string, 8> expected = {
        "角色:   级别:0   VIP:0",
        "经验:0/0(0.0%)",
        "银两:0",
        "玉石:0",
        "金砖:0   礼券:0   体力:0",
        "蓝魂:0 紫魂:0 金魂:0 橙魂:0",
        "战斗力:0",
        "状态:未登录 执行:空闲",
    };
    EXPECT_EQ(lines, expected);
}

TEST(PlayerState, StatusLinesShowThePlayer) {
    Json::Value document(Json::objectValue);
    Json::Value& content = document["data"]["10_7"]["content"];
    content["player"]["name"] = "赵云";
    content["player"]["level"] = 12.0;
    content["player"]["vip"] = 3;
    content["player"]["exp"] = 45;
    content["wallet"] = ParseJson(R"({"gold":10,"inter":5,"gift":7,"copper":123456,"jade":9})");
    content["actionPoint"]["single"] = 88;
    content["soul"] = ParseJson(R"({"blue":1,"orange":2,"gold":3,"purple":4})");
    document["myScore"] = 31415;
    TenTimesLevel levels;
    const auto lines = StatusLines(document, 3, 9, &levels);
    // 45 of the 120 that TenTimesLevel gives for level 12 is 37.5%. The first figure on the fifth
    // line, 15, is gold 10 plus inter 5. The soul line reads in the order blue, purple, gold,
    // orange.
    const std::array<std::string, 8> expected = {
        "角色:赵云   级别:12   VIP:3",
        "经验:45/120(37.5%)",
        "银两:123456",
        "玉石:9",
        "金砖:15   礼券:7   体力:88",
        "蓝魂:1 紫魂:4 金魂:3 橙魂:2",
        "战斗力:31415",
        "状态:挂机中 执行:副本",
    };
    EXPECT_EQ(lines, expected);
    // StatusLine(7, ...) builds only the last line from the state and activity arguments. State 5
    // with activity -1 gives the same text as state 0 with activity -1 at the top of this page of
    // tests.
    EXPECT_EQ(StatusLine(7, document, 1, 0, &levels), "状态:正在登录 执行:南蛮入侵");
    EXPECT_EQ(StatusLine(7, document, 2, 12, &levels), "状态:已登录 执行:未知");
    EXPECT_EQ(StatusLine(7, document, 5, -1, &levels), "状态:未登录 执行:空闲");
}

TEST(PlayerState, EachFieldRewritesItsLines) {
    struct Case {
        int index;
        std::vector<int> lines;
    };
    // StatusLinesShowing lists the indexes of the status lines a field feeds. Field 10 feeds only
    // the state line, and fields 9 and 24 feed none.
    for (const Case& c : {Case{1, {0, 1}}, Case{2, {0, 1}}, Case{4, {0, 1}}, Case{3, {1}},
                          Case{7, {2}}, Case{8, {3}}, Case{5, {4}}, Case{6, {4}}, Case{21, {4}},
                          Case{25, {4}}, Case{13, {5}}, Case{14, {5}}, Case{15, {5}}, Case{16, {5}},
                          Case{34, {6}}, Case{10, {7}}, Case{9, {}}, Case{24, {}}}) {
        EXPECT_EQ(StatusLinesShowing(c.index), c.lines) << c.index;
    }
}

TEST_F(SessionTest, OnlyTheDisplayedAccountWritesTheStatusBlock) {
    // Two accounts write to one shared view, and only account 1 is displayed.
    auto a = MakeSession(1);
    auto b = MakeSession(2);
    RecordingView view;
    a->SetView(&view);
    b->SetView(&view);
    a->SetDisplayed(true);

    a->SetPlayerField(7, 500);
    b->SetPlayerField(7, 900);
    ASSERT_EQ(view.rewritten.size(), 1u);
    EXPECT_EQ(view.rewritten[0], std::make_pair(2, std::string("银两:500")));
    // Field 9 (the map id) appears on no line, so updating it rewrites nothing.
    a->UpdateStatus(9);
    EXPECT_EQ(view.rewritten.size(), 1u) << "no line shows the map";

    // The window switches to the other account.
    a->SetDisplayed(false);
    b->SetDisplayed(true);
    // RefreshStatusBlock writes b's whole block into the view.
    b->RefreshStatusBlock();
    EXPECT_EQ(view.block[2], "银两:900");
    // Once a is no longer displayed, its writes no longer reach the view.
    a->SetPlayerField(7, 501);
    EXPECT_EQ(view.rewritten.size(), 1u);
}

TEST_F(SessionTest, PlayerNameIsTextOrEmpty) {
    auto session = MakeSession();
    // The name reads as empty when absent, and also when it holds a number.
    EXPECT_EQ(session->PlayerName(), "");
    session->PlayerField(1) = "关羽";
    EXPECT_EQ(session->PlayerName(), "关羽");
    session->PlayerField(1) = 5;
    EXPECT_EQ(session->PlayerName(), "");
}

}  // namespace
}  // namespace wz3::test
