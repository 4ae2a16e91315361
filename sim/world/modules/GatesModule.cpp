// Module 50: pass the gates ("闯关"), a dice board whose squares hand out
// pass-the-gates tasks ("F..."), only those the player's drinking and
// strengthening can finish. Requests of a logged-in player:
//   "50_1"  -> roll: {"code":0,"content":{"step":1..6,"goTimes":rolls today,
//              "dailyVo":{"position":square,"taskId":id|null},"task":entry|null,
//              "results":[rewards]|null}}; every third square has no task and gives silver
//              instead. -1 after the day's rolls (nine, one more for each corps member's
//              roll taken up), -2 while a pass-the-gates task is open
//   "50_3"  {"many":bool} -> claim the completed pass-the-gates task: {"code":0,"content":
//              {"finishInfoVo":{"news":currents,"rewardsResult":[...]},"costResults":[gold]}}
//              ("costResults" and three times the rewards with "many"); -1 with none
//              completed, -105 without the gold for "many"
//   "50_4"  -> give up the open pass-the-gates tasks: {"code":0}
//   "50_6"  {"playerId"} -> roll for a member of the own corps: {"code":0,"content":[silver]};
//              the member finds the help among its records (a "50_-1" push of the record
//              {"id","name","state":0} when online). -1 for no member, -3 when helped today
//   "50_7"  {"playerId"} -> take up that member's roll: {"code":0}, one roll more today;
//              -1 without such a record still open
//   "50_9"  -> the members helped today: {"code":0,"content":[ids]}
// A task comes complete to the client as a "9_-1" push (drinks drunk, equipment
// strengthened, or the control port); the client claims it with "50_3".

#include <algorithm>
#include <optional>

#include "protocol/Json.h"
#include "world/CorpsVeterans.h"
#include "world/GatesDay.h"
#include "world/PlayerGains.h"
#include "world/RewardDay.h"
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
constexpr int32_t kHelp = 6;
constexpr int32_t kTakeHelp = 7;
constexpr int32_t kHelpRecords = 9;
constexpr int32_t kHelpPush = -1;
constexpr int32_t kRefused = -1;
constexpr int32_t kTaskOpen = -2;
constexpr int32_t kHelpedToday = -3;
constexpr int32_t kNoGold = -105;

constexpr int32_t kSquares = 36;
constexpr int64_t kSquareSilver = 500;
constexpr int64_t kTaskExp = 200;
constexpr int64_t kManyGold = 20;
constexpr int32_t kManyTimes = 3;
constexpr int64_t kHelpSilver = 100;

bool IsGatesTask(const SimTask& task) {
    return task.id.starts_with("F");
}

Json::Value Currents(const SimPlayer& player) {
    Json::Value news(Json::arrayValue);
    for (const SimTask& task : player.tasks) news.append(TaskEntry(task));
    return news;
}

// The board hands out what drinking or strengthening finishes.
bool OnTheBoard(const GameRules& rules, const std::string& id) {
    const TaskRule* rule = rules.Task(id);
    return rule && (rule->eventType == "10" || rule->eventType == "7");
}

// The next pass-the-gates task of the board in the game data's order, round
// again after the last.
std::string NextGatesTask(SimPlayer& player, const GameRules& rules) {
    const std::vector<std::string>& ids = rules.TasksOfKind('F');
    for (size_t tried = 0; tried < ids.size(); ++tried) {
        const std::string& id = ids[size_t(player.gatesTasks++) % ids.size()];
        if (OnTheBoard(rules, id)) return id;
    }
    return {};
}

void Roll(SimWorld& world, SimPlayer& player, PlayerChange& out) {
    if (player.gatesRolls >= GatesRollsAllowed(player)) return Refuse(out, kRefused);
    if (std::any_of(player.tasks.begin(), player.tasks.end(), IsGatesTask))
        return Refuse(out, kTaskOpen);
    // The dice fall in a fixed turn, so a test knows where the player lands.
    const int32_t step = 1 + ((player.gatesRolls + 1) * 7 + player.gatesPosition * 3) % 6;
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

// A member of the helper's corps, the veterans included, among `everyone`
// (read before the helper's account is held); empty when none.
std::optional<SimHelpRecord> CorpsMember(const std::vector<SimAccount>& everyone,
                                         const SimAccount& helper, int64_t playerId) {
    if (helper.player.corpsId == 0 || playerId == helper.player.id) return std::nullopt;
    for (size_t i = 0; i < std::size(kVeterans); ++i)
        if (VeteranId(helper.player.corpsId, i) == playerId)
            return SimHelpRecord{playerId, kVeterans[i], 0};
    for (const SimAccount& a : everyone)
        if (a.hasRole && a.server == helper.server && a.player.id == playerId &&
            a.player.corpsId == helper.player.corpsId)
            return SimHelpRecord{playerId, a.player.name, 0};
    return std::nullopt;
}

// The helper's side of a roll for a member; the member's record follows
// outside the helper's lock.
void Help(const std::vector<SimAccount>& everyone, SimAccount& helper, int64_t playerId,
          PlayerChange& out) {
    if (!CorpsMember(everyone, helper, playerId)) return Refuse(out, kRefused);
    std::vector<int64_t>& given = helper.player.gatesGiven;
    if (std::find(given.begin(), given.end(), playerId) != given.end())
        return Refuse(out, kHelpedToday);
    given.push_back(playerId);
    Json::Value content(Json::arrayValue);
    content.append(ChangeSilver(helper.player, kHelpSilver));
    Answer(out, content);
}

void TakeHelp(SimPlayer& player, int64_t playerId, PlayerChange& out) {
    for (SimHelpRecord& record : player.gatesAccepts) {
        if (record.id != playerId || record.state != 0) continue;
        record.state = 1;
        return Refuse(out, 0);
    }
    Refuse(out, kRefused);
}

void HelpRecords(const SimPlayer& player, PlayerChange& out) {
    Json::Value content(Json::arrayValue);
    for (int64_t id : player.gatesGiven) content.append(Json::Int64(id));
    Answer(out, content);
}

// The member a roll was made for finds it among its records.
void RecordHelp(SimWorld& world, SimReplier& replier, const SimAccount& helper, int64_t playerId) {
    const int64_t day = LocalDay(world.clock());
    for (const SimAccount& a : world.accounts().OnServer(helper.server)) {
        if (!a.hasRole || a.player.id != playerId) continue;
        const SimHelpRecord record{helper.player.id, helper.player.name, 0};
        world.accounts().Change(a.AccountText(), [&](SimAccount& member) {
            BeginGatesDay(member.player, day);
            member.player.gatesAccepts.push_back(record);
        });
        if (const uint32_t connection = world.accounts().ConnectionOf(a.AccountText()))
            replier.SendTo(connection, WireMessage{0, 0.0, kHelpPush, kModule,
                                                   JsonCompact(HelpRecordJson(record))});
    }
}

int64_t PlayerIdOf(const std::string& body) {
    const Json::Value json = ParseJson(body);
    return json.isObject() ? AsInt64(json["playerId"]) : 0;
}

}  // namespace

void RegisterGatesModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        std::optional<SimAccount> helper;
        const std::vector<SimAccount> everyone =
            request.action == kHelp ? world.accounts().All() : std::vector<SimAccount>();
        ChangePlayer(world, request, replier, [&](SimAccount& account, PlayerChange& out) {
            BeginGatesDay(account.player, LocalDay(world.clock()));
            switch (request.action) {
                case kRoll:
                    return Roll(world, account.player, out);
                case kClaim:
                    return Claim(world, account.player, ParseJson(request.body), out);
                case kAbandon:
                    return Abandon(account.player, out);
                case kHelp:
                    Help(everyone, account, PlayerIdOf(request.body), out);
                    if (out.code == 0) helper = account;
                    return;
                case kTakeHelp:
                    return TakeHelp(account.player, PlayerIdOf(request.body), out);
                case kHelpRecords:
                    return HelpRecords(account.player, out);
                default:
                    return Refuse(out, kRefused);
            }
        });
        if (helper) RecordHelp(world, replier, *helper, PlayerIdOf(request.body));
    });
}

}  // namespace wz3::sim
