#pragma once

#include <QDialog>

#include <functional>

#include "shell/app/AppController.h"

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace wz3 {

// "登录新帐号": where to read the game pages from (the browser with remote
// debugging, the default; a page address; pasted page text with its
// address), what the last capture found, and the import of a login record
// file besides.
class LoginCaptureDialog final : public QDialog {
    Q_OBJECT

  public:
    struct Actions {
        // Starts a capture from the source chosen; false when none started.
        std::function<bool(CaptureSource)> capture;
        // "从登录信息文件导入...".
        std::function<void()> importFile;
    };

    LoginCaptureDialog(uint16_t browserPort, Actions actions, QWidget* parent);

    // The source the controls name now.
    CaptureSource Source() const;
    // "开始读取": starts the capture; the button waits for its outcome.
    void StartCapture();
    // What the capture found and did.
    void ShowOutcome(const CaptureOutcome& outcome);

    // The controls, for tests.
    QRadioButton* BrowserChoice() const { return browser_; }
    QRadioButton* AddressChoice() const { return address_; }
    QRadioButton* PastedChoice() const { return pasted_; }
    QSpinBox* PortBox() const { return port_; }
    QLineEdit* AddressEdit() const { return addressEdit_; }
    QPlainTextEdit* PageEdit() const { return pageEdit_; }
    QPushButton* StartButton() const { return start_; }
    QListWidget* Results() const { return results_; }

  private:
    void UpdateEnabled();

    Actions actions_;
    QRadioButton* browser_;
    QRadioButton* address_;
    QRadioButton* pasted_;
    QSpinBox* port_;
    QLineEdit* addressEdit_;
    QPlainTextEdit* pageEdit_;
    QPushButton* start_;
    QListWidget* results_;
};

}  // namespace wz3
