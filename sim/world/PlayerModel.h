#pragma once

#include <json/value.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace wz3::sim {

// One hero of a player. The main general is the player's own hero: it leads
// the lineup and carries the skill list.
struct SimHero {
    int64_t id = 0;      // instance id
    int32_t baseId = 0;  // config id
    std::string name;
    int32_t level = 1;
    bool main = false;
    std::string point;  // lineup position ("0,0" ... "2,1"); empty: not deployed
    std::vector<int32_t> skills;
    int32_t currentSkill = 0;
};

// One stack of things in the bag.
struct SimItem {
    int64_t id = 0;
    int32_t baseId = 0;
    int32_t amount = 1;
    std::string type;     // "ITEM", "MATERIAL", "SWORD", ...
    int32_t enhance = 0;  // the strengthening level of equipment
};

// The kinds of item that are equipment (and can be strengthened).
bool IsEquipmentType(const std::string& type);

// A treasure ("宝物") from a jar; `exp` stays 0 until it is upgraded.
struct SimTreasure {
    int64_t id = 0;
    int32_t baseId = 0;
    int32_t exp = 0;
    int32_t level = 1;
};

// A dungeon the player is inside: the points still standing.
struct SimDungeonRun {
    std::string battleId;
    std::vector<std::string> remains;
    bool cleared = false;            // every point beaten, the clearance not yet handed in
    std::set<std::string> lostOnce;  // points that have already beaten the player
};

// The game's own auto-battle: `rounds` clearances of one dungeon, one every
// round time from `startMs`; `paid` is the stamina taken for them.
struct SimAutoBattle {
    std::string battleId;
    int32_t rounds = 0;
    int32_t delivered = 0;  // rounds whose chests were handed out
    int64_t startMs = 0;
    int32_t paid = 0;
};

// One accepted task: "content" holds its progress counters.
struct SimTask {
    std::string id;
    bool complete = false;
    Json::Value content;
};

// A drink in the tavern: three rounds at most, ended early by a lost round.
struct SimDrink {
    bool open = false;
    int32_t level = 1;
    int32_t round = 0;
    int64_t cost = 0;
};

// The player's mount: its picture row, level, stars within the level and
// experience towards the next star.
struct SimRiding {
    int32_t id = 1;
    int32_t level = 1;
    int32_t star = 0;
    int64_t exp = 0;
};

// A mail in the player's box, with silver attached.
struct SimMail {
    int64_t id = 0;
    bool read = false;
    bool drawn = false;
    int64_t silver = 0;
};

// What the player has collected of a game day's free rewards
// (world/RewardDay.h); it starts afresh on each new day of the server clock.
struct SimRewardDay {
    int64_t day = -1;  // the local day these belong to (world/RewardDay.h)
    bool signedIn = false;
    bool vipWelfare = false;
    bool dew = false;
    bool treasureBowl = false;
    bool missedReclaimed = false;
    int32_t copperShakes = 0;
    int32_t jadeShakes = 0;
    std::set<std::string> giftsDrawn;
    std::set<int32_t> eventGifts;  // indexes of the event activity's rewards taken
    int32_t cardFlips = 0;
    int32_t cardReshuffles = 0;
    std::vector<bool> cardsTurned;
    int32_t luckyFreeTurns = 1;
};

// The lucky house: twelve cards (ids 29..40), each bought once until the
// next refresh; a free turn is begun before the cards of it are bought.
struct SimLuckyHouse {
    std::vector<bool> bought = std::vector<bool>(12, false);
    int64_t lastRefreshMs = 0;
    bool begun = false;
};

// The player's single-lane defence of one game day: the stage played, the
// wave fought and its monsters still standing, the hit points carried from
// fight to fight, the revives used and the buffs bought.
struct SimGuardRun {
    int64_t day = -1;  // the local day of the run (world/RewardDay.h)
    std::string guardId;
    int32_t wave = 1;
    int32_t waves = 1;
    std::vector<std::string> remaining;  // enemy ids of the wave
    std::string chosen;                  // the monster the next fight is against
    int64_t hp = 0;
    int64_t hpMax = 0;
    int32_t revivals = 0;
    bool dead = false;
    bool finished = false;  // every wave beaten
    bool cardTurned = false;
    int64_t coolUntilMs = 0;
    std::set<std::string> buffs;
};

// One opponent of the unrivalled campaign: a soldier of "fight.Enemy" or a
// general of "hero.BaseHero".
struct SimRival {
    std::string id;
    std::string name;
    bool soldier = true;
    std::string arms;   // "SOLDIER", or the general's arm
    std::string model;  // a general's model; empty for soldiers
};

// The player's unrivalled campaign of one game day: the opponents left, the
// hit points carried over, the kills, the skill gauge, the inspiration and
// the one revive; `order` is the lineup's rows as the exchanges left them.
struct SimUnrivalled {
    int64_t day = -1;
    std::vector<SimRival> rivals;
    std::string selected;
    int64_t hp = 0;
    int64_t hpMax = 0;
    int32_t killHero = 0;
    int32_t killSoldier = 0;
    int32_t skillValue = 0;
    int32_t inspireLevel = 0;
    int32_t inspireTries = 0;
    int32_t revivalCount = 0;
    std::vector<int> order = {0, 1, 2};
};

// The player's place on the dragon hall ladder and its day there: the
// challenges and durability left, and the cooldown after the last challenge.
struct SimLadder {
    int32_t rank = 0;  // 0: not placed yet (the fight ranking places it)
    int64_t day = -1;  // the local day of the counts (world/RewardDay.h)
    int32_t challengesLeft = 0;
    int32_t durability = 0;
    int64_t nextChallengeMs = 0;
    int32_t wins = 0;  // of the day
    int32_t losses = 0;
};

// The player's world conquest of one day: the free search, the cooldown after
// the last challenge and the challenges made at each point.
struct SimConquest {
    int64_t day = -1;
    int32_t searches = 0;
    int64_t coolUntilMs = 0;
    std::map<std::string, int32_t> tries;  // point id -> challenges today
    int32_t wins = 0;
    int32_t losses = 0;
};

// The player's wooden-ox card game ("强兵-木牛流马"): the day's deals and
// exchanges, the open hand (resource indices 0..5, empty when none), the
// deck's seeded random source with the cards stacked on top of it (what a
// test sets up), and the record of what was played.
struct SimWoodenOx {
    int64_t day = -1;
    int32_t flopCount = 0;
    int32_t changeCount = 0;
    std::vector<int> cards;
    uint32_t seed = 67;
    uint64_t drawn = 0;
    std::vector<int> stacked;
    Json::Value record = Json::Value(Json::arrayValue);
};

// The player's classic campaigns (module 62): the newest point cleared by
// hand, the tries at the next one, the day's fights and the running hang-up
// with its rounds ended and not yet looked at, and the chests it gave.
struct SimClassic {
    int32_t cleared = 0;  // the newest cleared point id, 0: none
    int32_t triesAtNext = 0;
    int64_t day = -1;
    int32_t fightsLeft = 0;
    int32_t rounds = 0;
    int64_t nextRoundMs = 0;
    int32_t roundsLeft = 0;
    int32_t chests = 0;  // chests handed out so far
};

// One card of a general-star floor: what it hides, whether it is turned up,
// and for a monster whether it has fallen and how often it was fought.
struct SimStarCard {
    enum class Kind { Monster, Box, Flop };
    Kind kind = Kind::Flop;
    bool turned = false;
    bool finish = false;  // a monster beaten, a box or a returned turn taken
    int32_t triggerCount = 0;
};

// The floor a map of the general star's tower stands at, with its cards, and
// whether the last floor's reward was taken.
struct SimStarFloor {
    int32_t floor = 1;
    std::vector<SimStarCard> cards;
    bool rewardTaken = false;
};

// The player's general star ("将星", world/StarTower.h): the day's free turns
// and resets, the map played, the floor of each map and the record of what was
// played. Counts set before the player's first request of a day belong to
// that day (`day` -1).
struct SimGeneralStar {
    int64_t day = -1;
    int32_t freeFlop = 10;
    int32_t resetCount = 1;
    int32_t map = 1;
    int32_t resets = 0;                      // resets made so far: each deals the tower afresh
    std::map<int32_t, SimStarFloor> floors;  // map (1..5) -> its floor
    Json::Value record = Json::Value(Json::arrayValue);
};

struct SimWallet {
    int64_t gold = 0;
    int64_t gift = 0;
    int64_t copper = 0;  // silver
    int64_t jade = 0;
    int64_t donate = 0;
    int64_t honour = 0;
    int64_t inter = 0;  // the second gold balance
};

struct SimSouls {
    int64_t blue = 0;
    int64_t purple = 0;
    int64_t gold = 0;
    int64_t orange = 0;
};

// A corps member's roll on this player's board: who rolled, and whether the
// player has taken it up (1) or not yet (0).
struct SimHelpRecord {
    int64_t id = 0;
    std::string name;
    int32_t state = 0;
};

// A player of the simulated world. Everything the login data shows is derived
// from these fields, so the parts agree with one another: the lineup is the
// heroes that hold a position, the fight power follows from the heroes, the
// corps membership names the corps.
struct SimPlayer {
    int64_t id = 0;
    std::string name;  // empty: the character has no name yet
    int32_t level = 1;
    int64_t exp = 0;
    int32_t vip = 0;
    std::string country = "蜀";
    SimWallet wallet;
    SimSouls souls;
    int32_t stamina = 100;  // "actionPoint"."single"
    // Server time from which stamina comes back (world/Stamina.h); 0: not yet.
    int64_t staminaSinceMs = 0;
    int32_t chop = 10;        // "actionPoint"."chop": general-slaying rewards left today
    int32_t swornTimes = 10;  // "sworn2"."times": sworn-battle rewards left today
    int32_t vigour = 50;      // "actionPoint"."chakura"
    int32_t mapId = 1001;     // the home map
    std::string standingMap;  // another map the player moved to; empty: at home
    std::string corpsName;    // empty: in no corps
    int64_t corpsId = 0;
    std::vector<SimHero> heroes;
    std::vector<SimItem> items;
    int32_t packLimit = 60;
    // The main general's sword (its id is MainWeaponId()), strengthened so far.
    int32_t mainWeaponEnhance = 0;
    std::vector<SimTreasure> treasures;
    int32_t sealLevel = 0;    // "封灵"
    int32_t jarsSmashed = 0;  // decides what the next jar holds
    // Strengthening heats the forge: it cools down until this server time.
    int64_t forgeCoolMs = 0;
    int64_t nextItemId = 0;  // 0: start after the ids the player was made with

    std::optional<SimDungeonRun> dungeon;
    // Before this server time the next fight is refused: the pause after the
    // last battle, which outlives the dungeon it was fought in.
    int64_t nextFightMs = 0;
    std::optional<SimAutoBattle> autoBattle;
    std::set<std::string> clearedBattles;
    // Weapons put on heroes other than the main general: hero id -> item.
    std::vector<std::pair<int64_t, SimItem>> worn;
    std::vector<std::string> offeredTasks;  // "valids"
    std::vector<SimTask> tasks;             // "currents"
    SimDrink drink;
    int32_t drinks = 0;        // drinks started so far
    int32_t tavernRounds = 0;  // rounds drunk so far: decides their luck
    // Placements ("21_5") still to refuse, for tests of the client's retry.
    int32_t failPlacements = 0;
    // Dungeon fights still to lose, whatever stands at the point: a losing
    // streak asked for by the control port.
    int32_t loseFights = 0;
    // Battles of the rooms this player leads still to lose (a losing streak
    // asked for by the control port).
    int32_t loseTeamBattles = 0;
    int32_t spiritVisits = 0;
    // The pass-the-gates board: the square the player stands on, the rolls
    // of the day (`gatesDay`, days since 1970 on the server clock) and the
    // pass-the-gates tasks handed out so far.
    int32_t gatesPosition = 0;
    int32_t gatesRolls = 0;
    int64_t gatesDay = 0;
    int32_t gatesTasks = 0;
    // The day's help on the board: the rolls corps members made for this
    // player ("accpetsRecord", state 1 once taken up as a roll of its own)
    // and the members this player rolled for ("givesRecord").
    std::vector<SimHelpRecord> gatesAccepts;
    std::vector<int64_t> gatesGiven;
    // The beast duel's day (RewardDay's LocalDay): whether the day's fight
    // was made, the stages its damage reached and the stage boxes claimed.
    int64_t beastDay = 0;
    bool beastFought = false;
    int32_t beastStages = 0;
    std::vector<int32_t> beastBoxes;
    bool tasksStarted = false;  // the first tasks have been offered
    SimRiding riding;
    std::vector<SimMail> mails;
    SimRewardDay today;
    SimLuckyHouse luckyHouse;
    bool fishing = false;
    int64_t fishingEndMs = 0;
    int32_t dragonBallLevel = 0;  // the highest level whose dragon ball is lit
    SimGuardRun guard;
    SimUnrivalled unrivalled;
    SimLadder ladder;
    SimConquest conquest;
    SimWoodenOx woodenOx;
    SimGeneralStar generalStar;
    SimClassic classic;
    // The best wave reached on each single-lane stage: what a later run may skip.
    std::map<std::string, int32_t> guardBest;

    const SimHero* MainGeneral() const;
    // The instance and config ids of the sword the main general wears.
    int64_t MainWeaponId() const;
    static int32_t MainWeaponBaseId();
    SimHero* FindHero(int64_t heroId);
    // A fresh instance id for an item or hero the player gains.
    int64_t NewId();
    // The sum over the heroes in the lineup of what their levels give.
    int64_t FightPower() const;
};

// A player of `level` with a main general, starter heroes in the lineup once
// the level allows them, a few things in the bag and money that grows with
// the level. The same id, level and seed give the same player.
SimPlayer MakePlayer(int64_t id, std::string name, int32_t level, uint32_t seed);
// A player who has just created the character: level `level`, only the main
// general, no name.
SimPlayer MakeNewcomer(int64_t id, int32_t level);

// A hero of the config id `baseId` with its name from the game data, not yet
// anyone's (id 0, level 1, not deployed).
SimHero StarterHero(int32_t baseId);
// The "profession" of a hero the world hands out, as the game data has it.
std::string_view StarterProfession(int32_t baseId);

// A hero as the player data and a hero reward show it.
Json::Value HeroContent(const SimHero& hero);
// The task entry as the task lists show it: "taskId", "state", "content".
Json::Value TaskEntry(const SimTask& task);
// A treasure as the player data and a treasure reward show it.
Json::Value TreasureContent(const SimTreasure& treasure);

// The "content" of the "10_7" reply in the layout the client reads its player
// state from: "player", "wallet", "actionPoint", "soul", "mapId", "corps",
// "corpsMember", "heros", "items", "pack", "equips", "buffs", "dailyLog", ...
Json::Value PlayerContent(const SimPlayer& player);
// The whole "10_7" reply: {"code":0,"content":{...}}.
Json::Value PlayerDataReply(const SimPlayer& player);

}  // namespace wz3::sim
