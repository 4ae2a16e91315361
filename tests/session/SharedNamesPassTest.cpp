#include <gtest/gtest.h>

#include "SessionFixture.h"
#include "protocol/Json.h"
#include "protocol/SharedMemberNames.h"

namespace wz3::test {
namespace {

const char* NameBytes(const Json::Value& object) {
    const char* end = nullptr;
    return object.begin().memberName(&end);
}

using SharedNamesPassTest = SessionTest;

// What arrives in the document holds names of its own until the pump's next
// sharing, at most a minute later; the document reads the same throughout.
TEST_F(SharedNamesPassTest, TheDocumentSharesWhatArrivedWithinAMinute) {
    auto session = MakeSession();
    Run(*session, 10);
    const std::string reply = R"({"content":{"wz3SharedPassProbe":{"n":1}}})";
    session->WithAccountDocument([&](Json::Value& d) { d["data"]["10_7"] = ParseJson(reply); });
    Json::Value elsewhere = ParseJson(R"({"wz3SharedPassProbe":0})");
    ShareMemberNames(elsewhere);

    auto probe = [&] {
        const char* bytes = nullptr;
        session->WithAccountDocument([&](Json::Value& d) {
            EXPECT_EQ(JsonCompact(d["data"]["10_7"]), reply);
            bytes = NameBytes(d["data"]["10_7"]["content"]);
        });
        return bytes;
    };
    EXPECT_NE(probe(), NameBytes(elsewhere));
    Run(*session, 60000);
    EXPECT_EQ(probe(), NameBytes(elsewhere));
}

}  // namespace
}  // namespace wz3::test
