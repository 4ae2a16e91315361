// Module 67: the wooden-ox troop training ("强兵-木牛流马"), a card game of
// hands of five cards, each showing one of six resources. Requests of a
// logged-in player:
//   "67_1"      -> the counters and the open hand, at the top level:
//                  {"code":0,"flopCount":n,"changeCount":n,"cards":[{"name":"WOOD"}]}
//                  ("cards" empty without an open hand)
//   "67_3"      -> deal a hand for 20000 silver: {"code":0,"content":{"cards":[...],
//                  "costResults":[silver]}}; -2 while a hand is open, -3 after the
//                  day's ten deals, -105 without the silver
//   "67_4" "3"  -> exchange the card at that position for one from the deck:
//                  {"code":0,"content":{"cards":[...],"changeCount":n}}; -1 without an
//                  open hand or for a position outside it, -4 after the day's ten
//   "67_5"      -> claim the hand: {"code":0,"content":{"rewardResults":[silver, item]}}:
//                  silver doubling with each further card of the most shown resource,
//                  and "云精石" for four or more of a kind; -1 without an open hand
// The deck is a seeded random source per player: the same seed deals the
// same cards, and cards stacked by the control port come first. Every deal,
// exchange and claim is kept in the player's record.

#include <algorithm>

#include "protocol/Json.h"
#include "world/OxDeck.h"
#include "world/PlayerGains.h"
#include "world/RewardDay.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {

constexpr int32_t kModule = 67;
constexpr int32_t kState = 1;
constexpr int32_t kDeal = 3;
constexpr int32_t kExchange = 4;
constexpr int32_t kClaim = 5;

constexpr int32_t kRefused = -1;
constexpr int32_t kHandOpen = -2;
constexpr int32_t kNoDeals = -3;
constexpr int32_t kNoChanges = -4;
constexpr int32_t kNoSilver = -105;

constexpr int kHandSize = 5;
constexpr int32_t kDealsADay = 10;
constexpr int32_t kChangesADay = 10;
constexpr int64_t kDealSilver = 20000;
constexpr int64_t kClaimSilver = 1000;  // for a hand without two of a kind
constexpr int kStoneFrom = 4;           // of a kind, for the stone reward
constexpr std::string_view kStoneItem = "10013";

SimWoodenOx& Today(SimWorld& world, SimPlayer& player) {
    SimWoodenOx& game = player.woodenOx;
    const int64_t day = LocalDay(world.clock());
    // Counts set before the first game of the player belong to that day.
    if (game.day != day && game.day != -1) {
        game.flopCount = 0;
        game.changeCount = 0;
        game.cards.clear();
    }
    game.day = day;
    return game;
}

Json::Value CardsJson(const std::vector<int>& cards) {
    Json::Value json(Json::arrayValue);
    for (int card : cards) {
        Json::Value c(Json::objectValue);
        c["name"] = std::string(kOxResourceIds[size_t(card)]);
        json.append(c);
    }
    return json;
}

void Record(SimWoodenOx& game, const char* op, const Json::Value& detail) {
    Json::Value entry(Json::objectValue);
    entry["op"] = op;
    entry["cards"] = CardsJson(game.cards);
    if (!detail.isNull()) entry["detail"] = detail;
    game.record.append(entry);
}

Json::Value State(const SimWoodenOx& game) {
    Json::Value reply(Json::objectValue);
    reply["code"] = 0;
    reply["flopCount"] = game.flopCount;
    reply["changeCount"] = game.changeCount;
    reply["cards"] = CardsJson(game.cards);
    return reply;
}

int MostOfAKind(const std::vector<int>& cards) {
    int most = 0;
    for (int card : cards) most = std::max(most, int(std::count(cards.begin(), cards.end(), card)));
    return most;
}

void Deal(SimWorld& world, SimPlayer& player, PlayerChange& out) {
    SimWoodenOx& game = Today(world, player);
    if (!game.cards.empty()) return Refuse(out, kHandOpen);
    if (game.flopCount >= kDealsADay) return Refuse(out, kNoDeals);
    if (player.wallet.copper < kDealSilver) return Refuse(out, kNoSilver);
    Json::Value content(Json::objectValue);
    content["costResults"].append(ChangeSilver(player, -kDealSilver));
    for (int i = 0; i < kHandSize; ++i) game.cards.push_back(DrawOxCard(game));
    ++game.flopCount;
    content["cards"] = CardsJson(game.cards);
    Record(game, "deal", Json::Int64(kDealSilver));
    Answer(out, content);
}

void Exchange(SimWorld& world, SimPlayer& player, const std::string& body, PlayerChange& out) {
    SimWoodenOx& game = Today(world, player);
    const Json::Value pos = ParseJson(body);
    if (game.cards.empty() || !pos.isIntegral() || AsInt(pos) < 0 ||
        AsInt(pos) >= int(game.cards.size()))
        return Refuse(out, kRefused);
    if (game.changeCount >= kChangesADay) return Refuse(out, kNoChanges);
    game.cards[size_t(AsInt(pos))] = DrawOxCard(game);
    ++game.changeCount;
    Json::Value content(Json::objectValue);
    content["cards"] = CardsJson(game.cards);
    content["changeCount"] = game.changeCount;
    Record(game, "change", AsInt(pos));
    Answer(out, content);
}

void Claim(SimWorld& world, SimPlayer& player, PlayerChange& out) {
    SimWoodenOx& game = Today(world, player);
    if (game.cards.empty()) return Refuse(out, kRefused);
    const int most = MostOfAKind(game.cards);
    const int64_t silver = kClaimSilver << (most - 1);
    Json::Value content(Json::objectValue);
    content["rewardResults"].append(ChangeSilver(player, silver));
    if (most >= kStoneFrom) {
        content["rewardResults"].append(
            GainItem(player, world.rules(), std::string(kStoneItem), most - kStoneFrom + 1));
    }
    Record(game, "claim", Json::Int64(silver));
    game.cards.clear();
    Answer(out, content);
}

}  // namespace

void RegisterWoodenOxModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        ChangePlayer(world, request, replier, [&](SimAccount& account, PlayerChange& out) {
            SimPlayer& player = account.player;
            switch (request.action) {
                case kState:
                    out.reply = JsonCompact(State(Today(world, player)));
                    return;
                case kDeal:
                    return Deal(world, player, out);
                case kExchange:
                    return Exchange(world, player, request.body, out);
                case kClaim:
                    return Claim(world, player, out);
                default:
                    return Refuse(out, kRefused);
            }
        });
    });
}

}  // namespace wz3::sim
