// The ranking lists of the simulated world (modules 28 and 66), built from
// the server's characters: pages of ten, a page past the end, the corps, and
// the player's own place in each ranking.

#include <gtest/gtest.h>

#include "sim/PlayWorldTest.h"

using namespace wz3;
using namespace wz3::sim;
using namespace wz3::test;

namespace {

class RankingWorldTest : public PlayWorldTest {
  protected:
    static std::string Body(int page, const char* type) {
        return "{\"page\":" + std::to_string(page) + R"(,"rankType":{"name":")" + type +
               R"(","ordinal":0}})";
    }
    void AddOthers(int count) {
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            ASSERT_TRUE(Control(R"({"op":"addAccount","username":"o)" + n +
                                R"(","server":"s1","name":"将)" + n + R"(","level":)" +
                                std::to_string(31 + i) + "}")["ok"]
                            .asBool());
        }
    }
};

TEST_F(RankingWorldTest, PagesOfTenEndWithAnEmptyPageAndNameThePlayersPlace) {
    AddOthers(11);
    Enter(60, 50, 1000);
    const Json::Value first = Ask(28, 1, Body(0, "LEVEL"))["content"];
    EXPECT_EQ(first["count"], 12);
    ASSERT_EQ(first["ranks"].size(), 10u);
    EXPECT_EQ(first["ranks"][0]["name"], "试剑") << "the highest level first";
    EXPECT_EQ(first["ranks"][0]["rank"], 1);
    EXPECT_TRUE(first["ranks"][0]["country"]["name"].isString());
    EXPECT_EQ(Ask(28, 1, Body(1, "LEVEL"))["content"]["ranks"].size(), 2u);
    EXPECT_EQ(Ask(28, 1, Body(2, "LEVEL"))["content"]["ranks"].size(), 0u);
    EXPECT_EQ(Ask(28, 1, Body(2, "LEVEL"))["content"]["count"], 12);

    const Json::Value own = Ask(28, 2, Body(0, "LEVEL"))["content"];
    EXPECT_EQ(own["rank"], 1);
    EXPECT_GE(own["fight"].asInt(), 1);
    EXPECT_EQ(Ask(28, 2, Body(0, "GUARD"))["content"]["rank"], 0) << "no records of the guard";

    // Characters from level 30 are in one of three corps.
    const Json::Value corps = Ask(28, 1, Body(0, "CORPS"))["content"];
    EXPECT_EQ(corps["count"], 3);
    int members = 0;
    for (const Json::Value& c : corps["ranks"]) members += c["corpsCount"].asInt();
    EXPECT_EQ(members, 12);
    EXPECT_EQ(Ask(66, 5, "")["content"]["ranks"].size(), 0u);
}

}  // namespace
