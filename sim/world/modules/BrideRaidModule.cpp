// Module 48: the bride raid ("东吴抢亲") of the player's game server
// (world/BrideRaid.h), sittings from 14:00 and 16:00, the hall open a minute
// before. Requests of a logged-in player:
//   "48_1" -> enter: {"code":0,"content":{"coolTime":{"time":ms}}} (the first
//             blow's moment); closed {"code":-1}
//   "48_3" -> strike the own country's king: {"code":0,"content":{"win",
//             "damage","rewardResults":[silver],"coolTime":{"time":ms}}};
//             closed {"code":-1}, cooling {"code":-2}, the king fallen {"code":-3}
//   "48_4" -> the lottery, once a sitting after the own king fell or the
//             sitting ended: {"code":0,"content":[silver]} (doubled when bought);
//             never struck {"code":-7}, not over {"code":-5}, taken {"code":-6}
// Pushes to the hall: -5 {"name":country} a king fell, -2 {} the sitting
// ended; to the striker: -3 {"content":[{"name","currentHp","maxHp"}]} the
// kings, -4 {"content":[{"name","damages"}]} the damage ranking.
// Module 58: "58_2" {"name":"BOSS","ordinal":0} -> the double silver of this
// sitting's lottery for 20 gold: {"code":0,"content":[gold]}; too little gold
// {"code":-4}, bought {"code":-8}, closed {"code":-1}.

#include <optional>

#include "protocol/Json.h"
#include "world/PlayerGains.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"

namespace wz3::sim {

namespace {

constexpr int32_t kRaidModule = 48;
constexpr int32_t kDoubleModule = 58;
constexpr int32_t kEnter = 1;
constexpr int32_t kAttack = 3;
constexpr int32_t kLottery = 4;
constexpr int32_t kDouble = 2;

RaidPlayer PlayerOf(const SimAccount& account) {
    RaidPlayer p;
    p.account = account.AccountText();
    p.name = account.player.name.empty() ? account.username : account.player.name;
    p.country = account.player.country;
    p.fightPower = account.player.FightPower();
    return p;
}

RaidAnswer Ask(SimWorld& world, const SimRequest& request, const SimAccount& account) {
    BrideRaid& raid = world.brideRaids().Of(account.server);
    const int64_t now = world.clock().NowMs();
    const RaidPlayer player = PlayerOf(account);
    if (request.module == kDoubleModule) {
        if (request.action == kDouble)
            return raid.BuyDouble(player, account.player.wallet.gold, now);
    } else if (request.action == kEnter) {
        return raid.Enter(request.connection, player, now);
    } else if (request.action == kAttack) {
        return raid.Attack(request.connection, player, now);
    } else if (request.action == kLottery) {
        return raid.Lottery(player, now);
    }
    RaidAnswer unknown;
    unknown.code = BrideRaid::kClosed;
    return unknown;
}

// What the answer gives or takes from the player, as the reply's entries.
void Settle(SimAccount& account, RaidAnswer& answer, const SimRequest& request) {
    SimPlayer& player = account.player;
    if (answer.gold > 0) {
        answer.content = Json::Value(Json::arrayValue);
        answer.content.append(ChangeGold(player, -answer.gold));
    }
    if (answer.silver <= 0) return;
    if (request.action == kAttack) {
        answer.content["rewardResults"].append(ChangeSilver(player, answer.silver));
    } else {
        answer.content = Json::Value(Json::arrayValue);
        answer.content.append(ChangeSilver(player, answer.silver));
    }
}

void Deliver(const RaidAnswer& answer, const SimRequest& request, SimReplier& replier) {
    for (const auto& [connection, push] : answer.pushes) {
        if (connection == request.connection) {
            replier.Send(push);
        } else {
            replier.SendTo(connection, push);
        }
    }
}

// Every request of the server's players first brings the raid up to now, so
// that the hall hears of a fall while it waits for its cooldown.
void CatchUp(SimWorld& world, const SimRequest& request, SimReplier& replier) {
    std::string server;
    if (!world.accounts().WithAccount(request.connection,
                                      [&](SimAccount& account) { server = account.server; }))
        return;
    Deliver(world.brideRaids().Of(server).CatchUp(world.clock().NowMs()), request, replier);
}

void Answer(SimWorld& world, const SimRequest& request, SimReplier& replier) {
    std::optional<SimAccount> held;
    if (!world.accounts().WithAccount(request.connection,
                                      [&](SimAccount& account) { held = account; }))
        return;
    RaidAnswer answer = Ask(world, request, *held);
    if (answer.code >= 0) {
        world.accounts().WithAccount(request.connection, [&](SimAccount& account) {
            Settle(account, answer, request);
        });
    }
    Json::Value reply(Json::objectValue);
    reply["code"] = answer.code;
    if (!answer.content.isNull()) reply["content"] = answer.content;
    replier.Reply(JsonCompact(reply), answer.code);
    Deliver(answer, request, replier);
}

}  // namespace

void RegisterBrideRaidModule(SimWorld& world) {
    world.modules().AddWorldTick([&world](const SimRequest& request, SimReplier& replier) {
        CatchUp(world, request, replier);
    });
    for (int32_t module : {kRaidModule, kDoubleModule}) {
        world.modules().Register(module, [&world](const SimRequest& request, SimReplier& replier) {
            Answer(world, request, replier);
        });
    }
}

}  // namespace wz3::sim
