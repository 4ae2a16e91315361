// Module 20: strengthening and sealing equipment. Requests of a logged-in
// player:
//   "20_1" {"content":null,"equip":null,"id":id,"type":{"name":"PACK"|"HERO",...}}
//          -> strengthen one level: {"code":0,"content":{"cost":[silver],
//             "coolTime":{"time":seconds},"equip":{"equip":worn record}}} for a worn
//             piece, "item":bag record for one in the bag. The silver is the
//             game data's enhancement cost; every strengthening heats the forge
//             for kHeatMs, and a forge hotter than kHotMs refuses (-6).
//             -1 for equipment the player does not have, -2 past the player's
//             level or the equipment's highest, -3 for equipment without a row,
//             -105 without the silver
//   "20_17" -> seal ("封灵") one level higher for silver:
//             {"code":0,"content":{"cost":[silver],"current":{"level":n}}}; -105
//             without the silver

#include <algorithm>
#include <optional>

#include "protocol/Json.h"
#include "world/PlayerGains.h"
#include "world/SimWorld.h"
#include "world/TaskProgress.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {

constexpr int32_t kModule = 20;
constexpr int32_t kStrengthen = 1;
constexpr int32_t kSeal = 17;
constexpr int32_t kNoSuchEquipment = -1;
constexpr int32_t kTooHigh = -2;
constexpr int32_t kNoRow = -3;
constexpr int32_t kForgeHot = -6;
constexpr int32_t kNoSilver = -105;
constexpr int64_t kHeatMs = 2000;
constexpr int64_t kHotMs = 10000;
constexpr int64_t kSealSilverPerLevel = 2000;

// The piece a request names: the main general's sword, a weapon another hero
// wears, or equipment in the bag.
struct Piece {
    int32_t baseId = 0;
    int32_t* enhance = nullptr;
    int64_t id = 0;
    int64_t heroId = 0;  // 0: in the bag
};

std::optional<Piece> FindPiece(SimPlayer& player, const Json::Value& request) {
    const Json::Value& id = request["id"];
    if (!id.isNumeric()) return std::nullopt;
    const auto named = [&](int64_t candidate) { return double(candidate) == id.asDouble(); };
    const bool worn = request["type"]["name"] == "HERO";
    if (worn) {
        const SimHero* main = player.MainGeneral();
        if (main && named(player.MainWeaponId()))
            return Piece{SimPlayer::MainWeaponBaseId(), &player.mainWeaponEnhance, player.MainWeaponId(), main->id};
        for (auto& [heroId, item] : player.worn)
            if (named(item.id)) return Piece{item.baseId, &item.enhance, item.id, heroId};
        return std::nullopt;
    }
    for (SimItem& item : player.items)
        if (named(item.id) && IsEquipmentType(item.type))
            return Piece{item.baseId, &item.enhance, item.id, 0};
    return std::nullopt;
}

Json::Value Record(const Piece& piece) {
    Json::Value record(Json::objectValue);
    record["id"] = Json::Int64(piece.id);
    record["baseId"] = std::to_string(piece.baseId);
    record["enhance"] = *piece.enhance;
    if (piece.heroId != 0) record["heroId"] = Json::Int64(piece.heroId);
    return record;
}

void Strengthen(SimWorld& world, SimPlayer& player, const std::string& body, PlayerChange& out) {
    const std::optional<Piece> piece = FindPiece(player, ParseJson(body));
    if (!piece) return Refuse(out, kNoSuchEquipment);
    const std::string baseId = std::to_string(piece->baseId);
    const int32_t level = *piece->enhance + 1;
    if (level > player.level || level > world.rules().MaxEnhance(baseId))
        return Refuse(out, world.rules().EnhanceCost(baseId, level) < 0 ? kNoRow : kTooHigh);
    const int64_t cost = world.rules().EnhanceCost(baseId, level);
    if (player.wallet.copper < cost) return Refuse(out, kNoSilver);
    const int64_t now = world.clock().NowMs();
    if (player.forgeCoolMs - now > kHotMs) return Refuse(out, kForgeHot);
    player.forgeCoolMs = std::max(player.forgeCoolMs, now) + kHeatMs;
    *piece->enhance = level;
    Json::Value content(Json::objectValue);
    content["cost"].append(ChangeSilver(player, -cost));
    content["coolTime"]["time"] = Json::Int64((player.forgeCoolMs - now + 999) / 1000);
    if (piece->heroId != 0) {
        content["equip"]["equip"] = Record(*piece);
    } else {
        content["item"] = Record(*piece);
    }
    Answer(out, content);
    Strengthened(player, world.rules(), out.pushes);
}

void Seal(SimPlayer& player, PlayerChange& out) {
    const int64_t cost = kSealSilverPerLevel * (player.sealLevel + 1);
    if (player.wallet.copper < cost) return Refuse(out, kNoSilver);
    ++player.sealLevel;
    Json::Value content(Json::objectValue);
    content["cost"].append(ChangeSilver(player, -cost));
    content["current"]["level"] = player.sealLevel;
    Answer(out, content);
}

}  // namespace

void RegisterStrengtheningModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        ChangePlayer(world, request, replier, [&](SimAccount& account, PlayerChange& out) {
            switch (request.action) {
                case kStrengthen:
                    return Strengthen(world, account.player, request.body, out);
                case kSeal:
                    return Seal(account.player, out);
                default:
                    return Refuse(out, kNoSuchEquipment);
            }
        });
    });
}

}  // namespace wz3::sim
