// The messages of game module 32: the replies to entering ("32_2"), the
// monster list ("32_4") and an attack ("32_5"), and the siege's pushes.
#include <algorithm>
#include <cstdlib>

#include "activities/common/TextFormat.h"
#include "activities/formation/Formations.h"
#include "activities/worldboss/BossMonsters.h"
#include "activities/worldboss/WorldBoss.h"
#include "gamedata/RewardText.h"
#include "protocol/Json.h"
#include "protocol/JsonReadWatch.h"
#include "session/ActivityHost.h"
#include "session/ActivityKind.h"
#include "session/SettingValue.h"
#include "session/TimerJobTable.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

// Positive actions answer the requests 32_2, 32_4 and 32_5; negative ones are pushes from the
// server.
constexpr int32_t kEnterReply = 2;
constexpr int32_t kListReply = 4;
constexpr int32_t kAttackReply = 5;
constexpr int32_t kEventOverPush = -2;
constexpr int32_t kAttackStartsPush = -3;
constexpr int32_t kRankingPush = -4;
constexpr int32_t kMonsterLeftPush = -5;
constexpr int32_t kHpChangedPush = -6;
constexpr int32_t kWaveClearedPush = -8;

// Negative codes of a refused attack reply.
constexpr int32_t kListChangedCode = -3;
constexpr int32_t kMonsterGoneCode = -4;
constexpr int32_t kCoolingDownCode = -5;

constexpr int64_t kWan = 10000;
// The tolerance is in hit points, which is half of one 万.
constexpr int64_t kLearnTolerance = 5000;

int32_t CodeOf(const Json::Value& reply) {
    // A reply may be an object with "code" or a bare number; anything else counts as code 0, which
    // is success.
    if (reply.isObject()) return AsInt(reply["code"]);
    return reply.isNumeric() ? AsInt(reply) : 0;
}

double ServerTimeOf(const Json::Value& content, const char* member) {
    return NumberOf(MemberOf(MemberOf(content, member), "time"));
}

}  // namespace

void WorldBoss::Handle(const RECVSTRCT& message) {
    // Handed-over edits are applied first, so the pushes below edit the current list.
    TakeSharedList();
    const Json::Value body = ParseJson(message.body);
    const WatchedRoot watched(body);
    // A body that fails to parse is dropped. An empty body or the literal "null" still goes
    // through as a null value.
    if (!message.body.empty() && body.isNull() && message.body != "null") return;
    ActivityHost& host = context_.host;
    if (host.CurrentActivity() != ActivityKind::WorldBoss) {
        // Outside the siege only attack replies are handled; everything else is ignored.
        if (message.action == kAttackReply) OnLateAttack(body);
        return;
    }
    switch (message.action) {
        case kEnterReply:
            OnEnter(body);
            break;
        case kListReply:
            OnMonsterList(body);
            break;
        case kAttackReply:
            OnAttack(body);
            break;
        case kEventOverPush:
            // The end job runs one second later rather than at once.
            host.ArmTimer(timer::kWorldBossEnd, kEndAfterMs);
            break;
        case kAttackStartsPush:
            host.AddLog("【怪物开始进攻】");
            Cached("32_-3") = body;
            // The attack-start push is stored, and the list is asked for without delay.
            RequestList(0);
            break;
        case kRankingPush:
            // For module 32 this key is "32_-4", the entry DamageRanks reads.
            Cached(Format("%d_%d", message.module, message.action).c_str()) = body;
            break;
        case kMonsterLeftPush:
            RemoveBossMonster(body);
            break;
        case kHpChangedPush: {
            const int32_t hp = AsInt(MemberOf(body, "hp"));
            const Json::Value& id = MemberOf(body, "monsterId");
            // Hit points below 1 remove the monster instead of keeping it at 0.
            if (hp < 1) {
                RemoveBossMonster(id);
            } else {
                UpdateBossMonsterHp(id, hp);
            }
            break;
        }
        case kWaveClearedPush:
            OnWaveCleared();
            break;
        default:
            break;
    }
}

void WorldBoss::PassOn() {
    context_.host.SetCurrentActivity(Next(ActivityKind::WorldBoss));
}

void WorldBoss::ResetDayCounters() {
    const std::tm now = context_.host.Server().ServerLocalTime();
    // Uses the day of the month in server local time. When tm_year is -1, day 0 stands in. The
    // counters reset only when the stored day differs from today.
    const int32_t today = now.tm_year == -1 ? 0 : now.tm_mday;
    Json::Value& nmrq = Nmrq();
    if (AsInt(nmrq["enterData"]) == today) return;
    nmrq["killTotal"] = 0;
    nmrq["killCount"] = 0;
    nmrq["enterData"] = today;
}

void WorldBoss::OnEnter(const Json::Value& reply) {
    ActivityHost& host = context_.host;
    const int32_t code = CodeOf(reply);
    if (code < 0) {
        host.AddLog(Format("【进入南蛮入侵失败(code:%d)！】", code));
        PassOn();
        return;
    }
    // "dayEnd", set once the last boss has been met, makes later entries pass on without fighting.
    if (Setting("dayEnd")) {
        PassOn();
        return;
    }
    host.SendRequest("27_2", "", {.allowDuplicate = true});
    SendMapMove(kMapMoveDelayMs);
    ResetDayCounters();

    attackPending_ = false;
    const Json::Value& content = MemberOf(reply, "content");
    const double opensAt =
        std::max(ServerTimeOf(content, "refreshTime"), ServerTimeOf(content, "coolTime"));
    const double wait = std::max(0.0, opensAt - host.Server().ServerNowMs());
    cooldownUntil_ = Now() + int64_t(wait);

    // In this mode, with the server time known, the cached lists are kept and the list is asked
    // for after 100 ms. Formation and threshold setup are skipped.
    if (Setting("onlyUpdataHp") && host.Server().ServerLocalTime().tm_year != -1) {
        RequestList(kOnlyHpListDelayMs);
        return;
    }
    // Emptying the caches makes each step return early until the new list has arrived.
    Cached("32_4") = Json::Value();
    Cached("32_-4") = Json::Value();
    host.AddLog(Format("【进入南蛮入侵,冷却:%2.0f秒】", wait / 1000));
    RequestList(int64_t(wait));
    formations_.CheckFormation("nmrq");
    if (Setting("autoAi")) {
        // Learning starts again every evening.
        Json::Value& nmrq = Nmrq();
        // These thresholds are in 万; 10000 万 is 100000000 hit points. With them no monster counts
        // as too strong, so every monster is attacked until lost attacks lower the thresholds.
        nmrq["bossHp"] = 10000;
        nmrq["lqHp"] = 10000;
        nmrq["hp"] = 100000;
    }
}

void WorldBoss::OnMonsterList(const Json::Value& reply) {
    ActivityHost& host = context_.host;
    if (CodeOf(reply) < 0) {
        // A refused list request is retried after 1.5 s.
        RequestList(kListRetryMs);
        return;
    }
    if (Setting("onlyUpdataHp")) {
        // Entering again fetches a fresh list for the other accounts.
        host.ArmTimer(timer::kWorldBossWindowCheck, kReenterAfterMs);
        host.AddLog("【只帮软件上其它同服的号更新怪物血值(不打怪)】");
    }
    const Json::Value& content = MemberOf(reply, "content");
    // A missing or empty content keeps the cached list and shares nothing.
    if (content.isNull() || (content.isArray() && content.empty())) return;
    // A list that holds only the last boss marks the day's end, so the next cleared wave ends the
    // evening.
    if (content.isArray() && content.size() == 1 && MonsterName(content[0]) == kLastBossName)
        Nmrq()["dayEnd"] = true;
    // The whole reply is stored, so its "content" sits under "32_4", where the step reads it.
    Cached("32_4") = reply;
    host.ArmTimer(timer::kWorldBossFight, 0);
    ShareList({.freshList = reply}, kShareDelayMs);
}

void WorldBoss::OnAttack(const Json::Value& reply) {
    attackPending_ = false;
    // The result has arrived, so the watchdog is disarmed.
    context_.host.DisarmTimer(timer::kWorldBossFlagged);
    const int32_t code = CodeOf(reply);
    if (code < 0) {
        OnAttackRefused(code);
        return;
    }
    OnBattle(MemberOf(reply, "content"));
}

// The answer to an attack sent just before the evening ended (or the chain
// moved on) comes when nothing of the siege matters any more, but the game
// has paid for the attack: the account's silver and day statistics take it.
void WorldBoss::OnLateAttack(const Json::Value& reply) {
    if (CodeOf(reply) < 0) return;
    context_.rewards.FormatRewards(MemberOf(MemberOf(reply, "content"), "rewards"), true);
}

void WorldBoss::OnAttackRefused(int32_t code) {
    ActivityHost& host = context_.host;
    switch (code) {
        case kListChangedCode:
            // No loop timer is armed here; the list reply arms it.
            RequestList(1000);
            break;
        case kCoolingDownCode:
            cooldownUntil_ = Now() + kRefusedCooldownMs;
            host.ArmTimer(timer::kWorldBossFight, kRefusedCooldownMs);
            break;
        case kMonsterGoneCode:
            // The monster from the last attack is removed from this list and from the peers'
            // lists; the list is asked for at once and the loop runs in 100 ms.
            RemoveBossMonster(MemberOf(target_, "id"));
            RequestList(0);
            host.ArmTimer(timer::kWorldBossFight, 100);
            break;
        default:
            break;
    }
}

void WorldBoss::OnBattle(const Json::Value& content) {
    ActivityHost& host = context_.host;
    // target_ is the copy taken when the attack was sent, so name and hp are those of the monster
    // the attack aimed at.
    const std::string name = MonsterName(target_);
    const std::string gains = context_.rewards.FormatRewards(MemberOf(content, "rewards"), true);
    const int32_t damage = AsInt(MemberOf(content, "damage"));
    Json::Value& nmrq = Nmrq();
    // killTotal counts every answered attack; killCount counts only wins, where the result name is
    // "ATTACKER".
    nmrq["killTotal"] = AsInt(nmrq["killTotal"]) + 1;
    const Json::Value& result = MemberOf(MemberOf(content, "battleResult"), "name");
    int64_t pause = kLostCooldownMs;
    if (result.isString() && result.asString() == "ATTACKER") {
        nmrq["killCount"] = AsInt(nmrq["killCount"]) + 1;
        host.AddLog(Format("【攻击:%s】【胜利,伤害:%d 冷却:15秒】【得到:%s】【攻击:%d 击杀:%d】",
                           name, damage, gains, AsInt(nmrq["killTotal"]),
                           AsInt(nmrq["killCount"])));
        RemoveBossMonster(MemberOf(target_, "id"));
        pause = kWonCooldownMs;
    } else {
        host.AddLog(Format("【攻击:%s】【失败,伤害:%d 冷却:30秒】【得到:%s】【攻击:%d 击杀:%d】",
                           name, damage, gains, AsInt(nmrq["killTotal"]),
                           AsInt(nmrq["killCount"])));
        // Example: a target with 900000 hp that takes 300000 damage is stored and shared as
        // 600000.
        UpdateBossMonsterHp(MemberOf(target_, "id"), MonsterHp(target_) - damage);
        if (Setting("autoAi")) LearnThreshold(ThresholdKey(target_, name), damage);
    }
    // Attacking the last boss marks the day's end whether the attack was won or lost.
    if (name == kLastBossName) Nmrq()["dayEnd"] = true;
    cooldownUntil_ = Now() + pause;
    RequestList(pause);
    // The list refresh waits out the pause and the loop waits one second more: after a win, 15 s
    // and 16 s.
    host.ArmTimer(timer::kWorldBossFight, pause + kStepPeriodMs);
    SendMapMove(kMapMoveAfterFightMs);
}

void WorldBoss::LearnThreshold(const char* key, int32_t damage) {
    // A monster this attack could not bring down shows what one attack
    // deals: the threshold follows it unless it is within half a 万.
    Json::Value& nmrq = Nmrq();
    const int64_t current = int64_t(AsInt(nmrq[key])) * kWan;
    // Example: lqHp 80 means 800000. A lost attack of 650000 differs by 150000, so lqHp becomes 65
    // after integer division; a damage of 803000 differs by 3000 and leaves it at 80.
    if (std::llabs(current - damage) > kLearnTolerance) nmrq[key] = damage / int32_t(kWan);
}

void WorldBoss::OnWaveCleared() {
    ActivityHost& host = context_.host;
    ClearBossMonsters();
    if (Setting("dayEnd")) {
        // With "dayEnd" set, the end job runs after 100 ms and no cooldown is stretched.
        host.ArmTimer(timer::kWorldBossEnd, kLastBossEndAfterMs);
        return;
    }
    // A cooldown that ends within the pause between waves is stretched to
    // it; one already passed is left alone.
    const int64_t now = Now();
    const int64_t left = cooldownUntil_ - now;
    // Example: 4 s left becomes 10 s from now, while 12 s left, or a cooldown already passed, is
    // kept.
    if (left >= 0 && left < kWaveClearedCooldownMs) {
        cooldownUntil_ = now + kWaveClearedCooldownMs;
        host.AddLog("【怪物已被全部击杀,下一波怪物将在10秒后出现】");
    }
}

}  // namespace wz3
