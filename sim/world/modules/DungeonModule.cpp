// Module 22: dungeons. Requests of a logged-in player:
//   "22_1"  -> the dungeon state: {"code":0,"battles":{cleared ids},"enterId":id while inside}
//   "22_2"  {"battleId"} -> enter: 5 stamina, {"code":0,"content":{"battleId","mapId",
//              "remains":[point ids]}}; -2 while another dungeon is not cleared, -3 without
//              stamina, -1 for an unknown dungeon. Entering the dungeon one is inside
//              again gives its standing points.
//   "22_5"  {"point"} -> a fight: {"code":0,"content":{"success","position","clears",
//              "reports","rewards","finished","finishRewards"}}; -9 before the pause
//              after the last fight has passed, -1 outside a dungeon or for a point
//              not standing (the boss only when it stands alone)
//   "22_6"  {"idx":-1} -> hand in a clearance: {"code":0,"content":{"costAndRewad":
//              {"rewards":[card items]}}}; -1 with none to hand in
//   "22_8"  -> leave the dungeon: {"code":0}
//   "22_21" {"battleId","count"} -> the game's own auto-battle: stamina for the rounds
//              it can pay, {"code":0,"content":[stamina cost]}
//   "22_22" -> its state: {"code":0,"content":{"battleId","autoChests":[[rewards]...],
//              "cooltime":s to the next round,"remain":rounds left}}; -1 when none runs
//   "22_23" -> stop it: unspent stamina back, {"code":0,"content":{"autoChests",
//              "rewards":[stamina]}}; -1 when none runs
// A point that is a rare enemy beats the player the first time; every other
// fight is won, unless the control port asked for a losing streak. Each won point gives experience
// and silver, a cleared dungeon silver and, handed in, its cards; clearing it completes its dungeon
// tasks.

#include <algorithm>

#include "protocol/Json.h"
#include "world/PlayerGains.h"
#include "world/SimWorld.h"
#include "world/TaskProgress.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {

constexpr int32_t kModule = 22;
constexpr int32_t kState = 1;
constexpr int32_t kEnter = 2;
constexpr int32_t kFight = 5;
constexpr int32_t kHandIn = 6;
constexpr int32_t kLeave = 8;
constexpr int32_t kAutoStart = 21;
constexpr int32_t kAutoState = 22;
constexpr int32_t kAutoStop = 23;

constexpr int32_t kRefused = -1;
constexpr int32_t kNotCleared = -2;
constexpr int32_t kNoStamina = -3;
constexpr int32_t kBusy = -9;

std::string Member(const std::string& body, const char* name) {
    const Json::Value v = ParseJson(body);
    if (!v.isObject()) return {};
    const Json::Value& m = v[name];
    if (m.isString()) return m.asString();
    if (m.isIntegral()) return std::to_string(m.asInt64());
    return {};
}

// A battle report with `actions` actions, as the game writes it: JSON text
// with escaped quotes.
std::string Report(int32_t actions) {
    Json::Value report(Json::objectValue);
    Json::Value round(Json::objectValue);
    round["actions"] = Json::Value(Json::arrayValue);
    for (int32_t i = 0; i < actions; ++i) {
        Json::Value action(Json::objectValue);
        action["skill"] = 0;
        action["damage"] = 100 + i;
        round["actions"].append(action);
    }
    report["rounds"].append(round);
    std::string text = JsonCompact(report);
    std::string escaped;
    for (char c : text) {
        if (c == '"') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

int64_t PointSilver(const BattleRule& battle) {
    return 50 + int64_t(battle.level) * 10;
}
int64_t PointExp(const BattleRule& battle) {
    return 20 + int64_t(battle.level) * 5;
}
int64_t ClearSilver(const BattleRule& battle) {
    return 300 + int64_t(battle.level) * 50;
}

Json::Value Remains(const SimDungeonRun& run) {
    Json::Value remains(Json::arrayValue);
    for (const std::string& id : run.remains) remains.append(id);
    return remains;
}

void State(SimPlayer& player, PlayerChange& out) {
    Json::Value reply(Json::objectValue);
    reply["code"] = 0;
    reply["battles"] = Json::Value(Json::objectValue);
    for (const std::string& id : player.clearedBattles) reply["battles"][id] = 1;
    if (player.dungeon && !player.dungeon->cleared) reply["enterId"] = player.dungeon->battleId;
    out.reply = JsonCompact(reply);
}

void Enter(SimWorld& world, SimPlayer& player, const std::string& body, PlayerChange& out) {
    const std::string id = Member(body, "battleId");
    const BattleRule* battle = world.rules().Battle(id);
    if (!battle) return Refuse(out, kRefused);
    if (player.dungeon && !player.dungeon->cleared && player.dungeon->battleId != id)
        return Refuse(out, kNotCleared);
    if (!player.dungeon || player.dungeon->battleId != id || player.dungeon->cleared) {
        if (player.stamina < battle->stamina) return Refuse(out, kNoStamina);
        player.stamina -= battle->stamina;
        SimDungeonRun run;
        run.battleId = id;
        for (const BattlePointRule& point : battle->points) run.remains.push_back(point.id);
        player.dungeon = run;
    }
    Json::Value content(Json::objectValue);
    content["battleId"] = id;
    content["mapId"] = battle->mapId;
    content["remains"] = Remains(*player.dungeon);
    Answer(out, content);
}

void Fight(SimWorld& world, SimPlayer& player, const std::string& body, PlayerChange& out) {
    if (!player.dungeon || player.dungeon->cleared) return Refuse(out, kRefused);
    // The pause after a battle holds for any fight.
    const int64_t now = world.clock().NowMs();
    if (now < player.nextFightMs) return Refuse(out, kBusy);
    SimDungeonRun& run = *player.dungeon;
    const BattleRule* battle = world.rules().Battle(run.battleId);
    const std::string pointId = Member(body, "point");
    auto standing = std::find(run.remains.begin(), run.remains.end(), pointId);
    const BattlePointRule* point = nullptr;
    for (const BattlePointRule& p : battle->points) {
        if (p.id == pointId) point = &p;
    }
    if (standing == run.remains.end() || !point) return Refuse(out, kRefused);
    if (point->Boss() && run.remains.size() > 1) return Refuse(out, kRefused);

    const WorldPace pace = world.pace();
    player.nextFightMs = now + int64_t(pace.fightActions) * world.rules().ActionTimeMs();
    Json::Value content(Json::objectValue);
    content["position"] = pointId;
    content["reports"].append(Report(pace.fightActions));
    bool won = !(point->enemyKind == "RARE" && run.lostOnce.insert(pointId).second);
    if (player.loseFights > 0) {
        --player.loseFights;
        won = false;
    }
    content["success"] = won;
    content["clears"] = Json::Value(Json::arrayValue);
    if (!won) {
        content["finished"] = false;
        return Answer(out, content);
    }
    run.remains.erase(standing);
    content["clears"].append(pointId);
    Json::Value& rewards = content["rewards"];
    rewards = Json::Value(Json::arrayValue);
    rewards.append(GainExp(player, world.rules(), PointExp(*battle)));
    rewards.append(ChangeSilver(player, PointSilver(*battle)));
    if (point->type == "EVENT" && !world.rules().BuffIds().empty())
        content["addUserBuffs"].append(world.rules().BuffIds().front());
    content["finished"] = run.remains.empty();
    if (run.remains.empty()) {
        run.cleared = true;
        player.clearedBattles.insert(run.battleId);
        content["finishRewards"].append(ChangeSilver(player, ClearSilver(*battle)));
        DungeonCleared(player, world.rules(), run.battleId, out.pushes);
    }
    Answer(out, content);
}

void HandIn(SimWorld& world, SimPlayer& player, PlayerChange& out) {
    if (!player.dungeon || !player.dungeon->cleared) return Refuse(out, kRefused);
    const BattleRule* battle = world.rules().Battle(player.dungeon->battleId);
    Json::Value content(Json::objectValue);
    Json::Value& rewards = content["costAndRewad"]["rewards"];
    rewards = Json::Value(Json::arrayValue);
    if (battle && !battle->cards.empty()) {
        // One card of the dungeon's, in turn with the clearances.
        const auto& [itemId, amount] =
            battle->cards[player.clearedBattles.size() % battle->cards.size()];
        rewards.append(GainItem(player, world.rules(), itemId, std::max(1, amount)));
    }
    player.dungeon.reset();
    Answer(out, content);
}

// The rounds of the auto-battle that have ended by now and not yet been
// handed out: each clears the dungeon once and gives its chest.
Json::Value DeliverRounds(SimWorld& world, SimPlayer& player, std::vector<WireMessage>& pushes) {
    SimAutoBattle& autoBattle = *player.autoBattle;
    const BattleRule* battle = world.rules().Battle(autoBattle.battleId);
    const int64_t roundMs = int64_t(std::max(1, world.pace().autoRoundSeconds)) * 1000;
    const int64_t elapsed = world.clock().NowMs() - autoBattle.startMs;
    const int32_t ended =
        int32_t(std::min<int64_t>(autoBattle.rounds, std::max<int64_t>(0, elapsed / roundMs)));
    Json::Value chests(Json::arrayValue);
    for (; autoBattle.delivered < ended; ++autoBattle.delivered) {
        Json::Value chest(Json::arrayValue);
        chest.append(GainExp(player, world.rules(), PointExp(*battle) * 3));
        chest.append(ChangeSilver(player, ClearSilver(*battle)));
        chests.append(chest);
        player.clearedBattles.insert(autoBattle.battleId);
        DungeonCleared(player, world.rules(), autoBattle.battleId, pushes);
    }
    return chests;
}

void AutoStart(SimWorld& world, SimPlayer& player, const std::string& body, PlayerChange& out) {
    const std::string id = Member(body, "battleId");
    const BattleRule* battle = world.rules().Battle(id);
    const Json::Value parsed = ParseJson(body);
    const int32_t asked = parsed.isObject() ? AsInt(parsed["count"]) : 0;
    if (!battle || asked < 1 || player.autoBattle) return Refuse(out, kRefused);
    const int32_t rounds = std::min(asked, player.stamina / battle->stamina);
    if (rounds < 1) return Refuse(out, kNoStamina);
    SimAutoBattle autoBattle;
    autoBattle.battleId = id;
    autoBattle.rounds = rounds;
    autoBattle.startMs = world.clock().NowMs();
    autoBattle.paid = rounds * battle->stamina;
    player.autoBattle = autoBattle;
    Json::Value costs(Json::arrayValue);
    costs.append(ChangeStamina(player, -autoBattle.paid));
    Answer(out, costs);
}

void AutoState(SimWorld& world, SimPlayer& player, PlayerChange& out) {
    if (!player.autoBattle) return Refuse(out, kRefused);
    Json::Value content(Json::objectValue);
    content["battleId"] = player.autoBattle->battleId;
    content["autoChests"] = DeliverRounds(world, player, out.pushes);
    const SimAutoBattle& autoBattle = *player.autoBattle;
    const int32_t remain = autoBattle.rounds - autoBattle.delivered;
    content["remain"] = remain;
    if (remain < 1) {
        content["cooltime"] = 0;
        player.autoBattle.reset();
    } else {
        const int64_t roundMs = int64_t(std::max(1, world.pace().autoRoundSeconds)) * 1000;
        const int64_t nextEnd = autoBattle.startMs + int64_t(autoBattle.delivered + 1) * roundMs;
        content["cooltime"] =
            Json::Int64(std::max<int64_t>(1, (nextEnd - world.clock().NowMs() + 999) / 1000));
    }
    Answer(out, content);
}

void AutoStop(SimWorld& world, SimPlayer& player, PlayerChange& out) {
    if (!player.autoBattle) return Refuse(out, kRefused);
    Json::Value content(Json::objectValue);
    content["autoChests"] = DeliverRounds(world, player, out.pushes);
    const BattleRule* battle = world.rules().Battle(player.autoBattle->battleId);
    const int32_t unspent =
        (player.autoBattle->rounds - player.autoBattle->delivered) * (battle ? battle->stamina : 5);
    content["rewards"].append(ChangeStamina(player, unspent));
    player.autoBattle.reset();
    Answer(out, content);
}

}  // namespace

void RegisterDungeonModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        ChangePlayer(world, request, replier, [&](SimAccount& account, PlayerChange& out) {
            SimPlayer& player = account.player;
            switch (request.action) {
                case kState:
                    return State(player, out);
                case kEnter:
                    return Enter(world, player, request.body, out);
                case kFight:
                    return Fight(world, player, request.body, out);
                case kHandIn:
                    return HandIn(world, player, out);
                case kLeave:
                    // A clearance not handed in is given up with the dungeon.
                    player.dungeon.reset();
                    return Refuse(out, 0);
                case kAutoStart:
                    return AutoStart(world, player, request.body, out);
                case kAutoState:
                    return AutoState(world, player, out);
                case kAutoStop:
                    return AutoStop(world, player, out);
                default:
                    return Refuse(out, kRefused);
            }
        });
    });
}

}  // namespace wz3::sim
