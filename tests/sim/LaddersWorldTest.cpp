// The ladders and arenas of the simulated world: the dragon hall ladder
// (module 49), world conquest (90) and the cross-server contest (98), played
// on the world's clock.

#include <gtest/gtest.h>

#include "sim/PlayWorldTest.h"

using namespace wz3;
using namespace wz3::test;

namespace {

// Adds rivals through the control channel and pulls player ids out of ladder entries for use as
// challenge bodies.
class LaddersWorldTest : public PlayWorldTest {
  protected:
    // The name is both the username and the character name on server s1, and the level sets the
    // rival's strength.
    void AddRival(const std::string& name, int level) {
        ASSERT_TRUE(Control(R"({"op":"addAccount","username":")" + name +
                            R"(","server":"s1","name":")" + name +
                            R"(","level":)" + std::to_string(level) + "}")["ok"]
                        .asBool());
    }
    // A challenge body is the target's player id as bare decimal text.
    std::string IdOf(const Json::Value& entry) {
        return std::to_string(entry["player"]["id"].asInt64());
    }
};

TEST_F(LaddersWorldTest, TheLadderSwapsAWinnerUpAndCountsTheDaysChallenges) {
    AddRival("strong1", 60);
    AddRival("strong2", 60);
    AddRival("peer", 30);
    Enter(30, 50, 1000);
    // After three rivals are added the player ranks 4 with 5 challenges and durability 100.
    // challengeList holds the three ranks above, and entry 2, numbered 3, is the level-30 peer.
    const Json::Value ladder = Ask(49, 1, "")["content"];
    EXPECT_EQ(ladder["rank"], 4) << lastBody;
    EXPECT_EQ(ladder["challengeTimes"], 5);
    EXPECT_EQ(ladder["durability"], 100);
    const Json::Value& list = ladder["challengeList"];
    ASSERT_EQ(list.size(), 3u) << lastBody;
    EXPECT_EQ(list[2]["player"]["name"], "peer");
    EXPECT_EQ(list[2]["number"], 3);

    // The one just above is about as strong: a win takes its place.
    const Json::Value first = Ask(49, 6, IdOf(list[2]))["content"];
    // "rocord" is spelled as the reply has it. A fight against the equal peer can go either way,
    // so the reward (800 or 300) and the new rank (3 or 4) follow the outcome.
    const bool won = first["rocord"]["challenge"].asBool();
    EXPECT_EQ(first["rocord"]["defenserRank"], 3) << lastBody;
    EXPECT_EQ(first["rewards"][0]["amount"], won ? 800 : 300);
    EXPECT_EQ(Ask(49, 1, "")["content"]["rank"], won ? 3 : 4);
    // A challenge sent without advancing the clock gets -3. Each later one waits 5000 ms.
    EXPECT_EQ(Ask(49, 6, IdOf(list[0]))["code"], -3) << "the cooldown";

    // Twice the level is beyond any luck.
    for (int challenge = 2; challenge <= 4; ++challenge) {
        // Challenges 2 to 4 go against a level-60 rival and are all expected to be lost.
        Advance(5000);
        const Json::Value lost = Ask(49, 6, IdOf(list[0]))["content"];
        EXPECT_FALSE(lost["rocord"]["challenge"].asBool()) << lastBody;
    }
    Advance(5000);
    // After four challenges the fifth is refused with -4 even though one remains. Action 13 fails
    // with -105 at 0 gold, and with 30 gold it answers an amount of 20, after which the fifth
    // challenge is accepted.
    EXPECT_EQ(Ask(49, 6, IdOf(list[0]))["code"], -4) << "worn out";
    ASSERT_TRUE(Control(R"({"op":"setPlayer","username":"play","server":"s1","gold":0})")["ok"]
                    .asBool());
    EXPECT_EQ(Ask(49, 13, "")["code"], -105) << "no gold";
    ASSERT_TRUE(Control(R"({"op":"setPlayer","username":"play","server":"s1","gold":30})")["ok"]
                    .asBool());
    EXPECT_EQ(Ask(49, 13, "")["content"][0]["amount"], 20) << lastBody;
    EXPECT_EQ(Ask(49, 6, IdOf(list[0]))["code"], 0);
    Advance(5000);
    EXPECT_EQ(Ask(49, 6, IdOf(list[0]))["code"], -2) << "the day's five are used";
    const Json::Value model = Model()["ladder"];
    // Wins and losses add up to the five challenges, whichever way the first one went.
    EXPECT_EQ(model["wins"], won ? 1 : 0);
    EXPECT_EQ(model["losses"], won ? 4 : 5);
    EXPECT_EQ(model["challengesLeft"], 0);
}

TEST_F(LaddersWorldTest, AConquestPointHoldsOutByItsPlaceAndTheSearchIsOnceADay) {
    Enter(30, 50, 1000);
    // A conquest point id is sent as a JSON string, and an unknown id gets -1. Point 103 holds
    // against two attacks 3000 ms apart, falls to the third and pays 600, while point 101 falls to
    // the first.
    EXPECT_EQ(Ask(90, 2, R"("999999")")["code"], -1);
    EXPECT_EQ(Ask(90, 2, R"("103")")["content"]["result"]["name"], "DEFENDER") << lastBody;
    EXPECT_EQ(Ask(90, 2, R"("103")")["code"], -3) << "the cooldown";
    Advance(3000);
    EXPECT_EQ(Ask(90, 2, R"("103")")["content"]["result"]["name"], "DEFENDER");
    Advance(3000);
    const Json::Value won = Ask(90, 2, R"("103")")["content"];
    EXPECT_EQ(won["result"]["name"], "ATTACKER");
    EXPECT_EQ(won["rewards"][0]["amount"], 600);
    Advance(3000);
    EXPECT_EQ(Ask(90, 2, R"("101")")["content"]["result"]["name"], "ATTACKER");

    // The search works once a day: a second try gets -2, and searchTimes goes from 0 to 1.
    EXPECT_EQ(Ask(90, 1, "")["content"]["searchTimes"], 0);
    EXPECT_EQ(Ask(90, 3, "")["code"], 0);
    EXPECT_EQ(Ask(90, 3, "")["code"], -2);
    EXPECT_EQ(Ask(90, 1, "")["content"]["searchTimes"], 1);
}

TEST_F(LaddersWorldTest, TheContestOpensAtNoonWithFiveGroupsAroundThePlayersPower) {
    Enter(30, 50, 1000);
    // Sign-up (action 1) is refused with -4 until the world clock reads noon, and the list (action
    // 2) with -3 until the player has signed up.
    EXPECT_EQ(Ask(98, 1, "")["code"], -4) << "before noon";
    EXPECT_EQ(Ask(98, 2, "")["code"], -3) << "not signed up";
    ASSERT_TRUE(world.clock().SetLocal("2026-03-01 12:00:00"));
    EXPECT_EQ(Ask(98, 1, "")["code"], 0);
    const Json::Value list = Ask(98, 2, "")["content"];
    EXPECT_EQ(list["times"], 5);
    // Fifteen entries make three for each of the five groups. Entry 0 (index 1) has a lower
    // fighter value than entry 2.
    ASSERT_EQ(list["freeFighters"].size(), 15u) << lastBody;
    const Json::Value& weak = list["freeFighters"][0];
    const Json::Value& strong = list["freeFighters"][2];
    EXPECT_EQ(weak["index"], 1);
    EXPECT_LT(weak["fighter"].asInt64(), strong["fighter"].asInt64());

    const std::string weakBody = R"({"dId":")" + weak["dId"].asString() + R"(","free":true})";
    EXPECT_EQ(Ask(98, 3, weakBody)["content"]["result"]["name"], "ATTACKER") << lastBody;
    // Beating a fighter knocks it out, so a second fight against it gets -5. The stronger one
    // holds, and only the two fights that took place lower times from 5 to 3.
    EXPECT_EQ(Ask(98, 3, weakBody)["code"], -5) << "knocked out";
    const std::string strongBody = R"({"dId":")" + strong["dId"].asString() + R"(","free":true})";
    EXPECT_EQ(Ask(98, 3, strongBody)["content"]["result"]["name"], "DEFENDER");
    const Json::Value after = Ask(98, 2, "")["content"];
    EXPECT_EQ(after["times"], 3);
    EXPECT_TRUE(after["freeFighters"][0]["ko"].asBool());
}

}  // namespace
