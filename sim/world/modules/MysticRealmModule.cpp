// Module 95: the mystic realm (神秘之境). A realm level opens every ten
// player levels from 30; a day's stay in a realm has two segments of
// hang-up, and the last turns up a guardian with a reward and a challenge
// against it, which ends the day's stay.
//   "95_1"       -> {"code":0,"content":{"enter":{"<level>":true,...}}}, the open levels
//   "95_2" level -> enter it: {"code":0,"content":{"sgement","max"}}; -1 for a level
//                   that is not open
//   "95_4" max   -> hang up one segment: {"code":0,"content":{"sgement","max","rewards":
//                   [silver] on the last segment, else []}}; -2 when all are done,
//                   -3 before entering
//   "95_7"       -> the stay: {"code":0,"content":{"sgement","max"}}
//   "95_3" 3     -> challenge the guardian: {"code":0,"content":{"battleResult":{"name":
//                   "ATTACKER" or "DEFENDER"},"rewardResult":[silver] (won),
//                   "reviveTime":0}}; -4 when no guardian stands
// The stays of the accounts are the module's own, kept by account.

#include <algorithm>
#include <map>
#include <memory>

#include "protocol/Json.h"
#include "world/PlayerGains.h"
#include "world/RewardDay.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {

constexpr int32_t kModule = 95;
constexpr int32_t kStatus = 1;
constexpr int32_t kEnter = 2;
constexpr int32_t kChallenge = 3;
constexpr int32_t kHangUp = 4;
constexpr int32_t kStay = 7;

constexpr int32_t kRefused = -1;
constexpr int32_t kAllDone = -2;
constexpr int32_t kNotInside = -3;
constexpr int32_t kNoGuardian = -4;

constexpr int kLevels = 5;
constexpr int32_t kFirstPlayerLevel = 30;
constexpr int32_t kPlayerLevelsPerRealm = 10;
constexpr int kSegments = 2;
constexpr int64_t kSegmentSilver = 200;
constexpr int64_t kGuardianSilver = 500;

struct Stay {
    int64_t day = -1;
    int level = -1;  // -1: not entered today
    int segment = 0;
    bool guardian = false;
};
using Stays = std::map<std::string, Stay>;

int OpenLevels(const SimPlayer& player) {
    const int open = (player.level - kFirstPlayerLevel) / kPlayerLevelsPerRealm + 1;
    return player.level < kFirstPlayerLevel ? 0 : std::min(kLevels, open);
}

Json::Value Segments(const Stay& stay) {
    Json::Value content(Json::objectValue);
    content["sgement"] = stay.segment;
    content["max"] = kSegments;
    return content;
}

void Enter(const SimPlayer& player, Stay& stay, const std::string& body, PlayerChange& out) {
    const int level = AsInt(ParseJson(body));
    if (level < 0 || level >= OpenLevels(player)) return Refuse(out, kRefused);
    if (stay.level != level) stay = Stay{.day = stay.day, .level = level};
    Answer(out, Segments(stay));
}

void HangUp(SimPlayer& player, Stay& stay, PlayerChange& out) {
    if (stay.level < 0) return Refuse(out, kNotInside);
    if (stay.segment >= kSegments) return Refuse(out, kAllDone);
    ++stay.segment;
    Json::Value content = Segments(stay);
    content["rewards"] = Json::Value(Json::arrayValue);
    if (stay.segment == kSegments) {
        content["rewards"].append(ChangeSilver(player, kSegmentSilver * (stay.level + 1)));
        stay.guardian = true;
    }
    Answer(out, content);
}

void Challenge(SimPlayer& player, Stay& stay, PlayerChange& out) {
    if (!stay.guardian) return Refuse(out, kNoGuardian);
    stay.guardian = false;
    // A guardian of a level above the player's own realms would win; those
    // are not open, so every guardian falls.
    Json::Value content(Json::objectValue);
    content["battleResult"]["name"] = "ATTACKER";
    content["rewardResult"].append(ChangeSilver(player, kGuardianSilver));
    content["reviveTime"] = 0;
    Answer(out, content);
}

}  // namespace

void RegisterMysticRealmModule(SimWorld& world) {
    auto stays = std::make_shared<Stays>();
    world.modules().Register(kModule, [&world, stays](const SimRequest& request,
                                                      SimReplier& replier) {
        ChangePlayer(world, request, replier, [&](SimAccount& account, PlayerChange& out) {
            Stay& stay = (*stays)[account.AccountText()];
            if (const int64_t day = LocalDay(world.clock()); stay.day != day) stay = Stay{.day = day};
            SimPlayer& player = account.player;
            switch (request.action) {
                case kStatus: {
                    Json::Value content(Json::objectValue);
                    content["enter"] = Json::Value(Json::objectValue);
                    for (int level = 0; level < OpenLevels(player); ++level)
                        content["enter"][std::to_string(level)] = true;
                    return Answer(out, content);
                }
                case kEnter:
                    return Enter(player, stay, request.body, out);
                case kHangUp:
                    return HangUp(player, stay, out);
                case kStay:
                    return Answer(out, Segments(stay));
                case kChallenge:
                    return Challenge(player, stay, out);
                default:
                    return Refuse(out, kRefused);
            }
        });
    });
}

}  // namespace wz3::sim
