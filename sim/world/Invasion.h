#pragma once

#include <json/value.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "protocol/Clock.h"
#include "protocol/WireMessage.h"
#include "world/ForcedEvent.h"
#include "world/ServerEvents.h"

namespace wz3::sim {

// The simulated summoners of a server and how hard they hit; a test or the
// demo changes it from the control port.
struct InvasionForce {
    int32_t summoners = 3;    // simulated players who summon and attack
    int64_t damage = 20000;   // what each of them deals per attack
    int32_t hpPercent = 100;  // demons' hit points, percent of the usual
};

// A player of the invasion as the request names it.
struct InvasionPlayer {
    std::string account;  // "username.server"
    std::string name;
    int32_t level = 1;
    std::string country;
    std::string corpsName;
    int64_t fightPower = 0;
};

// What a request to the invasion answers: its code and content, the silver
// and energy it gives or takes from the requester, and pushes to others.
struct InvasionAnswer {
    int32_t code = 0;
    Json::Value content;
    int64_t silver = 0;
    int32_t energy = 0;      // energy spent (an attack)
    bool takeToken = false;  // a summon takes one "魔神令"
    std::vector<std::pair<uint32_t, WireMessage>> pushes;
};

// The demon invasion of one game server ("魔神入侵", module 68), open from
// 17:00 to 20:59 of the server clock. Players summon demons with a token and
// anyone attacks any living demon; energy pays for each attack (a full-power
// one costs two and hits three times as hard). A fallen demon leaves a box
// that everyone who hit it claims once with its key, and the merit ("战功")
// of the hits unlocks 29 pass boxes. Simulated players summon a demon each
// as the evening opens (another when theirs falls) and hit the weakest
// demon every 20 s. The world has no timer of its own: each request first
// brings the evening up to its server time, pushing the deaths meanwhile.
class Invasion : public RecordedEvent<InvasionForce> {
  public:
    static constexpr int kOpensAt = 17 * 3600;
    static constexpr int kClosesAt = 21 * 3600;
    static constexpr int64_t kSimulatedPeriodMs = 20000;
    static constexpr int64_t kDeadShownMs = 10 * 60000;
    static constexpr int64_t kDemonHp = 120000;
    static constexpr int kPassBoxes = 29;

    static constexpr int32_t kClosed = -1;
    static constexpr int32_t kAlreadyDead = -2;
    static constexpr int32_t kNoEnergy = -3;
    static constexpr int32_t kNoToken = -4;
    static constexpr int32_t kOwnDemonStanding = -5;
    static constexpr int32_t kNoSuchDemon = -6;
    static constexpr int32_t kNotYourBox = -7;
    static constexpr int32_t kBoxTaken = -8;
    static constexpr int32_t kScoreTooLow = -9;

    explicit Invasion(const Clock& zone) : zone_(zone) {}

    InvasionAnswer List(uint32_t connection, const InvasionPlayer& player, int64_t nowMs);
    InvasionAnswer Attack(uint32_t connection, const InvasionPlayer& player, int64_t demonId,
                          bool full, int32_t energy, int64_t nowMs);
    InvasionAnswer Summon(uint32_t connection, const InvasionPlayer& player, bool hasToken,
                          int64_t nowMs);
    InvasionAnswer ClaimDemonBox(const InvasionPlayer& player, const std::string& key,
                                 int64_t nowMs);
    InvasionAnswer PassBoxes(const InvasionPlayer& player, int64_t nowMs);
    InvasionAnswer ClaimPassBox(const InvasionPlayer& player, int box, int64_t nowMs);
    InvasionAnswer Ranking(const InvasionPlayer& player, int page, int64_t nowMs);

    // The evening so far: the real players' attacks, summons and boxes.
    using RecordedEvent::Record;

    // The merit a pass box needs.
    static int64_t PassBoxScore(int box);

  private:
    struct Demon {
        int64_t id = 0;
        std::string summoner;  // the summoning player's name
        std::string account;   // empty: a simulated player's
        int32_t level = 1;
        int64_t hp = 0;
        int64_t hpMax = 0;
        std::string key;
        int64_t diedAtMs = 0;  // 0: standing
        std::set<std::string> hitBy;
        std::set<std::string> boxTakenBy;
    };
    struct Merit {
        std::string name;
        int32_t level = 1;
        std::string country;
        std::string corpsName;
        int64_t score = 0;
        std::set<int> passBoxes;
    };
    using Pushes = std::vector<std::pair<uint32_t, WireMessage>>;

    void AdvanceLocked(int64_t nowMs, Pushes& pushes);
    bool OpenLocked(int64_t nowMs) const;
    // Brings the evening up to `nowMs`; while it is open the connection
    // watches it from now on, else the answer says it is closed (false).
    bool EnterLocked(uint32_t connection, int64_t nowMs, InvasionAnswer& answer);
    Demon& SummonLocked(const std::string& summoner, const std::string& account, int32_t level,
                        int64_t atMs);
    // Damage to a demon; true when it fell.
    bool HitLocked(Demon& demon, int64_t damage, const std::string& by, int64_t atMs,
                   Pushes& pushes);
    Merit& MeritLocked(const InvasionPlayer& player);
    Json::Value DemonListLocked(int64_t nowMs) const;

    const Clock& zone_;
    int32_t day_ = -1;
    int64_t dayStartMs_ = 0;
    int64_t simulatedUntilMs_ = 0;
    int64_t nextDemonId_ = 1;
    std::vector<Demon> demons_;
    std::set<uint32_t> watching_;          // connections that asked for the list
    std::map<std::string, Merit> merits_;  // by account, or the simulated name
};

// The invasions of the world, one per game server.
using Invasions = ServerEvents<Invasion, InvasionForce>;

}  // namespace wz3::sim
