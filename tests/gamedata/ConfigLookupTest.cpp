// The named lookups and the lookups that combine tables, on a small data set
// written for the cases.
#include <gtest/gtest.h>

#include <functional>

#include "GameDataFiles.h"
#include "gamedata/ClockText.h"
#include "gamedata/CountryName.h"
#include "gamedata/GameConfig.h"
#include "protocol/Json.h"

using namespace wz3;

namespace {

// Each key names a table and holds rows keyed by "id". Some values are strings and some numbers
// ("exp":100 and "98765", "level":"5" and 30, "code":"10202" and 10008), so the cases check that
// lookups read both. Some rows point at ids no table holds (item 99999, enemy E9, campaign 9,
// guard 8), and these give the miss cases.
constexpr std::string_view kTables = R"({
"pack.ItemConfig":[{"id":"10202","name":"青铜剑","type":"SWORD","desc":"丢弃"},{"id":"10008","name":"小号角"}],
"task.TaskConfig":[{"id":"M0001","name":"桃园结义","eventType":"11","content":{"HERO":1},"talk":"丢弃"}],
"hero.BaseHero":[{"id":"1001","name":"关羽","profession":"MAJOR_ATTACK","model":"hero7"},
                 {"id":"1002","name":"张飞","profession":"MAJOR_DEFENSE","model":"hero8"}],
"player.LevelConfig":[{"id":"1","exp":100},{"id":"45","exp":"98765"}],
"battle.BattleInfoConfig":[
  {"id":"1001","campaignId":"1","level":"5","content":"2001",
   "singleBattles":[{"type":"ITEM","code":"10202","amount":1},{"type":"ITEM","code":"99999","amount":1},
                    {"type":"ITEM","code":10008,"amount":2}]},
  {"id":"1002","campaignId":"2","level":"12","content":"2002","singleBattles":[]},
  {"id":"1003","campaignId":"9","level":30,"content":"2003"}],
"battle.CampaignConfig":[{"id":"1","name":"涿郡之战","hard":"false"},{"id":"2","name":"涿郡之战","hard":"true"}],
"battle.BattlePointConfig":[
  {"id":"100101","type":"ENEMY","enemy":"E1"},{"id":"100102","type":"ENEMY","enemy":"E2"},
  {"id":"100103","type":"ENEMY","enemy":"E3"},{"id":"100104","type":"ENEMY","enemy":"E4"},
  {"id":"100105","type":"ENEMY"},{"id":"100106","type":"TASK","organName":"粮车"},
  {"id":"100107","type":"TASK"},{"id":"100108","type":"EVENT","movieEffect":"baoxiang"},
  {"id":"100109","type":"EVENT","movieEffect":"wenhao"},{"id":"100110","type":"BLOCK"},
  {"id":"100111","type":"ENEMY","enemy":"E9"}],
"battle.BattleEnemyConfig":[{"id":"E1","type":"NORMAL","monstId":"300001"},{"id":"E2","type":"RARE"},
                            {"id":"E3","type":"ELITE"},{"id":"E4","type":"BOSS"}],
"fight.Enemy":[{"id":"300001","name":"黄巾兵","hp":100}],
"fight.SkillConfig":[{"id":"20001","name":"突击诀","effects":[1]}],
"fight.BuffEffect":[{"id":"G001","name":"回春","desc":"复活并恢复全部兵力","icon":"x.png"}],
"team.Teamhouse":[
  {"id":"1","name":"虎牢斩将台","type":"CHOP","recLevel":[20,30]},
  {"id":"2","name":"桃园结义厅","type":"SWORN","recLevel":[1,10]},
  {"id":"3","name":"高级斩将台","type":"CHOP","recLevel":[60,70]},
  {"id":"4","name":"无守卫","type":"CHOP","recLevel":["25"]},
  {"id":"5","name":"文字等级","type":"CHOP","recLevel":["21"]}],
"chop.ChopBattleConfig":[{"id":"1","guardId":"7","guardWave":"10"},{"id":"3","guardId":"7","guardWave":"1"},
                         {"id":"5","guardId":"8","guardWave":"3"}],
"corps.BossLimit":[{"modelId":"boss1","name":"乌桓魔王"}],
"guard.GuardConf":[{"id":"7","guardName":"虎牢关守卫战"}],
"bushido.BushidoPointConfig":[{"id":"101","name":"洛阳关"}],
"riding.PetImage":[{"id":"3","name":"赤兔马","pic":"x"}],
"riding.RidingLevelConfig":[{"id":"2","exp":"550"}],
"chat.Post":[{"id":"5001","template":"恭喜%player%击败了$army$"}],
"treasure.BaseTreasure":[{"id":"70001","name":"传国玉玺","pic":"x"},{"id":"70002","name":"和氏璧"}],
"killHero.KillHeroStage":[{"id":"1","stageName":"涿郡战役1"}],
"killHero.KillHeroPoint":[{"id":"101","stage":"1","name":"甲营"},{"id":"201","stage":"2","name":"乙营"},
                          {"id":"102","stage":"1","name":"丙营"}],
"equip.EquipConfig":[{"id":"10202","enhanceCostFactor":"1.5"},{"id":"10203","enhanceCostFactor":"2"}],
"common.ConfigValue":[{"id":"EQUIP:ENHANCE_COSTS","content":"[101,200,\"x\"]"},
                      {"id":"BATTLE:ACTION_TIME","content":"800"}],
"fight.BattleBreak":[{"id":"BATTLE_SINGLE","level":"10","vip":"2","time":"0","real":true},
                     {"id":"BATTLE_BOSS","level":"1","vip":"0","time":"30","real":false},
                     {"id":"BATTLE_NONE","level":"1","vip":"0","time":"0","real":false}]
})";

// Each test gets its own folder with kTables written as local.o and loaded into config_ before the
// test body runs.
class ConfigLookup : public test::DataFolderTest {
  protected:
    void SetUp() override {
        WriteLocalData(kTables);
        // SetUp runs after construction, so the data file exists only by this point. Loading must
        // wait until here, and a failed load stops the test.
        ASSERT_TRUE(config_.LoadGameConfig());
    }
    // The base-class members temp_ and folder_ are initialised before this member, so the path is
    // valid when config_ is built.
    GameConfig config_{folder_};
};

}  // namespace

TEST_F(ConfigLookup, NamedLookupsReadTheirTableAndMember) {
    using Lookup = std::function<std::string(const GameConfig&)>;
    // Ids are given both as numbers and as text. Misses read as empty text or 0: LevelExp(46) has
    // no row, item 10203 exists only in equip.EquipConfig, and battle 1003 names campaign 9.
    // ConfigText finds the hero.BaseHero row whose "model" is "hero8" and returns its
    // "profession". CampaignNameOfBattle("2002", "content") matches on the "content" member
    // instead of "id". LevelExp(45) turns the text "98765" into a number.
    const std::vector<std::pair<Lookup, std::string>> cases = {
        {[](auto& c) { return c.ItemName(10202); }, "青铜剑"},
        {[](auto& c) { return c.ItemRow("10202")["type"].asString(); }, "SWORD"},
        {[](auto& c) { return c.TaskRow("M0001")["eventType"].asString(); }, "11"},
        {[](auto& c) { return c.TaskName("M0001"); }, "桃园结义"},
        {[](auto& c) { return c.TaskNameAndEventType("M0001").name; }, "桃园结义"},
        {[](auto& c) { return c.TaskNameAndEventType("M0001").eventType; }, "11"},
        {[](auto& c) { return c.HeroRow("1002")["model"].asString(); }, "hero8"},
        {[](auto& c) { return c.HeroName(1001); }, "关羽"},
        {[](auto& c) { return c.HeroProfession("1002"); }, "MAJOR_DEFENSE"},
        {[](auto& c) { return c.HeroModel("1001"); }, "hero7"},
        {[](auto& c) { return c.ConfigText("hero.BaseHero", "hero8", "model", "profession"); },
         "MAJOR_DEFENSE"},
        {[](auto& c) { return std::to_string(c.LevelExp(1)); }, "100"},
        {[](auto& c) { return std::to_string(c.LevelExp(45)); }, "98765"},
        {[](auto& c) { return std::to_string(c.LevelExp(46)); }, "0"},
        {[](auto& c) { return c.CampaignNameOfBattle("1001"); }, "涿郡之战"},
        {[](auto& c) { return c.CampaignNameOfBattle("2002", "content"); }, "涿郡之战"},
        {[](auto& c) { return c.CampaignNameOfBattle("1003"); }, ""},
        {[](auto& c) { return c.EnemyName("300001"); }, "黄巾兵"},
        {[](auto& c) { return c.EnemyKind("E3"); }, "ELITE"},
        {[](auto& c) { return c.SkillName(20001); }, "突击诀"},
        {[](auto& c) { return c.BuffName("G001"); }, "回春"},
        {[](auto& c) { return c.BuffDescription("G001"); }, "复活并恢复全部兵力"},
        {[](auto& c) { return c.TeamHouseName(1); }, "虎牢斩将台"},
        {[](auto& c) { return c.CorpsBossName("boss1"); }, "乌桓魔王"},
        {[](auto& c) { return c.GuardName(7); }, "虎牢关守卫战"},
        {[](auto& c) { return c.BushidoPointName(101); }, "洛阳关"},
        {[](auto& c) { return c.MountName(3); }, "赤兔马"},
        {[](auto& c) { return std::to_string(c.MountLevelExp(2)); }, "550"},
        {[](auto& c) { return c.ChatTemplate(5001); }, "恭喜%player%击败了$army$"},
        {[](auto& c) { return c.TreasureName(70002); }, "和氏璧"},
        {[](auto& c) { return c.KillHeroStageName(1); }, "涿郡战役1"},
        {[](auto& c) { return c.KillHeroPointName(201); }, "乙营"},
        {[](auto& c) { return c.ItemName("10203"); }, ""},
    };
    // A lambda cannot be printed, so the case index is what identifies a failure.
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].first(config_), cases[i].second) << "case " << i;
}

TEST_F(ConfigLookup, TreasuresAndKillHeroPoints) {
    const auto found = config_.TreasureRow(70001);
    ASSERT_TRUE(found);
    EXPECT_EQ((*found)["name"], "传国玉玺");
    // The table row holds "pic", yet the returned row has no such member.
    EXPECT_FALSE(found->isMember("pic"));
    // Id 70003 has no row, so the result tests false.
    EXPECT_FALSE(config_.TreasureRow(70003));
    EXPECT_EQ(config_.TreasureTable().size(), 2u);

    // The lookup appends to the array it is given instead of replacing it, so the entry placed
    // here first must still be there afterwards.
    Json::Value points(Json::arrayValue);
    points.append("already there");
    config_.KillHeroPointsOfStage(1, points);
    // One entry was already there, and two points have stage 1 (101 and 102). They come in table
    // order, and 201 of stage 2 is skipped.
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[1]["name"], "甲营");
    EXPECT_EQ(points[2]["name"], "丙营");
}

TEST_F(ConfigLookup, EnhanceCost) {
    // The cost is the equipment's enhanceCostFactor times the level-th element (counted from 1) of
    // the EQUIP:ENHANCE_COSTS array [101,200,"x"], rounded up. For example, 1.5 x 200 = 300, and 2
    // x 101 = 202. Level 0 names no element and gives 0.
    const std::tuple<const char*, int, int> cases[] = {
        {"10202", 1, 152},                                      // ceiling(1.5 x 101)
        {"10202", 2, 300}, {"10202", 3, 0},                     // an element that is not a number
        {"10202", 4, 0},                                        // past the table
        {"10202", 0, 0},   {"10203", 1, 202}, {"10204", 1, 0},  // no factor
    };
    for (const auto& [equip, level, cost] : cases)
        EXPECT_EQ(config_.EnhanceCost(equip, level), cost) << equip << " " << level;
}

TEST_F(ConfigLookup, BattleWaitMs) {
    Json::Value reports(Json::arrayValue);
    reports.append(R"({\"rounds\":[{\"actions\":[1,2,3]},{\"actions\":[4]},{\"other\":1}]})");
    reports.append(R"({"rounds":[{"actions":[1,2]}]})");
    reports.append("not json");
    // A row with "real" true gives 800 ms (BATTLE:ACTION_TIME) for each action in the reports'
    // rounds. This holds only when the player's level and VIP reach the row's, and when there is
    // at least one action. A row with a nonzero "time" gives that many seconds in ms. Every other
    // case falls back to 20000.
    struct Case {
        const char* breakId;
        Json::Value reports;
        int level, vip, expected;
    } cases[] = {
        {"BATTLE_SINGLE", reports, 10, 2, 800 * 6},                      // real: per action
        {"BATTLE_SINGLE", reports, 9, 2, 20000},                         // level below the row's
        {"BATTLE_SINGLE", reports, 10, 1, 20000},                        // VIP below the row's
        {"BATTLE_SINGLE", Json::Value(Json::arrayValue), 10, 2, 20000},  // no actions
        {"BATTLE_BOSS", reports, 10, 2, 30000},                          // fixed seconds
        {"BATTLE_NONE", reports, 10, 2, 20000},
        {"NO_SUCH_BREAK", reports, 10, 2, 800 * 6},  // the first row answers
    };
    // The same reports go to every row, so the differences come only from the break row, the level
    // and the VIP.
    for (const Case& c : cases)
        EXPECT_EQ(config_.BattleWaitMs(c.breakId, "BATTLE:ACTION_TIME", c.reports, c.level, c.vip),
                  c.expected)
            << c.breakId << " " << c.level << " " << c.vip;
}

// Each id is looked up in battle.BattlePointConfig. An ENEMY point takes its type from the
// battle.BattleEnemyConfig row its "enemy" names. TASK text comes from "organName" and EVENT text
// from "movieEffect", with a fixed fallback text when either is missing. Enemy E9 has no enemy row
// and gives an empty type, and an id with no point row is taken as ENEMY.
TEST_F(ConfigLookup, ClassifyMapPoints) {
    Json::Value ids(Json::arrayValue);
    for (const char* id : {"100101", "100102", "100103", "100104", "100105", "100106", "100107",
                           "100108", "100109", "100110", "100111", "999999"})
        ids.append(id);
    ids.append(100101);  // a number is looked up as its decimal text
    // An entry present before the call must be kept in place, ahead of the appended points.
    std::vector<MATTLE_UCT> points{{"kept", "ENEMY", "之前", 5}};
    config_.ClassifyMapPoints(ids, points);
    const std::vector<std::tuple<std::string, std::string, std::string>> expected = {
        {"kept", "ENEMY", "之前"},      {"100101", "NORMAL", "普通怪物"},
        {"100102", "RARE", "稀有怪物"}, {"100103", "ELITE", "精英怪物"},
        {"100104", "BOSS", "BOSS"},     {"100105", "ENEMY", "未知"},
        {"100106", "TASK", "粮车"},     {"100107", "TASK", "未知"},
        {"100108", "EVENT", "宝箱"},    {"100109", "EVENT", "问号"},
        {"100110", "BLOCK", "障碍"},    {"100111", "", "未知"},
        {"999999", "ENEMY", "未知"},    {"100101", "NORMAL", "普通怪物"},
    };
    ASSERT_EQ(points.size(), expected.size());
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(
            std::tie(points[i].id, points[i].type, points[i].text),
            std::tie(std::get<0>(expected[i]), std::get<1>(expected[i]), std::get<2>(expected[i])))
            << i;
        // Appended points always carry value 0, and only the entry that was there before keeps its
        // 5.
        EXPECT_EQ(points[i].value, i == 0 ? 5 : 0);
    }
}

// Battles come in when their level is at or below the one given: 5 and 12 pass at 12, none pass at
// 4, and all three pass at 30. The numeric 30 counts like the text levels. Campaign 2 has "hard"
// set to "true", so its name gets a suffix.
TEST_F(ConfigLookup, CampaignList) {
    const Json::Value list = config_.CampaignList(12);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["id"], "1001");
    EXPECT_EQ(list[0]["campaignId"], "1");
    EXPECT_EQ(list[0]["level"], "5");
    EXPECT_EQ(list[0]["name"], "涿郡之战");
    // Unknown items give empty names; trailing commas go.
    EXPECT_EQ(list[0]["rewards"], "青铜剑,,小号角");
    EXPECT_EQ(list[1]["name"], "涿郡之战(困难)");
    // An empty singleBattles array gives an empty reward text.
    EXPECT_EQ(list[1]["rewards"], "");
    EXPECT_EQ(config_.CampaignList(4).size(), 0u);
    EXPECT_EQ(config_.CampaignList(30).size(), 3u);
}

// A house is listed when the level reaches the first element of its recLevel and its
// chop.ChopBattleConfig row exists. The progress for that row's guardId must also reach guardWave.
// House 1 needs guard 7 at 10 and house 5 needs guard 8 at 3. Houses 2 and 4 have no battle row.
TEST_F(ConfigLookup, TeamHouseList) {
    struct Case {
        int level;
        const char* progress;
        std::vector<std::string> ids;
    } cases[] = {
        {30, R"({"7":10,"8":3})", {"1", "5"}},
        {30, R"({"7":9,"8":"3"})", {"5"}},  // waves below the room's
        {19, R"({"7":10})", {}},            // level below the first recLevel
        {99, R"({"7":10})", {"1", "3"}},    // house 4 has no battle row
        {99, R"({})", {}},
    };
    for (const Case& c : cases) {
        Json::Value out(Json::arrayValue);
        // ParseJson turns the progress text into the object keyed by guard id. A wave given as
        // text ("3") still counts.
        config_.TeamHouseList(c.level, ParseJson(c.progress), out);
        std::vector<std::string> ids;
        for (const Json::Value& house : out) ids.push_back(house["id"].asString());
        EXPECT_EQ(ids, c.ids) << c.level << " " << c.progress;
    }
}

// A full-width colon is taken as the separator, spaces are trimmed and both parts are padded to
// two digits. The checks run in order: no separator gives the separator text, then a bad or empty
// hour gives the hour text, then a bad or empty minute gives the minute text. Hours 0 to 23 and
// minutes 0 to 59 pass.
TEST(PageText, NormalizeClockText) {
    const std::string separator = "时间格式不对！\r\n时和分之间要用':'分隔";
    const std::string hour = "时间格式不对！\r\n小时要在1到23之间";
    const std::string minute = "时间格式不对！\r\n分钟要在0到59之间";
    const std::tuple<const char*, bool, std::string> cases[] = {
        {"9：5", true, "09:05"},  {"09:05", true, "09:05"},    {"0:0", true, "00:00"},
        {"23:59", true, "23:59"}, {" 7 : 30 ", true, "07:30"}, {"24:00", false, hour},
        {"12:60", false, minute}, {"1230", false, separator},  {"", false, separator},
        {":30", false, hour},     {"ab:30", false, hour},      {"12:", false, minute},
        {"12:3x", false, minute}, {"-1:00", false, hour},
    };
    for (const auto& [input, ok, text] : cases) {
        const ClockText result = NormalizeClockText(input);
        EXPECT_EQ(result.ok, ok) << input;
        EXPECT_EQ(result.text, text) << input;
    }
}

// Only the exact codes "SHU" and "WEI" have their own names. Any other code, including empty text
// and lowercase, gives the third name.
TEST(PageText, CountryName) {
    const std::pair<const char*, const char*> cases[] = {
        {"SHU", "蜀国"}, {"WEI", "魏国"}, {"WU", "吴国"}, {"", "吴国"}, {"shu", "吴国"}};
    for (const auto& [code, name] : cases) EXPECT_EQ(CountryName(code), name) << code;
}
