// The replies of the collections: what each logs, and the mail and the missed
// rewards that ask for more.

#include <gtest/gtest.h>

#include "RewardsTestBase.h"

namespace wz3::test {
namespace {

// Adds nothing to RewardsTest: an offline session, an empty bag and a pack limit of 60.
class RewardRepliesTest : public RewardsTest {};

// A single 500-silver currency reward, reused as the gains of several replies.
constexpr const char* kSilver500 = R"([{"type":"CURRENCY","code":0,"amount":500}])";

// Pastes `content` as raw JSON text, not parsed, so it must already be valid JSON. For example,
// WithContent("true") gives {"code":0,"content":true}.
std::string WithContent(const std::string& content, int code = 0) {
    return "{\"code\":" + std::to_string(code) + ",\"content\":" + content + "}";
}

TEST_F(RewardRepliesTest, EachCollectionLogsWhatItGainedAndNothingWhenRefused) {
    struct Case {
        const char* code;
        std::string body;
        const char* tag;
        Strings log;
    };
    // Some codes log a failure line on an error (17_7, whose line ends with a space) and 29_5 logs
    // its code. The other refusals shown log nothing.
    const Case cases[] = {
        {"18_2", R"({"code":0})", "", {"【签到成功】"}},
        {"18_2", R"({"code":-2})", "", {}},
        {"18_2", R"({"content":1})", "", {}},  // no code: not signed in
        {"24_5", WithContent(kSilver500), "", {"【领取VIP福利:500银两】"}},
        {"24_5", WithContent(kSilver500, -1), "", {}},
        {"43_2", R"({"code":0})", "", {"【点亮龙珠成功！】"}},
        {"43_2", R"({"code":-3})", "", {}},
        {"56_2", WithContent(kSilver500), "", {"【一键找回奖励:500银两】"}},
        {"11_29", WithContent(std::string("{\"rewardResults\":") + kSilver500 + "}"), "",
         {"【领取神露 得到:500银两】"}},
        {"11_13", WithContent(std::string("{\"rewardResult\":") + kSilver500 + "}"), "",
         {"【自动领取聚宝盆】【得到:500银两】"}},
        {"17_4", WithContent(kSilver500), "", {"【收取邮件附件得到:500银两】"}},
        {"17_4", R"({"code":-1})", "", {}},
        {"17_7", WithContent("true"), "", {"【一键删除邮件完成！】"}},
        {"17_7", WithContent("false"), "", {"【一键删除邮件失败！】 "}},
        {"17_7", R"({"code":-1})", "", {"【一键删除邮件失败！】 "}},
        {"25_6",
         WithContent(R"({"costResults":[{"type":"CURRENCY","code":6,"amount":50}],
                          "rewardResults":[{"type":"ITEM","code":10014,"amount":2}]})"),
         "",
         {"【自动花费荣誉购买两个扩充背包道具】【花费:50勋章 得到:装备碎片(2)】"}},
        {"39_2",
         WithContent(R"({"costs":[],"rewards":[{"type":"CURRENCY","code":0,"amount":500}]})"),
         "充值有礼",
         {"【领取精彩活动礼包:充值有礼】【花费: 得到:500银两】"}},
        {"29_5", R"({"code":-7})", "", {"【坐骑转生出错(code:-7)】"}},
    };
    for (const Case& c : cases) {
        // Drains lines left by the previous case, so each case is compared only with its own log.
        NewLog();
        Reply(c.code, c.body, c.tag);
        EXPECT_EQ(NewLog(), c.log) << c.code << " " << c.body;
    }
}

TEST_F(RewardRepliesTest, TheDaysBagExpansionIsLoggedAsWhatWasBought) {
    const std::string bought = WithContent(R"({"costResults":[{"type":"CURRENCY","code":6,"amount":100}],
        "rewardResults":[{"type":"ITEM","code":10022,"amount":2}]})");
    // The same reply is logged under a different first bracket depending on the request body's id
    // (10202 or 10012). The cost and gain part comes from the reply in both.
    Reply("25_2", bought, "", R"({"amount":2,"id":"10202"})");
    EXPECT_EQ(NewLog(), (Strings{"【自动花费荣誉购买两个扩充背包道具】【花费:100勋章 得到:扩充背包(2)】"}));
    Reply("25_2", bought, "", R"({"amount":2,"id":"10012"})");
    EXPECT_EQ(NewLog(), (Strings{"【自动使用礼券购买两个天门礼花】【花费:100勋章 得到:扩充背包(2)】"}));
}

TEST_F(RewardRepliesTest, TheVipInformationIsKeptWhateverItsCode) {
    // The whole 24_6 reply is kept under data.24_6 of the session document.
    Reply("24_6", R"({"code":0,"content":{"vip":3,"welfare":true}})");
    EXPECT_EQ(session->Document()["data"]["24_6"]["content"]["vip"], 3);
    // A later reply with an error code replaces the stored one entirely, content included.
    Reply("24_6", R"({"code":-1})");
    EXPECT_EQ(session->Document()["data"]["24_6"], ParseJson(R"({"code":-1})"));
}

TEST_F(RewardRepliesTest, MailIsReadAndItsAttachmentsTakenMailByMail) {
    // For each mail, an unread mail gets a 17_6 read request and an undrawn one gets a 17_4 take
    // request. Read comes before take within a mail. Mail 13 is read and drawn, so it gets
    // nothing. The target is null where groupTarget is absent, as for mail 14.
    Reply("17_1", R"({"code":0,"content":{"receives":[
        {"id":11,"readed":false,"drawed":false,"groupTarget":{"target":"ALL"}},
        {"id":12,"readed":true,"drawed":false,"groupTarget":{"target":"ONE"}},
        {"id":13,"readed":true,"drawed":true,"groupTarget":{"target":"ONE"}},
        {"id":14,"readed":false,"drawed":true}]}})");
    EXPECT_EQ(Queued(), (Strings{R"(17_6 {"mailId":11,"target":"ALL"} +0)",
                                 R"(17_4 {"mailId":11,"target":"ALL"} +0)",
                                 R"(17_4 {"mailId":12,"target":"ONE"} +0)",
                                 R"(17_6 {"mailId":14,"target":null} +0)"}));
}

TEST_F(RewardRepliesTest, DeletingAllMailDeletesOnlyMailWhoseAttachmentsAreTaken) {
    // RemoveReadMail only queues a 17_1 listing tagged "remove". The deletion happens when the
    // reply comes back under that tag.
    session->WithAccountDocument([&](Json::Value&) { Rewards().RemoveReadMail(); });
    ASSERT_EQ(PendingOf("17_1").size(), 1u);
    EXPECT_EQ(PendingOf("17_1")[0].tag, "remove");
    Forget();

    const char* mails = R"({"code":0,"content":{"receives":[
        {"id":21,"readed":true,"drawed":true},{"id":22,"readed":false,"drawed":false},
        {"id":23,"readed":false,"drawed":true}]}})";
    Reply("17_1", mails, "remove");
    // Only mails whose attachments are drawn are deleted (21 and 23), whether read or not. They go
    // in one 17_7 with a targets list. Mail 22 is left.
    EXPECT_EQ(Queued(), (Strings{R"(17_7 {"targets":[21,23]} +0)"}));

    Forget();
    // A listing with no drawn mail queues no 17_7.
    Reply("17_1", R"({"code":0,"content":{"receives":[{"id":22,"drawed":false}]}})", "remove");
    EXPECT_TRUE(Queued().empty()) << "nothing to delete, nothing asked";
}

TEST_F(RewardRepliesTest, MissedRewardsAreReclaimedOnlyWhereSomeAreLeft) {
    Reply("56_1", R"({"code":0,"content":{"dungeon":0,"boss":0}})");
    EXPECT_TRUE(Queued().empty());
    // Names with a nonzero count go into one 56_2 request; boss, at 0, is dropped.
    Reply("56_1", R"({"code":0,"content":{"arena":2,"boss":0,"dungeon":1}})");
    EXPECT_EQ(Queued(), (Strings{R"(56_2 ["arena","dungeon"] +0)"}));
    // A second answer stays beside the first.
    Reply("56_1", R"({"code":0,"content":{"tavern":1}})");
    // A second listing queues its own 56_2 next to the first instead of replacing it.
    EXPECT_EQ(PendingOf("56_2").size(), 2u);
}

}  // namespace
}  // namespace wz3::test
