/*
 * Compares AppendJsonCompact with the library's compact writer over documents with awkward values:
 * integer and double extremes, non-finite doubles, control characters, zero bytes, non-ASCII and
 * invalid UTF-8, odd keys, nesting and comments. Where the value can be written faithfully, the
 * text must also parse back to an equal document.
 */
#include "protocol/JsonCompactWriter.h"

#include "protocol/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace wz3;

namespace {

struct Case {
    const char* name;
    Json::Value value;
};

// Fails the current test when the text does not parse, so that a null result cannot stand in for
// the intended case.
Json::Value Parsed(const char* text) {
    Json::Value v = ParseJson(text);
    EXPECT_FALSE(v.isNull()) << text;
    return v;
}

// Builds a string value from a byte range so embedded zero bytes are kept; a plain char pointer
// would end at the first zero.
Json::Value Text(std::string bytes) {
    return Json::Value(bytes.data(), bytes.data() + bytes.size());
}

// A one-member object whose key carries the bytes under test.
Json::Value ObjectWithKey(std::string key) {
    Json::Value v(Json::objectValue);
    v[key] = 1;
    return v;
}

std::vector<Case> TrickyDocuments() {
    std::string everyControl;
    // Every byte below 0x20, then DEL, quote, backslash and slash: each one a writer may escape.
    for (int c = 0; c < 0x20; ++c) everyControl.push_back(char(c));
    everyControl += "\x7f\"\\/";
    return {
        {"null", Json::Value()},
        {"true", Json::Value(true)},
        {"false", Json::Value(false)},
        {"empty text", Json::Value("")},
        {"empty array", Json::Value(Json::arrayValue)},
        {"empty object", Json::Value(Json::objectValue)},
        {"zero", Json::Value(0)},
        {"int64 min", Json::Value(Json::Int64(std::numeric_limits<int64_t>::min()))},
        {"int64 max", Json::Value(Json::Int64(std::numeric_limits<int64_t>::max()))},
        {"uint64 max", Json::Value(Json::UInt64(std::numeric_limits<uint64_t>::max()))},
        {"negative int", Json::Value(-2147483647 - 1)},
        {"whole double", Json::Value(5.0)},
        {"negative zero", Json::Value(-0.0)},
        {"tenth", Json::Value(0.1)},
        {"tiny double", Json::Value(1e-7)},
        {"huge double", Json::Value(1.7976931348623157e308)},
        {"big whole double", Json::Value(1e21)},
        {"not a number", Json::Value(std::nan(""))},
        {"infinity", Json::Value(std::numeric_limits<double>::infinity())},
        {"minus infinity", Json::Value(-std::numeric_limits<double>::infinity())},
        {"every control character", Text(everyControl)},
        {"embedded zero byte", Text(std::string("a\0b", 3))},
        {"chinese", Json::Value("武将\xe2\x80\xa8强化")},
        {"four-byte utf-8", Json::Value("\xf0\x9f\x98\x80")},
        {"invalid utf-8", Text("\xff\xfe\xc3")},
        {"escaped key", ObjectWithKey("k\"\\\n\x01")},
        {"zero byte in key", ObjectWithKey(std::string("k\0y", 3))},
        {"empty key", ObjectWithKey("")},
        {"parsed nested",
         Parsed(R"({"z":[1,[2,[3,{}]],[],{"a":null}],"a":{"b":{"c":[true,false,-1.5]}},)"
                R"("\u00e9":"\u4e2d\ud83d\ude00","B":"x\ty"})")},
        {"parsed array of objects",
         Parsed(R"([{"log":["08:00 登录","08:01 \"领取\""],"day":{"gold":-12,"exp":1e3}}])")},
    };
}

}  // namespace

// Whatever the document, the text is the jsoncpp writer's, appended after
// what the buffer held, and it reads back as the same document.
TEST(JsonCompactWriter, WritesWhatTheLibraryWriterWrites) {
    for (const Case& c : TrickyDocuments()) {
        SCOPED_TRACE(c.name);
        std::string out = "prefix";
        AppendJsonCompact(out, c.value);
        EXPECT_EQ(out, "prefix" + JsonCompact(c.value));

        const bool finite = !c.value.isDouble() || std::isfinite(c.value.asDouble());
        if (!finite) continue;  // written as null or an out-of-range number
        // substr(6) drops the six bytes of "prefix".
        Json::Value back = ParseJson(out.substr(6));
        if (c.value.isNull()) continue;  // null is also what text that fails gives
        EXPECT_EQ(back, c.value);
    }
}

// The library writer would put the comments on the one line, where "//"
// hides the rest of the document from the next load.
TEST(JsonCompactWriter, LeavesCommentsOut) {
    const Json::Value commented =
        Parsed("// saved by hand\n{\"a\":1 /* one */,\"b\":[2] // two\n}");
    ASSERT_TRUE(commented.hasComment(Json::commentBefore));
    std::string out;
    AppendJsonCompact(out, commented);
    EXPECT_EQ(out, R"({"a":1,"b":[2]})");
    // The text has no comments, yet parses to a value equal to the commented one, so comments take
    // no part in equality.
    EXPECT_EQ(ParseJson(out), commented);
}

TEST(JsonCompactWriter, WritesADeepDocument) {
    Json::Value root(Json::arrayValue);
    Json::Value* at = &root;
    // Each step nests an array and an object, two levels per step, so stopping 10 steps short of
    // half the limit keeps the whole document under kJsonDepthLimit for the read-back.
    for (int depth = 0; depth < kJsonDepthLimit / 2 - 10; ++depth) {
        (*at)[0] = Json::Value(Json::objectValue);
        at = &(*at)[0]["n"];
    }
    *at = "end";
    std::string out;
    AppendJsonCompact(out, root);
    EXPECT_EQ(out, JsonCompact(root));
    EXPECT_EQ(ParseJson(out), root);
}
