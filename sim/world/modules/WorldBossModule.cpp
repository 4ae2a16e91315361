// Module 32: the evening siege ("南蛮入侵") of the player's game server
// (world/Siege.h). Requests of a logged-in player:
//   "32_2" -> enter: {"code":0,"content":{"refreshTime":{"time"},"coolTime":{"time"},"wave"}},
//             the times in server ms (when the next wave comes, when the
//             player's cooldown ends); outside 20:59-21:29, or once the last
//             boss fell: {"code":-2}
//   "32_3" -> leave: {"code":0}
//   "32_4" -> the monsters standing: {"code":0,"content":[{"id","monstId","hp","hpMax","boss"}]}
//             ("monstId" a row of "fight.Enemy"); not inside: {"code":-1}
//   "32_5" "<monster id>" -> attack: {"code":0,"content":{"battleResult":{"name":"ATTACKER"|
//             "DEFENDER"},"damage","rewards":[silver]}}; between waves {"code":-3},
//             a monster already down {"code":-4}, cooling down {"code":-5}
// Pushes to everyone inside: -3 a wave comes {"wave","time"}, -4 the damage
// ranking {"playerList":{"ranks":[{"name","damages"}]}}, -6 a monster's hit
// points {"hp","monsterId"} (0: it fell), -8 the wave is cleared, -2 the
// siege closed.

#include <optional>

#include "protocol/Json.h"
#include "world/PlayerGains.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {

constexpr int32_t kModule = 32;
constexpr int32_t kEnter = 2;
constexpr int32_t kLeave = 3;
constexpr int32_t kList = 4;
constexpr int32_t kAttack = 5;

SiegeAnswer Ask(SimWorld& world, const SimRequest& request, const SimAccount& account) {
    Siege& siege = world.sieges().Of(account.server);
    const int64_t now = world.clock().NowMs();
    const GameRules& rules = world.rules();
    switch (request.action) {
        case kEnter:
            return siege.Enter(request.connection, account.AccountText(), now, rules);
        case kLeave:
            return siege.Leave(request.connection, now, rules);
        case kList:
            return siege.List(request.connection, now, rules);
        case kAttack: {
            const Json::Value id = ParseJson(request.body);
            const std::string name =
                account.player.name.empty() ? account.username : account.player.name;
            return siege.Attack(request.connection, name, id.isString() ? id.asString() : "",
                                account.player.level, now, rules);
        }
        default:
            break;
    }
    SiegeAnswer refused;
    refused.code = Siege::kNotInside;
    return refused;
}

}  // namespace

void RegisterWorldBossModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        std::optional<SimAccount> held;
        if (!world.accounts().WithAccount(request.connection,
                                          [&](SimAccount& account) { held = account; }))
            return;
        SiegeAnswer answer = Ask(world, request, *held);
        if (answer.silver > 0) {
            world.accounts().WithAccount(request.connection, [&](SimAccount& account) {
                answer.content["rewards"].append(ChangeSilver(account.player, answer.silver));
            });
        }
        auto send = [&](const std::vector<std::pair<uint32_t, WireMessage>>& pushes) {
            for (const auto& [connection, push] : pushes) {
                if (connection == request.connection) {
                    replier.Send(push);
                } else {
                    replier.SendTo(connection, push);
                }
            }
        };
        send(answer.before);
        Json::Value reply(Json::objectValue);
        reply["code"] = answer.code;
        if (!answer.content.isNull()) reply["content"] = answer.content;
        replier.Reply(JsonCompact(reply), answer.code);
        send(answer.pushes);
    });
}

}  // namespace wz3::sim
