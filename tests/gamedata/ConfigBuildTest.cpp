// The fast reader's rows, byte for byte, and the texts it refuses: whatever
// it skips (dropped tables, dropped members, rows that are not objects) is
// checked as closely as what it keeps, so a broken or too deeply nested
// local.o is never taken in part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameDataFiles.h"
#include "gamedata/ConfigTables.h"
#include "gamedata/RowScan.h"
#include "gamedata/RowText.h"
#include "protocol/Json.h"

using namespace wz3;

namespace {

// The outcome of one fast build: refused is set when BuildConfigFast gives no data, tooDeep is
// whatever the build reported through its out parameter, and rows holds the item table's rows in
// row order, empty when the build is refused.
struct Built {
    bool refused = false;
    bool tooDeep = false;
    std::vector<std::string> rows;  // the item table's rows as kept text
};

// Takes the text by value so that it can reserve kConfigTextPadding bytes of capacity past its end
// before the fast build, as every fast build in these tests does; the text's contents and size
// stay as given.
Built BuildItems(std::string text) {
    text.reserve(text.size() + kConfigTextPadding);
    Built built;
    const std::unique_ptr<ConfigData> data = BuildConfigFast(text, &built.tooDeep);
    built.refused = !data;
    if (data) {
        // Every document these tests expect to be accepted names pack.ItemConfig, so the table is
        // looked up directly and its rows are copied in order.
        const ConfigTable& items = *data->Table("pack.ItemConfig");
        for (uint32_t row = 0; row < items.RowCount(); ++row)
            built.rows.emplace_back(items.RowText(row));
    }
    return built;
}

// A document whose item table holds `rows` and whose dropped table holds `other`.
std::string Document(const std::string& rows, const std::string& other = "[]") {
    // npc.NpcConfig is not among the kept tables, so other exercises what the build skips; for
    // example the row {"id":"1"} gives {"npc.NpcConfig":[],"pack.ItemConfig":[{"id":"1"}]}.
    return R"({"npc.NpcConfig":)" + other + R"(,"pack.ItemConfig":[)" + rows + "]}";
}

// Wraps the number 1 in the given count of arrays: Nested(3) is [[[1]]], and Nested(0) is the bare
// 1.
std::string Nested(int levels) {
    return std::string(size_t(levels), '[') + "1" + std::string(size_t(levels), ']');
}

}  // namespace

// Each case gives one or more item rows and the exact compact text kept for them. Members the
// filter drops, such as desc and image, vanish, and blanks go. Escapes are rewritten, integers
// keep their digits, and reals are written with a fraction or an exponent, so 1e2 becomes 100.0.
TEST(ConfigBuild, RowsAreWrittenAsTheCompactTextTheJsonReaderReadsBack) {
    const struct Case {
        const char* what;
        std::string row;
        std::string kept;
    } cases[] = {
        {"plain members in order, dropped ones left out",
         R"({"id":"1","desc":"gone","name":"剑","image":"x.png","quality":6})",
         R"({"id":"1","name":"剑","quality":6})"},
        {"blanks between tokens",
         " {\n \"id\" : \"2\" ,\t\"a\" : [ 1 , { \"b\" : null } ] , \"t\" : true , \"f\" : false "
         "}\r\n",
         R"({"id":"2","a":[1,{"b":null}],"t":true,"f":false})"},
        {"escapes only where JSON needs them",
         R"({"id":"3","name":"a\"b\\c\/d\u00e9\n\u0001\ud83d\ude00\t"})",
         "{\"id\":\"3\",\"name\":\"a\\\"b\\\\c/d\xC3\xA9\\u000a\\u0001\xF0\x9F\x98\x80\\u0009\"}"},
        {"escapes the quick scan reads itself",
         R"({"id":"3b","name":"a\"b\\c\/d\u00e9\n\u0001\u0000\t","n\u0061me2":{"\u0062":"\r"}})",
         R"({"id":"3b","name":"a\"b\\c/dé\u000a\u0001\u0000\u0009","name2":{"b":"\u000d"}})"},
        {"escaped member names", R"({"i\u0064":"4","de\u0073c":"dropped by its text","n\"m":1})",
         R"({"id":"4","n\"m":1})"},
        {"integers of every size",
         R"({"id":"5","n":[0,-1,123456789012345678,9223372036854775807,-9223372036854775808,18446744073709551615]})",
         R"({"id":"5","n":[0,-1,123456789012345678,9223372036854775807,-9223372036854775808,18446744073709551615]})"},
        {"reals with the shortest digits",
         R"({"id":"6","n":[1.5,1e2,1E-2,0.10,-0.0,0.0,0e5,2.50e1,1e300,1e-300]})",
         R"({"id":"6","n":[1.5,100.0,0.01,0.1,-0.0,0.0,0.0,25.0,1e+300,1e-300]})"},
        {"-0 an integer, a real too small for a double zero", R"({"id":"6","n":[-0,1e-400]})",
         R"({"id":"6","n":[0,0.0]})"},
        {"empty values", R"({"id":"7","a":{},"b":[],"c":""})",
         R"({"id":"7","a":{},"b":[],"c":""})"},
        {"rows that are not objects keep no members", R"(7,null,"s",[1,{"id":"8"}])",
         "{}\n{}\n{}\n{}"},
        {"plain rows beside rows with escapes",
         R"({"id":"9","n":0.5},{"id":"1\u0030","n":[[1]]},{"id":"11","desc":"\t"})",
         "{\"id\":\"9\",\"n\":0.5}\n{\"id\":\"10\",\"n\":[[1]]}\n{\"id\":\"11\"}"},
    };
    // Plain text goes through a quick scan; a surrogate escape anywhere, even
    // in a dropped table, sends the whole text the long way. Both write the
    // same.
    for (const std::string& other : {std::string("[]"), std::string(R"(["\ud83d\ude00"])")}) {
        // The cases run once for each value of other, so each one is checked through both the
        // quick scan and the long way.
        for (const Case& c : cases) {
            const Built built = BuildItems(Document(c.row, other));
            ASSERT_FALSE(built.refused) << c.what << other;
            std::string kept;
            // Rows are joined with newlines, so the non-object case, which yields four rows, reads
            // as {} four times.
            for (const std::string& row : built.rows) kept += (kept.empty() ? "" : "\n") + row;
            EXPECT_EQ(kept, c.kept) << c.what << other;
            // The JSON reader takes each kept row back.
            for (const std::string& row : built.rows) EXPECT_TRUE(ParseJson(row).isObject()) << row;
        }
    }
}

// Builds the generated data set twice. The text as it is holds no backslash and takes the quick
// scan. The copy with a dropped table holding a surrogate escape is forced the long way. The two
// results must match table by table, row by row and in every id lookup.
TEST(ConfigBuild, TheQuickScanAndTheLongWayKeepTheSameDataSet) {
    std::string plain = test::SmallGameData();
    ASSERT_EQ(plain.find('\\'), std::string::npos) << "the generated data has no escapes";
    std::string escaped = plain;
    // The extra table goes right after the document's opening brace. Its name is not a kept table,
    // so it adds nothing to the result, and the memory sizes below can be compared as equal.
    escaped.insert(escaped.find('{') + 1, R"("npc.Escaped":["\ud83d\ude00"],)");
    plain.reserve(plain.size() + kConfigTextPadding);
    escaped.reserve(escaped.size() + kConfigTextPadding);
    const auto quick = BuildConfigFast(plain);
    const auto full = BuildConfigFast(escaped);
    ASSERT_TRUE(quick && full);
    EXPECT_EQ(quick->MemoryBytes(), full->MemoryBytes());
    for (const ConfigTable& table : quick->Tables()) {
        const ConfigTable& other = *full->Table(table.Name());
        ASSERT_EQ(table.RowCount(), other.RowCount()) << table.Name();
        for (uint32_t row = 0; row < table.RowCount(); ++row) {
            ASSERT_EQ(table.RowText(row), other.RowText(row)) << table.Name();
            // A row without an id gives an empty optional, and the lookup below then uses the
            // empty value text; both builds must still agree on it.
            const std::string id =
                rowtext::ValueAsText(rowtext::FindMember(table.RowText(row), "id").value_or(""));
            ASSERT_EQ(table.Find("id", id), other.Find("id", id)) << table.Name() << " " << id;
        }
    }
}

// EndOfString starts at the opening quote at index 0 and gives the index just past the closing
// quote; for "a\"b" tail, the quoted text spans six bytes, so the end is 6. Surrogate escapes,
// unknown or short escapes, raw control bytes and unclosed texts give npos, which leaves the text
// to the full reader.
TEST(ConfigBuild, TheQuickScanReadsEscapesButLeavesSurrogatesAndFaultsToTheFullReader) {
    constexpr size_t kLeft = std::string_view::npos;
    const struct Case {
        std::string text;
        std::string unescaped;  // unread when left
        size_t end;
    } cases[] = {
        {R"("a\"b" tail)", "a\"b", 6},
        {R"("\\\/\b\f\n\r\t")", "\\/\b\f\n\r\t", 16},
        {R"("\u0041\u00e9\u7532\uFFFF")", "Aé甲\xEF\xBF\xBF", 26},
        {std::string(R"("\u0000")"), std::string(1, '\0'), 8},
        {R"("\ud83d\ude00")", "", kLeft},
        {R"("\udc00")", "", kLeft},
        {R"("\x")", "", kLeft},
        {R"("\u12")", "", kLeft},
        {R"("\u12g4")", "", kLeft},
        {"\"a\\", "", kLeft},
        {"\"raw\ttab\"", "", kLeft},
        {"\"never closed", "", kLeft},
    };
    for (const Case& c : cases) {
        std::string unescaped;
        // Each case runs with and without an output string; the null output must give the same
        // end, so the scan works even when nothing is unescaped.
        EXPECT_EQ(rowscan::EndOfString(c.text, 0, &unescaped), c.end) << c.text;
        if (c.end != kLeft) EXPECT_EQ(unescaped, c.unescaped) << c.text;
        EXPECT_EQ(rowscan::EndOfString(c.text, 0, nullptr), c.end) << c.text;
    }
}

// EndOfPlainString accepts only texts with no escape and no control byte. Lead holds the quote and
// at letters, so in the first case the closing quote sits at at + 1 and the end is at + 2. The
// UTF-8 bytes, 0x7f and the space count as plain, so the quote after them sits at at + 6 and the
// end is at + 7.
TEST(ConfigBuild, PlainTextsEndAtTheirQuoteAndAnythingElseIsLeftToTheFullReader) {
    // The special byte at every place of the first words of eight.
    for (size_t at = 0; at < 20; ++at) {
        const std::string lead = "\"" + std::string(at, 'a');
        const struct Case {
            std::string text;
            size_t end;
        } cases[] = {
            {lead + "\"tail\"", at + 2},
            {lead + "\\\"\"", std::string_view::npos},
            {lead + "\x01\"", std::string_view::npos},
            {lead + "\x1f\"", std::string_view::npos},
            {lead + "\t\"", std::string_view::npos},
            {lead + "\xe5\x89\x91\x7f \"", at + 7},
            {lead, std::string_view::npos},
        };
        for (const Case& c : cases)
            EXPECT_EQ(rowscan::EndOfPlainString(c.text, 0), c.end) << at << " " << c.text;
    }
}

TEST(ConfigBuild, KeysWrittenWithEscapesAreFoundByTheirText) {
    std::string text = Document(R"({"i\u0064":"\u7532","name":"x"},{"id":"2"})");
    text.reserve(text.size() + kConfigTextPadding);
    const auto data = BuildConfigFast(text);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->Table("pack.ItemConfig")->Find("id", "甲"), 0u);
    EXPECT_EQ(data->Table("pack.ItemConfig")->Find("id", "2"), 1u);
}

// Each fault is placed four ways: as a kept member's value, as the dropped desc member, inside the
// dropped npc.NpcConfig table, and as a whole row. All four must be refused, and none may be
// reported as too deep, since the refusal comes from syntax alone.
TEST(ConfigBuild, TextTheFastReaderCannotTakeIsRefusedWhereverItStands) {
    // Each fault in a kept row, in a dropped member and in a dropped table.
    // (An integer beyond 64 bits is no fault: the JSON reader takes it.)
    const std::vector<std::pair<const char*, std::string>> faults = {
        {"unknown escape", R"("\x")"},
        {"lone surrogate escape", R"("\ud800")"},
        {"short unicode escape", R"("\u12")"},
        {"raw tab in a text", "\"a\tb\""},
        {"invalid UTF-8", "\"\xff\xfe\""},
        {"leading zero", "01"},
        {"bare minus", "-"},
        {"dot without digits", "1."},
        {"number with a tail", "12a"},
        {"misspelt true", "tru"},
        {"misspelt null", "nul"},
        {"bare word", "yes"},
        {"array without commas", "[1 2]"},
        {"object without a colon", R"({"a" 1})"},
        {"object without commas", R"({"a":1 "b":2})"},
        {"object key that is no text", "{1:2}"},
        {"mismatched brackets", "[1}"},
        {"trailing comma", "[1,]"},
        {"integer beyond 64 bits", "18446744073709551616"},
    };
    for (const auto& [what, value] : faults) {
        const std::string places[] = {
            Document(R"({"id":"1","name":)" + value + "}"),
            Document(R"({"id":"1","desc":)" + value + "}"),
            Document(R"({"id":"1"})", "[{\"a\":" + value + "}]"),
            Document(value),
        };
        for (const std::string& text : places) {
            const Built built = BuildItems(text);
            EXPECT_TRUE(built.refused) << what << ": " << text;
            EXPECT_FALSE(built.tooDeep) << what << ": " << text;
        }
    }
    // These faults belong to the whole document rather than to one value. For the comment case,
    // Document("").substr(1) removes the document's opening brace, so the comment follows the
    // brace put back in front.
    const std::vector<std::pair<const char*, std::string>> documents = {
        {"cut short", R"({"pack.ItemConfig":[{"id":)"},
        {"an extra closing bracket", Document(R"({"id":"1"})") + "}"},
        {"text after the object", Document(R"({"id":"1"})") + " x"},
        {"a comment", "{/* c */" + Document("").substr(1)},
        {"not an object", "[1,2]"},
        {"nothing", ""},
    };
    for (const auto& [what, text] : documents) EXPECT_TRUE(BuildItems(text).refused) << what;
}

// Each place wraps the number in levels + 2 containers in all. For the kept member, the root
// object, the table array and the row object come before levels - 1 arrays. At deepest that makes
// kJsonDepthLimit - 1 containers, which must be taken; one more level, or twenty more, must be
// refused and flagged as too deep.
TEST(ConfigBuild, NestingDeeperThanTheLimitIsRefusedWhereverItStands) {
    // Root object and table array come first; a row's member is one deeper.
    const int deepest = kJsonDepthLimit - 3;
    const struct Place {
        const char* what;
        std::string (*text)(int levels);
    } places[] = {
        {"kept member",
         [](int n) { return Document(R"({"id":"1","name":)" + Nested(n - 1) + "}"); }},
        {"dropped member",
         [](int n) { return Document(R"({"id":"1","desc":)" + Nested(n - 1) + "}"); }},
        {"row", [](int n) { return Document(Nested(n)); }},
        {"dropped table", [](int n) { return Document("", "[" + Nested(n) + "]"); }},
    };
    for (const Place& place : places) {
        const Built taken = BuildItems(place.text(deepest));
        EXPECT_FALSE(taken.refused) << place.what;
        for (int levels : {deepest + 1, deepest + 20}) {
            const Built built = BuildItems(place.text(levels));
            EXPECT_TRUE(built.refused && built.tooDeep) << place.what << " " << levels;
        }
    }
}
