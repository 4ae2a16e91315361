/*
 * Runs the general star tower. A new day resets the player's counts. Floors are dealt on first
 * sight and come out the same for the same player, day, map, floor and reset count. Helpers count
 * what is left on a floor, rate a monster and turn the state into the client's JSON. StarFloorOf
 * deals with star.day, so BeginStarDay must run first for a new day's floors to use that day.
 */
#include "world/StarTower.h"

#include <algorithm>
#include <random>

#include "protocol/Format.h"

namespace wz3::sim {

namespace {

constexpr int32_t kGoldFlops = 50;
constexpr int32_t kSearches = 5;
constexpr int32_t kLevelsPerFloor = 10;

int32_t MonstersOn(int32_t floor) {
    // Floors count from 1: floors 1-3 hold one monster, 4-7 two, and floor 8 three.
    return floor == kStarFloors ? 3 : floor >= 4 ? 2 : 1;
}

const char* KindName(SimStarCard::Kind kind) {
    switch (kind) {
        case SimStarCard::Kind::Monster:
            return "MONSTER";
        case SimStarCard::Kind::Box:
            return "BOX";
        case SimStarCard::Kind::Flop:
            return "FLOP";
    }
    return "FLOP";
}

}  // namespace

void BeginStarDay(SimGeneralStar& star, int64_t day) {
    if (star.day == day) return;
    // Day -1 means no day has begun, so counts set beforehand are kept. Any later change of day
    // refills the free turns and resets and drops every dealt floor.
    if (star.day != -1) {
        star.freeFlop = kStarFreeFlops;
        star.resetCount = kStarResets;
        // Each day's tower is dealt afresh from its first floor.
        star.floors.clear();
        star.resets = 0;
    }
    star.day = day;
}

std::vector<SimStarCard> DealStarFloor(int64_t playerId, int64_t day, int32_t map, int32_t floor,
                                       int32_t round) {
    std::vector<SimStarCard> cards(kStarCards);
    const int32_t monsters = MonstersOn(floor);
    // The first slots take the monsters and the next kStarBoxes the boxes; the rest keep their
    // default kind until the shuffle scatters them. Floor 5 has 2 monsters, 2 boxes and 5 others.
    for (int32_t i = 0; i < monsters; ++i) cards[i].kind = SimStarCard::Kind::Monster;
    for (int32_t i = monsters; i < monsters + kStarBoxes; ++i)
        cards[i].kind = SimStarCard::Kind::Box;
    // The 64-bit player id goes in as its low and high halves, so ids that differ only in the high
    // bits still deal differently.
    std::seed_seq seed{uint32_t(playerId), uint32_t(playerId >> 32), uint32_t(day),
                       uint32_t(map),      uint32_t(floor),          uint32_t(round)};
    std::mt19937 random(seed);
    // Drawn by hand rather than with std::shuffle, whose draws differ between
    // standard libraries: the same world deals the same floors everywhere.
    for (size_t i = cards.size() - 1; i > 0; --i) std::swap(cards[i], cards[random() % (i + 1)]);
    return cards;
}

SimStarFloor& StarFloorOf(SimGeneralStar& star, int64_t playerId, int32_t map) {
    SimStarFloor& floor = star.floors[map];
    // An empty card list marks a floor not yet dealt. The reset count is the round, so after
    // another reset the same floor deals a new layout.
    if (floor.cards.empty())
        floor.cards = DealStarFloor(playerId, star.day, map, floor.floor, star.resets);
    return floor;
}

int32_t StarBossCount(const SimStarFloor& floor) {
    return int32_t(std::count_if(floor.cards.begin(), floor.cards.end(), [](const SimStarCard& c) {
        return c.kind == SimStarCard::Kind::Monster && !c.finish;
    }));
}

int32_t StarBoxCount(const SimStarFloor& floor) {
    return int32_t(std::count_if(floor.cards.begin(), floor.cards.end(), [](const SimStarCard& c) {
        return c.kind == SimStarCard::Kind::Box && !c.turned;
    }));
}

int32_t StarFightsToWin(int32_t level, int32_t map, int32_t floor) {
    // Map 3, floor 8, level 55: strength 8 + 4 + 1 = 13, minus 55 / 10 = 5, gives 8 fights. At
    // level 200 the result is held at 1.
    const int32_t strength = floor + 2 * (map - 1) + 1;
    return std::max(1, strength - level / kLevelsPerFloor);
}

std::string StarDoor(int32_t map, int32_t floor) {
    return Format("%d%02d", map, floor);
}

Json::Value StarCardJson(const SimStarCard& card, int32_t index) {
    if (!card.turned) return Json::Value();
    Json::Value v(Json::objectValue);
    v["index"] = index;
    v["type"] = KindName(card.kind);
    v["finish"] = card.finish;
    v["triggerCount"] = card.triggerCount;
    return v;
}

Json::Value StarProgress(const SimStarFloor& floor, int32_t map) {
    Json::Value progress(Json::objectValue);
    progress["door"] = StarDoor(map, floor.floor);
    progress["floor"] = floor.floor;
    progress["bossCount"] = StarBossCount(floor);
    progress["boxCount"] = StarBoxCount(floor);
    // Cards go in an object keyed "0" to "8" rather than an array, with null for each face-down
    // card.
    Json::Value& cards = progress["cards"] = Json::Value(Json::objectValue);
    for (size_t i = 0; i < floor.cards.size(); ++i)
        cards[std::to_string(i)] = StarCardJson(floor.cards[i], int32_t(i));
    return progress;
}

Json::Value StarCounters(const SimGeneralStar& star) {
    Json::Value counters(Json::objectValue);
    counters["freeFlop"] = star.freeFlop;
    // Gold turns and searches are fixed counts; only the free turns and resets come from the
    // player.
    counters["goldFlop"] = kGoldFlops;
    counters["resetCount"] = star.resetCount;
    counters["searchCount"] = kSearches;
    return counters;
}

}  // namespace wz3::sim
