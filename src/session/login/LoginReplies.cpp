#include <cstdlib>
#include <optional>

#include "protocol/Json.h"
#include "protocol/JsonReadWatch.h"
#include "session/CMainWz3.h"
#include "session/ModuleHandlerTable.h"
#include "session/PlayerFields.h"
#include "session/PlayerState.h"
#include "session/SessionEvents.h"
#include "session/SessionHooks.h"
#include "session/SettingValue.h"
#include "session/TimerJobTable.h"
#include "session/login/SessionLogin.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

// The requests that complete a login, in the order they are queued: the
// day's information the pages and activities start from.
struct BurstRequest {
    const char* code;
    const char* body;
    int64_t delayMs;
    const char* tag;
    bool allowDuplicate;
};
constexpr BurstRequest kLoginBurst[] = {
    {"19_1", "", 50, "", false},       {"49_11", "", 50, "", false},
    {"49_1", "", 200, "", false},      {"30_8", "", 50, "", false},
    {"62_6", "", 50, "", false},       {"64_1", "", 50, "", false},
    {"34_30", "", 50, "login", false}, {"22_23", "", 50, "", false},
    {"28_2", "", 50, "login", true},   {"34_21", "", 50, "login", false},
    {"62_1", "", 50, "login", false},  {"39_30", "9057", 50, "login", false},
};

// A request and its reply share the action number.
constexpr int32_t kPushAction = -1;
constexpr int32_t kServerTimeReply = 2;  // "0_2", the heartbeat
constexpr int32_t kLoginDone = 3;        // "0_3"
constexpr int32_t kLoginReply = 2;
constexpr int32_t kRoleCheckReply = 4;
constexpr int32_t kPlayerDataReply = 7;
constexpr int32_t kSetNameReply = 8;

// The server time of the "0_-1" push: milliseconds as decimal text. Nothing
// when the text is no positive number (the clock keeps what it had).
std::optional<double> PushedServerMs(const std::string& body) {
    const char* begin = body.c_str();
    char* end = nullptr;
    const double ms = std::strtod(begin, &end);
    if (end == begin || !(ms > 0)) return std::nullopt;
    return ms;
}

}  // namespace

void SessionLogin::HandleServerTime(const RECVSTRCT& message) {
    if (message.action == kPushAction) {
        const auto ms = PushedServerMs(message.body);
        if (ms && session_.ServerTime().Sync(*ms))
            session_.SetDayKey(session_.Server().Format("%Y-%m-%d"));
        return;
    }
    if (message.action != kServerTimeReply) return;
    // A reply without a time leaves the clock alone rather than setting it to
    // 1970; so does a time the clock refuses. A time it takes files the day
    // statistics under the server's day from now on: until the game pushes
    // its time or the day rolls over, the key would still be the day of the
    // computer's clock, which on another day than the server's puts the
    // first gains and costs under a day the game never had.
    const Json::Value body = ParseJson(message.body);
    const WatchedRoot watched(body);
    const Json::Value& time = MemberOf(body, "time");
    if (time.isNumeric() && session_.ServerTime().Sync(time.asDouble()))
        session_.SetDayKey(session_.Server().Format("%Y-%m-%d"));
    // The heartbeat of a logged-in session: one "0_2" every 5 s after each reply.
    session_.SendRequest(module::kServerTime, kServerTimeReply, "",
                         {.delayMs = kHeartbeatMs, .allowDuplicate = true});
}

void SessionLogin::HandleLogin(const RECVSTRCT& message) {
    switch (message.action) {
        case kRoleCheckReply:
            if (message.body == "false") {
                // The watchdog ends the attempt.
                session_.AddLog("【该服你还没有创建角色,请先在游戏上先创建好角色!】");
                return;
            }
            session_.SendRequest(module::kLogin, kLoginReply, BuildLoginBody(Record()),
                                 {.allowDuplicate = true});
            return;
        case kLoginReply:
            if (message.body == "0") {
                session_.SendRequest(module::kServerTime, kLoginDone, "", {.allowDuplicate = true});
                session_.SendRequest(module::kLogin, kPlayerDataReply, BuildLoginBody(Record()),
                                     {.delayMs = 300, .allowDuplicate = true});
                return;
            }
            // A refused key: a wanted logout, no reconnection with it.
            logoutRequested_ = true;
            hooks_.Announce<LoginKeyRefused>();
            SetConnectionUp(false);
            session_.ArmTimer(timer::kDisconnect, 1000);
            return;
        case kPlayerDataReply:
            MakePath(session_.Document(), {"data", "10_7"}) = ParseJson(message.body);
            if (session_.LoginState() >= LoginState::LoggedIn) return;  // the six-hour refresh
            CompleteLogin();
            return;
        case kSetNameReply:
            OnNameReply(message);
            return;
        case kPushAction:
            session_.AddLog("【玩家已在其它地方登录！】");
            loggedInElsewhere_ = true;
            SetConnectionUp(false);
            session_.ArmTimer(timer::kDisconnect, 1000);
            return;
        default:
            return;
    }
}

void SessionLogin::CompleteLogin() {
    session_.AddLog("【登录成功!】");
    session_.ArmTimer(timer::kVigourBookkeeping, 10);
    for (const BurstRequest& r : kLoginBurst) {
        session_.SendRequest(
            r.code, r.body,
            {.delayMs = r.delayMs, .tag = r.tag, .allowDuplicate = r.allowDuplicate});
    }
    SetState(LoginState::LoggedIn);
    session_.RefreshStatusBlock();
    session_.SendRequest("22_1", "", {.delayMs = 50, .allowDuplicate = true});
    session_.SendRequest("0_2", "", {.delayMs = 50, .allowDuplicate = true});
    session_.ArmTimer(timer::kStaminaBookkeeping, 1800000);
    session_.ArmTimer(timer::kChainWatcher, 1000);
    if (autoStartPending_) session_.ArmTimer(timer::kStartAfterLogin, kAutoStartMs);
    // The player data is fetched again six hours later.
    session_.SendRequest(module::kLogin, kPlayerDataReply, BuildLoginBody(Record()),
                         {.delayMs = kPlayerDataRefreshMs});
    hooks_.Announce<PlayerDataLoaded>();
}

void SessionLogin::OnNameReply(const RECVSTRCT& message) {
    if (message.body.size() > 1) {
        session_.AddLog("【昵称被占用】");
        session_.ArmTimer(timer::kCharacterName, 1000);
        return;
    }
    session_.PlayerField(field::kName) = requestedName_;
    session_.AddLog("【设置角色名成功】");
    session_.UpdateStatus(field::kName);
}

}  // namespace wz3
