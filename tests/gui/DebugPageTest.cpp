#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPlainTextEdit>

#include "gui/GuiFixture.h"
#include "gui/pages/CDlgTest.h"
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

constexpr const char* kTraceEntry =
    "发送:12 [22_5] [] 01-05 10:00:00\r\n{\n   \"point\" : \"30101\"\n}\r\n";

TEST_F(DebugPageTest, APastedSendTraceEntryIsSentAgain) {
    const ShownAccount account = AddAccount("a0");
    account.session->SetLoginState(LoginState::LoggedIn);
    page.ShowSession(account);
    page.Edit()->setPlainText(QString::fromUtf8(kTraceEntry));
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
    EXPECT_EQ(Pending(account).size(), 2u);  // typed requests may repeat
    EXPECT_TRUE(page.Edit()->toPlainText().isEmpty());
}

TEST_F(DebugPageTest, SendingNeedsALoggedInAccount) {
    page.Edit()->setPlainText(QString::fromUtf8(kTraceEntry));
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
    page.Edit()->setPlainText(QStringLiteral("{\"point\":1}"));
    page.SendTyped();
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(Pending(account).empty());
}

TEST_F(DebugPageTest, SaveMessagesSwitchesTheTraceOfAllSessions) {
    page.Trace()->setChecked(true);
    EXPECT_TRUE(trace.load());
    page.Trace()->setChecked(false);
    EXPECT_FALSE(trace.load());
}

TEST_F(DebugPageTest, ReplayWithoutAGameConnectionSaysSo) {
    const ShownAccount account = AddAccount("a0");
    page.ShowSession(account);
    page.ReplayHex();
    EXPECT_EQ(boxes.shown.size(), 1u);
}

}  // namespace
}  // namespace wz3::test
