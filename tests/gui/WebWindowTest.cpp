// The window's part of the web side: the download dialog fed from a worker
// thread, the announcement and the lines of the update without an account.

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressDialog>
#include <QTextBrowser>

#include <thread>

#include "gui/MainWindowFixture.h"
#include "gui/window/DownloadProgressDialog.h"
#include "resources/download/DownloadDialog.h"

using namespace wz3;
using namespace wz3::test;

namespace {

using MainWindowWeb = MainWindowTest;

// Returns the text of the first QLabel inside the progress dialog, which holds its label text, or
// an empty string when the dialog has none.
QString DialogText(QProgressDialog& dialog) {
    const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
    return labels.isEmpty() ? QString() : labels.front()->text();
}

TEST_F(MainWindowWeb, TheDownloadDialogShowsItsModeAndProgressOverTheWindow) {
    Open({StoredAccount("甲", "s1", "赵云", 30)});
    DownloadProgressDialog downloads;
    downloads.SetParentWindow(window.get());
    const std::string title(DownloadTitle(DownloadMode::NewData));

    // The transfer runs on a worker thread, as the update's does.
    std::thread([&] {
        downloads.Opened(title);
        // Three MiB in all with one MiB done gives the value 33, one third truncated. The 512KB
        // per second in the text is 1024KB over 2000 ms.
        downloads.Progress(title, ProgressTexts(3 << 20, 1 << 20, 2000));
    }).join();
    // The worker's calls are acted on by the window's thread, so Settle runs before the dialog is
    // checked.
    Settle();
    QProgressDialog* dialog = downloads.Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // The dialog sits over the window given to SetParentWindow and blocks only that window.
    EXPECT_EQ(dialog->parentWidget(), window.get());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "霁峦辅助精灵 - 更新local.o文件");
    EXPECT_EQ(DialogText(*dialog).toStdString(), "文件大小:3.00MB    下载速度:512KB/秒");
    EXPECT_EQ(dialog->value(), 33);

    std::thread([&] { downloads.Retrying(title, kRetryingText); }).join();
    Settle();
    EXPECT_EQ(DialogText(*dialog).toStdString(), kRetryingText);

    // Closing destroys the dialog, so Dialog() gives null afterwards.
    std::thread([&] { downloads.Closed(title, true); }).join();
    Settle();
    EXPECT_EQ(downloads.Dialog(), nullptr);
}

TEST_F(MainWindowWeb, TheAnnouncementFillsTheNoticeBox) {
    Open({StoredAccount("甲", "s1", "赵云", 30)});
    window->Report("bridge listening");
    // The announcement's CRLF line ends come out as single newlines in the notice box's plain
    // text.
    std::thread([&] { window->ShowAnnouncement("今晚维护\r\n请提前下线"); }).join();
    Settle();
    EXPECT_EQ(window->NoticeBox()->toPlainText().toStdString(), "今晚维护\n请提前下线");
}

// With no account open, the update's lines go to the main log newest first, so the expected order
// is the reverse of the calls.
TEST_F(MainWindowWeb, UpdateLinesWithoutAShownAccountGoToTheTopOfTheLog) {
    Open({});
    window->AddMainLogLine("【正在解压资源，请不要关闭软件。。。】");
    window->AddMainLogLine("【解压资源完成！】");
    Settle();
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"【解压资源完成！】",
                                                    "【正在解压资源，请不要关闭软件。。。】"}));
}

}  // namespace
