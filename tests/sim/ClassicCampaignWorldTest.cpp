// The simulated world's classic campaigns (module 62): points cleared by hand
// in order, the day's ten fights, the hang-up on a cleared point whose rounds
// end at the world's pace and leave a chest each, the refusals, and the
// campaign the control port shows and sets.

#include <gtest/gtest.h>

#include "sim/PlayWorldTest.h"

using namespace wz3;
using namespace wz3::test;

namespace {

class ClassicCampaignWorldTest : public PlayWorldTest {
  protected:
    void SetUp() override {
        PlayWorldTest::SetUp();
        // Each hang-up round then ends after two seconds of world time, the pace the Advance calls
        // below rely on.
        ASSERT_TRUE(Control(R"({"op":"pace","classicRoundSeconds":2})")["ok"].asBool());
    }
    // members is spliced into the object after the server member, so it must be one or more JSON
    // members without a leading comma.
    void SetPlayer(const std::string& members) {
        ASSERT_TRUE(
            Control(R"({"op":"setPlayer","username":"play","server":"s1",)" + members + "}")["ok"]
                .asBool());
    }
    static std::string Point(int point) {
        // The stage is the point divided by 100, so point 101 is on stage 1 and 203 is on stage 2.
        return R"({"pointId":)" + std::to_string(point) + R"(,"stageId":)" +
               std::to_string(point / 100) + "}";
    }
    static std::string HangUp(int point, int count) {
        return R"({"count":)" + std::to_string(count) + R"(,"pointId":)" + std::to_string(point) +
               R"(,"stageId":)" + std::to_string(point / 100) + "}";
    }
};

TEST_F(ClassicCampaignWorldTest, APointFallsOnItsSecondTryAndIsThenHungUpOn) {
    Enter(30, 100, 1000);
    const Json::Value fresh = Ask(62, 1, "")["content"];
    EXPECT_EQ(JsonCompact(fresh), R"({"actionPoint":10,"stages":{"1":{"points":{}}}})");

    // The first try at point 101 is lost and the second is won, paying 300 silver.
    EXPECT_EQ(Ask(62, 2, Point(101))["content"]["battleResult"]["name"], "DEFENDER");
    const Json::Value won = Ask(62, 2, Point(101))["content"];
    EXPECT_EQ(won["battleResult"]["name"], "ATTACKER");
    EXPECT_EQ(won["rewardResults"][0]["amount"], 300);
    EXPECT_EQ(Ask(62, 2, Point(103))["code"], -1) << "not the next point";
    EXPECT_EQ(Model()["classic"]["cleared"], 101);

    EXPECT_EQ(Ask(62, 5, HangUp(102, 3))["code"], -1) << "not cleared";
    // Ten fights a day less the two spent on point 101 leave eight, so nine are refused; a hang-up
    // of three then leaves five.
    EXPECT_EQ(Ask(62, 5, HangUp(101, 9))["code"], -16) << "more than the eight left";
    ASSERT_EQ(Ask(62, 5, HangUp(101, 3))["code"], 0);
    EXPECT_EQ(Ask(62, 5, HangUp(101, 1))["code"], -1) << "one hang-up at a time";
    EXPECT_EQ(Model()["classic"]["fightsLeft"], 5);

    const Json::Value started = Ask(62, 6, "")["content"];
    EXPECT_EQ(started["autoChests"].size(), 0u);
    EXPECT_EQ(started["cooltime"], 2);
    // Two seconds end the first round with one chest of 100; four more end the last two rounds,
    // and cooltime falls to 0.
    Advance(2000);
    const Json::Value first = Ask(62, 6, "")["content"];
    ASSERT_EQ(first["autoChests"].size(), 1u);
    EXPECT_EQ(first["autoChests"][0][0]["amount"], 100);
    EXPECT_EQ(first["cooltime"], 2);
    Advance(4000);
    const Json::Value done = Ask(62, 6, "")["content"];
    EXPECT_EQ(done["autoChests"].size(), 2u);
    EXPECT_EQ(done["cooltime"], 0);
    EXPECT_EQ(Model()["classic"]["chests"], 3);
    // The final silver is the starting 1000, plus the won fight's 300, plus 100 for each of the
    // three chests.
    EXPECT_EQ(Model()["silver"], 1000 + 300 + 3 * 100);
}

TEST_F(ClassicCampaignWorldTest, TheClearedPointsSetByTheControlPortAreListedByStage) {
    Enter(30, 100, 1000);
    SetPlayer(R"("classicCleared":203)");
    const Json::Value stages = Ask(62, 1, "")["content"]["stages"];
    // Setting cleared to 203 lists all twelve points of stage 1 and 201 to 203 of stage 2, and
    // makes 204 the next point to try.
    EXPECT_EQ(stages["1"]["points"].size(), 12u);
    EXPECT_EQ(JsonCompact(stages["2"]["points"]["203"]), R"({"pointId":203,"stageId":2})");
    EXPECT_EQ(stages["2"]["points"].size(), 3u);
    EXPECT_EQ(Ask(62, 2, Point(204))["code"], 0);
}

}  // namespace
