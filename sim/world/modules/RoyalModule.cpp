// Module 70: the royal contest (王权争霸). The server's strongest character
// other than the challenger holds the throne; a challenger at least as strong
// wins. Challenges are open from 12:00 until 23:29, twenty a day, with a
// cooldown between them; worship and the tribute are once a day each.
//   "70_2" -> challenge the champion: {"code":0,"content":{"result":{"name":
//             "ATTACKER" (won) or "DEFENDER"},"rewards":[silver] (won)}};
//             -2 for the day's challenges used up, -3 while cooling down,
//             -4 outside the hours
//   "70_5" -> worship: {"code":0,"content":{"rewards":[silver]}}; -2 when made today
//   "70_6" -> the tribute: {"code":0,"content":{"rewards":[silver]}}; -2 when taken today
// The days of the accounts are the module's own, kept by account.

#include <ctime>
#include <map>
#include <memory>

#include "protocol/Json.h"
#include "world/PlayerGains.h"
#include "world/RewardDay.h"
#include "world/SimClock.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {

constexpr int32_t kModule = 70;
constexpr int32_t kChallenge = 2;
constexpr int32_t kWorship = 5;
constexpr int32_t kTribute = 6;

constexpr int32_t kRefused = -1;
constexpr int32_t kDone = -2;
constexpr int32_t kCooling = -3;
constexpr int32_t kClosed = -4;

constexpr int kChallengesPerDay = 20;
constexpr int64_t kCooldownMs = 30000;
constexpr int kOpensAt = 12 * 3600;
constexpr int kClosesAfter = 23 * 3600 + 29 * 60 + 59;
constexpr int64_t kWinSilver = 1000;
constexpr int64_t kWorshipSilver = 500;
constexpr int64_t kTributeSilver = 300;

struct RoyalDay {
    int64_t day = -1;
    int challenges = 0;
    int64_t coolUntilMs = 0;
    bool worshipped = false;
    bool tributeTaken = false;
};
using RoyalDays = std::map<std::string, RoyalDay>;

RoyalDay& Today(RoyalDays& days, const std::string& account, int64_t day) {
    RoyalDay& today = days[account];
    if (today.day != day) today = RoyalDay{.day = day};
    return today;
}

// The strongest character of the server other than `self`; 0 when alone.
int64_t ChampionPower(SimWorld& world, const SimAccount& self) {
    for (const SimAccount& a : ServerRanking(world, self.server))
        if (a.AccountText() != self.AccountText()) return a.player.FightPower();
    return 0;
}

void Challenge(SimWorld& world, SimPlayer& player, RoyalDay& today, int64_t champion,
               PlayerChange& out) {
    const int64_t now = world.clock().NowMs();
    const std::tm local = world.clock().base().LocalTime(std::time_t(now / 1000));
    const int second = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    if (second < kOpensAt || second > kClosesAfter) return Refuse(out, kClosed);
    if (today.challenges >= kChallengesPerDay) return Refuse(out, kDone);
    if (now < today.coolUntilMs) return Refuse(out, kCooling);
    ++today.challenges;
    today.coolUntilMs = now + kCooldownMs;
    const bool won = player.FightPower() >= champion;
    Json::Value content(Json::objectValue);
    content["result"]["name"] = won ? "ATTACKER" : "DEFENDER";
    if (won) content["rewards"].append(ChangeSilver(player, kWinSilver));
    Answer(out, content);
}

void Gift(SimPlayer& player, bool& taken, int64_t silver, PlayerChange& out) {
    if (taken) return Refuse(out, kDone);
    taken = true;
    Json::Value content(Json::objectValue);
    content["rewards"].append(ChangeSilver(player, silver));
    Answer(out, content);
}

}  // namespace

void RegisterRoyalModule(SimWorld& world) {
    auto days = std::make_shared<RoyalDays>();
    world.modules().Register(kModule, [&world, days](const SimRequest& request,
                                                     SimReplier& replier) {
        SimAccount self;
        if (!world.accounts().WithAccount(request.connection,
                                          [&](SimAccount& held) { self = held; }))
            return;
        const int64_t champion = request.action == kChallenge ? ChampionPower(world, self) : 0;
        ChangePlayer(world, request, replier, [&](SimAccount& account, PlayerChange& out) {
            RoyalDay& today = Today(*days, account.AccountText(), LocalDay(world.clock()));
            switch (request.action) {
                case kChallenge:
                    return Challenge(world, account.player, today, champion, out);
                case kWorship:
                    return Gift(account.player, today.worshipped, kWorshipSilver, out);
                case kTribute:
                    return Gift(account.player, today.tributeTaken, kTributeSilver, out);
                default:
                    return Refuse(out, kRefused);
            }
        });
    });
}

}  // namespace wz3::sim
