// The replies and pushes of game module 9: accepting, handing in and
// reporting progress keep the cached task lists ("currentInfoVo") in step.
#include "activities/common/PlayerData.h"
#include "activities/common/Reply.h"
#include "activities/common/TextFormat.h"
#include "activities/task/TaskKind.h"
#include "activities/task/Tasks.h"
#include "gamedata/GameConfig.h"
#include "gamedata/RewardText.h"
#include "protocol/Json.h"
#include "protocol/JsonReadWatch.h"
#include "session/ActivityHost.h"
#include "session/PlayerFields.h"
#include "session/SettingValue.h"
#include "session/TimerJobTable.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

// Module 9 action numbers that Handle dispatches on: -1 is the server's push of changed tasks, and
// 3, 4 and 6 match the "9_3", "9_4" and "9_6" requests the driver sends.
constexpr int32_t kTaskPush = -1;
constexpr int32_t kAcceptReply = 3;
constexpr int32_t kHandInReply = 4;
constexpr int32_t kProgressReply = 6;

// A task list of the cached task information, made an array when it is not.
Json::Value& TaskList(ActivityHost& host, const char* name) {
    // Repairs the cached shape before returning: a non-object section becomes an empty object, and
    // a non-array list becomes an empty array. Whatever was there is lost, but callers can append
    // and iterate without checking.
    Json::Value& info = host.PlayerSection(section::kTaskProgress);
    if (!info.isObject()) info = Json::Value(Json::objectValue);
    Json::Value& list = info[name];
    if (!list.isArray()) list = Json::Value(Json::arrayValue);
    return list;
}

std::string TaskIdOf(const Json::Value& task) {
    return IdOf(MemberOf(task, "taskId"));
}

// Overwrites only the first cached entry with the same non-empty id. A task that is not cached yet
// is not added, so a push never grows the list, and an entry without an id replaces nothing.
void ReplaceTask(Json::Value& list, const Json::Value& task) {
    const std::string id = TaskIdOf(task);
    for (Json::Value& cached : list) {
        if (!id.empty() && TaskIdOf(cached) == id) {
            cached = task;
            return;
        }
    }
}

// Drops every entry with this id, duplicates included. An empty id removes the entries whose own
// id is empty.
void RemoveTask(Json::Value& list, const std::string& id) {
    RemoveElements(list, [&](const Json::Value& cached) { return TaskIdOf(cached) == id; });
}

}  // namespace

// Any other action of module 9 is ignored.
void Tasks::Handle(const RECVSTRCT& message) {
    switch (message.action) {
        case kTaskPush:
            OnPush(message);
            break;
        case kAcceptReply:
            OnAccepted(message);
            break;
        case kHandInReply:
            OnHandedIn(message);
            break;
        case kProgressReply:
            OnProgress(message);
            break;
        default:
            break;
    }
}

void Tasks::OnPush(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    const Json::Value entries = ParseJson(message.body);
    const WatchedRoot watched(entries);
    // A body that is not an array changes nothing.
    if (!entries.isArray()) return;
    Json::Value& currents = TaskList(host, "currents");
    bool branchCompleted = false;
    for (const Json::Value& entry : entries) {
        const std::string id = TaskIdOf(entry);
        if (TextOf(MemberOf(MemberOf(entry, "state"), "name")) == "COMPLETE") {
            // A finished pass-the-gates task leaves the cache for good, because the continue skips
            // ReplaceTask. Its reward is claimed with "50_3", and "many" follows the "CG"
            // "doubleReward" setting.
            if (id.starts_with("F")) {
                RemoveTask(currents, id);
                const bool doubled = SettingOn(host.Document(), "CG", "doubleReward");
                host.SendRequest("50_3", doubled ? R"({"many":true})" : R"({"many":false})",
                                 {.allowDuplicate = true});
                continue;
            }
            if (id.starts_with("B")) {
                // Handed in by the driver's next run, which also works the next branch task.
                branchCompleted = true;
            } else {
                // Every other finished kind except branch tasks is handed in at once. A branch
                // task only flags a driver run.
                host.SendRequest("9_4", Format("{\"flag\":false,\"taskId\":%s}", JsonString(id)),
                                 {.allowDuplicate = true});
            }
        }
        // Open and completed entries alike overwrite their cached copy, so the next driver pass
        // sees the pushed state.
        ReplaceTask(currents, entry);
    }
    // Several completed branch tasks in one push still arm the driver only once, in 3 s.
    if (branchCompleted) host.ArmTimer(timer::kTaskDriver, kSoonMs);
}

void Tasks::OnAccepted(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    const Reply reply = ReadReply(message);
    if (reply.code < 0) {
        host.AddLog("【接受任务失败!】");
        return;
    }
    // The accepted task's whole content joins "currents" and leaves "valids", so the next pass
    // does not send "9_3" for it again. Arming the driver in 3 s lets it be worked soon.
    const std::string id = IdOf(reply.Content("taskId"));
    host.AddLog(Format("【接受%s任务:%s】", TaskKindName(id), context_.config.TaskName(id)));
    TaskList(host, "currents").append(reply.Content());
    RemoveTask(TaskList(host, "valids"), id);
    host.ArmTimer(timer::kTaskDriver, kSoonMs);
}

void Tasks::OnHandedIn(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    const Reply reply = ReadReply(message);
    // A reply without any code is dropped silently, while a negative code is logged as a failure.
    if (!reply.HasCode()) return;
    if (reply.code < 0) {
        host.AddLog("【提交任务失败!】");
        return;
    }
    const Json::Value& news = reply.Content("news");
    // "news" and "valids" each replace a whole cached list only when present; a missing one keeps
    // the cache as it is.
    if (!news.isNull()) TaskList(host, "currents") = news;
    const Json::Value& valids = reply.Content("valids");
    if (!valids.isNull()) TaskList(host, "valids") = valids;
    // The request names the task; the reply may not.
    std::string id = TaskIdOf(ParseJson(message.requestBody));
    if (id.empty()) id = IdOf(reply.Content("taskId"));
    // The log line is built from the kind name and the configured task name, and "【奖励:…】" is
    // appended only when "rewardsResult" is present.
    std::string line = Format("【完成%s任务:%s】", TaskKindName(id), context_.config.TaskName(id));
    const Json::Value& rewards = reply.Content("rewardsResult");
    if (!rewards.isNull())
        line += Format("【奖励:%s】", context_.rewards.FormatRewards(rewards, true));
    host.AddLog(line);
    host.ArmTimer(timer::kTaskDriver, kSoonMs);
}

void Tasks::OnProgress(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    const Reply reply = ReadReply(message);
    // There is no code check: the reply content overwrites the cached task with the same id, and
    // the driver runs again after 20 s rather than 3 s.
    ReplaceTask(TaskList(host, "currents"), reply.Content());
    host.ArmTimer(timer::kTaskDriver, kAfterProgressMs);
}

}  // namespace wz3
