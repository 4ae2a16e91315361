// The chart of the hang-up statistics page: what the chosen item came to per
// day, for the shown account, for every account or summed over all of them.

#pragma once

#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include "shell/ledger/StatsLedger.h"

class QComboBox;
class QChart;

namespace wz3 {

class LedgerChart final : public QWidget {
    Q_OBJECT

  public:
    // The scopes, in the order of the scope drop-down.
    enum Scope { kShownAccount, kEachAccount, kAllAccounts };

    explicit LedgerChart(QWidget* parent = nullptr);

    // Draws `rows` (every account's) again; `shown` names the shown account.
    // The chosen item and scope stay when they still apply; the first item
    // is chosen otherwise ("银两" when there is silver).
    void Show(std::vector<LedgerRow> rows, const std::string& shown);

    QComboBox* Items() const { return items_; }
    QComboBox* Scopes() const { return scopes_; }
    // What the bars show: per bar set (an account, or the sum), the net
    // amount per day in the days' order.
    std::map<std::string, std::vector<int64_t>> Bars() const { return bars_; }
    const std::vector<std::string>& Days() const { return days_; }

  private:
    void Draw();

    QComboBox* items_;
    QComboBox* scopes_;
    QChart* chart_;
    std::vector<LedgerRow> rows_;
    std::string shown_;
    std::vector<std::string> days_;
    std::map<std::string, std::vector<int64_t>> bars_;
};

}  // namespace wz3
