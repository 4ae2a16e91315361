// The world's channels and corps as one player meets them: a world message
// costs a horn and comes back to everyone, the channel's chatter and
// announcements catch up with the clock, and the corps takes donations,
// sells once a day and holds the beast cage with its veterans and its end;
// the team rooms fill with the world's other players and pay while the
// player's rewards last.

#include <gtest/gtest.h>

#include "sim/PlayWorldTest.h"

namespace wz3::test {
namespace {

class SocialWorldTest : public PlayWorldTest {
  protected:
    void SetUp() override {
        PlayWorldTest::SetUp();
        Enter(40, 100, 20000);
        ASSERT_TRUE(Control(R"({"op":"setPlayer","username":"play","server":"s1","corps":"虎豹骑","addItems":{"10008":3}})")
                        ["ok"]
                            .asBool());
    }
};

TEST_F(SocialWorldTest, WorldMessagesCostAHornAndTheChannelChattersOnItsOwn) {
    // The first line comes 30 s after the first look at the channel.
    Advance(30000);
    Ask(0, 2, "");
    Json::Value chatter = Push(15, -1);
    ASSERT_TRUE(chatter.isArray()) << JsonCompact(chatter);
    EXPECT_EQ(chatter[0]["channel"], 2);

    const Json::Value sent = Ask(15, 1, R"({"channel":2,"content":"你好 <b>\"","target":null})");
    EXPECT_EQ(sent["code"], 0);
    EXPECT_EQ(sent["content"]["results"][0]["code"], 10008);
    const Json::Value echo = Push(15, -1);
    EXPECT_EQ(echo[0]["content"], "你好 <b>\"");
    EXPECT_EQ(echo[0]["name"], "试剑");

    // 90 s later three more lines, the second an announcement of a template.
    Advance(90000);
    Ask(0, 2, "");
    const Json::Value later = Push(15, -1);
    ASSERT_EQ(later.size(), 3u) << JsonCompact(later);
    EXPECT_EQ(later[0]["channel"], -3);
    EXPECT_TRUE(later[0]["id"].isString());

    EXPECT_EQ(Ask(15, 1, R"({"channel":3,"content":"军团里说","target":null})")["code"], 0)
        << "the corps channel is free";
}

TEST_F(SocialWorldTest, TheCorpsTakesDonationsAndSellsOnceADay) {
    EXPECT_EQ(Ask(34, 18, R"({"amount":1500,"type":{"name":"COPPER","ordinal":0}})")["code"], -3);
    EXPECT_EQ(Ask(34, 18, R"({"amount":30000,"type":{"name":"COPPER","ordinal":0}})")["code"], -2);
    const Json::Value given = Ask(34, 18, R"({"amount":10000,"type":{"name":"COPPER","ordinal":0}})");
    ASSERT_EQ(given["code"], 0);
    EXPECT_EQ(given["content"]["costs"][0]["amount"], 10000);
    EXPECT_EQ(Model()["silver"], 10000);
    const int64_t donate = Model()["donate"].asInt64();

    const Json::Value bought = Ask(34, 19, R"({"amount":1,"articleId":301})");
    ASSERT_EQ(bought["code"], 0) << lastBody;
    EXPECT_EQ(bought["content"]["rewards"][0]["code"], 10016);
    EXPECT_EQ(Model()["donate"].asInt64(), donate - 100);
    EXPECT_EQ(Ask(34, 19, R"({"amount":1,"articleId":302})")["code"], -6);
    Advance(24LL * 3600 * 1000);
    ASSERT_EQ(Ask(34, 18, R"({"amount":10000,"type":{"name":"COPPER","ordinal":0}})")["code"], 0);
    EXPECT_EQ(Ask(34, 19, R"({"amount":1,"articleId":302})")["code"], 0);

    const Json::Value members = Ask(34, 20, "");
    ASSERT_EQ(members["content"].size(), 3u) << lastBody;
    EXPECT_EQ(members["content"][0]["player"]["name"], "试剑");
}

TEST_F(SocialWorldTest, TheBeastCageOpensForThirtyMinutesWithAttacksEvery35Seconds) {
    EXPECT_EQ(Ask(34, 31, "")["code"], -25);
    EXPECT_EQ(Ask(34, 34, R"({"modelId":"nobody","star":1})")["code"], -7);
    ASSERT_EQ(Ask(34, 34, R"({"modelId":"boss1","star":2})")["code"], 0);
    EXPECT_EQ(Ask(34, 34, R"({"modelId":"boss1","star":2})")["code"], -5);
    Json::Value state = Ask(34, 30, "")["content"];
    EXPECT_EQ(state["state"]["ordinal"], 0);
    EXPECT_EQ(state["boss"]["maximunHp"], 400000);

    const Json::Value hit = Ask(34, 33, "");
    ASSERT_EQ(hit["code"], 0);
    EXPECT_EQ(hit["content"]["result"]["name"], "梼杌");
    EXPECT_EQ(hit["content"]["hurt"], 6000);
    EXPECT_EQ(Ask(34, 33, "")["code"], -5) << "35 s apart";
    Advance(35000);
    EXPECT_EQ(Ask(34, 33, "")["code"], 0);
    // The veterans hit too, every 35 s.
    EXPECT_EQ(Ask(34, 30, "")["content"]["boss"]["currentHp"], 400000 - 2 * 6000 - 8000);

    Advance(30LL * 60 * 1000);
    state = Ask(34, 30, "")["content"];
    EXPECT_EQ(state["state"]["ordinal"], 1);
    EXPECT_EQ(Ask(34, 33, "")["code"], -25);
    EXPECT_EQ(Ask(34, 34, R"({"modelId":"boss1","star":1})")["code"], -6) << "once a day";
}

}  // namespace
TEST_F(SocialWorldTest, RoomsFillWithOtherPlayersAndPayWhileTheRewardsLast) {
    ASSERT_TRUE(Control(R"({"op":"setPlayer","username":"play","server":"s1","chop":1})")["ok"]
                    .asBool());
    const std::string chop = R"({"password":"","target":null,"type":{"name":"CHOP","ordinal":4}})";
    const Json::Value created = Ask(30, 5, chop);
    ASSERT_EQ(created["code"], 0) << lastBody;
    EXPECT_EQ(created["content"]["members"][0]["status"]["ordinal"], 3) << "the leader is ready";
    EXPECT_EQ(Ask(30, 5, chop)["code"], -2) << "already in a room";
    EXPECT_EQ(Ask(51, 1, "")["code"], -2) << "alone";
    EXPECT_EQ(Ask(30, 4, R"({"memberId":880002})")["code"], -1) << "offline";
    EXPECT_EQ(Ask(30, 4, R"({"memberId":880001})"), 0);
    EXPECT_EQ(Push(30, -3)["name"], "路过的甄姬");
    EXPECT_EQ(Push(30, -11)["status"]["ordinal"], 1);

    ASSERT_EQ(Ask(51, 1, "")["code"], 0) << lastBody;
    EXPECT_EQ(Push(51, -1)["status"]["chopId"], "1");
    ASSERT_EQ(Ask(51, 4, "")["code"], 0);
    Json::Value result = Push(51, -6);
    EXPECT_EQ(result["status"]["name"], "FINISHED");
    ASSERT_EQ(result["rewards"].size(), 1u) << "the other player's are the game's own";
    EXPECT_EQ(result["rewards"][result["rewards"].getMemberNames()[0]].size(), 1u);
    EXPECT_EQ(Model()["chop"], 0);
    EXPECT_EQ(Ask(51, 1, "")["code"], -3) << "cooling down";
    Advance(3000);
    ASSERT_EQ(Ask(51, 1, "")["code"], 0);
    ASSERT_EQ(Ask(51, 4, "")["code"], 0);
    result = Push(51, -6);
    EXPECT_EQ(result["rewards"][result["rewards"].getMemberNames()[0]].size(), 0u) << "used up";

    // Leaving closes a room that holds no other player of the world.
    EXPECT_EQ(Ask(30, 8, "")["code"], 0);
    const Json::Value teams = Control(R"({"op":"teams"})")["teams"];
    EXPECT_TRUE(teams["rooms"].empty()) << JsonCompact(teams);
    ASSERT_EQ(teams["battles"].size(), 2u);
    EXPECT_EQ(teams["battles"][0]["rewarded"], ParseJson(R"(["试剑"])"));
    EXPECT_EQ(teams["battles"][1]["rewarded"], ParseJson("[]"));

    // A sworn battle needs three: an invitation and the announcement fill the room.
    ASSERT_EQ(Ask(30, 5, R"({"password":"p","target":null,"type":{"name":"SWORN2","ordinal":5}})")
                  ["code"],
              0);
    EXPECT_EQ(Ask(30, 4, R"({"memberId":880001})"), 0);
    EXPECT_EQ(Ask(55, 1, "")["code"], -2);
    EXPECT_EQ(Ask(30, 19, R"({"teamId":1})")["code"], 0);
    EXPECT_EQ(Push(15, -1)[0]["content"].asString().rfind("【结义之战】房间", 0), 0u);
    EXPECT_EQ(Ask(55, 1, "")["code"], 0) << lastBody;
    EXPECT_EQ(Push(55, -3)["win"], true);
    EXPECT_EQ(Model()["swornTimes"], 9);
}

}  // namespace wz3::test
