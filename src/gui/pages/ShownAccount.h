#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "activities/AutomationActivities.h"
#include "gui/common/WindowTimers.h"

namespace wz3 {

class CMainWz3;
class GameConfig;
class MessageBoxes;

// The account a page shows: its session and the activity groups added to it
// (a group is null when the session runs without it). No session: no account
// is shown.
struct ShownAccount {
    CMainWz3* session = nullptr;
    AutomationActivities activities;

    explicit operator bool() const { return session != nullptr; }
};

// A session with the activity groups it was given (none for a null session).
ShownAccount AccountOf(CMainWz3* session);

// What the pages share with the main window, all owned by the application.
struct PageServices {
    const GameConfig* config = nullptr;
    MessageBoxes* messages = nullptr;
    WindowTimerFactory timers;
    // The debug page's "保存消息": one switch for all sessions.
    std::atomic<bool>* traceEnabled = nullptr;
    // Every account in the order of the account tabs (the copy-settings
    // drop-downs list them).
    std::function<std::vector<ShownAccount>()> accounts;
};

}  // namespace wz3
