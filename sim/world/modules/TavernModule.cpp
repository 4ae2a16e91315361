// Module 41: the tavern. Requests of a logged-in player:
//   "41_1"           -> enter: {"code":0,"content":{"tavern":{"times":rounds of the open drink}}}
//   "41_2" "level"   -> start a drink at tavern level 1..5, paying its silver:
//                       {"code":0,"content":{"cost":[silver]}}; -3 while a drink is open,
//                       -105 without the silver
//   "41_3"           -> drink one round: {"code":0,"content":{"tavern":{"times":round},
//                       "win":bool,"reward":[silver]}}; a lost round or the third ends the
//                       drink; -1 with no drink open
//   "41_4" "level"   -> one-click: ten drinks at once, {"code":0,"content":{"cost":[silver],
//                       "rewards":[silver]}}; -105 without the silver
//   "41_5" "301"     -> recruit a starter hero (301, 302, 303, 304) for silver:
//                       {"code":0,"content":{"reward":hero entry,"cost":silver entry}};
//                       -1 for another id or a hero the player has, -105 without the silver
// Every drink counts for the drinking tasks ("9_-1" pushes their progress).
// Rounds are won or lost in a fixed turn: of every four rounds drunk the fourth
// is lost, so a series of drinks has both.

#include <algorithm>
#include <cstdlib>

#include "protocol/Json.h"
#include "world/PlayerGains.h"
#include "world/SimWorld.h"
#include "world/TaskProgress.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {

constexpr int32_t kModule = 41;
constexpr int32_t kEnter = 1;
constexpr int32_t kDrink = 2;
constexpr int32_t kRound = 3;
constexpr int32_t kOneClick = 4;
constexpr int32_t kRecruit = 5;
constexpr int32_t kRefused = -1;
constexpr int32_t kDrinkOpen = -3;
constexpr int32_t kNoSilver = -105;
constexpr int32_t kRoundsPerDrink = 3;
constexpr int32_t kDrinksPerClick = 10;
constexpr int64_t kSilverPerLevel = 1000;
constexpr int64_t kRecruitSilver = 1000;

struct Recruit {
    int32_t requestId;
    int32_t baseId;
};
// The heroes the early tasks ask for, by the id the recruit request names.
constexpr Recruit kRecruits[] = {{301, 35}, {302, 36}, {303, 10}, {304, 37}};

int32_t LevelOf(const std::string& body) {
    const Json::Value v = ParseJson(body);
    const int32_t level = v.isString() ? std::atoi(v.asCString()) : AsInt(v);
    return std::clamp(level, 1, 5);
}

int64_t DrinkCost(int32_t level) {
    return kSilverPerLevel * level;
}

// What a round gives: won, the drink's cost back with a third on top; lost,
// a third of it back.
int64_t RoundSilver(int64_t cost, bool won) {
    return won ? cost + cost / 3 : cost / 3;
}

void Drink(SimWorld& world, SimPlayer& player, const std::string& body, PlayerChange& out) {
    if (player.drink.open) return Refuse(out, kDrinkOpen);
    const int32_t level = LevelOf(body);
    const int64_t cost = DrinkCost(level);
    if (player.wallet.copper < cost) return Refuse(out, kNoSilver);
    player.drink = SimDrink{true, level, 0, cost};
    ++player.drinks;
    Drank(player, world.rules(), 1, out.pushes);
    Json::Value content(Json::objectValue);
    content["cost"].append(ChangeSilver(player, -cost));
    Answer(out, content);
}

bool RoundWon(int32_t roundsDrunk) {
    return roundsDrunk % 4 != 0;
}

void Round(SimPlayer& player, int32_t& roundsDrunk, PlayerChange& out) {
    if (!player.drink.open) return Refuse(out, kRefused);
    SimDrink& drink = player.drink;
    ++drink.round;
    const bool won = RoundWon(++roundsDrunk);
    Json::Value content(Json::objectValue);
    content["tavern"]["times"] = drink.round;
    content["win"] = won;
    content["reward"].append(ChangeSilver(player, RoundSilver(drink.cost, won)));
    if (!won || drink.round >= kRoundsPerDrink) drink = SimDrink{};
    Answer(out, content);
}

void OneClick(SimWorld& world, SimPlayer& player, const std::string& body, int32_t& roundsDrunk,
              PlayerChange& out) {
    const int64_t cost = DrinkCost(LevelOf(body)) * kDrinksPerClick;
    if (player.wallet.copper < cost) return Refuse(out, kNoSilver);
    player.drinks += kDrinksPerClick;
    Drank(player, world.rules(), kDrinksPerClick, out.pushes);
    int64_t gained = 0;
    for (int drink = 0; drink < kDrinksPerClick; ++drink) {
        for (int round = 0; round < kRoundsPerDrink; ++round) {
            const bool won = RoundWon(++roundsDrunk);
            gained += RoundSilver(cost / kDrinksPerClick, won) / kRoundsPerDrink;
            if (!won) break;
        }
    }
    Json::Value content(Json::objectValue);
    content["cost"].append(ChangeSilver(player, -cost));
    content["rewards"].append(ChangeSilver(player, gained));
    Answer(out, content);
}

void RecruitHero(SimWorld& world, SimPlayer& player, const std::string& body, PlayerChange& out) {
    const Json::Value v = ParseJson(body);
    const int32_t id = v.isString() ? std::atoi(v.asCString()) : AsInt(v);
    const Recruit* recruit = nullptr;
    for (const Recruit& r : kRecruits) {
        if (r.requestId == id) recruit = &r;
    }
    if (!recruit || std::any_of(player.heroes.begin(), player.heroes.end(),
                                [&](const SimHero& h) { return h.baseId == recruit->baseId; }))
        return Refuse(out, kRefused);
    if (player.wallet.copper < kRecruitSilver) return Refuse(out, kNoSilver);
    Json::Value content(Json::objectValue);
    content["cost"] = ChangeSilver(player, -kRecruitSilver);
    content["reward"] = GainHero(player, recruit->baseId);
    HeroRecruited(player, world.rules(), out.pushes);
    Answer(out, content);
}

}  // namespace

void RegisterTavernModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        ChangePlayer(world, request, replier, [&](SimAccount& account, PlayerChange& out) {
            SimPlayer& player = account.player;
            // Every round drunk so far, one-click ones included: decides the luck.
            int32_t& roundsDrunk = player.tavernRounds;
            switch (request.action) {
                case kEnter: {
                    Json::Value content(Json::objectValue);
                    content["tavern"]["times"] = player.drink.round;
                    return Answer(out, content);
                }
                case kDrink:
                    return Drink(world, player, request.body, out);
                case kRound:
                    return Round(player, roundsDrunk, out);
                case kOneClick:
                    return OneClick(world, player, request.body, roundsDrunk, out);
                case kRecruit:
                    return RecruitHero(world, player, request.body, out);
                default:
                    return Refuse(out, kRefused);
            }
        });
    });
}

}  // namespace wz3::sim
