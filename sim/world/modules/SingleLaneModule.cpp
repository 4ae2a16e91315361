// Module 35: the single-lane defence ("一夫当关"), one run a game day on a
// stage of "guard.GuardConf". Requests of a logged-in player:
//   "35_1"                      -> {"code":0,"content":{"order":bool,"best":{stage:wave}}};
//                                  "order": some stage has waves an earlier run cleared
//   "35_2" {"guardId":"1","isPass":bool}
//                               -> the run's state, started on the day's first call:
//                                  {"code":0,"content":{"hpVo":{"hp","hpMax"},"dead":bool,
//                                  "progress":{"wave","revivalTimes","remainMonsters":
//                                  [{"id","name"}]},"rewards":[silver] (waves skipped)}};
//                                  -1 for a stage the game data lacks
//   "35_3" "G001"               -> buy a buff for silver: {"code":0,"content":{"buffId",
//                                  "cost":[silver]}}; "G001" heals fully; -105 without the
//                                  silver, -1 for an id the game data lacks
//   "35_5"                      -> revive with full hit points, three times a run:
//                                  {"code":0,"content":{"progress":{"revivalTimes"},"hpVo"}};
//                                  -3 past the third or when alive
//   "35_12" "300001"            -> choose the next monster of the wave: {"code":0}; -1 for
//                                  one not standing
//   "35_6"                      -> fight it: {"code":0,"content":{"battleResult":{"name":
//                                  "ATTACKER"|"DEFENDER"},"hpVo","progress","coolTime":
//                                  {"time"},"rewardResults":[silver] (won)}}; -16 while
//                                  the last fight cools down, -5 when dead or done
//   "35_10" {"idx":-1}          -> turn the reward card once every wave is beaten:
//                                  {"code":0,"content":{"costAndRewad":{"costs":[],
//                                  "rewards":[silver, item]}}}; -1 before that or twice
//   "35_8"                      -> leave: {"code":0}
// A wave holds two monsters of "fight.Enemy", every fifth one a single
// stronger one. Each fight costs the player a share of its hit points that
// grows with the wave; a fight it cannot afford is lost and leaves it dead.

#include <algorithm>
#include <cstdlib>

#include "gamedata-gen/GameDataGenerator.h"
#include "protocol/Json.h"
#include "world/PlayerGains.h"
#include "world/RewardDay.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {

constexpr int32_t kModule = 35;
constexpr int32_t kStageState = 1;
constexpr int32_t kChallenge = 2;
constexpr int32_t kBuff = 3;
constexpr int32_t kRevive = 5;
constexpr int32_t kFight = 6;
constexpr int32_t kCard = 10;
constexpr int32_t kLeave = 8;
constexpr int32_t kChoose = 12;

constexpr int32_t kRefused = -1;
constexpr int32_t kNoRevive = -3;
constexpr int32_t kCannotFight = -5;
constexpr int32_t kCoolingDown = -16;
constexpr int32_t kNoSilver = -105;

constexpr int32_t kMaxRevives = 3;
constexpr int32_t kBossEvery = 5;
constexpr int64_t kCoolMs = 1000;
constexpr int64_t kBuffSilver = 1000;
constexpr int64_t kSilverPerWave = 100;
constexpr int64_t kHpPerLevel = 200;
constexpr std::string_view kHealBuff = "G001";

std::string TextOf(const Json::Value& v) {
    return v.isString() ? v.asString() : (v.isNumeric() ? std::to_string(AsInt64(v)) : "");
}

// The monsters of `wave` on stage `guardId`: rows of "fight.Enemy" picked by
// stage and wave, so that a wave is the same for everyone.
std::vector<std::string> WaveMonsters(const GameRules& rules, const std::string& guardId,
                                      int32_t wave) {
    std::vector<std::string> monsters;
    const std::vector<EnemyRule>& enemies = rules.Enemies();
    if (enemies.empty()) return monsters;
    const size_t count = wave % kBossEvery == 0 ? 1 : 2;
    const size_t stage = size_t(std::atoi(guardId.c_str()));
    for (size_t i = 0; i < count; ++i)
        monsters.push_back(enemies[(stage * 37 + size_t(wave) * 7 + i * 3) % enemies.size()].id);
    return monsters;
}

std::string EnemyName(const GameRules& rules, const std::string& id) {
    for (const EnemyRule& enemy : rules.Enemies()) {
        if (enemy.id == id) return enemy.name;
    }
    return {};
}

Json::Value Progress(const GameRules& rules, const SimGuardRun& run) {
    Json::Value progress(Json::objectValue);
    progress["wave"] = run.wave;
    progress["revivalTimes"] = run.revivals;
    progress["remainMonsters"] = Json::Value(Json::arrayValue);
    for (const std::string& id : run.remaining) {
        Json::Value monster(Json::objectValue);
        monster["id"] = id;
        monster["name"] = EnemyName(rules, id);
        progress["remainMonsters"].append(monster);
    }
    return progress;
}

Json::Value State(const GameRules& rules, const SimGuardRun& run) {
    Json::Value content(Json::objectValue);
    content["hpVo"]["hp"] = Json::Int64(run.hp);
    content["hpVo"]["hpMax"] = Json::Int64(run.hpMax);
    content["dead"] = run.dead;
    content["progress"] = Progress(rules, run);
    return content;
}

void EnterWave(const GameRules& rules, SimGuardRun& run, int32_t wave) {
    run.wave = std::min(wave, run.waves);
    run.finished = wave > run.waves;
    run.remaining = run.finished ? std::vector<std::string>{}
                                 : WaveMonsters(rules, run.guardId, run.wave);
    run.chosen.clear();
}

// The day's run begins on its first challenge, skipping the waves an earlier
// run cleared when asked to, with silver for each of them.
void BeginRun(SimWorld& world, SimPlayer& player, const GuardRule& guard, bool skip,
              Json::Value& content) {
    SimGuardRun& run = player.guard;
    run = SimGuardRun{};
    run.day = LocalDay(world.clock());
    run.guardId = guard.id;
    run.waves = guard.waves;
    run.hpMax = run.hp = kHpPerLevel * std::max(1, player.level);
    const int32_t best = skip ? std::min(player.guardBest[guard.id], guard.waves) : 0;
    EnterWave(world.rules(), run, best + 1);
    content = State(world.rules(), run);
    if (best > 0) content["rewards"].append(ChangeSilver(player, kSilverPerWave * best));
}

void Challenge(SimWorld& world, SimPlayer& player, const std::string& body, PlayerChange& out) {
    const Json::Value request = ParseJson(body);
    const GuardRule* guard = world.rules().Guard(TextOf(request["guardId"]));
    if (!guard) return Refuse(out, kRefused);
    Json::Value content;
    if (player.guard.day != LocalDay(world.clock()) || player.guard.guardId != guard->id) {
        BeginRun(world, player, *guard, request["isPass"].isBool() && request["isPass"].asBool(),
                 content);
    } else {
        content = State(world.rules(), player.guard);
    }
    Answer(out, content);
}

void BuyBuff(SimWorld& world, SimPlayer& player, const std::string& body, PlayerChange& out) {
    const std::string buffId = TextOf(ParseJson(body));
    const std::vector<std::string>& known = world.rules().BuffIds();
    if (std::find(known.begin(), known.end(), buffId) == known.end()) return Refuse(out, kRefused);
    if (player.wallet.copper < kBuffSilver) return Refuse(out, kNoSilver);
    SimGuardRun& run = player.guard;
    if (buffId == kHealBuff) {
        run.hp = run.hpMax;
    } else {
        run.buffs.insert(buffId);
    }
    Json::Value content(Json::objectValue);
    content["buffId"] = buffId;
    content["cost"].append(ChangeSilver(player, -kBuffSilver));
    Answer(out, content);
}

void Revive(SimWorld& world, SimPlayer& player, PlayerChange& out) {
    SimGuardRun& run = player.guard;
    if (!run.dead || run.revivals >= kMaxRevives) return Refuse(out, kNoRevive);
    ++run.revivals;
    run.dead = false;
    run.hp = run.hpMax;
    Answer(out, State(world.rules(), run));
}

void Choose(SimGuardRun& run, const std::string& body, PlayerChange& out) {
    const std::string id = TextOf(ParseJson(body));
    if (std::find(run.remaining.begin(), run.remaining.end(), id) == run.remaining.end())
        return Refuse(out, kRefused);
    run.chosen = id;
    out.reply = CodeReply(0);
}

// What a fight against the wave's monster costs: a share of the hit points
// that grows with the wave, doubled for a boss and cut by a bought defence.
int64_t FightDamage(const SimGuardRun& run) {
    int64_t damage = run.hpMax * (15 + 3 * int64_t(run.wave)) / 100;
    if (run.wave % kBossEvery == 0) damage *= 2;
    if (run.buffs.count("G009")) damage = damage * 7 / 10;
    return std::max<int64_t>(1, damage);
}

void Fight(SimWorld& world, SimPlayer& player, PlayerChange& out) {
    SimGuardRun& run = player.guard;
    const int64_t now = world.clock().NowMs();
    if (run.dead || run.finished || run.remaining.empty()) return Refuse(out, kCannotFight);
    if (now < run.coolUntilMs) return Refuse(out, kCoolingDown);
    const std::string target = run.chosen.empty() ? run.remaining.front() : run.chosen;
    const int64_t damage = FightDamage(run);
    const bool won = damage < run.hp;
    Json::Value rewards(Json::arrayValue);
    if (won) {
        run.hp -= damage;
        std::erase(run.remaining, target);
        run.chosen.clear();
        rewards.append(ChangeSilver(player, kSilverPerWave / 2 * run.wave));
        if (run.remaining.empty()) {
            int32_t& best = player.guardBest[run.guardId];
            best = std::max(best, run.wave);
            EnterWave(world.rules(), run, run.wave + 1);
        }
    } else {
        run.hp = 0;
        run.dead = true;
    }
    run.coolUntilMs = now + kCoolMs;
    Json::Value content = State(world.rules(), run);
    content["battleResult"]["name"] = won ? "ATTACKER" : "DEFENDER";
    content["coolTime"]["time"] = Json::Int64(run.coolUntilMs);
    if (won) content["rewardResults"] = rewards;
    Answer(out, content);
}

void TurnCard(SimWorld& world, SimPlayer& player, PlayerChange& out) {
    SimGuardRun& run = player.guard;
    if (!run.finished || run.cardTurned) return Refuse(out, kRefused);
    run.cardTurned = true;
    Json::Value content(Json::objectValue);
    Json::Value& card = content["costAndRewad"];
    card["costs"] = Json::Value(Json::arrayValue);
    card["rewards"].append(ChangeSilver(player, kSilverPerWave * run.waves));
    card["rewards"].append(GainItem(player, world.rules(), std::string(datagen::known::kDewItem), 1));
    Answer(out, content);
}

Json::Value StageState(const SimPlayer& player) {
    Json::Value content(Json::objectValue);
    bool order = false;
    content["best"] = Json::Value(Json::objectValue);
    for (const auto& [guard, wave] : player.guardBest) {
        content["best"][guard] = wave;
        order |= wave > 0;
    }
    content["order"] = order;
    return content;
}

}  // namespace

void RegisterSingleLaneModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        ChangePlayer(world, request, replier, [&](SimAccount& account, PlayerChange& out) {
            SimPlayer& player = account.player;
            switch (request.action) {
                case kStageState:
                    return Answer(out, StageState(player));
                case kChallenge:
                    return Challenge(world, player, request.body, out);
                case kBuff:
                    return BuyBuff(world, player, request.body, out);
                case kRevive:
                    return Revive(world, player, out);
                case kChoose:
                    return Choose(player.guard, request.body, out);
                case kFight:
                    return Fight(world, player, out);
                case kCard:
                    return TurnCard(world, player, out);
                case kLeave:
                    out.reply = CodeReply(0);
                    return;
                default:
                    return Refuse(out, kRefused);
            }
        });
    });
}

}  // namespace wz3::sim
