/*
 * Dungeon runs from start to finish. DriveDungeons, on timer 6, picks a dungeon while the session
 * is idle, and StartDungeon writes the target into target_ and makes the dungeon current.
 * RunDungeon then checks stamina and either buys rounds of the game's auto-battle (22_21) or
 * enters the dungeon (22_2). The replies handled elsewhere go on through AttackNext, AttackPoint
 * and FinishDungeon and back into RunDungeon until count reaches maxCount. target_ holds id, type,
 * guaType, maxCount, count and the driver's list position, and LeaveDungeon and ResumeDungeon hand
 * the session to the chain's next activity.
 */
#include "activities/dungeon/DungeonRuns.h"

#include "activities/common/PlayerData.h"
#include "activities/common/TextFormat.h"
#include "activities/dungeon/DungeonCalendar.h"
#include "gamedata/GameConfig.h"
#include "protocol/Json.h"
#include "session/ActivityChain.h"
#include "session/ActivityHost.h"
#include "session/ActivityKind.h"
#include "session/ModuleHandlerTable.h"
#include "session/PlayerFields.h"
#include "session/PlayerState.h"
#include "session/SettingValue.h"
#include "session/TimerJobTable.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

constexpr ActivityKind kDungeon = ActivityKind::Dungeon;
// What the chain logs when resuming a run at position 9 throws.
constexpr const char* kResumeFailed = "【03发生异常！】";

// The map move home that every way out of an activity ends with.
std::string HomeMove(const Json::Value& document) {
    Json::Value move(Json::objectValue);
    const Json::Value& mapId = PlayerFieldValue(document, field::kMapId);
    // The map id may be stored as a string or a number; either way the move carries it as a
    // string.
    move["mapId"] = mapId.isString() ? mapId.asString() : std::to_string(AsInt(mapId));
    move["points"] = Json::Value();
    move["saveFlag"] = true;
    return JsonCompact(move);
}

}  // namespace

DungeonRuns::DungeonRuns(ActivityContext context) : context_(context), target_(Json::objectValue) {}

// Each registration runs even if an earlier one failed, because &= does not short-circuit; the
// result is true only if all three succeeded.
bool DungeonRuns::Register(const SessionTables& tables) {
    bool ok = tables.Module(module::kDungeons, [this](const RECVSTRCT& m) { Handle(m); });
    ok &= tables.Job(timer::kDungeonDriver, [this](const std::string&) { DriveDungeons(); });
    ok &= tables.WindowCheck(
        kDungeon, [this] { ResumeDungeon(); }, kResumeFailed);
    return ok;
}

int32_t DungeonRuns::Stamina() const {
    return AsInt(PlayerFieldValue(context_.host.Document(), 21));
}

int64_t DungeonRuns::Now() const {
    return context_.host.Server().clock().TickMs();
}

std::string DungeonRuns::TargetText(const char* member) const {
    return IdOf(MemberOf(target_, member));
}

// Only an idle session can start a run; otherwise the request is logged and target_ is left
// untouched.
void DungeonRuns::StartDungeon(const std::string& id, const std::string& type, int32_t maxCount) {
    ActivityHost& host = context_.host;
    const ActivityKind current = host.CurrentActivity();
    if (current != ActivityKind::Idle) {
        host.AddLog(Format("【当前正在: %s 中,放弃进入副本。】", ActivityDisplayName(current)));
        return;
    }
    // A new target keeps any other members of target_, such as the driver's pos.
    target_["id"] = id;
    target_["type"] = type;
    // A task needs the dungeon cleared by the session itself, so that the
    // task's progress is counted.
    target_["guaType"] = type != kDungeonByTask && SettingOn(host.Document(), "battle", "type");
    target_["maxCount"] = maxCount;
    target_["count"] = 0;
    host.SetCurrentActivity(kDungeon);
}

void DungeonRuns::RunDungeon() {
    ActivityHost& host = context_.host;
    const Json::Value& staminaValue = PlayerFieldValue(host.Document(), 21);
    const int32_t stamina = AsInt(staminaValue);
    // Stamina missing or below 5 ends the dungeon's turn in the chain, leaving target_ as it is.
    if (!staminaValue.isNumeric() || stamina < kStaminaPerRun) {
        host.AddLog("【没有体力，无法进行副本】");
        if (host.CurrentActivity() == kDungeon) host.SetCurrentActivity(Next(kDungeon));
        return;
    }
    int32_t runs = AsInt(MemberOf(target_, "maxCount")) - AsInt(MemberOf(target_, "count"));
    const std::string id = TargetText("id");
    if (runs > 0 && SettingOn(MemberOf(target_, "guaType"))) {
        // The rounds bought are capped by stamina, e.g. 10 runs left with stamina 23 buys 23 / 5 =
        // 4 rounds.
        if (stamina < runs * kStaminaPerRun) runs = stamina / kStaminaPerRun;
        host.SendRequest("22_21", Format("{\"battleId\":%s,\"count\":%d}", JsonString(id), runs));
        dungeonName_ = context_.config.CampaignNameOfBattle(id);
        // count jumps to maxCount at once, so the next RunDungeon ends the run unless OnAutoStatus
        // rewrites the target.
        target_["count"] = target_["maxCount"];
        return;
    }
    if (runs > 0) {
        // One entry per call; OnEnter raises count when the entry is accepted.
        host.SendRequest("22_2", Format("{\"battleId\":%s}", JsonString(id)));
        return;
    }
    host.AddLog(Format("【%s执行副本结束】", TargetText("type")));
    // With no runs left the target is reset to an empty object, which also drops the driver's pos.
    host.LeaveActivity();
    target_ = Json::Value(Json::objectValue);
}

void DungeonRuns::AttackPoint(const std::string& pointId, int64_t delayMs) {
    context_.host.SendRequest("22_5", Format("{\"point\":%s}", JsonString(pointId)),
                              {.delayMs = delayMs});
}

// idx -1 is sent as is; allowDuplicate lets it through even if an identical request is already
// queued.
void DungeonRuns::FinishDungeon() {
    context_.host.SendRequest("22_6", R"({"idx":-1})",
                              {.delayMs = kFinishDelayMs, .allowDuplicate = true});
}

void DungeonRuns::AttackNext(int64_t delayMs) {
    // points_ is emptied before the clearance, so it is sent only when Choose finds no point at
    // all.
    points_.current = points_.Choose();
    if (!points_.HasCurrent()) {
        points_.Clear();
        FinishDungeon();
        return;
    }
    AttackPoint(points_.At(points_.current).id, delayMs);
}

void DungeonRuns::LeaveDungeon() {
    ActivityHost& host = context_.host;
    if (host.CurrentActivity() != kDungeon) return;
    // Zeroed counts stop ResumeDungeon from starting the run again after the leave.
    target_["maxCount"] = 0;
    target_["count"] = 0;
    // The queued fights go first: the stop of the game's auto-battle queued
    // after them must survive, or the game keeps spending stamina.
    host.DropQueuedModule(module::kDungeons);
    // The auto-battle stop is sent only for targets that use the game's auto-battle.
    if (SettingOn(MemberOf(target_, "guaType"))) {
        host.AddLog("【退出副本】");
        host.SendRequest("22_23", "");
    }
    host.SendRequest("22_8", "", {.allowDuplicate = true});
    host.SendRequest("32_3", "", {.allowDuplicate = true});
    host.SendRequest("27_1", HomeMove(host.Document()), {.allowDuplicate = true});
    host.AddLog("【退出副本】");
    host.SetCurrentActivity(Next(host.CurrentActivity()));
}

void DungeonRuns::ResumeDungeon() {
    // A positive maxCount means a target whose runs were interrupted, so the run continues;
    // otherwise the chain moves on.
    if (AsInt(MemberOf(target_, "maxCount")) > 0) {
        RunDungeon();
        return;
    }
    context_.host.SetCurrentActivity(Next(context_.host.CurrentActivity()));
}

void DungeonRuns::RunDungeonIfStillInside() {
    if (context_.host.CurrentActivity() == kDungeon) RunDungeon();
}

void DungeonRuns::DriveDungeons() {
    ActivityHost& host = context_.host;
    const Json::Value& document = host.Document();
    // Every path re-arms timer 6: kDriverIdleMs (10 s) when nothing starts, kDriverStartedMs (20
    // s) after a start.
    if (host.CurrentActivity() != ActivityKind::Idle || !SettingOn(document, "battle", "auto")) {
        host.ArmTimer(timer::kDungeonDriver, kDriverIdleMs);
        return;
    }
    const std::tm now = host.Server().ServerLocalTime();
    if (DungeonBlockedAt(now.tm_hour, now.tm_min)) {
        host.ArmTimer(timer::kDungeonDriver, kDriverIdleMs);
        return;
    }
    const int32_t stamina = Stamina();
    // Stamina must reach one run and also exceed the kept reserve, e.g. a reserve of 20 with
    // stamina 20 starts nothing.
    const bool enoughStamina =
        stamina >= kStaminaPerRun && stamina > SettingInt(document, "battle", "count");
    const int32_t runs = SettingInt(document, "battle", "count2");
    // The newest dungeon for the player's level comes before the list when that setting is on.
    if (SettingOn(document, "battle", "newest")) {
        const std::string newest = NewestDungeon(context_.config, PlayerLevel(host));
        if (!newest.empty() && enoughStamina) {
            StartDungeon(newest, kDungeonByDriver, runs);
            host.ArmTimer(timer::kDungeonDriver, kDriverStartedMs);
            return;
        }
    }
    const Json::Value& list = Setting(document, "battle", "autoList");
    if (list.isArray() && !list.empty() && enoughStamina) {
        const int32_t pos = AsInt(MemberOf(target_, "pos"));
        // The list is taken in turn and wraps around: with 3 entries a pos of 3 picks index 0 and
        // stores 1.
        const Json::ArrayIndex index =
            pos >= 0 && Json::ArrayIndex(pos) < list.size() ? Json::ArrayIndex(pos) : 0;
        StartDungeon(IdOf(list[index]), kDungeonByDriver, runs);
        target_["pos"] = int32_t(index + 1);
        host.ArmTimer(timer::kDungeonDriver, kDriverStartedMs);
        return;
    }
    host.ArmTimer(timer::kDungeonDriver, kDriverIdleMs);
}

}  // namespace wz3
