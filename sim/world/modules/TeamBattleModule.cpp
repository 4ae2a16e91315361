// Modules 55 (the sworn battle) and 51 (team general slaying): the battles of
// the team rooms of module 30. Only the room's leader starts them, and only
// once every member is ready; a battle is fought at once and each member who
// still has rewards today ("sworn2"."times", "actionPoint"."chop") gets silver
// and spends one; the others fight for nothing. After a battle the members wait
// again until they say they are ready.
//   "55_1" -> {"code":0,"content":{"cancelTime":{"time"}}}, the others get "55_-1"
//          {"cancelTime":{"time"}}, then every member "55_-3" {"win","rewards":{"<id>":[..]}};
//          not the leader of a sworn room {"code":-1}, not three ready {"code":-2}
//   "51_1" -> {"code":0}; every member gets "51_-1" {"status":{"name":"FIGHT",
//          "chopId","cooltime":{"time"}}}; not the leader of a general-slaying room
//          {"code":-1}, members not ready {"code":-2}, still cooling down {"code":-3}
//   "51_3" "ATTACK0.15" -> {"code":0} (the attack bonus of the bout)
//   "51_4" -> {"code":0}: the bout is fought; every member gets "51_-6"
//          {"status":{"name":"FINISHED"|"FAIL"},"cooltime":{"time"},"rewards":{"<id>":[..]}};
//          no bout open {"code":-1}
//   "51_8" "n" -> {"code":0}; every member gets "51_-7" {"owner","select","rewards"}
//   "51_6", "51_7", "51_9" -> {"code":0}
// A leader with "loseTeamBattles" left loses the battle (the control port's streak).

#include <algorithm>
#include <cctype>

#include "protocol/Json.h"
#include "world/AccountBook.h"
#include "world/PlayerGains.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"
#include "world/modules/TeamRoomPushes.h"

namespace wz3::sim {

namespace {

constexpr int32_t kSwornModule = 55;
constexpr int32_t kChopModule = 51;
constexpr int32_t kRoomModule = 30;
constexpr int32_t kStatusPush = -11;
constexpr int32_t kStart = 1;
constexpr int32_t kAttackBonus = 3;
constexpr int32_t kFight = 4;
constexpr int32_t kTurnCard = 8;
constexpr int32_t kSwornWaitPush = -1;
constexpr int32_t kSwornResultPush = -3;
constexpr int32_t kBoutPush = -1;
constexpr int32_t kChopResultPush = -6;
constexpr int32_t kCardPush = -7;

constexpr int32_t kNotLeader = -1;
constexpr int32_t kNotReady = -2;
constexpr int32_t kCooling = -3;

constexpr int64_t kSwornWaitMs = 5000;
constexpr int64_t kChopCoolMs = 3000;
constexpr int64_t kSwornSilver = 3000;
constexpr int64_t kChopSilver = 2000;
constexpr int64_t kCardSilver = 500;
// The first general-slaying stage of the game data: rooms whose target is
// no stage id of it fight there.
constexpr const char* kFirstChopStage = "1";

bool AllReady(const SimRoom& room) {
    return std::all_of(room.members.begin(), room.members.end(), [](const SimRoomMember& m) {
        return m.status == TeamRooms::kReady || m.status == TeamRooms::kLeading;
    });
}

class Battles {
  public:
    Battles(SimWorld& world, const SimRequest& request, SimReplier& replier,
            TeamRooms::State& state, const SimAccount& self)
        : world_(world), request_(request), replier_(replier), state_(state), self_(self) {}

    void Sworn() {
        if (request_.action != kStart) return;
        SimRoom* room = Led("SWORN2");
        if (!room) return Fail(kNotLeader);
        if (int32_t(room->members.size()) < TeamRooms::kMostMembers || !AllReady(*room))
            return Fail(kNotReady);
        Json::Value wait(Json::objectValue);
        wait["cancelTime"]["time"] = Json::Int64(world_.clock().NowMs() + kSwornWaitMs);
        replier_.Reply(ContentReply(wait));
        SimRoom others = *room;
        others.members.erase(others.members.begin());
        Push(kSwornModule, others, kSwornWaitPush, wait);
        Json::Value result(Json::objectValue);
        result["win"] = Fight(*room, kSwornSilver, result["rewards"]);
        Push(kSwornModule, *room, kSwornResultPush, result);
        AfterBattle(*room);
    }

    void Chop() {
        switch (request_.action) {
            case kStart:
                return StartBout();
            case kFight:
                return FightBout();
            case kTurnCard:
                return TurnCard();
            case kAttackBonus:
            default:
                return replier_.Reply(CodeReply(0));
        }
    }

  private:
    void Fail(int32_t code) { replier_.Reply(CodeReply(code), code); }
    void Push(int32_t module, const SimRoom& room, int32_t action, const Json::Value& body) {
        PushToRoom(world_, request_, replier_, room, module, action, JsonCompact(body));
    }
    SimRoom* Led(const char* type) {
        SimRoom* room = RoomOf(state_, self_.player.id);
        if (!room || room->type != type || room->members.front().id != self_.player.id)
            return nullptr;
        return room;
    }
    std::string Stage(const SimRoom& room) const {
        const bool known = !room.target.empty() &&
                           std::all_of(room.target.begin(), room.target.end(),
                                       [](unsigned char c) { return std::isdigit(c) != 0; });
        return known ? room.target : kFirstChopStage;
    }

    // Fights the room's battle: who still has rewards gets `silver` and
    // spends one. Returns whether it was won.
    bool Fight(SimRoom& room, int64_t silver, Json::Value& rewards) {
        const bool sworn = room.type == "SWORN2";
        bool won = true;
        world_.accounts().Change(room.members.front().account, [&](SimAccount& leader) {
            if (leader.player.loseTeamBattles > 0) {
                --leader.player.loseTeamBattles;
                won = false;
            }
        });
        rewards = Json::Value(Json::objectValue);
        Json::Value rewarded(Json::arrayValue);
        for (const SimRoomMember& member : room.members) {
            if (member.account.empty()) continue;
            world_.accounts().Change(member.account, [&](SimAccount& held) {
                int32_t& left = sworn ? held.player.swornTimes : held.player.chop;
                Json::Value& mine = rewards[std::to_string(member.id)];
                mine = Json::Value(Json::arrayValue);
                if (left < 1) return;
                --left;
                mine.append(ChangeSilver(held.player, won ? silver : silver / 4));
                rewarded.append(member.name);
            });
        }
        ++room.battles;
        Json::Value entry(Json::objectValue);
        entry["room"] = room.id;
        entry["type"] = room.type;
        entry["won"] = won;
        entry["rewarded"] = rewarded;
        state_.record["battles"].append(entry);
        return won;
    }

    // The members wait again until they say they are ready.
    void AfterBattle(SimRoom& room) {
        for (SimRoomMember& member : room.members) {
            if (member.status != TeamRooms::kReady || member.account.empty()) continue;
            member.status = TeamRooms::kWaiting;
            Json::Value status = MemberRecord(member);
            status.removeMember("name");
            Push(kRoomModule, room, kStatusPush, status);
        }
    }

    void StartBout() {
        SimRoom* room = Led("CHOP");
        if (!room) return Fail(kNotLeader);
        if (room->members.size() < 2 || !AllReady(*room)) return Fail(kNotReady);
        if (world_.clock().NowMs() < room->cooldownUntilMs) return Fail(kCooling);
        room->boutOpen = true;
        replier_.Reply(CodeReply(0));
        Json::Value bout(Json::objectValue);
        bout["status"]["name"] = "FIGHT";
        bout["status"]["chopId"] = Stage(*room);
        bout["status"]["cooltime"]["time"] = Json::Int64(world_.clock().NowMs());
        Push(kChopModule, *room, kBoutPush, bout);
    }

    void FightBout() {
        SimRoom* room = Led("CHOP");
        if (!room || !room->boutOpen) return Fail(kNotLeader);
        room->boutOpen = false;
        room->cooldownUntilMs = world_.clock().NowMs() + kChopCoolMs;
        replier_.Reply(CodeReply(0));
        Json::Value result(Json::objectValue);
        const bool won = Fight(*room, kChopSilver, result["rewards"]);
        result["status"]["name"] = won ? "FINISHED" : "FAIL";
        result["cooltime"]["time"] = Json::Int64(room->cooldownUntilMs);
        Push(kChopModule, *room, kChopResultPush, result);
        AfterBattle(*room);
    }

    void TurnCard() {
        SimRoom* room = RoomOf(state_, self_.player.id);
        const int32_t card = AsInt(ParseJson(request_.body));
        if (!room || card < 1 || card > 5) return Fail(kNotLeader);
        replier_.Reply(CodeReply(0));
        Json::Value turned(Json::objectValue);
        turned["owner"] = Json::Int64(self_.player.id);
        turned["select"] = card;
        turned["rewards"] = Json::Value(Json::arrayValue);
        world_.accounts().Change(self_.AccountText(), [&](SimAccount& held) {
            turned["rewards"].append(ChangeSilver(held.player, kCardSilver));
        });
        Push(kChopModule, *room, kCardPush, turned);
    }

    SimWorld& world_;
    const SimRequest& request_;
    SimReplier& replier_;
    TeamRooms::State& state_;
    const SimAccount& self_;
};

template <void (Battles::*Handle)()>
ModuleHandler BattleHandler(SimWorld& world) {
    return [&world](const SimRequest& request, SimReplier& replier) {
        const std::optional<SimAccount> self = RequestAccount(world, request);
        if (!self) return;
        world.teamRooms().WithLock([&](TeamRooms::State& state) {
            (Battles(world, request, replier, state, *self).*Handle)();
        });
    };
}

}  // namespace

void RegisterTeamBattleModule(SimWorld& world) {
    world.modules().Register(kSwornModule, BattleHandler<&Battles::Sworn>(world));
    world.modules().Register(kChopModule, BattleHandler<&Battles::Chop>(world));
}

}  // namespace wz3::sim
