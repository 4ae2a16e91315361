/*
 * Checks ApplySettingsDefaults, which takes a stored account text (empty text keeps the document
 * as it stands) and refuses anything that is not a JSON object, leaving the document unchanged. It
 * writes each block of default settings into "set" only when that block's guard is absent or null,
 * and resets the nmrq kill counters when enterData is not today's day. It also adds data.runday
 * when missing and prunes jzld.check_list to known player names. kContract restates the default
 * table independently, and ExpectedSet models applying it in order, so outputs are compared
 * against that model; SettingsDefaultBlocks is also compared entry by entry. The last test covers
 * the AccountDocument readers: names, IsOn, SettingOn, SettingInt and SettingText.
 */
#include "session/settings/SettingsDefaults.h"

#include "protocol/Json.h"
#include "session/settings/AccountDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace wz3;

namespace {

// Day of month passed as today to every call; each "@today" default and each runday written are
// expected to equal it.
constexpr int kToday = 17;

// The default blocks as the account settings define them, written out
// independently of the program's own table: guard, then every key written
// ("group.key" or a plain key of "set") with its default; "@today" is the
// day of month of the server clock.
struct Block {
    std::string guard;
    const char* keys;
};
// Order matters: blocks apply top to bottom and a key may be written by two blocks, such as
// other.Smzj (true, then false under "other.Smzj_lv") and other.JDZY, so the later block wins. A
// block may also write into groups other than its guard's, as "other.defalutSkillPos" and
// "other.Jzss_attime" do.
const std::vector<Block> kContract = {
    {"savekey", R"({"savekey":false})"},
    {"nmrq",
     R"({"nmrq.auto":true,"nmrq.checkHp":false,"nmrq.checkHp2":false,"nmrq.checkHp3":false,
         "nmrq.hp":100000,"nmrq.bossHp":10000,"nmrq.hp2":800,"nmrq.hp3":1000,
         "nmrq.enterData":"@today","nmrq.killCount":0,"nmrq.killTotal":0})"},
    {"nmrq.onlyUpdataHp", R"({"nmrq.onlyUpdataHp":false})"},
    {"task", R"({"task.autoTrunk":true,"task.autoBranch":true})"},
    {"battle",
     R"({"battle.maxDefeat":3,"battle.auto":false,"battle.newest":false,"battle.count":100,
         "battle.count2":50})"},
    {"battle.type", R"({"battle.type":false})"},
    {"hczb", R"({"hczb.autoApply":true,"hczb.auto":true})"},
    {"corpswar", R"({"corpswar.auto":true,"corpswar.hlv":false,"corpswar.no_attack":false})"},
    {"dndf", R"({"dndf.auto":true,"dndf.noR":false,"dndf.enterCount":0})"},
    {"dwqq", R"({"dwqq.auto":true,"dwqq.double":false})"},
    {"qianghua", R"({"qianghua.auto":false})"},
    {"other",
     R"({"other.Report":true,"other.OpenMail":true,"other.FreeReward":true,"other.Guard":false,
         "other.VipReward":true,"other.ReConnect":true,"other.EnforceLogout":true,
         "other.DiaoYu":true})"},
    {"other.LongZhu", R"({"other.LongZhu":true,"other.ShenLu":true})"},
    {"other.YaoCopper",
     R"({"other.YaoCopper":false,"other.YaoJade":false,"other.GetGift":true,"other.YaoCount":6,
         "other.YaoCount2":6,"other.DayCount":0,"other.DayCount2":0})"},
    {"other.buyTNLH", R"({"other.buyTNLH":false,"other.buyTNLH_day":true,"other.buyPACK":true})"},
    {"jzhzhy",
     R"({"jzhzhy.create":false,"jzhzhy.invitation":false,"jzhzhy.create2":false,
         "jzhzhy.invitation2":false,"jzhzhy.check_all":true,"jzhzhy.check_all2":true,
         "jzhzhy.gonggao":false,"jzhzhy.noReward":false,"jzhzhy.pass":"","jzhzhy.teamKa":"MG300"})"},
    {"jzld", R"({"jzld.auto":false,"jzld.recover":false,"jzld.pos":1,"jzld.time":0})"},
    {"jzld.attime", R"({"jzld.attime":"00:30"})"},
    {"duijiu", R"({"duijiu.type":0})"},
    {"CG",
     R"({"CG.auto":false,"CG.autoHelp":true,"CG.doubleReward":false,"CG.abandon1":false,
         "CG.abandon2":false})"},
    {"other.searchZhanhun",
     R"({"other.searchZhanhun":true,"other.GongPing":true,"other.JDZY":true})"},
    {"other.ylwq", R"({"other.ylwq":true})"},
    {"other.Smzj",
     R"({"other.Smzj":true,"other.Wqzb":true,"other.FL":true,"other.JX":false,
         "other.JxCount":10000,"other.JxCount_ed":0,"other.FL_TIME":0})"},
    {"other.Wqzb_count", R"({"other.Wqzb_count":10,"other.Wqzb_count_ed":0})"},
    {"other.buyCorp",
     R"({"other.buyCorp":true,"other.buyCorp_pos":1,"other.buyCorp_pos_ok":false,
         "other.getGift":true})"},
    {"other.Jzss", R"({"other.Jzss":true,"other.Bjys":false,"other.Bjys_count":10})"},
    {"chat.autoSend",
     R"({"chat.autoSend":true,"chat.content":"本人挂机中，请勿转让或申请队长！"})"},
    {"qiangbing", R"({"qiangbing.auto":false,"qiangbing.count":3,"qiangbing.count2":3})"},
    {"sgws",
     R"({"sgws.auto":false,"sgws.check1":true,"sgws.check2":true,"sgws.check3":false,
         "sgws.check4":false,"sgws.attime":1,"sgws.lv":3,"sgws.fdNum":13})"},
    {"jiangxin",
     R"({"jiangxin.auto":false,"jiangxin.check1":true,"jiangxin.check2":true,
         "jiangxin.mapPos":0})"},
    {"moshen",
     R"({"moshen.auto":false,"moshen.check2":true,"moshen.check3":false,"moshen.check4":false,
         "moshen.check5":false,"moshen.auto_count":10,"moshen.check3_count":5,
         "moshen.auto_count_day":0})"},
    {"xsll", R"({"xsll.auto":false,"xsll.check2":true,"xsll.attime":12,"xsll.select":"梼杌"})"},
    {"xsll.posStar", R"({"xsll.posStar":0})"},
    {"YFDG",
     R"({"YFDG.auto":false,"YFDG.check2":false,"YFDG.check3":true,"YFDG.ka_pos":0,
         "YFDG.check2_hp":50})"},
    {"other.defalutSkillPos",
     R"({"other.defalutSkill":true,"other.defalutSkillPos":-1,
         "nmrq.checkBuZhen":false,"nmrq.selectBuZhen":"",
         "hczb.checkBuZhen":false,"hczb.selectBuZhen":"",
         "corpswar.checkBuZhen":false,"corpswar.selectBuZhen":"",
         "dndf.checkBuZhen":false,"dndf.selectBuZhen":"",
         "jzhzhy.checkBuZhen":false,"jzhzhy.selectBuZhen":"",
         "jzld.checkBuZhen":false,"jzld.selectBuZhen":"",
         "sgws.checkBuZhen":false,"sgws.selectBuZhen":"",
         "xsll.checkBuZhen":false,"xsll.selectBuZhen":"",
         "moshen.checkBuZhen":false,"moshen.selectBuZhen":""})"},
    {"baowu", R"({"baowu.type":0,"baowu.count":10})"},
    {"moshen.attime", R"({"moshen.attime":17})"},
    {"chat.max_count", R"({"chat.max_count":200})"},
    {"jzhzhy.auto_t", R"({"jzhzhy.auto_t":false,"jzhzhy.last_t":0})"},
    {"buzhen.def", R"({"buzhen.def":""})"},
    {"other.Smzj_lv",
     R"({"other.Smzj_lv":-1,"other.JDZY_z":-1,"other.JDZY_g":-1,"other.JDZY":false,
         "other.Smzj":false,"other.JDZY_mz":100,"other.JDZY_mg":10000})"},
    {"saveLog", R"({"saveLog":false})"},
    {"nmrq.autoAi", R"({"nmrq.lqHp":10000,"nmrq.autoAi":false})"},
    {"other.Jzss_attime", R"({"YFDG.attime":0,"other.Jzss_attime":1,"jiangxin.attime":2})"},
    {"other.Zbp", R"({"other.Zbp":true})"},
    {"nmrq.dayEnd", R"({"nmrq.dayEnd":false})"},
    {"jzhzhy.agree", R"({"jzhzhy.agree":false})"},
    {"autoSell",
     R"({"autoSell.sl":false,"autoSell.wssp":false,"autoSell.rjs":false,"autoSell.zbsp":false,
         "autoSell.sl_count":80,"autoSell.wssp_count":80,"autoSell.rjs_count":80,
         "autoSell.zbsp_count":80})"},
    {"kfjz",
     R"({"kfjz.auto":false,"kfjz.ishigh":true,"kfjz.baoping":true,"kfjz.CBA":false,
         "kfjz.attime":12})"},
};

// "group.key" or a plain key, as a path below "set".
std::vector<std::string> Split(const std::string& path) {
    // Only the first dot splits, so "other.buyTNLH_day" gives {"other", "buyTNLH_day"} and a key
    // without a dot such as "savekey" stays one part.
    size_t dot = path.find('.');
    if (dot == std::string::npos) return {path};
    return {path.substr(0, dot), path.substr(dot + 1)};
}

// The guard test below only asks whether the result is null, so a stored null and a missing key
// are handled alike.
const Json::Value& At(const Json::Value& set, const std::string& path) {
    auto parts = Split(path);
    return parts.size() == 1 ? FindPath(set, {parts[0]}) : FindPath(set, {parts[0], parts[1]});
}

// Used for every default key, including keys in a group other than the block's guard, so the
// groups on the way must be created as needed.
Json::Value& Make(Json::Value& set, const std::string& path) {
    auto parts = Split(path);
    return parts.size() == 1 ? MakePath(set, {parts[0]}) : MakePath(set, {parts[0], parts[1]});
}

// Only the exact text "@today" is replaced, by kToday (17); every other default, including empty
// strings, is written as listed.
Json::Value DefaultOf(const Json::Value& v) {
    return v == Json::Value("@today") ? Json::Value(kToday) : v;
}

// What "set" must become: every block of the contract whose guard `set`
// lacks, in contract order, writes its keys.
Json::Value ExpectedSet(Json::Value set) {
    // A null or scalar "set" starts as an empty object, which is how an empty text ends up with
    // every block applied.
    if (!set.isObject()) set = Json::Value(Json::objectValue);
    for (const Block& block : kContract) {
        // The guard is looked up in the set as the earlier blocks of this loop left it, matching
        // one pass over the table in contract order.
        if (!At(set, block.guard).isNull()) continue;
        // Keys of a parsed object are distinct, so writing them in the sorted order getMemberNames
        // gives cannot change the result.
        Json::Value keys = ParseJson(block.keys);
        for (const std::string& path : keys.getMemberNames())
            Make(set, path) = DefaultOf(keys[path]);
    }
    return set;
}

// A "set" in which every guard is present, so that no block applies.
Json::Value EveryGuardPresent() {
    // Smallest set in which every guard lookup finds a non-null value: a group guard gets an empty
    // object, a "group.key" guard gets the text "kept".
    Json::Value set(Json::objectValue);
    for (const Block& block : kContract) {
        auto parts = Split(block.guard);
        if (parts.size() == 1) {
            // An existing group is kept as it is, so "kept" values already written under it are
            // not wiped.
            if (!set.isMember(parts[0])) set[parts[0]] = Json::Value(Json::objectValue);
        } else {
            // Indexing creates the group object on first use, as for "chat", which has no group
            // guard of its own.
            set[parts[0]][parts[1]] = "kept";
        }
    }
    // savekey and saveLog are plain keys of "set", so they get scalar values in place of the empty
    // objects the loop gave them.
    set["savekey"] = 1;
    set["saveLog"] = 0;
    // With enterData at today the day check sees no change of day, so the first part of
    // EveryBlockIsWrittenOnlyWhenItsGuardIsAbsent can expect "set" back exactly as built.
    set["nmrq"]["enterData"] = kToday;
    return set;
}

// data.runday is preset to today so that only "set" can differ from what is expected.
Json::Value DocumentWithSet(const Json::Value& set) {
    Json::Value document;
    document["set"] = set;
    document["data"]["runday"] = kToday;
    return document;
}

// Comparing styled text makes a mismatch print both sets in full.
void ExpectSameSet(const Json::Value& actual, const Json::Value& expected, const std::string& why) {
    EXPECT_EQ(JsonStyled(actual), JsonStyled(expected)) << why;
}

}  // namespace

TEST(SettingsDefaults, EmptyTextGivesEveryDefaultBlockAndRunday) {
    Json::Value document;
    ASSERT_TRUE(ApplySettingsDefaults(document, "", kToday));
    ExpectSameSet(document["set"], ExpectedSet(Json::Value()), "fresh document");
    EXPECT_EQ(document["data"]["runday"], Json::Value(kToday));

    // Later blocks win over earlier ones: "Smzj" and "JDZY" end switched off.
    EXPECT_FALSE(SettingOn(document, "other", "Smzj"));
    EXPECT_FALSE(SettingOn(document, "other", "JDZY"));
    // JDZY_mg is written only by the last block that touches "other", so its value shows that
    // block ran.
    EXPECT_EQ(document["set"]["other"]["JDZY_mg"], Json::Value(10000));
}

TEST(SettingsDefaults, ProgramTableMatchesTheContractInOrder) {
    const auto& blocks = SettingsDefaultBlocks();
    // Guards are compared by position as well as content, so a reordered table fails even with the
    // same blocks.
    ASSERT_EQ(blocks.size(), kContract.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(kContract[i].guard);
        EXPECT_EQ(blocks[i].guard, kContract[i].guard);
        Json::Value expected = ParseJson(kContract[i].keys);
        ASSERT_TRUE(expected.isObject());
        // Equal counts plus a membership check for each program key catch both missing and extra
        // keys, provided the program lists no key twice.
        EXPECT_EQ(blocks[i].keys.size(), expected.size());
        for (const SettingDefault& key : blocks[i].keys) {
            ASSERT_TRUE(expected.isMember(key.path)) << key.path;
            // A key marked today has no fixed value; the contract must hold the "@today" marker
            // there, and the day itself is checked through ApplySettingsDefaults in the other
            // tests.
            if (key.today)
                EXPECT_EQ(expected[key.path], Json::Value("@today")) << key.path;
            else
                EXPECT_EQ(key.value, expected[key.path]) << key.path;
        }
    }
}

TEST(SettingsDefaults, EveryBlockIsWrittenOnlyWhenItsGuardIsAbsent) {
    const Json::Value full = EveryGuardPresent();
    {
        Json::Value document = DocumentWithSet(full);
        ASSERT_TRUE(ApplySettingsDefaults(document, "", kToday));
        ExpectSameSet(document["set"], full, "every guard present writes nothing");
    }
    // Each pass removes exactly one guard from the full set and expects what the model gives for
    // that reduced set.
    for (const Block& block : kContract) {
        // Taking a group away also takes the guards inside it away.
        Json::Value set = full;
        auto parts = Split(block.guard);
        if (parts.size() == 1)
            set.removeMember(parts[0]);
        else
            set[parts[0]].removeMember(parts[1]);
        Json::Value document = DocumentWithSet(set);
        ASSERT_TRUE(ApplySettingsDefaults(document, "", kToday));
        ExpectSameSet(document["set"], ExpectedSet(set), "guard " + block.guard + " absent");
    }
}

TEST(SettingsDefaults, NullGuardCountsAsAbsent) {
    Json::Value set = EveryGuardPresent();
    // Only this guard is null and all the others are present, so just the "battle.type" block
    // writes, turning null into false.
    set["battle"]["type"] = Json::Value();
    Json::Value document = DocumentWithSet(set);
    ASSERT_TRUE(ApplySettingsDefaults(document, "", kToday));
    EXPECT_EQ(document["set"]["battle"]["type"], Json::Value(false));
}

TEST(SettingsDefaults, GuardedBlocksLeaveOldDocumentsAsTheyWere) {
    // "other" is there without "Report": the "other" block is skipped whole.
    Json::Value document;
    ASSERT_TRUE(ApplySettingsDefaults(
        document, R"({"set":{"other":{"ReConnect":0},"battle":{"count":5}}})", kToday));
    EXPECT_FALSE(document["set"]["other"].isMember("Report"));
    EXPECT_FALSE(SettingOn(document, "other", "Report"));
    EXPECT_EQ(document["set"]["other"]["ReConnect"], Json::Value(0));
    EXPECT_EQ(document["set"]["battle"]["count"], Json::Value(5));
    // The present "battle" group skips the whole battle block, so maxDefeat is not added beside
    // the stored count of 5.
    EXPECT_FALSE(document["set"]["battle"].isMember("maxDefeat"));
    // ... while blocks guarded by keys the old document lacked still apply.
    EXPECT_EQ(document["set"]["other"]["LongZhu"], Json::Value(true));
    EXPECT_EQ(document["set"]["battle"]["type"], Json::Value(false));

    // A document without "Smzj_lv" ends with "Smzj" and "JDZY" off, even when
    // the user had them on.
    Json::Value older;
    // searchZhanhun is present, so the block that would write JDZY true is skipped, and Smzj's own
    // block is skipped too; only the missing Smzj_lv guard lets its block overwrite both with
    // false.
    ASSERT_TRUE(ApplySettingsDefaults(
        older, R"({"set":{"other":{"Smzj":1,"JDZY":true,"searchZhanhun":1}}})", kToday));
    EXPECT_EQ(older["set"]["other"]["Smzj"], Json::Value(false));
    EXPECT_EQ(older["set"]["other"]["JDZY"], Json::Value(false));
    Json::Value newer;
    // With Smzj_lv present (2) that block is skipped as well, so the user's values stay, including
    // 1 rather than true.
    ASSERT_TRUE(ApplySettingsDefaults(
        newer, R"({"set":{"other":{"Smzj":1,"JDZY":true,"searchZhanhun":1,"Smzj_lv":2}}})",
        kToday));
    EXPECT_EQ(newer["set"]["other"]["Smzj"], Json::Value(1));
    EXPECT_EQ(newer["set"]["other"]["JDZY"], Json::Value(true));
}

TEST(SettingsDefaults, WorldBossCountersStartAgainOnAnotherDay) {
    struct Case {
        const char* name;
        Json::Value enterData;
        int killTotal;
        int killCount;
    };
    // Only a stored number equal to today keeps the counters. Text "17", 16, a larger day (28) and
    // a missing value all reset them to 0, so the check is equality, not ordering.
    const Case cases[] = {
        {"same day keeps the counters", Json::Value(kToday), 7, 3},
        {"same day stored as text reads as 0", Json::Value("17"), 0, 0},
        {"earlier day", Json::Value(kToday - 1), 0, 0},
        {"later day of the previous month", Json::Value(28), 0, 0},
        {"missing", Json::Value(), 0, 0},
    };
    for (const Case& c : cases) {
        Json::Value document;
        document["set"]["nmrq"]["killTotal"] = 7;
        document["set"]["nmrq"]["killCount"] = 3;
        // The missing case stores no enterData at all rather than a null.
        if (!c.enterData.isNull()) document["set"]["nmrq"]["enterData"] = c.enterData;
        // "nmrq" exists because it holds the counters, so its default block is skipped and only
        // the day check touches it; every case ends with enterData at 17.
        ASSERT_TRUE(ApplySettingsDefaults(document, "", kToday));
        EXPECT_EQ(SettingInt(document, "nmrq", "killTotal"), c.killTotal) << c.name;
        EXPECT_EQ(SettingInt(document, "nmrq", "killCount"), c.killCount) << c.name;
        EXPECT_EQ(SettingInt(document, "nmrq", "enterData"), kToday) << c.name;
    }
}

TEST(SettingsDefaults, RundayIsSetOnlyWhenMissing) {
    Json::Value fresh;
    // The text has no "data" object, so runday is added as 17.
    ASSERT_TRUE(ApplySettingsDefaults(fresh, R"({"info":{"server":"s1"}})", kToday));
    EXPECT_EQ(fresh["data"]["runday"], Json::Value(kToday));

    Json::Value stored;
    ASSERT_TRUE(ApplySettingsDefaults(stored, R"({"data":{"runday":3}})", kToday));
    // A stored runday is kept even when it differs from today (3 against 17).
    EXPECT_EQ(stored["data"]["runday"], Json::Value(3));
}

TEST(SettingsDefaults, DragonHallCheckListKeepsOnlyKnownPlayers) {
    // Known names come from player.name of each jzld.list entry (the entry without a name and the
    // non-object 7 add nothing) and from name of each playerList entry.
    const char* data = R"("data":{"jzld":{"list":[{"player":{"name":"甲"}},{"player":{}},7]},
                                 "playerList":[{"name":"乙"},{"name":"丙"}]})";
    struct Case {
        const char* checkList;
        const char* kept;
    };
    // Names found in neither place are dropped and the rest keep their stored order; a check_list
    // that is not an array is not touched.
    const Case cases[] = {
        {R"(["丁","乙","甲","戊","丙"])", R"(["乙","甲","丙"])"},
        {R"(["丁"])", R"([])"},
        {R"([])", R"([])"},
        {R"("甲")", R"("甲")"},  // not an array: left alone
    };
    for (const Case& c : cases) {
        Json::Value document;
        // Wraps each case as {"set":{"jzld":{"check_list":…}},"data":{…}}.
        std::string text =
            std::string(R"({"set":{"jzld":{"check_list":)") + c.checkList + "}}," + data + "}";
        ASSERT_TRUE(ApplySettingsDefaults(document, text, kToday)) << text;
        EXPECT_EQ(document["set"]["jzld"]["check_list"], ParseJson(c.kept)) << c.checkList;
    }

    // With no remembered player lists every name goes.
    Json::Value bare;
    // No "data" at all leaves no known names, so even a name kept above is removed, leaving an
    // empty array rather than no key.
    ASSERT_TRUE(ApplySettingsDefaults(bare, R"({"set":{"jzld":{"check_list":["甲"]}}})", kToday));
    EXPECT_EQ(bare["set"]["jzld"]["check_list"], Json::Value(Json::arrayValue));
}

TEST(SettingsDefaults, TextThatIsNotAnObjectIsRefusedAndChangesNothing) {
    // Deeply nested, unterminated input; it must be refused like the other texts.
    const std::string deep(5000, '[');
    for (const std::string& text :
         {std::string("{\"set\":"), std::string("not json"), std::string("[1,2]"),
          std::string("null"), std::string("\"text\""), deep}) {
        Json::Value document;
        document["info"]["username"] = "kept";
        // Only the first 20 characters go into a failure message, which keeps the 5000-character
        // case short.
        EXPECT_FALSE(ApplySettingsDefaults(document, text, kToday)) << text.substr(0, 20);
        // A refusal writes nothing: neither "set" nor data.runday appears, and info stays as it
        // was.
        EXPECT_EQ(JsonCompact(document), R"({"info":{"username":"kept"}})");
    }
}

TEST(SettingsDefaults, EmptyTextKeepsTheCapturedLogin) {
    Json::Value document;
    document["info"]["username"] = "u1";
    document["info"]["flag"] = "k";
    // Empty text applies the defaults onto the document as it stands, so the captured info
    // survives and savekey gets its default false.
    ASSERT_TRUE(ApplySettingsDefaults(document, "", kToday));
    EXPECT_EQ(document["info"]["flag"], Json::Value("k"));
    EXPECT_EQ(document["set"]["savekey"], Json::Value(false));
}

TEST(SettingsDefaults, DamagedGroupsAreRepairedInsteadOfFailing) {
    Json::Value document;
    ASSERT_TRUE(ApplySettingsDefaults(document, R"({"set":{"chat":5},"data":[]})", kToday));
    // "chat" is present (skipped as a guard) but cannot hold keys: the
    // blocks guarded inside it make it an object again.
    EXPECT_EQ(document["set"]["chat"]["max_count"], Json::Value(200));
    // "data" was an array, yet runday is stored in it, so the non-object "data" is made an object
    // as well.
    EXPECT_EQ(document["data"]["runday"], Json::Value(kToday));
}

TEST(AccountDocument, NamesAndSwitches) {
    Json::Value document = ParseJson(R"({"info":{"username":"张三","server":"s12"},
        "data":{"10_7":{"content":{"player":{"name":"关羽"}}}},
        "set":{"savekey":1,"saveLog":0,"other":{"ReConnect":true,"JxCount":2.9}}})");
    // The display name takes player.name under data.10_7.content with the server in parentheses;
    // the tab caption uses info.username with the same server.
    EXPECT_EQ(AccountDisplayName(document), "关羽(s12)");
    EXPECT_EQ(AccountTabCaption(document), "张三(s12)");
    // An empty document leaves both parts empty, giving only the parentheses.
    EXPECT_EQ(AccountDisplayName(Json::Value()), "()");

    struct Case {
        Json::Value value;
        bool on;
    };
    // IsOn is true for true and for any nonzero number, whether negative, unsigned or fractional.
    // It is false for null, for strings (even "1") and for objects.
    const Case cases[] = {{Json::Value(true), true},
                          {Json::Value(false), false},
                          {Json::Value(1), true},
                          {Json::Value(0), false},
                          {Json::Value(-3), true},
                          {Json::Value(2u), true},
                          {Json::Value(0.5), true},
                          {Json::Value(), false},
                          {Json::Value(""), false},
                          {Json::Value("1"), false},
                          {Json::Value(Json::objectValue), false}};
    for (const Case& c : cases) EXPECT_EQ(IsOn(c.value), c.on) << JsonCompact(c.value);

    // An empty group reads a plain key of "set": savekey 1 is on and saveLog 0 is off.
    EXPECT_TRUE(SettingOn(document, "", "savekey"));
    EXPECT_FALSE(SettingOn(document, "", "saveLog"));
    EXPECT_TRUE(SettingOn(document, "other", "ReConnect"));
    // SettingInt truncates 2.9 to 2.
    EXPECT_EQ(SettingInt(document, "other", "JxCount"), 2);
    // A missing group or key reads as off, and as empty text, rather than failing.
    EXPECT_FALSE(SettingOn(document, "missing", "key"));
    EXPECT_EQ(SettingText(document, "other", "missing"), "");
}
