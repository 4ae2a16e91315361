/*
 * Checks that PackedJsonList lifts the array at set.YFDG.chat_list out of a Json document, holds
 * it, and writes it back exactly as it was. It also checks that a missing or non-array value reads
 * as an empty list, and that each Append trims the list to the newest entries under the limit
 * passed with that call. ChatList builds a list bound to that three-key path, and Entry(i) makes
 * an entry that differs for every i, so the kept range can be checked by its first and last
 * elements.
 */
#include <gtest/gtest.h>

#include <string>

#include "protocol/Json.h"
#include "session/PackedJsonList.h"

namespace wz3::test {
namespace {

// The path is given key by key, outermost first.
PackedJsonList ChatList() {
    return PackedJsonList({"set", "YFDG", "chat_list"});
}


Json::Value Entry(int i) {
    Json::Value entry(Json::objectValue);
    entry["type"] = 2;
    // Name, content and time all depend on i, so equal entries mean equal indexes. The content
    // holds markup, a format specifier, a control byte and a quote, which all have to survive
    // packing.
    entry["name"] = "甲" + std::to_string(i);
    entry["content"] = "<b>" + std::to_string(i) + "</b> %s\x01\"";
    entry["time"] = Json::Int64(1767225600000LL + i);
    return entry;
}

TEST(PackedJsonListTest, TakesTheArrayOverAndPutsItBackAsItStood) {
    // The array mixes objects, null, a number, a text, a nested array, an escaped NUL and an
    // integer above 2^53, so any lossy packing shows up in the compact comparison.
    const std::string list = R"([{"type":2,"name":"甲","content":"x\u0000y","time":"10:00"},)"
                             R"(null,7,"text",[1,{"a":-0.5}],{"big":9007199254740993}])";
    Json::Value document = ParseJson(R"({"set":{"YFDG":{"chat_list":)" + list +
                                     R"(,"conten_oldlist":["hi"]},"chat":{"max_count":3}}})");
    PackedJsonList packed = ChatList();
    packed.Adopt(document);
    // Adopt moves the member out of the document instead of leaving a copy behind.
    EXPECT_FALSE(document["set"]["YFDG"].isMember("chat_list"));
    EXPECT_EQ(packed.size(), 6u);
    EXPECT_EQ(JsonCompact(packed.Elements()), JsonCompact(ParseJson(list)));

    // PutBack restores the array at the same path and leaves the sibling conten_oldlist untouched.
    packed.PutBack(document);
    EXPECT_EQ(JsonCompact(document["set"]["YFDG"]["chat_list"]), JsonCompact(ParseJson(list)));
    EXPECT_EQ(document["set"]["YFDG"]["conten_oldlist"][0], "hi");

    // A document without the list leaves the list as it is.
    Json::Value other = ParseJson(R"({"set":{"chat":{}}})");
    // Adopting from a document that lacks the path keeps the six held elements instead of emptying
    // the list.
    packed.Adopt(other);
    EXPECT_EQ(packed.size(), 6u);
}

TEST(PackedJsonListTest, WhatIsNoArrayReadsAsAnEmptyListAndANewListMakesItsPlace) {
    for (const char* text : {R"({"set":{"YFDG":{"chat_list":{"a":1}}}})",
                             R"({"set":{"YFDG":{"chat_list":"x"}}})", R"({"set":7})", "{}"}) {
        SCOPED_TRACE(text);
        Json::Value document = ParseJson(text);
        PackedJsonList packed = ChatList();
        packed.Adopt(document);
        EXPECT_EQ(packed.size(), 0u);
        Json::Value stored = document;
        packed.PutBack(stored);
        // The adopted list was empty, so PutBack writes nothing, even where "set" is the number 7.
        EXPECT_EQ(stored, document);  // no list was ever there: none is written

        // Once the list has an element, PutBack creates its path. This holds in all four
        // documents, including the one where "set" held a number and the one with no members.
        packed.Append(Entry(1), 200);
        packed.PutBack(stored);
        EXPECT_EQ(JsonCompact(stored["set"]["YFDG"]["chat_list"][0]), JsonCompact(Entry(1)));
    }
}

TEST(PackedJsonListTest, KeepsTheNewestUpToTheLimitAtEachAppend) {
    struct Case {
        int appended;
        size_t limit;
    };
    // The cases cover below, at, one over and far over the limit, a limit of 1, a limit one under
    // the count, and a 3:1 overflow.
    for (const Case& c : {Case{1, 200}, Case{200, 200}, Case{201, 200}, Case{350, 200},
                          Case{1000, 200}, Case{250, 1}, Case{99, 98}, Case{300, 100}}) {
        SCOPED_TRACE(std::to_string(c.appended) + " appended, limit " + std::to_string(c.limit));
        PackedJsonList packed = ChatList();
        for (int i = 1; i <= c.appended; ++i) packed.Append(Entry(i), c.limit);
        // With 350 appended and a limit of 200, kept is 200 and the elements run from Entry(151)
        // to Entry(350).
        const int kept = std::min(c.appended, int(c.limit));
        ASSERT_EQ(packed.size(), size_t(kept));
        const Json::Value elements = packed.Elements();
        ASSERT_EQ(elements.size(), Json::ArrayIndex(kept));
        EXPECT_EQ(elements[0], Entry(c.appended - kept + 1));
        EXPECT_EQ(elements[kept - 1], Entry(c.appended));
    }
    // A lower limit applies from the next append on.
    PackedJsonList packed = ChatList();
    for (int i = 1; i <= 150; ++i) packed.Append(Entry(i), 200);
    // The limit passed with this call, 5, trims 151 entries down to Entry(147) through Entry(151).
    packed.Append(Entry(151), 5);
    EXPECT_EQ(packed.size(), 5u);
    EXPECT_EQ(packed.Elements()[0], Entry(147));
}

}  // namespace
}  // namespace wz3::test
