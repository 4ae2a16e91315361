/*
 * Tests lineup switching through Formation().Lineup(). SwitchFormation compares a saved "buzhen"
 * formation with the current one, which is built from the cached heroes. It queues "21_5" moves,
 * first the removals and then the placements, and adds a "21_16" skill request when the
 * formation's skill index differs from the main general's current skill. The fixture sets up a
 * main general (base 1) with three skills, five heroes in the lineup, five heroes on the bench,
 * and three saved formations with "守" as the default. Moves() renders each queued move as its
 * delay and body, so a whole schedule can be compared at once.
 */
#include <gtest/gtest.h>

#include "activities/ActivityFixture.h"
#include "session/SessionEvents.h"

namespace wz3::test {
namespace {

// Hero base b has the instance id 5000 + b; base 1 is the main general.
Json::Value Hero(int base, const char* point, bool inLineup) {
    Json::Value hero(Json::objectValue);
    hero["id"] = 5000 + base;
    hero["baseId"] = base;
    // The main general's type is the string PLAYER; every other hero gets an object with ordinal
    // 1.
    hero["type"] = base == 1 ? Json::Value("PLAYER") : Json::Value(Json::objectValue);
    if (base != 1) hero["type"]["ordinal"] = 1;
    if (point) hero["point"] = point;
    // "current" is 1 for a hero in the lineup and an empty string otherwise.
    hero["current"] = inLineup ? Json::Value(1) : Json::Value("");
    return hero;
}

// The bases fill the six positions in order, so {201, 1, ...} puts base 1 at "1,0". skillId is an
// index into the main general's skill list: 0 is "20001", 1 is "20002", 2 is "20003".
Json::Value SavedFormation(const char* name, const char* mainPos, std::initializer_list<int> bases,
                           int skillId) {
    Json::Value formation(Json::objectValue);
    formation["name"] = name;
    const char* positions[] = {"0,0", "1,0", "2,0", "0,1", "1,1", "2,1"};
    size_t i = 0;
    for (int base : bases) formation["point"][positions[i++]] = base;
    formation["isMainPos"] = mainPos;
    formation["skillId"] = skillId;
    return formation;
}

class FormationSwitchTest : public ActivityTest {
  protected:
    // The cached lineup matches "守" exactly, with the main general at "0,0" even though its
    // "current" is empty.
    FormationSwitchTest() {
        Json::Value& heros = Content()["heros"];
        heros.append(Hero(1, "0,0", false));
        heros[0]["skill"]["current"] = "20002";
        for (const char* id : {"20001", "20002", "20003"}) heros[0]["skill"]["skills"].append(id);
        const char* positions[] = {"1,0", "2,0", "0,1", "1,1", "2,1"};
        for (int i = 0; i < 5; ++i) heros.append(Hero(101 + i, positions[i], true));
        for (int i = 0; i < 5; ++i) heros.append(Hero(201 + i, nullptr, false));

        Json::Value& list = Set()["buzhen"]["list"];
        list.append(SavedFormation("守", "0,0", {1, 101, 102, 103, 104, 105}, 1));
        list.append(SavedFormation("攻", "1,0", {201, 1, 202, 203, 204, 205}, 0));
        list.append(SavedFormation("同主", "0,0", {1, 201, 202, 203, 204, 205}, 1));
        Set()["buzhen"]["def"] = "守";
    }

    // The queued 21_5 requests as "delay body".
    std::vector<std::string> Moves() {
        std::vector<std::string> moves;
        for (const SENDSTRCT& r : PendingOf("21_5"))
            moves.push_back(std::to_string(r.dueTick - clock.TickMs()) + " " + r.body);
        return moves;
    }
};

TEST_F(FormationSwitchTest, AFullToFullSwitchTakesFiveHeroesOffThenMovesTheMainGeneralFirst) {
    ASSERT_TRUE(Formation().Lineup().SwitchFormation("攻"));
    EXPECT_EQ(Moves(), (std::vector<std::string>{
                           // the main general never leaves the lineup
                           "200 {\"heroId\":5101,\"position\":null}",
                           "400 {\"heroId\":5102,\"position\":null}",
                           "600 {\"heroId\":5103,\"position\":null}",
                           "800 {\"heroId\":5104,\"position\":null}",
                           "1000 {\"heroId\":5105,\"position\":null}",
                           // a 200 ms gap, then the main general in its new place
                           "1400 {\"heroId\":5001,\"position\":\"1,0\"}",
                           "1500 {\"heroId\":5201,\"position\":\"0,0\"}",
                           "1700 {\"heroId\":5203,\"position\":\"0,1\"}",
                           "1900 {\"heroId\":5204,\"position\":\"1,1\"}",
                           "2000 {\"heroId\":5202,\"position\":\"2,0\"}",
                           "2200 {\"heroId\":5205,\"position\":\"2,1\"}",
                       }));
    // Skill 0 differs from the main general's current skill (index 1).
    ASSERT_EQ(PendingOf("21_16").size(), 1u);
    // Index 0 maps to "20001", while the current skill "20002" sits at index 1.
    EXPECT_EQ(PendingOf("21_16")[0].body, "\"20001\"");
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"【切换布阵:攻】"}));
    // After the switch, Current() is the saved "攻" entry.
    EXPECT_EQ(Formation().Lineup().Current(), Set()["buzhen"]["list"][1]);
}

TEST_F(FormationSwitchTest, AMainGeneralStayingInPlaceIsNeitherTakenOffNorPlacedAgain) {
    // The main general keeps "0,0", so 5001 appears neither among the removals nor among the
    // placements.
    ASSERT_TRUE(Formation().Lineup().SwitchFormation("同主"));
    EXPECT_EQ(Moves(), (std::vector<std::string>{
                           "200 {\"heroId\":5101,\"position\":null}",
                           "400 {\"heroId\":5102,\"position\":null}",
                           "600 {\"heroId\":5103,\"position\":null}",
                           "800 {\"heroId\":5104,\"position\":null}",
                           "1000 {\"heroId\":5105,\"position\":null}",
                           "1400 {\"heroId\":5203,\"position\":\"0,1\"}",
                           "1500 {\"heroId\":5201,\"position\":\"1,0\"}",
                           "1700 {\"heroId\":5204,\"position\":\"1,1\"}",
                           "1800 {\"heroId\":5202,\"position\":\"2,0\"}",
                           "2000 {\"heroId\":5205,\"position\":\"2,1\"}",
                       }));
    EXPECT_TRUE(PendingOf("21_16").empty()) << "skill 1 is the current one";
}

TEST_F(FormationSwitchTest, TheFormationTheServerHasAlreadySendsNoMoves) {
    ASSERT_TRUE(Formation().Lineup().SwitchFormation(""));  // the default, "守"
    EXPECT_TRUE(Moves().empty());
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"【保持布阵:守】"}));
    EXPECT_TRUE(PendingOf("21_16").empty());

    // Same lineup, another skill: only the skill changes.
    Set()["buzhen"]["list"][0]["skillId"] = 2;
    ASSERT_TRUE(Formation().Lineup().SwitchFormation("守"));
    EXPECT_TRUE(Moves().empty());
    ASSERT_EQ(PendingOf("21_16").size(), 1u);
    EXPECT_EQ(PendingOf("21_16")[0].body, "\"20003\"");
}

TEST_F(FormationSwitchTest, AnUnknownFormationSendsNothing) {
    // An unknown name, and an empty name when the default is also empty, both return false and
    // leave nothing queued or logged.
    EXPECT_FALSE(Formation().Lineup().SwitchFormation("无此阵"));
    Set()["buzhen"]["def"] = "";
    EXPECT_FALSE(Formation().Lineup().SwitchFormation(""));
    EXPECT_TRUE(Pending().empty());
    EXPECT_TRUE(NewLog().empty());
}

TEST_F(FormationSwitchTest, AnActivityUsesItsOwnFormationOnlyWhenItsSettingsAskForIt) {
    // CheckFormation switches only when the activity's checkBuZhen is set and its selectBuZhen is
    // not empty.
    Formation().Lineup().CheckFormation("nmrq");  // "checkBuZhen" is off by default
    EXPECT_TRUE(Pending().empty());
    Set()["nmrq"]["checkBuZhen"] = 1;
    Set()["nmrq"]["selectBuZhen"] = "";
    Formation().Lineup().CheckFormation("nmrq");
    EXPECT_TRUE(Pending().empty());
    Set()["nmrq"]["selectBuZhen"] = "攻";
    Formation().Lineup().CheckFormation("nmrq");
    // 11 moves: five removals followed by six placements.
    EXPECT_EQ(Moves().size(), 11u);
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"【切换布阵:攻】"}));

    // Back to the default after the activity: everything moves again.
    session->Requests().Clear();
    // An empty activity name goes back to the default "守".
    Formation().Lineup().CheckFormation("");
    EXPECT_EQ(Moves().size(), 11u);
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"【切换布阵:守】"}));
}

TEST_F(FormationSwitchTest, AFailedPlacementIsRetriedOnceWithNoFirst) {
    ASSERT_TRUE(Formation().Lineup().SwitchFormation("攻"));
    ASSERT_TRUE(Answer("21_5", "0"));  // the first removal went through
    // A "-2" for the second removal queues a retry of that same move at once, tagged noFirst.
    ASSERT_TRUE(Answer("21_5", "-2"));
    const std::vector<SENDSTRCT> retries = PendingOf("21_5");
    ASSERT_FALSE(retries.empty());
    const SENDSTRCT& retry = retries.back();
    EXPECT_EQ(retry.tag, "noFirst");
    EXPECT_EQ(retry.body, "{\"heroId\":5102,\"position\":null}");
    EXPECT_EQ(retry.dueTick, clock.TickMs());
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"【切换布阵:攻】"}));

    // Let everything go out, then fail the retry: no third attempt, the
    // lineup is taken from the cached data again.
    Run(*session, 3000);
    // The cache is edited so that a rebuild puts base 201 at "2,1" in place of base 105.
    Content()["heros"][5]["current"] = "";   // base 105 left "2,1"
    Content()["heros"][6]["point"] = "2,1";  // and base 201 stands there
    Content()["heros"][6]["current"] = 1;
    session->Requests().Clear();
    session->SendRequest("21_5", retry.body, {.tag = "noFirst", .allowDuplicate = true});
    ASSERT_TRUE(Answer("21_5", "-2"));
    EXPECT_TRUE(PendingOf("21_5").empty());
    // A failed noFirst move is not retried again; it logs a warning and rebuilds the current
    // formation from the cache.
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"【切换布阵不完全成功！请注意登录游戏查看！】"}));
    EXPECT_EQ(JsonCompact(Formation().Lineup().Current()["point"]),
              R"({"0,0":1,"0,1":103,"1,0":101,"1,1":104,"2,0":102,"2,1":201})")
        << "rebuilt from the cache";
}

TEST_F(FormationSwitchTest, TheChainFallingIdlePutsTheDefaultFormationBack) {
    ASSERT_TRUE(Formation().Lineup().SwitchFormation("攻"));
    session->Requests().Clear();
    NewLog();
    session->ArmTimer(timer::kChainWatcher, 0);
    // Moving to the activity after Dungeon lets the watcher fall idle, which restores the default
    // with a full set of 11 moves.
    session->SetCurrentActivity(Next(ActivityKind::Dungeon));
    Run(*session, 10);
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Idle);
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"【切换布阵:守】"}));
    EXPECT_EQ(Moves().size(), 11u);
}

// A hero in the lineup counts at its position, an empty slot gets -1, and a benched hero's point
// is ignored.
TEST_F(FormationSwitchTest, TheCurrentFormationComesFromTheHeroesInTheLineup) {
    Json::Value& heros = Content()["heros"];
    heros[3]["current"] = "";   // base 103 stands at "0,1" but is not in the lineup
    heros[7]["point"] = "2,1";  // base 202 carries a position outside the lineup
    Formation().Lineup().RebuildCurrentFormation();
    const Json::Value& current = Formation().Lineup().Current();
    EXPECT_EQ(JsonCompact(current["point"]),
              R"({"0,0":1,"0,1":-1,"1,0":101,"1,1":104,"2,0":102,"2,1":105})");
    EXPECT_EQ(current["isMainPos"], "0,0") << "the main general counts without \"current\"";
    // skillid is the index of the main general's current skill, "20002".
    EXPECT_EQ(current["skillid"], 1);
}

TEST_F(FormationSwitchTest, TheLoginChecksRememberTheGamesSkillThenRestoreSkillAndFormation) {
    Set()["other"]["defalutSkillPos"] = -1;
    Set()["other"]["defalutSkill"] = true;
    Set()["buzhen"]["def"] = "攻";
    // What the login completion runs after the first player data.
    session->Hooks().Announce<PlayerDataLoaded>();
    // The stored position -1 is replaced by the index of the game's current skill, 1.
    EXPECT_EQ(Set()["other"]["defalutSkillPos"], 1);
    EXPECT_EQ(PendingCodes().front(), "21_5");
    // The default skill is the current one; the formation's skill 0 is not.
    ASSERT_EQ(PendingOf("21_16").size(), 1u);
    EXPECT_EQ(PendingOf("21_16")[0].body, "\"20001\"");
}

TEST_F(FormationSwitchTest, ASkillOutsideTheListIsNotAskedFor) {
    // With three skills, indices -1, 3 and 99 are all out of range and queue nothing.
    for (int index : {-1, 3, 99}) Formation().Lineup().SelectSkill(index, false);
    EXPECT_TRUE(Pending().empty());
    Formation().Lineup().SelectSkill(1, false);
    ASSERT_EQ(PendingOf("21_16").size(), 1u);
    ASSERT_TRUE(Answer("21_16", R"({"code":0})"));
    session->SendRequest("21_16", "\"20001\"", {.allowDuplicate = true});
    ASSERT_TRUE(Answer("21_16", R"({"code":-1})"));
    // A success logs the name of the skill asked for; a failure logs that name followed by the
    // failure mark.
    const std::string second = SmallGameConfig().SkillName("20002");
    const std::string first = SmallGameConfig().SkillName("20001");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"【切换技能:" + second + "】",
                                                  "【切换技能:" + first + " 失败】"}));
}

}  // namespace
}  // namespace wz3::test
