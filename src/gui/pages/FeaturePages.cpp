/*
 * Builds the feature tabs from the page registry and keeps three things in step: the tab control,
 * an optional list of captions, and which page is active. A tab change and a list row change both
 * lead to SelectPage. SelectPage activates one page, hands it the shown account and moves the
 * other widget to the same index under a signal blocker, so the move does not come back as a
 * second selection. The shown account is kept, so a page that was inactive when it changed gets it
 * when selected. Pages are indexed by position, and rows_ maps each position to its registry row
 * number.
 */
#include "gui/pages/FeaturePages.h"

#include <QListWidget>

#include "gui/pages/CMyDialog.h"

namespace wz3 {

FeaturePages::FeaturePages(const PageServices& services, QWidget* parent)
    : QTabWidget(parent), services_(services) {
    // While CreatePages adds tabs the tab control can report a current index, and creating_ keeps
    // that from selecting a page during creation; -1 comes when there are no tabs.
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        if (!creating_ && index >= 0) SelectPage(index);
    });
}

void FeaturePages::AttachPageList(QListWidget* list) {
    pageList_ = list;
    // The same guard for the caption list; row -1 comes when the list has no current row.
    connect(list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!creating_ && row >= 0) SelectPage(row);
    });
}

void FeaturePages::CreatePages(bool withDebugPage) {
    creating_ = true;
    std::vector<const PageRegistryRow*> rows;
    for (const PageRegistryRow& row : PageRegistry()) rows.push_back(&row);
    // The debug page is appended after every registry row, so it always takes the last index.
    if (withDebugPage) rows.push_back(&DebugPageRow());
    for (const PageRegistryRow* row : rows) {
        // A row without a creator, or whose creator returns null, gets no tab, so a page's index
        // can differ from its registry row; rows_ keeps the row number for IndexOfRow.
        if (!row->create) continue;
        std::unique_ptr<CMyDialog> page = row->create(services_, this);
        if (!page) continue;
        page->setObjectName(row->className);
        page->SetActive(false);
        // The unique_ptr gives up the page here; from addTab on, the tab control is its Qt parent.
        CMyDialog* made = page.release();
        addTab(made, QString::fromUtf8(row->caption));
        if (pageList_) pageList_->addItem(QString::fromUtf8(row->caption));
        pages_.push_back(made);
        rows_.push_back(row->row);
    }
    creating_ = false;
}

void FeaturePages::SelectPage(int index) {
    for (int i = 0; i < PageCount(); ++i) {
        CMyDialog* page = pages_[size_t(i)];
        if (i == index) {
            page->SetActive(true);
            // The newly active page only gets the shown account when shown_ tests true.
            if (shown_) page->ShowSession(shown_);
        } else {
            page->SetActive(false);
        }
    }
    // The blocker stops currentChanged from calling SelectPage a second time for the same index.
    if (currentIndex() != index) {
        const QSignalBlocker quiet(this);
        setCurrentIndex(index);
    }
    if (pageList_ && pageList_->currentRow() != index) {
        const QSignalBlocker quiet(pageList_);
        pageList_->setCurrentRow(index);
    }
}

void FeaturePages::ShowAccount(const ShownAccount& account) {
    shown_ = account;
    for (CMyDialog* page : pages_) {
        if (page->Active()) page->ShowSession(account);
    }
}

void FeaturePages::ForgetSession(const CMainWz3* session) {
    // Resetting shown_ keeps a later SelectPage from handing a page the deleted session.
    if (shown_.session == session) shown_ = ShownAccount{};
    for (CMyDialog* page : pages_) page->ForgetAccount(session);
}

CMyDialog* FeaturePages::Page(int index) const {
    return index >= 0 && index < PageCount() ? pages_[size_t(index)] : nullptr;
}

// Linear search; -1 when no page was made for the row, so PageOfRow then returns null.
int FeaturePages::IndexOfRow(int row) const {
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i] == row) return int(i);
    }
    return -1;
}

CMyDialog* FeaturePages::PageOfRow(int row) const {
    return Page(IndexOfRow(row));
}

}  // namespace wz3
