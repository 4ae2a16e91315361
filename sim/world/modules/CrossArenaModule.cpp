// Module 98: the cross-server contest (跨服竞技). From 12:00 a player signs up
// and is given the day's opponents from other servers: five groups of three,
// each a little stronger group by group around the player's own fight
// power, and five challenges. The stronger side wins; a beaten opponent is
// knocked out.
//   "98_1"                  -> sign up: {"code":0}; -4 before 12:00
//   "98_2"                  -> {"code":0,"content":{"times","freeFighters":[{"dId","dName",
//                              "index" (group),"fighter" (power),"free","ko"}]}};
//                              -3 before signing up
//   "98_3" {"dId","free":true}
//                           -> {"code":0,"content":{"result":{"name":"ATTACKER" (won) or
//                              "DEFENDER"},"dName","score","rewards":[silver]}}; -1 for no
//                              such opponent, -2 without challenges, -5 for one knocked out
// The days of the accounts are the module's own, kept by account.

#include <algorithm>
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

constexpr int32_t kModule = 98;
constexpr int32_t kSignUp = 1;
constexpr int32_t kOpponents = 2;
constexpr int32_t kChallenge = 3;

constexpr int32_t kRefused = -1;
constexpr int32_t kNoTimes = -2;
constexpr int32_t kNotSignedUp = -3;
constexpr int32_t kClosed = -4;
constexpr int32_t kKnockedOut = -5;

// Five groups of three make fifteen opponents, with ids "d1" to "d15".
constexpr int kGroups = 5;
constexpr int kPerGroup = 3;
constexpr int kTimesPerDay = 5;
// Compared with the hour of the clock's local time, so sign-up opens at 12:00 local.
constexpr int kOpensAtHour = 12;
constexpr int32_t kWinScore = 10;
constexpr int32_t kLossScore = 2;
constexpr int64_t kWinSilver = 400;
constexpr int64_t kLossSilver = 100;

// One opponent of the day; ko becomes true only when the player beats them.
struct Opponent {
    std::string id;
    std::string name;
    int group = 0;
    int64_t power = 0;
    bool ko = false;
};
// A player's arena record for one local day; it is replaced by a fresh one when the day changes,
// dropping the sign-up.
struct ArenaDay {
    int64_t day = -1;
    bool signedUp = false;
    int times = 0;
    std::vector<Opponent> opponents;
};
using ArenaDays = std::map<std::string, ArenaDay>;

// Group g's three opponents stand at 70%, 100% and 130% of the player's
// power, raised by a tenth for each group.
std::vector<Opponent> MakeOpponents(const GameRules& rules, int64_t ownPower) {
    std::vector<Opponent> opponents;
    const std::vector<HeroRule>& heroes = rules.Heroes();
    for (int g = 1; g <= kGroups; ++g) {
        for (int k = 0; k < kPerGroup; ++k) {
            // n runs from 0 to 14 and also picks the hero name, cycling through the hero list when
            // there are fewer than fifteen heroes.
            const int n = (g - 1) * kPerGroup + k;
            const std::string name = heroes.empty() ? "对手" : heroes[size_t(n) % heroes.size()].name;
            // For example, group 3, third opponent: 70 + 60 + 20 = 150%, so a player of power 1000
            // faces 1500; group 1, first opponent is 700.
            const int64_t percent = 70 + 30 * k + 10 * (g - 1);
            opponents.push_back({"d" + std::to_string(n + 1),
                                 name + "(s" + std::to_string(g + 1) + ")", g,
                                 std::max<int64_t>(1, ownPower * percent / 100)});
        }
    }
    return opponents;
}

Json::Value OpponentList(const ArenaDay& arena) {
    Json::Value content(Json::objectValue);
    content["times"] = arena.times;
    content["freeFighters"] = Json::Value(Json::arrayValue);
    for (const Opponent& o : arena.opponents) {
        Json::Value entry(Json::objectValue);
        entry["dId"] = o.id;
        entry["dName"] = o.name;
        entry["index"] = o.group;
        entry["fighter"] = Json::Int64(o.power);
        entry["free"] = true;
        entry["ko"] = o.ko;
        content["freeFighters"].append(entry);
    }
    return content;
}

void SignUp(SimWorld& world, const SimPlayer& player, ArenaDay& arena, PlayerChange& out) {
    const std::tm local =
        world.clock().base().LocalTime(std::time_t(world.clock().NowMs() / 1000));
    if (local.tm_hour < kOpensAtHour) return Refuse(out, kClosed);
    // Signing up again on the same day keeps the remaining challenges and the opponents, whose
    // power was fixed from the player's power at the first sign-up.
    if (!arena.signedUp) {
        arena.signedUp = true;
        arena.times = kTimesPerDay;
        arena.opponents = MakeOpponents(world.rules(), player.FightPower());
    }
    out.reply = CodeReply(0);
}

void Challenge(SimPlayer& player, ArenaDay& arena, const std::string& body, PlayerChange& out) {
    if (!arena.signedUp) return Refuse(out, kNotSignedUp);
    const Json::Value request = ParseJson(body);
    const std::string id = request.isObject() && request["dId"].isString()
                               ? request["dId"].asString() : "";
    Opponent* opponent = nullptr;
    for (Opponent& o : arena.opponents)
        if (o.id == id) opponent = &o;
    if (!opponent) return Refuse(out, kRefused);
    if (opponent->ko) return Refuse(out, kKnockedOut);
    // The checks run in this order: unknown id gives -1, knocked out gives -5, and only then do
    // used-up challenges give -2.
    if (arena.times < 1) return Refuse(out, kNoTimes);
    --arena.times;
    // A tie goes to the player; every challenge costs one of the five, won or lost, and a lost one
    // leaves the opponent standing for another try.
    const bool won = player.FightPower() >= opponent->power;
    opponent->ko = won;
    Json::Value content(Json::objectValue);
    content["result"]["name"] = won ? "ATTACKER" : "DEFENDER";
    content["dName"] = opponent->name;
    content["score"] = won ? kWinScore : kLossScore;
    content["rewards"].append(ChangeSilver(player, won ? kWinSilver : kLossSilver));
    Answer(out, content);
}

}  // namespace

void RegisterCrossArenaModule(SimWorld& world) {
    // The days are kept per account text in a map shared by the handler, separate from the
    // player's own data.
    auto days = std::make_shared<ArenaDays>();
    world.modules().Register(kModule, [&world, days](const SimRequest& request,
                                                     SimReplier& replier) {
        ChangePlayer(world, request, replier, [&](SimAccount& account, PlayerChange& out) {
            ArenaDay& arena = (*days)[account.AccountText()];
            if (const int64_t day = LocalDay(world.clock()); arena.day != day)
                arena = ArenaDay{.day = day};
            switch (request.action) {
                case kSignUp:
                    return SignUp(world, account.player, arena, out);
                case kOpponents:
                    if (!arena.signedUp) return Refuse(out, kNotSignedUp);
                    return Answer(out, OpponentList(arena));
                case kChallenge:
                    return Challenge(account.player, arena, request.body, out);
                default:
                    return Refuse(out, kRefused);
            }
        });
    });
}

}  // namespace wz3::sim
