/*
 * Carries out control commands, each a JSON object with an "op": ExecuteControl compares op in
 * turn and passes the rest of the command to the matching GameServer or world call, answering with
 * Done() plus results or with Failed(text). Scripted answers, renames, pushes, holds and request
 * history go to GameServer; accounts, clock, pace, ledger and team rooms go to the world. The
 * event ops share ForceCommand, which clamps each given force member into its range and answers
 * the new force with one server's record. The player ops read or change one account's player
 * inside AccountBook::Change, answering with PlayerJson's view.
 */
#include "world/Control.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <variant>

#include "ControlAnswer.h"
#include "protocol/CommandCode.h"
#include "protocol/Json.h"
#include "world/OxDeck.h"
#include "world/PlayerGains.h"
#include "world/Stamina.h"
#include "world/TaskProgress.h"

namespace wz3::sim {

namespace {

// Upper bound on the waitRequests timeout: 600000 ms, ten minutes.
constexpr int kLongestWaitMs = 600000;

// A body given as text is sent as it is; any other JSON value as compact JSON.
std::string BodyText(const Json::Value& body) {
    // A null body, as when "body" is left out, is sent as empty text.
    if (body.isNull()) return "";
    if (body.isString()) return body.asString();
    return JsonCompact(body);
}

// Accepts only a string that holds '_', like "22_1", whose parsed module lies in 0..255; code is
// written before the module check, so callers use it only when this returns true.
bool ReadCode(const Json::Value& command, CommandCode& code) {
    const Json::Value& text = command["code"];
    if (!text.isString() || text.asString().find('_') == std::string::npos) return false;
    code = ParseCode(text.asString());
    return code.module >= 0 && code.module <= 255;
}

uint32_t ConnectionOf(const Json::Value& command) {
    // Negative values become 0, which the help text gives as every connection.
    return uint32_t(std::max<int64_t>(0, AsInt64(command["connection"])));
}

// One received request as the requests op lists it, with module and action joined back into one
// code text.
Json::Value RequestJson(const ReceivedRequest& r) {
    Json::Value v(Json::objectValue);
    v["connection"] = r.connection;
    v["code"] = FormatCode(r.module, r.action);
    v["seq"] = r.seq;
    v["body"] = r.body;
    v["serverMs"] = Json::Int64(r.serverMs);
    return v;
}

std::string Text(const Json::Value& command, const char* name) {
    const Json::Value& v = command[name];
    // Non-string members read as empty, which the callers treat as not given.
    return v.isString() ? v.asString() : std::string();
}

// "username.server" of the account a command names; empty when it names none.
std::string AccountTextOf(const Json::Value& command) {
    const std::string username = Text(command, "username");
    const std::string server = Text(command, "server");
    // With either part empty the account text is empty.
    if (username.empty() || server.empty()) return {};
    return username + "." + server;
}

// Answers Done() with the account's login record under "info", built with this server's port.
Json::Value WithRecord(GameServer& server, const SimAccount& account) {
    Json::Value answer = Done();
    answer["info"] = LoginRecord(account, "127.0.0.1", server.port());
    return answer;
}

// Whole seconds of the simulated clock, used as the login timestamp text.
int64_t NowSec(GameServer& server) {
    return server.world().clock().NowMs() / 1000;
}

Json::Value AddAccount(GameServer& server, const Json::Value& command) {
    SimAccount account;
    account.username = Text(command, "username");
    account.server = Text(command, "server");
    if (account.username.empty() || account.server.empty())
        return Failed("addAccount needs \"username\" and \"server\"");
    account.key = Text(command, "key");
    // A missing key is made fresh, and a missing time becomes the simulated clock's now in
    // seconds, as text.
    if (account.key.empty()) account.key = NewLoginKey();
    account.timestamp = Text(command, "time");
    if (account.timestamp.empty()) account.timestamp = std::to_string(NowSec(server));
    // hasRole is true unless "role" is given, so {"role":false} makes an account without a
    // character.
    account.hasRole = !command.isMember("role") || command["role"].asBool();
    // Level defaults to 30 and is held to 1..200.
    const int32_t level =
        command.isMember("level") ? std::clamp(AsInt(command["level"]), 1, 200) : 30;
    // Ids follow the accounts already in the world, so each character has its own.
    const int64_t id = 20001 + int64_t(server.world().accounts().All().size());
    const std::string name = Text(command, "name");
    // Without a name the character is a newcomer made from the id and level; with one, MakePlayer
    // builds it with that name and level.
    account.player = name.empty() ? MakeNewcomer(id, level) : MakePlayer(id, name, level, 7);
    server.world().accounts().Put(account);
    return WithRecord(server, account);
}

// The three pace members under the names the pace op reads them by.
Json::Value PaceJson(const WorldPace& pace) {
    Json::Value v(Json::objectValue);
    v["fightActions"] = pace.fightActions;
    v["autoRoundSeconds"] = pace.autoRoundSeconds;
    v["classicRoundSeconds"] = pace.classicRoundSeconds;
    return v;
}

Json::Value SetPace(GameServer& server, const Json::Value& command) {
    // Starting from the world's current pace keeps the members the command leaves out;
    // fightActions is held to 1..1000 and each round length to 1..86400 s, one day.
    WorldPace pace = server.world().pace();
    if (command.isMember("fightActions"))
        pace.fightActions = std::clamp(AsInt(command["fightActions"]), 1, 1000);
    if (command.isMember("autoRoundSeconds"))
        pace.autoRoundSeconds = std::clamp(AsInt(command["autoRoundSeconds"]), 1, 86400);
    if (command.isMember("classicRoundSeconds"))
        pace.classicRoundSeconds = std::clamp(AsInt(command["classicRoundSeconds"]), 1, 86400);
    server.world().SetPace(pace);
    Json::Value answer = Done();
    answer["pace"] = PaceJson(pace);
    return answer;
}

// A member of an event's force that the control port may set: its name in
// the command and the answer, the field it sets and the range it is held to.
template <typename Force>
struct ForceMember {
    const char* name;
    // A pointer to an int32_t or an int64_t member of Force, so one list can mix both widths.
    std::variant<int32_t Force::*, int64_t Force::*> field;
    // low and high bound the given value inclusively before it is narrowed to the member's type.
    int64_t low;
    int64_t high;
};

// An event of every server (siege, invasion, palace, ...): sets the members
// of its force that the command gives, each held to its range, and answers
// the force and the record of the command's server ("s1" when it names none).
template <typename Events, typename Force>
Json::Value ForceCommand(Events& events, const Json::Value& command,
                         std::initializer_list<ForceMember<Force>> members) {
    // The force is one value shared by every server's event of this kind, so setting it here
    // changes them all.
    Force force = events.Force();
    Json::Value answer = Done();
    for (const ForceMember<Force>& member : members) {
        // std::visit calls the lambda with whichever member pointer the variant holds; Field is
        // that member's type, so the clamped int64_t is cast back to int32_t or int64_t.
        std::visit(
            [&](auto field) {
                using Field = std::remove_reference_t<decltype(force.*field)>;
                if (command.isMember(member.name))
                    force.*field = Field(
                        std::clamp<int64_t>(AsInt64(command[member.name]), member.low, member.high));
                // Every member is reported under "force", given or not; e.g. {"winPercent":150}
                // sets and reports 100.
                answer["force"][member.name] = Json::Int64(force.*field);
            },
            member.field);
    }
    // The whole force is set once, after every member has been clamped.
    events.SetForce(force);
    const std::string serverName =
        command["server"].isString() ? command["server"].asString() : std::string("s1");
    // The record comes from the one server named by "server", after the new force was set.
    answer["record"] = events.Of(serverName).Record();
    return answer;
}

// The siege: the simulated players, their blows and the monsters' hit points.
Json::Value SiegeCommand(GameServer& server, const Json::Value& command) {
    // players is held to 0..8, damage to 1..100000000 and hpPercent to 1..1000.
    return ForceCommand<Sieges, SiegeForce>(server.world().sieges(), command,
                                            {{"players", &SiegeForce::players, 0, 8},
                                             {"damage", &SiegeForce::damage, 1, 100000000},
                                             {"hpPercent", &SiegeForce::hpPercent, 1, 1000}});
}

// The demon invasion: the simulated summoners, their blows and the demons'
// hit points.
Json::Value InvasionCommand(GameServer& server, const Json::Value& command) {
    // Unlike the siege, damage may be 0 here; summoners are held to 0..5.
    return ForceCommand<Invasions, InvasionForce>(
        server.world().invasions(), command,
        {{"summoners", &InvasionForce::summoners, 0, 5},
         {"damage", &InvasionForce::damage, 0, 100000000},
         {"hpPercent", &InvasionForce::hpPercent, 1, 1000}});
}

// The palace contest: its length, odds, cooldowns and crystals.
Json::Value PalaceCommand(GameServer& server, const Json::Value& command) {
    // enemyPeriodMs has a floor of 1000 ms and fightSeconds a ceiling of 7200 s, two hours.
    return ForceCommand<Palaces, PalaceForce>(
        server.world().palaces(), command,
        {{"fightSeconds", &PalaceForce::fightSeconds, 1, 7200},
         {"winPercent", &PalaceForce::winPercent, 0, 100},
         {"cooldownMs", &PalaceForce::cooldownMs, 0, 600000},
         {"enemyPeriodMs", &PalaceForce::enemyPeriodMs, 1000, 600000},
         {"crystalHp", &PalaceForce::crystalHp, 1, 1000}});
}

// The corps city war: its length, the wall, odds and cooldowns.
Json::Value CityWarCommand(GameServer& server, const Json::Value& command) {
    // enemyPeriodMs has the same 1000 ms floor that AdvanceLocked keeps; a cooldownMs of 0 lets an
    // account act again at once, after a win or a loss.
    return ForceCommand<CityWars, CityWarForce>(
        server.world().cityWars(), command,
        {{"fightSeconds", &CityWarForce::fightSeconds, 1, 7200},
         {"wallHp", &CityWarForce::wallHp, 1, 100000000},
         {"wallDamage", &CityWarForce::wallDamage, 1, 100000000},
         {"winPercent", &CityWarForce::winPercent, 0, 100},
         {"cooldownMs", &CityWarForce::cooldownMs, 0, 600000},
         {"enemyPeriodMs", &CityWarForce::enemyPeriodMs, 1000, 600000}});
}

// The bride raid: the simulated raiders, their blows and the kings' hit points.
Json::Value BrideRaidCommand(GameServer& server, const Json::Value& command) {
    // raiders are held to 0..50 and damage may be 0.
    return ForceCommand<BrideRaids, BrideRaidForce>(
        server.world().brideRaids(), command,
        {{"raiders", &BrideRaidForce::raiders, 0, 50},
         {"damage", &BrideRaidForce::damage, 0, 100000000},
         {"hpPercent", &BrideRaidForce::hpPercent, 1, 1000}});
}

// The bridal chamber brawl: how long its bouts last and how many simulated
// players fight on each side.
Json::Value BrawlCommand(GameServer& server, const Json::Value& command) {
    // boutSeconds is held to 1..1800 and fighters to 0..3 per side.
    return ForceCommand<BridalChambers, BrawlForce>(
        server.world().bridalChambers(), command,
        {{"boutSeconds", &BrawlForce::boutSeconds, 1, 1800},
         {"fighters", &BrawlForce::fighters, 0, 3}});
}

// The control port's read-only view of a player: groups per game feature, money from the wallet
// (silver is its copper, coupons its gift), and arrays of items, worn equipment, treasures,
// heroes, tasks, offered tasks and cleared battles.
Json::Value PlayerJson(const SimPlayer& p) {
    Json::Value v(Json::objectValue);
    v["level"] = p.level;
    v["exp"] = Json::Int64(p.exp);
    v["stamina"] = p.stamina;
    v["vigour"] = p.vigour;
    v["silver"] = Json::Int64(p.wallet.copper);
    v["chop"] = p.chop;
    v["swornTimes"] = p.swornTimes;
    v["gold"] = Json::Int64(p.wallet.gold);
    v["jade"] = Json::Int64(p.wallet.jade);
    v["coupons"] = Json::Int64(p.wallet.gift);
    v["honour"] = Json::Int64(p.wallet.honour);
    v["riding"]["level"] = p.riding.level;
    v["riding"]["star"] = p.riding.star;
    v["riding"]["exp"] = Json::Int64(p.riding.exp);
    v["guard"]["stage"] = p.guard.guardId;
    v["guard"]["wave"] = p.guard.wave;
    v["guard"]["revivals"] = p.guard.revivals;
    v["guard"]["dead"] = p.guard.dead;
    v["guard"]["finished"] = p.guard.finished;
    v["guard"]["cardTurned"] = p.guard.cardTurned;
    v["unrivalled"]["left"] = Json::UInt(p.unrivalled.rivals.size());
    v["unrivalled"]["hp"] = Json::Int64(p.unrivalled.hp);
    v["unrivalled"]["killHero"] = p.unrivalled.killHero;
    v["unrivalled"]["killSoldier"] = p.unrivalled.killSoldier;
    v["unrivalled"]["inspireLevel"] = p.unrivalled.inspireLevel;
    v["unrivalled"]["revivalCount"] = p.unrivalled.revivalCount;
    v["ladder"]["rank"] = p.ladder.rank;
    v["ladder"]["challengesLeft"] = p.ladder.challengesLeft;
    v["ladder"]["durability"] = p.ladder.durability;
    v["ladder"]["wins"] = p.ladder.wins;
    v["ladder"]["losses"] = p.ladder.losses;
    v["conquest"]["searches"] = p.conquest.searches;
    v["conquest"]["wins"] = p.conquest.wins;
    v["conquest"]["losses"] = p.conquest.losses;
    v["woodenOx"]["flopCount"] = p.woodenOx.flopCount;
    v["woodenOx"]["changeCount"] = p.woodenOx.changeCount;
    v["woodenOx"]["record"] = p.woodenOx.record;
    v["generalStar"]["freeFlop"] = p.generalStar.freeFlop;
    v["generalStar"]["resetCount"] = p.generalStar.resetCount;
    v["generalStar"]["map"] = p.generalStar.map;
    // floor is 1 for the current general star map while it has no floor entry.
    v["generalStar"]["floor"] = p.generalStar.floors.contains(p.generalStar.map)
                                    ? p.generalStar.floors.at(p.generalStar.map).floor
                                    : 1;
    v["generalStar"]["record"] = p.generalStar.record;
    v["classic"]["cleared"] = p.classic.cleared;
    v["classic"]["fightsLeft"] = p.classic.fightsLeft;
    v["classic"]["roundsLeft"] = p.classic.roundsLeft;
    v["classic"]["chests"] = p.classic.chests;
    v["mapId"] = p.mapId;
    v["goldSouls"] = Json::Int64(p.souls.gold);
    v["packLimit"] = p.packLimit;
    v["sealLevel"] = p.sealLevel;
    v["corps"] = p.corpsName;
    v["donate"] = Json::Int64(p.wallet.donate);
    v["gates"]["rolls"] = p.gatesRolls;
    v["gates"]["position"] = p.gatesPosition;
    v["gates"]["helped"] = Json::Value(Json::arrayValue);
    for (int64_t id : p.gatesGiven) v["gates"]["helped"].append(Json::Int64(id));
    v["items"] = Json::Value(Json::arrayValue);
    for (const SimItem& item : p.items) {
        Json::Value i(Json::objectValue);
        i["id"] = Json::Int64(item.id);
        i["baseId"] = item.baseId;
        i["amount"] = item.amount;
        // enhance appears only on items of an equipment type.
        if (IsEquipmentType(item.type)) i["enhance"] = item.enhance;
        v["items"].append(i);
    }
    // Every piece of equipment a hero wears, with its strengthening level.
    v["equipment"] = Json::Value(Json::arrayValue);
    auto wear = [&](int64_t id, int32_t baseId, int64_t heroId, int32_t enhance) {
        Json::Value e(Json::objectValue);
        e["id"] = Json::Int64(id);
        e["baseId"] = baseId;
        e["heroId"] = Json::Int64(heroId);
        e["enhance"] = enhance;
        v["equipment"].append(e);
    };
    // The main general's weapon comes first, with its id and base id from SimPlayer rather than
    // from worn; it is left out when there is no main general.
    if (const SimHero* main = p.MainGeneral())
        wear(p.MainWeaponId(), SimPlayer::MainWeaponBaseId(), main->id, p.mainWeaponEnhance);
    for (const auto& [heroId, item] : p.worn) wear(item.id, item.baseId, heroId, item.enhance);
    v["treasures"] = Json::Value(Json::arrayValue);
    for (const SimTreasure& treasure : p.treasures) v["treasures"].append(TreasureContent(treasure));
    v["heroes"] = Json::Value(Json::arrayValue);
    for (const SimHero& hero : p.heroes) {
        Json::Value h(Json::objectValue);
        h["id"] = Json::Int64(hero.id);
        h["baseId"] = hero.baseId;
        h["point"] = hero.point;
        h["skill"] = hero.currentSkill;
        h["weapons"] = Json::Value(Json::arrayValue);
        // A hero's weapons are the base ids of the worn entries keyed by that hero's id.
        for (const auto& [heroId, item] : p.worn)
            if (heroId == hero.id) h["weapons"].append(item.baseId);
        v["heroes"].append(h);
    }
    v["tasks"] = Json::Value(Json::arrayValue);
    for (const SimTask& task : p.tasks) v["tasks"].append(TaskEntry(task));
    v["offered"] = Json::Value(Json::arrayValue);
    for (const std::string& id : p.offeredTasks) v["offered"].append(id);
    v["cleared"] = Json::Value(Json::arrayValue);
    for (const std::string& id : p.clearedBattles) v["cleared"].append(id);
    return v;
}

// The wooden-ox deck's seed, the cards stacked on top of it (resource ids;
// others are left out) and the day's counters.
void SetWoodenOx(SimWoodenOx& game, const Json::Value& command) {
    // A new seed resets drawn to 0, so drawing starts again from the deck's start; negative seeds
    // become 0.
    if (command.isMember("oxSeed")) {
        game.seed = uint32_t(std::max<int64_t>(0, AsInt64(command["oxSeed"])));
        game.drawn = 0;
    }
    // Any oxStack array replaces the stack, an empty one clears it; entries that are not strings
    // or whose resource index is negative are skipped.
    if (command["oxStack"].isArray()) {
        game.stacked.clear();
        for (const Json::Value& id : command["oxStack"]) {
            const int card = OxResourceIndex(id.isString() ? id.asString() : "");
            if (card >= 0) game.stacked.push_back(card);
        }
    }
    // The day's deal and exchange counters are held to 0..99.
    if (command.isMember("oxFlops")) game.flopCount = std::clamp(AsInt(command["oxFlops"]), 0, 99);
    if (command.isMember("oxChanges"))
        game.changeCount = std::clamp(AsInt(command["oxChanges"]), 0, 99);
}

void SetPlayer(SimPlayer& p, const GameRules& rules, const Json::Value& command) {
    // Each member is applied only when given; counts and money are held at 0 or above, level to
    // 1..200 and packLimit to 1..999.
    if (command.isMember("stamina")) p.stamina = std::max(0, AsInt(command["stamina"]));
    if (command.isMember("vigour")) p.vigour = std::max(0, AsInt(command["vigour"]));
    if (command.isMember("silver"))
        p.wallet.copper = std::max<int64_t>(0, AsInt64(command["silver"]));
    if (command.isMember("gold")) p.wallet.gold = std::max<int64_t>(0, AsInt64(command["gold"]));
    if (command.isMember("level")) p.level = std::clamp(AsInt(command["level"]), 1, 200);
    if (command.isMember("failPlacements"))
        p.failPlacements = std::max(0, AsInt(command["failPlacements"]));
    if (command.isMember("loseFights")) p.loseFights = std::max(0, AsInt(command["loseFights"]));
    if (command.isMember("chop")) p.chop = std::max(0, AsInt(command["chop"]));
    if (command.isMember("swornTimes")) p.swornTimes = std::max(0, AsInt(command["swornTimes"]));
    if (command.isMember("loseTeamBattles"))
        p.loseTeamBattles = std::max(0, AsInt(command["loseTeamBattles"]));
    // guardBest merges by stage id; stages not named keep their best.
    if (command["guardBest"].isObject()) {
        for (const std::string& guard : command["guardBest"].getMemberNames())
            p.guardBest[guard] = std::max(0, AsInt(command["guardBest"][guard]));
    }
    if (command.isMember("goldSouls"))
        p.souls.gold = std::max<int64_t>(0, AsInt64(command["goldSouls"]));
    if (command.isMember("packLimit")) p.packLimit = std::clamp(AsInt(command["packLimit"]), 1, 999);
    if (command["corps"].isString()) {
        // The world's three corps by name; any other name founds a fourth.
        static const char* const kCorps[] = {"虎豹骑", "白马义从", "无当飞军"};
        p.corpsName = command["corps"].asString();
        p.corpsId = 0;
        // The three named corps get ids 500, 501 and 502 in list order, any other name 503, and
        // the empty name 0, which leaves the corps; e.g. the second name gets 501.
        for (int64_t i = 0; i < 3; ++i)
            if (p.corpsName == kCorps[i]) p.corpsId = 500 + i;
        if (p.corpsId == 0 && !p.corpsName.empty()) p.corpsId = 503;
    }
    SetWoodenOx(p.woodenOx, command);
    if (command.isMember("starFlops"))
        p.generalStar.freeFlop = std::clamp(AsInt(command["starFlops"]), 0, 99);
    if (command.isMember("starResets"))
        p.generalStar.resetCount = std::clamp(AsInt(command["starResets"]), 0, 9);
    if (command.isMember("classicCleared"))
        p.classic.cleared = std::max(0, AsInt(command["classicCleared"]));
    // Each addItems entry gives at least one of that item, through GainItem with the game rules.
    const Json::Value& items = command["addItems"];
    if (items.isObject()) {
        for (const std::string& baseId : items.getMemberNames())
            GainItem(p, rules, baseId, std::max(1, AsInt(items[baseId])));
    }
}

// Reads (and with `change` changes) the player an op names, answering with
// the world's view of it; `change` may refuse with an error text.
Json::Value Player(GameServer& server, const Json::Value& command,
                   const std::function<std::string(SimPlayer&)>& change = {}) {
    const std::string account = AccountTextOf(command);
    SimWorld& world = server.world();
    const int64_t now = world.clock().NowMs();
    Json::Value player;
    std::string refused;
    // The change runs inside Change's callback after RegainStamina brings stamina up to now, and
    // the JSON view is taken after the change within the same callback.
    const bool found = world.accounts().Change(account, [&](SimAccount& held) {
        RegainStamina(held.player, now);
        if (change) refused = change(held.player);
        player = PlayerJson(held.player);
    });
    // A missing account is answered first; with a non-empty refusal the player view is dropped and
    // only the error text is answered.
    if (!found) return Failed("no account \"" + account + "\"");
    if (!refused.empty()) return Failed(refused);
    Json::Value answer = Done();
    answer["player"] = player;
    return answer;
}

Json::Value OfferTask(GameServer& server, const Json::Value& command) {
    const std::string taskId = Text(command, "taskId");
    // The task id is checked against the rules before the account is looked up; an id already on
    // offer is not added twice.
    if (!server.world().rules().Task(taskId)) return Failed("no task \"" + taskId + "\"");
    return Player(server, command, [&](SimPlayer& p) {
        if (std::find(p.offeredTasks.begin(), p.offeredTasks.end(), taskId) == p.offeredTasks.end())
            p.offeredTasks.push_back(taskId);
        return std::string();
    });
}

Json::Value CompleteTask(GameServer& server, const Json::Value& command) {
    const std::string taskId = Text(command, "taskId");
    std::vector<WireMessage> pushes;
    // Pushes that completing the task makes are collected during the change and sent only after
    // Change has returned.
    Json::Value answer = Player(server, command, [&](SimPlayer& p) {
        return sim::CompleteTask(p, server.world().rules(), taskId, pushes)
                   ? std::string()
                   : "no open task \"" + taskId + "\"";
    });
    const uint32_t connection = server.world().accounts().ConnectionOf(AccountTextOf(command));
    // The pushes go only to the account's own connection, and are not sent when its connection is
    // 0.
    if (connection != 0) {
        for (const WireMessage& push : pushes) server.Push(connection, push);
    }
    return answer;
}

}  // namespace

// Text listing the ops ExecuteControl handles, with their members and answers.
const char* ControlCommandsHelp() {
    return R"(Control commands, one JSON object per line (control port or --script file);
every answer has "ok" and, when it is false, "error":
  {"op":"answer","code":"22_1","body":{...} or "text","result":0,"times":-1}
        answer requests of that code with this body ("times" -1: for good)
  {"op":"clearAnswers"}
  {"op":"rename","code":"22_1","member":"content.point","to":"pointId"}
        a simulated game update: from now on every message of that code has the
        member (a dotted path) renamed, in the same object
  {"op":"clearRenames"}
  {"op":"push","code":"32_-2","body":...,"result":0,"connection":0}
        send a message to one connection (0: to every connection)
  {"op":"pushTime","connection":0}          push the server time
  {"op":"drop","connection":0}              close a connection (0: every one)
  {"op":"hold","held":true}                 game requests go unanswered (false:
                                            answered again)
  {"op":"connections"}                      -> "connections":[ids]
  {"op":"requests","code":"0_2"}            -> "requests":[{...}] received so far
  {"op":"waitRequests","code":"0_2","count":1,"timeoutMs":5000}
  {"op":"setTime","local":"2026-01-01 20:00:00"} or {"op":"setTime","ms":...}
  {"op":"time"}                             -> "ms"
  {"op":"ledger"}  -> "ledger":{account:{day:{"银两":n,...}}}: the wallet
                      changes the players' requests made, by server day
  {"op":"addAccount","username":"u","server":"s1","key":"...","time":"...",
   "role":true,"name":"赵云","level":30}     -> "info", the login record (a key and
        time are made when not given; without "name" a new character without one)
  {"op":"setKey","username":"u","server":"s1","key":"..."}   -> "info"; the old key
        is refused from now on (a key is made when not given)
  {"op":"loginRecord","username":"u","server":"s1"}          -> "info"
  {"op":"reserveName","name":"..."}         that character name counts as taken
  {"op":"accounts"}  -> "accounts":[{"username","server","role","name","level","online"}]
  {"op":"pace","fightActions":6,"autoRoundSeconds":60,"classicRoundSeconds":60} -> "pace"; how fast
        battles and auto-battles go (members left out keep their value)
  {"op":"siege","server":"s1","players":5,"damage":150000,"hpPercent":100}
        -> "force" and "record":{"attacks":[{"account","monster","damage","won",
        "silver"}],"kills":[{"name","by"}],"wave","finished","closed","inside"}; the
        evening siege: simulated players, their damage, the monsters' hit points
        (members left out keep their value; the force holds for every server)
  {"op":"invasion","server":"s1","summoners":3,"damage":20000,"hpPercent":100}
        -> "force" and "record":{"attacks":[{"account","summoner","damage","full",
        "won","fell","silver"}],"summons":[{"account","id"}],"boxes":[{"account",
        "key","silver"}],"passBoxes":[{"account","box"}]}; the demon invasion:
        simulated summoners, their damage, the demons' hit points (members left
        out keep their value; the force holds for every server)
  {"op":"palace","server":"s1","fightSeconds":1200,"winPercent":60,"cooldownMs":10000,
   "enemyPeriodMs":15000,"crystalHp":3}
        -> "force" and "record":{"signedUp":[{"account","side","score","entered"}],
        "attacks":[{"account","won","publicCrystal","score"}],"defences":[account],
        "struck":[{"account","attacker","dead"}],"ranking","owner","over"}; the palace
        contest: its length from 19:30, the chance an attack wins, the cooldowns, how
        often the other side strikes a defender (the force holds for every server)
  {"op":"cityWar","server":"s1","fightSeconds":1800,"wallHp":10000,"wallDamage":2500,
   "winPercent":60,"cooldownMs":10000,"enemyPeriodMs":15000}
        -> "force" and "record":{"attacks":[{"account","target","win"}],"struck":[{"account",
        "attacker","win"}],"holder","wallHp","over","inside":[{"account","corps","score"}]};
        the corps city war from 21:40 (the force holds for every server)
  {"op":"brideRaid","server":"s1","raiders":5,"damage":2000,"hpPercent":100}
        -> "force" and "record":{"attacks":[{"account","country","damage","won",
        "silver","sitting"}],"lotteries":[{"account","sitting","silver"}],
        "doubles":[{"account","sitting","gold"}],"falls":[{"country","sitting",
        "atMs"}]}; the bride raid: simulated raiders per country, their damage,
        the kings' hit points (members left out keep their value; the force
        holds for every server)
  {"op":"brawl","server":"s1","boutSeconds":120,"fighters":3}
        -> "force" and "record":{"bouts":[{"window","bout","attacks":[{"name"}],
        "defends":[{"name"}],"winner","joined":[account]}]}; the bridal chamber
        brawl: how long a bout lasts, simulated players per side (members left
        out keep their value; the force holds for every server)
  {"op":"player","username":"u","server":"s1"}  -> "player":{"level","exp","stamina","vigour",
        "silver","gold","jade","coupons","honour","goldSouls","packLimit","sealLevel",
        "chop","swornTimes",
        "corps","donate","riding":{"level","star","exp"},
        "guard":{"stage","wave","revivals","dead","finished","cardTurned"},
        "unrivalled":{"left","hp","killHero","killSoldier","inspireLevel","revivalCount"},
        "ladder":{"rank","challengesLeft","durability","wins","losses"},
        "conquest":{"searches","wins","losses"},
        "gates":{"rolls","position","helped"},
        "woodenOx":{"flopCount","changeCount","record":[{"op":"deal"|"change"|"claim",
        "cards","detail"}]},
        "generalStar":{"freeFlop","resetCount","map","floor","record":[what was played,
        as the module 64 notes list it]},"classic":{"cleared","fightsLeft","roundsLeft","chests"},
        "items" (equipment with its "enhance"),
        "equipment" (worn: "id","baseId","heroId","enhance"),"treasures",
        "heroes" (with the "weapons" they wear),"tasks","offered","cleared"}
  {"op":"setPlayer","username":"u","server":"s1","stamina":n,"vigour":n,"silver":n,"gold":n,
   "goldSouls":n,"packLimit":n,"level":n,"failPlacements":n,"loseFights":n,
   "addItems":{"10202":1},"corps":"虎豹骑","chop":n,"swornTimes":n,"loseTeamBattles":n,
   "guardBest":{"1":12},"oxSeed":n,"oxStack":["WOOD"],"oxFlops":n,"oxChanges":n,
   "starFlops":n,"starResets":n,"classicCleared":pointId}
        -> "player";
        members left out stay; "failPlacements": the next n lineup placements are
        refused; "loseFights": the next n dungeon fights are lost (a losing streak);
        "guardBest": the best wave reached on single-lane stages, by stage id;
        "addItems": items put into the bag, by config id (a full bag takes no new
        kind of item); "corps": the corps joined ("" leaves it); "chop", "swornTimes":
        the general-slaying and sworn rewards left today; "loseTeamBattles": the next n
        battles of the rooms this player leads are lost; "oxSeed": the wooden-ox
        deck's seed (drawing starts afresh), "oxStack": cards dealt before the deck's,
        "oxFlops", "oxChanges": the day's deals and exchanges made; "starFlops",
        "starResets": the general star's free turns and resets left today;
        "classicCleared": the newest classic campaign point cleared (0: none)
  {"op":"teams"[,"volunteers":false]}  -> "teams":{"rooms":[{"id","type","target","battles","members"}],
        "invitations":[{"from","to","room"}],"joined":[{"name","room"}],
        "battles":[{"room","type","won","rewarded"}],"left":[{"name","room","reason"}]};
        "volunteers": whether the world's other players join announced sworn rooms
  {"op":"offerTask","username":"u","server":"s1","taskId":"F0001"}  -> "player";
        the task is on offer for the client to accept
  {"op":"completeTask","username":"u","server":"s1","taskId":"F0001"} -> "player";
        an accepted task completes and "9_-1" tells the client
)";
}

// Compares "op" against each known name in a fixed chain; a missing op reads as the empty name
// and, like any unmatched one, is answered as unknown.
Json::Value ExecuteControl(GameServer& server, const Json::Value& command) {
    if (!command.isObject()) return Failed("a command is a JSON object");
    const std::string op = command["op"].isString() ? command["op"].asString() : "";
    CommandCode code;

    if (op == "answer") {
        if (!ReadCode(command, code)) return Failed("answer needs \"code\" like \"22_1\"");
        ScriptedAnswers::Answer a;
        a.code = code;
        a.body = BodyText(command["body"]);
        a.result = AsInt(command["result"]);
        // times defaults to -1, answering for good; 0 is refused, and the error gives -1 or a
        // count above 0 as the allowed values.
        a.times = command.isMember("times") ? AsInt(command["times"]) : -1;
        if (a.times == 0) return Failed("\"times\" is -1 (for good) or a count above 0");
        server.Answer(std::move(a));
        return Done();
    }
    if (op == "clearAnswers") {
        server.ClearAnswers();
        return Done();
    }
    if (op == "rename") {
        if (!ReadCode(command, code)) return Failed("rename needs \"code\" like \"22_1\"");
        ReplyRenames::Rename rename{code, Text(command, "member"), Text(command, "to")};
        // A false from Rename is answered as needing member and to.
        if (!server.Rename(std::move(rename)))
            return Failed("rename needs \"member\" (a dotted path) and \"to\"");
        return Done();
    }
    if (op == "clearRenames") {
        server.ClearRenames();
        return Done();
    }
    if (op == "push") {
        if (!ReadCode(command, code)) return Failed("push needs \"code\" like \"32_-2\"");
        // The message carries the command's result, the code's action and module, and the body as
        // text or compact JSON.
        WireMessage m{AsInt(command["result"]), 0.0, code.action, code.module,
                      BodyText(command["body"])};
        Json::Value answer = Done();
        answer["sent"] = server.Push(ConnectionOf(command), m);
        return answer;
    }
    if (op == "pushTime") {
        Json::Value answer = Done();
        answer["sent"] = server.PushTime(ConnectionOf(command));
        return answer;
    }
    if (op == "hold") {
        // held defaults to true; only an explicit false answers game requests again.
        const bool held = !command["held"].isBool() || command["held"].asBool();
        server.Hold(held);
        Json::Value answer = Done();
        answer["held"] = held;
        return answer;
    }
    if (op == "drop") {
        Json::Value answer = Done();
        answer["dropped"] = server.Drop(ConnectionOf(command));
        return answer;
    }
    if (op == "connections") {
        Json::Value answer = Done();
        answer["connections"] = Json::Value(Json::arrayValue);
        for (uint32_t id : server.Connections()) answer["connections"].append(id);
        return answer;
    }
    if (op == "requests") {
        // Without a valid code every request is listed; with one, only requests of that module and
        // action.
        const bool filtered = ReadCode(command, code);
        Json::Value answer = Done();
        answer["requests"] = Json::Value(Json::arrayValue);
        for (const auto& r : server.Requests()) {
            if (filtered && (r.module != code.module || r.action != code.action)) continue;
            answer["requests"].append(RequestJson(r));
        }
        return answer;
    }
    if (op == "waitRequests") {
        if (!ReadCode(command, code)) return Failed("waitRequests needs \"code\"");
        // count is at least 1; timeoutMs defaults to 10000 and is held to 0..600000, e.g. 900000
        // waits ten minutes.
        const int count = std::max(1, AsInt(command["count"]));
        const int timeoutMs = std::clamp(
            command.isMember("timeoutMs") ? AsInt(command["timeoutMs"]) : 10000, 0, kLongestWaitMs);
        if (!server.WaitForRequests(code, size_t(count), timeoutMs))
            return Failed("no " + std::to_string(count) + " request(s) " + FormatCode(code) +
                          " in time");
        return Done();
    }
    if (op == "setTime") {
        SimClock& clock = server.world().clock();
        // local is used when both local and ms are given; a local text that SetLocal rejects fails
        // the command.
        if (command["local"].isString()) {
            if (!clock.SetLocal(command["local"].asString()))
                return Failed("\"local\" is \"YYYY-MM-DD HH:MM:SS\"");
        } else if (command["ms"].isNumeric()) {
            clock.SetNowMs(AsInt64(command["ms"]));
        } else {
            return Failed("setTime needs \"local\" or \"ms\"");
        }
        return Done();
    }
    if (op == "time") {
        Json::Value answer = Done();
        answer["ms"] = Json::Int64(server.world().clock().NowMs());
        return answer;
    }
    if (op == "ledger") {
        Json::Value answer = Done();
        answer["ledger"] = server.world().ledger().Sums();
        return answer;
    }
    if (op == "addAccount") return AddAccount(server, command);
    if (op == "setKey" || op == "loginRecord") {
        AccountBook& accounts = server.world().accounts();
        const std::string text = AccountTextOf(command);
        // setKey stores the key first, stamped with the clock's now in seconds; both ops then look
        // the account up, so an unknown account gets the same failure.
        if (op == "setKey") {
            std::string key = Text(command, "key");
            if (key.empty()) key = NewLoginKey();
            accounts.SetKey(text, std::move(key), std::to_string(NowSec(server)));
        }
        const std::optional<SimAccount> account = accounts.Find(text);
        if (!account) return Failed(op + " needs \"username\" and \"server\" of an account");
        return WithRecord(server, *account);
    }
    if (op == "reserveName") {
        const std::string name = Text(command, "name");
        if (name.empty()) return Failed("reserveName needs \"name\"");
        server.world().accounts().ReserveName(name);
        return Done();
    }
    if (op == "accounts") {
        Json::Value answer = Done();
        answer["accounts"] = Json::Value(Json::arrayValue);
        for (const SimAccount& a : server.world().accounts().All()) {
            Json::Value v(Json::objectValue);
            v["username"] = a.username;
            v["server"] = a.server;
            v["role"] = a.hasRole;
            v["name"] = a.player.name;
            v["level"] = a.player.level;
            // online is asked of the account book by the account's text.
            v["online"] = server.world().accounts().IsOnline(a.AccountText());
            answer["accounts"].append(v);
        }
        return answer;
    }
    if (op == "pace") return SetPace(server, command);
    if (op == "siege") return SiegeCommand(server, command);
    if (op == "invasion") return InvasionCommand(server, command);
    if (op == "palace") return PalaceCommand(server, command);
    if (op == "cityWar") return CityWarCommand(server, command);
    if (op == "brideRaid") return BrideRaidCommand(server, command);
    if (op == "brawl") return BrawlCommand(server, command);
    if (op == "teams") {
        Json::Value answer = Done();
        // volunteers changes, under the team rooms' lock, only when given as a boolean; the record
        // is answered either way.
        if (command["volunteers"].isBool()) {
            server.world().teamRooms().WithLock(
                [&](TeamRooms::State& state) { state.volunteers = command["volunteers"].asBool(); });
        }
        answer["teams"] = server.world().teamRooms().Record();
        return answer;
    }
    if (op == "player") return Player(server, command);
    if (op == "setPlayer") {
        // setPlayer runs SetPlayer inside Player's callback and never refuses, so it answers with
        // the changed player.
        return Player(server, command, [&](SimPlayer& p) {
            SetPlayer(p, server.world().rules(), command);
            return std::string();
        });
    }
    if (op == "offerTask") return OfferTask(server, command);
    if (op == "completeTask") return CompleteTask(server, command);
    return Failed("unknown op \"" + op + "\"");
}

}  // namespace wz3::sim
