#pragma once

#include <QObject>
#include <QPointer>
#include <QProgressDialog>

#include <atomic>

#include "resources/download/DownloadDialog.h"

class QWidget;

namespace wz3 {

// The window's download dialog: a progress dialog over the main window with
// the mode's title, the file size and speed as its text and the share done as
// its bar, the retry text when an attempt failed. The transfer runs on a
// worker thread; every call is carried over to the window's thread, so the
// window keeps running while the dialog holds its input.
class DownloadProgressDialog final : public QObject, public DownloadView {
    Q_OBJECT

  public:
    explicit DownloadProgressDialog(QObject* owner = nullptr);
    ~DownloadProgressDialog() override;

    // The window the dialog shows over (it may come after the first download).
    void SetParentWindow(QWidget* window);

    void Opened(std::string_view title) override;
    void Progress(std::string_view title, const DownloadTexts& texts) override;
    void Retrying(std::string_view title, std::string_view text) override;
    void Closed(std::string_view title, bool ok) override;

    // The dialog shown now, or null (for tests).
    QProgressDialog* Dialog() const { return dialog_; }

  private:
    void OnWindowThread(std::function<void()> work);

    QPointer<QWidget> window_;
    QPointer<QProgressDialog> dialog_;
};

}  // namespace wz3
