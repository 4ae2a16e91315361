// The fast reader's rows, byte for byte, and the texts it refuses: whatever
// it skips (dropped tables, dropped members, rows that are not objects) is
// checked as closely as what it keeps, so a broken or too deeply nested
// local.o is never taken in part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/ConfigTables.h"
#include "protocol/Json.h"

using namespace wz3;

namespace {

struct Built {
    bool refused = false;
    bool tooDeep = false;
    std::vector<std::string> rows;  // the item table's rows as kept text
};

Built BuildItems(std::string text) {
    text.reserve(text.size() + kConfigTextPadding);
    Built built;
    const std::unique_ptr<ConfigData> data = BuildConfigFast(text, &built.tooDeep);
    built.refused = !data;
    if (data) {
        const ConfigTable& items = *data->Table("pack.ItemConfig");
        for (uint32_t row = 0; row < items.RowCount(); ++row)
            built.rows.emplace_back(items.RowText(row));
    }
    return built;
}

// A document whose item table holds `rows` and whose dropped table holds `other`.
std::string Document(const std::string& rows, const std::string& other = "[]") {
    return R"({"npc.NpcConfig":)" + other + R"(,"pack.ItemConfig":[)" + rows + "]}";
}

std::string Nested(int levels) {
    return std::string(size_t(levels), '[') + "1" + std::string(size_t(levels), ']');
}

}  // namespace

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
        {"escaped member names", R"({"i\u0064":"4","de\u0073c":"dropped by its text","n\"m":1})",
         R"({"id":"4","n\"m":1})"},
        {"integers of every size",
         R"({"id":"5","n":[0,-1,123456789012345678,9223372036854775807,-9223372036854775808,18446744073709551615]})",
         R"({"id":"5","n":[0,-1,123456789012345678,9223372036854775807,-9223372036854775808,18446744073709551615]})"},
        {"reals with the shortest digits (and -0 an integer)",
         R"({"id":"6","n":[1.5,1e2,1E-2,0.10,-0,-0.0,2.50e1,1e300]})",
         R"({"id":"6","n":[1.5,100.0,0.01,0.1,0,-0.0,25.0,1e+300]})"},
        {"empty values", R"({"id":"7","a":{},"b":[],"c":""})",
         R"({"id":"7","a":{},"b":[],"c":""})"},
        {"rows that are not objects keep no members", R"(7,null,"s",[1,{"id":"8"}])",
         "{}\n{}\n{}\n{}"},
    };
    for (const Case& c : cases) {
        const Built built = BuildItems(Document(c.row));
        ASSERT_FALSE(built.refused) << c.what;
        std::string kept;
        for (const std::string& row : built.rows) kept += (kept.empty() ? "" : "\n") + row;
        EXPECT_EQ(kept, c.kept) << c.what;
        // The JSON reader takes each kept row back.
        for (const std::string& row : built.rows) EXPECT_TRUE(ParseJson(row).isObject()) << row;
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
