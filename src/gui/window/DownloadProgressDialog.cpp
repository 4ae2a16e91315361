/*
 * Shows a download's progress in a Qt progress dialog. Each DownloadView call is wrapped in a
 * function and run on this object's thread. Opened replaces any earlier dialog with a new one,
 * Progress and Retrying change its text and bar, and Closed closes it and clears dialog_. Calls
 * that arrive while no dialog is open do nothing, because each one checks dialog_ first. The
 * QPointer members turn null by themselves if the window or the dialog is destroyed elsewhere.
 */
#include "gui/window/DownloadProgressDialog.h"

#include <QProgressDialog>
#include <QThread>
#include <QWidget>

#include "gui/common/QtText.h"

namespace wz3 {

DownloadProgressDialog::DownloadProgressDialog(QObject* owner) : QObject(owner) {}

DownloadProgressDialog::~DownloadProgressDialog() {
    // QPointer gives null once the dialog is gone, and deleting null does nothing, so this holds
    // whether or not a download is still open.
    delete dialog_.data();
}

void DownloadProgressDialog::SetParentWindow(QWidget* window) {
    OnWindowThread([this, window] { window_ = window; });
}

void DownloadProgressDialog::OnWindowThread(std::function<void()> work) {
    // On this object's thread the work runs at once. From any other thread it is queued to this
    // object's event loop, so the worker never touches widgets.
    if (QThread::currentThread() == thread()) {
        work();
    } else {
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
    }
}

void DownloadProgressDialog::Opened(std::string_view title) {
    // The title is copied into a std::string because the caller's string_view may no longer point
    // to live text when the queued call runs.
    OnWindowThread([this, title = std::string(title)] {
        delete dialog_.data();
        dialog_ = new QProgressDialog(window_);
        dialog_->setWindowTitle(ToQt(title));
        // With no cancel button the user cannot stop the transfer. With auto close and auto reset
        // off, reaching 100 neither hides nor rewinds the dialog, so only Closed ends it.
        dialog_->setCancelButton(nullptr);
        dialog_->setRange(0, 100);
        dialog_->setMinimumDuration(0);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setWindowModality(Qt::WindowModal);
        dialog_->setLabelText(QString());
        dialog_->show();
    });
}

void DownloadProgressDialog::Progress(std::string_view, const DownloadTexts& texts) {
    OnWindowThread([this, texts] {
        if (!dialog_) return;
        dialog_->setLabelText(ToQt(texts.size + "    " + texts.speed));
        dialog_->setValue(texts.percentValue);
    });
}

void DownloadProgressDialog::Retrying(std::string_view, std::string_view text) {
    OnWindowThread([this, text = std::string(text)] {
        if (dialog_) dialog_->setLabelText(ToQt(text));
    });
}

void DownloadProgressDialog::Closed(std::string_view, bool) {
    OnWindowThread([this] {
        if (!dialog_) return;
        dialog_->close();
        dialog_->deleteLater();
        // Clearing the pointer makes any later Progress or Retrying call return at once until the
        // next Opened.
        dialog_ = nullptr;
    });
}

}  // namespace wz3
