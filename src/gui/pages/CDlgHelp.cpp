#include "gui/pages/CDlgHelp.h"

#include <QTextBrowser>
#include <QVBoxLayout>

namespace wz3 {

CDlgHelp::CDlgHelp(const PageServices& services, QWidget* parent)
    : CMyDialog(services, parent), browser_(new QTextBrowser(this)) {
    // The help needs no web access: links to the outside stay in the text.
    browser_->setOpenExternalLinks(false);
    browser_->setOpenLinks(false);
    browser_->setHtml(QString::fromUtf8(HelpHtml()));
    auto* page = new QVBoxLayout(this);
    page->addWidget(browser_);
}

}  // namespace wz3
