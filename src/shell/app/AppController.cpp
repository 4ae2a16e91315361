/*
 * Owns the application's services and accounts and runs them on one application thread: other
 * threads hand work over through Post, and Pump runs that work and the due timers, then says when
 * it next needs a call. Start clears leftover files, loads the game data on a side thread, makes
 * the bridge listen, loads the stored accounts and arms the periodic timers; the codec peer is
 * loaded later, by timer. Logins go through the login pacer so accounts connect one turn at a
 * time. Exit holds requests, waits for the sessions to settle, disconnects them and then saves,
 * while SaveForCrash saves from a crash handler with bounded lock waits.
 */
#include "shell/app/AppController.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

#include "activities/AutomationActivities.h"
#include "activities/common/ProcessContext.h"
#include "gamedata/GameConfig.h"
#include "protocol/AtomicFile.h"
#include "resources/download/DownloadDialog.h"
#include "resources/update/ProgramUpdate.h"
#include "resources/versioning/ResourceUpdate.h"
#include "session/login/SessionLogin.h"
#include "session/settings/AccountDocument.h"
#include "session/settings/SettingsDefaults.h"
#include "shell/app/AccountLogin.h"
#include "shell/app/AppWebHost.h"
#include "shell/app/FreedMemory.h"
#include "shell/notify/SecretMask.h"
#include "shell/store/CrashRecords.h"

namespace wz3 {

namespace {

// Left behind by an update or a download that did not finish.
constexpr const char* kLeftoverFiles[] = {"old.o", "local_new.o", "down.o", "down2.o", "objold.o"};

// How long the crash handler waits for a lock the crashed thread may hold.
constexpr auto kCrashLockWait = std::chrono::milliseconds(500);
// How long the crash handler waits for the replies on their way, and then
// for the pump passes still running. Both count on the machine's clock: the
// handler's whole budget (CrashRestartPlan::saveSeconds) does.
constexpr auto kCrashSettleWait = std::chrono::milliseconds(1000);
constexpr auto kCrashPassWait = std::chrono::milliseconds(500);

// True for an empty list; exit and the crash save both poll it until every session reports Settled
// or their time runs out.
bool AllSettled(const std::vector<std::shared_ptr<CMainWz3>>& accounts) {
    return std::all_of(accounts.begin(), accounts.end(),
                       [](const auto& session) { return session->Settled(); });
}

}  // namespace

// Forwards one account's log lines to the shared listener, naming them by the tab caption fixed at
// creation whenever the session's display name is empty or starts with '('; for example "(server)"
// becomes "username(server)".
class AppController::AccountLogRelay final : public LogListener {
  public:
    AccountLogRelay(LogListener& target, std::string tabCaption)
        : target_(target), tabCaption_(std::move(tabCaption)) {}

    void LogLineAdded(std::string_view displayName, const std::string& line) override {
        // "(server)": no character name yet (an account added since start).
        const bool named = !displayName.empty() && displayName.front() != '(';
        target_.LogLineAdded(named ? displayName : std::string_view(tabCaption_), line);
    }

  private:
    LogListener& target_;
    // "username(server)": the same for every login record the account takes.
    const std::string tabCaption_;
};

namespace {

// The load problem goes into `problem` and is not reported here; Start reports notifyProblem_ once
// the report callback can be used.
std::unique_ptr<Notifier> MakeNotifier(const AppControllerConfig& config, Clock& clock,
                                       std::string& problem) {
    LoadedNotifySettings loaded = LoadNotifySettings(config.dataDir, clock);
    problem = loaded.problem;
    Notifier::Options options;
    options.clock = &clock;
    options.report = config.report;
    return std::make_unique<Notifier>(std::move(options), std::move(loaded.settings));
}

}  // namespace

AppController::AppController(AppControllerConfig config)
    : config_(std::move(config)),
      clock_(*config_.clock),
      notifier_(MakeNotifier(config_, clock_, notifyProblem_)),
      accountNotices_(std::make_unique<AccountNotices>(*notifier_, clock_)),
      store_(config_.dataDir),
      gameConfig_(std::make_unique<GameConfig>(config_.dataDir)),
      process_(std::make_unique<ProcessContext>(*gameConfig_)),
      pool_(std::make_unique<IoPool>(config_.ioThreads)),
      scheduler_(clock_, config_.pumpThreads),
      launcher_(config_.codecCommand),
      http_(config_.http),
      timers_(clock_),
      loginPacer_(config_.loginSpacingMs) {
    // Set before the bridge is made further down, so the bridge is built with the controller's
    // data folder.
    config_.bridge.dataDir = config_.dataDir;
    // A known reply that changed shape is the usual first sign of a game
    // update: the notifications hear of it as well as the one who asked.
    drift_.SetListener([this](const DriftNotice& notice) {
        notifier_->Post({NotifyKind::ProtocolDrift, notice.account,
                         notice.code + ": " + notice.description});
        if (config_.protocolChange) config_.protocolChange(notice);
    });
    BridgeCallbacks callbacks;
    // On the bridge's thread: only hand the work over.
    callbacks.peerConnected = [this] {
        Post([this] {
            Report("codec peer connected");
            // Nothing logs in while a resource update waits for its data.
            if (ResourceUpdatePending()) {
                // Only a flag is set and the handler is not called, so the connection is
                // remembered while the resource update still waits.
                peerConnectedWaiting_ = true;
            } else if (peerConnectedHandler_) {
                peerConnectedHandler_();
            }
        });
    };
    callbacks.peerDropped = [this](const std::string& why) {
        Post([this, why] { Report("codec peer dropped: " + why); });
    };
    callbacks.peerLost = [this] {
        // Runs on the bridge's thread but only arms a timer, since the timers wake the loop by
        // themselves; once exiting, nothing is armed, so a peer ended at exit is not reloaded.
        if (!exiting_) timers_.Arm(kCodecPeerTimer, kCodecPeerReloadMs, kCodecPeerReloadMs);
    };
    callbacks.resourceDecoded = [this](const ResourceResult& result) { OnResourceDecoded(result); };
    // Without a machine clock the controller clock is used, so the bridge and the connection
    // context time themselves by the machine clock whenever one is given.
    Clock& machine = config_.machineClock ? *config_.machineClock : clock_;
    bridge_ = std::make_unique<BridgeServer>(registry_, machine, config_.bridge, callbacks);
    connectionContext_ = std::make_unique<GameConnectionContext>(
        GameConnectionContext{*pool_, *bridge_, pushFilter_, traceEnabled_, &machine});
    StartWeb();
}

AppController::~AppController() {
    // Set first, so a peer lost during the teardown arms no timer and queued work sees the exit.
    exiting_ = true;
    // The web jobs end first: a transfer under way is cut short.
    http_.Cancel();
    jobs_.Close();
    launcher_.Stop();
    std::vector<std::shared_ptr<CMainWz3>> sessions;
    {
        std::lock_guard lock(accountsMutex_);
        sessions.swap(accounts_);
        displayed_ = -1;
    }
    // Sessions leave the registry, and are released, before bridge_ and pool_ go, because each
    // session was given pointers to both.
    for (const auto& session : sessions) registry_.Remove(session->SessionId());
    // The last references: each session shuts its connection and stops its pump.
    sessions.clear();
    bridge_.reset();
    pool_->Stop();
    // Joined last: the loader thread uses resources_ and Post, and it may still be running.
    if (configLoader_.joinable()) configLoader_.join();
}

// ---- Start-up

void AppController::Start() {
    // A file that is absent or cannot be removed is passed over, since the error code is ignored.
    for (const char* name : kLeftoverFiles) {
        // The previous program stays while its successor is on probation.
        if (std::string_view(name) == "old.o" && OnProbation()) continue;
        std::error_code ignored;
        std::filesystem::remove(config_.dataDir / name, ignored);
    }
    // Each path that RemoveInterruptedSaves returns is reported by name.
    for (const auto& removed :
         RemoveInterruptedSaves(config_.dataDir / BridgeServer::kResourceFile))
        Report("removed " + removed.string() + ", left by a save that was cut short");
    // The notification settings hold a password: no copy of them stays.
    RemoveInterruptedSaves(config_.dataDir / kNotifySettingsFile);
    if (!notifyProblem_.empty()) Report(notifyProblem_);
    ReportNotifyChannels();

    // The game data loads off the application thread; its results come back only through Post, so
    // startLoadEnded_ and gameDataMissing_ change on the application thread alone.
    configLoader_ = std::thread([this] {
        resources_->LoadConfigAtStart();
        if (gameConfig_->Loaded()) {
            Post([this] { Report("game data loaded"); });
            return;
        }
        // A data folder without local.o waits for the resource check, which
        // says whether the game data came; other failures are told at once.
        const std::string problem = resources_->LoadProblem();
        const bool absent = !std::filesystem::exists(config_.dataDir / "local.o");
        Post([this, problem, absent] {
            startLoadEnded_ = true;
            if (absent) {
                NoteMissingGameData();
                return;
            }
            gameDataMissing_ = true;
            Report("game data not loaded: " + problem);
        });
    });

    // When listening fails, bridgeListening_ stays false and LoadCodecPeer does nothing, so no
    // peer is ever started.
    bridgeListening_ = bridge_->StartBridgeServer();
    if (bridgeListening_) {
        Report("bridge listening on 127.0.0.1:" + std::to_string(bridge_->port()));
    } else {
        ReportBridgeListenFailure();
    }

    LoadedAccountStore loaded = store_.LoadAccountStore(clock_);
    {
        // versions_ is guarded because SaveForCrash reads it from the crash handler's thread.
        std::lock_guard lock(versionsMutex_);
        versions_ = loaded.versions;
        versions_.programVersion = config_.programVersion;
    }
    crashRecords_ = std::move(loaded.crashRecords);
    crashRecoveryPending_ = loaded.crashRecoveryPending;
    for (const std::string& problem : loaded.problems) Report(problem);
    for (const FailedAccount& failed : loaded.failedAccounts)
        Notice("", AccountLoadFailedNotice(failed));
    // The sessions are appended in stored order, so the stored selected index points at the same
    // account; it is shown only once all of them are in, because ShowAccount rejects an index that
    // is out of range.
    for (Json::Value& document : loaded.documents)
        AppendAccount(CreateSession(std::move(document)));
    if (loaded.selectedIndex >= 0) ShowAccount(loaded.selectedIndex);
    // SaveForCrash does nothing until this is set, so a crash during loading cannot overwrite the
    // store with a partial account list.
    storeLoaded_ = true;
    Report("accounts loaded: " + std::to_string(AccountCount()));

    StartWebChecks();
    timers_.Arm(kCodecPeerTimer, kCodecPeerFirstLoadMs, kCodecPeerFirstLoadMs);
    timers_.Arm(kStoreSaveTimer, kStoreSavePeriodMs, kStoreSavePeriodMs);
    // The check period in seconds becomes milliseconds, for example 600 s gives 600000 ms.
    const int64_t checkPeriodMs = config_.web.checkSeconds * 1000;
    timers_.Arm(kUpdateCheckTimer, checkPeriodMs, checkPeriodMs);
    timers_.Arm(kNotifyCheckTimer, kNotifyCheckPeriodMs, kNotifyCheckPeriodMs);
    timers_.Arm(kFreedMemoryTimer, kFreedMemoryPeriodMs, kFreedMemoryPeriodMs);
    if (crashRecoveryPending_) {
        crashRecoveryPending_ = false;
        // A one-shot timer: no period is given, so RecoverAfterCrash runs once after the delay,
        // and the flag is cleared so a second Start would not arm it again.
        timers_.Arm(kCrashRecoveryTimer, kCrashRecoveryDelayMs);
        notifier_->Post({NotifyKind::CrashRestart, "",
                         "软件异常退出后已重新启动," + std::to_string(crashRecords_.size()) +
                             "个帐号将重新登录"});
    }
}

// ---- The application loop

int64_t AppController::Pump() {
    // Work is taken one item at a time and run outside the lock, so a work item may Post more;
    // anything posted during the drain runs in the same loop.
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(postedMutex_);
            if (posted_.empty()) break;
            work = std::move(posted_.front());
            posted_.pop_front();
        }
        work();
    }
    timers_.RunDue([this](int id) { OnTimer(id); });
    std::lock_guard lock(postedMutex_);
    // Work posted by the timer callbacks asks for a new call at once, which is why the current
    // tick is returned; otherwise the next timer is due, or kNoTimer when none is armed.
    if (!posted_.empty()) return clock_.TickMs();
    return timers_.NextDue().value_or(kNoTimer);
}

void AppController::Post(std::function<void()> work) {
    {
        std::lock_guard lock(postedMutex_);
        posted_.push_back(std::move(work));
    }
    Wake();
}

// The timers get the same handler, so an armed timer wakes the loop the way Post does.
void AppController::SetWakeHandler(std::function<void()> wake) {
    {
        std::lock_guard lock(postedMutex_);
        wake_ = wake;
    }
    timers_.SetWakeHandler(std::move(wake));
}

void AppController::SetPeerConnectedHandler(std::function<void()> handler) {
    peerConnectedHandler_ = std::move(handler);
}

// The handler is copied under the lock and called outside it, so a handler that posts does not
// take postedMutex_ again while it is held.
void AppController::Wake() {
    std::function<void()> wake;
    {
        std::lock_guard lock(postedMutex_);
        wake = wake_;
    }
    if (wake) wake();
}

// Ids that are not listed are ignored.
void AppController::OnTimer(int id) {
    switch (id) {
        case kCodecPeerTimer:
            OnCodecPeerTimer();
            break;
        case kResourceFrameTimer:
            // TakeWantedFrame may return nothing, and only a frame that is there is sent to the
            // bridge.
            if (std::unique_ptr<ByteArray> frame = resources_->TakeWantedFrame())
                bridge_->BridgeEnqueue(std::move(frame));
            break;
        case kUpdateCheckTimer:
            StartProgramUpdateCheck();
            StartResourceCheck();
            break;
        case kResourceTimeoutTimer:
            // The timeout is handled on a job thread, and its end is posted back so
            // OnResourceUpdateEnded runs on the application thread.
            jobs_.Start("resource timeout", [this] {
                resources_->ResourceTimeout();
                Post([this] { OnResourceUpdateEnded(); });
            });
            break;
        case kStoreSaveTimer:
            SaveStore();
            break;
        case kCrashRecoveryTimer:
            RecoverAfterCrash();
            break;
        case kExitSettleTimer:
            SettleForExit();
            break;
        case kExitTimer:
            FinishExit();
            break;
        case kRetireTimer:
            RetireRemovedSessions();
            break;
        case kCodecPeerCheckTimer:
            CheckCodecPeer();
            break;
        case kLoginTurnTimer:
            StartDueLogins();
            break;
        case kNotifyCheckTimer:
            accountNotices_->CheckDisconnects();
            break;
        case kFreedMemoryTimer:
            GiveFreedMemoryBack();
            break;
        default:
            break;
    }
}

// The first successful load calls Start with the bridge's port and later ones call Restart for the
// same port; a failure leaves peerLoaded_ unchanged, so the next try repeats the same call, while
// an outside peer is only reported once.
void AppController::LoadCodecPeer() {
    if (exiting_ || !bridgeListening_) return;
    if (launcher_.outsidePeer()) {
        if (!peerLoaded_) Report("waiting for an outside codec peer");
        peerLoaded_ = true;
        return;
    }
    const std::string error = peerLoaded_ ? launcher_.Restart() : launcher_.Start(bridge_->port());
    if (!error.empty()) {
        Report("codec peer: " + error);
        return;
    }
    Report(peerLoaded_ ? "codec peer restarted" : "codec peer started");
    peerLoaded_ = true;
    // One-shot: CheckCodecPeer looks once whether the started process ended without connecting.
    timers_.Arm(kCodecPeerCheckTimer, kCodecPeerCheckMs);
}

void AppController::CheckCodecPeer() {
    // A connected peer, or a process with no exit status yet (still running), means there is
    // nothing to report.
    if (exiting_ || bridge_->peerConnected()) return;
    const std::optional<int> status = launcher_.ExitStatus();
    if (!status) return;
    // Nothing restarts it: only a peer that was connected is reloaded when lost.
    Report("the codec peer command \"" + launcher_.CommandLine() + "\" ended at once with status " +
           std::to_string(*status) +
           " without connecting; no account can log in until a codec peer connects");
}

// With port 9000 and fallback 9001 the notice names "9000、9001"; when both are the same, the port
// is named once.
void AppController::ReportBridgeListenFailure() {
    const uint16_t port = config_.bridge.port;
    const uint16_t fallback = config_.bridge.fallbackPort;
    std::string ports = std::to_string(port);
    if (fallback != port) ports += "、" + std::to_string(fallback);
    Notice("", std::string(kBridgeListenFailed) + "（端口 " + ports + "）");
    Report("the bridge cannot listen on 127.0.0.1 port " + std::to_string(port) +
           (fallback != port ? " nor " + std::to_string(fallback) : std::string()) +
           ": the port is taken or not allowed");
}

// ---- The accounts

std::shared_ptr<CMainWz3> AppController::CreateSession(Json::Value document) {
    // The services point at objects the controller owns; the destructor releases every session
    // before it resets bridge_ and stops pool_.
    SessionServices services;
    services.clock = &clock_;
    services.bridge = bridge_.get();
    services.scheduler = &scheduler_;
    services.dataDir = config_.dataDir;
    services.levels = gameConfig_.get();
    services.traceEnabled = &traceEnabled_;
    services.drift = &drift_;
    services.connection = connectionContext_.get();
    services.namePrompt = config_.namePrompt;
    services.runningMarks = config_.runningMarks;
    services.loginTurns = this;
    if (config_.logListener) {
        // The controller keeps the relay in logRelays_, so the pointer handed to the session stays
        // valid while the controller lives.
        logRelays_.push_back(
            std::make_unique<AccountLogRelay>(*config_.logListener, AccountTabCaption(document)));
        services.logListener = logRelays_.back().get();
    }
    // Session ids grow by one with each session, so within one run no id is handed out twice.
    auto session = std::make_shared<CMainWz3>(nextSessionId_++, services);
    session->WithAccountDocument([&](Json::Value& own) { own = std::move(document); });
    session->SetDisplayName(AccountDisplayName(session->Document()));
    AddAutomationActivities(*session, *process_);
    accountNotices_->Watch(*session);
    // The pump starts before the session is added to the registry.
    session->StartPump();
    registry_.Add(session);
    return session;
}

void AppController::AppendAccount(std::shared_ptr<CMainWz3> session) {
    std::lock_guard lock(accountsMutex_);
    accounts_.push_back(std::move(session));
}

size_t AppController::AccountCount() const {
    std::lock_guard lock(accountsMutex_);
    return accounts_.size();
}

std::shared_ptr<CMainWz3> AppController::Account(size_t index) const {
    std::lock_guard lock(accountsMutex_);
    // An index out of range gives a null pointer, which every caller here checks.
    return index < accounts_.size() ? accounts_[index] : nullptr;
}

std::vector<std::shared_ptr<CMainWz3>> AppController::Accounts() const {
    std::lock_guard lock(accountsMutex_);
    return accounts_;
}

int AppController::DisplayedIndex() const {
    std::lock_guard lock(accountsMutex_);
    return displayed_;
}

// The index changes under the lock and the sessions are told outside it; a previous entry equal to
// the shown one is not switched off, and a stale displayed_ leaves no previous entry.
void AppController::ShowAccount(int index) {
    std::shared_ptr<CMainWz3> previous, shown;
    {
        std::lock_guard lock(accountsMutex_);
        if (index < 0 || index >= int(accounts_.size())) return;
        if (displayed_ >= 0 && displayed_ < int(accounts_.size())) previous = accounts_[displayed_];
        shown = accounts_[index];
        displayed_ = index;
    }
    if (previous && previous != shown) previous->SetDisplayed(false);
    shown->SetDisplayed(true);
    shown->RefreshStatusBlock();
}

// The displayed index follows the shift: with displayed 3, removing 1 gives 2, and removing the
// displayed one gives -1.
bool AppController::RemoveAccount(int index) {
    std::shared_ptr<CMainWz3> removed;
    {
        std::lock_guard lock(accountsMutex_);
        if (index < 0 || index >= int(accounts_.size())) return false;
        removed = accounts_[size_t(index)];
        accounts_.erase(accounts_.begin() + index);
        if (displayed_ == index) {
            displayed_ = -1;
        } else if (displayed_ > index) {
            --displayed_;
        }
    }
    removed->SetDisplayed(false);
    loginPacer_.Forget(*removed);
    accountNotices_->Forget(*removed);
    removed->RemoveSession();
    // The removed session is kept in retiring_ for kRetireMs and stays registered until
    // RetireRemovedSessions releases it.
    retiring_.emplace_back(clock_.TickMs() + kRetireMs, std::move(removed));
    timers_.Arm(kRetireTimer, kRetireMs);
    return true;
}

void AppController::RetireRemovedSessions() {
    const int64_t now = clock_.TickMs();
    std::vector<std::shared_ptr<CMainWz3>> done;
    for (auto it = retiring_.begin(); it != retiring_.end();) {
        if (it->first <= now) {
            done.push_back(std::move(it->second));
            it = retiring_.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& session : done) registry_.Remove(session->SessionId());
    // The sessions end here, their pumps stopped, unless a caller still
    // holds one.
    done.clear();
    // front() is the earliest deadline, because every entry is now + kRetireMs, appended in tick
    // order.
    if (!retiring_.empty()) timers_.Arm(kRetireTimer, retiring_.front().first - now);
}

void AppController::MoveAccountToFront(int index) {
    std::lock_guard lock(accountsMutex_);
    if (index <= 0 || index >= int(accounts_.size())) return;
    // The chosen account moves to the front and the ones before it move up one: index 3 turns
    // [a,b,c,d,e] into [d,a,b,c,e].
    std::rotate(accounts_.begin(), accounts_.begin() + index, accounts_.begin() + index + 1);
    // For that move, displayed 3 becomes 0, displayed 1 becomes 2 and displayed 4 stays 4.
    if (displayed_ == index) {
        displayed_ = 0;
    } else if (displayed_ >= 0 && displayed_ < index) {
        ++displayed_;
    }
}

LoginRecordAdded AppController::AddLoginRecord(const Json::Value& info, bool saveKey) {
    LoginRecordAdded result;
    const std::vector<std::shared_ptr<CMainWz3>> accounts = Accounts();
    // The first account whose stored info matches in both username and server takes the new info,
    // and the search stops there.
    for (size_t i = 0; i < accounts.size() && result.index < 0; ++i) {
        accounts[i]->WithAccountDocument([&](Json::Value& document) {
            const Json::Value& stored = FindPath(document, {"info"});
            if (!stored.isObject() || stored["username"] != info["username"] ||
                stored["server"] != info["server"])
                return;
            document["info"] = info;
            result.index = int(i);
        });
    }
    if (result.index < 0) {
        Json::Value document(Json::objectValue);
        document["info"] = info;
        // The day of a new session's server clock: the PC clock's until the
        // first server time arrives.
        ApplySettingsDefaults(document, "", clock_.LocalTime(clock_.WallMs() / 1000).tm_mday);
        if (saveKey) MakePath(document, {"set", "savekey"}) = true;
        AppendAccount(CreateSession(std::move(document)));
        // The new index is the last one, counting on the account list changing only on this
        // thread.
        result.index = int(AccountCount()) - 1;
        result.added = true;
        // The first account names the game's page host: look at its versions.
        if (result.index == 0) StartResourceCheck();
    }
    ShowAccount(result.index);
    // A kill or a crash from here on must not lose the new login.
    SaveStore(UnsavedKeys::KeptInMemory);
    return result;
}

// The peer is checked before the update, so with both missing only the peer notice shows; when the
// job does not start, the result is Running.
CaptureStart AppController::CaptureGameLogin(CaptureSource source,
                                             std::function<void(const CaptureOutcome&)> done) {
    if (!bridge_->peerConnected()) {
        Notice(kNoticeCaption, kCodecPeerNotConnected);
        return CaptureStart::NoPeer;
    }
    if (ResourceUpdatePending()) {
        Notice(kNoticeCaption, kResourceUpdatePendingNotice);
        return CaptureStart::Updating;
    }
    const bool started = jobs_.Start("login capture", [this, source = std::move(source),
                                                       done = std::move(done)] {
        // Runs on the job thread with the shared HTTP client; only the result is posted back.
        CapturedLogins found = CaptureGameLogins(source, http_);
        // The account array changes on the application's thread only.
        Post([this, found = std::move(found), done] {
            const CaptureOutcome outcome = AddCapturedLogins(found, false, true);
            if (outcome.accounts.empty()) Notice(kNoticeCaption, kNoGamePageFound);
            if (done) done(outcome);
        });
    });
    return started ? CaptureStart::Started : CaptureStart::Running;
}

CaptureOutcome AppController::AddCapturedLogins(const CapturedLogins& found, bool saveKey,
                                                bool logIn) {
    CaptureOutcome outcome;
    outcome.problems = found.problems;
    for (const Json::Value& login : found.logins) {
        const LoginRecordAdded added = AddLoginRecord(login, saveKey);
        outcome.accounts.push_back(added);
        outcome.captions.push_back(CapturedCaption(login));
        Report(std::string(added.added ? "captured the new account " : "captured the login of ") +
               CapturedCaption(login));
        // A second tab of the same account finds it logging in already.
        const std::shared_ptr<CMainWz3> session = Account(size_t(added.index));
        // Started at once, without the login pacer, and only when the session is logged out.
        if (logIn && session && session->LoginState() == LoginState::LoggedOut)
            StartAccountLogin(*session, 0, false);
    }
    for (const std::string& problem : outcome.problems) Report("login capture: " + problem);
    return outcome;
}

// A negative index becomes a null session. The checks run in order (session, peer, update), each
// ending the call, and the login bypasses the pacer.
bool AppController::LogIn(int index) {
    std::shared_ptr<CMainWz3> session = index >= 0 ? Account(size_t(index)) : nullptr;
    if (!session || session->LoginState() != LoginState::LoggedOut) return false;
    if (!bridge_->peerConnected()) {
        Notice(kNoticeCaption, kCodecPeerNotConnected);
        return false;
    }
    if (ResourceUpdatePending()) {
        Notice(kNoticeCaption, kResourceUpdatePendingNotice);
        return false;
    }
    return StartAccountLogin(*session, 0, false);
}

// Each logged-out account is queued with automation. StartDueLogins then starts the turns that are
// due and arms a timer for the rest.
LoginAllOutcome AppController::LogInAll() {
    const std::vector<std::shared_ptr<CMainWz3>> accounts = Accounts();
    if (accounts.empty()) {
        Notice(kNoticeCaption, kNoAccountsForLoginAll);
        return LoginAllOutcome::NoAccounts;
    }
    if (!bridge_->peerConnected()) {
        Notice(kNoticeCaption, kCodecPeerNotConnected);
        return LoginAllOutcome::NoPeer;
    }
    if (ResourceUpdatePending()) {
        Notice(kNoticeCaption, kResourceUpdatePendingNotice);
        return LoginAllOutcome::Updating;
    }
    for (const auto& session : accounts) {
        if (session->LoginState() == LoginState::LoggedOut) QueueLogin({session, true});
    }
    StartDueLogins();
    return LoginAllOutcome::Started;
}

// Each record names an account by its position in the list when the crash was saved; a record that
// cannot be parsed, a missing account or one that is not logged out is skipped.
void AppController::RecoverAfterCrash() {
    for (const std::string& line : crashRecords_) {
        const std::optional<CrashRecord> record = ParseCrashRecord(line);
        if (!record) continue;
        std::shared_ptr<CMainWz3> session =
            record->index >= 0 ? Account(size_t(record->index)) : nullptr;
        if (!session || session->LoginState() != LoginState::LoggedOut) continue;
        session->AddLog("【软件异常重启,重新登录】");
        // A stored state above 2 asks for automation as well.
        QueueLogin({session, record->loginState > 2});
    }
    StartDueLogins();
}

void AppController::QueueLogin(LoginPacer::Turn turn, int64_t extraMs) {
    const int64_t now = clock_.TickMs();
    // Taken before the turn is moved into the pacer.
    CMainWz3& account = *turn.session;
    const std::optional<int64_t> tick = loginPacer_.Enqueue(std::move(turn), now, extraMs);
    // A login that was not queued, or is due now, gets no log line.
    if (!tick || *tick <= now) return;
    // Rounded up: an account never connects before the second it was told.
    account.AddLog("【排队登录," + std::to_string((*tick - now + 999) / 1000) +
                   "秒后连接游戏服务器】");
}

bool AppController::QueueReconnect(CMainWz3& session) {
    // The pointer is only compared with the current accounts on the application thread, so a
    // session deleted meanwhile is never used.
    Post([this, wanted = &session] {
        if (exiting_) return;
        std::shared_ptr<CMainWz3> found;
        for (const auto& account : Accounts())
            if (account.get() == wanted) found = account;
        // Deleted meanwhile, or logged in by hand: no turn is needed.
        if (!found || found->LoginState() != LoginState::LoggedOut) return;
        // The remainder modulo J + 1 gives a delay from 0 to J ms: with J = 3000, from 0 to 3000
        // ms.
        const int64_t jitter = config_.reconnectJitterMs > 0
                                   ? int64_t(reconnectSpread_() % uint64_t(config_.reconnectJitterMs + 1))
                                   : 0;
        QueueLogin({found, false, int(SessionLogin::kReconnectFirstRequestMs)}, jitter);
        StartDueLogins();
    });
    return true;
}

void AppController::StartDueLogins() {
    if (exiting_) return;
    // Turns are taken once, so a turn passed over here is not retried.
    for (const LoginPacer::Turn& turn : loginPacer_.TakeDue(clock_.TickMs())) {
        // Logged in by hand meanwhile, or on its way out: the turn passes.
        if (turn.session->LoginState() != LoginState::LoggedOut) continue;
        StartAccountLogin(*turn.session, turn.firstRequestDelayMs, turn.startAutomation);
    }
    // The timer is rearmed for the next due turn, counting from now.
    if (const std::optional<int64_t> next = loginPacer_.NextDue())
        timers_.Arm(kLoginTurnTimer, *next - clock_.TickMs());
}

// ---- Saving and ending

StoreSaveResult AppController::SaveStore(UnsavedKeys unsavedKeys) {
    // The accounts and the selection are copied under the lock, and saving runs outside it.
    std::vector<std::shared_ptr<CMainWz3>> accounts;
    int selected = -1;
    {
        std::lock_guard lock(accountsMutex_);
        accounts = accounts_;
        selected = displayed_;
    }
    std::vector<AccountDocumentOwner*> owners;
    for (const auto& session : accounts) owners.push_back(session.get());
    StoreSaveResult result = store_.SaveAccountStore(CurrentVersions(), owners, selected, unsavedKeys);
    for (const std::string& problem : result.problems) Report(problem);
    return result;
}

void AppController::Exit() {
    // exchange makes sure only the first call runs the exit.
    if (exiting_.exchange(true)) return;
    // Queued logins are dropped and their timer is killed, so no account connects while the exit
    // is under way.
    loginPacer_.Clear();
    timers_.Kill(kLoginTurnTimer);
    // The world has played every request it was sent; an account saved
    // before their replies were dispatched would hold less than the world
    // says it has.
    for (const auto& session : Accounts()) session->HoldRequests();
    // A deadline, so a session that never settles cannot hold up the exit for good.
    exitSettleUntil_ = clock_.TickMs() + kExitSettleLimitMs;
    SettleForExit();
}

void AppController::SettleForExit() {
    // Polls every kExitSettlePollMs until every session is settled or the deadline passes, and
    // then disconnects either way.
    if (!AllSettled(Accounts()) && clock_.TickMs() < exitSettleUntil_) {
        timers_.Arm(kExitSettleTimer, kExitSettlePollMs);
        return;
    }
    timers_.Kill(kExitSettleTimer);
    DisconnectForExit();
}

void AppController::DisconnectForExit() {
    for (const auto& session : Accounts()) {
        if (session->LoginState() != LoginState::LoggedOut) DisconnectAccount(*session);
    }
    // The peer timer is killed so a peer lost during the disconnects is not reloaded, and
    // kExitWaitMs gives the disconnects time before the save.
    timers_.Kill(kCodecPeerTimer);
    timers_.Arm(kExitTimer, kExitWaitMs);
}

void AppController::FinishExit() {
    const StoreSaveResult saved = SaveStore();
    // The exit status becomes 1 when either the data or the versions could not be saved.
    if (saved.dataSaved && saved.versionsSaved) {
        Report("account store saved");
    } else {
        exitStatus_ = 1;
        Report("the account store was not saved at exit (see above); ending with status 1");
    }
    launcher_.Stop();
    ended_ = true;
    // ended_ is set before the wake, so the loop sees the end when it runs again.
    Wake();
}

void AppController::SaveForCrash() {
    if (!storeLoaded_) return;
    std::vector<std::shared_ptr<CMainWz3>> accounts;
    int selected = -1;
    {
        // Runs on the crash handler's thread: each lock is tried for a limited time, and the save
        // is given up when the crashed thread keeps it.
        std::unique_lock lock(accountsMutex_, std::defer_lock);
        if (!lock.try_lock_for(kCrashLockWait)) return;
        accounts = accounts_;
        selected = displayed_;
    }
    std::vector<CrashRecord> records;
    std::vector<AccountDocumentOwner*> owners;
    for (size_t i = 0; i < accounts.size(); ++i) {
        LoginState state = accounts[i]->LoginState();
        // An account that lost its connection and waits for its turn to
        // connect again is on its way back in and running: the new copy
        // logs it in and starts its automation, as the reconnection would.
        if (state == LoginState::LoggedOut && accounts[i]->AutoStartPending())
            state = LoginState::Running;
        records.push_back({int(i), int(state)});
        owners.push_back(accounts[i].get());
    }
    // err.o first: it is small and needs no document lock, so the accounts
    // are logged in again even when the save cannot finish.
    WriteCrashRecords(config_.dataDir, records);
    // The other sessions go on while this thread saves, and at a faster
    // clock the save's tenths of a second are seconds of play: an account
    // saved early would miss the replies the world went on to play. So no
    // request leaves any more, the replies on their way are dispatched, and
    // then no pass runs while the accounts are saved one after another.
    for (const auto& session : accounts) session->HoldRequests();
    // Timed by the steady clock and not clock_, polling every 2 ms for at most kCrashSettleWait.
    const auto settleUntil = std::chrono::steady_clock::now() + kCrashSettleWait;
    while (!AllSettled(accounts) && std::chrono::steady_clock::now() < settleUntil)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    scheduler_.Hold(kCrashPassWait);
    std::unique_lock versions(versionsMutex_, std::defer_lock);
    // When this lock cannot be had, err.o is already written and only the account store save is
    // given up.
    if (!versions.try_lock_for(kCrashLockWait)) return;
    const StoreVersions copy = versions_;
    versions.unlock();
    store_.SaveAccountStore(copy, owners, selected);
}

std::string AppController::SaveNotifySettings(const NotifySettings& settings) {
    const std::string problem = wz3::SaveNotifySettings(config_.dataDir, settings);
    // The settings take effect only once the file was saved; on failure the notifier keeps its old
    // settings and the problem is returned.
    if (problem.empty()) notifier_->SetSettings(settings);
    return problem;
}

void AppController::ReportNotifyChannels() const {
    const NotifySettings settings = notifier_->Settings();
    std::string channels;
    // Only masked URLs appear in the report, and nothing is reported when no channel is enabled.
    if (settings.webhook.enabled) channels += " webhook (" + MaskedUrl(settings.webhook.url) + ")";
    if (settings.mail.enabled) channels += " mail (" + MaskedUrl(settings.mail.url) + ")";
    if (!channels.empty()) Report("notifications by" + channels);
}

void AppController::NotifyUpdate(std::string text) {
    notifier_->Post({NotifyKind::Update, "", std::move(text)});
}

void AppController::Notice(std::string_view caption, std::string_view text) const {
    // Does nothing when no notice callback was configured; Report behaves the same way below.
    if (config_.notice) config_.notice(caption, text);
}

void AppController::Report(std::string_view text) const {
    if (config_.report) config_.report(text);
}

}  // namespace wz3
