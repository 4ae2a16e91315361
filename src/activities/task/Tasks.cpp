/*
 * Drives the task module on a timer. Each pass on an idle session accepts every offered task,
 * hands in every completed one except pass-the-gates tasks, and works at most one open main or
 * branch task whose event type it can handle. Working a task means starting a one-run dungeon
 * through the shared DungeonEntry, sending a hero recruit request, or reporting progress directly.
 * handledTasks_ keeps the ids worked since the last new day or manual run, so each task is acted
 * on once. A busy session only pushes the pass back.
 */
#include "activities/task/Tasks.h"

#include "activities/common/PlayerData.h"
#include "activities/common/TextFormat.h"
#include "activities/dungeon/DungeonEntry.h"
#include "activities/task/TaskKind.h"
#include "gamedata/GameConfig.h"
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

// The early tasks that ask for a hero, and the hero the tavern recruits for
// each. The branch task is listed with them and handled the same way.
struct RecruitTask {
    const char* taskId;
    const char* heroBaseId;
};
// Work matches the task id exactly. The hero id is both the body and the tag of the "41_5"
// request.
constexpr RecruitTask kRecruitTasks[] = {
    {"M0001", "301"}, {"M0005", "302"}, {"M0013", "303"}, {"B0003", "304"}};

// The first member name of the task's "content" in the game data.
std::string FirstContentKey(const GameConfig& config, const std::string& taskId) {
    // Returns empty when the row has no object content or an empty one. jsoncpp keeps member names
    // sorted, so "first" means the alphabetically smallest key.
    const Json::Value row = config.TaskRow(taskId);
    const Json::Value& content = MemberOf(row, "content");
    if (!content.isObject() || content.empty()) return {};
    return content.getMemberNames().front();
}

}  // namespace

Tasks::Tasks(ActivityContext context, DungeonEntry& dungeon)
    : context_(context), dungeon_(dungeon), handledTasks_(Json::arrayValue) {}

bool Tasks::Register(const SessionTables& tables) {
    // Only the module and timer registrations count toward the result; the NewDay subscription
    // does not.
    bool ok = tables.Module(module::kTasks, [this](const RECVSTRCT& m) { Handle(m); });
    ok &= tables.Job(timer::kTaskDriver, [this](const std::string&) { TaskDriver(); });
    tables.Hooks().Subscribe<NewDay>([this] { ForgetHandledTasks(); });
    return ok;
}

void Tasks::TaskDriver() {
    ActivityHost& host = context_.host;
    // A busy session retries in 2 s without running a pass. An idle one runs a pass and then waits
    // 1800000 ms, which is 30 minutes.
    if (host.CurrentActivity() != ActivityKind::Idle) {
        host.ArmTimer(timer::kTaskDriver, kBusyRetryMs);
        return;
    }
    RunOnce();
    host.ArmTimer(timer::kTaskDriver, kRunPeriodMs);
}

bool Tasks::RunTasksNow() {
    ActivityHost& host = context_.host;
    // Before login nothing changes. Otherwise the current activity is left and the handled list is
    // cleared, so tasks already worked are tried again in 100 ms.
    if (host.LoginState() < LoginState::LoggedIn) return false;
    host.LeaveActivity();
    ForgetHandledTasks();
    host.ArmTimer(timer::kTaskDriver, kRunNowMs);
    return true;
}

void Tasks::ForgetHandledTasks() {
    handledTasks_ = Json::Value(Json::arrayValue);
}

bool Tasks::Handled(const std::string& taskId) const {
    // A linear scan in which non-string entries never match.
    for (const Json::Value& handled : handledTasks_) {
        if (handled.isString() && handled.asString() == taskId) return true;
    }
    return false;
}

void Tasks::RunOnce() {
    ActivityHost& host = context_.host;
    // A copy: the requests below must not see the lists change under them.
    const Json::Value info = PlayerContent(host, "currentInfoVo");
    const Json::Value& valids = MemberOf(info, "valids");
    const Json::Value& currents = MemberOf(info, "currents");
    if (valids.isArray()) {
        // Every offered task gets an accept request on every pass, since duplicates are allowed.
        for (const Json::Value& offered : valids) {
            host.SendRequest(
                "9_3", Format("{\"taskId\":%s}", JsonString(IdOf(MemberOf(offered, "taskId")))),
                {.allowDuplicate = true});
        }
    }
    if (!currents.isArray()) return;
    for (const Json::Value& task : currents) {
        const std::string id = IdOf(MemberOf(task, "taskId"));
        // Pass-the-gates tasks are handed in by their own reward request.
        if (TextOf(MemberOf(MemberOf(task, "state"), "name")) != "COMPLETE" || id.starts_with("F"))
            continue;
        host.SendRequest("9_4", Format("{\"flag\":false,\"taskId\":%s}", JsonString(id)),
                         {.allowDuplicate = true});
    }

    const Json::Value& document = host.Document();
    const bool trunk = SettingOn(document, "task", "autoTrunk");
    const bool branch = SettingOn(document, "task", "autoBranch");
    // This loop reads the same snapshot taken before the hand-ins above, so a task just handed in
    // is still listed. Only "IN_PROGRESS" tasks pass the state check.
    for (const Json::Value& task : currents) {
        const std::string id = IdOf(MemberOf(task, "taskId"));
        if (id.empty() || Handled(id)) continue;
        // Main tasks need "autoTrunk" and branch tasks need "autoBranch"; every other kind is
        // never worked.
        if (!((id.front() == 'M' && trunk) || (id.front() == 'B' && branch))) continue;
        if (TextOf(MemberOf(MemberOf(task, "state"), "name")) != "IN_PROGRESS") continue;
        const GameConfig::TaskNameAndType config = context_.config.TaskNameAndEventType(id);
        // A task Work passes over is not recorded, so it is looked at again on every pass. The
        // return after the first success limits each pass to one task.
        if (!Work(id, config.eventType)) continue;
        handledTasks_.append(id);
        host.AddLog(Format("【执行%s任务:%s】", TaskKindName(id), config.name));
        return;
    }
}

bool Tasks::Work(const std::string& taskId, const std::string& eventType) {
    ActivityHost& host = context_.host;
    // Event types "3" and "30" name the dungeon as the first content key. A task without one is
    // passed over.
    if (eventType == "3" || eventType == "30") {
        const std::string dungeon = FirstContentKey(context_.config, taskId);
        if (dungeon.empty()) return false;
        host.SetCurrentActivity(ActivityKind::Idle);
        // One run: the task asks for the dungeon once, whatever the page asks for.
        dungeon_.StartDungeon(dungeon, kDungeonByTask, 1);
        return true;
    }
    // Event type "11" is handled only for the ids in kRecruitTasks; any other recruiting task
    // returns false.
    if (eventType == "11") {
        for (const RecruitTask& recruit : kRecruitTasks) {
            if (taskId != recruit.taskId) continue;
            host.SendRequest("41_5", recruit.heroBaseId,
                             {.tag = recruit.heroBaseId, .allowDuplicate = true});
            return true;
        }
        return false;
    }
    if (eventType == "1") {
        const std::string key = FirstContentKey(context_.config, taskId);
        if (key.empty()) return false;
        // For key k and task t the body is {"contents":{k:1},"taskId":t}, with both values
        // JSON-quoted.
        host.SendRequest(
            "9_6",
            Format("{\"contents\":{%s:1},\"taskId\":%s}", JsonString(key), JsonString(taskId)),
            {.allowDuplicate = true});
        return true;
    }
    return false;
}

}  // namespace wz3
