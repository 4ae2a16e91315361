/*
 * Drives one session's connection lifecycle. StartLogin checks the stored login key, resets queues
 * and timers, resolves the host and connects. ConnectAndIdentify then sends the role check that
 * the login replies carry on, and arms the watchdog. The timer jobs bound in Register do the rest:
 * DisconnectJob tears down the connection once the ended connection's pending frames are
 * dispatched, and unless a logout was asked for or reconnecting is off, it arms Reconnect, which
 * waits for a turn through LoginTurns or logs in again. The atomic flags carry intent from the
 * window and the replies to these jobs.
 */
#include "session/login/SessionLogin.h"

#include "protocol/Json.h"
#include "protocol/net/GameConnection.h"
#include "session/CMainWz3.h"
#include "session/ModuleHandlerTable.h"
#include "session/PlayerFields.h"
#include "session/PlayerState.h"
#include "session/SessionEvents.h"
#include "session/SessionHooks.h"
#include "session/TimerJobTable.h"
#include "session/login/CharacterNamePrompt.h"
#include "session/login/LoginTurns.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

// Action numbers: role check and set name go to the login module, recruit to the tavern module.
constexpr int32_t kRoleCheck = 4;
constexpr int32_t kSetName = 8;
constexpr int32_t kRecruit = 5;  // of the tavern

// Blanks around a typed name, the ideographic space included.
std::string TrimName(const std::string& name) {
    static const std::string kIdeographicSpace = "\xE3\x80\x80";
    size_t begin = 0;
    size_t end = name.size();
    // Each pass strips one ASCII blank or one three-byte kIdeographicSpace from the front, and
    // stops when a pass strips nothing; for "  Ab " the front loop ends at begin 2 and the back
    // loop at end 4, giving "Ab".
    for (bool trimmed = true; trimmed && begin < end;) {
        trimmed = false;
        if (std::string(" \t\r\n").find(name[begin]) != std::string::npos) {
            ++begin;
            trimmed = true;
        } else if (name.compare(begin, 3, kIdeographicSpace) == 0) {
            begin += 3;
            trimmed = true;
        }
    }
    for (bool trimmed = true; trimmed && end > begin;) {
        trimmed = false;
        if (std::string(" \t\r\n").find(name[end - 1]) != std::string::npos) {
            --end;
            trimmed = true;
        } else if (end - begin >= 3 && name.compare(end - 3, 3, kIdeographicSpace) == 0) {
            end -= 3;
            trimmed = true;
        }
    }
    // An all-blank name leaves begin equal to end and returns empty, which AskCharacterName
    // ignores.
    return name.substr(begin, end - begin);
}

}  // namespace

SessionLogin::SessionLogin(CMainWz3& session, const SessionHooks& hooks,
                           CharacterNamePrompt* prompt, RunningMarks* marks,
                           LoginTurns* turns)
    : session_(session), hooks_(hooks), prompt_(prompt), marks_(marks), turns_(turns) {}

// The &= does not short-circuit, so every registration is attempted and ok is false if any failed;
// the lambdas capture this, so this object must outlive the tables.
bool SessionLogin::Register(const SessionTables& tables) {
    bool ok = tables.Module(module::kServerTime,
                            [this](const RECVSTRCT& message) { HandleServerTime(message); });
    ok &= tables.Module(module::kLogin, [this](const RECVSTRCT& message) { HandleLogin(message); });
    ok &= tables.Job(timer::kCharacterName, [this](const std::string&) { AskCharacterName(); });
    ok &= tables.Job(timer::kDisconnect, [this](const std::string&) { DisconnectJob(); });
    ok &= tables.Job(timer::kLoginWatchdog, [this](const std::string&) { LoginWatchdog(); });
    ok &= tables.Job(timer::kStartAfterLogin, [this](const std::string&) { StartAfterLogin(); });
    ok &= tables.Job(timer::kReconnect, [this](const std::string&) { Reconnect(); });
    ok &=
        tables.Job(timer::kRestartAutomation, [this](const std::string&) { RestartAutomation(); });
    return ok;
}

// Read from the document on each call, so every request body uses the record as it is at that
// moment.
LoginRecord SessionLogin::Record() const {
    return ReadLoginRecord(session_.Document());
}

// False when the session has no connection object.
bool SessionLogin::ConnectionUp() const {
    const GameConnection* connection = session_.Connection();
    return connection && connection->connectionUp();
}

void SessionLogin::SetConnectionUp(bool up) {
    if (GameConnection* connection = session_.Connection()) connection->setConnectionUp(up);
}

void SessionLogin::SetState(LoginState state) {
    session_.SetLoginState(state);
    session_.UpdateStatus(field::kRunState);
}

// With no marks_ nothing is recorded.
void SessionLogin::SetRunningMark(bool running) {
    if (marks_) marks_->SetRunningMark(session_.SessionId(), running);
}

// ---- Logging in

void SessionLogin::ResetSession() {
    // Clearing queues, timers, the request sequence and the receive buffer first keeps anything
    // left from the old connection off the new one.
    session_.ResetQueuesAndTimers();
    if (GameConnection* connection = session_.Connection()) {
        connection->ResetRequestSeq();
        connection->ClearReceiveBuffer();
    }
    SetState(LoginState::LoggedOut);
    // Who pushed the last login out is no concern of a new one.
    loggedInElsewhere_ = false;
    session_.SetDayKey(session_.Server().Format("%Y-%m-%d"));
    hooks_.Announce<SessionReset>();
}

bool SessionLogin::StartLogin(int64_t delayMs) {
    // Stored for ConnectAndIdentify, which delays the first request and the watchdog by it.
    firstRequestDelay_ = delayMs;
    const LoginRecord record = Record();
    if (!LoginKeyUsable(record.flag)) {
        session_.AddLog("【登录key无效,请重新在游戏网页上登录游戏再按'登录新帐号'】");
        return false;
    }
    // One attempt at a time: the window's button and the reconnect job may
    // both want one while the other waits for its connect.
    if (connecting_.exchange(true)) return false;
    ResetSession();
    std::string address;
    // Resolution runs with the document lock released; when it yields nothing, the record's text
    // is passed to the connect as it is.
    session_.WithDocumentReleased([&] { address = GameConnection::ResolveHost(record.serverIP); });
    if (address.empty()) address = record.serverIP;
    const bool connected = ConnectAndIdentify(address, LoginPort(record.serverPort));
    connecting_ = false;
    return connected;
}

bool SessionLogin::ConnectAndIdentify(const std::string& ipText, uint16_t port) {
    session_.AddLog("【连接游戏服务器...】");
    GameConnection* connection = session_.Connection();
    bool connected = false;
    if (connection) {
        session_.WithDocumentReleased([&] { connected = connection->Connect(ipText, port); });
    }
    if (!connected) {
        session_.AddLog("【建立连接失败!】");
        // A failed connect goes through the disconnect job in 3 s, so a reconnect follows if the
        // settings ask for one.
        session_.ArmTimer(timer::kDisconnect, kConnectFailedRetryMs);
        return false;
    }
    SetConnectionUp(true);
    session_.SetOnline(true);
    session_.AddLog("【连接服务器成功！获取游戏帐号数据...】");
    // The role check is the first request of a login; its reply decides whether the login request
    // follows.
    session_.SendRequest(module::kLogin, kRoleCheck, RoleCheckBody(Record()),
                         {.delayMs = firstRequestDelay_, .allowDuplicate = true});
    SetState(LoginState::LoggingIn);
    // The watchdog measures the login attempt, which starts when the first
    // request goes out: an account told to wait its turn is not failed for
    // the wait.
    session_.ArmTimer(timer::kLoginWatchdog, firstRequestDelay_ + kWatchdogMs);
    return true;
}

void SessionLogin::LoginWatchdog() {
    // A login that got past LoggingIn is left alone; one still stuck is ended by the disconnect
    // job 100 ms later.
    if (session_.LoginState() != LoginState::LoggingIn) return;
    if (session_.IsOnline()) {
        session_.AddLog(
            "【登录失败(可能‘登录key’已过期,请重新在IE浏览器或在游戏登录器上登录游戏再按'"
            "登录新帐号'重试)】");
    }
    session_.ArmTimer(timer::kDisconnect, 100);
}

// ---- Logging out and reconnecting

void SessionLogin::RequestLogout() {
    // Set before anything else so the disconnect job, whenever it runs, treats this end as a
    // wanted logout and does not reconnect.
    logoutRequested_ = true;
    if (ConnectionUp()) Disconnect();
    SetConnectionUp(false);
}

void SessionLogin::Disconnect() {
    // Only schedules the teardown; DisconnectJob does it on the pump a second later.
    session_.ArmTimer(timer::kDisconnect, 1000);
}

void SessionLogin::DisconnectForExit() {
    // The account leaves with the program: when a long save lets the
    // disconnect job run first, it logs a logout and nothing comes back.
    logoutRequested_ = true;
    session_.DisarmTimer(timer::kReconnect);
    Disconnect();
}

void SessionLogin::RemoveSession() {
    logoutRequested_ = true;
    // An account being deleted does not come back by itself.
    session_.DisarmTimer(timer::kReconnect);
    if (session_.LoginState() != LoginState::LoggedOut) {
        SetConnectionUp(false);
        Disconnect();
    }
}

// A connection that ended has read its last frame, but the codec peer may
// still be decoding some of them: replies the world recorded before the end.
// They are dispatched first, in their order, before the lists are cleared;
// a peer that never answers holds the disconnect no longer than the cap.
bool SessionLogin::WaitForFramesRead() {
    GameConnection* connection = session_.Connection();
    // Waits only while the socket is closed and received frames are still pending; in any other
    // case the start mark is cleared, so the next disconnect gets a full cap.
    if (!connection || connection->socketOpen() || !session_.ReceivedFramesPending()) {
        framesWaitSince_.reset();
        return false;
    }
    const int64_t now = session_.TickMs();
    if (!framesWaitSince_) framesWaitSince_ = now;
    // For a first wait at tick 10000, the job looks again every 250 ms until tick 70000, then goes
    // on with the teardown.
    if (now - *framesWaitSince_ >= kFramesWaitCapMs) {
        framesWaitSince_.reset();
        return false;
    }
    session_.ArmTimer(timer::kDisconnect, kFramesWaitStepMs);
    return true;
}

void SessionLogin::DisconnectJob() {
    if (WaitForFramesRead()) return;
    GameConnection* connection = session_.Connection();
    SetState(LoginState::LoggedOut);
    if (connection) connection->ResetRequestSeq();
    session_.SetOnline(false);
    SetConnectionUp(false);
    // The lists, the timer list and the busy state (and its last seen value).
    session_.ResetQueuesAndTimers();
    if (connection) connection->CloseConnection();
    SetRunningMark(false);

    // exchange(false) consumes the wanted logout once; the next unexpected drop reconnects again.
    if (logoutRequested_.exchange(false)) {
        session_.AddLog("【退出登录!】");
        return;
    }
    session_.AddLog(
        "【断开服务器连接！ "
        "如果反复断开,就可能是软件保存游戏验证信息过期了，要重新手动在浏览器上登录"
        "游戏，再按‘登录新游戏’】");
    hooks_.Announce<ConnectionLost>();
    const Json::Value& document = session_.Document();
    if (!SettingOn(document, "other", "ReConnect")) return;
    // With EnforceLogout on, a session pushed out by another login stays out this once, and the
    // mark is cleared.
    if (SettingOn(document, "other", "EnforceLogout") && loggedInElsewhere_) {
        loggedInElsewhere_ = false;
        return;
    }
    // The pending mark makes the completed login arm the automation start.
    autoStartPending_ = true;
    session_.ArmTimer(timer::kReconnect, kReconnectMs);
}

void SessionLogin::Reconnect() {
    if (session_.IsOnline()) return;
    if (turns_ && turns_->QueueReconnect(session_)) return;
    // A session that turns_ takes starts at its turn; otherwise it logs in now, its first request
    // 500 ms after the connect.
    StartLogin(kReconnectFirstRequestMs);
}

// ---- The automation and the character name

void SessionLogin::StartAfterLogin() {
    // Cleared first, so a later login starts the automation only if it is asked for again.
    autoStartPending_ = false;
    StartAutomation(true);
}

void SessionLogin::RestartAutomation() {
    if (session_.LoginState() != LoginState::Running) return;
    // A busy session is tried again every 10 s until it is idle.
    if (session_.CurrentActivity() != ActivityKind::Idle) {
        session_.ArmTimer(timer::kRestartAutomation, kRestartWhileBusyMs);
        return;
    }
    StartAutomation(false);
}

void SessionLogin::StartAutomation(bool announce) {
    // Before LoggedIn this does nothing, not even the log line.
    if (session_.LoginState() < LoginState::LoggedIn) return;
    if (announce) session_.AddLog("【开始挂机】");
    SetRunningMark(true);
    const Json::Value& document = session_.Document();
    const int32_t level = AsInt(PlayerFieldValue(document, field::kLevel));
    if (level < kNewcomerLevel) {
        hooks_.Announce<NewcomerStarting>();
        const Json::Value& heroes = FindPath(document, {"data", "10_7", "content", "heros"});
        // Hero count from the stored player data; a missing or non-array list counts as 0.
        const size_t heroCount = heroes.isArray() ? heroes.size() : 0;
        // Fewer than two heroes from level 2 recruits the starter hero and asks for a name a
        // second later.
        if (heroCount < 2 && level >= 2) {
            session_.SendRequest(module::kTavern, kRecruit, kStarterHero,
                                 {.tag = kStarterHero, .allowDuplicate = true});
            session_.ArmTimer(timer::kCharacterName, 1000);
        }
    }
    SetState(LoginState::Running);
    // The automation begins with the world boss activity and looks for a day rollover in 10 s.
    session_.SetCurrentActivity(ActivityKind::WorldBoss);
    session_.ArmTimer(timer::kDayRollover, 10000);
    hooks_.Announce<AutomationStarted>();
}

void SessionLogin::AskCharacterName() {
    if (!prompt_) {
        session_.AddLog("【角色还没有昵称,请在游戏上设置角色昵称】");
        return;
    }
    std::optional<std::string> answer;
    const uint32_t sessionId = session_.SessionId();
    // Id and display name are taken before the lock is released for the prompt, which waits on the
    // user.
    const std::string displayName = session_.DisplayName();
    session_.WithDocumentReleased(
        [&] { answer = prompt_->AskCharacterName(sessionId, displayName); });
    if (!answer) return;
    const std::string name = TrimName(*answer);
    // A cancelled prompt or an all-blank name sends nothing.
    if (name.empty()) return;
    session_.SendRequest(module::kLogin, kSetName, SetNameBody(name), {.allowDuplicate = true});
    // Kept so the name reply can store it when the server accepts; a taken name arms this job
    // again.
    requestedName_ = name;
}

}  // namespace wz3
