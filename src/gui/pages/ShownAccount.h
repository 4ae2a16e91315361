#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "gui/common/GameData.h"
#include "gui/common/WindowTimers.h"
#include "session/CMainWz3.h"
#include "shell/notify/NotifySettings.h"

namespace wz3 {

class GameConfig;
class MessageBoxes;

// The account a page shows: its session, on which the page finds the activity
// groups it works with. No session: no account is shown.
struct ShownAccount {
    CMainWz3* session = nullptr;

    explicit operator bool() const { return session != nullptr; }
    // The activity group of type T of the account, null when none is shown or
    // the session runs without it.
    template <typename T>
    T* FindActivity() const {
        return session ? session->FindActivity<T>() : nullptr;
    }
};

inline ShownAccount AccountOf(CMainWz3* session) {
    return ShownAccount{session};
}

// What the pages share with the main window, all owned by the application.
// The program's notification settings as the "其它" page reaches them.
struct NotifyAccess {
    std::function<NotifySettings()> load;
    // Saves and uses them; what went wrong, empty on success.
    std::function<std::string(const NotifySettings&)> save;
    // Sends a test notice with these settings; `done` is told the outcome
    // on another thread.
    std::function<void(const NotifySettings&, std::function<void(std::string)> done)> test;
};

struct PageServices {
    const GameConfig* config = nullptr;
    MessageBoxes* messages = nullptr;
    WindowTimerFactory timers;
    // The debug page's "保存消息": one switch for all sessions.
    std::atomic<bool>* traceEnabled = nullptr;
    // The departures of the game's messages from what the program reads of
    // them (the debug page lists them); null: no list.
    const ProtocolDrift* drift = nullptr;
    // Every account in the order of the account tabs (the copy-settings
    // drop-downs list them).
    std::function<std::vector<ShownAccount>()> accounts;
    // Where the game data stands; empty: loaded when the configuration is.
    std::function<GameDataState()> gameData;
    // Empty: the page shows no notification settings.
    NotifyAccess notify;
};

}  // namespace wz3
