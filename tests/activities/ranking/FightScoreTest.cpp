// The account's fight power comes from the fight ranking asked for at login:
// its place, then the page of ten that holds it.

#include "activities/ActivityFixture.h"
#include "activities/common/TextFormat.h"

namespace wz3::test {
namespace {

class FightScoreTest : public ActivityTest {
  protected:
    // Player id 7001 is the account whose entry the ranking pages are searched for. The recording
    // view captures every status-line rewrite.
    FightScoreTest() {
        Content()["player"]["id"] = 7001;
        session->SetView(&view);
        session->SetDisplayed(true);
    }
    // Duplicates are allowed so each round of a loop can ask again under the same "login" tag.
    void AskPlace() { session->SendRequest("28_2", "", {.tag = "login", .allowDuplicate = true}); }
    const Json::Value& Score() { return session->Document()["myScore"]; }

    RecordingView view;
};

TEST_F(FightScoreTest, ThePlaceAtLoginLeadsToThePageThatHoldsTheScore) {
    struct Case {
        int place;
        int page;
    };
    // Pages hold ten places, counted from zero. Places 1 and 10 fall on page 0, 11 on page 1, and
    // 37 on page 3.
    for (const Case& c : {Case{1, 0}, Case{10, 0}, Case{11, 1}, Case{37, 3}}) {
        SCOPED_TRACE(c.place);
        AskPlace();
        ASSERT_TRUE(
            Answer("28_2", Format(R"({"code":0,"content":{"fight":%d,"ranks":[]}})", c.place)));
        ASSERT_EQ(PendingOf("28_1").size(), 1u);
        EXPECT_EQ(PendingOf("28_1")[0].body,
                  Format(R"({"page":%d,"rankType":{"name":"FIGHT","ordinal":1}})", c.page));
        EXPECT_EQ(PendingOf("28_1")[0].tag, "login");
        // Dropping the queued 28_1 keeps the next round's count at one.
        session->DropQueuedRequests(28, 1);
    }
}

TEST_F(FightScoreTest, TheOwnEntryOfTheLoginPageFillsStatusLine6) {
    AskPlace();
    ASSERT_TRUE(Answer("28_2", R"({"code":0,"content":{"fight":12}})"));
    ASSERT_TRUE(Answer("28_1", R"({"code":0,"content":{"ranks":[{"id":7000,"score":90000},)"
                               R"({"id":"7001","score":81234},{"id":7002,"score":80000}]}})"));
    EXPECT_EQ(Score(), 81234);
    ASSERT_FALSE(view.rewritten.empty());
    EXPECT_EQ(view.rewritten.back(), std::make_pair(6, std::string("战斗力:81234")));
    EXPECT_EQ(session->Document()["data"]["28_1"]["content"]["ranks"].size(), 3u);
    EXPECT_EQ(session->Document()["data"]["28_2"]["content"]["fight"], 12);
}

TEST_F(FightScoreTest, OtherRepliesLeaveTheScoreAlone) {
    // Unranked, refused, or asked for by someone else than the login.
    for (const char* place :
         {R"({"code":0,"content":{"fight":0}})", R"({"code":-1})", R"({"code":0,"content":{}})"}) {
        SCOPED_TRACE(place);
        AskPlace();
        ASSERT_TRUE(Answer("28_2", place));
        EXPECT_TRUE(PendingOf("28_1").empty());
    }
    session->SendRequest("28_1", R"({"page":0,"rankType":{"name":"FIGHT","ordinal":1}})");
    ASSERT_TRUE(Answer("28_1", R"({"code":0,"content":{"ranks":[{"id":7001,"score":5}]}})"));
    AskPlace();
    ASSERT_TRUE(Answer("28_2", R"({"code":0,"content":{"fight":3}})"));
    ASSERT_TRUE(Answer("28_1", R"({"code":0,"content":{"ranks":[{"id":7009,"score":5}]}})"));
    EXPECT_TRUE(Score().isNull());
    for (const auto& [line, text] : view.rewritten) EXPECT_NE(line, 6) << text;
}

}  // namespace
}  // namespace wz3::test
