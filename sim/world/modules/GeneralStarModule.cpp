// Module 64: the general star (将星), a tower of floors whose cards are
// turned with the day's free turns (world/StarTower.h). Requests of a
// logged-in player:
//   "64_1"        -> {"countVO":{"freeFlop","goldFlop","resetCount","searchCount"},
//                    "current":map played as text,"progresses":null}: the counters at
//                    the top, without code or content, as the client keeps the message
//   "64_2" "\"m\"" -> play map m (1..5) and see its floor: {"code":0,"content":{"countVO",
//                    "progress":{"door","floor","bossCount","boxCount","cards":{"0".."8":
//                    null face down, else {"index","type","finish","triggerCount"}}}}};
//                    -1 for another map
//   "64_3" n      -> card n of the floor (bare or as a text). Face down: turned for one
//                    free turn; a box gives {"report":null,"rewards":[silver, "神露"]}, a
//                    returned turn {"report":null,"rewards":null} (its countVO does not
//                    hold the turn given back: the client adds it), a monster is fought
//                    at once. Face up, a monster still standing: fought again. A fight
//                    gives {"report":{...},"win","rewards":[silver] or [],"cardVO"}.
//                    Every answer holds "countVO", "index" and "cardVO". -1 for no such
//                    card, -3 without a free turn, -4 for a card with nothing left to do
//   "64_4"        -> the next floor once the monsters have fallen: {"code":0,"content":
//                    {"door"}}; -2 on the last floor, -5 while a monster stands
//   "64_5"        -> reset the map to its first floor, dealt afresh, for one of the day's
//                    resets: {"code":0,"content":{"resetCount":left}}; -6 without one
//   "64_7"        -> the last floor's reward once its monsters have fallen:
//                    {"code":0,"content":[gold]}; -7 elsewhere or once taken
// Everything played is kept in the player's record (the control port's
// "generalStar"."record"): {"op":"turn","card","kind":"BOX"|"FLOP","freeFlop",
// "silver"}, {"op":"fight","card","turned","freeFlop","won","tries","silver"},
// {"op":"next","floor"}, {"op":"reset","resetCount"}, {"op":"reward","gold"}.

#include <string>

#include "gamedata-gen/GameDataGenerator.h"
#include "protocol/Json.h"
#include "world/PlayerGains.h"
#include "world/RewardDay.h"
#include "world/SimWorld.h"
#include "world/StarTower.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {

constexpr int32_t kModule = 64;
constexpr int32_t kState = 1;
constexpr int32_t kFloor = 2;
constexpr int32_t kCard = 3;
constexpr int32_t kNextFloor = 4;
constexpr int32_t kReset = 5;
constexpr int32_t kFloorReward = 7;

constexpr int32_t kRefused = -1;
constexpr int32_t kLastFloor = -2;
constexpr int32_t kNoFreeTurn = -3;
constexpr int32_t kNothingToDo = -4;
constexpr int32_t kMonsterStands = -5;
constexpr int32_t kNoReset = -6;
constexpr int32_t kNoReward = -7;

constexpr int64_t kBoxSilverPerFloor = 200;
constexpr int64_t kMonsterSilverPerFloor = 300;
constexpr int64_t kRewardGoldPerMap = 20;

// A map or card number, bare or as a JSON text; -1 for anything else.
int32_t NumberOf(const std::string& body) {
    const Json::Value value = ParseJson(body);
    if (value.isIntegral()) return value.asInt();
    if (!value.isString() || value.asString().empty()) return -1;
    const std::string text = value.asString();
    if (text.find_first_not_of("0123456789") != std::string::npos || text.size() > 3) return -1;
    return std::stoi(text);
}

struct Play {
    SimWorld& world;
    SimPlayer& player;
    SimGeneralStar& star;
    PlayerChange& out;

    SimStarFloor& Floor() { return StarFloorOf(star, player.id, star.map); }

    void State() {
        Json::Value content(Json::objectValue);
        content["countVO"] = StarCounters(star);
        content["current"] = std::to_string(star.map);
        content["progresses"] = Json::Value();
        out.reply = JsonCompact(content);
        out.code = 0;
    }

    void ShowFloor(const std::string& body) {
        const int32_t map = NumberOf(body);
        if (map < 1 || map > kStarMaps) return Refuse(out, kRefused);
        star.map = map;
        Json::Value content(Json::objectValue);
        content["countVO"] = StarCounters(star);
        content["progress"] = StarProgress(Floor(), map);
        Answer(out, content);
    }

    void Card(const std::string& body) {
        SimStarFloor& floor = Floor();
        const int32_t index = NumberOf(body);
        if (index < 0 || index >= int32_t(floor.cards.size())) return Refuse(out, kRefused);
        SimStarCard& card = floor.cards[index];
        Json::Value entry(Json::objectValue);
        entry["card"] = index;
        if (!card.turned) {
            if (star.freeFlop < 1) return Refuse(out, kNoFreeTurn);
            --star.freeFlop;
            card.turned = true;
            entry["freeFlop"] = star.freeFlop;
            if (card.kind != SimStarCard::Kind::Monster) return TurnUp(floor, card, index, entry);
            entry["turned"] = true;
        } else if (card.kind != SimStarCard::Kind::Monster || card.finish) {
            return Refuse(out, kNothingToDo);
        } else {
            entry["turned"] = false;
        }
        Fight(floor, card, index, entry);
    }

    Json::Value CardContent(const SimStarCard& card, int32_t index) {
        Json::Value content(Json::objectValue);
        content["countVO"] = StarCounters(star);
        content["index"] = index;
        content["cardVO"] = StarCardJson(card, index);
        content["report"] = Json::Value();
        return content;
    }

    void TurnUp(const SimStarFloor& floor, SimStarCard& card, int32_t index, Json::Value& entry) {
        card.finish = true;
        entry["op"] = "turn";
        Json::Value content = CardContent(card, index);
        if (card.kind == SimStarCard::Kind::Box) {
            entry["kind"] = "BOX";
            const int64_t silver = kBoxSilverPerFloor * floor.floor;
            entry["silver"] = Json::Int64(silver);
            content["rewards"].append(ChangeSilver(player, silver));
            content["rewards"].append(
                GainItem(player, world.rules(), std::string(datagen::known::kDewItem), 1));
        } else {
            // The turn comes back after the answer's counters were taken.
            entry["kind"] = "FLOP";
            content["rewards"] = Json::Value();
            ++star.freeFlop;
        }
        star.record.append(entry);
        Answer(out, content);
    }

    void Fight(const SimStarFloor& floor, SimStarCard& card, int32_t index, Json::Value& entry) {
        ++card.triggerCount;
        const bool won = card.triggerCount >= StarFightsToWin(player.level, star.map, floor.floor);
        card.finish = won;
        entry["op"] = "fight";
        entry["won"] = won;
        entry["tries"] = card.triggerCount;
        Json::Value content = CardContent(card, index);
        content["report"]["attacker"] = player.name;
        content["report"]["defender"] = "将星守将";
        content["report"]["rounds"] = won ? 3 : 6;
        content["win"] = won;
        content["rewards"] = Json::Value(Json::arrayValue);
        const int64_t silver = won ? kMonsterSilverPerFloor * floor.floor * star.map : 0;
        if (won) content["rewards"].append(ChangeSilver(player, silver));
        entry["silver"] = Json::Int64(silver);
        star.record.append(entry);
        Answer(out, content);
    }

    void NextFloor() {
        SimStarFloor& floor = Floor();
        if (floor.floor >= kStarFloors) return Refuse(out, kLastFloor);
        if (StarBossCount(floor) > 0) return Refuse(out, kMonsterStands);
        floor = SimStarFloor{.floor = floor.floor + 1};
        Floor();
        Json::Value entry(Json::objectValue);
        entry["op"] = "next";
        entry["floor"] = floor.floor;
        star.record.append(entry);
        Json::Value content(Json::objectValue);
        content["door"] = StarDoor(star.map, floor.floor);
        Answer(out, content);
    }

    void Reset() {
        if (star.resetCount < 1) return Refuse(out, kNoReset);
        --star.resetCount;
        ++star.resets;
        star.floors[star.map] = SimStarFloor{};
        Floor();
        Json::Value entry(Json::objectValue);
        entry["op"] = "reset";
        entry["resetCount"] = star.resetCount;
        star.record.append(entry);
        Json::Value content(Json::objectValue);
        content["resetCount"] = star.resetCount;
        Answer(out, content);
    }

    void FloorReward() {
        SimStarFloor& floor = Floor();
        if (floor.floor < kStarFloors || StarBossCount(floor) > 0 || floor.rewardTaken)
            return Refuse(out, kNoReward);
        floor.rewardTaken = true;
        const int64_t gold = kRewardGoldPerMap * star.map;
        Json::Value entry(Json::objectValue);
        entry["op"] = "reward";
        entry["gold"] = Json::Int64(gold);
        star.record.append(entry);
        Json::Value content(Json::arrayValue);
        content.append(ChangeGold(player, gold));
        Answer(out, content);
    }
};

}  // namespace

void RegisterGeneralStarModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        ChangePlayer(world, request, replier, [&](SimAccount& account, PlayerChange& out) {
            SimPlayer& player = account.player;
            BeginStarDay(player.generalStar, LocalDay(world.clock()));
            Play play{world, player, player.generalStar, out};
            switch (request.action) {
                case kState:
                    return play.State();
                case kFloor:
                    return play.ShowFloor(request.body);
                case kCard:
                    return play.Card(request.body);
                case kNextFloor:
                    return play.NextFloor();
                case kReset:
                    return play.Reset();
                case kFloorReward:
                    return play.FloorReward();
                default:
                    return Refuse(out, kRefused);
            }
        });
    });
}

}  // namespace wz3::sim
