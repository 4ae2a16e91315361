/*
 * Tests an account session's log. Each line is stamped with the server time and kept in memory
 * under a cap. The log is merged into the stored document under LOGLIST but kept out of the
 * document the pages edit, and is optionally appended to a daily text file per display name. Lines
 * also go to a view or listener. Each test gets a session from the fixture's MakeSession, prepares
 * the time, document or switches, then calls AddLog or ClearLog and checks LogLines, the stored
 * document, the view and files on disk.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "SessionFixture.h"
#include "protocol/Json.h"
#include "session/SafeFileName.h"

namespace wz3::test {
namespace {

// Collects every line handed to LogLineAdded, so a test can see which lines reach a listener wired
// through SessionServices.
class RecordingListener final : public LogListener {
  public:
    void LogLineAdded(std::string_view name, const std::string& line) override {
        lines.emplace_back(std::string(name), line);
    }
    // Name and stamped line pairs, in arrival order; the tests read the line from second.
    std::vector<std::pair<std::string, std::string>> lines;
};

using AccountLogTest = SessionTest;

// The stamp reads "01-03 21:05:09", so SetServerTime takes hour, minute, second and then the day;
// the same stamped text is what the stored document's LOGLIST holds.
TEST_F(AccountLogTest, LinesCarryTheServerTime) {
    auto session = MakeSession();
    SetServerTime(*session, 21, 5, 9, 3);
    session->AddLog("【登录成功!】");
    ASSERT_EQ(session->LogLines().size(), 1u);
    EXPECT_EQ(session->LogLines()[0], "【01-03 21:05:09】 【登录成功!】");
    Json::Value stored;
    session->WithStoredDocument([&](Json::Value& document) { stored = document; });
    EXPECT_EQ(stored["LOGLIST"][0].asString(), "【01-03 21:05:09】 【登录成功!】");
}

TEST_F(AccountLogTest, TheThousandAndFirstLineDropsTheOldestFiveHundred) {
    auto session = MakeSession();
    for (int i = 0; i < 1000; ++i) session->AddLog("line " + std::to_string(i));
    EXPECT_EQ(session->LogLines().size(), 1000u);
    session->AddLog("line 1000");
    const auto lines = session->LogLines();
    ASSERT_EQ(lines.size(), 501u);
    EXPECT_TRUE(lines.front().ends_with(" line 500"));
    EXPECT_TRUE(lines.back().ends_with(" line 1000"));
}

// A loaded log is not trimmed on load. The next line drops the oldest 500 of 1200, leaving 700
// plus "new", 701. Loaded lines carry no stamp, so the front is compared exactly.
TEST_F(AccountLogTest, ALoadedLogOverTheCapLosesItsOldestFiveHundredWithTheNextLine) {
    auto session = MakeSession();
    Json::Value loaded(Json::objectValue);
    for (int i = 0; i < 1200; ++i) loaded["LOGLIST"].append("old " + std::to_string(i));
    session->WithAccountDocument([&](Json::Value& document) { document = loaded; });
    EXPECT_EQ(session->LogLines().size(), 1200u) << "a loaded log is kept whole until a line";

    session->AddLog("new");
    const auto lines = session->LogLines();
    ASSERT_EQ(lines.size(), 701u);
    EXPECT_EQ(lines.front(), "old 500");
    EXPECT_TRUE(lines.back().ends_with(" new"));
}

// What the store writes of an account's log, from the document the account
// was loaded with and what happened to the log since.
TEST_F(AccountLogTest, TheStoredDocumentHoldsTheLogAsTheAccountFileHadIt) {
    // What happens to the log after the document is loaded: nothing, one AddLog("x"), or ClearLog.
    enum class Then { Nothing, Line, Clear };
    struct Case {
        const char* loaded;
        Then then;
        const char* stored;  // compact JSON
        std::vector<std::string> shown;
    };
    // Every added line carries the fixture's default server time, 01-05 10:00:00. Reading the
    // rows: LOGLIST stays absent until a line or clear creates it, and a clear stores an empty
    // array. A null document stays null until a line turns it into an object.
    const std::vector<Case> cases = {
        {R"({"a":1})", Then::Nothing, R"({"a":1})", {}},
        {R"({"a":1})", Then::Clear, R"({"LOGLIST":[],"a":1})", {}},
        {R"({"a":1})", Then::Line, R"({"LOGLIST":["【01-05 10:00:00】 x"],"a":1})",
         {"【01-05 10:00:00】 x"}},
        {R"({"LOGLIST":["甲","","乙"],"z":{}})", Then::Nothing,
         R"({"LOGLIST":["甲","","乙"],"z":{}})", {"甲", "", "乙"}},
        {R"({"LOGLIST":[]})", Then::Nothing, R"({"LOGLIST":[]})", {}},
        {R"({"LOGLIST":["a"]})", Then::Line, R"({"LOGLIST":["a","【01-05 10:00:00】 x"]})",
         {"a", "【01-05 10:00:00】 x"}},
        {R"({"LOGLIST":["a"]})", Then::Clear, R"({"LOGLIST":[]})", {}},
        // Not an array: kept as it was until the log is written to.
        {R"({"LOGLIST":"odd"})", Then::Nothing, R"({"LOGLIST":"odd"})", {}},
        {R"({"LOGLIST":"odd"})", Then::Line, R"({"LOGLIST":["【01-05 10:00:00】 x"]})",
         {"【01-05 10:00:00】 x"}},
        // An entry that is not text has always shown as an empty line.
        {R"({"LOGLIST":[7,"b"]})", Then::Nothing, R"({"LOGLIST":["","b"]})", {"", "b"}},
        {"null", Then::Nothing, "null", {}},
        {"null", Then::Line, R"({"LOGLIST":["【01-05 10:00:00】 x"]})", {"【01-05 10:00:00】 x"}},
    };
    for (const Case& c : cases) {
        // The trace shows the enum as its number: 0 nothing, 1 line, 2 clear.
        SCOPED_TRACE(std::string(c.loaded) + " then " + std::to_string(int(c.then)));
        auto session = MakeSession();
        // The whole account document is replaced before any log call, the way a document loaded
        // from the account file would arrive.
        session->WithAccountDocument([&](Json::Value& document) { document = ParseJson(c.loaded); });
        if (c.then == Then::Line) session->AddLog("x");
        if (c.then == Then::Clear) session->ClearLog();

        std::string stored;
        session->WithStoredDocument([&](Json::Value& document) { stored = JsonCompact(document); });
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(session->LogLines(), c.shown);
        // A second store call must give the same text, so storing neither consumes the log nor
        // appends it twice.
        std::string stored2;
        session->WithStoredDocument([&](Json::Value& document) { stored2 = JsonCompact(document); });
        EXPECT_EQ(stored2, stored) << "writing the account leaves its log as it was";
    }
}

// AddLog leaves the pages' document without a LOGLIST member. A store callback that throws passes
// its exception out, and afterwards the log still holds "a", with "b" added after it.
TEST_F(AccountLogTest, TheLogStaysOutOfTheDocumentTheAccountsPagesSee) {
    auto session = MakeSession();
    session->AddLog("a");
    bool seen = true;
    session->WithAccountDocument([&](Json::Value& document) { seen = document.isMember("LOGLIST"); });
    EXPECT_FALSE(seen);

    // A store write that fails midway leaves the log whole.
    EXPECT_THROW(session->WithStoredDocument([](Json::Value&) { throw std::runtime_error("disk"); }),
                 std::runtime_error);
    session->AddLog("b");
    ASSERT_EQ(session->LogLines().size(), 2u);
    EXPECT_TRUE(session->LogLines()[0].ends_with(" a"));
}

// Worked times: 23:59:59 plus 1000 ms is 00:00:00 on the next day, so "one" and "two" land in two
// files under 日志/<display name>. Each file line ends in "\n".
TEST_F(AccountLogTest, DailyFilesOnlyWithSaveLogAndANewFileEachServerDay) {
    auto session = MakeSession();
    session->SetDisplayName("赵云(s1)");
    session->AddLog("off");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "日志")) << "no folder with saveLog off";

    session->SetSaveLog(true);
    // The first SetServerTime puts the clock at 23:59:59 on 01-05, one second before the day
    // changes.
    SetServerTime(*session, 23, 59, 59);
    session->AddLog("one");
    clock.Advance(1000);
    session->AddLog("two");
    const auto folder = dir.path() / "日志" / "赵云(s1)";
    EXPECT_EQ(ReadFile(folder / "01月05日.txt"), "【01-05 23:59:59】 one\n");
    EXPECT_EQ(ReadFile(folder / "01月06日.txt"), "【01-06 00:00:00】 two\n");
    EXPECT_EQ(session->TodaysLogFile(), folder / "01月06日.txt");

    // The pages store switches as 0/1.
    session->Document()["set"]["saveLog"] = 0;
    // The switch is read from the document as 0, so "three" stays in memory only, while "four"
    // reaches the file once the switch is 1 again.
    session->AddLog("three");
    session->Document()["set"]["saveLog"] = 1;
    session->AddLog("four");
    EXPECT_EQ(ReadFile(folder / "01月06日.txt"),
              "【01-06 00:00:00】 two\n【01-06 00:00:00】 four\n");
    // All five lines are in memory: off, one, two, three and four, whatever the file switch was.
    EXPECT_EQ(session->LogLines().size(), 5u);
}

// A plain file named 日志 blocks the log folder. AddLog still keeps the line in memory, and no
// exception reaches the test.
TEST_F(AccountLogTest, AFolderThatCannotBeMadeCostsOnlyTheFile) {
    auto session = MakeSession();
    session->SetDisplayName("x");
    session->SetSaveLog(true);
    std::ofstream(dir.path() / "日志") << "a file where the folder should be";
    session->AddLog("kept");
    EXPECT_EQ(session->LogLines().size(), 1u);
}

// a and b share one view, but only a is displayed. c is built directly with services whose
// listener records lines, so only c's line reaches the listener. Each session keeps its own lines,
// and only b's line is in b's daily file.
TEST_F(AccountLogTest, TwoAccountsNeverMix) {
    auto a = MakeSession(1);
    auto b = MakeSession(2);
    a->SetDisplayName("甲(s1)");
    b->SetDisplayName("乙(s1)");
    a->SetSaveLog(true);
    b->SetSaveLog(true);
    RecordingView view;
    a->SetView(&view);
    b->SetView(&view);
    a->SetDisplayed(true);
    RecordingListener listener;
    SessionServices services = Services();
    services.logListener = &listener;
    // Session id 3 uses services with logListener set, unlike a and b from MakeSession.
    CMainWz3 c(3, services);

    a->AddLog("a1");
    b->AddLog("b1");
    a->AddLog("a2");
    c.AddLog("c1");
    EXPECT_EQ(a->LogLines().size(), 2u);
    EXPECT_EQ(b->LogLines().size(), 1u);
    EXPECT_TRUE(b->LogLines()[0].ends_with("b1"));
    EXPECT_EQ(view.log.size(), 2u) << "only the displayed account reaches the window";
    EXPECT_TRUE(view.log[0].ends_with("a2")) << "newest at the top";
    EXPECT_EQ(ReadFile(dir.path() / "日志" / "乙(s1)" / "01月05日.txt"), "【01-05 10:00:00】 b1\n");
    ASSERT_EQ(listener.lines.size(), 1u);
    EXPECT_EQ(listener.lines[0].second, "【01-05 10:00:00】 c1");

    // Clearing a, which is the displayed account, empties the view too, while b keeps its line.
    a->ClearLog();
    EXPECT_TRUE(a->LogLines().empty());
    EXPECT_TRUE(view.log.empty());
    EXPECT_EQ(b->LogLines().size(), 1u) << "clearing one account leaves the other";
    a->AddLog("a3");
    const std::vector<CMainWz3*> all = {a.get(), b.get()};
    // ClearAllLogs clears every session in the vector it is given.
    ClearAllLogs(all);
    EXPECT_TRUE(a->LogLines().empty());
    EXPECT_TRUE(b->LogLines().empty());
}

// The value stored in info.flag is replaced by *** in the memory line, and does not appear in the
// day's file.
TEST_F(AccountLogTest, TheLoginKeyNeverReachesALine) {
    auto session = MakeSession();
    session->SetSaveLog(true);
    const std::string key = "0123456789abcdef0123456789abcdef";
    session->Document()["info"]["flag"] = key;
    session->AddLog("【key " + key + " rejected】");
    EXPECT_EQ(session->LogLines()[0], "【01-05 10:00:00】 【key *** rejected】");
    EXPECT_EQ(ReadFile(session->TodaysLogFile()).find(key), std::string::npos);
}

// The display name becomes a single folder name: each slash turns into an underscore, so the
// folder stays directly under 日志. A bare ".." becomes "_", and a backslash or newline becomes "_".
TEST_F(AccountLogTest, ADisplayNameCannotLeadOutOfTheLogFolder) {
    auto session = MakeSession();
    session->SetDisplayName("../../evil(s1)");
    session->SetSaveLog(true);
    session->AddLog("x");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "日志" / ".._.._evil(s1)" / "01月05日.txt"));
    EXPECT_EQ(SafeFileName(".."), "_");
    EXPECT_EQ(SafeFileName("a\\b\nc"), "a_b_c");
}

// RefreshStatusBlock shows nothing while the session is not displayed. Once displayed, one refresh
// pushes the log newest first. saveKey follows set.savekey = 1, and saveLog is false because it
// was never switched on.
TEST_F(AccountLogTest, RefreshingTheStatusBlockRefillsTheLogNewestFirst) {
    auto session = MakeSession();
    RecordingView view;
    session->SetView(&view);
    session->AddLog("1");
    session->AddLog("2");
    session->Document()["set"]["savekey"] = 1;
    session->RefreshStatusBlock();
    EXPECT_EQ(view.blocksShown, 0) << "not displayed";

    session->SetDisplayed(true);
    session->RefreshStatusBlock();
    EXPECT_EQ(view.blocksShown, 1);
    ASSERT_EQ(view.log.size(), 2u);
    EXPECT_TRUE(view.log[0].ends_with(" 2"));
    EXPECT_TRUE(view.saveKey);
    EXPECT_FALSE(view.saveLog);
}

}  // namespace
}  // namespace wz3::test
