// The help page ("帮助").

#pragma once

#include "gui/pages/CMyDialog.h"

class QTextBrowser;

namespace wz3 {

// "帮助": the program's help, bundled with it; it shows no account data.
class CDlgHelp final : public CMyDialog {
    Q_OBJECT

  public:
    explicit CDlgHelp(const PageServices& services, QWidget* parent = nullptr);
    QTextBrowser* Browser() const { return browser_; }

  private:
    QTextBrowser* browser_;
};

// The help text (HTML, UTF-8).
const char* HelpHtml();

}  // namespace wz3
