#pragma once

#include <json/value.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/Clock.h"
#include "protocol/SessionLink.h"
#include "protocol/net/GameConnection.h"
#include "session/AccountLog.h"
#include "session/Activity.h"
#include "session/ActivityChain.h"
#include "session/ActivityHost.h"
#include "session/DayKeyHolder.h"
#include "session/ModuleHandlerTable.h"
#include "session/PumpScheduler.h"
#include "session/RequestQueue.h"
#include "session/ServerClock.h"
#include "session/SessionHooks.h"
#include "session/SessionView.h"
#include "session/TimerJobTable.h"
#include "session/TimerList.h"
#include "session/drift/DriftSummary.h"
#include "session/settings/AccountDocumentOwner.h"

namespace wz3 {

class CharacterNamePrompt;
class DispatchWatch;
struct DriftFinding;
class ProtocolDrift;
class LoginTurns;
class RunningMarks;
class SessionLogin;

// What the application hands every session: the process-wide parts.
struct SessionServices {
    Clock* clock = nullptr;  // required
    // The bridge queue; null drops request frames (sessions without a peer).
    FrameQueue* bridge = nullptr;
    // Runs the pump; null leaves the passes to whoever calls PumpPass().
    PumpScheduler* scheduler = nullptr;
    // The data folder: "日志", the message trace and "hex.txt" live here.
    std::filesystem::path dataDir;
    const LevelTable* levels = nullptr;
    LogListener* logListener = nullptr;
    // The debug page's "保存消息" (one switch for all sessions).
    const std::atomic<bool>* traceEnabled = nullptr;
    // What the game connections share; null: the session has no connection.
    const GameConnectionContext* connection = nullptr;
    // The character name dialog; null: a needed name is only logged.
    CharacterNamePrompt* namePrompt = nullptr;
    // The account list's running marks; null: none shown.
    RunningMarks* runningMarks = nullptr;
    // The turns of reconnections; null: a session reconnects by itself.
    LoginTurns* loginTurns = nullptr;
    // The process's protocol drift list; null: messages are not watched.
    ProtocolDrift* drift = nullptr;
};

// What the debug page's "发送" did.
enum class TypedRequestOutcome { Sent, NotLoggedIn /* "请先登录" */, NoCode };
// What the debug page's "测试" did.
enum class ReplayOutcome { Replayed, NoFile, NoConnection };

// One account's session: the account document, the timer list and its jobs,
// the message lists and their pump, the busy state and activity chain, the
// log and the status lines. The activities are classes of their own, owned
// here and reaching the session through ActivityHost.
//
// Threads: every timer job and module handler runs on the session's pump, one
// at a time, holding the document lock; the window, receive and bridge
// threads queue requests, arm timers, append messages and write log lines
// through the list locks and the document lock.
class CMainWz3 final : public SessionLink,
                       public ActivityHost,
                       public AccountDocumentOwner,
                       public DayKeyHolder,
                       private Pumped {
  public:
    CMainWz3(uint32_t sessionId, SessionServices services);
    // Shuts the game connection and stops the pump first.
    ~CMainWz3() override;

    CMainWz3(const CMainWz3&) = delete;
    CMainWz3& operator=(const CMainWz3&) = delete;

    uint32_t SessionId() const { return sessionId_; }

    // ---- Activities and the pump
    // Registers and keeps an activity; call before StartPump.
    bool AddActivity(std::unique_ptr<Activity> activity);
    // The tables without an owner's checks (tests plug stand-ins in here).
    const SessionTables& Tables() const { return tables_; }
    // The session's events and their subscribers.
    SessionHooks& Hooks() { return hooks_; }
    // The activity of type T added to this session, null when it has none
    // (the window's pages reach the activity groups of the account they show
    // this way).
    template <typename T>
    T* FindActivity() const {
        for (const std::unique_ptr<Activity>& activity : activities_) {
            if (T* found = dynamic_cast<T*>(activity.get())) return found;
        }
        return nullptr;
    }
    // Hands the session to the scheduler (`pumpRunning`); StopPump waits for a
    // running pass and takes it back.
    void StartPump();
    void StopPump();
    // One pass of the pump: due timer entries, then (while online) the send
    // pass, the expiry of unanswered requests and the receive pass. Returns
    // the tick of the next pass it needs. Tests call it with a stepped clock.
    int64_t PumpPass() override;
    void RunDueTimers();
    void SendPass();
    void ReceivePass();
    void DispatchReceived(const RECVSTRCT& message);
    void HandleTimer(int32_t timerId, const std::string& param);

    // Before a snapshot of the account that must agree with the world: from
    // here on no request leaves the session (they stay queued), while the
    // replies to those already sent are still dispatched. Settled() tells
    // when every sent request has had its reply dispatched.
    void HoldRequests();
    bool RequestsHeld() const { return requestsHeld_; }
    bool Settled() const;
    // Game frames this session received are still on their way to its
    // handlers: at the codec peer, or decoded and not yet dispatched.
    bool ReceivedFramesPending() const;
    int64_t TickMs() const { return clock_.TickMs(); }

    // ---- SessionLink
    void EnqueueReceived(const WireMessage& message) override;
    void ArmDisconnect(int delayMs) override;
    bool IsOnline() const override { return online_; }
    void SendGameFrame(std::span<uint8_t> gameFrame) override;

    // ---- ActivityHost
    void SendRequest(std::string_view code, std::string body, RequestOptions options = {}) override;
    void SendRequest(int32_t module, int32_t action, std::string body,
                     RequestOptions options = {}) override;
    void DropQueuedRequests(int32_t module, int32_t action) override;
    void DropQueuedModule(int32_t module) override;
    bool ArmTimer(int32_t timerId, int64_t delayMs, std::string param = {}) override;
    void ArmTimerAt(int32_t timerId, std::string_view clockText, std::string param,
                    int graceSeconds) override;
    bool DisarmTimer(int32_t timerId) override;
    void AddLog(std::string_view text) override;
    Json::Value& Document() override { return document_; }
    Json::Value& Settings() override { return document_["set"]; }
    Json::Value& PlayerField(int index) override;
    Json::Value& PlayerSection(int index) override;
    void SetPlayerField(int index, Json::Value value) override;
    void UpdateStatus(int index) override;
    void AddDayTotal(const std::string& name, const char* kind, int64_t amount) override;
    wz3::LoginState LoginState() const override { return loginState_; }
    ActivityKind CurrentActivity() const override { return chain_.Current(); }
    void SetCurrentActivity(ActivityKind activity) override { chain_.SetCurrent(activity); }
    void LeaveActivity() override { chain_.LeaveActivity(); }
    const ServerClock& Server() const override { return serverClock_; }

    // ---- AccountDocumentOwner
    // The document without "LOGLIST": the log keeps its lines apart, and a
    // "LOGLIST" array put into the document (a loaded account) becomes the log.
    void WithAccountDocument(const std::function<void(Json::Value&)>& use) override;
    // The document with its "LOGLIST", as the store writes it.
    void WithStoredDocument(const std::function<void(Json::Value&)>& use) override;
    // A job that blocks (connect, a prompt) lets the window at the document
    // meanwhile.
    void WithDocumentReleased(const std::function<void()>& wait);
    void KeepAside(DocumentPart& part) override;

    // ---- Login and logout (the window's buttons, the application). Each
    // takes the document lock; StartLogin blocks for name resolution and
    // connect, with the lock let go meanwhile.
    // Connects and sends the role check after `delayMs`; false when the key
    // is unusable, another attempt is connecting, or the connect failed.
    bool StartLogin(int64_t delayMs);
    // The user logs a logged-in account out: no reconnection follows.
    void RequestLogout();
    // The disconnect job runs in a second (the confirmed exit); it logs a
    // logout, and no reconnection follows.
    void Disconnect();
    // "启动挂机" on a logged-in account, and the start after a login.
    void StartAutomation(bool announce);
    // The account is being deleted: a logged-in session logs out. The owner
    // keeps the session two seconds more, until its disconnect job has run.
    void RemoveSession();
    // Start the automation 4 s after the next successful login.
    void SetAutoStartPending(bool pending);
    bool AutoStartPending() const;
    SessionLogin& Login() { return *login_; }

    // ---- Session state
    // The game connection (Connect, CloseConnection, the flags); null when
    // the session was made without one.
    GameConnection* Connection() { return connection_.get(); }
    ServerClock& ServerTime() { return serverClock_; }
    ActivityChain& Chain() { return chain_; }
    TimerList& Timers() { return timers_; }
    RequestQueue& Requests() { return requests_; }
    void ClearTimers() { timers_.Clear(); }
    void SetLoginState(wz3::LoginState state);
    void SetOnline(bool online);
    std::string DayKey() const;
    void SetDayKey(std::string key) override;
    std::string DisplayName() const { return log_.DisplayName(); }
    void SetDisplayName(std::string name) { log_.SetDisplayName(std::move(name)); }
    // Character name as text (the status line and the trace file name).
    std::string PlayerName() const;
    // Empties the lists, the timer list and the busy state (login reset).
    void ResetQueuesAndTimers();

    // ---- Log
    void ClearLog();
    std::vector<std::string> LogLines() const;
    std::filesystem::path TodaysLogFile() const { return log_.TodaysFile(); }
    // The main window's check boxes "输出文本日志" and "保存登录key".
    void SetSaveLog(bool on);
    void SetSaveKey(bool on);

    // ---- The window
    void SetView(SessionView* view);
    // The displayed session (exactly one at a time) writes to the window.
    void SetDisplayed(bool displayed);
    bool Displayed() const { return displayed_; }
    void RefreshStatusBlock();
    std::string StatusText(int line) const;

    // ---- The debug page
    // "发送": the code in the first "[...]", the body on the following lines.
    TypedRequestOutcome SendTypedRequest(std::string_view text);
    // "测试": the bytes of "hex.txt" in the data folder go through the
    // connection's reassembly in place of its receive buffer's content.
    ReplayOutcome ReplayCapturedBytes();
    // The message trace file "<role name>_输出.c" in the data folder.
    std::filesystem::path TraceFile() const;

  private:
    bool TraceOn() const;
    std::string LoginKey() const;
    void TraceSend(const SENDSTRCT& record);
    void TraceReceive(const RECVSTRCT& message);
    void AppendTrace(const std::string& entry);
    void WakePump();
    void RollParkedWatcher(int64_t now);
    void ShareNamesWhenDue(int64_t now);
    void AdoptParts();
    // Counts a message's departures from what its handler read of it.
    void NoteDrift(const RECVSTRCT& message, const DispatchWatch& watch);
    void NoteUnhandled(const RECVSTRCT& message);
    void RecordDrift(const RECVSTRCT& message, std::span<const DriftFinding> findings,
                     bool cleanBefore);
    int64_t NextPassTick() const;

    const uint32_t sessionId_;
    const SessionServices services_;
    Clock& clock_;

    // Held by the pump around each job and handler and by everyone else who
    // reads or changes the document; recursive because jobs call AddLog.
    mutable std::recursive_mutex documentMutex_;
    Json::Value document_;

    ServerClock serverClock_;
    TimerList timers_;
    TimerJobTable jobs_;
    ModuleHandlerTable modules_;
    RequestQueue requests_;
    AccountLog log_;
    ActivityChain chain_;
    SessionHooks hooks_;
    SessionTables tables_;
    std::vector<std::unique_ptr<Activity>> activities_;
    SessionLogin* login_ = nullptr;  // one of activities_

    std::atomic<wz3::LoginState> loginState_{wz3::LoginState::LoggedOut};
    std::atomic<bool> online_{false};
    std::atomic<bool> requestsHeld_{false};
    std::atomic<bool> displayed_{false};
    std::atomic<SessionView*> view_{nullptr};
    mutable std::mutex dayKeyMutex_;
    std::string dayKey_;
    // Under the document lock.
    std::vector<DocumentPart*> keptAside_;
    // Pump thread only.
    DriftSummary driftSummary_;
    // How often the document's member names are shared (ShareMemberNames):
    // what arrived since then holds names of its own until the next time.
    static constexpr int64_t kShareNamesPeriodMs = 60000;
    int64_t namesSharedDue_ = 0;

    // The chain watcher's 100 ms look costs nothing while the busy state
    // stays put: the pump does not wake for it then.
    bool watcherParked_ = false;
    int pumpHandle_ = 0;

    // Last member: it calls back into the session until it is shut down.
    std::unique_ptr<GameConnection> connection_;
};

// "清空所有帐号的日志": empties the log of every account.
void ClearAllLogs(std::span<CMainWz3* const> sessions);

}  // namespace wz3
