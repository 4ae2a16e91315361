// Module 47: the bridal chamber brawl ("大闹洞房") of the player's game server
// (world/BridalChamber.h), windows from 11:00 and 15:00 cut into bouts.
//   "47_1" -> enter the bout under way: {"code":0}; closed {"code":-1}
//   "47_2" 0 -> join a side: {"code":0}; closed {"code":-1}, not entered {"code":-2}
// Push -3 {"report":{"attacks":[{"name"}],"defends":[{"name"}]},"winner":{"name"}}
// to everyone who joined, when the bout ends.
// Module 46: the troop drill ("练兵") the player runs in the background.
//   "46_1" -> start it: {"code":0}
//   "46_2" -> stop it: 0
//   "46_3" -> what it brought since the last time: {"code":0,"content":{"reward":
//             [experience],"totalExp":the drill's experience}}; not drilling {"code":-1}

#include <map>
#include <memory>
#include <optional>

#include "protocol/Json.h"
#include "world/PlayerGains.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"

namespace wz3::sim {

namespace {

constexpr int32_t kBrawlModule = 47;
constexpr int32_t kDrillModule = 46;
constexpr int32_t kEnter = 1;
constexpr int32_t kJoin = 2;
constexpr int32_t kDrillStart = 1;
constexpr int32_t kDrillStop = 2;
constexpr int32_t kDrillResult = 3;
// The drill's experience per minute of the server clock.
constexpr int64_t kDrillExpPerMinute = 10;

struct Drill {
    int64_t sinceMs = -1;  // -1: not drilling
    int64_t totalExp = 0;
};

void Deliver(const BridalChamber::Pushes& pushes, const SimRequest& request,
             SimReplier& replier) {
    for (const auto& [connection, push] : pushes) {
        if (connection == request.connection) {
            replier.Send(push);
        } else {
            replier.SendTo(connection, push);
        }
    }
}

void Brawl(SimWorld& world, const SimRequest& request, SimReplier& replier) {
    std::optional<SimAccount> held;
    if (!world.accounts().WithAccount(request.connection,
                                      [&](SimAccount& account) { held = account; }))
        return;
    BrawlPlayer player;
    player.account = held->AccountText();
    player.name = held->player.name.empty() ? held->username : held->player.name;
    player.fightPower = held->player.FightPower();
    BridalChamber& chamber = world.bridalChambers().Of(held->server);
    const int64_t now = world.clock().NowMs();
    BridalChamber::Pushes pushes;
    int32_t code = BridalChamber::kClosed;
    if (request.action == kEnter) code = chamber.Enter(player, now, pushes);
    if (request.action == kJoin) code = chamber.Join(request.connection, player, now, pushes);
    replier.Reply(R"({"code":)" + std::to_string(code) + "}", code);
    Deliver(pushes, request, replier);
}

void TroopDrill(SimWorld& world, std::map<std::string, Drill>& drills, const SimRequest& request,
                SimReplier& replier) {
    const int64_t now = world.clock().NowMs();
    world.accounts().WithAccount(request.connection, [&](SimAccount& account) {
        Drill& drill = drills[account.AccountText()];
        if (request.action == kDrillStart) {
            if (drill.sinceMs < 0) drill.sinceMs = now;
            replier.Reply(R"({"code":0})");
        } else if (request.action == kDrillStop) {
            drill.sinceMs = -1;
            replier.Reply("0");
        } else if (request.action == kDrillResult) {
            if (drill.sinceMs < 0) {
                replier.Reply(R"({"code":-1})", -1);
                return;
            }
            const int64_t minutes = (now - drill.sinceMs) / 60000;
            drill.sinceMs += minutes * 60000;
            drill.totalExp += minutes * kDrillExpPerMinute;
            Json::Value reply(Json::objectValue);
            reply["code"] = 0;
            reply["content"]["reward"] = Json::Value(Json::arrayValue);
            if (minutes > 0)
                reply["content"]["reward"].append(
                    GainExp(account.player, world.rules(), minutes * kDrillExpPerMinute));
            reply["content"]["totalExp"] = Json::Int64(drill.totalExp);
            replier.Reply(JsonCompact(reply));
        }
    });
}

}  // namespace

void RegisterBridalChamberModule(SimWorld& world) {
    // Every request of the server's players first brings the brawl up to
    // now, so that a bout's report reaches those who wait for it.
    world.modules().AddWorldTick([&world](const SimRequest& request, SimReplier& replier) {
        std::string server;
        if (!world.accounts().WithAccount(request.connection,
                                          [&](SimAccount& account) { server = account.server; }))
            return;
        Deliver(world.bridalChambers().Of(server).CatchUp(world.clock().NowMs()), request,
                replier);
    });
    world.modules().Register(kBrawlModule, [&world](const SimRequest& request,
                                                    SimReplier& replier) {
        Brawl(world, request, replier);
    });
    auto drills = std::make_shared<std::map<std::string, Drill>>();
    world.modules().Register(kDrillModule, [&world, drills](const SimRequest& request,
                                                            SimReplier& replier) {
        TroopDrill(world, *drills, request, replier);
    });
}

}  // namespace wz3::sim
