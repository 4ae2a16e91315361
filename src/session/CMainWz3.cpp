/*
 * Runs one account's session: its document, log, activity chain, timers, request queue and
 * connection. A scheduler calls PumpPass, which rolls a parked watcher, shares member names, runs
 * due timers, and when online sends due requests, expires waiting ones and dispatches received
 * messages to module handlers, then says when the next pass is due. Timer bodies and handlers run
 * under the document lock, which also guards the view and the log; other threads reach the
 * document only through WithAccountDocument or WithStoredDocument, which put kept-aside parts and
 * the log list back and take them over again. Activities reach the session only through the
 * ActivityHost methods.
 */
#include "session/CMainWz3.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

#include "protocol/BridgeFrame.h"
#include "protocol/CommandCode.h"
#include "protocol/Format.h"
#include "protocol/Json.h"
#include "protocol/SharedMemberNames.h"
#include "session/CoreJobs.h"
#include "session/DebugConsole.h"
#include "session/DocumentPart.h"
#include "session/MessageTrace.h"
#include "session/PlayerState.h"
#include "session/SafeFileName.h"
#include "session/SettingValue.h"
#include "session/drift/DispatchWatch.h"
#include "session/drift/MessageShape.h"
#include "session/login/SessionLogin.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

CMainWz3::CMainWz3(uint32_t sessionId, SessionServices services)
    : sessionId_(sessionId),
      services_(std::move(services)),
      clock_(*services_.clock),
      document_(Json::objectValue),
      serverClock_(clock_),
      log_(document_, serverClock_, services_.dataDir),
      chain_(*this, [this] { WakePump(); }),
      tables_{jobs_, modules_, chain_, hooks_},
      driftSummary_(clock_.TickMs()) {
    // The day key starts from the server clock at construction; SetDayKey replaces it later.
    dayKey_ = serverClock_.Format("%Y-%m-%d");
    AddActivity(std::make_unique<CoreJobs>(*this));
    // CoreJobs registers first, then login; `login_` stays valid because `activities_` owns the
    // object until the destructor clears it.
    auto login =
        std::make_unique<SessionLogin>(*this, hooks_, services_.namePrompt, services_.runningMarks,
                                       services_.loginTurns);
    login_ = login.get();
    AddActivity(std::move(login));
    // Without a connection service there is no GameConnection: SendGameFrame and the replay do
    // nothing.
    if (services_.connection) {
        connection_ = std::make_unique<GameConnection>(*services_.connection, *this, sessionId_);
    }
}

CMainWz3::~CMainWz3() {
    // Nothing may call into the session once it starts going away.
    if (connection_) connection_->Shutdown();
    StopPump();
    // The groups go while everything they may reach (and whatever other
    // sessions reach through them) is still whole.
    activities_.clear();
}

// ---- Activities and the pump

bool CMainWz3::AddActivity(std::unique_ptr<Activity> activity) {
    // The activity is kept even when a table refused an entry; only the return value says so.
    const bool registered = activity->Register(tables_.For(activity->Owner()));
    activities_.push_back(std::move(activity));
    return registered;
}

void CMainWz3::StartPump() {
    // `pumpHandle_` 0 means not scheduled, so a second StartPump adds nothing.
    if (services_.scheduler && !pumpHandle_) pumpHandle_ = services_.scheduler->Add(*this);
}

void CMainWz3::StopPump() {
    if (services_.scheduler && pumpHandle_) services_.scheduler->Remove(pumpHandle_);
    pumpHandle_ = 0;
}

void CMainWz3::WakePump() {
    // Before StartPump this does nothing; the first pass comes from scheduling itself.
    if (services_.scheduler && pumpHandle_) services_.scheduler->Wake(pumpHandle_);
}

int64_t CMainWz3::PumpPass() {
    RollParkedWatcher(clock_.TickMs());
    ShareNamesWhenDue(clock_.TickMs());
    // Each stage has its own catch, so a fault in one never skips the next or stops the pump.
    try {
        RunDueTimers();
    } catch (...) {
        // A fault inside the timer pass never stops the pump.
    }
    if (online_) {
        try {
            SendPass();
        } catch (...) {
        }
        requests_.Expire(clock_.TickMs());
        try {
            ReceivePass();
        } catch (...) {
        }
        if (auto line = driftSummary_.Due(clock_.TickMs())) AddLog(*line);
    }
    // Parked while the busy state is unchanged: NextPassTick then leaves the watcher's entry out
    // of the wake-up time.
    watcherParked_ = !chain_.Changed();
    return NextPassTick();
}

void CMainWz3::RollParkedWatcher(int64_t now) {
    // While parked the watcher's entry was not worth a wake-up; if the busy
    // state moved meanwhile, the watcher looks at its next 100 ms step, as if
    // it had kept looking all along.
    if (!watcherParked_) return;
    const std::optional<TIMESTRCT> watcher = timers_.Find(timer::kChainWatcher);
    if (!watcher || watcher->dueTick >= now) return;
    const int64_t period = CoreJobs::kWatchPeriodMs;
    // Rounds up to the watcher's grid; with a 100 ms period, due 1000 and now 1350 give steps 4
    // and a new due tick of 1400.
    const int64_t steps = (now - watcher->dueTick + period - 1) / period;
    timers_.SetDueTick(timer::kChainWatcher, watcher->dueTick + steps * period);
}

// Between handlers, so that no handler holds a reference into an object the
// sharing rebuilds. It rides on passes that happen anyway: no wake-up of its own.
void CMainWz3::ShareNamesWhenDue(int64_t now) {
    // The next sharing is due a full period after this one, however late this pass came.
    if (now < namesSharedDue_) return;
    namesSharedDue_ = now + kShareNamesPeriodMs;
    std::lock_guard lock(documentMutex_);
    ShareMemberNames(document_);
}

int64_t CMainWz3::NextPassTick() const {
    const int64_t now = clock_.TickMs();
    int64_t next = PumpScheduler::kNoPass;
    // With the busy state moved, -1 ignores no entry, so the watcher's due time counts again.
    const int32_t ignored = chain_.Changed() ? -1 : timer::kChainWatcher;
    if (auto due = timers_.EarliestDue(ignored)) next = std::min(next, *due);
    if (online_) {
        // Held requests wait for no deadline: nothing sends them.
        if (auto due = requestsHeld_ ? std::optional<int64_t>() : requests_.EarliestPending()) {
            int64_t tick = *due;
            // With this second's send rate spent, a due request waits for the next server second;
            // example: 300 ms to that second gives now + 300.
            if (requests_.RateSpent(serverClock_.ServerNowSec())) {
                tick = std::max(tick, now + serverClock_.MsToNextSecond());
            }
            next = std::min(next, tick);
        }
        // Messages already received want a pass at once; ReceivePass leaves some over when more
        // than a pass's share came in.
        if (requests_.HasReceived()) next = std::min(next, now);
    }
    return next;
}

void CMainWz3::RunDueTimers() {
    timers_.RunDue([this] { return clock_.TickMs(); },
                   [this](TIMESTRCT entry) { HandleTimer(entry.timerId, entry.param); });
}

void CMainWz3::HandleTimer(int32_t timerId, const std::string& param) {
    const TimerJob* job = jobs_.Find(timerId);
    // An id without a job, or a job without a body, fires and is dropped without a log line.
    if (!job || !job->body) return;
    std::lock_guard lock(documentMutex_);
    try {
        job->body(param);
    } catch (...) {
        AddLog(Format("【定时器:%d 发现异常!】", timerId));
        // Only jobs that say so come back after a throw, at the delay their rearm function gives.
        if (job->rearmAfterThrow) ArmTimer(timerId, job->rearmAfterThrow());
    }
}

void CMainWz3::SendPass() {
    if (requestsHeld_) return;
    const int64_t now = clock_.TickMs();
    // TakeDue gets the server seconds as well, as the per-second send rate is kept in them.
    std::vector<SENDSTRCT> due = requests_.TakeDue(now, serverClock_.ServerNowSec());
    for (SENDSTRCT& record : due) {
        try {
            auto frame =
                BuildRequestFrame(sessionId_, record.action, uint8_t(record.module), record.body);
            if (services_.bridge) services_.bridge->BridgeEnqueue(std::move(frame));
            if (TraceOn()) TraceSend(record);
        } catch (...) {
            // The request is dropped; the requester's own timer tries again.
            AddLog(Format("【发送:%d_%d 发生异常】", record.module, record.action));
            // Skips Await, so a failed request is not waited for and expires nowhere.
            continue;
        }
        // A sent request waits for its reply from the moment it went to the bridge.
        requests_.Await(std::move(record), clock_.TickMs());
    }
}

void CMainWz3::HoldRequests() {
    requestsHeld_ = true;
}

bool CMainWz3::Settled() const {
    // An offline session counts as settled whatever its queues hold.
    return !online_ || (requests_.AwaitingCount() == 0 && !requests_.HasReceived());
}

bool CMainWz3::ReceivedFramesPending() const {
    if (requests_.HasReceived()) return true;
    return services_.bridge && services_.bridge->GameDataOwed(sessionId_) > 0;
}

void CMainWz3::ReceivePass() {
    // At most kMaxDispatchedPerPass messages per pass; the rest keep NextPassTick at now.
    for (int i = 0; i < RequestQueue::kMaxDispatchedPerPass; ++i) {
        std::optional<RECVSTRCT> message = requests_.TakeReceived();
        if (!message) return;
        DispatchReceived(*message);
    }
}

void CMainWz3::DispatchReceived(const RECVSTRCT& message) {
    std::lock_guard lock(documentMutex_);
    if (TraceOn()) TraceReceive(message);
    const ModuleHandler* handler = modules_.Find(message.module);
    if (!handler) {
        // A message with no handler for its module only feeds the drift record.
        NoteUnhandled(message);
        return;
    }
    std::optional<DispatchWatch> watch;
    if (services_.drift) watch.emplace();
    try {
        (*handler)(message);
    } catch (...) {
        AddLog(Format("【接收:%d_%d 发生异常】", message.module, message.action));
        // A handler that throws ends the connection one second later through the disconnect timer.
        ArmTimer(timer::kDisconnect, 1000);
    }
    // Runs after a throwing handler too, so its findings still count.
    if (watch) NoteDrift(message, *watch);
}

namespace {

// As the account log stamps its lines.
constexpr const char* kDriftTimeFormat = "%m-%d %H:%M:%S";

// The account as the program's lines name it: the character, or its tab
// caption "username(server)" while the character's name is not known.
std::string DriftAccountName(const std::string& displayName, const Json::Value& document) {
    // The display name is "%s(%s)" of character and server; an unknown character leaves it
    // starting with '(', e.g. "(s12)", and the tab caption is used instead.
    if (!displayName.empty() && displayName.front() != '(') return displayName;
    return AccountTabCaption(document);
}

}  // namespace

void CMainWz3::NoteDrift(const RECVSTRCT& message, const DispatchWatch& watch) {
    const std::vector<DriftFinding>& findings = watch.Findings();
    // NoteHandled records each handled message, clean or not, and says whether the code was clean
    // before; a record is made only when findings exist.
    const bool cleanBefore =
        services_.drift->NoteHandled(message.module, message.action, findings.empty());
    if (!findings.empty()) RecordDrift(message, findings, cleanBefore);
}

void CMainWz3::NoteUnhandled(const RECVSTRCT& message) {
    if (!services_.drift) return;
    const DriftFinding finding{DriftKind::Unhandled, MessageShape(message.body)};
    // An unhandled message always records with cleanBefore false.
    RecordDrift(message, std::span(&finding, 1), false);
}

void CMainWz3::RecordDrift(const RECVSTRCT& message, std::span<const DriftFinding> findings,
                           bool cleanBefore) {
    driftSummary_.Add(services_.drift->Record(DriftAccountName(DisplayName(), document_),
                                              message.module, message.action, findings,
                                              serverClock_.Format(kDriftTimeFormat), cleanBefore));
}

// ---- SessionLink

void CMainWz3::EnqueueReceived(const WireMessage& wire) {
    RECVSTRCT message;
    message.code = wire.code;
    message.seq = wire.seq;
    message.action = wire.action;
    message.module = wire.module;
    message.body = wire.body;
    // Received time in whole server seconds, narrowed to 32 bits.
    message.receivedAt = int32_t(serverClock_.ServerNowSec());
    requests_.EnqueueReceived(std::move(message));
    // Wakes the pump, which may be parked with nothing due, so the message is dispatched on the
    // next pass.
    WakePump();
}

void CMainWz3::ArmDisconnect(int delayMs) {
    ArmTimer(timer::kDisconnect, delayMs);
}

void CMainWz3::SendGameFrame(std::span<uint8_t> gameFrame) {
    if (connection_) connection_->SendGameFrame(gameFrame);
}

// ---- ActivityHost

void CMainWz3::SendRequest(std::string_view code, std::string body, RequestOptions options) {
    const CommandCode parsed = ParseCode(code);
    SendRequest(parsed.module, parsed.action, std::move(body), std::move(options));
}

void CMainWz3::SendRequest(int32_t module, int32_t action, std::string body,
                           RequestOptions options) {
    // Due tick = now + delay; without allowDuplicate the queue overwrites a waiting request of the
    // same code.
    requests_.Queue(module, action, std::move(body), std::move(options.tag),
                    clock_.TickMs() + options.delayMs, options.allowDuplicate);
    // Offline passes do not send, so only an online session is woken.
    if (online_) WakePump();
}

void CMainWz3::DropQueuedRequests(int32_t module, int32_t action) {
    requests_.Drop(module, action);
}

void CMainWz3::DropQueuedModule(int32_t module) {
    requests_.DropModule(module);
}

bool CMainWz3::ArmTimer(int32_t timerId, int64_t delayMs, std::string param) {
    const bool added = timers_.Arm(timerId, clock_.TickMs() + delayMs, std::move(param));
    // Always wakes, because the new entry may fall due before the time the pump is waiting for.
    WakePump();
    return added;
}

void CMainWz3::ArmTimerAt(int32_t timerId, std::string_view clockText, std::string param,
                          int graceSeconds) {
    // Five seconds ahead, and the delay five seconds longer: the entry fires at
    // the clock time itself.
    const std::tm later = clock_.LocalTime(std::time_t(serverClock_.ServerNowSec() + 5));
    const int64_t secondsOfDay = later.tm_hour * 3600 + later.tm_min * 60 + later.tm_sec;
    // Example: server time 21:29:50 gives 21:29:55 here, for "21:30" a diff of 5 s and a delay of
    // 10 s, due at 21:30:00. Nothing wraps past midnight: a clock time earlier in the day counts
    // as passed.
    const int64_t diff = int64_t(ParseClockTime(clockText)) - secondsOfDay;
    // At 21:30:20 the diff for "21:30" is -25: a grace of 30 arms it already due, a grace of 10
    // arms nothing.
    if (diff < 0 && -diff > graceSeconds) return;
    ArmTimer(timerId, (diff + 5) * 1000, std::move(param));
}

bool CMainWz3::DisarmTimer(int32_t timerId) {
    return timers_.Disarm(timerId);
}

void CMainWz3::AddLog(std::string_view text) {
    std::string line;
    std::string displayName;
    {
        std::lock_guard lock(documentMutex_);
        // The login key is blanked out of the line before it reaches the log, the view or the
        // listener.
        line = log_.Add(RedactSecret(std::string(text), LoginKey()));
        displayName = log_.DisplayName();
        if (displayed_) {
            if (SessionView* view = view_) view->InsertLogLine(line);
        }
    }
    // The listener is told after the document lock is released, with the name read under it.
    if (services_.logListener) services_.logListener->LogLineAdded(displayName, line);
}

Json::Value& CMainWz3::PlayerField(int index) {
    return wz3::PlayerField(document_, index);
}

Json::Value& CMainWz3::PlayerSection(int index) {
    return wz3::PlayerSection(document_, index);
}

void CMainWz3::SetPlayerField(int index, Json::Value value) {
    std::lock_guard lock(documentMutex_);
    // UpdateStatus takes the document lock again while this holds it, so the lock must be
    // reentrant.
    wz3::PlayerField(document_, index) = std::move(value);
    UpdateStatus(index);
}

void CMainWz3::UpdateStatus(int index) {
    std::lock_guard lock(documentMutex_);
    SessionView* view = view_;
    if (!displayed_ || !view) return;
    for (int line : StatusLinesShowing(index)) view->SetStatusLine(line, StatusText(line));
}

void CMainWz3::AddDayTotal(const std::string& name, const char* kind, int64_t amount) {
    std::lock_guard lock(documentMutex_);
    // Creates the path on first use; example: adding 50 "Costs" to a sum of 120 gives 170 under
    // "total".<today>.<name>.
    Json::Value& sum = document_["total"][DayKey()][name][kind];
    sum = Json::Int64(AsInt64(sum) + amount);
}

// ---- AccountDocumentOwner

void CMainWz3::WithAccountDocument(const std::function<void(Json::Value&)>& use) {
    std::lock_guard lock(documentMutex_);
    use(document_);
    // Whatever `use` left (a new document, a "LOGLIST", a part's data) is taken over by the log
    // and the parts again.
    AdoptParts();
}

void CMainWz3::WithStoredDocument(const std::function<void(Json::Value&)>& use) {
    std::lock_guard lock(documentMutex_);
    // Parts go back before the log list is written, and both are taken out again after `use`, on a
    // throw as well.
    for (DocumentPart* part : keptAside_) part->PutBack(document_);
    try {
        log_.WithListInDocument([&] { use(document_); });
    } catch (...) {
        AdoptParts();
        throw;
    }
    AdoptParts();
}

void CMainWz3::KeepAside(DocumentPart& part) {
    std::lock_guard lock(documentMutex_);
    keptAside_.push_back(&part);
    // The part takes over what the document already holds at once, not only at the next adoption.
    part.Adopt(document_);
}

// Called with documentMutex_ held.
void CMainWz3::AdoptParts() {
    log_.AdoptList();
    for (DocumentPart* part : keptAside_) part->Adopt(document_);
}

void CMainWz3::WithDocumentReleased(const std::function<void()>& wait) {
    // Drops one hold of the document lock during `wait` and always takes it back, also on a throw,
    // so the caller's guard still finds it held.
    documentMutex_.unlock();
    try {
        wait();
    } catch (...) {
        documentMutex_.lock();
        throw;
    }
    documentMutex_.lock();
}

// ---- Login and logout

bool CMainWz3::StartLogin(int64_t delayMs) {
    std::lock_guard lock(documentMutex_);
    return login_->StartLogin(delayMs);
}

void CMainWz3::RequestLogout() {
    std::lock_guard lock(documentMutex_);
    login_->RequestLogout();
}

void CMainWz3::Disconnect() {
    std::lock_guard lock(documentMutex_);
    login_->DisconnectForExit();
}

void CMainWz3::StartAutomation(bool announce) {
    std::lock_guard lock(documentMutex_);
    login_->StartAutomation(announce);
}

void CMainWz3::RemoveSession() {
    std::lock_guard lock(documentMutex_);
    login_->RemoveSession();
}

void CMainWz3::SetAutoStartPending(bool pending) {
    // No document lock: the flag lives in the login object.
    login_->setAutoStartPending(pending);
}

bool CMainWz3::AutoStartPending() const {
    return login_->autoStartPending();
}

// ---- Session state

void CMainWz3::SetLoginState(wz3::LoginState state) {
    loginState_ = state;
}

void CMainWz3::SetOnline(bool online) {
    online_ = online;
    // Going online wakes the pump so requests queued while offline are sent.
    if (online) WakePump();
}

std::string CMainWz3::DayKey() const {
    // A lock of its own, so the day key is read without waiting for the document.
    std::lock_guard lock(dayKeyMutex_);
    return dayKey_;
}

void CMainWz3::SetDayKey(std::string key) {
    std::lock_guard lock(dayKeyMutex_);
    dayKey_ = std::move(key);
}

std::string CMainWz3::PlayerName() const {
    std::lock_guard lock(documentMutex_);
    return wz3::PlayerName(document_);
}

void CMainWz3::ResetQueuesAndTimers() {
    requests_.Clear();
    timers_.Clear();
    // The chain goes back to Idle without waking the pump, as Reset calls no change notice.
    chain_.Reset();
}

// ---- Log

void CMainWz3::ClearLog() {
    std::lock_guard lock(documentMutex_);
    log_.Clear();
    if (SessionView* view = view_; displayed_ && view) view->ShowLog({});
}

std::vector<std::string> CMainWz3::LogLines() const {
    std::lock_guard lock(documentMutex_);
    return log_.Lines();
}

void CMainWz3::SetSaveLog(bool on) {
    std::lock_guard lock(documentMutex_);
    document_["set"]["saveLog"] = on;
}

void CMainWz3::SetSaveKey(bool on) {
    std::lock_guard lock(documentMutex_);
    document_["set"]["savekey"] = on;
}

std::string CMainWz3::LoginKey() const {
    // Only a string "info"."flag" is a key; any other value gives an empty one.
    const Json::Value& key = MemberOf(MemberOf(document_, "info"), "flag");
    return key.isString() ? key.asString() : std::string();
}

// ---- The window

void CMainWz3::SetView(SessionView* view) {
    std::lock_guard lock(documentMutex_);
    view_ = view;
}

void CMainWz3::SetDisplayed(bool displayed) {
    std::lock_guard lock(documentMutex_);
    displayed_ = displayed;
}

std::string CMainWz3::StatusText(int line) const {
    std::lock_guard lock(documentMutex_);
    return StatusLine(line, document_, int(LoginState()), int(CurrentActivity()), services_.levels);
}

void CMainWz3::RefreshStatusBlock() {
    std::lock_guard lock(documentMutex_);
    SessionView* view = view_;
    if (!displayed_ || !view) return;
    view->ShowStatusBlock(
        StatusLines(document_, int(LoginState()), int(CurrentActivity()), services_.levels));
    std::vector<std::string> lines = log_.Lines();
    // The view lists the newest line first.
    std::reverse(lines.begin(), lines.end());
    view->ShowLog(lines);
    const Json::Value& set = MemberOf(document_, "set");
    view->ShowLogSwitches(SettingOn(MemberOf(set, "savekey")), SettingOn(MemberOf(set, "saveLog")));
}

// ---- The debug page and the trace

TypedRequestOutcome CMainWz3::SendTypedRequest(std::string_view text) {
    // LoggedIn and Running pass; LoggedOut and LoggingIn are refused by their lower values.
    if (LoginState() < wz3::LoginState::LoggedIn) return TypedRequestOutcome::NotLoggedIn;
    const std::optional<TypedRequest> typed = ParseTypedRequest(text);
    if (!typed) return TypedRequestOutcome::NoCode;
    const CommandCode code = ParseCode(typed->code);
    // A typed request never overwrites one of the same code still queued.
    SendRequest(code.module, code.action, typed->body, {.allowDuplicate = true});
    return TypedRequestOutcome::Sent;
}

bool CMainWz3::TraceOn() const {
    return services_.traceEnabled && services_.traceEnabled->load();
}

std::filesystem::path CMainWz3::TraceFile() const {
    return TraceFilePath(services_.dataDir, PlayerName());
}

ReplayOutcome CMainWz3::ReplayCapturedBytes() {
    if (!connection_) return ReplayOutcome::NoConnection;
    std::ifstream file(services_.dataDir / "hex.txt", std::ios::binary);
    if (!file) return ReplayOutcome::NoFile;
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    const std::vector<uint8_t> bytes = DecodeHexDump(text);
    // The captured bytes go through the connection's reassembly after its buffer is emptied, as if
    // they had just arrived.
    connection_->ClearReceiveBuffer();
    connection_->Reassemble(bytes.data(), int32_t(bytes.size()));
    return ReplayOutcome::Replayed;
}

void CMainWz3::TraceSend(const SENDSTRCT& record) {
    // The number the request will carry once the peer has built its frame.
    const int32_t sequence = connection_ ? connection_->requestSeq() + 1 : 1;
    AppendTrace(SendTraceEntry(sequence, FormatCode(record.module, record.action),
                               serverClock_.Format("%m-%d %H:%M:%S"), record.body));
}

void CMainWz3::TraceReceive(const RECVSTRCT& message) {
    AppendTrace(ReceiveTraceEntry(message.seq, FormatCode(message.module, message.action),
                                  serverClock_.Format("%m-%d %H:%M:%S"), message.body));
}

void CMainWz3::AppendTrace(const std::string& entry) {
    // The lock covers reading the login key and the player name for the trace file.
    std::lock_guard lock(documentMutex_);
    // The login key travels in the login bodies; the trace never shows it.
    AppendTraceEntry(TraceFile(), RedactSecret(entry, LoginKey()));
}

void ClearAllLogs(std::span<CMainWz3* const> sessions) {
    // Each ClearLog takes that session's own document lock in turn.
    for (CMainWz3* session : sessions) session->ClearLog();
}

}  // namespace wz3
