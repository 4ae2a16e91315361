#include "world/TaskProgress.h"

#include <algorithm>
#include <functional>

#include "protocol/Json.h"

namespace wz3::sim {

namespace {

constexpr int32_t kTaskModule = 9;
constexpr int32_t kTaskPush = -1;
constexpr size_t kDailyTasks = 2;

void CompleteWhere(SimPlayer& player, const GameRules& rules, std::vector<WireMessage>& pushes,
                   const std::function<bool(const TaskRule&)>& done) {
    Json::Value entries(Json::arrayValue);
    for (SimTask& task : player.tasks) {
        const TaskRule* rule = rules.Task(task.id);
        if (task.complete || !rule || !done(*rule)) continue;
        task.complete = true;
        if (task.content.isObject()) {
            for (const std::string& key : task.content.getMemberNames()) {
                if (key != "TATOL") task.content[key] = rule->content[key];
            }
            if (task.content.isMember("TATOL")) task.content["COUNT"] = task.content["TATOL"];
        }
        entries.append(TaskEntry(task));
    }
    if (!entries.empty())
        pushes.push_back(WireMessage{0, 0.0, kTaskPush, kTaskModule, JsonCompact(entries)});
}

}  // namespace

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

void OfferFirstTasks(SimPlayer& player, const GameRules& rules) {
    for (char kind : {'M', 'B'}) {
        const std::vector<std::string>& ids = rules.TasksOfKind(kind);
        if (!ids.empty()) player.offeredTasks.push_back(ids.front());
    }
    const std::vector<std::string>& daily = rules.TasksOfKind('E');
    for (size_t i = 0; i < daily.size() && i < kDailyTasks; ++i)
        player.offeredTasks.push_back(daily[i]);
}

}  // namespace wz3::sim
