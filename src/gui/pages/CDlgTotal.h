// The hang-up statistics page ("挂机统计"): the day statistics of the shown account.

#pragma once

#include "gui/pages/CMyDialog.h"

#include <filesystem>
#include <string>
#include <vector>

#include "shell/ledger/StatsLedger.h"

class QTreeWidget;

namespace wz3 {

class LedgerChart;

// "挂机统计": the day statistics of the shown account. The days on the left,
// newest first; for the selected day one row per item with what was earned,
// spent and the net result. The ticked days can be deleted; the page never
// adds to the statistics. Below, a chart of one item's daily net amount
// across the accounts, and the export of every account's statistics as CSV.
class CDlgTotal final : public CMyDialog {
    Q_OBJECT

  public:
    static constexpr int kDayListId = 1247;
    static constexpr int kItemListId = 1248;
    static constexpr int kRefreshButtonId = 1249;
    static constexpr int kDeleteButtonId = 1250;

    explicit CDlgTotal(const PageServices& services, QWidget* parent = nullptr);

    QTreeWidget* DayList() const { return days_; }
    QTreeWidget* ItemList() const { return items_; }
    // "刷新".
    void Refresh();
    // "删除勾选中的统计".
    void DeleteTickedDays();
    // The item rows of one day.
    void FillItems(const std::string& day);
    // "导出CSV": asks where, then ExportAll.
    void AskAndExport();
    // Writes every account's statistics to `file`; what went wrong, or empty.
    std::string ExportAll(const std::filesystem::path& file);
    LedgerChart* Chart() const { return chart_; }

  protected:
    void FillPage() override;

  private:
    QTreeWidget* days_;
    QTreeWidget* items_;
    LedgerChart* chart_;
};

}  // namespace wz3
