// Module 50: pass the gates ("闯关"), a dice board whose squares hand out
// pass-the-gates tasks ("F..."). Requests of a logged-in player:
//   "50_1"  -> roll: {"code":0,"content":{"step":1..6,"goTimes":rolls today,
//              "dailyVo":{"position":square,"taskId":id|null},"task":entry|null,
//              "results":[rewards]|null}}; every third square has no task and gives silver
//              instead. -1 after the day's rolls, -2 while a pass-the-gates task is open
//   "50_3"  {"many":bool} -> claim the completed pass-the-gates task: {"code":0,"content":
//              {"finishInfoVo":{"news":currents,"rewardsResult":[...]},"costResults":[gold]}}
//              ("costResults" and three times the rewards with "many"); -1 with none
//              completed, -105 without the gold for "many"
//   "50_4"  -> give up the open pass-the-gates tasks: {"code":0}
// A task comes complete to the client as a "9_-1" push (drinks drunk, a dungeon
// cleared, or the control port); the client claims it with "50_3".

#include <algorithm>

#include "protocol/Json.h"
#include "world/PlayerGains.h"
#include "world/SimWorld.h"
#include "world/TaskProgress.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {

constexpr int32_t kModule = 50;
constexpr int32_t kRoll = 1;
constexpr int32_t kClaim = 3;
constexpr int32_t kAbandon = 4;
constexpr int32_t kRefused = -1;
constexpr int32_t kTaskOpen = -2;
constexpr int32_t kNoGold = -105;

constexpr int32_t kRollsPerDay = 9;
constexpr int32_t kSquares = 36;
constexpr int64_t kSquareSilver = 500;
constexpr int64_t kTaskExp = 200;
constexpr int64_t kManyGold = 20;
constexpr int32_t kManyTimes = 3;
constexpr int64_t kDayMs = 24 * 3600 * 1000;

bool IsGatesTask(const SimTask& task) {
    return task.id.starts_with("F");
}

Json::Value Currents(const SimPlayer& player) {
    Json::Value news(Json::arrayValue);
    for (const SimTask& task : player.tasks) news.append(TaskEntry(task));
    return news;
}

// The next pass-the-gates task in the game data's order, round again after the last.
std::string NextGatesTask(SimPlayer& player, const GameRules& rules) {
    const std::vector<std::string>& ids = rules.TasksOfKind('F');
    if (ids.empty()) return {};
    return ids[size_t(player.gatesTasks++) % ids.size()];
}

void Roll(SimWorld& world, SimPlayer& player, PlayerChange& out) {
    const int64_t day = world.clock().NowMs() / kDayMs;
    if (player.gatesDay != day) player.gatesDay = day, player.gatesRolls = 0;
    if (player.gatesRolls >= kRollsPerDay) return Refuse(out, kRefused);
    if (std::any_of(player.tasks.begin(), player.tasks.end(), IsGatesTask))
        return Refuse(out, kTaskOpen);
    // The dice fall in a fixed turn, so a test knows where the player lands.
    const int32_t step = 1 + (player.gatesRolls * 5 + player.gatesPosition) % 6;
    ++player.gatesRolls;
    player.gatesPosition = (player.gatesPosition + step) % kSquares;
    Json::Value content(Json::objectValue);
    content["step"] = step;
    content["goTimes"] = player.gatesRolls;
    content["dailyVo"]["position"] = player.gatesPosition;
    content["dailyVo"]["taskId"] = Json::Value();
    content["task"] = Json::Value();
    content["results"] = Json::Value();
    const TaskRule* rule = nullptr;
    if (player.gatesPosition % 3 != 0)
        rule = world.rules().Task(NextGatesTask(player, world.rules()));
    if (rule) {
        player.tasks.push_back(StartedTask(*rule));
        content["dailyVo"]["taskId"] = rule->id;
        content["task"] = TaskEntry(player.tasks.back());
    } else {
        content["results"].append(ChangeSilver(player, kSquareSilver));
    }
    Answer(out, content);
}

void Claim(SimWorld& world, SimPlayer& player, const Json::Value& body, PlayerChange& out) {
    auto task = std::find_if(player.tasks.begin(), player.tasks.end(),
                             [](const SimTask& t) { return IsGatesTask(t) && t.complete; });
    if (task == player.tasks.end()) return Refuse(out, kRefused);
    const bool many = body.isObject() && body["many"].asBool();
    if (many && player.wallet.gold < kManyGold) return Refuse(out, kNoGold);
    const TaskRule* rule = world.rules().Task(task->id);
    player.tasks.erase(task);
    const int32_t times = many ? kManyTimes : 1;
    Json::Value content(Json::objectValue);
    Json::Value& rewards = content["finishInfoVo"]["rewardsResult"];
    rewards = Json::Value(Json::arrayValue);
    rewards.append(GainExp(player, world.rules(), kTaskExp * times));
    if (rule && rule->silver > 0) rewards.append(ChangeSilver(player, rule->silver * times));
    if (many) content["costResults"].append(ChangeGold(player, -kManyGold));
    content["finishInfoVo"]["news"] = Currents(player);
    Answer(out, content);
}

void Abandon(SimPlayer& player, PlayerChange& out) {
    std::erase_if(player.tasks, IsGatesTask);
    Refuse(out, 0);
}

}  // namespace

void RegisterGatesModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        ChangePlayer(world, request, replier, [&](SimAccount& account, PlayerChange& out) {
            switch (request.action) {
                case kRoll:
                    return Roll(world, account.player, out);
                case kClaim:
                    return Claim(world, account.player, ParseJson(request.body), out);
                case kAbandon:
                    return Abandon(account.player, out);
                default:
                    return Refuse(out, kRefused);
            }
        });
    });
}

}  // namespace wz3::sim
