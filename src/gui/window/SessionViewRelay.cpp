/*
 * Queues each view change a session makes to the window's thread as a call on the AccountDisplay,
 * tagged with the session's id.
 */
#include "gui/window/SessionViewRelay.h"

#include <QMetaObject>

namespace wz3 {

template <typename Change>
void SessionViewRelay::Post(Change change) {
    // A window being torn down takes its queued changes with it.
    if (QObject* window = window_.data())
        QMetaObject::invokeMethod(window, std::move(change), Qt::QueuedConnection);
}

void SessionViewRelay::SetStatusLine(int line, const std::string& text) {
    // The text is copied into the lambda, so the caller's arguments may go away before it runs.
    // The display is held by reference and has to outlive the window's queued calls.
    Post([&display = display_, id = sessionId_, line, text] {
        display.ApplyStatusLine(id, line, text);
    });
}

void SessionViewRelay::ShowStatusBlock(const std::array<std::string, kStatusLineCount>& lines) {
    Post([&display = display_, id = sessionId_, lines] { display.ApplyStatusBlock(id, lines); });
}

void SessionViewRelay::ShowLog(const std::vector<std::string>& newestFirst) {
    Post(
        [&display = display_, id = sessionId_, newestFirst] { display.ApplyLog(id, newestFirst); });
}

void SessionViewRelay::InsertLogLine(const std::string& line) {
    Post([&display = display_, id = sessionId_, line] { display.ApplyLogLine(id, line); });
}

void SessionViewRelay::ShowLogSwitches(bool saveKey, bool saveLog) {
    Post([&display = display_, id = sessionId_, saveKey, saveLog] {
        display.ApplyLogSwitches(id, saveKey, saveLog);
    });
}

}  // namespace wz3
