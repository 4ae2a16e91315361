/*
 * Checks ShareMemberNames, which makes objects with equal member names hold each name in the same
 * bytes, both within one document and across documents. NameBytes walks an object's members to
 * find the address of a name's stored bytes: equal pointers show a shared name, unequal ones a
 * name kept apart. The tests check that sharing leaves content and text unchanged, does nothing on
 * a second pass, survives copies and later edits, and leaves out names that are too long or
 * contain a zero byte.
 */
#include "protocol/SharedMemberNames.h"

#include "protocol/Json.h"

#include <gtest/gtest.h>

#include <string>

using namespace wz3;

namespace {

// The bytes an object's member name is held in.
const char* NameBytes(const Json::Value& object, const std::string& name) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        const char* end = nullptr;
        // memberName with an end pointer gives both ends of the stored name, so names with zero
        // bytes compare whole.
        const char* start = it.memberName(&end);
        if (std::string(start, end) == name) return start;
    }
    return nullptr;
}

// The same member names repeat in array elements and in nested objects; only the first item's
// baseId changes with id.
Json::Value Reply(int id) {
    return ParseJson(R"({"content":{"items":[{"amount":3,"baseId":)" + std::to_string(id) +
                     R"(,"content":null,"createTime":{}},{"amount":1,"baseId":2}],)"
                     R"("player":{"name":"甲","level":7}},"cmd":"10_7"})");
}

}  // namespace

TEST(SharedMemberNamesTest, DocumentsKeepTheirContentAndShareEachName) {
    Json::Value first = Reply(1001), second = Reply(1002);
    const std::string firstText = JsonCompact(first), secondText = JsonCompact(second);
    ShareMemberNames(first);
    // Each document is shared in its own call, yet both end up on the same name bytes, so the
    // shared names outlast a single call.
    ShareMemberNames(second);
    EXPECT_EQ(JsonCompact(first), firstText);
    EXPECT_EQ(JsonCompact(second), secondText);
    EXPECT_EQ(first, ParseJson(firstText));

    // Same name, same bytes: in two documents, and in elements of one array.
    const Json::Value& items = first["content"]["items"];
    EXPECT_EQ(NameBytes(items[0], "amount"), NameBytes(items[1], "amount"));
    EXPECT_EQ(NameBytes(items[0], "amount"), NameBytes(second["content"]["items"][1], "amount"));
    EXPECT_EQ(NameBytes(first["content"]["player"], "name"),
              NameBytes(second["content"]["player"], "name"));

    // A second sharing finds nothing to do and changes nothing.
    const char* before = NameBytes(first, "cmd");
    ShareMemberNames(first);
    EXPECT_EQ(NameBytes(first, "cmd"), before);
    EXPECT_EQ(JsonCompact(first), firstText);
}

TEST(SharedMemberNamesTest, SharedDocumentsStayFreeToChange) {
    Json::Value document = Reply(7);
    ShareMemberNames(document);
    Json::Value copy = document;  // a copy refers to the same names
    EXPECT_EQ(NameBytes(copy, "cmd"), NameBytes(document, "cmd"));

    // Removing, reassigning, appending and adding members all work on a shared document, and the
    // copy keeps its own values.
    document["content"]["player"].removeMember("level");
    document["content"]["player"]["name"] = "乙";
    document["content"]["items"].append(Json::Value(Json::objectValue))["amount"] = 9;
    document["content"]["extra"] = true;
    EXPECT_EQ(JsonCompact(document["content"]["player"]), R"({"name":"乙"})");
    EXPECT_EQ(document["content"]["items"][2]["amount"].asInt(), 9);
    EXPECT_TRUE(document.isMember("cmd"));
    EXPECT_EQ(copy["content"]["player"]["level"].asInt(), 7);
    document = Json::Value();  // frees the document, never the shared names
    // Members print in sorted key order, level before name.
    EXPECT_EQ(JsonCompact(copy["content"]["player"]), R"({"level":7,"name":"甲"})");
}

TEST(SharedMemberNamesTest, NamesThePoolDoesNotTakeStayTheObjectsOwn) {
    // One byte over kMaxSharedNameBytes keeps this name out of the pool.
    const std::string longName(kMaxSharedNameBytes + 1, 'x');
    const std::string withNul("a\0b", 3);
    Json::Value first(Json::objectValue), second(Json::objectValue);
    for (Json::Value* object : {&first, &second}) {
        (*object)[longName] = 1;
        (*object)[withNul] = 2;
        (*object)["kept"] = 3;
    }
    ShareMemberNames(first);
    ShareMemberNames(second);
    // Names the pool leaves out sit at different addresses in the two objects, while "kept" in the
    // same objects is shared; lookups and the member count still work.
    EXPECT_NE(NameBytes(first, longName), NameBytes(second, longName));
    EXPECT_NE(NameBytes(first, withNul), NameBytes(second, withNul));
    EXPECT_EQ(NameBytes(first, "kept"), NameBytes(second, "kept"));
    EXPECT_EQ(first[longName].asInt(), 1);
    EXPECT_EQ(first[withNul].asInt(), 2);
    EXPECT_EQ(first.size(), 3u);
}
