// Module 27: moving on the maps. Requests of a logged-in player:
//   "27_1" {"mapId":"1003"|"BossSiege.mp","points":null,"saveFlag":true}
//          -> move there: {"code":0,"content":{"mapId"}}; with "saveFlag" a home map
//             (a number) becomes the player's "mapId"; an empty map id is refused {"code":-1}
//   "27_2" -> where the player stands: {"code":0,"content":{"mapId","players":[]}}

#include <cctype>

#include "protocol/Json.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {

constexpr int32_t kModule = 27;
constexpr int32_t kMove = 1;
constexpr int32_t kWhere = 2;
constexpr int32_t kRefused = -1;

// Only one to nine ASCII digits count as a home map number. The nine-digit cap keeps std::stoi
// within int range (at most 999999999), so "1003" can be saved while "BossSiege.mp" or
// "12345678901" cannot.
bool IsNumber(const std::string& text) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// A named standing map takes precedence over the home map; with none, home map 1003 is reported as
// "1003".
std::string Standing(const SimPlayer& player) {
    return player.standingMap.empty() ? std::to_string(player.mapId) : player.standingMap;
}

}  // namespace

void RegisterMapModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        // The change runs only for a logged-in connection, and ChangePlayer sends whatever Refuse
        // or Answer leaves in out.
        ChangePlayer(world, request, replier, [&](SimAccount& account, PlayerChange& out) {
            SimPlayer& player = account.player;
            Json::Value content(Json::objectValue);
            if (request.action == kMove) {
                const Json::Value body = ParseJson(request.body);
                // A non-object body reads as null, so the id is empty and the move is refused
                // before saveFlag is read.
                const Json::Value& map = body.isObject() ? body["mapId"] : Json::Value::null;
                // A string id is kept as it stands and an integral one becomes text, so 1003 and
                // "1003" lead to the same place; any other type gives an empty id.
                const std::string mapId =
                    map.isString() ? map.asString()
                                   : (map.isIntegral() ? std::to_string(map.asInt64()) : "");
                if (mapId.empty()) return Refuse(out, kRefused);
                const bool save = body["saveFlag"].isBool() && body["saveFlag"].asBool();
                // Saving a numeric map makes it the home map and clears the standing map, so
                // Standing then reports the home map. Any other move only sets the standing map
                // and leaves mapId unchanged.
                if (save && IsNumber(mapId)) {
                    player.mapId = std::stoi(mapId);
                    player.standingMap.clear();
                } else {
                    player.standingMap = mapId;
                }
                content["mapId"] = mapId;
                return Answer(out, content);
            }
            if (request.action == kWhere) {
                content["mapId"] = Standing(player);
                content["players"] = Json::Value(Json::arrayValue);
                return Answer(out, content);
            }
            // Any action other than move and where is refused with -1.
            Refuse(out, kRefused);
        });
    });
}

}  // namespace wz3::sim
