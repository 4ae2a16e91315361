/*
 * Tests that a session fitted with a ProtocolDrift records where incoming replies depart from what
 * their handler reads, and files messages that have no handler by their shape. DungeonReader makes
 * the watched reads for module 22, and module 27 has no handler at all. The fixture builds
 * sessions that share one drift record and renders its entries as "code finding xcount" rows for
 * comparison. The cases cover findings named by path, notices that come only after a reply was
 * once seen whole, rows shared by several accounts, the hourly log summary, the cap on stored
 * shapes, and the text of MessageShape itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../SessionFixture.h"
#include "protocol/Json.h"
#include "protocol/JsonReadWatch.h"
#include "session/SettingValue.h"
#include "session/drift/MessageShape.h"
#include "session/drift/ProtocolDrift.h"

namespace wz3::test {
namespace {

// A dungeon handler as the real ones read a reply: "content.point" as a
// number, "content.list" as objects with an "id", and a setting of the
// account document, which is not part of the message.
class DungeonReader final : public Activity {
  public:
    explicit DungeonReader(CMainWz3& session) : session_(session) {}
    bool Register(const SessionTables& tables) override {
        // Only module 22 gets a handler, so module 27 messages in the tests below become "未处理"
        // rows filed by shape rather than by path.
        return tables.Module(22, [this](const RECVSTRCT& m) { Read(m); });
    }

  private:
    void Read(const RECVSTRCT& message) {
        const Json::Value body = ParseJson(message.body);
        // Reads made while `watched` lives are checked against `body`, and each departure is
        // reported by its dotted path. For example, a "pointId" in place of "point" yields a
        // missing "content.point".
        const WatchedRoot watched(body);
        const Json::Value& content = MemberOf(body, "content");
        AsInt(MemberOf(content, "point"));
        // When every element lacks "id", the test case with three such elements expects one
        // "content.list[].id" row with a count of one, not one row per element.
        for (const Json::Value& entry : MemberOf(content, "list")) AsInt(MemberOf(entry, "id"));
        // The "whole" case expects no rows, so this miss in the account document is not charged to
        // the message.
        MemberOf(MemberOf(session_.Document(), "set"), "noSuchGroup");
        // A copy is the handler's own: reads of it are not the message's.
        const Json::Value copy = content;
        // The "whole" case expects no rows, so this missing member goes unreported as well.
        MemberOf(copy, "notInTheMessage");
    }
    CMainWz3& session_;
};

class ProtocolDriftTest : public SessionTest {
  protected:
    // Each session has id 7 and reports to the fixture's shared `drift`. Its display name is what
    // later shows up as a notice's account and as a row's firstAccount.
    std::unique_ptr<CMainWz3> MakeWatchedSession(const std::string& name) {
        SessionServices services = Services();
        services.drift = &drift;
        auto session = std::make_unique<CMainWz3>(7, services);
        session->SetDisplayName(name);
        // This is EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in
        // functions that return void.
        EXPECT_TRUE(session->AddActivity(std::make_unique<DungeonReader>(*session)));
        session->SetOnline(true);
        return session;
    }

    void Receive(CMainWz3& session, int32_t module, int32_t action, std::string body) {
        session.EnqueueReceived(WireMessage{0, 1, action, module, std::move(body)});
        // Ten milliseconds of pump time is enough for the queued message to reach its handler in
        // these tests.
        Run(session, 10);
    }

    // "code what xcount" of every row, in the order they appeared.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (const DriftEntry& e : drift.Entries())
            rows.push_back(e.code + " " + DescribeFinding(e.finding) + " x" +
                           std::to_string(e.count));
        return rows;
    }

    ProtocolDrift drift;
};

// This reply satisfies every read DungeonReader makes, so it yields no rows. It is also the
// "whole" reply that allows later departures of the same code to be told to the listener.
constexpr const char* kWholeReply =
    R"({"code":0,"content":{"point":3,"list":[{"id":1},{"id":2}]}})";

struct ReadCase {
    const char* name;
    const char* body;
    std::vector<std::string> rows;
};

TEST_F(ProtocolDriftTest, EachDepartureOfAReplyFromWhatItsHandlerReadsIsNamedByItsPath) {
    const ReadCase cases[] = {
        {"whole", kWholeReply, {}},
        {"renamed member",
         R"({"code":0,"content":{"pointId":3,"list":[]}})",
         {"22_1 缺少成员 \"content.point\" x1"}},
        {"text for a number",
         R"({"code":0,"content":{"point":"3","list":[]}})",
         {"22_1 类型不符 \"content.point\" 应为数字 实为文本 x1"}},
        {"array for an object",
         R"({"code":0,"content":[1,2]})",
         {"22_1 类型不符 \"content\" 应为对象 实为数组 x1"}},
        {"every element lacks the member: once per message",
         R"({"code":0,"content":{"point":3,"list":[{"key":1},{"key":2},{"key":3}]}})",
         {"22_1 缺少成员 \"content.list[].id\" x1"}},
        {"no content at all: nothing below it is told again",
         R"({"code":-3})",
         {"22_1 缺少成员 \"content\" x1"}},
        {"not JSON", "<html>", {"22_1 缺少成员 \"content\" x1"}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own ProtocolDrift, so rows from earlier cases do not add up, and each
        // expected list is that body's alone.
        ProtocolDrift fresh;
        SessionServices services = Services();
        services.drift = &fresh;
        CMainWz3 session(7, services);
        ASSERT_TRUE(session.AddActivity(std::make_unique<DungeonReader>(session)));
        session.SetOnline(true);
        // Action 1 on module 22 is what makes every expected row read "22_1".
        session.EnqueueReceived(WireMessage{0, 1, 1, 22, c.body});
        Run(session, 10);
        std::vector<std::string> rows;
        for (const DriftEntry& e : fresh.Entries())
            rows.push_back(e.code + " " + DescribeFinding(e.finding) + " x" +
                           std::to_string(e.count));
        EXPECT_EQ(rows, c.rows);
    }
}

// Rows keep their order of first appearance, so 27_1 comes before 22_1. Two module 27 bodies with
// different values but the same members collapse into one shape with a count of two.
TEST_F(ProtocolDriftTest, ARenamedMemberCountsAsMissingAndMessagesWithoutAHandlerByTheirShape) {
    auto session = MakeWatchedSession("a0");
    std::vector<DriftNotice> notices;
    drift.SetListener([&](const DriftNotice& n) { notices.push_back(n); });

    Receive(*session, 22, 1, kWholeReply);
    Receive(*session, 27, 1, R"({"x":1,"y":{"z":[{"q":1}]}})");
    Receive(*session, 27, 1, R"({"x":2,"y":{"z":[]}})");
    Receive(*session, 22, 1, R"({"code":0,"content":{"pointId":3,"list":[]}})");
    Receive(*session, 22, 1, R"({"code":0,"content":{"pointId":4,"list":[]}})");

    EXPECT_EQ(Rows(), (std::vector<std::string>{"27_1 未处理 {x,y{z[]}} x2",
                                                "22_1 缺少成员 \"content.point\" x2"}));
    // The 27_1 row raises no notice even though it is new. The 22_1 departure is told once, at
    // 126, because 123 had already brought the reply whole; the repeat at 127 only raises the
    // count.
    ASSERT_EQ(notices.size(), 1u) << "told once, when the known reply first changed";
    EXPECT_EQ(notices[0].account, "a0");
    EXPECT_EQ(notices[0].code, "22_1");
    EXPECT_EQ(notices[0].description, "缺少成员 \"content.point\"");
    const DriftEntry renamed = drift.Entries()[1];
    // The timestamp comes from the fixture's clock, which has not advanced by this point.
    EXPECT_EQ(renamed.firstSeen, "01-05 10:00:00");
    EXPECT_EQ(renamed.firstAccount, "a0");
}

TEST_F(ProtocolDriftTest, OnlyAReplyThatOnceCameWholeIsToldWhenItDeparts) {
    auto session = MakeWatchedSession("a0");
    std::vector<std::string> told;
    drift.SetListener([&](const DriftNotice& n) { told.push_back(n.description); });
    // An acknowledgement without the "content" its handler looks at: listed,
    // but no sign of an update however often it comes.
    Receive(*session, 22, 7, R"({"code":0})");
    // Both acknowledgements land in the same "content" row; neither is told because no whole 22_7
    // reply has come yet.
    Receive(*session, 22, 7, R"({"code":0})");
    EXPECT_TRUE(told.empty());
    Receive(*session, 22, 7, kWholeReply);
    // After the whole reply this row is already known, so adding a third hit to its count tells
    // nobody.
    Receive(*session, 22, 7, R"({"code":0})");
    EXPECT_TRUE(told.empty()) << "the row is not new";
    // A new row appearing after the reply came whole is the only thing that reaches the listener.
    Receive(*session, 22, 7, R"({"code":0,"content":{"point":[],"list":[]}})");
    EXPECT_EQ(told, (std::vector<std::string>{"类型不符 \"content.point\" 应为数字 实为数组"}));
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"22_7 缺少成员 \"content\" x3",
                                        "22_7 类型不符 \"content.point\" 应为数字 实为数组 x1"}));
}

TEST_F(ProtocolDriftTest, AccountsOfOneProcessAddToTheSameRows) {
    auto first = MakeWatchedSession("a0");
    auto second = MakeWatchedSession("a1");
    Receive(*first, 22, 1, R"({"content":{"list":[]}})");
    // Advancing one minute between the two sessions shows that lastSeen moves to the second hit
    // while firstSeen and firstAccount stay with the first.
    clock.Advance(60000);
    Receive(*second, 22, 1, R"({"content":{"list":[]}})");
    ASSERT_EQ(drift.Entries().size(), 1u);
    const DriftEntry row = drift.Entries()[0];
    EXPECT_EQ(row.count, 2u);
    EXPECT_EQ(row.firstAccount, "a0");
    EXPECT_EQ(row.firstSeen, "01-05 10:00:00");
    EXPECT_EQ(row.lastSeen, "01-05 10:01:00");
}

TEST_F(ProtocolDriftTest, TheAccountLogSumsUpNewShapesAtMostOnceAnHourAndOnlyWhenThereAreAny) {
    auto session = MakeWatchedSession("a0");
    const auto summaries = [&] {
        std::vector<std::string> lines;
        for (const std::string& line : session->LogLines())
            if (line.find("协议变化") != std::string::npos) lines.push_back(line);
        return lines;
    };
    Receive(*session, 27, 1, "{}");
    Receive(*session, 22, 1, R"({"content":{"point":"x","list":[]}})");
    // Stopping 100 ms short of the period shows the summary is not written early. The next 100 ms
    // lands it at 11:00:00.
    Run(*session, DriftSummary::kPeriodMs - 100);
    EXPECT_TRUE(summaries().empty()) << "not before an hour has passed";
    Run(*session, 100);
    // The two new shapes are 27_1, which is unhandled, and 22_1, whose text "point" breaks the
    // number rule. That gives the counts 1, 0 and 1.
    EXPECT_EQ(summaries(),
              (std::vector<std::string>{"【01-05 11:00:00】 "
                                        "【协议变化:新出现2种消息形态(未处理1,缺少成员0,类型不符1),"
                                        "详见调试页】"}));

    // The same shapes again are counted, not new: the next hour stays quiet.
    Receive(*session, 27, 1, "{}");
    // A whole period passes with only a repeated shape, so no second line is written.
    Run(*session, DriftSummary::kPeriodMs);
    EXPECT_EQ(summaries().size(), 1u);

    // 27_2 is a new code, so it counts as a new shape. With the last summary an hour behind, it is
    // written straight away, stamped 12:00:00.
    Receive(*session, 27, 2, "{}");
    Run(*session, 10);
    EXPECT_EQ(summaries().size(), 2u) << "an hour since the last line: the new shape is told";
    EXPECT_EQ(summaries()[1],
              "【01-05 12:00:00】 "
              "【协议变化:新出现1种消息形态(未处理1,缺少成员0,类型不符0),详见调试页】");
}

TEST_F(ProtocolDriftTest, AServerThatSendsEndlessNewShapesFillsTheListOnlyUpToItsCap) {
    auto session = MakeWatchedSession("a0");
    // Each message gets a distinct action and a distinct member name, so all of them are new
    // shapes: 40 more than the list may hold.
    const int shapes = int(ProtocolDrift::kMaxShapes) + 40;
    for (int i = 0; i < shapes; ++i)
        session->EnqueueReceived(WireMessage{0, 1, i, 27, "{\"m" + std::to_string(i) + "\":1}"});
    // This gives the pump one 10 ms pass per 51 messages, plus two spare passes.
    Run(*session, 10 * (shapes / 51 + 2));
    // This body repeats the first stored shape. The list is full, yet the row is still counted.
    Receive(*session, 27, 0, R"({"m0":1})");
    const std::vector<DriftEntry> rows = drift.Entries();
    EXPECT_EQ(rows.size(), ProtocolDrift::kMaxShapes);
    // Overflow holds the 40 shapes that found no room in the list.
    EXPECT_EQ(drift.Overflow(), 40u);
    EXPECT_EQ(rows[0].count, 2u) << "the rows kept still count";
}

struct ShapeCase {
    const char* body;
    std::string shape;
};

// The cases show that members are sorted by name and that an array shows its element's shape only
// at the top level. They also show that empty text and null both read as "空值", that non-JSON text
// gets its own mark, and that a control character in a name becomes "?".
TEST(MessageShapeTest, AShapeNamesTheMembersTwoLevelsDeep) {
    const ShapeCase cases[] = {
        {R"({"code":0,"content":{"id":1,"list":[{"a":1,"b":{"c":2}}]}})",
         "{code,content{id,list[]}}"},
        {R"({"b":1,"a":[{"x":1}]})", "{a[{x}],b}"},
        {R"([{"a":1}])", "[{a}]"},
        {"[]", "[]"},
        {"0", "数字"},
        {"\"text\"", "文本"},
        {"false", "真假"},
        {"", "空值"},
        {"null", "空值"},
        {"<html>", "(不是JSON)"},
        {"{\"a\\u0001b\":1}", "{a?b}"},
    };
    for (const ShapeCase& c : cases) EXPECT_EQ(MessageShape(c.body), c.shape) << c.body;
}

TEST(MessageShapeTest, ALongShapeIsCutOnACharacterBoundary) {
    std::string body = "{";
    for (int i = 0; i < 100; ++i)
        body += (i ? ",\"" : "\"") + std::string("名字") + std::to_string(i) + "\":1";
    body += "}";
    const std::string shape = MessageShape(body);
    // The cut shape may exceed the limit only by the bytes of the appended ellipsis.
    EXPECT_LE(shape.size(), kMaxShapeBytes + std::string("…").size());
    EXPECT_TRUE(shape.ends_with("…"));
    EXPECT_EQ(BoundedText(shape, shape.size()), shape) << "valid UTF-8 stays whole";
    // In UTF-8 each of these characters takes three bytes, so a limit of 4 fits "名" (3 bytes) and
    // not half of "字". The cut text is then closed with the ellipsis.
    EXPECT_EQ(BoundedText("名字", 4), "名…") << "a character is never split";
}

}  // namespace
}  // namespace wz3::test
