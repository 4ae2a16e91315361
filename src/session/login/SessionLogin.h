#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "session/Activity.h"
#include "session/ActivityHost.h"
#include "session/Owners.h"
#include "session/SessionRecords.h"
#include "session/login/LoginRecord.h"

namespace wz3 {

class CMainWz3;
class CharacterNamePrompt;
class LoginTurns;
class RunningMarks;
class SessionHooks;

// The session's lifecycle over its game connection: logging in (connect,
// role check, login, player data and the requests that complete a login),
// the heartbeat and server clock of module 0, logging out, disconnecting and
// reconnecting, the character name, and starting the automation.
//
// It owns game modules 0 and 10 and the timer jobs 0 (character name), 1
// (disconnect), 24 (login watchdog), 25 (start after login), 57 (start the
// running automation again, once the session is idle) and 71 (reconnect),
// and announces SessionReset, PlayerDataLoaded, NewcomerStarting and
// AutomationStarted. Everything here runs on the session's pump holding the
// document lock, or on the window thread through the session, which takes
// that lock first; the flags the window sets are atomic.
class SessionLogin final : public Activity {
  public:
    // From the first request of a login to the watchdog's look.
    static constexpr int64_t kWatchdogMs = 150000;
    static constexpr int64_t kConnectFailedRetryMs = 3000;
    static constexpr int64_t kReconnectMs = 2000;
    static constexpr int64_t kReconnectFirstRequestMs = 500;
    static constexpr int64_t kAutoStartMs = 4000;
    static constexpr int64_t kRestartWhileBusyMs = 10000;
    static constexpr int64_t kHeartbeatMs = 5000;
    static constexpr int64_t kPlayerDataRefreshMs = 21600000;
    static constexpr int32_t kNewcomerLevel = 25;
    // How often a disconnect that waits for the frames of its ended
    // connection looks again, and how long it waits at most: longer than the
    // bridge takes to give up on a codec peer that does not answer (50 s)
    // and hand what it owed to the next one.
    static constexpr int64_t kFramesWaitStepMs = 250;
    static constexpr int64_t kFramesWaitCapMs = 60000;
    static constexpr const char* kStarterHero = "201";

    SessionLogin(CMainWz3& session, const SessionHooks& hooks, CharacterNamePrompt* prompt,
                 RunningMarks* marks, LoginTurns* turns);
    std::string_view Owner() const override { return owner::kLogin; }
    bool Register(const SessionTables& tables) override;

    // The caller holds the session's document lock exactly once.
    bool StartLogin(int64_t delayMs);
    bool ConnectAndIdentify(const std::string& ipText, uint16_t port);
    void ResetSession();
    void RequestLogout();
    void Disconnect();
    void DisconnectForExit();
    void StartAutomation(bool announce);
    void RemoveSession();

    // Module handlers.
    void HandleServerTime(const RECVSTRCT& message);
    void HandleLogin(const RECVSTRCT& message);

    // Timer jobs.
    void AskCharacterName();
    void DisconnectJob();
    void LoginWatchdog();
    void StartAfterLogin();
    void RestartAutomation();
    void Reconnect();

    bool logoutRequested() const { return logoutRequested_; }
    bool loggedInElsewhere() const { return loggedInElsewhere_; }
    bool autoStartPending() const { return autoStartPending_; }
    void setAutoStartPending(bool pending) { autoStartPending_ = pending; }
    int64_t firstRequestDelay() const { return firstRequestDelay_; }
    const std::string& requestedName() const { return requestedName_; }

  private:
    void CompleteLogin();
    bool WaitForFramesRead();
    void OnNameReply(const RECVSTRCT& message);
    void SetState(LoginState state);
    bool ConnectionUp() const;
    void SetConnectionUp(bool up);
    void SetRunningMark(bool running);
    LoginRecord Record() const;

    CMainWz3& session_;
    const SessionHooks& hooks_;
    CharacterNamePrompt* prompt_;
    RunningMarks* marks_;
    LoginTurns* turns_;

    std::atomic<bool> logoutRequested_{false};
    std::atomic<bool> loggedInElsewhere_{false};
    std::atomic<bool> autoStartPending_{false};
    std::atomic<int64_t> firstRequestDelay_{0};
    std::atomic<bool> connecting_{false};
    std::string requestedName_;
    // When the disconnect job first waited for its connection's frames
    // (pump thread only).
    std::optional<int64_t> framesWaitSince_;
};

}  // namespace wz3
