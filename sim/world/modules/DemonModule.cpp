// Module 68: the demon invasion ("魔神入侵") of the player's game server
// (world/Invasion.h), open 17:00-20:59. Requests of a logged-in player:
//   "68_31", "68_3" -> the demons: {"code":0,"content":[{"id","name" (the
//                      summoner),"level","currentHp","maxHp","key" (set once
//                      it fell)}]}; closed: {"code":-1}
//   "68_33" {"devilId":N,"isFull":bool} -> attack, 1 energy (2 full power,
//                      three times the damage): {"code":0,"content":{"result":
//                      {"name":"ATTACKER"|"DEFENDER"},"damage","costs":[energy],
//                      "rewards":[silver]}}; a fallen demon {"code":-2}, too
//                      little energy {"code":-3}, no such demon {"code":-6}
//   "68_34" -> summon with one "魔神令": {"code":0,"content":[the token spent]};
//                      no token {"code":-4}, the own demon still standing {"code":-5}
//   "68_35" {"key":K} -> a fallen demon's box, once for each player who hit
//                      it: {"code":0,"content":[silver]}; never hit it {"code":-7},
//                      taken already {"code":-8}
//   "68_2" -> pass boxes: {"code":0,"content":{"score","exchangedList":[box numbers]}}
//   "68_5" {"rewardId":"N"} -> pass box N: {"code":0,"content":[silver]};
//                      merit too low {"code":-9}, taken already {"code":-8}
//   "68_4" {"pageIndex":P} -> the merit ranking, ten a page: {"code":0,"content":
//                      {"page":{"result":[{"rank","name","playerLevel","score",
//                      "devilLevel","country":{"name"},"corpsName"}]},"count","rank"}}
// Push -1 {"id","name","currentHp":0,"key"} to everyone watching when a demon falls.

#include <optional>

#include "protocol/Json.h"
#include "world/PlayerGains.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {

constexpr int32_t kModule = 68;
constexpr int32_t kPassBoxes = 2;
constexpr int32_t kList = 3;
constexpr int32_t kRanking = 4;
constexpr int32_t kPassBox = 5;
constexpr int32_t kStatus = 31;
constexpr int32_t kAttack = 33;
constexpr int32_t kSummon = 34;
constexpr int32_t kDemonBox = 35;
constexpr const char* kToken = "10033";

InvasionPlayer PlayerOf(const SimAccount& account) {
    InvasionPlayer p;
    p.account = account.AccountText();
    p.name = account.player.name.empty() ? account.username : account.player.name;
    p.level = account.player.level;
    p.country = account.player.country;
    p.corpsName = account.player.corpsName;
    p.fightPower = account.player.FightPower();
    return p;
}

InvasionAnswer Ask(SimWorld& world, const SimRequest& request, const SimAccount& account) {
    Invasion& invasion = world.invasions().Of(account.server);
    const int64_t now = world.clock().NowMs();
    const InvasionPlayer player = PlayerOf(account);
    const Json::Value body = ParseJson(request.body);
    switch (request.action) {
        case kStatus:
        case kList:
            return invasion.List(request.connection, player, now);
        case kAttack:
            return invasion.Attack(request.connection, player, AsInt64(body["devilId"]),
                                   body["isFull"].isBool() && body["isFull"].asBool(),
                                   account.player.vigour, now);
        case kSummon:
            return invasion.Summon(request.connection, player,
                                   ItemCount(account.player, kToken) > 0, now);
        case kDemonBox:
            return invasion.ClaimDemonBox(
                player, body["key"].isString() ? body["key"].asString() : "", now);
        case kPassBoxes:
            return invasion.PassBoxes(player, now);
        case kPassBox:
            return invasion.ClaimPassBox(
                player,
                AsInt(ParseJson(body["rewardId"].isString() ? body["rewardId"].asString() : "0")),
                now);
        case kRanking:
            return invasion.Ranking(player, AsInt(body["pageIndex"]), now);
        default:
            break;
    }
    InvasionAnswer unknown;
    unknown.code = Invasion::kClosed;
    return unknown;
}

// What the answer gives or takes from the player, as the reply's entries.
void Settle(SimAccount& account, InvasionAnswer& answer, int32_t action) {
    SimPlayer& player = account.player;
    if (action == kSummon && answer.takeToken) {
        answer.content = Json::Value(Json::arrayValue);
        answer.content.append(LoseItem(player, kToken, 1));
        return;
    }
    if (action == kAttack) {
        answer.content["costs"].append(ChangeVigour(player, -answer.energy));
        if (answer.silver > 0)
            answer.content["rewards"].append(ChangeSilver(player, answer.silver));
        return;
    }
    if (answer.silver > 0) answer.content.append(ChangeSilver(player, answer.silver));
}

}  // namespace

void RegisterDemonModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        std::optional<SimAccount> held;
        if (!world.accounts().WithAccount(request.connection,
                                          [&](SimAccount& account) { held = account; }))
            return;
        InvasionAnswer answer = Ask(world, request, *held);
        if (answer.code >= 0) {
            world.accounts().WithAccount(request.connection, [&](SimAccount& account) {
                Settle(account, answer, request.action);
            });
        }
        Json::Value reply(Json::objectValue);
        reply["code"] = answer.code;
        if (!answer.content.isNull()) reply["content"] = answer.content;
        replier.Reply(JsonCompact(reply), answer.code);
        for (const auto& [connection, push] : answer.pushes) {
            if (connection == request.connection) {
                replier.Send(push);
            } else {
                replier.SendTo(connection, push);
            }
        }
    });
}

}  // namespace wz3::sim
