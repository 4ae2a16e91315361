// Loading local.o into the game configuration: the filter, the loaded flag,
// failures that keep the previous tables, and lookups that answer exactly as
// a walk from the first row would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "GameDataFiles.h"
#include "gamedata/ConfigFilter.h"
#include "gamedata/ConfigTables.h"
#include "gamedata/GameConfig.h"
#include "gamedata/RowText.h"
#include "protocol/Json.h"

using namespace wz3;

namespace {

// Each test gets a GameConfig over the fixture's data folder; Load writes the given JSON as
// local.o and returns the result of loading it.
class GameConfigLoad : public test::DataFolderTest {
  protected:
    GameConfig config_{folder_};

    bool Load(std::string_view json) {
        WriteLocalData(json);
        return config_.LoadGameConfig();
    }
};

// The filter applied by hand to a parsed document: the reference every load
// must agree with.
Json::Value FilteredByHand(const Json::Value& source) {
    // Keeps only the tables the filter names, in the filter's order, and copies each row without
    // its dropped members. A table missing from the source reads as null and yields no rows, so it
    // becomes an empty array.
    Json::Value out(Json::objectValue);
    for (const FilterTable& table : ConfigFilterTables()) {
        Json::Value rows(Json::arrayValue);
        for (const Json::Value& row : source[table.name]) {
            Json::Value kept(Json::objectValue);
            for (const std::string& member : row.getMemberNames())
                if (std::find(table.dropped.begin(), table.dropped.end(), member) ==
                    table.dropped.end())
                    kept[member] = row[member];
            rows.append(kept);
        }
        out[table.name] = rows;
    }
    return out;
}

// The first-match walk the lookups must agree with.
int FirstMatch(const Json::Value& rows, const std::string& member, const std::string& id) {
    // Only string members match, so a row whose id is the number 10202 is never found by the text
    // 10202; -1 means no row matches.
    for (Json::ArrayIndex i = 0; i < rows.size(); ++i)
        if (rows[i][member].isString() && rows[i][member].asString() == id) return int(i);
    return -1;
}

// Reserves the padding past the text's end, as every fast build in these tests does.
std::unique_ptr<ConfigData> BuildFast(std::string text) {
    text.reserve(text.size() + kConfigTextPadding);
    return BuildConfigFast(text);
}

}  // namespace

// kConfigFilterText must already be compact, so parsing it and writing it again gives the same
// bytes. The list below fixes both the order of the tables and the dropped members of each.
TEST(ConfigFilter, IsCompactInTheTablesOrderWithZeroValues) {
    // The text reads back to itself: no blanks, members in order, values 0.
    EXPECT_EQ(JsonCompact(ParseJson(kConfigFilterText)), kConfigFilterText);
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"battle.BattleEnemyConfig", {}},
        {"battle.BattleInfoConfig", {}},
        {"battle.BattlePointConfig", {"battleReportPath"}},
        {"battle.CampaignConfig", {"bgImage", "iconPath", "titlePath"}},
        {"bushido.BushidoMapConfig", {"namePath", "swfIcon"}},
        {"bushido.BushidoPointConfig", {"tollgateIcon"}},
        {"chat.Post", {}},
        {"chop.ChopBattleConfig", {"battleBg", "pointBg"}},
        {"common.ConfigValue", {}},
        {"corps.BossLimit", {"bossImage", "descImage"}},
        {"equip.EquipConfig",
         {"additionalAll", "additionalCount", "dragonHole", "holeCost", "initAdditions",
          "laderFemaleModel", "laderMaleModel", "materials", "warriorFemaleModel",
          "warriorMaleModel", "wiseFemaleModel", "wiseMaleModel"}},
        {"fight.BattleBreak", {}},
        {"fight.BuffEffect", {"icon", "smallIcon"}},
        {"fight.Enemy",
         {"attack", "defense", "effects", "hp", "level", "rates", "shield", "skill", "tacticses"}},
        {"fight.SkillConfig", {"effects"}},
        {"guard.GuardConf", {"battlePath", "namePath", "titleImagePaht"}},
        {"hero.BaseHero", {"description", "initGrow", "initRates", "skills"}},
        {"killHero.KillHeroPoint", {"tollgateIcon"}},
        {"killHero.KillHeroStage", {"image", "titlePath"}},
        {"map.WorldMap", {"bgMusic", "weather"}},
        {"pack.ItemConfig", {"desc", "functionDesc", "image"}},
        {"player.LevelConfig", {}},
        {"position.positionMap", {"bgImagePath", "titlePath"}},
        {"riding.PetImage",
         {"desc", "funDesc", "headPic", "image", "monsterLink", "monsterRate", "petName", "pic"}},
        {"riding.RidingLevelConfig", {"fixeds"}},
        {"task.TaskConfig", {"finishNpcId", "guide", "request", "reward", "startNpcId", "talk"}},
        {"team.Teamhouse", {"houseIcon", "icon", "nameIcon"}},
        {"treasure.BaseTreasure", {"pic"}},
    };
    const auto& tables = ConfigFilterTables();
    // Adding a table to the filter, or removing one, changes this count before any names are
    // compared in order.
    ASSERT_EQ(tables.size(), expected.size());
    for (size_t i = 0; i < tables.size(); ++i) {
        EXPECT_EQ(tables[i].name, expected[i].first);
        EXPECT_EQ(tables[i].dropped, expected[i].second) << tables[i].name;
    }
}

// The fast build and the build from a parsed document must both agree with the hand filter. Rows
// are compared as JSON values, so a check fails if an integer is kept as a real or a dropped
// member is left in.
TEST(ConfigBuild, FastReaderKeepsExactlyWhatTheFilterKeeps) {
    const Json::Value source = ParseJson(test::SmallGameData());
    const Json::Value expected = FilteredByHand(source);
    const auto fast = BuildFast(test::SmallGameData());
    const auto reference = BuildConfigFromJson(source);
    ASSERT_TRUE(fast && reference);
    ASSERT_EQ(fast->Tables().size(), ConfigFilterTables().size());
    for (const ConfigTable& table : fast->Tables()) {
        SCOPED_TRACE(table.Name());
        const Json::Value& rows = expected[table.Name()];
        ASSERT_EQ(table.RowCount(), rows.size());
        const ConfigTable& other = *reference->Table(table.Name());
        for (uint32_t r = 0; r < table.RowCount(); ++r) {
            // Same members, same values, same kinds of numbers.
            ASSERT_EQ(table.Row(r), rows[r]) << table.RowText(r);
            ASSERT_EQ(other.Row(r), rows[r]) << other.RowText(r);
        }
    }
    // Tables outside the filter are not kept at all, not even as empty tables.
    EXPECT_EQ(fast->Table("npc.NpcConfig"), nullptr);
    EXPECT_EQ(fast->Table("shop.ShopConfig"), nullptr);
}

// For every kept table, lookups by each indexed member, and by name and type, must give the same
// first row as FirstMatch and then each later match in order. The ids include the empty text, an
// id never present, and 0, so misses are checked as well as hits.
TEST(ConfigBuild, IndexesAnswerAsTheFirstMatchWalk) {
    const Json::Value expected = FilteredByHand(ParseJson(test::SmallGameData()));
    const auto data = BuildFast(test::SmallGameData());
    ASSERT_TRUE(data);
    for (const ConfigTable& table : data->Tables()) {
        const Json::Value& rows = expected[table.Name()];
        std::vector<std::string> members = {"name", "type"};  // walked, not indexed
        for (std::string_view indexed : IndexedMembers(table.Name())) members.emplace_back(indexed);
        for (const std::string& member : members) {
            const bool indexed = member != "name" && member != "type";
            std::vector<std::string> ids = {"", "no such id", "0"};
            // Every key of an indexed member; a sample of the walked ones.
            for (Json::ArrayIndex r = 0; r < rows.size(); r += indexed ? 1 : 9)
                if (rows[r][member].isString()) ids.push_back(rows[r][member].asString());
            for (const std::string& id : ids) {
                const int first = FirstMatch(rows, member, id);
                const uint32_t found = table.Find(member, id);
                ASSERT_EQ(found == ConfigTable::kNone ? -1 : int(found), first)
                    << table.Name() << " " << member << " " << id;
                // Every further match, in order.
                for (uint32_t row = found; row != ConfigTable::kNone;) {
                    // FindNext from row must give the first later row whose member is the same
                    // text, found here by a plain scan from row + 1; the chain stops once both
                    // give kNone.
                    const uint32_t next = table.FindNext(member, id, row);
                    Json::ArrayIndex expectedNext = row + 1;
                    while (expectedNext < rows.size() &&
                           !(rows[expectedNext][member].isString() &&
                             rows[expectedNext][member].asString() == id))
                        ++expectedNext;
                    ASSERT_EQ(next, expectedNext < rows.size() ? expectedNext : ConfigTable::kNone);
                    row = next;
                }
            }
        }
    }
}

TEST_F(GameConfigLoad, StartsUnloadedAndAnswersNothing) {
    // Before any load, lookups answer with an empty text and a null row rather than failing.
    EXPECT_FALSE(config_.Loaded());
    EXPECT_EQ(config_.ConfigText("pack.ItemConfig", "10202"), "");
    EXPECT_TRUE(config_.ConfigRow("pack.ItemConfig", "10202").isNull());
    // A missing local.o fails the load, says so and is not created.
    std::string problem;
    EXPECT_FALSE(config_.LoadGameConfig(&problem));
    EXPECT_EQ(problem, "local.o is missing");
    EXPECT_FALSE(std::filesystem::exists(LocalData()));
    EXPECT_FALSE(config_.Loaded());
}

// Takes the calling thread's right to override file modes (root has it): the
// thread then meets a file's mode as its owner does. Other threads keep it.
bool DropFileModeOverride() {
    // Capabilities are held per thread, and the raw capget and capset calls with pid 0 act on the
    // calling thread only. CAP_DAC_OVERRIDE is below 32, so it lives in the first data word, and
    // only its effective bit is cleared. The function gives false when either call fails.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    data[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
    return ::syscall(SYS_capset, &header, data) == 0;
}

// local.o is made readable by its owner only, and the load runs on a thread without the override,
// so a writable open fails even for root. If dropping the override fails, the thread returns at
// once and writable stays true. The assertion below then fails instead of passing without a
// read-only file.
TEST_F(GameConfigLoad, AReadOnlyLocalDataLoads) {
    WriteLocalData(R"({"pack.ItemConfig":[{"id":"10202","name":"青铜剑"}]})");
    std::filesystem::permissions(LocalData(), std::filesystem::perms::owner_read);
    bool writable = true;
    bool loaded = false;
    std::string problem;
    std::thread reader([&] {
        if (!DropFileModeOverride()) return;
        const int fd = ::open(LocalData().c_str(), O_WRONLY | O_CLOEXEC);
        writable = fd >= 0;
        if (fd >= 0) ::close(fd);
        loaded = config_.LoadGameConfig(&problem);
    });
    reader.join();
    ASSERT_FALSE(writable) << "the file must be read-only for this test";
    EXPECT_TRUE(loaded) << problem;
    EXPECT_EQ(config_.ItemName("10202"), "青铜剑");
}

// ItemName takes the id as a text or as a number. KeptTextBytes lies between zero and the source's
// size, because dropped members such as desc are not kept.
TEST_F(GameConfigLoad, LoadsTheGeneratedDataSet) {
    ASSERT_TRUE(Load(test::SmallGameData()));
    EXPECT_TRUE(config_.Loaded());
    EXPECT_EQ(config_.ItemName("10008"), "小号角");
    EXPECT_EQ(config_.ItemName(10101), "10级礼包");
    EXPECT_EQ(config_.EnhanceCost("10202", 1), 152);
    // Dropped members are gone, kept ones stay.
    EXPECT_EQ(config_.ConfigText("pack.ItemConfig", "10202", "id", "desc"), "");
    EXPECT_EQ(config_.ConfigText("pack.ItemConfig", "10202", "id", "type"), "SWORD");
    EXPECT_GT(config_.KeptTextBytes(), 0u);
    EXPECT_LT(config_.KeptTextBytes(), test::SmallGameData().size());
}

// Keys compare as texts and the first string match wins: the numeric 10202 is skipped, and 文字
// comes before 第二. Values come back as text: 1.5 as 1.5, null as empty, an array as compact JSON,
// and a missing member or row as empty.
TEST_F(GameConfigLoad, KeysCompareAsTexts) {
    ASSERT_TRUE(Load(R"({"pack.ItemConfig":[
        {"id":10202,"name":"数字"},
        {"id":"10202","name":"文字"},
        {"id":"10202","name":"第二"},
        {"id":"a\"b","name":"引号"},
        {"id":"\u5f20\u8fbd","name":"\u5f20\u8fbd\ud83d\ude00"},
        {"id":"dup","name":"先","name":"后"},
        {"id":"nums","name":1.5,"price":12,"big":18446744073709551615,"on":true,"off":null,"list":[1,"二"]}
    ]})"));
    struct Case {
        const char* id;
        const char* value;
        const char* expected;
    } cases[] = {
        {"10202", "name", "文字"},  // the numeric id never matches
        {"a\"b", "name", "引号"},
        {"张辽", "name", "张辽😀"},
        {"dup", "name", "后"},  // the last member of a name counts
        {"nums", "name", "1.5"},
        {"nums", "price", "12"},
        {"nums", "big", "18446744073709551615"},
        {"nums", "on", "true"},
        {"nums", "off", ""},
        {"nums", "list", R"([1,"二"])"},
        {"nums", "missing", ""},
        {"missing", "name", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(config_.ConfigText("pack.ItemConfig", c.id, "id", c.value), c.expected) << c.id;
    // Empty member arguments mean the defaults.
    EXPECT_EQ(config_.ConfigText("pack.ItemConfig", "10202", "", ""), "文字");
    EXPECT_EQ(config_.ConfigText("no.Table", "10202"), "");
    // ConfigRow keeps the kinds of numbers: price stays an integer, and the 1.5 stored as name
    // stays a double.
    EXPECT_EQ(config_.ConfigRow("pack.ItemConfig", "nums")["price"], Json::Value(12));
    EXPECT_TRUE(config_.ConfigRow("pack.ItemConfig", "nums")["name"].isDouble());
}

// An unknown id gives the table's first row. An empty table, or one the source lacks, gives null.
TEST_F(GameConfigLoad, RowFallsBackToTheFirstRow) {
    ASSERT_TRUE(Load(
        R"({"hero.BaseHero":[{"id":"1","name":"甲"},{"id":"2","name":"乙"}],"chat.Post":[]})"));
    EXPECT_EQ(config_.ConfigRow("hero.BaseHero", "2")["name"], "乙");
    EXPECT_EQ(config_.ConfigRow("hero.BaseHero", "9")["name"], "甲");
    // The id may be given as a number; the empty member argument means the default key.
    EXPECT_EQ(config_.ConfigRow("hero.BaseHero", 2, "")["name"], "乙");
    EXPECT_TRUE(config_.ConfigRow("chat.Post", "1").isNull());
    EXPECT_TRUE(config_.ConfigRow("player.LevelConfig", "1").isNull());  // missing in the source
    EXPECT_EQ(config_.ConfigText("hero.BaseHero", "9"), "");             // texts do not fall back
}

TEST_F(GameConfigLoad, OddShapesOfTheSource) {
    // A table named twice keeps its last rows; a table that is not an array
    // has no rows; a row that is not an object keeps no members.
    ASSERT_TRUE(Load(R"({"hero.BaseHero":[{"id":"1","name":"旧"}],"chat.Post":{"id":"1"},
                         "fight.Enemy":[7,null,{"id":"E","name":"敌","hp":3}],
                         "hero.BaseHero":[{"id":"1","name":"新"}]})"));
    EXPECT_EQ(config_.HeroName("1"), "新");
    EXPECT_TRUE(config_.ConfigRow("chat.Post", "1").isNull());
    // The row 7 still counts as fight.Enemy's first row, so the fallback for an unknown id gives
    // it as an empty object rather than null.
    EXPECT_EQ(config_.ConfigRow("fight.Enemy", "x"), Json::Value(Json::objectValue));
    EXPECT_EQ(config_.EnemyName("E"), "敌");
    // hp is among fight.Enemy's dropped members, so even a row found by its id lacks it.
    EXPECT_FALSE(config_.ConfigRow("fight.Enemy", "E").isMember("hp"));
}

// The fast reader refuses this text, yet the load succeeds, so the load goes on with the program's
// JSON reader; the filter still applies there, since desc is dropped.
TEST_F(GameConfigLoad, TextTheFastReaderRefusesStillLoadsLikeTheJsonReader) {
    // Comments and trailing text are accepted by the program's JSON reader.
    ASSERT_TRUE(
        Load("{/* note */\"pack.ItemConfig\":[{\"id\":\"1\",\"name\":\"甲\",\"desc\":\"x\"}]} "
             "trailing"));
    EXPECT_EQ(config_.ItemName("1"), "甲");
    EXPECT_FALSE(config_.ItemRow("1").isMember("desc"));
}

// Every failing load must leave the loaded tables and the loaded flag as they were, and must not
// call the loaded handler. Only the final good load replaces the sword's name and calls the
// handler, once.
TEST_F(GameConfigLoad, BrokenLaterLoadKeepsTheEarlierTables) {
    ASSERT_TRUE(Load(R"({"pack.ItemConfig":[{"id":"10202","name":"青铜剑"}]})"));
    int handled = 0;
    config_.SetLoadedHandler([&] { ++handled; });
    const std::string json = R"({"pack.ItemConfig":[{"id":"10202","name":"新剑"}]})";
    const std::string stream = test::Deflate(json);
    const std::string inflate = "local.o does not inflate";
    const std::string noObject = "local.o holds no JSON object";
    struct Case {
        const char* what;
        std::string bytes;
        std::string problem;  // how the failed load starts its report
    } cases[] = {
        {"empty file", "", "local.o is empty"},
        {"not zlib", "not a zlib stream at all", inflate},
        {"stream cut short", stream.substr(0, stream.size() / 2), inflate},
        {"not JSON", test::Deflate("{\"pack.ItemConfig\":[{\"id\":"), noObject},
        {"JSON that is not an object", test::Deflate("[1,2,3]"), noObject},
        {"empty text", test::Deflate(""), noObject},
    };
    for (const Case& c : cases) {
        WriteRawLocalData(c.bytes);
        std::string problem;
        EXPECT_FALSE(config_.LoadGameConfig(&problem)) << c.what;
        // rfind at position 0 checks that the problem starts with the expected words, since the
        // report may go on past them.
        EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << c.what << ": " << problem;
        EXPECT_TRUE(config_.Loaded());
        EXPECT_EQ(config_.ItemName("10202"), "青铜剑") << c.what;
    }
    // Something else in local.o's place.
    std::filesystem::remove(LocalData());
    std::filesystem::create_directory(LocalData());
    std::string problem;
    EXPECT_FALSE(config_.LoadGameConfig(&problem));
    EXPECT_EQ(problem, "local.o is not a regular file");
    std::filesystem::remove(LocalData());
    // A FIFO in local.o's place must be refused by its type, because opening it to read would wait
    // for a writer that never comes.
    ASSERT_EQ(::mkfifo(LocalData().c_str(), 0600), 0);
    EXPECT_FALSE(config_.LoadGameConfig(&problem)) << "a pipe nobody writes is not waited for";
    EXPECT_EQ(problem, "local.o is not a regular file");
    std::filesystem::remove(LocalData());
    // None of the eight failed loads called the handler.
    EXPECT_EQ(handled, 0);
    ASSERT_TRUE(Load(json));
    EXPECT_EQ(config_.ItemName("10202"), "新剑");
    EXPECT_EQ(handled, 1);
}

// A hero row whose member "deep" nests `levels` arrays around the number 7.
std::string DeepRow(int levels) {
    // DeepRow(2) gives {"id":"1","name":"深","deep":[[7]]}.
    return R"({"id":"1","name":"深","deep":)" + std::string(size_t(levels), '[') + "7" +
           std::string(size_t(levels), ']') + "}";
}

// The root object, table array and row object come before the row's own arrays, so deepest gives
// kJsonDepthLimit - 1 containers in all. The empty lead leaves the text to the fast reader. The
// comment lead makes the fast reader refuse it, so the same depths are also checked on the JSON
// reader's path.
TEST_F(GameConfigLoad, BothReadersTakeRowsNestedUpToTheDepthLimitAndRefuseDeeperOnes) {
    // Root object, table array and row object come before the row's own arrays.
    const int deepest = kJsonDepthLimit - 4;
    for (const char* lead : {"", "/* the fast reader refuses comments */"}) {
        const std::string table = std::string("{") + lead + R"("hero.BaseHero":[)";
        ASSERT_TRUE(Load(table + DeepRow(deepest) + "]}")) << lead;
        const Json::Value row = config_.HeroRow("1");
        const Json::Value* at = &row["deep"];
        // Walks down the first element of each array; a row cut short stops the walk early, and
        // the comparison with 7 then fails.
        for (int level = 0; level < deepest && at->isArray(); ++level) at = &(*at)[0];
        EXPECT_EQ(*at, Json::Value(7)) << lead;

        // Deeper rows are refused at load, within the fast reader's own
        // default depth as well as beyond it; the lookups answer from the
        // tables before.
        for (int levels : {deepest + 1, deepest + 14, deepest + 30}) {
            // Row 2 comes first so that HeroName("2") would show a half-taken load. After the
            // refusal it stays empty, because the earlier table holds only row 1.
            WriteLocalData(table + R"({"id":"2","name":"浅"},)" + DeepRow(levels) + "]}");
            std::string problem;
            EXPECT_FALSE(config_.LoadGameConfig(&problem)) << lead << levels;
            // The exact depth report is checked only on the fast reader's path, where the lead is
            // empty.
            if (*lead == 0) {
                EXPECT_EQ(problem, "local.o nests deeper than " + std::to_string(kJsonDepthLimit) +
                                       " levels");
            }
            // Reading back the kept row 1, nested to the full depth, must not throw.
            EXPECT_NO_THROW(config_.HeroRow("1")) << lead << levels;
            EXPECT_EQ(config_.HeroName("2"), "") << lead << levels;
        }
    }
}

TEST_F(GameConfigLoad, FileLargerThanTheReservationGrowsTheBuffer) {
    // Text that hardly compresses, in a dropped member, makes a large local.o.
    std::string json = R"({"pack.ItemConfig":[{"id":"1","name":"大","desc":")";
    // A 64-bit linear congruential generator fills a dropped member, and its upper bits pick one
    // of 64 characters. The text then compresses too little for local.o to fit in
    // kLocalDataReserve, so the load has to grow its buffer.
    uint64_t state = 1;
    const std::string_view alphabet =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+-";
    // The JSON grows to one and a half times the reservation; the assertion after writing checks
    // that the compressed file is still larger than the reservation.
    while (json.size() < GameConfig::kLocalDataReserve * 3 / 2) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        json += alphabet[(state >> 33) % alphabet.size()];
    }
    json += R"("}]})";
    WriteLocalData(json);
    ASSERT_GT(std::filesystem::file_size(LocalData()), GameConfig::kLocalDataReserve);
    ASSERT_TRUE(config_.LoadGameConfig());
    EXPECT_EQ(config_.ItemName("1"), "大");
}

// Three threads look up two items nonstop while the same data is loaded five more times. Any
// lookup that sees missing or partly built tables counts as wrong, and none may.
TEST_F(GameConfigLoad, LookupsGoOnWhileTheTablesAreReplaced) {
    ASSERT_TRUE(Load(test::SmallGameData()));
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&] {
            while (!stop)
                if (config_.ItemName("10008") != "小号角" ||
                    config_.ItemRow("10202")["name"] != "青铜剑")
                    ++wrong;
        });
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(config_.LoadGameConfig());
    // stop is atomic, so every reader sees it and leaves its loop before being joined.
    stop = true;
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(wrong, 0);
}

// FindMember looks only at top-level members and gives the value's raw text. The ids inside a and
// b are passed over, and the quote and brace inside the string s do not end the row early. It
// gives nullopt for a member found only nested, or when the text is not an object.
TEST(RowText, FindsMembersPastNestedValues) {
    const std::string row = R"({"a":{"id":"x","b":[1,{"id":"y"}]},"s":"q\"}","id":"z","n":-1.5e3})";
    EXPECT_EQ(rowtext::FindMember(row, "id"), std::optional<std::string_view>("\"z\""));
    EXPECT_EQ(rowtext::FindMember(row, "n"), std::optional<std::string_view>("-1.5e3"));
    EXPECT_EQ(rowtext::FindMember(row, "b"), std::nullopt);
    EXPECT_EQ(rowtext::FindMember("[1]", "id"), std::nullopt);
    EXPECT_EQ(rowtext::UnescapeString(R"("\u0041\n\\\/\ud83d\ude00")"), "A\n\\/😀");
    // ValueAsText writes a real in the same form the kept rows use, so -1.5e3 becomes -1500.0.
    EXPECT_EQ(rowtext::ValueAsText("-1.5e3"), "-1500.0");
    std::string quoted;
    rowtext::AppendQuoted(quoted, std::string("a\"\\\x01张", 7));
    EXPECT_EQ(quoted, "\"a\\\"\\\\\\u0001张\"");
}
