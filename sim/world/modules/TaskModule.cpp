// Module 9: tasks. Requests of a logged-in player:
//   "9_3" {"taskId"}                  -> accept an offered task: {"code":0,"content":entry}
//   "9_4" {"flag":false,"taskId"}     -> hand in a completed task: {"code":0,"content":
//                                        {"news":currents,"valids":offered,"rewardsResult":[...]}}
//   "9_6" {"contents":{key:n},"taskId"} -> report progress: {"code":0,"content":entry}
// A refused request is answered {"code":-1}. A task entry is {"taskId","state":{"name":
// "IN_PROGRESS"|"COMPLETE","ordinal"},"content":{...}}. Handing in a main or branch
// task offers the next one of its kind that the player has not done yet; tasks that complete
// elsewhere (a dungeon cleared, a hero recruited) are pushed as "9_-1" with the changed entries.

#include <algorithm>

#include "protocol/Json.h"
#include "world/PlayerGains.h"
#include "world/SimWorld.h"
#include "world/TaskProgress.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {

constexpr int32_t kModule = 9;
constexpr int32_t kAccept = 3;
constexpr int32_t kHandIn = 4;
constexpr int32_t kProgress = 6;
constexpr int32_t kRefused = -1;
constexpr int64_t kExpPerTask = 150;

std::string TaskIdOf(const Json::Value& body) {
    if (!body.isObject() || !body["taskId"].isString()) return {};
    return body["taskId"].asString();
}

void Accept(SimWorld& world, SimPlayer& player, const Json::Value& body, PlayerChange& out) {
    const std::string id = TaskIdOf(body);
    auto offered = std::find(player.offeredTasks.begin(), player.offeredTasks.end(), id);
    const TaskRule* rule = world.rules().Task(id);
    if (offered == player.offeredTasks.end() || !rule) return Refuse(out, kRefused);
    player.offeredTasks.erase(offered);
    player.tasks.push_back(StartedTask(*rule));
    Answer(out, TaskEntry(player.tasks.back()));
}

void HandIn(SimWorld& world, SimPlayer& player, const Json::Value& body, PlayerChange& out) {
    const std::string id = TaskIdOf(body);
    auto task = std::find_if(player.tasks.begin(), player.tasks.end(),
                             [&](const SimTask& t) { return t.id == id; });
    if (task == player.tasks.end() || !task->complete) return Refuse(out, kRefused);
    player.tasks.erase(task);
    Json::Value content(Json::objectValue);
    Json::Value& rewards = content["rewardsResult"];
    rewards = Json::Value(Json::arrayValue);
    if (const TaskRule* rule = world.rules().Task(id)) {
        rewards.append(GainExp(player, world.rules(), kExpPerTask));
        if (rule->silver > 0) rewards.append(ChangeSilver(player, rule->silver));
        if (!rule->itemId.empty()) rewards.append(GainItem(player, world.rules(), rule->itemId, 1));
    }
    if (id.starts_with("M") || id.starts_with("B")) {
        const std::string next = NextOpenTask(player, world.rules(), id);
        if (!next.empty()) player.offeredTasks.push_back(next);
    }
    content["news"] = Json::Value(Json::arrayValue);
    for (const SimTask& t : player.tasks) content["news"].append(TaskEntry(t));
    content["valids"] = Json::Value(Json::arrayValue);
    for (const std::string& offered : player.offeredTasks) {
        Json::Value entry(Json::objectValue);
        entry["taskId"] = offered;
        content["valids"].append(entry);
    }
    Answer(out, content);
}

// A reported step of a counting task completes it: the report stands for the
// whole errand.
void Progress(SimPlayer& player, const Json::Value& body, PlayerChange& out) {
    const std::string id = TaskIdOf(body);
    auto task = std::find_if(player.tasks.begin(), player.tasks.end(),
                             [&](const SimTask& t) { return t.id == id; });
    if (task == player.tasks.end()) return Refuse(out, kRefused);
    const Json::Value& contents = body["contents"];
    if (contents.isObject() && task->content.isObject()) {
        for (const std::string& key : contents.getMemberNames()) {
            if (!task->content.isMember(key)) continue;
            task->content[key] = AsInt(task->content[key]) + AsInt(contents[key]);
        }
    }
    if (task->content.isMember("TATOL")) task->content["COUNT"] = task->content["TATOL"];
    task->complete = true;
    Answer(out, TaskEntry(*task));
}

}  // namespace

void RegisterTaskModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        ChangePlayer(world, request, replier, [&](SimAccount& account, PlayerChange& out) {
            const Json::Value body = ParseJson(request.body);
            switch (request.action) {
                case kAccept:
                    return Accept(world, account.player, body, out);
                case kHandIn:
                    return HandIn(world, account.player, body, out);
                case kProgress:
                    return Progress(account.player, body, out);
                default:
                    return Refuse(out, kRefused);
            }
        });
    });
}

}  // namespace wz3::sim
