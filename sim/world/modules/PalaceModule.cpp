// Module 37: the palace contest ("皇城争霸") of the player's game server
// (world/Palace.h). Requests of a logged-in player:
//   "37_1"  -> {"code":0,"content":{"apply":bool}}: signed up for today
//   "37_2"  -> sign up: the text 0; {"code":-3} from 19:29 on or when signed up
//   "37_3"  -> enter, from 19:29: {"code":0,"content":{"self":{"side":{"name"},
//              "cooltime":{"time"},"score"},"others":[]}}; -4 not signed up, -2 closed
//   "37_11" {"name":"PALACE","ordinal":2}
//           -> onto the second floor: {"code":0,"content":{"self":{"cooltime":{"time"}}}};
//              -5 before 19:30, -7 cooling down, -2 after the end
//   "37_10" -> the floor: {"code":0,"content":{"owner":{"name"},"cooltime":{"time"}}}
//              ("NONE": the public crystal stands); -1 not on the floor
//   "37_7"  -> attack the crystal: {"code":0,"content":{"crystal":{"hp","hpMax"}|null,
//              "result":{"name":"ATTACKER"|"DEFENDER"},"self":{"cooltime":{"time"},"score"}}};
//              -11 off the floor or holding it, -7 cooling down
//   "37_13" -> defend the side's crystal: the text 0; {"code":-3} when not holding the floor
//   "37_15" -> {"code":0,"content":{"owner","crystalHp","crystalHpMax","endTime","over"}}
//   "37_16" -> {"code":0,"content":{"ranks":[{"name","score"}],"qunxiongScore","hanshiScore"}}
// Pushes, sent before the reply to the account's next request: -6 a defender
// was struck {"attacker","dead","self":{"cooltime":{"time"}}}, -1 the end
// {"name":"BATTLE_OVER"}.

#include <optional>

#include "protocol/Json.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

void RegisterPalaceModule(SimWorld& world) {
    world.modules().Register(37, [&world](const SimRequest& request, SimReplier& replier) {
        std::optional<SimAccount> held;
        if (!world.accounts().WithAccount(request.connection,
                                          [&](SimAccount& account) { held = account; }))
            return;
        const std::string name = held->player.name.empty() ? held->username : held->player.name;
        const ContestAnswer answer = world.palaces().Of(held->server).Ask(
            held->AccountText(), name, request.action, world.clock().NowMs());
        SendContestAnswer(replier, answer);
    });
}

}  // namespace wz3::sim
