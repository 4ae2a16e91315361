#pragma once

#include <json/value.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "protocol/Clock.h"
#include "protocol/PushFilter.h"
#include "protocol/net/BridgeServer.h"
#include "protocol/net/GameConnection.h"
#include "protocol/net/IoPool.h"
#include "resources/WebSettings.h"
#include "resources/http/HttpClient.h"
#include "session/CMainWz3.h"
#include "session/PumpScheduler.h"
#include "session/SessionRegistry.h"
#include "session/drift/ProtocolDrift.h"
#include "session/login/LoginTurns.h"
#include "shell/CodecPeerLauncher.h"
#include "shell/app/AppTexts.h"
#include "shell/app/AppTimers.h"
#include "shell/app/LoginPacer.h"
#include "shell/app/BackgroundJobs.h"
#include "shell/capture/LoginCapture.h"
#include "shell/notify/AccountNotices.h"
#include "shell/notify/Notifier.h"
#include "shell/app/ProgramRestart.h"
#include "shell/store/AccountStore.h"

namespace wz3 {

class CharacterNamePrompt;
class DownloadDialog;
class DownloadView;
class GameConfig;
class ProcessContext;
class ProgramUpdate;
class ResourceUpdate;
class RunningMarks;

// What the application is told to do besides its accounts.
struct AppControllerConfig {
    // The folder of data.o, ver.o, err.o, local.o and the logs.
    std::filesystem::path dataDir;
    // Required; the machine's clock outside tests, a ScaledClock over it when
    // time runs faster. The sessions, their pump, the application's timers
    // (store save, login turns, crash recovery, exit) and the web checks run
    // on it.
    Clock* clock = nullptr;
    // The clock of waits for the machine's own parts, which do not speed up
    // with the game: the codec peer's no-reply limit and a stalled game
    // connection's send limit. Null: `clock`.
    Clock* machineClock = nullptr;
    BridgeOptions bridge;
    // The codec peer's command; empty: an outside peer connects by itself.
    std::vector<std::string> codecCommand;
    // Told of every log line of every account.
    LogListener* logListener = nullptr;
    // A message box: caption and text (the window shows it, headless mode
    // prints it).
    std::function<void(std::string_view caption, std::string_view text)> notice;
    // The program's own report lines (what started, what was saved, what
    // went wrong).
    std::function<void(std::string_view text)> report;
    // Asks for a character name when a new character needs one; null: the
    // session only logs that a name is needed.
    CharacterNamePrompt* namePrompt = nullptr;
    // The account list's running marks; null: none shown.
    RunningMarks* runningMarks = nullptr;
    // How far apart the accounts of "全部登录挂机", of the crash recovery
    // and of reconnections connect.
    int64_t loginSpacingMs = 5000;
    // A reconnection's turn comes up to this much later still, at random, so
    // that several programs on one server do not reconnect in step.
    int64_t reconnectJitterMs = 1000;
    unsigned ioThreads = IoPool::kDefaultThreads;
    int pumpThreads = 2;

    // The web side: the game's page host and CDN, the maker's version page,
    // the key programs must be signed with, how often to look.
    WebSettings web;
    // What was wrong with the web settings file, for the log.
    std::string webProblem;
    // This program's version.
    int32_t programVersion = kProgramVersion;
    // The running program and the codec peer's program, which an update may
    // replace; empty: they are not replaced.
    std::filesystem::path executable;
    std::filesystem::path codecPeerProgram;
    // Shows the download dialog; null: nothing is shown.
    DownloadView* downloadView = nullptr;
    // The top of the main window's log list, for the web side's lines when
    // no account is shown; null: a report line.
    std::function<void(std::string_view text)> mainLog;
    // The main window's announcement box.
    std::function<void(std::string_view text)> announcement;
    // The download dialog's wait before its first attempt.
    int64_t downloadStartDelayMs = 2000;
    HttpClientOptions http;
    // Told, on a session's pump, when a reply the program had handled before
    // comes in a shape it had not seen (a member gone or of another kind):
    // the usual first sign that the game was updated. The place where the
    // notifier is wired; null: the debug page's drift list and the account
    // logs' hourly summaries are all there is.
    DriftListener protocolChange;
};

// What "全部登录挂机" did.
enum class LoginAllOutcome {
    Started,     // every account that was not logged in is logging in
    NoAccounts,  // the box kNoAccountsForLoginAll was shown
    NoPeer,      // the codec peer is not connected: nothing can log in yet
    Updating,    // a game resource update is pending: nothing logs in until it ends
};

// What adding a login record did.
struct LoginRecordAdded {
    int index = -1;      // the account's place in the account array
    bool added = false;  // a new account; false: the stored one was updated
};

// What "登录新帐号" found and did, told on the application's thread.
struct CaptureOutcome {
    // Each captured login's account, in the order of the browser's tabs;
    // the same account twice when two tabs showed it.
    std::vector<LoginRecordAdded> accounts;
    // "username(server)" of each.
    std::vector<std::string> captions;
    // What went wrong on the way (see CapturedLogins).
    std::vector<std::string> problems;
};

// Whether "登录新帐号" started a capture.
enum class CaptureStart {
    Started,
    NoPeer,    // the codec peer is not connected (the notice was shown)
    Updating,  // a game resource update is pending (the notice was shown)
    Running,   // a capture is still running
};

// The application without its window: the account array and the displayed
// account, the bridge to the codec peer and the peer's process, the account
// store with its periodic save, "全部登录挂机", the exit and the crash records.
// The window and headless mode both drive one of these.
//
// Threads: everything that changes the account array or starts logins runs
// on the application's own thread, the one that calls Pump (the window's
// thread, or headless mode's main loop). Bridge callbacks and other threads
// hand their work over with Post. The crash handler may call SaveForCrash
// from any thread.
class AppController final : private LoginTurns {
  public:
    static constexpr int64_t kNoTimer = std::numeric_limits<int64_t>::max();

    // Timer ids of the application (those of the main window where it has them).
    static constexpr int kCodecPeerTimer = 5;
    static constexpr int kResourceFrameTimer = 7;
    static constexpr int kStoreSaveTimer = 8;
    static constexpr int kUpdateCheckTimer = 9;
    static constexpr int kResourceTimeoutTimer = 100;
    static constexpr int kCrashRecoveryTimer = 15;
    static constexpr int kExitTimer = 16;
    static constexpr int kRetireTimer = 17;
    static constexpr int kCodecPeerCheckTimer = 18;
    static constexpr int kLoginTurnTimer = 19;
    static constexpr int kExitSettleTimer = 20;
    // Looks for accounts lost longer than the notification settings allow.
    static constexpr int kNotifyCheckTimer = 21;
    static constexpr int64_t kNotifyCheckPeriodMs = 30000;
    // Gives the heap's freed pages back to the system (GiveFreedMemoryBack).
    static constexpr int kFreedMemoryTimer = 22;
    static constexpr int64_t kFreedMemoryPeriodMs = 60000;

    static constexpr int64_t kCodecPeerFirstLoadMs = 1000;
    static constexpr int64_t kCodecPeerReloadMs = 100;
    // A started codec peer process that has ended within this time, without
    // ever connecting, is reported: its command does not run as a peer.
    static constexpr int64_t kCodecPeerCheckMs = 1000;
    // The resource frame goes to the codec peer this long after it started.
    static constexpr int64_t kResourceFrameDelayMs = 5000;
    static constexpr int64_t kStoreSavePeriodMs = 900000;
    // 50 ms after start-up, timer 15 is armed after 5000 ms.
    static constexpr int64_t kCrashRecoveryDelayMs = 50 + 5000;
    static constexpr int64_t kExitWaitMs = 100;
    // At an exit no request leaves any more, and the replies to those the
    // world has already played are waited for (looking every
    // kExitSettlePollMs), so that the saved accounts hold what the world
    // holds; a peer or a world that does not answer holds the exit up no
    // longer than kExitSettleLimitMs.
    static constexpr int64_t kExitSettlePollMs = 10;
    static constexpr int64_t kExitSettleLimitMs = 5000;
    // A deleted account's session lives this long after it left the array,
    // until its disconnect job has closed the connection.
    static constexpr int64_t kRetireMs = 2000;

    explicit AppController(AppControllerConfig config);
    // Ends the codec peer and the sessions; saves nothing (Exit does).
    ~AppController();

    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    // Start-up, in order: the leftover files are deleted, the game
    // configuration starts loading on a worker thread (local.o, or the
    // local_old.o an interrupted update left), the bridge listens, the
    // account store is loaded (one session per account), the resource check
    // and the program update check start on worker threads, and the timers
    // are armed: the codec peer once the first resource check has ended, the
    // store save every 15 minutes, the update checks every hour (or as the
    // web settings say), and the crash recovery 5 s after start when err.o
    // was found.
    void Start();

    // ---- The application loop
    // Runs the work handed over with Post, then the due timers. Returns the
    // tick at which it wants to run again (kNoTimer: only when woken).
    int64_t Pump();
    // Hands work to the application's thread; from any thread.
    void Post(std::function<void()> work);
    // Called from any thread when Pump has something to do (work posted, a
    // timer armed).
    void SetWakeHandler(std::function<void()> wake);
    // Exit has finished: the store is saved and the program may end.
    bool Ended() const { return ended_; }
    // Whether the program is to start again once it has ended (a new main
    // movie, or a new program in place), and why.
    std::optional<ProgramRestart> RestartRequested() const;

    // ---- The accounts
    size_t AccountCount() const;
    std::shared_ptr<CMainWz3> Account(size_t index) const;
    std::vector<std::shared_ptr<CMainWz3>> Accounts() const;
    // The displayed account's index, -1 when there is none.
    int DisplayedIndex() const;
    void ShowAccount(int index);

    // Adds an account from a login record the way a captured login is added:
    // the stored account with the same "username" and "server" gets the
    // record as its "info", otherwise a new account is made around it with
    // the default settings (and "savekey" on when `saveKey`). Either way it
    // becomes the displayed account and the store is saved at once (keeping
    // the login key in memory for the login to come). Logging it in is the
    // caller's step.
    LoginRecordAdded AddLoginRecord(const Json::Value& info, bool saveKey);
    // "登录新帐号": the pages of `source` are read on a worker thread; on the
    // application's thread every login found then goes through
    // AddLoginRecord (without "savekey": the window asks), an account not
    // logged in logs in at once, and `done` is told what happened. With no
    // login found the notice kNoGamePageFound is shown first. Refused with
    // a notice without a codec peer or while a resource update is pending.
    CaptureStart CaptureGameLogin(CaptureSource source,
                                  std::function<void(const CaptureOutcome&)> done);
    // What a capture found into the account array, on the application's
    // thread: each login added or updated; with `logIn`, those not logged
    // in log in.
    CaptureOutcome AddCapturedLogins(const CapturedLogins& found, bool saveKey, bool logIn);
    // "删除当前帐号", once confirmed: the account logs out and leaves the
    // array (the next store save no longer holds it); its session is
    // destroyed kRetireMs later. The displayed index follows the accounts
    // that moved up; the removed account, when displayed, leaves none shown.
    bool RemoveAccount(int index);
    // The right click on the account tabs: the account moves to the front
    // of the array (and of the store); the displayed index follows it.
    void MoveAccountToFront(int index);
    // "登录帐号" on an account that is not logged in: StartLogin(0).
    bool LogIn(int index);

    // "全部登录挂机": every account not logged in logs in and starts its
    // automation, one connecting every loginSpacingMs in array order (the
    // first at once).
    LoginAllOutcome LogInAll();
    // Timer 15: the accounts named in err.o that are not logged in log in
    // again, loginSpacingMs apart; those that ran their automation start it
    // again.
    void RecoverAfterCrash();

    // ---- Saving and ending
    StoreSaveResult SaveStore(UnsavedKeys unsavedKeys = UnsavedKeys::DroppedFromMemory);
    // The exit once confirmed (the window asks kExitQuestion first; SIGINT,
    // SIGTERM and SIGHUP come here without asking): no account sends another
    // request, the replies to those sent are waited for (see
    // kExitSettleLimitMs), then every logged-in account disconnects, 100 ms
    // later the store is saved and Ended() turns true.
    void Exit();
    // Once Ended(): 0 when the exit's save wrote the store, 1 when it did
    // not (the reasons were reported).
    int ExitStatus() const { return exitStatus_; }
    // The crash handler's part: saves the store and writes err.o with the
    // accounts that were logged in, after the sessions have stopped (no
    // request leaves, the replies already on their way are dispatched for a
    // moment, then no pump pass runs), so that every account is saved as the
    // world last answered it. Best effort from any thread; a lock held by
    // the crashed thread is waited for no longer than a moment. Before
    // the store has been loaded whole it saves nothing: the accounts in
    // memory are not yet the stored ones.
    void SaveForCrash();

    // ---- Parts, for the window and tests
    BridgeServer* Bridge() { return bridge_.get(); }
    CodecPeerLauncher& Launcher() { return launcher_; }
    const std::vector<std::string>& CrashRecords() const { return crashRecords_; }
    // Runs `handler` on the application's thread each time the codec peer
    // connects; while a game resource update is pending, once it has ended.
    void SetPeerConnectedHandler(std::function<void()> handler);
    ResourceUpdate& Resources() { return *resources_; }
    bool ResourceUpdatePending() const;
    const GameConfig& Config() const { return *gameConfig_; }
    // The load at start ended without game data (on the application's
    // thread); a later load that succeeds shows in Config().Loaded().
    bool GameDataMissing() const { return gameDataMissing_; }
    const std::filesystem::path& DataDir() const { return config_.dataDir; }
    // The browser port "登录新帐号" asks by default (web.json's "browserPort").
    uint16_t BrowserPort() const { return config_.web.browserPort; }
    // The debug page's "保存消息": the message trace of every session.
    std::atomic<bool>& TraceSwitch() { return traceEnabled_; }
    // The notifications of the program ("notify.json"): any part may Post
    // an event to it from any thread.
    Notifier& Notifications() { return *notifier_; }
    // Saves new notification settings (owner-only) and uses them at once;
    // returns what went wrong, empty on success.
    std::string SaveNotifySettings(const NotifySettings& settings);
    // The departures of the game's messages from what the program reads of
    // them, for all accounts (the debug page lists them).
    const ProtocolDrift& Drift() const { return drift_; }

  private:
    // Hands an account's log lines on, named by the account's display name,
    // or by its tab caption while the character's name is not known yet.
    class AccountLogRelay;
    // The web side's view of the application (versions, boxes, timer 100).
    class WebHost;

    std::shared_ptr<CMainWz3> CreateSession(Json::Value document);
    void AppendAccount(std::shared_ptr<CMainWz3> session);
    void OnTimer(int id);
    void LoadCodecPeer();
    void CheckCodecPeer();
    void ReportBridgeListenFailure();
    // Timer 5: the first load waits for the first resource check.
    void OnCodecPeerTimer();
    // The web side's parts (constructor), and its first checks (Start).
    void StartWeb();
    void StartWebChecks();
    void StartResourceCheck();
    void NoteMissingGameData();
    void StartProgramUpdateCheck();
    void OnResourceDecoded(const ResourceResult& result);
    // A game resource update has ended: logins waiting for it may go on.
    void OnResourceUpdateEnded();
    void RequestRestart(ProgramRestart restart);
    StoreVersions CurrentVersions() const;
    // Timer 20 and Exit: disconnects once every account has settled or the
    // limit has passed.
    void SettleForExit();
    void DisconnectForExit();
    void FinishExit();
    void RetireRemovedSessions();
    // Gives the account its turn to connect; logs when it has to wait for it.
    void QueueLogin(LoginPacer::Turn turn, int64_t extraMs = 0);
    // A session lost its connection and would reconnect: it waits for its
    // turn like every other login (from the session's pump).
    bool QueueReconnect(CMainWz3& session) override;
    // Timer 19: the accounts whose turn has come connect.
    void StartDueLogins();
    void Notice(std::string_view caption, std::string_view text) const;
    void Report(std::string_view text) const;
    void Wake();
    // A game resource or program update ended: the user is told.
    void NotifyUpdate(std::string text);
    // Which channels are on, by scheme and host only.
    void ReportNotifyChannels() const;

    AppControllerConfig config_;
    Clock& clock_;
    // Before every session: the sessions' events end here.
    std::string notifyProblem_;
    std::unique_ptr<Notifier> notifier_;
    std::unique_ptr<AccountNotices> accountNotices_;
    AccountStore store_;
    mutable std::timed_mutex versionsMutex_;
    StoreVersions versions_;
    std::vector<std::string> crashRecords_;
    bool crashRecoveryPending_ = false;

    // Process-wide parts the sessions share; created once, they outlive
    // every session.
    PushFilter pushFilter_;
    std::atomic<bool> traceEnabled_{false};
    ProtocolDrift drift_;
    std::unique_ptr<GameConfig> gameConfig_;
    std::unique_ptr<ProcessContext> process_;  // what the activity groups share
    std::thread configLoader_;
    std::unique_ptr<IoPool> pool_;
    PumpScheduler scheduler_;
    SessionRegistry registry_;
    std::unique_ptr<BridgeServer> bridge_;
    std::unique_ptr<GameConnectionContext> connectionContext_;
    CodecPeerLauncher launcher_;
    bool bridgeListening_ = false;
    std::atomic<bool> peerLoaded_{false};
    // The peer connected while an update was pending: the handler waits.
    bool peerConnectedWaiting_ = false;

    // The web side. The jobs are declared last among these so that they
    // end before what they use.
    HttpClient http_;
    std::unique_ptr<WebHost> webHost_;
    std::unique_ptr<DownloadDialog> downloads_;
    std::unique_ptr<ResourceUpdate> resources_;
    std::unique_ptr<ProgramUpdate> programUpdate_;
    std::optional<ProgramRestart> restart_;
    mutable std::mutex restartMutex_;
    BackgroundJobs jobs_;

    AppTimers timers_;
    LoginPacer loginPacer_;
    std::minstd_rand reconnectSpread_{std::random_device{}()};
    mutable std::mutex postedMutex_;
    std::deque<std::function<void()>> posted_;
    std::function<void()> wake_;
    std::function<void()> peerConnectedHandler_;

    // The account array: changed on the application's thread, read by the
    // saves and the crash handler.
    mutable std::timed_mutex accountsMutex_;
    std::vector<std::shared_ptr<CMainWz3>> accounts_;
    // Deleted accounts' sessions, kept until their disconnect job has run.
    std::vector<std::pair<int64_t, std::shared_ptr<CMainWz3>>> retiring_;
    // One per session ever made; they outlive the sessions.
    std::vector<std::unique_ptr<AccountLogRelay>> logRelays_;
    int displayed_ = -1;
    uint32_t nextSessionId_ = 1;

    // Set once every stored account has its session: from then on the
    // accounts in memory are the store.
    std::atomic<bool> storeLoaded_{false};
    bool gameDataMissing_ = false;
    // On the application's thread: the load at start and the first resource
    // check have ended.
    bool startLoadEnded_ = false;
    bool firstCheckEnded_ = false;
    std::atomic<bool> exiting_{false};
    int64_t exitSettleUntil_ = 0;
    std::atomic<bool> ended_{false};
    std::atomic<int> exitStatus_{0};
};

}  // namespace wz3
