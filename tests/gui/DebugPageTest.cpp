/*
 * Tests the debug page: sending a pasted trace entry, the login and format checks before sending,
 * and the shared trace switch. It also covers the drift list, which reports message shapes that
 * did not match what the program expects. Sends go through SendTyped and land in the shown
 * session's pending requests. Drift rows come from the fixture's ProtocolDrift, which every
 * session feeds, and they are read back with their cells joined into one string.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "gui/GuiFixture.h"
#include "gui/pages/CDlgTest.h"
#include "gui/pages/ListConventions.h"
#include "protocol/CommandCode.h"

namespace wz3::test {
namespace {

class DebugPageTest : public GuiTest {
  protected:
    DebugPageTest() : page(services) {}

    std::vector<SENDSTRCT> Pending(const ShownAccount& account) {
        return account.session->Requests().Pending();
    }

    CDlgTest page;
};

// A send trace entry: a header naming the code in brackets, an empty tag in brackets and a time,
// then CRLF, the JSON body and a closing CRLF.
constexpr const char* kTraceEntry =
    "发送:12 [22_5] [] 01-05 10:00:00\r\n{\n   \"point\" : \"30101\"\n}\r\n";

TEST_F(DebugPageTest, APastedSendTraceEntryIsSentAgain) {
    const ShownAccount account = AddAccount("a0");
    account.session->SetLoginState(LoginState::LoggedIn);
    page.ShowSession(account);
    page.Edit()->setPlainText(QString::fromUtf8(kTraceEntry));
    // The code is parsed from the header. The body is queued without the closing CRLF and the tag
    // stays empty. With auto-clear off, the edit keeps its text.
    page.SendTyped();

    const std::vector<SENDSTRCT> pending = Pending(account);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(FormatCode(pending[0].module, pending[0].action), "22_5");
    EXPECT_EQ(pending[0].body, "{\n   \"point\" : \"30101\"\n}");
    EXPECT_EQ(pending[0].tag, "");
    EXPECT_FALSE(page.Edit()->toPlainText().isEmpty());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(DebugPageTest, AutoClearEmptiesTheEditAfterSending) {
    const ShownAccount account = AddAccount("a0");
    account.session->SetLoginState(LoginState::Running);
    page.ShowSession(account);
    page.AutoClear()->setChecked(true);
    page.Edit()->setPlainText(QString::fromUtf8(kTraceEntry));
    page.SendTyped();
    page.Edit()->setPlainText(QString::fromUtf8(kTraceEntry));
    page.SendTyped();
    // Two identical typed sends both stay queued; they are not merged.
    EXPECT_EQ(Pending(account).size(), 2u);  // typed requests may repeat
    EXPECT_TRUE(page.Edit()->toPlainText().isEmpty());
}

TEST_F(DebugPageTest, SendingNeedsALoggedInAccount) {
    page.Edit()->setPlainText(QString::fromUtf8(kTraceEntry));
    // Neither a missing account nor a LoggingIn account may send. Each shows 请先登录 and the text
    // stays in the edit.
    page.SendTyped();  // no account shown
    const ShownAccount account = AddAccount("a0");
    account.session->SetLoginState(LoginState::LoggingIn);
    page.ShowSession(account);
    page.SendTyped();
    EXPECT_EQ(boxes.TakeShown(), (std::vector<std::string>{"请先登录", "请先登录"}));
    EXPECT_TRUE(Pending(account).empty());
    EXPECT_FALSE(page.Edit()->toPlainText().isEmpty());
}

TEST_F(DebugPageTest, TextWithoutACodeIsRefusedWithAReason) {
    const ShownAccount account = AddAccount("a0");
    account.session->SetLoginState(LoginState::LoggedIn);
    page.ShowSession(account);
    // Plain JSON with no trace header is refused with exactly one message box, and nothing is
    // queued.
    page.Edit()->setPlainText(QStringLiteral("{\"point\":1}"));
    page.SendTyped();
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(Pending(account).empty());
}

TEST_F(DebugPageTest, SaveMessagesSwitchesTheTraceOfAllSessions) {
    // The check box drives the fixture's single atomic trace flag, which AddAccount hands to every
    // session.
    page.Trace()->setChecked(true);
    EXPECT_TRUE(trace.load());
    page.Trace()->setChecked(false);
    EXPECT_FALSE(trace.load());
}

TEST_F(DebugPageTest, ReplayWithoutAGameConnectionSaysSo) {
    const ShownAccount account = AddAccount("a0");
    page.ShowSession(account);
    // A freshly added account with no game connection gets exactly one message box.
    page.ReplayHex();
    EXPECT_EQ(boxes.shown.size(), 1u);
}

// Every row of the drift list, its cells joined by " | ".
std::vector<std::string> DriftRows(const CDlgTest& page) {
    std::vector<std::string> rows;
    QTreeWidget* list = page.DriftList();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        std::string row;
        for (const std::string& cell : RowCells(list->topLevelItem(i)))
            row += (row.empty() ? "" : " | ") + cell;
        rows.push_back(row);
    }
    return rows;
}

TEST_F(DebugPageTest, TheDriftListShowsWhatTheAccountsMessagesLackedWithCountsAndTimes) {
    ShownAccount account = AddAccount("a0");
    CMainWz3& session = *account.session;
    session.SetDisplayName("a0(s1)");
    session.SetOnline(true);
    // The heartbeat's reply as a new game version might send it, and a
    // message of a module the program has no handler for.
    session.EnqueueReceived(WireMessage{0, 1, 2, 0, R"({"serverTime":1767578400000})"});
    session.EnqueueReceived(WireMessage{0, 0, 1, 27, R"({"x":1,"y":2})"});
    session.PumpPass();
    page.SetActive(true);
    page.ShowSession(account);
    EXPECT_EQ(DriftRows(page),
              (std::vector<std::string>{
                  "0_2 | 缺少成员 \"time\" | 1 | 01-05 10:00:00 | 01-05 10:00:00 | a0(s1)",
                  "27_1 | 未处理 {x,y} | 1 | 01-05 10:00:00 | 01-05 10:00:00 | a0(s1)"}));

    // 90000 ms later the last-seen time reads 10:01:30. The keys arrive in the order y, x but
    // count as the same shape {x,y}, so the count becomes 2 instead of a third row appearing.
    clock.Advance(90000);
    session.EnqueueReceived(WireMessage{0, 0, 1, 27, R"({"y":3,"x":4})"});
    session.PumpPass();
    // Calling the refresh timer directly redraws the list from the drift record.
    page.OnWindowTimer(CMyDialog::kRefreshTimerId);
    EXPECT_EQ(DriftRows(page)[1], "27_1 | 未处理 {x,y} | 2 | 01-05 10:00:00 | 01-05 10:01:30 | a0(s1)")
        << "the refresh shows the new count and time";
}

TEST_F(DebugPageTest, AFullDriftListSaysHowManyNewShapesItLeftOut) {
    // kMaxShapes+3 distinct missing members are recorded on 22_1. The list keeps kMaxShapes rows
    // and adds one summary row counting the 3 it left out.
    for (size_t i = 0; i < ProtocolDrift::kMaxShapes + 3; ++i) {
        const DriftFinding finding{DriftKind::MissingMember, "m" + std::to_string(i)};
        drift.Record("a0", 22, 1, std::span(&finding, 1), "01-05 10:00:00", false);
    }
    page.SetActive(true);
    page.ShowSession(AddAccount("a0"));
    const std::vector<std::string> rows = DriftRows(page);
    ASSERT_EQ(rows.size(), ProtocolDrift::kMaxShapes + 1);
    EXPECT_EQ(rows.back(), "… | 列表已满,未列出的新形态 | 3");
}

}  // namespace
}  // namespace wz3::test
