/*
 * Tests for CDlgTotal, the statistics page over the document's "total" object, which maps day to
 * item to Rewards and Costs sums. Days are listed newest first, and every day but the newest
 * starts ticked for deletion. The item table shows rewards, costs and net for the current day.
 * Delete removes ticked days, and Refresh rereads the document. The LedgerChart plots one item's
 * net per day for one account, each account or all summed. ExportAll writes every account's sums
 * to a CSV file.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTreeWidget>

#include <fstream>
#include <iterator>

#include "gui/GuiFixture.h"
#include "gui/pages/CDlgTotal.h"
#include "gui/pages/LedgerChart.h"
#include "gui/pages/ListConventions.h"
#include "protocol/Json.h"
#include "support/TempFolder.h"

namespace wz3::test {
namespace {

class TotalPageTest : public GuiTest {
  protected:
    TotalPageTest() : page(services) {}

    ShownAccount AccountWithTotals(const char* totals) {
        ShownAccount account = AddAccount("a0");
        // Replaces the whole "total" object, so each test starts from exactly these sums.
        account.session->WithAccountDocument(
            [&](Json::Value& document) { document["total"] = ParseJson(totals); });
        return account;
    }
    std::vector<std::string> Days() const {
        std::vector<std::string> days;
        for (int i = 0; i < page.DayList()->topLevelItemCount(); ++i)
            days.push_back(page.DayList()->topLevelItem(i)->text(0).toStdString());
        return days;
    }
    std::vector<bool> Ticks() const {
        std::vector<bool> ticks;
        for (int i = 0; i < page.DayList()->topLevelItemCount(); ++i)
            ticks.push_back(RowTicked(page.DayList()->topLevelItem(i)));
        return ticks;
    }
    std::vector<std::string> ItemRow(int i) const {
        return RowCells(page.ItemList()->topLevelItem(i));
    }
    Json::Value Totals(const ShownAccount& account) {
        Json::Value total;
        account.session->WithAccountDocument([&](Json::Value& d) { total = d["total"]; });
        return total;
    }

    CDlgTotal page;
};

// The days are out of order to test the sorting. 5.9 and true test how non-integer sums are read,
// and a missing Costs or Rewards counts as 0.
constexpr const char* kThreeDays = R"({
  "2024-01-03": {"银两": {"Rewards": 10}},
  "2024-01-05": {"银两": {"Rewards": 120, "Costs": 150}, "体力": {"Costs": 5.9}, "玉石": {"Rewards": true}},
  "2024-01-04": {"银两": {"Rewards": 7}}
})";

TEST_F(TotalPageTest, AnAccountWithoutStatisticsShowsTwoEmptyLists) {
    page.ShowSession(AddAccount("a0"));
    EXPECT_EQ(page.DayList()->topLevelItemCount(), 0);
    EXPECT_EQ(page.ItemList()->topLevelItemCount(), 0);
}

TEST_F(TotalPageTest, DaysComeNewestFirstWithAllButTheNewestTicked) {
    page.ShowSession(AccountWithTotals(kThreeDays));
    EXPECT_EQ(Days(), (std::vector<std::string>{"2024-01-05", "2024-01-04", "2024-01-03"}));
    // Only the newest day is unticked, so an immediate delete keeps just that day.
    EXPECT_EQ(Ticks(), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(page.DayList()->currentItem(), page.DayList()->topLevelItem(0));
    EXPECT_TRUE(page.DayList()->topLevelItem(0)->isSelected());

    // The newest day's items, by name in byte order; absent, real and
    // boolean sums read leniently.
    ASSERT_EQ(page.ItemList()->topLevelItemCount(), 3);
    // Items are sorted by the byte order of their UTF-8 names. 5.9 is truncated to 5, so the net
    // is 0 - 5 = -5.
    EXPECT_EQ(ItemRow(0), (std::vector<std::string>{"体力", "0", "5", "-5"}));
    // true reads as 1.
    EXPECT_EQ(ItemRow(1), (std::vector<std::string>{"玉石", "1", "0", "1"}));
    // The net is 120 - 150 = -30.
    EXPECT_EQ(ItemRow(2), (std::vector<std::string>{"银两", "120", "150", "-30"}));
}

TEST_F(TotalPageTest, ClickingADayShowsItsItems) {
    page.ShowSession(AccountWithTotals(kThreeDays));
    // Making 2024-01-03 current reloads the item table for that day alone.
    page.DayList()->setCurrentItem(page.DayList()->topLevelItem(2));
    ASSERT_EQ(page.ItemList()->topLevelItemCount(), 1);
    EXPECT_EQ(ItemRow(0), (std::vector<std::string>{"银两", "10", "0", "10"}));
}

TEST_F(TotalPageTest, DeletingRightAwayKeepsOnlyTheNewestDay) {
    const ShownAccount account = AccountWithTotals(kThreeDays);
    page.ShowSession(account);
    page.DeleteTickedDays();
    EXPECT_EQ(Totals(account).getMemberNames(), (std::vector<std::string>{"2024-01-05"}));
    EXPECT_EQ(Days(), (std::vector<std::string>{"2024-01-05"}));
    // The default ticks make a deletion valid, so no message is shown.
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(TotalPageTest, NothingTickedChangesNothingAndSaysSo) {
    const ShownAccount account = AccountWithTotals(kThreeDays);
    page.ShowSession(account);
    for (int i = 0; i < page.DayList()->topLevelItemCount(); ++i)
        SetRowTicked(page.DayList()->topLevelItem(i), false);
    page.DeleteTickedDays();
    // With nothing ticked, all three days remain and a message explains why.
    EXPECT_EQ(Totals(account).size(), 3u);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "请先在右边的列表框勾选中要删除的挂机统计");
    EXPECT_EQ(boxes.shown[0].title, "提示");
}

TEST_F(TotalPageTest, AnEmptyDayListRefusesWithTheSameMessage) {
    page.ShowSession(AddAccount("a0"));
    page.DeleteTickedDays();
    EXPECT_EQ(boxes.TakeShown(),
              (std::vector<std::string>{"请先在右边的列表框勾选中要删除的挂机统计"}));
}

TEST_F(TotalPageTest, WithoutAnAccountTheButtonsDoNothing) {
    page.ShowSession(ShownAccount{});
    page.DeleteTickedDays();
    page.Refresh();
    EXPECT_TRUE(boxes.shown.empty());
    // With no session, neither button reaches the document or shows a box, and Refresh adds no
    // second ShowSession.
    EXPECT_EQ(page.ShowSessionCount(), 1);
}

TEST_F(TotalPageTest, RefreshShowsSumsAddedMeanwhile) {
    const ShownAccount account = AccountWithTotals(kThreeDays);
    page.ShowSession(account);
    account.session->WithAccountDocument(
        [](Json::Value& d) { d["total"]["2024-01-06"]["银两"]["Rewards"] = 1; });
    // Refresh rereads the document, so the new day 2024-01-06 becomes the first row.
    page.Refresh();
    EXPECT_EQ(Days().front(), "2024-01-06");
}

// Two accounts: the chart draws one item's net per day for the shown one, for
// each, or summed; the export writes both accounts' statistics.
TEST_F(TotalPageTest, TheChartAndTheExportTakeEveryAccount) {
    const ShownAccount first = AccountWithTotals(kThreeDays);
    const ShownAccount second = AddAccount("a1");
    second.session->WithAccountDocument([](Json::Value& d) {
        d["total"] = ParseJson(R"({"2024-01-04": {"银两": {"Rewards": 3}, "体力": {"Costs": 2}}})");
    });
    page.ShowSession(first);
    LedgerChart& chart = *page.Chart();
    // The chart starts on 银两.
    EXPECT_EQ(chart.Items()->currentText().toStdString(), "银两");
    using Bars = std::map<std::string, std::vector<int64_t>>;
    // Chart days run oldest first.
    EXPECT_EQ(chart.Days(), (std::vector<std::string>{"2024-01-03", "2024-01-04", "2024-01-05"}));
    // The bars for the shown account are 10, 7 and -30 for its three days, labelled "a0(s1)".
    EXPECT_EQ(chart.Bars(), (Bars{{"a0(s1)", {10, 7, -30}}}));
    chart.Scopes()->setCurrentIndex(LedgerChart::kEachAccount);
    // a1 has sums only on 2024-01-04, so it gets 0 for the days it lacks.
    EXPECT_EQ(chart.Bars(), (Bars{{"a0(s1)", {10, 7, -30}}, {"a1(s1)", {0, 3, 0}}}));
    chart.Scopes()->setCurrentIndex(LedgerChart::kAllAccounts);
    // Summed per day: 10+0, 7+3 and -30+0.
    EXPECT_EQ(chart.Bars(), (Bars{{"全部帐号合计", {10, 10, -30}}}));
    chart.Items()->setCurrentText("体力");
    // Only days where some account has 体力 remain. 2024-01-04 gives -2 from a1, and 2024-01-05
    // gives -5 from a0's truncated 5.9.
    EXPECT_EQ(chart.Days(), (std::vector<std::string>{"2024-01-04", "2024-01-05"}));
    EXPECT_EQ(chart.Bars(), (Bars{{"全部帐号合计", {-2, -5}}}));
    // The choice stays when the page shows the other account.
    page.ShowSession(second);
    // Changing the account does not reset the chosen item.
    EXPECT_EQ(chart.Items()->currentText().toStdString(), "体力");

    TempFolder folder("wz3-total-export");
    // An empty string means the export succeeded.
    ASSERT_EQ(page.ExportAll(folder.path() / "all.csv"), "");
    std::ifstream in(folder.path() / "all.csv", std::ios::binary);
    const std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each CSV line holds account, day, item, kind and value, and ends with CRLF.
    EXPECT_NE(csv.find("a0(s1),2024-01-05,银两,Costs,150\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("a1(s1),2024-01-04,体力,Costs,2\r\n"), std::string::npos) << csv;
    // A path inside a folder that does not exist makes ExportAll return a non-empty message.
    EXPECT_NE(page.ExportAll(folder.path() / "missing" / "all.csv"), "");
}

}  // namespace
}  // namespace wz3::test
