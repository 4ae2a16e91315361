// Module 96: the beast duel ("决战凶兽"), one fight a day against a beast;
// the damage done reaches stages (one for every 20 levels of the player, at
// most three) whose boxes are claimed one by one. Requests of a logged-in player:
//   "96_1"      -> {"code":0,"content":{"fightTime":fights made today (0 or 1),
//                  "stageRewads":[stage boxes reached and not claimed]}}
//   "96_2" {}   -> the day's fight: {"code":0,"content":{"battleResult":{"name":
//                  "ATTACKER"|"DEFENDER"},"costs":[],"heroRewardResults":[exp],
//                  "hpRewardResults":[silver]}}; won from level 40; -2 once fought today
//   "96_3" "n"  -> claim stage box n: {"code":0,"content":{"rewardResults":[silver]}};
//                  -1 for a box not reached or claimed already

#include <algorithm>

#include "protocol/Json.h"
#include "world/PlayerGains.h"
#include "world/RewardDay.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {

constexpr int32_t kModule = 96;
constexpr int32_t kState = 1;
constexpr int32_t kFight = 2;
constexpr int32_t kBox = 3;
constexpr int32_t kRefused = -1;
constexpr int32_t kFoughtToday = -2;

constexpr int32_t kLevelsPerStage = 20;
constexpr int32_t kMostStages = 3;
constexpr int32_t kWinningLevel = 40;
constexpr int64_t kExp = 300;
constexpr int64_t kSilverPerStage = 1000;

void BeginBeastDay(SimPlayer& player, int64_t day) {
    if (player.beastDay == day) return;
    player.beastDay = day;
    player.beastFought = false;
    player.beastStages = 0;
    player.beastBoxes.clear();
}

bool Claimed(const SimPlayer& player, int32_t box) {
    return std::find(player.beastBoxes.begin(), player.beastBoxes.end(), box) !=
           player.beastBoxes.end();
}

void State(const SimPlayer& player, PlayerChange& out) {
    Json::Value content(Json::objectValue);
    content["fightTime"] = player.beastFought ? 1 : 0;
    content["stageRewads"] = Json::Value(Json::arrayValue);
    for (int32_t box = 1; box <= player.beastStages; ++box)
        if (!Claimed(player, box)) content["stageRewads"].append(box);
    Answer(out, content);
}

void Fight(SimWorld& world, SimPlayer& player, PlayerChange& out) {
    if (player.beastFought) return Refuse(out, kFoughtToday);
    player.beastFought = true;
    player.beastStages = std::min(kMostStages, player.level / kLevelsPerStage);
    Json::Value content(Json::objectValue);
    content["battleResult"]["name"] = player.level >= kWinningLevel ? "ATTACKER" : "DEFENDER";
    content["costs"] = Json::Value(Json::arrayValue);
    content["heroRewardResults"].append(GainExp(player, world.rules(), kExp));
    content["hpRewardResults"].append(ChangeSilver(player, kSilverPerStage / 10));
    Answer(out, content);
}

void Box(SimPlayer& player, const std::string& body, PlayerChange& out) {
    const int32_t box = AsInt(ParseJson(body));
    if (box < 1 || box > player.beastStages || Claimed(player, box)) return Refuse(out, kRefused);
    player.beastBoxes.push_back(box);
    Json::Value content(Json::objectValue);
    content["rewardResults"].append(ChangeSilver(player, kSilverPerStage * box));
    Answer(out, content);
}

}  // namespace

void RegisterBeastDuelModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        ChangePlayer(world, request, replier, [&](SimAccount& account, PlayerChange& out) {
            BeginBeastDay(account.player, LocalDay(world.clock()));
            switch (request.action) {
                case kState:
                    return State(account.player, out);
                case kFight:
                    return Fight(world, account.player, out);
                case kBox:
                    return Box(account.player, request.body, out);
                default:
                    return Refuse(out, kRefused);
            }
        });
    });
}

}  // namespace wz3::sim
