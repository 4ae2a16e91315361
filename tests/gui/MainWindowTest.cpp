/*
 * Behaviour tests of the main window: the tabs and status block, switching accounts, the log menu,
 * the login and start buttons with their 200 ms lockout, deleting and reordering accounts,
 * importing login files and captured game pages, the run time, the tray icon and closing.
 * MainWindow adds OpenTwo, which opens two stored accounts, and helpers that read buttons and the
 * save-key checkbox. There are three ways to move time: `timers.Advance` fires window timers,
 * `clock.Advance` moves the run clock, and Step runs the application's due work. Message-box
 * answers are queued in `boxes.answers` before the action that asks.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <fstream>

#include "activities/dungeon/DungeonRuns.h"
#include "gui/MainWindowFixture.h"
#include "gui/pages/CMyDialog.h"
#include "gui/pages/FeaturePages.h"
#include "gui/window/AccountTabs.h"
#include "gui/window/LoginCaptureDialog.h"
#include "session/CMainWz3.h"
#include "session/login/SessionLogin.h"
#include "session/settings/AccountDocument.h"
#include "shell/app/AppTexts.h"
#include "support/WaitUntil.h"

namespace wz3::test {
namespace {

// Shown whenever a login action is tried while no codec peer is connected.
constexpr const char* kNoPeer = "解码组件还没有连接，请稍后再试";

class MainWindow : public MainWindowTest {
  protected:
    void OpenTwo(int selected = 0) {
        Open({StoredAccount("zhang", "s1", "张三", 30), StoredAccount("li", "s2", "李四", 45)},
             selected);
    }
    // The cast relies on each id passed in belonging to a push button.
    QPushButton* Button(int id) const { return static_cast<QPushButton*>(Control(id)); }
    bool SaveKeyShown() const {
        return static_cast<QCheckBox*>(Control(Cwz3Dlg::kSaveKeyId))->isChecked();
    }
};

TEST_F(MainWindow, ShowsTheTitleTheTabsAndTheSelectedAccount) {
    OpenTwo(1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("霁峦 - 辅助精灵 V1.4.3"));
    EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"zhang(s1)", "li(s2)"}));
    EXPECT_EQ(window->Tabs()->currentIndex(), 1);
    const std::vector<std::string> status = StatusLines();
    // Eight lines, since the game data loaded. The values shown come from StoredAccount's record
    // for the selected account li.
    ASSERT_EQ(status.size(), 8u);
    EXPECT_EQ(status[0], "角色:李四   级别:45   VIP:0");
    EXPECT_EQ(status[2], "银两:45000");
    EXPECT_EQ(status[7], "状态:未登录 执行:空闲");
    // The run time reads zero because neither the clock nor the run-time timer has moved.
    EXPECT_EQ(window->RunTimeLine()->text(), QStringLiteral("运行:000小时00分00秒"));

    // SwitchCaptions swaps the tab captions between login user and character name; a second call
    // switches them back.
    window->SwitchCaptions();
    EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"张三(s1)", "李四(s2)"}));
    window->SwitchCaptions();
    EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"zhang(s1)", "li(s2)"}));
}

TEST_F(MainWindow, SwitchingAccountsRedrawsTheStatusBlockAndLogFromTheNewAccount) {
    OpenTwo(0);
    Session(0).AddLog("【甲的一行】");
    Session(1).AddLog("【乙的第一行】");
    Session(1).AddLog("【乙的第二行】");
    Session(1).SetSaveKey(false);
    Settle();
    // Session 0 is shown at first, so only its single line is listed.
    ASSERT_EQ(LogLines().size(), 1u);

    window->Tabs()->setCurrentIndex(1);
    Settle();
    // Switching tabs redraws the status block and refills the log from session 1. The save-key box
    // then shows session 1's off setting, and the Displayed flag moves from session 0 to session
    // 1.
    EXPECT_EQ(StatusLines()[0], "角色:李四   级别:45   VIP:0");
    const std::vector<std::string> log = LogLines();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("乙的第二行"), std::string::npos);  // newest first
    EXPECT_FALSE(SaveKeyShown());
    EXPECT_TRUE(Session(1).Displayed());
    EXPECT_FALSE(Session(0).Displayed());

    // The account shown before writes nothing here any more.
    Session(0).AddLog("【甲的第二行】");
    Session(1).AddLog("【乙的第三行】");
    Settle();
    // Three lines: session 1's two earlier lines plus its new one. Session 0's new line does not
    // appear.
    EXPECT_EQ(LogLines().size(), 3u);
    EXPECT_NE(LogLines()[0].find("乙的第三行"), std::string::npos);
}

TEST_F(MainWindow, TheActivePageFollowsTheShownAccount) {
    OpenTwo(0);
    FeaturePages* pages = window->Pages();
    const int dungeons = pages->IndexOfRow(4);
    pages->setCurrentIndex(dungeons);
    EXPECT_EQ(pages->Page(dungeons)->Account().session, &Session(0));
    window->Tabs()->setCurrentIndex(1);
    // The active dungeon page rebinds to the newly shown session, and that session has a
    // DungeonRuns activity.
    EXPECT_EQ(pages->Page(dungeons)->Account().session, &Session(1));
    EXPECT_NE(pages->Page(dungeons)->FindActivity<DungeonRuns>(), nullptr);
}

TEST_F(MainWindow, TheLogMenuClearsOneAccountOrAll) {
    OpenTwo(0);
    // LogMenu returns null while the list is empty, so no menu opens.
    EXPECT_EQ(window->LogMenu(QPoint(1, 1)), nullptr);  // no lines, no menu
    Session(0).AddLog("【甲】");
    Session(1).AddLog("【乙】");
    Settle();
    std::unique_ptr<QMenu> menu = window->LogMenu(QPoint(5, 5));
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("清空日志"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("清空所有帐号的日志"));

    // The first action clears only the shown account (session 0); session 1 keeps its line.
    actions[0]->trigger();
    Settle();
    EXPECT_TRUE(LogLines().empty());
    EXPECT_TRUE(Session(0).LogLines().empty());
    EXPECT_EQ(Session(1).LogLines().size(), 1u);

    Session(0).AddLog("【甲】");
    Settle();
    // The menu here is a temporary, triggered at once and destroyed at the end of the statement;
    // the second action clears every account.
    window->LogMenu(QPoint(5, 5))->actions()[1]->trigger();
    Settle();
    EXPECT_TRUE(Session(0).LogLines().empty());
    EXPECT_TRUE(Session(1).LogLines().empty());
}

TEST_F(MainWindow, TheLoginButtonsWaitForTheCodecPeer) {
    OpenTwo(0);
    window->LogInOrOut();
    window->StartAutomation();
    window->LogInAll();
    // With no peer, all three buttons refuse with the same text. TakeShown returns the recorded
    // texts and clears them, and the account stays logged out.
    EXPECT_EQ(boxes.TakeShown(), (std::vector<std::string>{kNoPeer, kNoPeer, kNoPeer}));
    EXPECT_EQ(Session(0).LoginState(), LoginState::LoggedOut);
}

TEST_F(MainWindow, WithoutAccountsTheButtonsSaySoWithTheirOwnTexts) {
    Open({});
    ConnectPeer();
    window->LogInOrOut();
    window->StartAutomation();
    window->LogInAll();
    // The login button's text says "软件" while the other two say "助手".
    EXPECT_EQ(boxes.TakeShown(),
              (std::vector<std::string>{
                  "软件中还没有保存有帐号信息，请按‘登录新帐号’来登录获取新的登录帐号",
                  "助手中还没有保存有帐号信息，请按‘登录新帐号’来登录获取新的登录帐号",
                  "助手中还没有保存有帐号信息，请按‘登录新帐号’来登录获取新的登录帐号"}));
}

TEST_F(MainWindow, LoginButtonLogsInOrOutAndWaits200Ms) {
    OpenTwo(0);
    ConnectPeer();
    window->LogInOrOut();
    Settle();
    // Nothing listens on the game port: the attempt is logged and fails.
    const std::vector<std::string> log = Session(0).LogLines();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.front().find("【连接游戏服务器...】"), std::string::npos);
    // After one login action the button stays disabled for 200 ms: still off after 199 ms, back on
    // after 1 ms more.
    EXPECT_FALSE(Button(Cwz3Dlg::kLoginId)->isEnabled());
    timers.Advance(199);
    EXPECT_FALSE(Button(Cwz3Dlg::kLoginId)->isEnabled());
    timers.Advance(1);
    EXPECT_TRUE(Button(Cwz3Dlg::kLoginId)->isEnabled());

    // A logged-in account is logged out instead.
    Session(0).SetLoginState(LoginState::LoggedIn);
    // Advancing one caption period lets the caption timer redraw the button as logout for the
    // logged-in state; pressing it then asks the login for a logout.
    timers.Advance(Cwz3Dlg::kLoginCaptionPeriodMs);
    EXPECT_EQ(Button(Cwz3Dlg::kLoginId)->text(), QStringLiteral("退出登录"));
    window->LogInOrOut();
    EXPECT_TRUE(Session(0).Login().logoutRequested());
}

TEST_F(MainWindow, StartButtonFollowsTheLoginState) {
    OpenTwo(0);
    ConnectPeer();
    // Not logged in: it logs in and starts the automation afterwards; the
    // button that waits is "全部登录挂机".
    window->StartAutomation();
    // For a logged-out account, starting marks an automation start to follow the login. The
    // lockout falls on the login-all button, while the start button stays enabled until 200 ms
    // have passed.
    EXPECT_TRUE(Session(0).AutoStartPending());
    EXPECT_FALSE(Button(Cwz3Dlg::kLoginAllId)->isEnabled());
    EXPECT_TRUE(Button(Cwz3Dlg::kStartId)->isEnabled());
    timers.Advance(200);
    EXPECT_TRUE(Button(Cwz3Dlg::kLoginAllId)->isEnabled());

    // Logging in: nothing.
    Session(1).SetLoginState(LoginState::LoggingIn);
    window->ShowAccount(1);
    const size_t before = Session(1).LogLines().size();
    // For an account still logging in, starting adds no log line and the start button ends up
    // disabled.
    window->StartAutomation();
    EXPECT_EQ(Session(1).LogLines().size(), before);
    EXPECT_FALSE(Button(Cwz3Dlg::kStartId)->isEnabled());

    // Logged in: the automation starts.
    timers.Advance(200);
    Session(1).SetLoginState(LoginState::LoggedIn);
    window->StartAutomation();
    EXPECT_EQ(Session(1).LoginState(), LoginState::Running);
    EXPECT_NE(Session(1).LogLines().back().find("【开始挂机】"), std::string::npos);
}

TEST_F(MainWindow, DeletingAnAccountNeedsAConfirmation) {
    OpenTwo(1);
    // The first answer is no: the question's text and title are checked, and both accounts remain.
    boxes.answers = {false};
    window->DeleteShownAccount();
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, "确认要在软件上删除当前角色的设置？");
    EXPECT_EQ(boxes.asked[0].title, "警告");
    EXPECT_EQ(app->AccountCount(), 2u);

    // A page that showed the account and is not active now lets go of it too.
    FeaturePages* pages = window->Pages();
    // Visiting row 25 and then row 4 leaves the row-25 page inactive but still bound to session 1.
    pages->setCurrentIndex(pages->IndexOfRow(25));
    pages->setCurrentIndex(pages->IndexOfRow(4));
    CMainWz3* deleted = &Session(1);
    EXPECT_EQ(pages->PageOfRow(25)->Account().session, deleted);

    boxes.answers = {true};
    window->DeleteShownAccount();
    Settle();
    EXPECT_EQ(app->AccountCount(), 1u);
    // After the confirmed deletion, the inactive page lets go of the session (null), while the
    // active page rebinds to the remaining session 0.
    EXPECT_EQ(pages->PageOfRow(25)->Account().session, nullptr);
    EXPECT_EQ(pages->PageOfRow(4)->Account().session, &Session(0));
    EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"zhang(s1)"}));
    EXPECT_EQ(StatusLines()[0], "角色:张三   级别:30   VIP:0");
}

TEST_F(MainWindow, RightClickMovesTheSelectedAccountToTheFront) {
    Open({StoredAccount("a", "s1", "甲", 10), StoredAccount("b", "s1", "乙", 20),
          StoredAccount("c", "s1", "丙", 30)},
         2);
    // The right-click moves the selected account c from index 2 to the front and keeps the others
    // in their order: [a, b, c] becomes [c, a, b]. The app's displayed index follows it to 0.
    emit window->Tabs()->rightClicked();
    Settle();
    EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"c(s1)", "a(s1)", "b(s1)"}));
    EXPECT_EQ(window->Tabs()->currentIndex(), 0);
    EXPECT_EQ(StatusLines()[0], "角色:丙   级别:30   VIP:0");
    EXPECT_EQ(app->DisplayedIndex(), 0);
}

TEST_F(MainWindow, TheStoreKeepsTheNewOrderAndForgetsADeletedAccount) {
    Open({StoredAccount("a", "s1", "甲", 10), StoredAccount("b", "s1", "乙", 20),
          StoredAccount("c", "s1", "丙", 30)},
         2);
    emit window->Tabs()->rightClicked();
    // After the move the order is c, a, b, so index 2 is b.
    window->ShowAccount(2);  // "b"
    // A weak_ptr watches the deleted session's lifetime without keeping it alive.
    std::weak_ptr<CMainWz3> deleted = app->Account(2);
    boxes.answers = {true};
    window->DeleteShownAccount();
    Settle();
    EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"c(s1)", "a(s1)"}));
    // With b gone, the shown account becomes a, at index 1.
    EXPECT_EQ(StatusLines()[0], "角色:甲   级别:10   VIP:0");
    app->SaveStore();
    // SaveStore writes data.o in tab order, without the deleted account.
    EXPECT_EQ(StoredUsers(), (std::vector<std::string>{"c", "a"}));
    // The deleted session goes two seconds later, once it has logged out.
    Step(AppController::kRetireMs - 10);
    EXPECT_FALSE(deleted.expired());
    Step(10);
    EXPECT_TRUE(deleted.expired());
}

TEST_F(MainWindow, TheLoginFileImportAddsALoginRecordAndLogsItIn) {
    Open({StoredAccount("a", "s1", "甲", 10)});
    loginFile = dir / "new.json";
    {
        std::ofstream out(loginFile);
        out << R"({"username":"新","server":"s9","flag":"k0123456789012345678901234567890",)"
               R"("time":"1400000000","serverIP":"127.0.0.1","serverPort":"1"})";
    }
    window->ImportLoginFile();
    // Without a peer, the import is refused and no account is added.
    EXPECT_EQ(boxes.TakeShown(), (std::vector<std::string>{kNoPeer}));
    EXPECT_EQ(app->AccountCount(), 1u);

    ConnectPeer();
    boxes.answers = {true};
    window->ImportLoginFile();
    Settle();
    EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"a(s1)", "新(s9)"}));
    // The new record is appended as tab 1 and shown. Its one question is answered yes, so the
    // checkbox is on and the login starts at once.
    EXPECT_EQ(window->Tabs()->currentIndex(), 1);
    ASSERT_EQ(boxes.asked.size(), 1u);  // whether to keep the login key
    EXPECT_TRUE(SaveKeyShown());
    const std::vector<std::string> log = Session(1).LogLines();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.front().find("【连接游戏服务器...】"), std::string::npos);

    // The same record again renews the stored account: no new tab, no question.
    window->ImportLoginFile();
    Settle();
    EXPECT_EQ(app->AccountCount(), 2u);
    // Importing the same user and server again renews tab 1: the account count and the question
    // count stay unchanged.
    EXPECT_EQ(boxes.asked.size(), 1u);
}

TEST_F(MainWindow, LoginNewAccountCapturesAPastedGamePageIntoANewTabThenRenewsIt) {
    Open({StoredAccount("a", "s1", "甲", 10)});
    window->LoginNewAccount();
    EXPECT_EQ(boxes.TakeShown(), (std::vector<std::string>{kNoPeer}));
    // Without a peer, no capture dialog is created.
    EXPECT_EQ(window->CaptureDialog(), nullptr);

    ConnectPeer();
    window->LoginNewAccount();
    LoginCaptureDialog* dialog = window->CaptureDialog();
    ASSERT_NE(dialog, nullptr);
    // The browser is the default source, on the usual port.
    EXPECT_TRUE(dialog->BrowserChoice()->isChecked());
    EXPECT_EQ(dialog->PortBox()->value(), 9222);

    // A page whose configuration script is out of reach: the account comes
    // without its server address.
    dialog->PastedChoice()->setChecked(true);
    dialog->AddressEdit()->setText(QStringLiteral("http://127.0.0.1:1/game/index.html"));
    dialog->PageEdit()->setPlainText(QStringLiteral(
        "<embed FlashVars=\"username=新&flag=k0123456789012345678901234567890&time=1400000000"
        "&agent=7&server=s9\">"));
    boxes.answers = {true};
    // Starting a capture disables both the dialog's start button and the window's login-new
    // button. WaitUntil pumps the application and the window queue until the start button comes
    // back, and the login-new button must then be enabled again.
    auto capture = [&] {
        dialog->StartCapture();
        EXPECT_FALSE(dialog->StartButton()->isEnabled());
        EXPECT_FALSE(window->Control(Cwz3Dlg::kLoginNewId)->isEnabled());
        ASSERT_TRUE(WaitUntil([&] {
            window->PumpApplication();
            Settle();
            return dialog->StartButton()->isEnabled();
        }));
        EXPECT_TRUE(window->Control(Cwz3Dlg::kLoginNewId)->isEnabled());
    };
    capture();
    EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"a(s1)", "新(s9)"}));
    EXPECT_EQ(window->Tabs()->currentIndex(), 1);
    ASSERT_EQ(boxes.asked.size(), 1u);  // whether to keep the login key
    EXPECT_TRUE(SaveKeyShown());
    EXPECT_EQ(Session(1).Document()["info"]["url"], "http://127.0.0.1:1/game/index.html");
    EXPECT_FALSE(Session(1).Document()["info"].isMember("serverIP"));
    ASSERT_GE(dialog->Results()->count(), 1);
    EXPECT_EQ(dialog->Results()->item(0)->text(), QStringLiteral("新帐号 新(s9)"));

    // The same page again renews the stored account: no new tab, no question.
    window->ShowAccount(0);
    capture();
    EXPECT_EQ(app->AccountCount(), 2u);
    EXPECT_EQ(window->Tabs()->currentIndex(), 1);
    EXPECT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(dialog->Results()->item(0)->text(), QStringLiteral("已更新 新(s9)"));

    // A page without the game: the notice, and nothing changes.
    dialog->PageEdit()->setPlainText(QStringLiteral("<html>nothing here</html>"));
    capture();
    EXPECT_EQ(app->AccountCount(), 2u);
    // A page with no game in it brings the not-found notice and leaves the accounts as they were.
    EXPECT_EQ(boxes.TakeShown(), (std::vector<std::string>{std::string(kNoGamePageFound)}));
}

TEST_F(MainWindow, TheRunTimeLineCountsFromTheStart) {
    OpenTwo();
    // 3725000 ms is 3600000 + 120000 + 5000, that is 1 h 2 min 5 s; one run-time timer period then
    // redraws the line with three-digit hours.
    clock.Advance(3725000);
    timers.Advance(Cwz3Dlg::kRunTimePeriodMs);
    EXPECT_EQ(window->RunTimeLine()->text(), QStringLiteral("运行:001小时02分05秒"));
}

TEST_F(MainWindow, TheHotKeyHidesAndRestoresTheWindowAndTheTrayIcon) {
    OpenTwo();
    window->show();
    // The hot key hides the window and the tray icon together, and a second press restores both;
    // the tooltip carries the title without the version.
    window->ToggleShown();
    EXPECT_FALSE(window->WindowShown());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->TrayIcon()->isVisible());
    window->ToggleShown();
    EXPECT_TRUE(window->WindowShown());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->TrayIcon()->isVisible());
    EXPECT_EQ(window->TrayIcon()->toolTip(), QStringLiteral("霁峦 - 辅助精灵"));
}

TEST_F(MainWindow, MinimisingHidesTheWindowButKeepsTheTrayIcon) {
    OpenTwo();
    window->show();
    // Minimising hides the window but keeps the tray icon, and BringForward shows the window
    // again.
    window->setWindowState(Qt::WindowMinimized);
    Settle();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->TrayIcon()->isVisible());
    window->BringForward();
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindow, ClosingAsksThenDisconnectsSavesAndEnds) {
    OpenTwo(1);
    window->show();
    // Answering no keeps the window open and the application running.
    boxes.answers = {false};
    window->close();
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, "是否要退出软件？！");
    EXPECT_EQ(boxes.asked[0].title, "霁峦 - 辅助精灵 V1.4.3");
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(app->Ended());

    // data.o is removed before the confirmed close, so finding it again afterwards proves the exit
    // path saved the store. Ending needs kExitWaitMs of stepped time.
    std::filesystem::remove(dir / "data.o");
    boxes.answers = {true};
    window->close();
    Step(AppController::kExitWaitMs);
    EXPECT_TRUE(app->Ended());
    EXPECT_TRUE(quitCalled);
    EXPECT_TRUE(std::filesystem::exists(dir / "data.o"));
}

TEST_F(MainWindow, EscapeDoesNotCloseTheWindow) {
    OpenTwo();
    window->show();
    // The Escape key is sent straight to the window; it stays visible and no close question is
    // asked.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &escape);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(boxes.asked.empty());
}

}  // namespace
}  // namespace wz3::test
