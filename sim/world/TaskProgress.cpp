/*
 * Moves a player's tasks on from world events. Each event picks the open tasks whose rule matches.
 * It either completes them outright or adds to their COUNT until that reaches TATOL, and sends one
 * push listing every entry it touched. The file also builds fresh tasks with zeroed counters and
 * picks the tasks to offer next, skipping recruit tasks whose hero the player already holds.
 */
#include "world/TaskProgress.h"

#include <algorithm>
#include <functional>

#include "gamedata-gen/GameDataGenerator.h"
#include "protocol/Json.h"

namespace wz3::sim {

namespace {

constexpr int32_t kTaskModule = 9;
constexpr int32_t kTaskPush = -1;
constexpr size_t kDailyTasks = 2;

constexpr const char* kDrinkingTask = "10";
constexpr const char* kStrengtheningTask = "7";

void Complete(SimTask& task, const TaskRule& rule) {
    task.complete = true;
    if (task.content.isObject()) {
        for (const std::string& key : task.content.getMemberNames()) {
            // Every counter but TATOL takes the rule's value, then COUNT is raised to TATOL:
            // content {"TATOL":3,"COUNT":1} ends with COUNT 3, so the counter shows full.
            if (key != "TATOL") task.content[key] = rule.content[key];
        }
        if (task.content.isMember("TATOL")) task.content["COUNT"] = task.content["TATOL"];
    }
}

void Announce(const Json::Value& entries, std::vector<WireMessage>& pushes) {
    // No push is sent when no task changed.
    if (!entries.empty())
        pushes.push_back(WireMessage{0, 0.0, kTaskPush, kTaskModule, JsonCompact(entries)});
}

void CompleteWhere(SimPlayer& player, const GameRules& rules, std::vector<WireMessage>& pushes,
                   const std::function<bool(const TaskRule&)>& done) {
    Json::Value entries(Json::arrayValue);
    for (SimTask& task : player.tasks) {
        const TaskRule* rule = rules.Task(task.id);
        // Tasks already complete and ids with no rule are passed over, so a repeated event
        // announces nothing new.
        if (task.complete || !rule || !done(*rule)) continue;
        Complete(task, *rule);
        entries.append(TaskEntry(task));
    }
    Announce(entries, pushes);
}

// A recruit task whose hero the player has already needs no doing.
bool AlreadyDone(const SimPlayer& player, const std::string& taskId) {
    // The first recruit entry with this task id decides; a task that is not a recruit task is
    // never already done.
    for (const datagen::known::RecruitTask& recruit : datagen::known::kRecruitTasks) {
        if (recruit.taskId != taskId) continue;
        return std::any_of(player.heroes.begin(), player.heroes.end(),
                           [&](const SimHero& hero) { return hero.baseId == recruit.heroId; });
    }
    return false;
}

std::string FirstOpen(const SimPlayer& player, const std::vector<std::string>& ids,
                      std::vector<std::string>::const_iterator from) {
    for (auto it = from; it != ids.end(); ++it) {
        if (!AlreadyDone(player, *it)) return *it;
    }
    // Empty when every id from `from` on is already done, or when `from` is the end.
    return {};
}

}  // namespace

SimTask StartedTask(const TaskRule& rule) {
    Json::Value content = rule.content.isObject() ? rule.content : Json::Value(Json::objectValue);
    for (const std::string& key : content.getMemberNames()) {
        // Example: rule content {"TATOL":5,"COUNT":2} starts as {"TATOL":5,"COUNT":0}; content
        // that is not an object becomes an empty object.
        if (key != "TATOL") content[key] = 0;
    }
    return SimTask{rule.id, false, content};
}

void DungeonCleared(SimPlayer& player, const GameRules& rules, const std::string& battleId,
                    std::vector<WireMessage>& pushes) {
    CompleteWhere(player, rules, pushes, [&](const TaskRule& rule) {
        return rule.DungeonTask() && rule.FirstKey() == battleId;
    });
}

void HeroRecruited(SimPlayer& player, const GameRules& rules, std::vector<WireMessage>& pushes) {
    CompleteWhere(player, rules, pushes,
                  [](const TaskRule& rule) { return rule.eventType == "11"; });
}

namespace {

// The open tasks of `eventType` count `done` more; the ones that reach their
// total complete.
void Count(SimPlayer& player, const GameRules& rules, const char* eventType, int32_t done,
           std::vector<WireMessage>& pushes) {
    Json::Value entries(Json::arrayValue);
    for (SimTask& task : player.tasks) {
        const TaskRule* rule = rules.Task(task.id);
        if (task.complete || !rule || rule->eventType != eventType) continue;
        // Example: TATOL 3, COUNT 1 and two drinks make COUNT 3, and the task completes. A task
        // still below its total is announced as well.
        const int32_t count = AsInt(task.content["COUNT"]) + done;
        task.content["COUNT"] = count;
        if (count >= AsInt(task.content["TATOL"])) Complete(task, *rule);
        entries.append(TaskEntry(task));
    }
    Announce(entries, pushes);
}

}  // namespace

void Drank(SimPlayer& player, const GameRules& rules, int32_t drinks,
           std::vector<WireMessage>& pushes) {
    Count(player, rules, kDrinkingTask, drinks, pushes);
}

void Strengthened(SimPlayer& player, const GameRules& rules, std::vector<WireMessage>& pushes) {
    Count(player, rules, kStrengtheningTask, 1, pushes);
}

bool CompleteTask(SimPlayer& player, const GameRules& rules, const std::string& taskId,
                  std::vector<WireMessage>& pushes) {
    const TaskRule* rule = rules.Task(taskId);
    auto task = std::find_if(player.tasks.begin(), player.tasks.end(),
                             [&](const SimTask& t) { return t.id == taskId; });
    // Refused when the id has no rule, the player lacks the task or it is already complete, so a
    // task is never announced twice.
    if (!rule || task == player.tasks.end() || task->complete) return false;
    Complete(*task, *rule);
    Json::Value entries(Json::arrayValue);
    entries.append(TaskEntry(*task));
    Announce(entries, pushes);
    return true;
}

std::string NextOpenTask(const SimPlayer& player, const GameRules& rules,
                         const std::string& taskId) {
    if (taskId.empty()) return {};
    // The chain is chosen by the id's first character, the kind GameRules lists it under. An id
    // missing from that list has no next task.
    const std::vector<std::string>& ids = rules.TasksOfKind(taskId[0]);
    auto at = std::find(ids.begin(), ids.end(), taskId);
    if (at == ids.end()) return {};
    return FirstOpen(player, ids, std::next(at));
}

void OfferFirstTasks(SimPlayer& player, const GameRules& rules) {
    for (char kind : {'M', 'B'}) {
        const std::vector<std::string>& ids = rules.TasksOfKind(kind);
        const std::string first = FirstOpen(player, ids, ids.begin());
        // Appends to whatever is already offered; a chain with every task done adds nothing.
        if (!first.empty()) player.offeredTasks.push_back(first);
    }
    const std::vector<std::string>& daily = rules.TasksOfKind('E');
    // Daily tasks are taken in list order, up to kDailyTasks of them, without the already-done
    // check.
    for (size_t i = 0; i < daily.size() && i < kDailyTasks; ++i)
        player.offeredTasks.push_back(daily[i]);
}

}  // namespace wz3::sim
