/*
 * Checks small protocol helpers, each against a table of inputs: formatting and parsing of
 * module_action command codes, lenient integer reads from parsed JSON, the JSON writers and
 * parser, conversion between UTF-8 and the ANSI code page, and the push filter that decides which
 * module/action pairs pass. Each failing case reports its input next to the expectation.
 */
#include "protocol/CommandCode.h"

#include <gtest/gtest.h>

#include "protocol/Json.h"
#include "protocol/PushFilter.h"
#include "protocol/TextCodec.h"

using namespace wz3;

TEST(CommandCode, FormatAndParse) {
    EXPECT_EQ(FormatCode(22, 1), "22_1");
    EXPECT_EQ(FormatCode(32, -4), "32_-4");
    struct Case {
        const char* text;
        CommandCode code;
    };
    // Parsing takes the leading digits of each part and stops at the first non-digit, so "12x_3y"
    // gives 12 and 3. A lone number is the action, with module 0. Text after a second underscore
    // is ignored, '+' is not taken as a sign, and values past int32 clamp to INT32_MAX or
    // INT32_MIN.
    for (const Case& c :
         {Case{"22_1", {22, 1}}, Case{"10_-1", {10, -1}}, Case{"22", {0, 22}}, Case{"", {0, 0}},
          Case{"abc_def", {0, 0}}, Case{"12x_3y", {12, 3}}, Case{"-_-", {0, 0}},
          Case{"5_1_2", {5, 1}}, Case{"+3_4", {0, 4}}, Case{"1_99999999999", {1, INT32_MAX}},
          Case{"1_-99999999999", {1, INT32_MIN}}}) {
        EXPECT_EQ(ParseCode(c.text), c.code) << c.text;
    }
}

TEST(Json, LenientIntegers) {
    struct Case {
        const char* json;
        int32_t value;
    };
    // AsInt truncates doubles toward zero (3.9 to 3, -3.9 to -3) and maps booleans to 1 and 0. It
    // gives 0 for strings, null, arrays and objects, and clamps out-of-range numbers to the int32
    // bounds.
    for (const Case& c :
         {Case{"5", 5}, Case{"-12", -12}, Case{"3.9", 3}, Case{"-3.9", -3}, Case{"true", 1},
          Case{"false", 0}, Case{"\"12\"", 0}, Case{"null", 0}, Case{"[1]", 0}, Case{"{}", 0},
          Case{"1e20", INT32_MAX}, Case{"4294967296", INT32_MAX}, Case{"-4294967296", INT32_MIN}}) {
        EXPECT_EQ(AsInt(ParseJson(c.json)), c.value) << c.json;
    }
    EXPECT_EQ(AsInt64(ParseJson("1700000000123")), 1700000000123);
    // Indexing a missing member yields null, which reads as 0.
    EXPECT_EQ(AsInt(ParseJson(R"({"a":1})")["missing"]), 0);
}

TEST(Json, WritersKeepChineseText) {
    Json::Value v;
    v["name"] = "张辽";
    EXPECT_EQ(JsonCompact(v), "{\"name\":\"张辽\"}");
    EXPECT_NE(JsonStyled(v).find("\n"), std::string::npos);
    EXPECT_TRUE(ParseJson("{not json").isNull());
    // Malformed and overly deep input both parse to null instead of throwing.
    EXPECT_TRUE(ParseJson(std::string(100000, '[')).isNull());  // too deep: refused, no throw
    EXPECT_EQ(ParseJson(R"({"n":"\u5f20"})")["n"].asString(), "张");
}

TEST(TextCodec, GbkRoundTrip) {
    const std::string utf8 = "南蛮入侵 ok";
    const std::string gbk = Utf8ToAnsi(utf8);
    EXPECT_EQ(gbk, "\xC4\xCF\xC2\xF9\xC8\xEB\xC7\xD6 ok");
    EXPECT_EQ(AnsiToUtf8(gbk), utf8);
    EXPECT_EQ(AnsiToUtf8(""), "");
    // Bytes that are not valid UTF-8 make the whole conversion empty, not partial.
    EXPECT_EQ(Utf8ToAnsi("\xFF\xFE broken"), "");  // not UTF-8: empty text
    std::string longText(100000, 'a');
    longText += "张";
    EXPECT_EQ(AnsiToUtf8(Utf8ToAnsi(longText)), longText);
}

TEST(PushFilter, DefaultTable) {
    PushFilter filter;
    struct Case {
        int32_t module, action;
        bool passes, passesTraced;
    };
    // A negative action passes only where the table allows it for its module, and with tracing on
    // every case here passes.
    for (const Case& c :
         {Case{32, -7, false, true}, Case{32, -8, true, true}, Case{5, -1, false, true},
          Case{9, -1, true, true}, Case{30, -11, true, true}, Case{30, -1, false, true},
          Case{5, 3, true, true}, Case{200, 0, true, true}, Case{68, -2, true, true},
          Case{0, -1, true, true}}) {
        EXPECT_EQ(filter.Passes(c.module, c.action, false), c.passes)
            << c.module << "_" << c.action;
        EXPECT_EQ(filter.Passes(c.module, c.action, true), c.passesTraced);
    }
}

TEST(PushFilter, BuiltFromItsText) {
    // The text maps each module, keyed as it prints, to the negative actions that pass. Only
    // numeric elements equal to the action count, so the text "-3" lets nothing through.
    PushFilter filter(R"({"7":[-2,"-3",-4.5],"8":5,"08":[-1]})");
    EXPECT_TRUE(filter.Passes(7, -2, false));
    EXPECT_FALSE(filter.Passes(7, -3, false));  // a text element never equals an action
    EXPECT_FALSE(filter.Passes(8, -1, false));  // "08" is not how module 8 prints
    // A bare number is no list: module 8 lets -5 through no more than -1.
    EXPECT_FALSE(filter.Passes(8, 5 - 10, false));
    // Text that is not JSON leaves no allowed negative actions, while positive ones still pass.
    PushFilter broken("not json");
    EXPECT_FALSE(broken.Passes(0, -1, false));
    EXPECT_TRUE(broken.Passes(0, 1, false));
}
