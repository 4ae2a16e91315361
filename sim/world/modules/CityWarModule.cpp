// Module 61: the corps city war ("军团城战") of the player's game server
// (world/CityWar.h). Requests of a logged-in player:
//   "61_1" -> enter, 21:39 on: {"code":0,"content":{"identity":{"name":"ATTACKER"|"DEFENDER"},
//             "startTime":{"time"},"endTime":{"time"},"playerCool":{"time"} (when cooling)}};
//             -3 in no corps, -2 closed
//   "61_3" -> may act now: the text 0; -5 cooling down, -2 before 21:40 or after the end
//   "61_5" false|true -> the other side's players standing: {"code":0,"content":[{"id",
//             "name","level"}]} (empty for a defender, or when all are down)
//   "61_6" "9101" -> attack a player, "61_7" -> attack the wall: {"code":0,"content":
//             {"win","cooltime":{"time"}}}; -5 cooling down, -6 gone or defending
//   "61_4", "61_9" "<report id>" -> {"code":0}
// Pushes, sent before the reply to the account's next request: -3 the end,
// -4 the ranks {"memberRanks","corpsRanks":[{"name","score"}]}, -5 the wall
// {"hp","hpMax"}, -7 the wall broke {"name" (the corps now holding the city),
// "fieldCool":{"time"}}, -8 the account was attacked {"attacker","win",
// "coolTime":{"time"},"content":{"reportId"}}.

#include <optional>

#include "protocol/Json.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

void RegisterCityWarModule(SimWorld& world) {
    world.modules().Register(61, [&world](const SimRequest& request, SimReplier& replier) {
        std::optional<SimAccount> held;
        if (!world.accounts().WithAccount(request.connection,
                                          [&](SimAccount& account) { held = account; }))
            return;
        const std::string name = held->player.name.empty() ? held->username : held->player.name;
        const Json::Value body = ParseJson(request.body);
        const std::string target =
            body.isString() ? body.asString() : (body.isNumeric() ? std::to_string(AsInt64(body)) : "");
        const ContestAnswer answer = world.cityWars().Of(held->server).Ask(
            held->AccountText(), name, held->player.corpsName, request.action, target,
            world.clock().NowMs());
        SendContestAnswer(replier, answer);
    });
}

}  // namespace wz3::sim
