/*
 * Checks small window parts on their own: the version, title and run-time texts, the nickname
 * dialog, and the prompt that asks for a name from another thread. It also checks the global hot
 * key on a platform without key grabs, and the single-instance claim that hands a second start
 * over to the first copy.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QTimer>

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "gui/GuiFixture.h"
#include "gui/window/GlobalHotKey.h"
#include "gui/window/NameDialog.h"
#include "gui/window/ProgramTitle.h"
#include "gui/window/SingleInstance.h"
#include "support/LoopbackSocket.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"

namespace wz3::test {
namespace {

// RunTimeText splits milliseconds into hours, minutes and seconds and drops what is left over.
// 3725000 ms is 3725 s, which is 1 h 2 min 5 s, and 59999 ms is still 59 s. Hours take at least
// three digits and grow past them, as 1234 does.
TEST(ProgramTitle, VersionAndRunTimeTexts) {
    EXPECT_EQ(ProgramVersionText(1.43), "1.4.3");
    EXPECT_EQ(WindowTitle(), "霁峦 - 辅助精灵 V1.4.3");
    struct Case {
        int64_t ms;
        const char* text;
    };
    const Case cases[] = {
        {0, "运行:000小时00分00秒"},
        {3725000, "运行:001小时02分05秒"},
        {59999, "运行:000小时00分59秒"},
        {int64_t(1000) * 3600 * 1234 + 61000, "运行:1234小时01分01秒"},
    };
    for (const Case& c : cases) EXPECT_EQ(RunTimeText(c.ms), c.text) << c.ms;
}

// A name made only of spaces counts as blank: one message box is shown, the dialog stays visible
// and its result stays 0. Spaces around a real name are trimmed before Name() returns it.
TEST(NameDialogTest, ABlankNameIsRefusedAndTheDialogStaysOpen) {
    TestApplication();
    RecordingMessageBoxes boxes;
    NameDialog dialog(boxes);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("设置玩家昵称"));
    dialog.show();
    dialog.NameEdit()->setText(QStringLiteral("   "));
    dialog.Confirm();
    EXPECT_EQ(boxes.TakeShown(), (std::vector<std::string>{"请先输入昵称！"}));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);

    dialog.NameEdit()->setText(QStringLiteral("  赵子龙 "));
    dialog.Confirm();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(dialog.Name(), "赵子龙");
}

TEST(NameDialogTest, ThePromptAnswersFromAnotherThreadAndStopsWhenClosed) {
    TestApplication();
    RecordingMessageBoxes boxes;
    QWidget window;
    // AskCharacterName blocks its caller until the dialog is answered. It is called from the pump
    // thread while this thread keeps processing events, so the dialog can run.
    WindowNamePrompt prompt(&window, boxes);
    std::optional<std::string> answer = std::string("unset");
    std::atomic<bool> answered{false};
    std::thread pump([&] {
        answer = prompt.AskCharacterName(7, "(s1)");
        answered = true;
    });
    // The dialog runs its own loop on this thread: a timer there fills it
    // in and confirms it.
    QTimer answerer;
    bool confirmed = false;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* dialog = window.findChild<NameDialog*>();
        // The dialog may not exist yet when the timer fires, and it must be confirmed only once.
        if (!dialog || !dialog->isVisible() || confirmed) return;
        dialog->NameEdit()->setText(QStringLiteral("黄忠"));
        dialog->Confirm();
        confirmed = true;
    });
    answerer.start(5);
    ASSERT_TRUE(WaitUntil([&] {
        QCoreApplication::processEvents();
        return answered.load();
    }));
    EXPECT_TRUE(confirmed);
    pump.join();
    EXPECT_EQ(answer, std::optional<std::string>("黄忠"));

    // After Close, asking again returns no name at once instead of showing a dialog.
    prompt.Close();
    EXPECT_EQ(prompt.AskCharacterName(7, "(s1)"), std::nullopt);
}

TEST(GlobalHotKeyTest, WithoutAnXDisplayTheWindowFallsBackToItsOwnShortcut) {
    TestApplication();  // the offscreen platform has no key grab
    GlobalHotKey hotKey;
    // Register reports failure, which leaves the window to use its own shortcut.
    EXPECT_FALSE(hotKey.Register([] {}));
    EXPECT_FALSE(hotKey.Registered());
    hotKey.Unregister();
}

TEST(SingleInstanceTest, ASecondCopyBringsTheFirstForward) {
    TestApplication();
    const TempFolder folder("wz3-one");
    const std::filesystem::path& dir = folder.path();
    {
        SingleInstance first(dir);
        ASSERT_EQ(first.Claim(), SingleInstance::Outcome::First);
        int shown = 0;
        ASSERT_TRUE(first.Listen([&] { ++shown; }));

        SingleInstance second(dir);
        // The second copy does not become first: it forwards to the listening first copy, whose
        // callback runs once the event loop delivers the call.
        EXPECT_EQ(second.Claim(), SingleInstance::Outcome::Forwarded);
        EXPECT_TRUE(WaitUntil([&] {
            QCoreApplication::processEvents();
            return shown == 1;
        }));
    }
    // Once the first has gone, the next copy is the first again.
    {
        // Destroying the earlier objects at the end of the block above is what releases the claim.
        SingleInstance later(dir);
        EXPECT_EQ(later.Claim(), SingleInstance::Outcome::First);
    }
}

}  // namespace
}  // namespace wz3::test
