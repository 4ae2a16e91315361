// The free rewards of a game day in the simulated world (modules 11, 16, 17,
// 18, 24, 25, 29, 39, 43, 56): each once a day, again after local midnight,
// and every gain and cost in the world's own model of the player.

#include <gtest/gtest.h>

#include "protocol/FileRead.h"
#include "sim/PlayWorldTest.h"
#include "support/TempFolder.h"

using namespace wz3;
using namespace wz3::sim;
using namespace wz3::test;

namespace {

class RewardsWorldTest : public PlayWorldTest {
  protected:
    // Returns the reply's "code" field as an int. The tests read 0 as accepted and -1 or -105 as
    // refused.
    int32_t Code(const Json::Value& reply) { return AsInt(reply["code"]); }
    // Asks the control port on every call, so the value reflects the state after the latest Ask
    // rather than a copy taken at entry.
    int64_t Silver() { return AsInt64(Model()["silver"]); }
};

TEST_F(RewardsWorldTest, EachDailyRewardIsGivenOnceADayAndAgainAfterMidnight) {
    Enter(30, 50, 10000);
    struct Once {
        int32_t module;
        int32_t action;
        const char* body;
    };
    // Each entry is tried twice a day: the first try must give 0 and the second -1. The 56_2 body
    // names the two kinds to reclaim.
    const Once rewards[] = {
        {18, 2, ""}, {24, 5, ""}, {11, 29, ""}, {11, 13, ""}, {56, 2, R"(["arena","dungeon"])"},
    };
    // Pass 0 runs at the SetUp time, 2026-03-01 10:00. Each pass then sets the clock five seconds
    // past the next local midnight, so the same five rewards must be accepted again on the
    // following pass.
    for (int day = 0; day < 2; ++day) {
        for (const Once& r : rewards) {
            EXPECT_EQ(Code(Ask(r.module, r.action, r.body)), 0) << r.module << "_" << r.action;
            EXPECT_EQ(Code(Ask(r.module, r.action, r.body)), -1) << r.module << "_" << r.action;
        }
        // Read after 56_2 has reclaimed "arena", so today's count is 0. After the midnight jump it
        // reads 2.
        const Json::Value missed = Ask(56, 1, "")["content"];
        EXPECT_EQ(missed["arena"], 0) << "reclaimed today";
        ASSERT_TRUE(world.clock().SetLocal(day == 0 ? "2026-03-02 00:00:05" : "2026-03-03 00:00:05"));
        EXPECT_EQ(Ask(56, 1, "")["content"]["arena"], 2) << "a new day";
    }
}

TEST_F(RewardsWorldTest, MailGiftsAndTheMoneyTreeChangeTheModelAsTheirEntriesSay) {
    Enter(30, 50, 10000);
    const Json::Value mails = Ask(17, 1, "")["content"]["receives"];
    ASSERT_EQ(mails.size(), 1u);
    // The same draw body is reused to prove that a second draw of this mail is refused.
    const std::string mail = R"({"mailId":)" + mails[0]["id"].asString() + R"(,"target":"PLAYER"})";
    const Json::Value drawn = Ask(17, 4, mail);
    ASSERT_EQ(Code(drawn), 0);
    // The reply's "contents" must equal the model's silver after the draw. With 10000 at entry and
    // the 2000 gain the ledger test records for a mail, that is 12000.
    EXPECT_EQ(AsInt64(drawn["content"][0]["contents"]), Silver());
    EXPECT_EQ(Code(Ask(17, 4, mail)), -1);
    // 17_7 takes a list of mail ids and answers true. Afterwards the inbox list is empty.
    EXPECT_EQ(Ask(17, 7, R"({"targets":[)" + mails[0]["id"].asString() + "]}")["content"], true);
    EXPECT_TRUE(Ask(17, 1, "")["content"]["receives"].empty());

    const Json::Value gifts = PlayerData()["validGift"]["globals"];
    ASSERT_EQ(gifts.size(), 3u);
    // The gift is drawn by its id as a string. Once drawn, the list's first global reports canDraw
    // false.
    EXPECT_EQ(Code(Ask(16, 2, R"({"giftId":"501"})")), 0);
    EXPECT_EQ(Code(Ask(16, 2, R"({"giftId":"501"})")), -1);
    EXPECT_EQ(Ask(16, 1, "")["content"]["globals"][0]["canDraw"], false);

    // Gold is read before the shake so the cost can be checked as a difference: one shake takes 10
    // gold and counts one copper exchange.
    const int64_t gold = AsInt64(Model()["gold"]);
    const Json::Value shake = Ask(11, 1, "");
    ASSERT_EQ(Code(shake), 0) << lastBody;
    EXPECT_EQ(shake["content"]["exchange"]["copperCount"], 1);
    EXPECT_EQ(AsInt64(Model()["gold"]), gold - 10);
    EXPECT_EQ(PlayerData()["exchange"]["copperCount"], 1);
    // One second past the next local midnight, the player data's copper count starts again at 0.
    ASSERT_TRUE(world.clock().SetLocal("2026-03-02 00:00:01"));
    EXPECT_EQ(PlayerData()["exchange"]["copperCount"], 0) << "the new day's count";
}

TEST_F(RewardsWorldTest, MountTrainingSpendsSilverOrWhipsAndFillsStars) {
    // With 20000 silver, one training leaves 5000, so it costs 15000 and gives 10 exp. With 5000
    // left, both training kinds answer -105 and the exp stays at 10.
    Enter(30, 50, 20000);
    const Json::Value trained = Ask(29, 2, "");
    ASSERT_EQ(Code(trained), 0) << lastBody;
    EXPECT_EQ(trained["content"]["riding"]["exp"], 10);
    EXPECT_EQ(Silver(), 5000);
    EXPECT_EQ(Code(Ask(29, 2, "")), -105);
    EXPECT_EQ(Code(Ask(29, 3, "")), -105) << "no whip";
    EXPECT_EQ(PlayerData()["riding"]["exp"], 10);
}

TEST_F(RewardsWorldTest, TheLuckyHouseSellsEachCardOnceUntilItsHourlyRefresh) {
    Enter(30, 50, 10000);
    // Activity 9057 lists 12 cards. 39_31 is accepted once, and buying card index 3 through 39_29
    // is accepted once.
    const Json::Value state = Ask(39, 30, "9057")["content"];
    ASSERT_EQ(state["total"].size(), 12u);
    EXPECT_EQ(state["total"][0]["id"], 29);
    EXPECT_EQ(Code(Ask(39, 31, "9057")), 0);
    EXPECT_EQ(Code(Ask(39, 31, "9057")), -1);
    EXPECT_EQ(Code(Ask(39, 29, R"({"activityId":9057,"index":3})")), 0);
    EXPECT_EQ(Code(Ask(39, 29, R"({"activityId":9057,"index":3})")), -1);
    EXPECT_EQ(Ask(39, 30, "9057")["content"]["total"][3]["bought"], true);
    // The refresh is accepted once and then refused. After it, card 3 no longer shows as bought.
    // An unknown activity id gives -1.
    EXPECT_EQ(Code(Ask(39, 28, "9057")), 0) << "the last refresh an hour back";
    EXPECT_EQ(Code(Ask(39, 28, "9057")), -1);
    EXPECT_EQ(Ask(39, 30, "9057")["content"]["total"][3]["bought"], false);
    EXPECT_EQ(Code(Ask(39, 30, "9999")), -1);
}

}  // namespace

namespace {

// The world's ledger holds what the player's own requests changed in the
// wallet, by server day, in the file as well; what the control port sets by
// hand is no gain of the player's.
TEST_F(RewardsWorldTest, TheLedgerHoldsThePlayersWalletChangesByServerDay) {
    TempFolder folder("wz3-sim-ledger");
    // Opened before Enter so every later wallet change reaches the file. An empty string means the
    // file was opened.
    ASSERT_EQ(world.ledger().AppendTo((folder.path() / "ledger").string()), "");
    Enter(30, 50, 10000);
    // Draws the single waiting mail, then deletes it by id so that the next day's list holds only
    // that day's mail.
    auto drawMail = [&] {
        const Json::Value mails = Ask(17, 1, "")["content"]["receives"];
        ASSERT_EQ(mails.size(), 1u);
        EXPECT_EQ(Code(Ask(17, 4, R"({"mailId":)" + mails[0]["id"].asString() +
                                      R"(,"target":"PLAYER"})")),
                  0);
        Ask(17, 7, R"({"targets":[)" + mails[0]["id"].asString() + "]}");
    };
    drawMail();
    // Silver set by hand through the control port must leave no trace in the ledger.
    ASSERT_TRUE(Control(R"({"op":"setPlayer","username":"play","server":"s1","silver":1})")["ok"]
                    .asBool());
    ASSERT_TRUE(world.clock().SetLocal("2026-03-02 00:00:05"));
    drawMail();

    // One 2000 gain per server day, one for each mail draw. The hand-set silver adds nothing.
    const Json::Value expected = ParseJson(
        R"({"play.s1":{"2026-03-01":{"银两":2000},"2026-03-02":{"银两":2000}}})");
    EXPECT_EQ(Control(R"({"op":"ledger"})")["ledger"], expected);
    std::string text;
    // The file holds one JSON line per account and day, in day order.
    ASSERT_TRUE(ReadWholeFile(folder.path() / "ledger", text));
    EXPECT_EQ(text,
              "{\"account\":\"play.s1\",\"day\":\"2026-03-01\",\"银两\":2000}\n"
              "{\"account\":\"play.s1\",\"day\":\"2026-03-02\",\"银两\":2000}\n");
}

}  // namespace
