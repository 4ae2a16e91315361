// Module 29: mount training. Requests of a logged-in player:
//   "29_2"  -> one training for 15000 silver (10 experience)
//   "29_3"  -> one training for a whip, item "10003" (30 experience)
//     both: {"code":0,"content":{"riding":{"id","level","star","exp"},"addExp":n,
//            "costs":[entry]}}; -105 without the silver or a whip. Experience
//            fills a star at the level's need of "riding.RidingLevelConfig";
//            ten stars make the next level.
//   "29_5"  -> rebirth, which this world does not offer: {"code":-1}

#include "gamedata-gen/GameDataGenerator.h"
#include "protocol/Json.h"
#include "world/PlayerGains.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {

constexpr int32_t kModule = 29;
constexpr int32_t kSilverTraining = 2;
constexpr int32_t kWhipTraining = 3;
constexpr int32_t kRefused = -1;
constexpr int32_t kShort = -105;
constexpr int64_t kTrainingSilver = 15000;
constexpr int64_t kSilverExp = 10;
constexpr int64_t kWhipExp = 30;
constexpr int32_t kStarsPerLevel = 10;

void Train(SimRiding& riding, const GameRules& rules, int64_t exp) {
    riding.exp += exp;
    for (int64_t need = rules.MountLevelExp(riding.level); need > 0 && riding.exp >= need;
         need = rules.MountLevelExp(riding.level)) {
        riding.exp -= need;
        if (++riding.star >= kStarsPerLevel) riding.star = 0, ++riding.level;
    }
}

Json::Value RidingJson(const SimRiding& riding) {
    Json::Value json(Json::objectValue);
    json["id"] = std::to_string(riding.id);
    json["level"] = riding.level;
    json["star"] = riding.star;
    json["exp"] = Json::Int64(riding.exp);
    return json;
}

}  // namespace

void RegisterMountModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        ChangePlayer(world, request, replier, [&](SimAccount& account, PlayerChange& out) {
            SimPlayer& player = account.player;
            Json::Value cost;
            int64_t exp = 0;
            if (request.action == kSilverTraining && player.wallet.copper >= kTrainingSilver) {
                cost = ChangeSilver(player, -kTrainingSilver);
                exp = kSilverExp;
            } else if (request.action == kWhipTraining) {
                cost = LoseItem(player, std::string(datagen::known::kWhipItem), 1);
                exp = kWhipExp;
            }
            if (request.action != kSilverTraining && request.action != kWhipTraining)
                return Refuse(out, kRefused);
            if (cost.isNull()) return Refuse(out, kShort);
            Train(player.riding, world.rules(), exp);
            Json::Value content(Json::objectValue);
            content["riding"] = RidingJson(player.riding);
            content["addExp"] = Json::Int64(exp);
            content["costs"].append(cost);
            Answer(out, content);
        });
    });
}

}  // namespace wz3::sim
