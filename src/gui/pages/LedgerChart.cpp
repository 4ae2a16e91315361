/*
 * Draws one ledger item's net amount per day as grouped bars. Two drop-downs choose the item and
 * the scope, and either change redraws. Show stores every account's rows and refills the item
 * drop-down. Draw then works out days_ and bars_ from the stored rows and the two choices, and
 * rebuilds the chart's series and axes from nothing on every call.
 */
#include "gui/pages/LedgerChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QValueAxis>
#include <QVBoxLayout>

#include <set>

#include "gui/common/QtText.h"

namespace wz3 {

namespace {

constexpr const char* kSilver = "银两";
constexpr const char* kSumName = "全部帐号合计";

// The net amounts of `net` on each of `days`, zero where it has none.
std::vector<int64_t> OnDays(const std::map<std::string, int64_t>& net,
                            const std::vector<std::string>& days) {
    std::vector<int64_t> amounts;
    for (const std::string& day : days) {
        const auto found = net.find(day);
        // A day without an entry counts as 0, so every bar set holds exactly one amount per day,
        // in days_ order.
        amounts.push_back(found == net.end() ? 0 : found->second);
    }
    return amounts;
}

}  // namespace

LedgerChart::LedgerChart(QWidget* parent)
    : QWidget(parent), items_(new QComboBox(this)), scopes_(new QComboBox(this)),
      chart_(new QChart) {
    // These entries must stay in the order of the Scope enum, because Draw switches on the
    // drop-down's index.
    scopes_->addItems({QStringLiteral("当前帐号"), QStringLiteral("每个帐号"),
                       QString::fromUtf8(kSumName)});
    items_->setMinimumContentsLength(8);
    chart_->legend()->setAlignment(Qt::AlignRight);
    auto* view = new QChartView(chart_, this);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(200);

    auto* choices = new QHBoxLayout;
    choices->addWidget(new QLabel(QStringLiteral("每日净赚:"), this));
    choices->addWidget(items_);
    choices->addWidget(scopes_);
    choices->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(choices);
    layout->addWidget(view, 1);
    connect(items_, &QComboBox::currentIndexChanged, this, [this] { Draw(); });
    connect(scopes_, &QComboBox::currentIndexChanged, this, [this] { Draw(); });
}

void LedgerChart::Show(std::vector<LedgerRow> rows, const std::string& shown) {
    rows_ = std::move(rows);
    shown_ = shown;
    // The chosen item's text is read before the drop-down is cleared, so the same item can be
    // chosen again after the refill.
    const QString chosen = items_->currentText();
    {
        const QSignalBlocker quiet(items_);
        items_->clear();
        for (const std::string& item : LedgerItems(rows_)) items_->addItem(ToQt(item));
        // On the first Show nothing is chosen, so silver is tried. If the old item is gone, silver
        // is tried again. With neither, index 0 is used, which is the first item.
        int index = items_->findText(chosen.isEmpty() ? QString::fromUtf8(kSilver) : chosen);
        if (index < 0) index = items_->findText(QString::fromUtf8(kSilver));
        items_->setCurrentIndex(std::max(index, 0));
    }
    // items_ signals were blocked during the refill, so the redraw is asked for here.
    Draw();
}

void LedgerChart::Draw() {
    // The chosen item goes to NetByDay as a one-element set.
    const std::set<std::string> item{FromQt(items_->currentText())};
    std::set<std::string> days, accounts;
    for (const LedgerRow& row : rows_) {
        // Only rows of the chosen item give days and accounts, so days with no such rows get no
        // bar; the std::set keeps days sorted as text.
        if (!item.contains(row.item)) continue;
        days.insert(row.day);
        accounts.insert(row.account);
    }
    days_.assign(days.begin(), days.end());
    bars_.clear();
    switch (scopes_->currentIndex()) {
        case kShownAccount:
            // With no shown account there are no bars at all for this scope.
            if (!shown_.empty()) bars_[shown_] = OnDays(NetByDay(rows_, item, shown_), days_);
            break;
        case kEachAccount:
            for (const std::string& account : accounts)
                bars_[account] = OnDays(NetByDay(rows_, item, account), days_);
            break;
        default:
            // The sum is a single bar set named kSumName, asked of NetByDay with an empty account
            // name.
            bars_[kSumName] = OnDays(NetByDay(rows_, item, ""), days_);
    }

    chart_->removeAllSeries();
    // A removed axis is no longer the chart's: it is deleted here, or every
    // redraw would leave the last one behind.
    for (QAbstractAxis* axis : chart_->axes()) {
        chart_->removeAxis(axis);
        delete axis;
    }
    auto* series = new QBarSeries;
    // low and high start at zero, so the value axis always includes zero. Amounts 30 and -10 give
    // the range -10 to 30.
    int64_t low = 0, high = 0;
    for (const auto& [name, amounts] : bars_) {
        auto* set = new QBarSet(ToQt(name));
        for (const int64_t amount : amounts) {
            *set << double(amount);
            low = std::min(low, amount);
            high = std::max(high, amount);
        }
        series->append(set);
    }
    chart_->addSeries(series);
    auto* dayAxis = new QBarCategoryAxis;
    // The day labels drop the first five characters of each day text.
    for (const std::string& day : days_) dayAxis->append(ToQt(day.substr(5)));
    auto* amountAxis = new QValueAxis;
    // When every amount is 0, high is raised to low + 1 (0 to 1), so the range never has zero
    // width.
    amountAxis->setRange(double(low), double(std::max(high, low + 1)));
    amountAxis->setLabelFormat("%d");
    chart_->addAxis(dayAxis, Qt::AlignBottom);
    chart_->addAxis(amountAxis, Qt::AlignLeft);
    series->attachAxis(dayAxis);
    series->attachAxis(amountAxis);
    // The legend is hidden when no bar set was made.
    chart_->legend()->setVisible(!bars_.empty());
}

}  // namespace wz3
