// The ranking page's requests: one page of a list, as its buttons ask it,
// and nothing while the account is not logged in.

#include "activities/ActivityFixture.h"
#include "activities/ranking/Rankings.h"
#include "protocol/CommandCode.h"

namespace wz3::test {
namespace {

class RankingRequestsTest : public ActivityTest {
  protected:
    // Offline keeps every request in the queue for Queued() to read.
    RankingRequestsTest() { session->SetOnline(false); }
    Rankings& Lists() { return *session->FindActivity<Rankings>(); }
    std::vector<std::string> Queued() const {
        std::vector<std::string> out;
        for (const SENDSTRCT& r : Pending()) {
            const std::string code = FormatCode(r.module, r.action);
            // Only the ranking modules 28, 68, 24 and 66 are kept. Requests without a body show as
            // their code alone.
            if (r.module == 28 || r.module == 68 || r.module == 24 || r.module == 66)
                out.push_back(r.body.empty() ? code : code + " " + r.body);
        }
        return out;
    }
};

TEST_F(RankingRequestsTest, EachListAsksForItsPage) {
    struct Case {
        RankingList list;
        int page;
        std::vector<std::string> requests;
    };
    // The five lists of module 28 each queue 28_1 and then 28_2 with the same page and rankType
    // name and ordinal. Demon merit asks 68_4 with "pageIndex". VIP and artifact send 24_6 and
    // 66_5 without a body.
    const Case cases[] = {
        {RankingList::Level,
         0,
         {R"(28_1 {"page":0,"rankType":{"name":"LEVEL","ordinal":0}})",
          R"(28_2 {"page":0,"rankType":{"name":"LEVEL","ordinal":0}})"}},
        {RankingList::Fight,
         3,
         {R"(28_1 {"page":3,"rankType":{"name":"FIGHT","ordinal":1}})",
          R"(28_2 {"page":3,"rankType":{"name":"FIGHT","ordinal":1}})"}},
        {RankingList::Corps,
         1,
         {R"(28_1 {"page":1,"rankType":{"name":"CORPS","ordinal":2}})",
          R"(28_2 {"page":1,"rankType":{"name":"CORPS","ordinal":2}})"}},
        {RankingList::Guard,
         0,
         {R"(28_1 {"page":0,"rankType":{"name":"GUARD","ordinal":3}})",
          R"(28_2 {"page":0,"rankType":{"name":"GUARD","ordinal":3}})"}},
        {RankingList::KillHero,
         0,
         {R"(28_1 {"page":0,"rankType":{"name":"KILLHERO","ordinal":5}})",
          R"(28_2 {"page":0,"rankType":{"name":"KILLHERO","ordinal":5}})"}},
        {RankingList::DemonMerit, 2, {R"(68_4 {"pageIndex":2})"}},
        {RankingList::Vip, 0, {"24_6"}},
        {RankingList::Artifact, 0, {"66_5"}},
    };
    for (const Case& c : cases) {
        // The queue is emptied before each case so the comparison sees only that case's requests.
        session->Requests().Clear();
        EXPECT_TRUE(Lists().RequestRanking(c.list, c.page));
        EXPECT_EQ(Queued(), c.requests) << int(c.list);
    }
}

// While logging in, RequestRanking reports false and queues nothing.
TEST_F(RankingRequestsTest, NothingIsAskedWhileLoggedOut) {
    session->SetLoginState(LoginState::LoggingIn);
    EXPECT_FALSE(Lists().RequestRanking(RankingList::Fight, 0));
    EXPECT_EQ(Queued(), std::vector<std::string>{});
}

TEST_F(RankingRequestsTest, TheArtifactRankingIsKept) {
    Deliver("66_5", R"({"code":0,"content":{"ranks":[{"name":"甲","afLevel":3,"star":2}]}})");
    // The 66_5 reply is kept whole in the session document under data.
    EXPECT_EQ(session->Document()["data"]["66_5"]["content"]["ranks"][0]["star"], 2);
}

}  // namespace
}  // namespace wz3::test
