// Module 65: the unrivalled campaign ("三国无双"), a gauntlet of 30
// opponents a game day: soldiers of "fight.Enemy" and generals, the leaders
// of "hero.BaseHero". Requests of a logged-in player:
//   "65_1"            -> the day's status, begun on its first call:
//                        {"code":0,"content":{"monsters":[{"id","name","armsType":{"name"}}],
//                        "hpVo":{"hp","hpMax"},"killHero","killSoldier","skillValue",
//                        "inspireLevel","revivalCount"}}
//   "65_9" "id"       -> select an opponent: {"code":0,"content":{"attackerList":rows,
//                        "defenserList":rows}}, three rows of [{"id","model"}] each: the
//                        player's lineup and the opponent's; -1 for one not listed
//   "65_8" {"source":0,"target":1}
//                     -> exchange two rows of the player's lineup: {"code":0}; -1 outside 0..2
//   "65_2" "id"       -> fight it: the status with "rewards":[silver] when won; a lost
//                        fight leaves hp 0; -1 for one not listed, -5 while dead
//   "65_3"            -> revive with full hit points, once a day: the status; -3 when alive
//                        or revived already
//   "65_4" {"type":{"name":"SLIVER","ordinal":0}}
//                     -> inspire for silver: {"code":0,"content":{"inspireLevel",
//                        "costResult":[silver]}}; every third try takes the silver and
//                        raises nothing; -105 without the silver, -2 at level 10
//   "65_5"            -> unleash the full gauge: the first three soldiers fall,
//                        {"code":0,"content":{"rewards":[silver]}}; -2 below 100
// A fight costs the player a share of its hit points, more against a general
// and less for each level of inspiration; a fight it cannot afford is lost.
// Every kill fills the gauge.

#include <algorithm>
#include <functional>

#include "protocol/Json.h"
#include "world/PlayerGains.h"
#include "world/RewardDay.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {

constexpr int32_t kModule = 65;
constexpr int32_t kStatus = 1;
constexpr int32_t kFight = 2;
constexpr int32_t kRevive = 3;
constexpr int32_t kInspire = 4;
constexpr int32_t kUnleash = 5;
constexpr int32_t kExchange = 8;
constexpr int32_t kSelect = 9;

constexpr int32_t kRefused = -1;
constexpr int32_t kNotNow = -2;
constexpr int32_t kNoRevive = -3;
constexpr int32_t kDead = -5;
constexpr int32_t kNoSilver = -105;

constexpr int kRivals = 30;
constexpr int kGeneralEvery = 4;  // every fourth opponent is a general
constexpr int32_t kMaxInspire = 10;
constexpr int64_t kInspireSilver = 2000;
constexpr int32_t kFullGauge = 100;
constexpr int32_t kSoldierGauge = 35;
constexpr int32_t kGeneralGauge = 50;
constexpr int kUnleashFells = 3;
constexpr int64_t kWinSilver = 200;
constexpr int64_t kUnleashSilver = 500;
constexpr int64_t kHpPerLevel = 300;

std::string IdText(const std::string& body) {
    const Json::Value v = ParseJson(body);
    return v.isString() ? v.asString() : (v.isNumeric() ? std::to_string(AsInt64(v)) : "");
}

std::vector<SimRival> MakeRivals(const GameRules& rules) {
    std::vector<const HeroRule*> leaders;
    for (const HeroRule& hero : rules.Heroes()) {
        if (hero.profession.starts_with("MAJOR_")) leaders.push_back(&hero);
    }
    std::vector<SimRival> rivals;
    const std::vector<EnemyRule>& enemies = rules.Enemies();
    for (int i = 0; i < kRivals; ++i) {
        const bool general = i % kGeneralEvery == kGeneralEvery - 1 && !leaders.empty();
        if (general) {
            const HeroRule& hero = *leaders[size_t(i) % leaders.size()];
            rivals.push_back({"g" + std::to_string(i + 1), hero.name, false,
                              hero.profession == "MAJOR_ATTACK" ? "CAVALRY" : "SHIELD",
                              hero.model});
        } else if (!enemies.empty()) {
            const EnemyRule& enemy = enemies[size_t(i * 5) % enemies.size()];
            rivals.push_back({"s" + std::to_string(i + 1), enemy.name, true, "SOLDIER", ""});
        }
    }
    return rivals;
}

SimUnrivalled& Today(SimWorld& world, SimPlayer& player) {
    SimUnrivalled& run = player.unrivalled;
    const int64_t day = LocalDay(world.clock());
    if (run.day != day) {
        run = SimUnrivalled{};
        run.day = day;
        run.rivals = MakeRivals(world.rules());
        run.hp = run.hpMax = kHpPerLevel * std::max(1, player.level);
    }
    return run;
}

Json::Value Status(const SimUnrivalled& run) {
    Json::Value content(Json::objectValue);
    content["monsters"] = Json::Value(Json::arrayValue);
    for (const SimRival& rival : run.rivals) {
        Json::Value monster(Json::objectValue);
        monster["id"] = rival.id;
        monster["name"] = rival.name;
        monster["armsType"]["name"] = rival.arms;
        content["monsters"].append(monster);
    }
    content["hpVo"]["hp"] = Json::Int64(run.hp);
    content["hpVo"]["hpMax"] = Json::Int64(run.hpMax);
    content["killHero"] = run.killHero;
    content["killSoldier"] = run.killSoldier;
    content["skillValue"] = run.skillValue;
    content["inspireLevel"] = run.inspireLevel;
    content["revivalCount"] = run.revivalCount;
    return content;
}

SimRival* FindRival(SimUnrivalled& run, const std::string& id) {
    for (SimRival& rival : run.rivals) {
        if (rival.id == id) return &rival;
    }
    return nullptr;
}

// The player's lineup as three rows of heroes, in the order the exchanges left.
Json::Value OwnRows(const GameRules& rules, const SimPlayer& player, const SimUnrivalled& run) {
    Json::Value rows(Json::arrayValue);
    for (int row : run.order) {
        Json::Value heroes(Json::arrayValue);
        for (int column = 0; column < 2; ++column) {
            const std::string point = std::to_string(row) + "," + std::to_string(column);
            for (const SimHero& hero : player.heroes) {
                if (hero.point != point) continue;
                const HeroRule* rule = rules.Hero(std::to_string(hero.baseId));
                Json::Value h(Json::objectValue);
                h["id"] = Json::Int64(hero.id);
                h["model"] = rule ? rule->model : "";
                heroes.append(h);
            }
        }
        rows.append(heroes);
    }
    return rows;
}

// The opponent's three rows: the general itself at the front and leaders of
// the game data behind, or for a soldier's troop three of its kind.
Json::Value RivalRows(const GameRules& rules, const SimRival& rival) {
    std::vector<const HeroRule*> leaders;
    for (const HeroRule& hero : rules.Heroes()) {
        if (hero.profession.starts_with("MAJOR_")) leaders.push_back(&hero);
    }
    Json::Value rows(Json::arrayValue);
    for (size_t row = 0; row < 3; ++row) {
        Json::Value h(Json::objectValue);
        h["id"] = rival.id + "-" + std::to_string(row);
        if (row == 0 && !rival.soldier) {
            h["model"] = rival.model;
        } else if (!leaders.empty()) {
            h["model"] = leaders[(std::hash<std::string>{}(rival.id) + row) % leaders.size()]->model;
        }
        rows.append(Json::Value(Json::arrayValue)).append(h);
    }
    return rows;
}

void Select(SimWorld& world, SimPlayer& player, SimUnrivalled& run, const std::string& body,
            PlayerChange& out) {
    const SimRival* rival = FindRival(run, IdText(body));
    if (!rival) return Refuse(out, kRefused);
    run.selected = rival->id;
    Json::Value content(Json::objectValue);
    content["attackerList"] = OwnRows(world.rules(), player, run);
    content["defenserList"] = RivalRows(world.rules(), *rival);
    Answer(out, content);
}

void Exchange(SimUnrivalled& run, const std::string& body, PlayerChange& out) {
    const Json::Value request = ParseJson(body);
    const int source = AsInt(request["source"]);
    const int target = AsInt(request["target"]);
    if (source < 0 || source > 2 || target < 0 || target > 2) return Refuse(out, kRefused);
    std::swap(run.order[size_t(source)], run.order[size_t(target)]);
    out.reply = CodeReply(0);
}

// What a fight costs: a share of the hit points, more against a general,
// less for each level of inspiration.
int64_t FightDamage(const SimUnrivalled& run, const SimRival& rival) {
    const int64_t percent = (rival.soldier ? 40 : 55) - 5 * int64_t(run.inspireLevel);
    return std::max<int64_t>(1, run.hpMax * std::max<int64_t>(5, percent) / 100);
}

// `id` is a copy: the rival it names goes from the list here.
void Kill(SimUnrivalled& run, std::string id) {
    const SimRival* rival = FindRival(run, id);
    if (!rival) return;
    if (rival->soldier) {
        ++run.killSoldier;
        run.skillValue = std::min(kFullGauge, run.skillValue + kSoldierGauge);
    } else {
        ++run.killHero;
        run.skillValue = std::min(kFullGauge, run.skillValue + kGeneralGauge);
    }
    std::erase_if(run.rivals, [&](const SimRival& r) { return r.id == id; });
}

void Fight(SimPlayer& player, SimUnrivalled& run, const std::string& body, PlayerChange& out) {
    const SimRival* rival = FindRival(run, IdText(body));
    if (!rival) return Refuse(out, kRefused);
    if (run.hp <= 0) return Refuse(out, kDead);
    const int64_t damage = FightDamage(run, *rival);
    Json::Value rewards(Json::arrayValue);
    if (damage < run.hp) {
        run.hp -= damage;
        Kill(run, rival->id);
        rewards.append(ChangeSilver(player, kWinSilver));
    } else {
        run.hp = 0;
    }
    Json::Value content = Status(run);
    if (!rewards.empty()) content["rewards"] = rewards;
    Answer(out, content);
}

void Revive(SimUnrivalled& run, PlayerChange& out) {
    if (run.hp > 0 || run.revivalCount > 0) return Refuse(out, kNoRevive);
    ++run.revivalCount;
    run.hp = run.hpMax;
    Answer(out, Status(run));
}

void Inspire(SimPlayer& player, SimUnrivalled& run, PlayerChange& out) {
    if (run.inspireLevel >= kMaxInspire) return Refuse(out, kNotNow);
    const int64_t cost = kInspireSilver * (run.inspireLevel + 1);
    if (player.wallet.copper < cost) return Refuse(out, kNoSilver);
    Json::Value content(Json::objectValue);
    content["costResult"].append(ChangeSilver(player, -cost));
    if (++run.inspireTries % 3 != 0) ++run.inspireLevel;
    content["inspireLevel"] = run.inspireLevel;
    Answer(out, content);
}

void Unleash(SimPlayer& player, SimUnrivalled& run, PlayerChange& out) {
    if (run.skillValue < kFullGauge) return Refuse(out, kNotNow);
    std::vector<std::string> fallen;
    for (const SimRival& rival : run.rivals) {
        if (rival.soldier && fallen.size() < size_t(kUnleashFells)) fallen.push_back(rival.id);
    }
    for (const std::string& id : fallen) Kill(run, id);
    run.skillValue = 0;
    Json::Value content(Json::objectValue);
    content["rewards"].append(ChangeSilver(player, kUnleashSilver));
    Answer(out, content);
}

}  // namespace

void RegisterUnrivalledModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        ChangePlayer(world, request, replier, [&](SimAccount& account, PlayerChange& out) {
            SimPlayer& player = account.player;
            SimUnrivalled& run = Today(world, player);
            switch (request.action) {
                case kStatus:
                    return Answer(out, Status(run));
                case kSelect:
                    return Select(world, player, run, request.body, out);
                case kExchange:
                    return Exchange(run, request.body, out);
                case kFight:
                    return Fight(player, run, request.body, out);
                case kRevive:
                    return Revive(run, out);
                case kInspire:
                    return Inspire(player, run, out);
                case kUnleash:
                    return Unleash(player, run, out);
                default:
                    return Refuse(out, kRefused);
            }
        });
    });
}

}  // namespace wz3::sim
