/*
 * Asks the user for a character name. NameDialog accepts only a name that is not empty after
 * trimming. WindowNamePrompt always runs the dialog on the window's thread: at once when already
 * there, otherwise as a queued call whose result a caller on another thread waits for. Close sets
 * closed_ and rejects every open dialog, so each pending or later request yields nullopt.
 */
#include "gui/window/NameDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "gui/common/MessageBoxes.h"
#include "gui/common/QtText.h"

namespace wz3 {

NameDialog::NameDialog(MessageBoxes& messages, QWidget* parent)
    : QDialog(parent), messages_(messages), edit_(new QLineEdit(this)) {
    setWindowTitle(QStringLiteral("设置玩家昵称"));
    auto* confirm = new QPushButton(QStringLiteral("确定"), this);
    confirm->setDefault(true);
    connect(confirm, &QPushButton::clicked, this, [this] { Confirm(); });
    auto* row = new QHBoxLayout(this);
    row->addWidget(new QLabel(QStringLiteral("输入昵称:"), this));
    row->addWidget(edit_, 1);
    row->addWidget(confirm);
}

std::string NameDialog::Name() const {
    // Trimmed, so a name of spaces alone counts as empty.
    return FromQt(edit_->text().trimmed());
}

void NameDialog::Confirm() {
    if (Name().empty()) {
        // The dialog stays open after the notice, so the user can type again.
        messages_.Notice("请先输入昵称！");
        return;
    }
    accept();
}

void WindowNamePrompt::Close() {
    closed_ = true;
    // Rejecting ends each dialog's exec, and Ask then returns nullopt.
    for (const QPointer<NameDialog>& dialog : open_) {
        if (dialog) dialog->reject();
    }
}

std::optional<std::string> WindowNamePrompt::AskCharacterName(uint32_t,
                                                              const std::string& displayName) {
    if (closed_) return std::nullopt;
    // On the window's thread Ask runs directly, since waiting here for a call queued to the same
    // thread would never return.
    if (QThread::currentThread() == window_->thread()) return Ask(displayName);
    // The session's pump waits for the answer (the session has let go of its
    // document meanwhile); it stops waiting when the window closes, so that
    // ending the program never waits for a dialog.
    struct Answer {
        std::mutex mutex;
        std::condition_variable given;
        bool done = false;
        std::optional<std::string> name;
    };
    // Shared so that the Answer outlives this function when it returns on close before the queued
    // call has run.
    auto answer = std::make_shared<Answer>();
    QMetaObject::invokeMethod(
        window_,
        [this, answer, displayName] {
            std::optional<std::string> name = Ask(displayName);
            std::lock_guard lock(answer->mutex);
            answer->name = std::move(name);
            answer->done = true;
            answer->given.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(answer->mutex);
    while (!answer->done && !closed_) answer->given.wait_for(lock, std::chrono::milliseconds(100));
    return answer->name;
}

std::optional<std::string> WindowNamePrompt::Ask(const std::string&) {
    if (closed_) return std::nullopt;
    NameDialog dialog(messages_, window_);
    // Held as a QPointer so Close can reach the dialog while exec runs, and removed again once
    // exec returns.
    open_.emplace_back(&dialog);
    const int result = dialog.exec();
    std::erase(open_, QPointer<NameDialog>(&dialog));
    // closed_ is checked again after exec, so a dialog ended while the window was closing yields
    // nullopt.
    if (result != QDialog::Accepted || closed_) return std::nullopt;
    return dialog.Name();
}

}  // namespace wz3
