// Module 90: world conquest (征战天下). Each point of
// "bushido.BushidoPointConfig" holds a garrison that gives way after a few
// challenges of the day: the point's place in the table decides how many
// (none for the first, one for the second, two for the third, and again).
//   "90_1"          -> the day's status: {"code":0,"content":{"searchTimes"}}, the
//                      searches for war souls made today
//   "90_3"          -> the day's free search: {"code":0,"content":{"rewardResults":
//                      [a blue war soul]}}; -2 when made already
//   "90_2" "pointId" -> challenge the point: {"code":0,"content":{"result":{"name":
//                      "ATTACKER" (won) or "DEFENDER"},"coolTime":{"time"},
//                      "rewards":[silver] (won)}}; -1 for no such point, -3 while
//                      cooling down
// Every challenge starts a cooldown.

#include <algorithm>

#include "protocol/Json.h"
#include "world/PlayerGains.h"
#include "world/RewardDay.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {

constexpr int32_t kModule = 90;
constexpr int32_t kStatus = 1;
constexpr int32_t kChallenge = 2;
constexpr int32_t kSearch = 3;

constexpr int32_t kRefused = -1;
constexpr int32_t kDone = -2;
constexpr int32_t kCooling = -3;

constexpr int kGarrisons = 3;
constexpr int64_t kCooldownMs = 3000;
constexpr int64_t kWinSilver = 600;
constexpr int32_t kBlueSoul = 0;

SimConquest& Today(SimWorld& world, SimPlayer& player) {
    SimConquest& conquest = player.conquest;
    const int64_t day = LocalDay(world.clock());
    if (conquest.day != day) {
        conquest = SimConquest{};
        conquest.day = day;
    }
    return conquest;
}

std::string PointText(const std::string& body) {
    const Json::Value v = ParseJson(body);
    return v.isString() ? v.asString() : (v.isNumeric() ? std::to_string(AsInt64(v)) : "");
}

void Challenge(SimWorld& world, SimPlayer& player, SimConquest& conquest,
               const std::string& body, PlayerChange& out) {
    const std::vector<std::string>& points = world.rules().ConquestPoints();
    const auto found = std::find(points.begin(), points.end(), PointText(body));
    if (found == points.end()) return Refuse(out, kRefused);
    const int64_t now = world.clock().NowMs();
    if (now < conquest.coolUntilMs) return Refuse(out, kCooling);
    const int32_t garrison = int32_t((found - points.begin()) % kGarrisons);
    const bool won = conquest.tries[*found]++ >= garrison;
    conquest.coolUntilMs = now + kCooldownMs;
    Json::Value content(Json::objectValue);
    content["result"]["name"] = won ? "ATTACKER" : "DEFENDER";
    content["coolTime"]["time"] = Json::Int64(conquest.coolUntilMs);
    if (won) {
        ++conquest.wins;
        content["rewards"].append(ChangeSilver(player, kWinSilver));
    } else {
        ++conquest.losses;
    }
    Answer(out, content);
}

}  // namespace

void RegisterConquestModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        ChangePlayer(world, request, replier, [&](SimAccount& account, PlayerChange& out) {
            SimPlayer& player = account.player;
            SimConquest& conquest = Today(world, player);
            switch (request.action) {
                case kStatus: {
                    Json::Value content(Json::objectValue);
                    content["searchTimes"] = conquest.searches;
                    return Answer(out, content);
                }
                case kSearch: {
                    if (conquest.searches > 0) return Refuse(out, kDone);
                    ++conquest.searches;
                    Json::Value content(Json::objectValue);
                    content["rewardResults"].append(ChangeSouls(player, kBlueSoul, 1));
                    return Answer(out, content);
                }
                case kChallenge:
                    return Challenge(world, player, conquest, request.body, out);
                default:
                    return Refuse(out, kRefused);
            }
        });
    });
}

}  // namespace wz3::sim
