/*
 * Drives one account through the evening siege on timers. The entry sends the enter request. The
 * fight loop (timer 37) re-arms itself every second and runs one step, which picks a monster from
 * the cached list by the "nmrq" settings and attacks it, with the watchdog (timer 4) armed until
 * the result clears the pending flag. The monster list lives in the account document under
 * "data"."32_4". Each edit made here is handed to the other accounts of the same game server, and
 * the public entry points first apply what the others handed over. Timer 10 leaves the siege and
 * announces its end.
 */
#include "activities/worldboss/WorldBoss.h"

#include <climits>
#include <utility>

#include "activities/common/ProcessContext.h"
#include "activities/common/TextFormat.h"
#include "activities/formation/Formations.h"
#include "activities/worldboss/BossMonsters.h"
#include "gamedata/GameConfig.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/ActivityKind.h"
#include "session/ModuleHandlerTable.h"
#include "session/SessionEvents.h"
#include "session/SessionHooks.h"
#include "session/SettingValue.h"
#include "session/TimerJobTable.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

constexpr ActivityKind kWorldBoss = ActivityKind::WorldBoss;
constexpr const char* kGroup = "nmrq";
constexpr int64_t kWan = 10000;

// "info"."server" may be a string or another value that IdOf reduces, giving the key under which
// the accounts of one server join the same peer group.
std::string ServerOf(ActivityHost& host) {
    const Json::Value& server = FindPath(host.Document(), {"info", "server"});
    return server.isString() ? server.asString() : IdOf(server);
}

}  // namespace

// membership_ joins the group through peers_, which is initialised just before it because it comes
// earlier in the class.
WorldBoss::WorldBoss(ActivityContext context, Formations& formations)
    : context_(context),
      formations_(formations),
      peers_(context.process.Shared<GameServerPeers<WorldBoss>>()),
      membership_(peers_.Join(ServerOf(context.host), *this)) {}

// Every registration is attempted even after one fails; the result is false if any of them failed.
bool WorldBoss::Register(const SessionTables& tables) {
    bool ok = tables.Module(module::kWorldBoss, [this](const RECVSTRCT& m) { Handle(m); });
    ok &= tables.Job(timer::kWorldBossFlagged, [this](const std::string&) { AttackWatchdog(); });
    ok &= tables.Job(timer::kWorldBossEnd, [this](const std::string&) { WorldBossEnd(); });
    ok &= tables.Job(timer::kWorldBossFight, [this](const std::string&) { FightLoop(); });
    ok &= tables.Entry(kWorldBoss, [this] { EnterWorldBoss(); });
    return ok;
}

int64_t WorldBoss::Now() const {
    return context_.host.Server().clock().TickMs();
}

// MakePath creates "data".code when it is missing, so writing through the returned reference
// always lands in the document.
Json::Value& WorldBoss::Cached(const char* code) {
    return MakePath(context_.host.Document(), {"data", code});
}

Json::Value& WorldBoss::Nmrq() {
    return MakePath(context_.host.Document(), {"set", kGroup});
}

bool WorldBoss::Setting(const char* key) const {
    return SettingOn(context_.host.Document(), kGroup, key);
}

int32_t WorldBoss::SettingNumber(const char* key) const {
    return SettingInt(context_.host.Document(), kGroup, key);
}

std::string WorldBoss::MonsterName(const Json::Value& monster) const {
    return context_.config.EnemyName(IdOf(MemberOf(monster, "monstId")));
}

void WorldBoss::SendMapMove(int64_t delayMs) {
    context_.host.SendRequest("27_1", R"({"mapId":"BossSiege.mp","points":null,"saveFlag":true})",
                              {.delayMs = delayMs});
}

void WorldBoss::RequestList(int64_t delayMs) {
    // A newer refresh replaces one still queued, with its own delay.
    context_.host.SendRequest("32_4", "", {.delayMs = delayMs});
}

// Setting the siege as current before the enter reply arrives matters because Handle passes module
// 32 replies on only while the siege is current.
void WorldBoss::EnterWorldBoss() {
    ActivityHost& host = context_.host;
    host.LeaveActivity();
    host.SetCurrentActivity(kWorldBoss);
    host.SendRequest("32_2", "", {.delayMs = kEnterDelayMs});
}

void WorldBoss::FightLoop() {
    TakeSharedList();
    ActivityHost& host = context_.host;
    // The loop stops re-arming once the account has left the siege or has not reached LoggedIn;
    // the check compares the enum's numeric order.
    if (host.CurrentActivity() != kWorldBoss || int(host.LoginState()) < int(LoginState::LoggedIn))
        return;
    // The timer is armed before the step, so a step that returns early still runs again a second
    // later unless the step arms it with its own delay.
    host.ArmTimer(timer::kWorldBossFight, kStepPeriodMs);
    WorldBossStep();
}

void WorldBoss::AttackWatchdog() {
    TakeSharedList();
    // Clearing the flag lets the next step attack again, and the fresh list stands in for what the
    // lost result would have reported.
    attackPending_ = false;
    if (context_.host.CurrentActivity() == kWorldBoss) RequestList(0);
}

void WorldBoss::WorldBossEnd() {
    ActivityHost& host = context_.host;
    if (host.CurrentActivity() != kWorldBoss) return;
    host.AddLog("【南蛮入侵结束】");
    host.LeaveActivity();
    // The formation group puts the default formation back.
    context_.hooks.Announce<WorldBossEnded>();
}

void WorldBoss::WorldBossStep() {
    TakeSharedList();
    ActivityHost& host = context_.host;
    // With "onlyUpdataHp" set this account never attacks; a pending attack blocks every step until
    // its reply or the watchdog clears the flag.
    if (Setting("onlyUpdataHp") || attackPending_) return;
    const int64_t now = Now();
    if (now < cooldownUntil_) {
        // Inside the cooldown the loop is armed for exactly the time that remains.
        host.ArmTimer(timer::kWorldBossFight, cooldownUntil_ - now);
        return;
    }
    const Json::Value& list = FindPath(host.Document(), {"data", "32_4", "content"});
    if (!list.isArray() || list.empty()) return;

    int32_t lowHp = INT32_MAX;
    int32_t highHp = 0;
    int lowIndex = -1;
    int highIndex = -1;
    // One pass finds both the weakest and the strongest monster, and ties keep the earlier index.
    // A monster with hp of 0 or less can never be the strongest, because highHp starts at 0.
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const int32_t hp = MonsterHp(list[i]);
        if (hp < lowHp) {
            lowHp = hp;
            lowIndex = int(i);
        }
        if (hp > highHp) {
            highHp = hp;
            highIndex = int(i);
        }
    }
    // Every monster is down already.
    if (lowIndex < 0 || highIndex < 0) return;

    const Json::Value& low = list[Json::ArrayIndex(lowIndex)];
    // The setting is in 万, so "lqHp" 50 means 500000 hit points.
    const int64_t threshold = int64_t(SettingNumber(ThresholdKey(low, MonsterName(low)))) * kWan;
    // With the thresholds on, a monster is attacked only when one attack can
    // bring it down, unless its threshold is at most a fifth of its maximum
    // or even the weakest monster is above the level where waiting pays.
    const bool tooStrong = Setting("checkHp") && lowHp > threshold &&
                           double(threshold) > 0.2 * double(MonsterHpMax(low));
    // Example: checkHp on, threshold 500000, lowHp 800000, hpMax 2000000. Because 500000 exceeds
    // 400000 the monster counts as too strong; with checkHp2 on and hp2 60, 800000 is at least
    // 600000, so the attack still goes ahead, and otherwise the loop waits 3 s.
    if (tooStrong && !(Setting("checkHp2") && lowHp >= int64_t(SettingNumber("hp2")) * kWan)) {
        host.ArmTimer(timer::kWorldBossFight, kHoldOffMs);
        return;
    }
    // checkHp3 switches the target to the strongest monster and attacks it only once its hp
    // reaches hp3 万. The threshold hold-off above is checked first either way.
    if (Setting("checkHp3")) {
        if (highHp < int64_t(SettingNumber("hp3")) * kWan) {
            host.ArmTimer(timer::kWorldBossFight, kHoldOffMs);
            return;
        }
        Attack(list[Json::ArrayIndex(highIndex)]);
        return;
    }
    Attack(low);
}

void WorldBoss::Attack(const Json::Value& monster) {
    ActivityHost& host = context_.host;
    attackPending_ = true;
    // The flag and the watchdog are set before sending, so a reply that never comes unblocks the
    // loop after 5 s.
    host.ArmTimer(timer::kWorldBossFlagged, kWatchdogMs);
    target_ = monster;  // a copy: the list may change before the result
    // The request body is the target's id, written as a JSON string.
    host.SendRequest("32_5", JsonString(IdOf(MemberOf(target_, "id"))));
    host.ArmTimer(timer::kWorldBossFight, kStepPeriodMs);
}

bool WorldBoss::RemoveBossMonster(const Json::Value& id) {
    // What the others changed before comes first.
    TakeSharedList();
    const int index =
        FindMonster(FindPath(context_.host.Document(), {"data", "32_4", "content"}), id);
    // An id that is not in the list returns false and hands nothing on.
    if (index < 0) return false;
    Json::Value removed;
    Cached("32_4")["content"].removeIndex(Json::ArrayIndex(index), &removed);
    // The removal is shared with no loop delay, so peers apply it the next time they look at their
    // list; their fight loops are not woken.
    ShareList({.id = id}, std::nullopt);
    return true;
}

bool WorldBoss::UpdateBossMonsterHp(const Json::Value& id, int32_t hp) {
    // What the others changed before comes first.
    TakeSharedList();
    const int index =
        FindMonster(FindPath(context_.host.Document(), {"data", "32_4", "content"}), id);
    if (index < 0) return false;
    Cached("32_4")["content"][Json::ArrayIndex(index)]["hp"] = hp;
    // This account's loop reconsiders the weakened monster at once, and the peers' loops do so
    // after 50 ms.
    context_.host.ArmTimer(timer::kWorldBossFight, 0);
    ShareList({.id = id, .hp = hp}, kShareDelayMs);
    return true;
}

void WorldBoss::ClearBossMonsters() {
    const Json::Value& content = FindPath(context_.host.Document(), {"data", "32_4", "content"});
    // The list is emptied only here; nothing is shared. Values that are neither array nor object
    // are left alone.
    if (content.isArray() || content.isObject()) Cached("32_4")["content"].clear();
}

Json::Value WorldBoss::Monsters() {
    TakeSharedList();
    const Json::Value& list = FindPath(context_.host.Document(), {"data", "32_4", "content"});
    // Returns a copy, or an empty array when the cached content is not an array.
    return list.isArray() ? list : Json::Value(Json::arrayValue);
}

Json::Value WorldBoss::DamageRanks() const {
    const Json::Value& ranks =
        FindPath(context_.host.Document(), {"data", "32_-4", "playerList", "ranks"});
    return ranks.isArray() ? ranks : Json::Value(Json::arrayValue);
}

void WorldBoss::ShareList(ListChange change, std::optional<int64_t> loopDelayMs) {
    const Json::Value& list = FindPath(context_.host.Document(), {"data", "32_4"});
    peers_.ForEachPeer(*this, [&](WorldBoss& peer) {
        ActivityHost& host = peer.context_.host;
        // Peers that have not passed LoggingIn receive nothing.
        if (int(host.LoginState()) <= int(LoginState::LoggingIn)) return;
        // The peer takes them over on its own pump; only the timer list,
        // which has a lock of its own, is touched from here.
        std::vector<ListChange>& waiting = peer.handedOver_;
        // A fresh list replaces everything before it, so the edits still waiting are dropped.
        if (change.freshList.isObject()) waiting.clear();
        if (waiting.size() < kMaxWaitingChanges) {
            waiting.push_back(change);
        } else {
            // Once 64 changes are waiting, the queue collapses to a single copy of this session's
            // whole list. That copy already holds the new change, because every caller edits its
            // own list before sharing.
            waiting.assign(1, ListChange{.freshList = list});
        }
        if (loopDelayMs) host.ArmTimer(timer::kWorldBossFight, *loopDelayMs);
    });
}

void WorldBoss::TakeSharedList() {
    std::vector<ListChange> changes =
        peers_.WithLock([this] { return std::exchange(handedOver_, {}); });
    for (ListChange& change : changes) ApplyChange(change);
}

void WorldBoss::ApplyChange(ListChange& change) {
    if (change.freshList.isObject()) {
        Cached("32_4") = std::move(change.freshList);
        return;
    }
    const int index =
        FindMonster(FindPath(context_.host.Document(), {"data", "32_4", "content"}), change.id);
    // An edit for an id that is no longer in the list, for example one already removed here, is
    // dropped.
    if (index < 0) return;
    Json::Value& content = Cached("32_4")["content"];
    if (change.hp) {
        content[Json::ArrayIndex(index)]["hp"] = *change.hp;
    } else {
        Json::Value removed;
        content.removeIndex(Json::ArrayIndex(index), &removed);
    }
}

}  // namespace wz3
