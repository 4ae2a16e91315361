// The simulated world's mystic realm (module 95): the levels the player's
// level opens, a day's stay of two hang-up segments whose last turns up a
// guardian with its reward, the challenge that ends the stay, and the
// refusals on the way.

#include <gtest/gtest.h>

#include "sim/PlayWorldTest.h"

using namespace wz3;
using namespace wz3::test;

namespace {

class MysticRealmWorldTest : public PlayWorldTest {};

TEST_F(MysticRealmWorldTest, ADaysStayEndsWithItsGuardian) {
    Enter(40, 100, 1000);
    EXPECT_EQ(JsonCompact(Ask(95, 1, "")["content"]), R"({"enter":{"0":true,"1":true}})");
    EXPECT_EQ(Ask(95, 4, "2")["code"], -3) << "not inside yet";
    EXPECT_EQ(Ask(95, 2, "2")["code"], -1) << "a level above the player's";

    EXPECT_EQ(JsonCompact(Ask(95, 2, "1")["content"]), R"({"max":2,"sgement":0})");
    const Json::Value first = Ask(95, 4, "2")["content"];
    EXPECT_EQ(first["sgement"], 1);
    EXPECT_TRUE(first["rewards"].empty());
    EXPECT_EQ(Ask(95, 3, "3")["code"], -4) << "no guardian yet";
    EXPECT_EQ(JsonCompact(Ask(95, 7, "")["content"]), R"({"max":2,"sgement":1})");

    const Json::Value last = Ask(95, 4, "2")["content"];
    ASSERT_EQ(last["rewards"].size(), 1u);
    EXPECT_EQ(last["rewards"][0]["amount"], 400) << "the second level's segment";
    EXPECT_EQ(Ask(95, 4, "2")["code"], -2) << "the stay is done";
    const Json::Value won = Ask(95, 3, "3")["content"];
    EXPECT_EQ(won["battleResult"]["name"], "ATTACKER");
    EXPECT_EQ(won["rewardResult"][0]["amount"], 500);
    EXPECT_EQ(Ask(95, 3, "3")["code"], -4) << "the guardian fell";
    EXPECT_EQ(Model()["silver"], 1000 + 400 + 500);
}

}  // namespace
