/*
 * Drives the pass-the-gates dice board from three timer jobs and the module-50 replies. WorkTasks
 * picks one step per tick in a fixed order: the switch, the clock, the world-boss window, an open
 * task, the day's rolls, then accepted help. The reply handlers (OnRoll, OnClaim, OnAbandoned)
 * re-arm it once their request is answered. Open tasks live in the task-progress section's
 * "currents" array, and the day's roll count, help given and help accepted live in the daily-log
 * section; both are patched locally as replies and pushes arrive. Tavern and strengthening tasks
 * are handed to those activities with the number of runs still missing.
 */
#include "activities/gates/PassTheGates.h"

#include <ctime>

#include "activities/common/PlayerData.h"
#include "activities/common/Reply.h"
#include "activities/common/TextFormat.h"
#include "activities/formation/Tavern.h"
#include "activities/items/Strengthening.h"
#include "gamedata/GameConfig.h"
#include "gamedata/RewardText.h"
#include "protocol/Format.h"
#include "protocol/Json.h"
#include "protocol/JsonReadWatch.h"
#include "session/ActivityHost.h"
#include "session/ModuleHandlerTable.h"
#include "session/PlayerFields.h"
#include "session/SessionTables.h"
#include "session/SettingValue.h"
#include "session/TimerJobTable.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

// Settings group holding this activity's switches: "auto", "doubleReward", "abandon1", "abandon2"
// and "autoHelp".
constexpr const char* kGroup = "CG";

// Action -1 is a server push of a help record rather than a reply, so Handle routes it before
// reading a reply.
constexpr int32_t kHelpRecordPush = -1;
constexpr int32_t kRollReply = 1;
constexpr int32_t kClaimReply = 3;
constexpr int32_t kAbandonReply = 4;
constexpr int32_t kHelpGivenReply = 6;
constexpr int32_t kHelpAcceptedReply = 7;
constexpr int32_t kHelpRecordsReply = 9;

// Event types from the task config that ApplyTaskRule can work; tasks of any other type are left
// as they are.
constexpr const char* kTavernEvent = "10";
constexpr const char* kStrengthenEvent = "7";

// The world boss's evening hour, when the board waits.
bool WorldBossHour(const std::tm& now) {
    // Covers 20:51 through 21:29; at 20:50 and at 21:30 the board runs normally.
    return (now.tm_hour == 20 && now.tm_min > 50) || (now.tm_hour == 21 && now.tm_min < 30);
}

std::string TaskIdOf(const Json::Value& task) {
    return IdOf(MemberOf(task, "taskId"));
}

bool IsGatesTask(const Json::Value& task) {
    return TaskIdOf(task).starts_with("F");
}

// Replaces a missing or non-array node in place with an empty array, so callers can iterate and
// append without checks; any non-array value stored there is discarded.
Json::Value& ArrayAt(Json::Value& node) {
    if (!node.isArray()) node = Json::Value(Json::arrayValue);
    return node;
}

}  // namespace

PassTheGates::PassTheGates(ActivityContext context, Tavern& tavern, Strengthening& strengthening,
                           Formations& formations)
    : context_(context),
      tavern_(tavern),
      strengthening_(strengthening),
      generalStar_(context),
      beastDuel_(context, formations) {}

bool PassTheGates::Register(const SessionTables& tables) {
    // `&=` still runs every registration after one fails, so the result is false if any failed,
    // but the others are registered anyway.
    bool ok = tables.Module(module::kDiceBoard, [this](const RECVSTRCT& m) { Handle(m); });
    ok &= tables.Job(timer::kGateTasks, [this](const std::string&) { WorkTasks(); });
    ok &= tables.Job(timer::kGateHelpRecords, [this](const std::string&) { AskHelpRecords(); });
    ok &= tables.Job(timer::kCorpsGateHelp, [this](const std::string&) { HelpMembers(); });
    ok &= generalStar_.Register(tables);
    ok &= beastDuel_.Register(tables);
    return ok;
}

bool PassTheGates::Setting(const char* key) const {
    return SettingOn(context_.host.Document(), kGroup, key);
}

// Creates the section object and its "currents" array when absent, so the result is always an
// array.
Json::Value& PassTheGates::Currents() {
    Json::Value& info = context_.host.PlayerSection(section::kTaskProgress);
    if (!info.isObject()) info = Json::Value(Json::objectValue);
    return ArrayAt(info["currents"]);
}

Json::Value& PassTheGates::DailyLog() {
    Json::Value& log = context_.host.PlayerSection(section::kDailyLog);
    if (!log.isObject()) log = Json::Value(Json::objectValue);
    return log;
}

void PassTheGates::WorkTasks() {
    ActivityHost& host = context_.host;
    if (!Setting("auto")) {
        host.ArmTimer(timer::kGateTasks, kIdleMs);
        return;
    }
    const std::tm now = host.Server().ServerLocalTime();
    // A tm_year of -1 marks a server time that is not known yet; the job just waits a minute.
    if (now.tm_year == -1) {
        host.ArmTimer(timer::kGateTasks, kIdleMs);
        return;
    }
    if (WorldBossHour(now)) {
        host.ArmTimer(timer::kGateTasks, kWorldBossHourMs);
        return;
    }
    // The claim and abandon replies arm the job again; a started drinking or
    // strengthening leaves it to the scheduler.
    for (const Json::Value& task : Currents()) {
        // Only the first pass-the-gates task is handled per tick, and the job is not re-armed on
        // this path.
        if (!IsGatesTask(task)) continue;
        // Passes a copy because ApplyTaskRule may abandon the task, and Abandon removes it from
        // the very array this loop walks; the loop returns right after.
        const TaskOutcome outcome = ApplyTaskRule(Json::Value(task));
        if (outcome.claimed) {
            host.AddLog("【闯关】" + outcome.text);
        } else if (!outcome.text.empty()) {
            host.AddLog(outcome.text);
        }
        return;
    }
    Json::Value& daily = DailyLog();
    // Up to nine rolls a day; after a roll the job sleeps two hours unless OnRoll brings it back
    // sooner for a bonus roll.
    if (AsInt(daily["goTimes"]) < kRollsPerDay) {
        host.SendRequest("50_1", "");
        host.ArmTimer(timer::kGateTasks, kAfterRollMs);
        return;
    }
    // Marks the first unaccepted record (state 0) as 1 before sending, so the next tick moves on
    // to the next record: one acceptance per tick, a minute apart.
    for (Json::Value& record : ArrayAt(daily["accpetsRecord"])) {
        if (AsInt(MemberOf(record, "state")) != 0) continue;
        record["state"] = 1;
        // %2.0f prints the numeric id without decimals, e.g. 1234567.0 becomes 1234567.
        host.SendRequest("50_7", Format(R"({"playerId":%2.0f})", NumberOf(MemberOf(record, "id"))));
        break;
    }
    host.ArmTimer(timer::kGateTasks, kIdleMs);
}

PassTheGates::TaskOutcome PassTheGates::ApplyTaskRule(const Json::Value& task) {
    ActivityHost& host = context_.host;
    const std::string id = TaskIdOf(task);
    const GameConfig::TaskNameAndType named = context_.config.TaskNameAndEventType(id);
    // A complete task is claimed first, whatever its type; "many" asks for the multiple claim when
    // "doubleReward" is on.
    if (TextOf(MemberOf(MemberOf(task, "state"), "name")) == "COMPLETE") {
        host.SendRequest("50_3",
                         Setting("doubleReward") ? R"({"many":true})" : R"({"many":false})");
        return {Format("【任务:%s 进度:完成】", named.name), true};
    }
    const bool tavern = named.eventType == kTavernEvent;
    // Other event types give an empty outcome (empty text, not claimed), so WorkTasks logs nothing
    // for them.
    if (!tavern && named.eventType != kStrengthenEvent) return {};
    // "abandon1" governs tavern tasks and "abandon2" strengthening tasks.
    if (Setting(tavern ? "abandon1" : "abandon2")) {
        Abandon(id);
        return {Format("【任务:%s 放弃操作】", named.name)};
    }
    const Json::Value& content = MemberOf(task, "content");
    // Remaining runs are TATOL minus COUNT: with TATOL 10 and COUNT 3 the tavern or strengthening
    // is asked for 7 more.
    const int32_t total = AsInt(MemberOf(content, "TATOL"));
    const int32_t count = AsInt(MemberOf(content, "COUNT"));
    if (tavern) {
        tavern_.StartDrinking(total - count, false);
    } else {
        strengthening_.RequestRuns(total - count);
    }
    return {Format("【任务:%s 进度:%d/%d】", named.name, count, total)};
}

void PassTheGates::Abandon(const std::string& taskId) {
    // The local removal happens at once, while the request goes out 200 ms later; OnAbandoned then
    // clears every pass-the-gates task.
    context_.host.SendRequest("50_4", "", {.delayMs = kAbandonDelayMs});
    RemoveElements(Currents(), [&](const Json::Value& task) { return TaskIdOf(task) == taskId; });
}

void PassTheGates::AskHelpRecords() {
    ActivityHost& host = context_.host;
    const std::tm now = host.Server().ServerLocalTime();
    // Asks only during 05:01. The 10 s poll is sure to land inside that minute, and the 62 s wait
    // after asking carries past it, so the same minute cannot ask twice.
    if (now.tm_year != -1 && now.tm_hour == 5 && now.tm_min == 1) {
        host.SendRequest("50_9", "");
        host.ArmTimer(timer::kGateHelpRecords, kRecordsAskedMs);
        return;
    }
    host.ArmTimer(timer::kGateHelpRecords, kRecordsPollMs);
}

void PassTheGates::HelpMembers() {
    ActivityHost& host = context_.host;
    // Not re-armed here; with "autoHelp" off it returns at once.
    if (!Setting("autoHelp")) return;
    Json::Value& gives = DailyLog()["givesRecord"];
    // The day's list of helped players is rebuilt from scratch on every run.
    gives = Json::Value(Json::arrayValue);
    // Corps members come from the cached "34_20" content; without that array nothing is sent.
    const Json::Value& members = FindPath(host.Document(), {"data", "34_20", "content"});
    if (!members.isArray()) return;
    const double self = NumberOf(host.PlayerField(field::kPlayerId));
    for (const Json::Value& member : members) {
        const Json::Value& player = MemberOf(member, "player");
        const double id = NumberOf(MemberOf(player, "id"));
        if (id == self) continue;
        // Lower-level members wait longer, (110 - level) × 100 ms: level 95 waits 1500 ms and
        // level 110 goes at once.
        const int64_t delay = int64_t(kHelpTopLevel - AsInt(MemberOf(player, "level"))) * 100;
        host.SendRequest(
            "50_6", Format(R"({"playerId":%2.0f})", id),
            {.delayMs = delay, .tag = TextOf(MemberOf(player, "name")), .allowDuplicate = true});
        gives.append(MemberOf(player, "id"));
    }
}

void PassTheGates::Handle(const RECVSTRCT& message) {
    // The push body is a bare help record, so it skips ReadReply and is parsed in
    // OnHelpRecordPush.
    if (message.action == kHelpRecordPush) return OnHelpRecordPush(message);
    const Reply reply = ReadReply(message);
    switch (message.action) {
        case kRollReply:
            return OnRoll(reply);
        case kClaimReply:
            return OnClaim(reply);
        case kAbandonReply:
            return OnAbandoned(reply);
        case kHelpGivenReply:
            return OnHelped(reply, message);
        case kHelpAcceptedReply:
            return OnHelpAccepted(reply);
        case kHelpRecordsReply:
            return OnHelpRecords(reply);
        default:
            return;
    }
}

void PassTheGates::OnRoll(const Reply& reply) {
    ActivityHost& host = context_.host;
    // Failures are logged and nothing is re-armed, so whatever wait is already set stands.
    if (reply.code < 0) {
        host.AddLog(Format("【闯关摇骰出错(code:%d)】", reply.code));
        return;
    }
    // Stores the server's roll count, which WorkTasks checks against the daily limit.
    DailyLog()["goTimes"] = reply.Content("goTimes");
    const Json::Value& daily = reply.Content("dailyVo");
    std::string line = Format("【闯关】【摇骰:%d点 步行到:%d】", AsInt(reply.Content("step")),
                              AsInt(MemberOf(daily, "position")));
    const Json::Value& results = reply.Content("results");
    if (!results.isNull())
        line += Format("【过关奖励:%s】", context_.rewards.FormatRewards(results, true));
    // A square without a task grants an extra roll, so the job comes back in a second to roll
    // again.
    if (MemberOf(daily, "taskId").isNull()) {
        line += "【奖励1次摇骰次数】";
        host.ArmTimer(timer::kGateTasks, kSoonMs);
    } else {
        // The new task is added to Currents and worked right away; its text joins the roll's log
        // line.
        const Json::Value task = reply.Content("task");
        Currents().append(task);
        line += ApplyTaskRule(task).text;
    }
    host.AddLog(line);
}

void PassTheGates::OnClaim(const Reply& reply) {
    ActivityHost& host = context_.host;
    if (reply.code < 0) {
        host.AddLog(Format("【领取闯关奖励出错(code:%d)】", reply.code));
        return;
    }
    const Json::Value& finish = reply.Content("finishInfoVo");
    const Json::Value& news = MemberOf(finish, "news");
    // The reply's "news" list, when present, replaces the open tasks wholesale.
    if (!news.isNull()) Currents() = news;
    const std::string rewards =
        context_.rewards.FormatRewards(MemberOf(finish, "rewardsResult"), true);
    const Json::Value& costs = reply.Content("costResults");
    // A cost list means the claim was paid for, which the log reports as the triple claim.
    if (costs.isNull()) {
        host.AddLog(Format("【领取闯关奖励:%s】", rewards));
    } else {
        host.AddLog(Format("【三倍领取闯关奖励:%s 花费:%s】", rewards,
                           context_.rewards.FormatCosts(costs)));
    }
    host.ArmTimer(timer::kGateTasks, kSoonMs);
}

void PassTheGates::OnAbandoned(const Reply& reply) {
    if (reply.code != 0) return;
    // Clears every pass-the-gates task, not only the abandoned id, then resumes in 2 s.
    RemoveElements(Currents(), IsGatesTask);
    context_.host.ArmTimer(timer::kGateTasks, kAfterAbandonMs);
}

void PassTheGates::OnHelped(const Reply& reply, const RECVSTRCT& message) {
    // Also stays quiet when the reply carries no content.
    if (reply.code < 0 || reply.Content().isNull()) return;
    context_.host.AddLog(Format("【帮助团员:%s 投骰得到:%s】", message.requestTag,
                                context_.rewards.FormatRewards(reply.Content(), true)));
}

void PassTheGates::OnHelpAccepted(const Reply& reply) {
    if (reply.code != 0) return;
    // Each accepted help is followed by a roll 100 ms later.
    context_.host.SendRequest("50_1", "", {.delayMs = kHelpRollDelayMs});
}

void PassTheGates::OnHelpRecords(const Reply& reply) {
    if (reply.code != 0) return;
    // Replaces the helped-players list with the server's records, then arms the corps-members job
    // 2 s on.
    DailyLog()["givesRecord"] = reply.Content();
    context_.host.ArmTimer(timer::kCorpsMembers, kMembersAfterRecordsMs);
}

void PassTheGates::OnHelpRecordPush(const RECVSTRCT& message) {
    const Json::Value record = ParseJson(message.body);
    const WatchedRoot watched(record);
    // A body that does not parse to an object is dropped.
    if (!record.isObject()) return;
    const std::string id = IdOf(MemberOf(record, "id"));
    // Upsert keyed by id text: a matching entry is replaced whole, its state included; otherwise
    // the record is appended, into an array that ArrayAt has guaranteed.
    for (Json::Value& entry : ArrayAt(DailyLog()["accpetsRecord"])) {
        if (IdOf(MemberOf(entry, "id")) != id) continue;
        entry = record;
        return;
    }
    DailyLog()["accpetsRecord"].append(record);
}

}  // namespace wz3
