#pragma once

#include <QTabWidget>

class QListWidget;

#include <vector>

#include "gui/pages/PageRegistry.h"
#include "gui/pages/ShownAccount.h"

namespace wz3 {

class CMyDialog;

// The feature tab control and its pages: made once, then only hidden and
// shown. At most one page is active: the one selected; only the active page
// follows the shown account.
class FeaturePages final : public QTabWidget {
    Q_OBJECT

  public:
    FeaturePages(const PageServices& services, QWidget* parent = nullptr);

    // The main window's page list: it gets one caption per page as the pages
    // are made, selects the page of the caption chosen and marks the page
    // selected in the tabs. Before CreatePages.
    void AttachPageList(QListWidget* list);
    // Makes every page of the registry (and the debug page when asked), each
    // hidden and inactive, in tab order.
    void CreatePages(bool withDebugPage);
    // Makes page `index` the active, shown one; it shows the shown account.
    // Every other page is hidden and inactive.
    void SelectPage(int index);
    // The window shows another account: the active page shows it at once,
    // the others when they are next selected.
    void ShowAccount(const ShownAccount& account);
    // An account is being deleted: no page keeps it.
    void ForgetSession(const CMainWz3* session);

    int PageCount() const { return int(pages_.size()); }
    CMyDialog* Page(int index) const;
    // The page of a registry row (its number among the program's pages).
    CMyDialog* PageOfRow(int row) const;
    int IndexOfRow(int row) const;
    const ShownAccount& Shown() const { return shown_; }

  private:
    const PageServices& services_;
    QListWidget* pageList_ = nullptr;
    std::vector<CMyDialog*> pages_;
    std::vector<int> rows_;
    ShownAccount shown_;
    bool creating_ = false;
};

}  // namespace wz3
