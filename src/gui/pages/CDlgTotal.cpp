/*
 * Shows the shown account's per-day statistics kept under the document's "total" object, where
 * each day maps item names to "Rewards" and "Costs". FillPage redraws the chart from every
 * account's rows, lists the days newest first, ticks all but the newest, selects it and fills its
 * items; picking another day refills the item list through FillItems. Deleting rewrites "total"
 * inside the document to the unticked days, and the export writes every account's rows as CSV
 * through WriteFileAtomically.
 */
#include "gui/pages/CDlgTotal.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "gui/common/MessageBoxes.h"
#include "gui/common/QtText.h"
#include "gui/pages/LedgerChart.h"
#include "gui/pages/ListConventions.h"
#include "protocol/AtomicFile.h"
#include "protocol/Json.h"
#include "session/CMainWz3.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

constexpr const char* kNothingTicked = "请先在右边的列表框勾选中要删除的挂机统计";

std::string Decimal(int64_t value) {
    return std::to_string(value);
}

// A copy of the account's "total", taken under the document lock.
Json::Value DayTotals(CMainWz3* session) {
    // Stays null when there is no session or no "total" member; callers check isObject before
    // reading days.
    Json::Value total;
    if (session) {
        session->WithAccountDocument([&](Json::Value& document) {
            if (document.isObject() && document.isMember("total")) total = document["total"];
        });
    }
    return total;
}

// The statistics of every account, in the order of the account tabs.
std::vector<LedgerRow> EveryAccountsRows(const PageServices& services) {
    std::vector<LedgerRow> rows;
    if (!services.accounts) return rows;
    // Each account's document is visited in turn, each under its own WithAccountDocument call.
    for (const ShownAccount& account : services.accounts()) {
        account.session->WithAccountDocument([&](Json::Value& document) {
            AppendLedgerRows(AccountTabCaption(document), document, {}, rows);
        });
    }
    return rows;
}

std::string CaptionOf(CMainWz3* session) {
    std::string caption;
    if (session)
        session->WithAccountDocument([&](Json::Value& d) { caption = AccountTabCaption(d); });
    return caption;
}

}  // namespace

CDlgTotal::CDlgTotal(const PageServices& services, QWidget* parent)
    : CMyDialog(services, parent), days_(new QTreeWidget(this)), items_(new QTreeWidget(this)),
      chart_(new LedgerChart(this)) {
    SetListColumns(days_, "统计日期,120");
    SetListColumns(items_, "名称,100;赚取,75;花费,75;净赚,75");
    // The day column stays narrow so the item list takes the extra width.
    days_->setMaximumWidth(180);
    RegisterControl(kDayListId, days_);
    RegisterControl(kItemListId, items_);

    auto* refresh = new QPushButton(QStringLiteral("刷新"), this);
    auto* remove = new QPushButton(QStringLiteral("删除勾选中的统计"), this);
    RegisterControl(kRefreshButtonId, refresh);
    RegisterControl(kDeleteButtonId, remove);
    connect(refresh, &QPushButton::clicked, this, [this] { Refresh(); });
    connect(remove, &QPushButton::clicked, this, [this] { DeleteTickedDays(); });
    auto* exportAll = new QPushButton(QStringLiteral("导出全部帐号统计(CSV)"), this);
    connect(exportAll, &QPushButton::clicked, this, [this] { AskAndExport(); });
    connect(days_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        // Clearing the list leaves no current item; the null is ignored.
        if (current) FillItems(FromQt(current->text(0)));
    });

    auto* lists = new QHBoxLayout;
    lists->addWidget(days_);
    lists->addWidget(items_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(refresh);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    buttons->addWidget(exportAll);
    auto* page = new QVBoxLayout(this);
    page->addLayout(lists, 1);
    page->addLayout(buttons);
    page->addWidget(chart_, 1);
}

void CDlgTotal::FillPage() {
    days_->clear();
    items_->clear();
    chart_->Show(EveryAccountsRows(services_), CaptionOf(Account().session));
    const Json::Value total = DayTotals(Account().session);
    if (!total.isObject()) return;
    // Member names come in ascending byte order; walked from the last, the
    // "%Y-%m-%d" days come newest first.
    const std::vector<std::string> names = total.getMemberNames();
    for (auto day = names.rbegin(); day != names.rend(); ++day) {
        // Days whose value is null are skipped; the day string is attached as the row's JSON.
        if (!total[*day].isNull()) AddListRow(days_, *day + "-|", Json::Value(*day), true);
    }
    FitListColumns(days_);
    // With no days, nothing is ticked or selected and the item list stays empty.
    if (days_->topLevelItemCount() == 0) return;
    // Everything but the newest day is ticked: deleting right away keeps only
    // the newest day.
    for (int i = 1; i < days_->topLevelItemCount(); ++i) SetRowTicked(days_->topLevelItem(i), true);
    QTreeWidgetItem* first = days_->topLevelItem(0);
    // The blocker keeps setCurrentItem from firing currentItemChanged, so the items are filled
    // once, by the explicit call below, rather than twice.
    const QSignalBlocker quiet(days_);
    days_->setCurrentItem(first);
    first->setSelected(true);
    days_->setFocus();
    FillItems(FromQt(first->text(0)));
}

void CDlgTotal::FillItems(const std::string& day) {
    items_->clear();
    const Json::Value total = DayTotals(Account().session);
    // A missing day or a non-object total yields no item rows.
    const Json::Value& sums = total.isObject() ? total[day] : Json::Value::nullSingleton();
    if (!sums.isObject()) return;
    for (const std::string& name : sums.getMemberNames()) {
        const Json::Value& entry = sums[name];
        // A non-object entry counts as 0 earned and 0 spent. Example: Rewards 500 and Costs 120
        // show 500, 120 and 380.
        const int64_t earned = entry.isObject() ? AsInt64(entry["Rewards"]) : 0;
        const int64_t spent = entry.isObject() ? AsInt64(entry["Costs"]) : 0;
        AddListRow(items_,
                   name + "-|" + Decimal(earned) + "-|" + Decimal(spent) + "-|" +
                       Decimal(earned - spent) + "-|",
                   entry);
    }
    FitListColumns(items_);
}

void CDlgTotal::Refresh() {
    if (Account()) ShowSession(Account());
}

void CDlgTotal::DeleteTickedDays() {
    CMainWz3* session = Account().session;
    if (!session) return;
    // An empty list and a list with nothing ticked end in the same notice.
    if (days_->topLevelItemCount() == 0) {
        services_.messages->Notice(kNothingTicked);
        return;
    }
    std::vector<std::string> kept;
    bool anyTicked = false;
    for (int i = 0; i < days_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = days_->topLevelItem(i);
        if (RowTicked(row)) {
            anyTicked = true;
        } else {
            kept.push_back(FromQt(row->text(0)));
        }
    }
    if (!anyTicked) {
        services_.messages->Notice(kNothingTicked);
        return;
    }
    // total is rebuilt from the kept names only, so any day in the document that the list did not
    // show is dropped as well; kept days no longer in the document are skipped, and total always
    // ends up an object.
    session->WithAccountDocument([&](Json::Value& document) {
        Json::Value pruned(Json::objectValue);
        const Json::Value& total = document["total"];
        for (const std::string& day : kept) {
            if (total.isObject() && total.isMember(day)) pruned[day] = total[day];
        }
        document["total"] = pruned;
    });
    ShowSession(Account());
}

void CDlgTotal::AskAndExport() {
    const QString file = QFileDialog::getSaveFileName(
        this, QStringLiteral("导出挂机统计"), QStringLiteral("挂机统计.csv"),
        QStringLiteral("CSV (*.csv)"));
    // A cancelled dialog returns an empty name and nothing is written.
    if (file.isEmpty()) return;
    const std::string error = ExportAll(FromQt(file));
    // ExportAll's empty string means success; any other text is shown after "导出失败: ".
    services_.messages->Notice(error.empty() ? "已导出全部帐号的挂机统计" : "导出失败: " + error);
}

std::string CDlgTotal::ExportAll(const std::filesystem::path& file) {
    return WriteFileAtomically(file, LedgerCsv(EveryAccountsRows(services_)));
}

}  // namespace wz3
