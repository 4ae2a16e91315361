/*
 * Tests for the tabbed window FeaturePages, which builds one page per row of PageRegistry() and
 * passes the shown account to the selected page. The fixture creates all pages up front with no
 * account shown, and reads saved values back from an account's document through
 * WithAccountDocument. The tests check several behaviours. Tabs follow registry order. Selecting a
 * page shows the current account on that page alone. A new account refreshes only the active page
 * at once, and other pages catch up when they are selected. A deselected page keeps its refresh
 * timer for one more period. The save button ignores a second click for 500 ms. Escape is consumed
 * by the page instead of closing the enclosing dialog.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include "gui/GuiFixture.h"
#include "gui/pages/CDlgOther.h"
#include "gui/pages/CMyDialog.h"
#include "gui/pages/FeaturePages.h"
#include "session/settings/AccountDocument.h"

namespace wz3::test {
namespace {

class PageFrameworkTest : public GuiTest {
  protected:
    // Creating the pages in the constructor gives each test the full tab set, with every page
    // inactive and nothing shown yet.
    PageFrameworkTest() : pages(services) { pages.CreatePages(false); }

    int Setting(const ShownAccount& account, const char* group, const char* key) {
        // Starts at -1 so a callback that never runs reads differently from the 0 and 1 the save
        // test expects.
        int value = -1;
        account.session->WithAccountDocument(
            [&](Json::Value& document) { value = SettingInt(document, group, key); });
        return value;
    }

    FeaturePages pages;
};

TEST_F(PageFrameworkTest, PagesFollowTheRegistryInTabOrder) {
    // ASSERT, not EXPECT, so a count mismatch stops the test before the loop indexes the registry
    // with a tab index it does not have.
    ASSERT_EQ(pages.PageCount(), int(PageRegistry().size()));
    int previousRow = -1;
    for (int i = 0; i < pages.PageCount(); ++i) {
        const PageRegistryRow& row = PageRegistry()[size_t(i)];
        // Registry rows must rise strictly along the tabs; the table test below pins them to
        // exactly 0..25, which is what lets IndexOfRow(14) elsewhere mean the CDlgOther page.
        EXPECT_GT(row.row, previousRow);
        previousRow = row.row;
        EXPECT_EQ(pages.tabText(i), QString::fromUtf8(row.caption));
        EXPECT_EQ(pages.Page(i)->objectName(), QString::fromUtf8(row.className));
        // A freshly built page is never active until SelectPage or a tab change picks it.
        EXPECT_FALSE(pages.Page(i)->Active());
    }
    // Spot checks that IndexOfRow maps a registry row to its tab: rows 4 and 6 match the fifth and
    // seventh entries of the table below.
    EXPECT_EQ(pages.tabText(0), QStringLiteral("帮助"));
    EXPECT_EQ(pages.tabText(pages.IndexOfRow(4)), QStringLiteral("副本"));
    EXPECT_EQ(pages.tabText(pages.IndexOfRow(6)), QStringLiteral("对酒/布阵"));
    EXPECT_EQ(pages.tabText(pages.PageCount() - 1), QStringLiteral("挂机统计"));
}

// Every page of the window, in its tab order, with its caption, class and
// dialog id.
TEST(PageRegistryTable, HoldsAllTwentySixPagesInOrder) {
    struct Page {
        const char* caption;
        const char* className;
        int dialogId;
    };
    // Twenty-six entries; the dialog ids are checked exactly as listed.
    const std::vector<Page> expected = {
        {"帮助", "CDlgHelp", 133},          {"聊天", "CDlgChat", 171},
        {"背包", "CDlgItems", 136},         {"任务", "CDlgTask", 137},
        {"副本", "CDlgBattle", 139},        {"强化", "CDlgQiangHua", 147},
        {"对酒/布阵", "CDlgDuiJiu", 160},   {"强兵", "CDlgQiangBin", 164},
        {"闯关/跨服竞技", "CDlgChuangGuan", 162}, {"将星/决战凶兽", "CDlgJiangxin", 166},
        {"坐骑/幸运满屋", "CDlgHorse", 173}, {"龙殿", "CDlgJzld", 158},
        {"宝物", "CDlgBaoWu", 178},         {"军团", "CDlgXsll", 169},
        {"其它", "CDlgOther", 142},         {"南蛮入侵", "CDlgNmrq", 140},
        {"皇城争霸", "CDlgHchzhb", 141},    {"军团城战", "CDlgCorpsWar", 143},
        {"东吴抢亲", "CDlgDwqq", 145},      {"结义/斩将", "CDlgJzhzhy", 146},
        {"三国无双", "CDlgSgws", 165},      {"魔神入侵", "CDlgMoshen", 168},
        {"一夫当关", "CDlgYfdg", 170},      {"征战天下", "CDlgZztx", 172},
        {"排行榜", "CDlgRankingList", 175}, {"挂机统计", "CDlgTotal", 176},
    };
    const std::vector<PageRegistryRow>& rows = PageRegistry();
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        // Each row number equals its position, so there are no gaps or repeats in the registry.
        EXPECT_EQ(rows[i].row, int(i));
        EXPECT_STREQ(rows[i].caption, expected[i].caption) << i;
        EXPECT_STREQ(rows[i].className, expected[i].className) << i;
        EXPECT_EQ(rows[i].dialogId, expected[i].dialogId) << i;
    }
}

TEST_F(PageFrameworkTest, SelectingAPageShowsTheShownAccountOnThatPageOnly) {
    AddAccount("a0");
    AddAccount("a1");
    // The last of three accounts is shown, so the page must receive that one and not simply the
    // first account added.
    const ShownAccount second = AddAccount("a2");
    pages.ShowAccount(second);
    const int dungeons = pages.IndexOfRow(4);
    ASSERT_GE(dungeons, 0);

    // ShowAccount alone reaches no page; the account is handed over only when SelectPage activates
    // one, so here exactly one page counts one ShowSession.
    pages.SelectPage(dungeons);

    for (int i = 0; i < pages.PageCount(); ++i) {
        CMyDialog* page = pages.Page(i);
        if (i == dungeons) {
            EXPECT_TRUE(page->Active());
            EXPECT_EQ(page->ShowSessionCount(), 1);
            EXPECT_EQ(page->Account().session, second.session);
        } else {
            EXPECT_FALSE(page->Active()) << i;
            EXPECT_EQ(page->ShowSessionCount(), 0) << i;
        }
    }
    // SelectPage also moves the tab widget's current index, keeping the visible tab and the active
    // page the same.
    EXPECT_EQ(pages.currentIndex(), dungeons);
}

TEST_F(PageFrameworkTest, AnotherAccountRefreshesOnlyTheActivePageAtOnce) {
    const ShownAccount first = AddAccount("a0");
    const ShownAccount second = AddAccount("a1");
    pages.ShowAccount(first);
    const int other = pages.IndexOfRow(14);
    const int statistics = pages.IndexOfRow(25);
    // Page 14 receives the first account here, so its ShowSession count is 1 before the account
    // changes.
    pages.SelectPage(other);

    pages.ShowAccount(second);
    EXPECT_EQ(pages.Page(other)->Account().session, second.session);
    // The second account reaches the active page at once, raising its count to 2. The statistics
    // page, never selected, stays at 0.
    EXPECT_EQ(pages.Page(other)->ShowSessionCount(), 2);
    EXPECT_EQ(pages.Page(statistics)->ShowSessionCount(), 0);

    // The inactive page follows when it is next selected.
    pages.setCurrentIndex(statistics);
    // Changing the tab through the widget's own setCurrentIndex also triggers the hand-over, not
    // only SelectPage.
    EXPECT_EQ(pages.Page(statistics)->Account().session, second.session);
    EXPECT_FALSE(pages.Page(other)->Active());
}

TEST_F(PageFrameworkTest, TheRefreshTimerRunsOnlyWhileThePageIsActive) {
    const ShownAccount account = AddAccount("a0");
    pages.ShowAccount(account);
    CMyDialog* page = pages.Page(pages.IndexOfRow(14));
    pages.SelectPage(pages.IndexOfRow(14));
    // Selecting the page arms its refresh timer.
    EXPECT_TRUE(page->Timers().TimerSet(CMyDialog::kRefreshTimerId));

    pages.SelectPage(0);
    // Leaving the page does not cancel the timer immediately.
    EXPECT_TRUE(page->Timers().TimerSet(CMyDialog::kRefreshTimerId));
    timers.Advance(CMyDialog::kRefreshPeriodMs);
    // After one more period on the fixture's fake clock the timer is no longer set, because an
    // inactive page does not re-arm it.
    EXPECT_FALSE(page->Timers().TimerSet(CMyDialog::kRefreshTimerId));
}

TEST_F(PageFrameworkTest, ASecondSaveWithinHalfASecondDoesNothing) {
    const ShownAccount account = AddAccount("a0");
    pages.ShowAccount(account);
    auto* page = static_cast<CDlgOther*>(pages.PageOfRow(14));
    pages.SelectPage(pages.IndexOfRow(14));
    // The window is shown and exposed before real mouse clicks are sent to the save button.
    pages.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pages));
    auto* save = static_cast<QPushButton*>(page->Control(CMyDialog::kSaveButtonId));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->text(), QStringLiteral("保存设置"));

    page->ReConnect()->setChecked(false);
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(Setting(account, "other", "ReConnect"), 0);
    // The first click writes the unchecked box as 0 and disables the button for the pause.
    EXPECT_FALSE(save->isEnabled());

    page->ReConnect()->setChecked(true);
    // 499 ms is one short of the pause, so the button is still disabled and this click leaves the
    // stored 0 unchanged.
    timers.Advance(499);
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(Setting(account, "other", "ReConnect"), 0);

    // The last millisecond completes 500 ms and enables the button again, so the next click saves
    // the checked box as 1.
    timers.Advance(1);
    EXPECT_TRUE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(Setting(account, "other", "ReConnect"), 1);
}

TEST_F(PageFrameworkTest, EscapeLeavesThePageAndTheWindowOpen) {
    // A dialog closes on Escape unless the page keeps the key to itself.
    QDialog window;
    // Parenting the pages to a QDialog brings in the dialog's own Escape handling, which rejects
    // and hides the dialog. The dialog owns and deletes inner as its Qt child.
    auto* inner = new FeaturePages(services, &window);
    inner->CreatePages(false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int other = inner->IndexOfRow(14);
    inner->SelectPage(other);
    CMyDialog* page = inner->Page(other);
    auto* box = static_cast<CDlgOther*>(page)->ReConnect();
    box->setFocus();

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key goes straight to the focused check box. Accepted means the page consumed it, so it
    // never reached the dialog, and both the page and the window stay visible.
    QApplication::sendEvent(box, &escape);
    EXPECT_TRUE(escape.isAccepted());
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(window.isVisible());
}

}  // namespace
}  // namespace wz3::test
