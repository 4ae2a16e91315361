/*
 * Checks the window's panels on a window that is really shown: long log lines wrapping, the two
 * splitters, the log line limit, the page list and page tabs staying in step, and the system
 * menu's about box. OpenShown gives the window a fixed size, shows it and waits until it is
 * exposed. The geometry checks (item rectangles, widths, scroll bars) only mean something once Qt
 * has laid out a visible window. The tests without geometry use plain Open.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTextBrowser>

#include "gui/MainWindowFixture.h"
#include "gui/pages/CMyDialog.h"
#include "gui/pages/FeaturePages.h"
#include "session/AccountLog.h"
#include "session/CMainWz3.h"

namespace wz3::test {
namespace {

class MainWindowPanels : public MainWindowTest {
  protected:
    // The fixed 1200×760 size makes the width and height comparisons repeatable.
    void OpenShown() {
        Open({StoredAccount("zhang", "s1", "张三", 30)});
        window->resize(1200, 760);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
};

TEST_F(MainWindowPanels, ALongLogLineIsShownWholeWrappedAndUnderTheMouse) {
    OpenShown();
    // Twelve repeats of the item text make the line far wider than the list, so it has to wrap.
    std::string reward = "【副本:涿郡之战1 +4】【目标:宝箱 = 回春】【得到:";
    for (int i = 0; i < 12; ++i) reward += "精钢令牌x1,寒冰龙晶x2,";
    reward += "银两x360】";
    Session(0).AddLog("【冷却:4秒】");
    // The log shows the newest line first, so this long line becomes item 0.
    Session(0).AddLog(reward);
    Settle();

    QListWidget* log = window->LogList();
    ASSERT_EQ(log->count(), 2);
    QListWidgetItem* longLine = log->item(0);
    // The tooltip equals the text, and the text still holds its ending, so the line is neither cut
    // nor shortened.
    EXPECT_EQ(longLine->toolTip(), longLine->text());
    EXPECT_NE(longLine->text().toStdString().find("银两x360】"), std::string::npos);
    // Nothing runs off the right edge: the line takes more rows instead.
    const QRect shown = log->visualItemRect(longLine);
    EXPECT_LE(shown.right(), log->viewport()->width());
    // More than twice the height of the one-row line means the long line takes at least three
    // rows.
    EXPECT_GT(shown.height(), 2 * log->visualItemRect(log->item(1)).height());
    EXPECT_FALSE(log->horizontalScrollBar()->isVisible());
}

TEST_F(MainWindowPanels, TheSplittersWidenTheLogAndHeightenTheNoticeBox) {
    OpenShown();
    QListWidget* log = window->LogList();
    QSplitter* panels = window->PanelSplitter();
    ASSERT_EQ(panels->count(), 2);
    ASSERT_TRUE(panels->widget(0)->isAncestorOf(log));
    // The window is widened first so the splitter has room; the log's width at the default split
    // is the baseline.
    window->resize(1440, 900);
    Settle();
    const int narrow = log->width();
    // An even 720/720 split must widen the log by more than 200 pixels.
    panels->setSizes({720, 720});
    Settle();
    EXPECT_GT(log->width(), narrow + 200);

    QSplitter* logSplitter = window->LogSplitter();
    ASSERT_EQ(logSplitter->widget(0), log);
    ASSERT_EQ(logSplitter->widget(1), window->NoticeBox());
    const int low = window->NoticeBox()->height();
    const QList<int> sizes = logSplitter->sizes();
    // Moves 150 pixels from the log (upper pane) to the notice box (lower pane); the notice box
    // must grow by at least that much.
    logSplitter->setSizes({sizes[0] - 150, sizes[1] + 150});
    Settle();
    EXPECT_GE(window->NoticeBox()->height(), low + 150);
}

TEST_F(MainWindowPanels, TheLogListKeepsNoMoreLinesThanTheAccount) {
    Open({StoredAccount("zhang", "s1", "张三", 30)});
    // Adds kMaxLines + 1 lines, numbered 0 to kMaxLines. The account trims to fewer than
    // kMaxLines, and the window's list must hold the same number of lines.
    for (size_t i = 0; i <= AccountLog::kMaxLines; ++i)
        Session(0).AddLog("【第" + std::to_string(i) + "行】");
    Settle();
    const std::vector<std::string> kept = Session(0).LogLines();
    ASSERT_LT(kept.size(), AccountLog::kMaxLines);
    EXPECT_EQ(LogLines().size(), kept.size());
    // The newest line, i = kMaxLines, is shown first, so this check holds only while kMaxLines is
    // 1000.
    EXPECT_NE(LogLines().front().find("【第1000行】"), std::string::npos);
}

TEST_F(MainWindowPanels, ThePageListAndThePageTabsSelectTogether) {
    Open({StoredAccount("zhang", "s1", "张三", 30), StoredAccount("li", "s2", "李四", 45)});
    QListWidget* list = window->PageList();
    FeaturePages* pages = window->Pages();
    ASSERT_EQ(list->count(), pages->PageCount());
    // Each list caption must match its tab's text at the same index.
    for (int i = 0; i < pages->PageCount(); ++i)
        EXPECT_EQ(list->item(i)->text(), pages->tabText(i));
    EXPECT_EQ(list->currentRow(), 0);

    // A caption of the list selects its page, which shows the shown account.
    const int dungeons = pages->IndexOfRow(4);
    // Choosing a caption in the list switches the tab stack, makes that page active, binds it to
    // the shown account (session 0) and leaves page 0 inactive.
    list->setCurrentRow(dungeons);
    EXPECT_EQ(pages->currentIndex(), dungeons);
    EXPECT_TRUE(pages->Page(dungeons)->Active());
    EXPECT_EQ(pages->Page(dungeons)->Account().session, &Session(0));
    EXPECT_FALSE(pages->Page(0)->Active());

    // A tab marks its caption in the list.
    const int statistics = pages->IndexOfRow(25);
    // In the other direction, setting the tab moves the list's current row and clears the earlier
    // selection.
    pages->setCurrentIndex(statistics);
    EXPECT_EQ(list->currentRow(), statistics);
    EXPECT_TRUE(list->item(statistics)->isSelected());
    EXPECT_FALSE(list->item(dungeons)->isSelected());
}

TEST_F(MainWindowPanels, TheSystemMenuOpensTheAboutBox) {
    Open({});
    QAction* about = nullptr;
    for (QAction* action : window->SystemMenu()->actions()) {
        // The action is found by its full caption, mnemonic included.
        if (action->text() == QStringLiteral("关于 wz3(&A)...")) about = action;
    }
    ASSERT_NE(about, nullptr);
    about->trigger();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, "关于 wz3");
    // `rfind` from position 0 is a starts-with check on the about text's first line.
    EXPECT_EQ(boxes.shown[0].text.rfind("霁峦 - 辅助精灵 V1.4.3\n", 0), 0u);
}

}  // namespace
}  // namespace wz3::test
