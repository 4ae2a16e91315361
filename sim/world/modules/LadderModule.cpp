// Module 49: the dragon hall ladder (决战龙殿). The server's characters stand
// on one ladder, first placed by fight power; a challenger who beats a player
// ranked above it takes that place and the beaten one takes the challenger's.
// Each day brings five challenges and full durability; every challenge wears
// a quarter of it off and starts a cooldown.
//   "49_11"      -> the ladder's daily state:
//                   {"code":0,"content":{"rank","rewardTimes","challengeTimes"}}
//   "49_1"       -> the ladder: {"code":0,"content":{"rank","challengeTimes",
//                   "durability","nextChallengeTime","challengeList":[...]}}; the list
//                   holds the four players just above the player (the first of the
//                   ladder sees the four below it, whom it cannot challenge), each
//                   {"player":{"id","name","level","country"},"number" (rank),
//                   "canCallenge","corpsName"}
//   "49_6" id    -> challenge the player of that id: {"code":0,"content":
//                   {"nextChallengeTime","rocord":{"defenserName","defenserRank",
//                   "challenge" (won)},"rewards":[silver]}}; -1 for no such player,
//                   oneself or one ranked below, -2 without challenges, -3 while cooling down, -4 without
//                   durability
//   "49_13"      -> restore the durability for gold: {"code":0,"content":[gold cost]};
//                   -2 while it is full, -105 without the gold
// The stronger side (by fight power) wins; the challenger's luck adds up to
// 30% to its power.

#include <algorithm>
#include <climits>

#include "protocol/Json.h"
#include "world/PlayerGains.h"
#include "world/RewardDay.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {

constexpr int32_t kModule = 49;
constexpr int32_t kLadder = 1;
constexpr int32_t kChallenge = 6;
constexpr int32_t kDailyState = 11;
constexpr int32_t kRecover = 13;

constexpr int32_t kRefused = -1;
constexpr int32_t kNoChallenges = -2;
constexpr int32_t kCooling = -3;
constexpr int32_t kWornOut = -4;
constexpr int32_t kNoGold = -105;

constexpr int kChallengesPerDay = 5;
constexpr int32_t kFullDurability = 100;
constexpr int32_t kWearPerChallenge = 25;
constexpr int64_t kCooldownMs = 5000;
constexpr int kListed = 4;  // players in the challenge list
constexpr int64_t kWinSilver = 800;
constexpr int64_t kLossSilver = 300;
constexpr int64_t kRecoverGold = 20;

SimLadder& Today(SimWorld& world, SimPlayer& player) {
    SimLadder& ladder = player.ladder;
    const int64_t day = LocalDay(world.clock());
    if (ladder.day != day) {
        ladder.day = day;
        ladder.challengesLeft = kChallengesPerDay;
        ladder.durability = kFullDurability;
        ladder.nextChallengeMs = 0;
        ladder.wins = ladder.losses = 0;
    }
    return ladder;
}

// The server's characters in ladder order: the placed ones by their rank,
// then the others by fight power.
std::vector<SimAccount> LadderOrder(SimWorld& world, const std::string& server) {
    std::vector<SimAccount> order = ServerRanking(world, server);
    std::stable_sort(order.begin(), order.end(), [](const SimAccount& a, const SimAccount& b) {
        const int32_t ra = a.player.ladder.rank > 0 ? a.player.ladder.rank : INT_MAX;
        const int32_t rb = b.player.ladder.rank > 0 ? b.player.ladder.rank : INT_MAX;
        return ra < rb;
    });
    return order;
}

int PlaceOf(const std::vector<SimAccount>& order, int64_t playerId) {
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i].player.id == playerId) return int(i);
    return -1;
}

Json::Value ListEntry(const SimAccount& account, int rank, bool challengeable) {
    Json::Value entry(Json::objectValue);
    entry["player"]["id"] = Json::Int64(account.player.id);
    entry["player"]["name"] = account.player.name;
    entry["player"]["level"] = account.player.level;
    entry["player"]["country"] = account.player.country;
    entry["number"] = rank;
    entry["canCallenge"] = challengeable;
    entry["corpsName"] = account.player.corpsName;
    return entry;
}

Json::Value LadderContent(const std::vector<SimAccount>& order, const SimAccount& self,
                          const SimLadder& ladder) {
    const int place = std::max(0, PlaceOf(order, self.player.id));
    Json::Value content(Json::objectValue);
    content["rank"] = place + 1;
    content["challengeTimes"] = ladder.challengesLeft;
    content["durability"] = ladder.durability;
    content["nextChallengeTime"] = Json::Int64(ladder.nextChallengeMs);
    // The players just above; the first of the ladder sees those below it.
    const int first = place > 0 ? std::max(0, place - kListed) : 1;
    const int end = place > 0 ? place : std::min(int(order.size()), 1 + kListed);
    Json::Value list(Json::arrayValue);
    for (int i = first; i < end; ++i) list.append(ListEntry(order[size_t(i)], i + 1, place > 0));
    content["challengeList"] = list;
    return content;
}

// Every character keeps the place the order gives it from now on.
void PlaceEveryone(SimWorld& world, const std::vector<SimAccount>& order) {
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i].player.ladder.rank == int32_t(i) + 1) continue;
        world.accounts().Change(order[i].AccountText(),
                                [&](SimAccount& a) { a.player.ladder.rank = int32_t(i) + 1; });
    }
}

// The challenger's luck of this challenge, 0..30 percent of its power.
int64_t Luck(const SimPlayer& player) {
    return (player.id * 31 + player.ladder.day * 17 + player.ladder.challengesLeft * 7) % 31;
}

int32_t Refusal(const SimLadder& ladder, int64_t now) {
    if (ladder.challengesLeft < 1) return kNoChallenges;
    if (now < ladder.nextChallengeMs) return kCooling;
    if (ladder.durability <= 0) return kWornOut;
    return 0;
}

// The account on `connection` with its day begun; false when none is logged in.
bool Self(SimWorld& world, uint32_t connection, SimAccount& self) {
    return world.accounts().WithAccount(connection, [&](SimAccount& held) {
        Today(world, held.player);
        self = held;
    });
}

// The challenge is decided on copies and then written to both sides: the
// book's lock is held by one change at a time.
void Challenge(SimWorld& world, const SimAccount& self, uint32_t connection,
               const std::string& body, PlayerChange& out) {
    const std::vector<SimAccount> order = LadderOrder(world, self.server);
    const int own = PlaceOf(order, self.player.id);
    const int target = PlaceOf(order, AsInt64(ParseJson(body)));
    if (own < 0 || target < 0 || target >= own) return Refuse(out, kRefused);
    const int64_t now = world.clock().NowMs();
    if (const int32_t code = Refusal(self.player.ladder, now)) return Refuse(out, code);

    const SimAccount& defender = order[size_t(target)];
    const bool won = self.player.FightPower() * (100 + Luck(self.player)) >=
                     defender.player.FightPower() * 100;
    PlaceEveryone(world, order);
    if (won)
        world.accounts().Change(defender.AccountText(),
                                [&](SimAccount& a) { a.player.ladder.rank = own + 1; });
    Json::Value content(Json::objectValue);
    world.accounts().WithAccount(connection, [&](SimAccount& held) {
        SimLadder& ladder = Today(world, held.player);
        if (won) ladder.rank = target + 1;
        --ladder.challengesLeft;
        ladder.durability = std::max(0, ladder.durability - kWearPerChallenge);
        ladder.nextChallengeMs = now + kCooldownMs;
        ++(won ? ladder.wins : ladder.losses);
        content["nextChallengeTime"] = Json::Int64(ladder.nextChallengeMs);
        content["rewards"].append(ChangeSilver(held.player, won ? kWinSilver : kLossSilver));
    });
    content["rocord"]["defenserName"] = defender.player.name;
    content["rocord"]["defenserRank"] = target + 1;
    content["rocord"]["challenge"] = won;
    Answer(out, content);
}

void Recover(SimWorld& world, SimPlayer& player, PlayerChange& out) {
    SimLadder& ladder = Today(world, player);
    if (ladder.durability >= kFullDurability) return Refuse(out, kNoChallenges);
    if (player.wallet.gold < kRecoverGold) return Refuse(out, kNoGold);
    ladder.durability = kFullDurability;
    Json::Value costs(Json::arrayValue);
    costs.append(ChangeGold(player, -kRecoverGold));
    Answer(out, costs);
}

}  // namespace

void RegisterLadderModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        if (request.action == kRecover) {
            return ChangePlayer(world, request, replier, [&](SimAccount& self, PlayerChange& out) {
                Recover(world, self.player, out);
            });
        }
        if (request.action != kLadder && request.action != kDailyState &&
            request.action != kChallenge)
            return;
        SimAccount self;
        if (!Self(world, request.connection, self)) return;
        PlayerChange out;
        if (request.action == kChallenge) {
            Challenge(world, self, request.connection, request.body, out);
        } else {
            Json::Value content = LadderContent(LadderOrder(world, self.server), self,
                                                self.player.ladder);
            if (request.action == kDailyState) {
                content.removeMember("challengeList");
                content["rewardTimes"] = 1;
            }
            Answer(out, content);
        }
        replier.Reply(out.reply, out.code);
    });
}

}  // namespace wz3::sim
