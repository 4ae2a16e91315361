// Module 42: treasures ("宝物"). Requests of a logged-in player:
//   "42_6" {"target":stage,"times":1|10} -> smash jars, one gold soul each:
//          {"code":0,"content":{"costs":[gold souls],"rewards":[...]}}; every
//          third jar holds a treasure of the game data (while the bag holds
//          fewer than kTreasureLimit), the others blue souls. -1 for other
//          counts, -300 without the gold souls, -301 with a full bag
//   "42_5" "id" -> decompose a treasure never upgraded:
//          {"code":0,"content":{"soul":[gold souls]}}; -1 for a treasure the
//          player does not have, -2 for an upgraded one

#include <algorithm>
#include <cstdlib>

#include "protocol/Json.h"
#include "world/PlayerGains.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {

constexpr int32_t kModule = 42;
constexpr int32_t kDecompose = 5;
constexpr int32_t kSmash = 6;
constexpr int32_t kRefused = -1;
constexpr int32_t kUpgraded = -2;
constexpr int32_t kNoGoldSouls = -300;
constexpr int32_t kBagFull = -301;
constexpr size_t kTreasureLimit = 12;
constexpr int32_t kBlueSouls = 0;
constexpr int32_t kGoldSouls = 2;
constexpr int64_t kBlueSoulsPerJar = 10;
constexpr int64_t kGoldSoulsBack = 3;
constexpr int32_t kTreasureEvery = 3;

void Smash(SimWorld& world, SimPlayer& player, const std::string& body, PlayerChange& out) {
    const Json::Value v = ParseJson(body);
    const int32_t times = v.isObject() ? AsInt(v["times"]) : 0;
    const int32_t stage = v.isObject() ? std::max(0, AsInt(v["target"])) : 0;
    if (times != 1 && times != 10) return Refuse(out, kRefused);
    if (player.souls.gold < times) return Refuse(out, kNoGoldSouls);
    if (player.treasures.size() >= kTreasureLimit) return Refuse(out, kBagFull);
    const std::vector<std::string>& treasures = world.rules().TreasureIds();
    Json::Value content(Json::objectValue);
    content["costs"].append(ChangeSouls(player, kGoldSouls, -times));
    int64_t blue = 0;
    for (int32_t jar = 0; jar < times; ++jar) {
        const int32_t n = ++player.jarsSmashed;
        if (n % kTreasureEvery == 0 && !treasures.empty() &&
            player.treasures.size() < kTreasureLimit) {
            const std::string& id = treasures[size_t(n / kTreasureEvery + stage) % treasures.size()];
            content["rewards"].append(GainTreasure(player, std::atoi(id.c_str())));
        } else {
            blue += kBlueSoulsPerJar;
        }
    }
    if (blue > 0) content["rewards"].append(ChangeSouls(player, kBlueSouls, blue));
    Answer(out, content);
}

void Decompose(SimPlayer& player, const std::string& body, PlayerChange& out) {
    const Json::Value v = ParseJson(body);
    const double id = v.isString() ? std::atof(v.asCString()) : v.isNumeric() ? v.asDouble() : -1;
    auto found = std::find_if(player.treasures.begin(), player.treasures.end(),
                              [&](const SimTreasure& t) { return double(t.id) == id; });
    if (found == player.treasures.end()) return Refuse(out, kRefused);
    if (found->exp != 0) return Refuse(out, kUpgraded);
    player.treasures.erase(found);
    Json::Value content(Json::objectValue);
    content["soul"].append(ChangeSouls(player, kGoldSouls, kGoldSoulsBack));
    Answer(out, content);
}

}  // namespace

void RegisterTreasureModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        ChangePlayer(world, request, replier, [&](SimAccount& account, PlayerChange& out) {
            switch (request.action) {
                case kSmash:
                    return Smash(world, account.player, request.body, out);
                case kDecompose:
                    return Decompose(account.player, request.body, out);
                default:
                    return Refuse(out, kRefused);
            }
        });
    });
}

}  // namespace wz3::sim
