// The replies of game module 22: the dungeon state at login, entering,
// fights, the clearance and the game's own auto-battle.
#include <algorithm>

#include "activities/common/PlayerData.h"
#include "activities/common/Reply.h"
#include "activities/common/TextFormat.h"
#include "activities/dungeon/DungeonCalendar.h"
#include "activities/dungeon/DungeonRuns.h"
#include "gamedata/GameConfig.h"
#include "gamedata/RewardText.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/ActivityKind.h"
#include "session/PlayerFields.h"
#include "session/PlayerState.h"
#include "session/SettingValue.h"
#include "session/TimerJobTable.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

constexpr int32_t kStateReply = 1;
constexpr int32_t kEnterReply = 2;
constexpr int32_t kFightReply = 5;
constexpr int32_t kClearanceReply = 6;
constexpr int32_t kAutoStartedReply = 21;
constexpr int32_t kAutoStatusReply = 22;
constexpr int32_t kAutoStoppedReply = 23;

constexpr ActivityKind kDungeon = ActivityKind::Dungeon;

}  // namespace

void DungeonRuns::Handle(const RECVSTRCT& message) {
    switch (message.action) {
        case kStateReply:
            OnDungeonState(message);
            break;
        case kEnterReply:
            OnEnter(message);
            break;
        case kFightReply:
            OnFight(message);
            break;
        case kClearanceReply:
            OnClearance(message);
            break;
        case kAutoStartedReply:
            OnAutoStarted(message);
            break;
        case kAutoStatusReply:
            OnAutoStatus(message);
            break;
        case kAutoStoppedReply:
            OnAutoStopped(message);
            break;
        default:
            break;
    }
}

// Stores the whole reply under data.22_1 of the account document, replacing whatever an earlier
// state reply left there.
void DungeonRuns::OnDungeonState(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    const Reply reply = ReadReply(message);
    MakePath(host.Document(), {"data", "22_1"}) = reply.json;
    // Still inside a dungeon from before: leave it, which also ends the chain.
    if (!MemberOf(reply.json, "enterId").isNull()) {
        // The dungeon is made the current activity first, so the leave that follows is the
        // dungeon's own and not that of whatever activity was current.
        host.SetCurrentActivity(kDungeon);
        host.LeaveActivity();
    }
}

void DungeonRuns::OnEnter(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    const Reply reply = ReadReply(message);
    // A negative code means the game refused the entry; no stamina is deducted and the chain
    // leaves the dungeon.
    if (reply.code < 0) {
        const std::string name = context_.config.CampaignNameOfBattle(TargetText("id"));
        // Only kPreviousNotClearedCode (-2) gets its own reason text; every other refusal is
        // logged with its raw code.
        host.AddLog(reply.code == kPreviousNotClearedCode
                        ? Format("【进入副本:%s 出错(原因:上一个副本还没通过)", name)
                        : Format("【进入副本:%s 出错!(code:%d)】", name, reply.code));
        // Only runs started by the driver re-arm timer 6, and they do it at kRefusedEntryWaitMs
        // (300000 ms, five minutes); runs started any other way just leave.
        if (TargetText("type") == kDungeonByDriver)
            host.ArmTimer(timer::kDungeonDriver, kRefusedEntryWaitMs);
        host.LeaveActivity();
        return;
    }
    host.SendRequest("27_2", "");
    // Stamina is lowered locally by kStaminaPerRun at each accepted entry, e.g. 40 becomes 35, and
    // the same 5 is added to the day's cost total.
    host.SetPlayerField(field::kStamina, Stamina() - kStaminaPerRun);
    host.AddDayTotal("体力", "Costs", kStaminaPerRun);
    dungeonName_ = context_.config.CampaignNameOfBattle(IdOf(reply.Content("mapId")), "content");
    // The points still to fight come from the reply's remains list, which replaces whatever
    // points_ held from the previous run.
    points_.Rebuild(context_.config, reply.Content("remains"));
    // count counts entries, not clears: with maxCount 3 and count 2 the log shows 3/3 as soon as
    // the third entry is accepted.
    target_["count"] = AsInt(MemberOf(target_, "count")) + 1;
    // The cooldown left over from the last fight is carried into the new run and clamped at zero,
    // e.g. nextActionTick_ 12500 at tick 10000 gives 2500 ms, logged as 2 seconds by integer
    // division.
    const int64_t wait = std::max<int64_t>(0, nextActionTick_ - Now());
    host.AddLog(Format("【进入副本:%s +%d】【冷却:%d秒】【%s %d/%d】", dungeonName_,
                       int(points_.Count()), int(wait / 1000), TargetText("type"),
                       AsInt(target_["count"]), AsInt(MemberOf(target_, "maxCount"))));
    AttackNext(wait);
}

// The answer to a fight sent just before the chain moved on (the day's
// chain starting again at midnight, a run that ended meanwhile) comes when
// the run no longer matters, but the game has paid for the fight: the
// account's silver and day statistics take it.
void DungeonRuns::OnLateFight(const RECVSTRCT& message) {
    // Failed late fights are dropped; only paid fights count.
    const Reply reply = ReadReply(message);
    if (reply.code < 0) return;
    // Only the side effects of formatting matter here; the text is thrown away and nothing is
    // logged.
    context_.rewards.FormatRewards(reply.Content("rewards"), true);
    if (SettingOn(reply.Content("finished")))
        context_.rewards.FormatRewards(reply.Content("finishRewards"), true);
}

void DungeonRuns::OnFight(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    // A fight reply that arrives when the dungeon is no longer current goes to OnLateFight, so it
    // cannot move points_ or send requests for a run that has ended.
    if (host.CurrentActivity() != kDungeon) {
        OnLateFight(message);
        return;
    }
    const Reply reply = ReadReply(message);
    if (reply.code < 0) {
        if (reply.code == kBusyCode) {
            // Not a lost fight: the game was not ready for it yet.
            if (points_.HasCurrent()) {
                // Busy replies retry the same point after kBusyRetryMs (3000 ms) and never count
                // as a failure against it.
                AttackPoint(points_.At(points_.current).id, kBusyRetryMs);
            } else {
                AttackNext(kBusyRetryMs);
            }
            return;
        }
        // Other errors count against the current point and drop it once AddFail's count passes
        // kPointErrorLimit (3); AttackNext then chooses again after kErrorRetryMs.
        if (points_.HasCurrent() && points_.AddFail(points_.current) > kPointErrorLimit)
            points_.RemoveAt(points_.current);
        AttackNext(kErrorRetryMs);
        return;
    }

    // Name and kind are taken before current is reset, because the removals below shift the
    // indexes.
    std::string targetName;
    std::string foughtKind;
    if (points_.HasCurrent()) {
        targetName = points_.At(points_.current).text;
        foughtKind = points_.At(points_.current).type;
    }
    // current is cleared before the removals and then taken again from the position id the game
    // reports, since RemoveAt invalidates stored indexes.
    points_.current = DungeonPoints::kNone;
    const Json::Value& clears = reply.Content("clears");
    if (clears.isArray()) {
        for (const Json::Value& cleared : clears) points_.RemoveAt(points_.IndexOf(IdOf(cleared)));
    }
    points_.current = points_.IndexOf(IdOf(reply.Content("position")));
    const bool won = SettingOn(reply.Content("success"));

    const Json::Value& reports = reply.Content("reports");
    // No reports means no cooldown; otherwise it depends on the reports, the player's level and
    // the VIP level, and nextActionTick_ carries it into the next entry's wait.
    const int64_t cooldown =
        reports.isNull()
            ? 0
            : BattleCooldownMs(context_.config, reports, PlayerLevel(host), PlayerVip(host));
    nextActionTick_ = Now() + cooldown;

    if (!won) {
        // "At most N tries": the point is given up at the N-th loss in a row.
        // No tries (0) gives it up at the first loss, as one try does: never
        // giving up would keep the run losing on the same point for good, and
        // a limit lowered during a run takes effect at the next loss.
        if (++pointFailStreak_ >= SettingInt(host.Document(), "battle", "maxDefeat")) {
            // The streak resets whenever a point is given up, so the next point starts counting
            // from zero.
            pointFailStreak_ = 0;
            if (points_.HasCurrent()) points_.RemoveAt(points_.current);
            points_.current = DungeonPoints::kNone;
        }
        host.AddLog(Format("【副本:%s +%d】【目标:%s 失败!】【冷却:%d秒】", dungeonName_,
                           int(points_.Count()), targetName, int(cooldown / 1000)));
        // After a loss that did not give the point up, the same point is fought again once the
        // cooldown is over.
        if (points_.HasCurrent()) {
            AttackPoint(points_.At(points_.current).id, cooldown);
        } else {
            AttackNext(cooldown);
        }
        return;
    }

    // A win ends any losing streak.
    pointFailStreak_ = 0;
    const Json::Value& buffs = reply.Content("addUserBuffs");
    if (foughtKind == "EVENT" && !buffs.isNull()) {
        std::string names;
        // Buffs may be objects carrying an id or bare ids; a non-array value yields no names, so
        // the target reads with an empty list after " = ".
        for (const Json::Value& buff : buffs.isArray() ? buffs : Json::Value(Json::arrayValue)) {
            if (!names.empty()) names += ",";
            names += context_.config.BuffName(IdOf(buff.isObject() ? MemberOf(buff, "id") : buff));
        }
        targetName += " = " + names;
    }
    const Json::Value& rewards = reply.Content("rewards");
    if (!rewards.isNull()) {
        host.AddLog(Format("【副本:%s +%d】【目标:%s】【得到:%s】", dungeonName_,
                           int(points_.Count()), targetName,
                           context_.rewards.FormatRewards(rewards, true)));
    } else {
        host.AddLog(
            Format("【副本:%s +%d】【目标:%s】", dungeonName_, int(points_.Count()), targetName));
    }
    // A finished run hands in the clearance; points_ is emptied so nothing stale is chosen once
    // the clearance reply starts the next run.
    if (SettingOn(reply.Content("finished"))) {
        host.AddLog(Format("【通关得到:%s】【冷却:%d秒】",
                           context_.rewards.FormatRewards(reply.Content("finishRewards"), true),
                           int(cooldown / 1000)));
        points_.Clear();
        FinishDungeon();
        return;
    }
    host.AddLog(Format("【冷却:%d秒】", int(cooldown / 1000)));
    AttackNext(cooldown);
}

// Success and failure are both logged, and both go on to the next run if the dungeon is still
// current.
void DungeonRuns::OnClearance(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    const Reply reply = ReadReply(message);
    if (reply.code < 0) {
        host.AddLog(Format("【副本:%s】【提交通关出错!(code:%d)】", dungeonName_, reply.code));
    } else {
        const Json::Value& rewards = MemberOf(reply.Content("costAndRewad"), "rewards");
        host.AddLog(Format("【副本:%s】【提交通关】【得到:%s】", dungeonName_,
                           context_.rewards.FormatRewards(rewards, true)));
    }
    RunDungeonIfStillInside();
}

// Writes one log line per chest; a value that is not an array logs nothing.
void DungeonRuns::LogAutoChests(const Json::Value& chests) {
    if (!chests.isArray()) return;
    for (const Json::Value& chest : chests) {
        context_.host.AddLog(Format("【游戏内部挂机,副本:%s】【得到:%s】", dungeonName_,
                                    context_.rewards.FormatRewards(chest, true)));
    }
}

void DungeonRuns::OnAutoStarted(const RECVSTRCT& message) {
    const Reply reply = ReadReply(message);
    if (reply.code >= 0) {
        context_.host.AddLog(Format("【游戏内部挂机,副本:%s】【花费:%s】", dungeonName_,
                                    context_.rewards.FormatCosts(reply.Content())));
    }
    // The status poll is queued even when the start failed, so OnAutoStatus still sees the error
    // and moves the chain on.
    context_.host.SendRequest("22_22", "", {.delayMs = kStatusPollMs});
}

void DungeonRuns::OnAutoStatus(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    const Reply reply = ReadReply(message);
    // On error the chain moves past the dungeon, but only if the dungeon is still the current
    // activity.
    if (reply.code < 0) {
        host.AddLog(Format("【游戏内部挂机,副本:%s 出错！】", dungeonName_));
        if (host.CurrentActivity() == kDungeon) host.SetCurrentActivity(Next(kDungeon));
        return;
    }
    LogAutoChests(reply.Content("autoChests"));
    const int32_t cooltime = AsInt(reply.Content("cooltime"));
    const int32_t remain = AsInt(reply.Content("remain"));
    if (remain < 1) {
        // The game has fought every round it was paid for: the run is over,
        // and the last rounds it reported are not bought a second time.
        target_["count"] = MemberOf(target_, "maxCount");
        RunDungeonIfStillInside();
        return;
    }
    // Rounds are left but no cooldown is running, so RunDungeon decides from the target's counts
    // whether to buy rounds or end the run.
    if (cooltime < 1) {
        RunDungeonIfStillInside();
        return;
    }
    // Polls again one second after the cooldown ends, e.g. cooltime 30 gives 31000 ms.
    host.SendRequest("22_22", "", {.delayMs = (int64_t(cooltime) + 1) * 1000});
    // The target is rewritten from the game's view, so a later RunDungeon, such as the chain's
    // resume, buys the remaining rounds of this battle.
    target_["maxCount"] = remain;
    target_["count"] = 0;
    target_["guaType"] = true;
    target_["id"] = IdOf(reply.Content("battleId"));
    dungeonName_ = context_.config.CampaignNameOfBattle(TargetText("id"));
    host.AddLog(
        Format("【游戏内部挂机,副本:%s 剩下:%d轮 冷却时间:%d秒】", dungeonName_, remain, cooltime));
}

void DungeonRuns::OnAutoStopped(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    const Reply reply = ReadReply(message);
    if (reply.code >= 0) {
        LogAutoChests(reply.Content("autoChests"));
        host.AddLog(Format("【游戏内部挂机,副本:%s 停止】【返还:%s】", dungeonName_,
                           context_.rewards.FormatRewards(reply.Content("rewards"), true)));
    }
    // Stop replies move the chain on whatever their code, as long as the dungeon is still current.
    if (host.CurrentActivity() == kDungeon) host.SetCurrentActivity(Next(kDungeon));
}

}  // namespace wz3
