#pragma once

#include <json/value.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "protocol/Clock.h"
#include "protocol/WireMessage.h"
#include "world/GameRules.h"
#include "world/ForcedEvent.h"
#include "world/ServerEvents.h"

namespace wz3::sim {

// How hard the evening siege is: the simulated other players and the
// monsters' hit points as a share of their game data rows. A test or the demo
// turns it up or down from the control port.
struct SiegeForce {
    int32_t players = 5;      // simulated players besides the real accounts
    int64_t damage = 150000;  // what each of them deals per attack, about
    int32_t hpPercent = 100;  // monsters' hit points, percent of their rows
};

// One attack of a real account, as the world recorded it.
struct SiegeAttack {
    std::string account;  // "username.server"
    std::string monster;  // the enemy's name
    int64_t damage = 0;
    bool won = false;  // the attack brought the monster down
    int64_t silver = 0;
};

// What a request to the siege answers: its code and content, and pushes for
// connections of the siege (the requester's among them): `before` the reply
// what happened since the last request, the others after it.
struct SiegeAnswer {
    int32_t code = 0;
    Json::Value content;
    std::vector<std::pair<uint32_t, WireMessage>> before;
    std::vector<std::pair<uint32_t, WireMessage>> pushes;
    // Silver the requester gains (an attack's reward).
    int64_t silver = 0;
};

// The evening siege of one game server ("南蛮入侵", module 32): the map
// opens at 20:59, the monsters come at 21:00 in waves named after rows of
// "fight.Enemy" (wolf riders among them, the last wave "孟获" alone), and it
// closes at 21:30. Each attack is one battle resolved at once; a won one
// takes the kill and its reward and is followed by 15 s of cooldown, a lost
// one by 30 s. Simulated other players hit the weakest monster while the
// siege runs. The world has no timer of its own: each request first brings
// the siege up to the server time it arrived at, sending the pushes of what
// happened meanwhile.
class Siege : public ForcedEvent<SiegeForce> {
  public:
    static constexpr int kOpensAt = 20 * 3600 + 59 * 60;
    static constexpr int kMonstersAt = 21 * 3600;
    static constexpr int kClosesAt = 21 * 3600 + 30 * 60;
    static constexpr int64_t kWonCooldownMs = 15000;
    static constexpr int64_t kLostCooldownMs = 30000;
    static constexpr int64_t kBetweenWavesMs = 10000;
    static constexpr int64_t kPlayerPeriodMs = 15000;

    static constexpr int32_t kClosed = -2;
    static constexpr int32_t kNoWave = -3;
    static constexpr int32_t kGone = -4;
    static constexpr int32_t kCoolingDown = -5;
    static constexpr int32_t kNotInside = -1;

    explicit Siege(const Clock& zone) : zone_(zone) {}

    SiegeAnswer Enter(uint32_t connection, const std::string& account, int64_t nowMs,
                      const GameRules& rules);
    SiegeAnswer Leave(uint32_t connection, int64_t nowMs, const GameRules& rules);
    SiegeAnswer List(uint32_t connection, int64_t nowMs, const GameRules& rules);
    SiegeAnswer Attack(uint32_t connection, const std::string& playerName,
                       const std::string& monsterId, int32_t level, int64_t nowMs,
                       const GameRules& rules);

    // The evening so far: every attack of the real accounts, the kills and
    // the waves, for tests and the control port.
    Json::Value Record() const;

  private:
    struct Monster {
        std::string id;
        std::string enemyId;
        std::string name;
        int32_t level = 1;
        int64_t hp = 0;
        int64_t hpMax = 0;
        bool boss = false;
    };
    struct Inside {
        std::string account;
        int64_t cooldownUntilMs = 0;
    };
    using Pushes = std::vector<std::pair<uint32_t, WireMessage>>;

    // Brings the siege to `nowMs`: a new day starts afresh, waves come, the
    // simulated players attack, and the siege closes.
    void AdvanceLocked(int64_t nowMs, const GameRules& rules, Pushes& pushes);
    void StartWaveLocked(int64_t atMs, const GameRules& rules, Pushes& pushes);
    void SimulatedAttackLocked(int player, int64_t atMs, Pushes& pushes);
    // A monster lost `damage` hit points at `atMs`; true when it fell. The
    // hit point push goes to everyone inside but `except`.
    bool HitLocked(size_t index, int64_t damage, const std::string& by, uint32_t except,
                   int64_t atMs, Pushes& pushes);
    void WaveClearedLocked(int64_t atMs, Pushes& pushes);
    void RankingLocked(Pushes& pushes) const;
    void ToAllLocked(int32_t action, const std::string& body, Pushes& pushes,
                     uint32_t except = 0) const;
    Json::Value MonsterListLocked() const;
    int64_t MonstersAtLocked() const;

    const Clock& zone_;  // the time zone the server's clock times are read in
    std::mt19937 random_{20260113};
    int32_t day_ = -1;        // day of the year the state belongs to
    int64_t dayStartMs_ = 0;  // server time of that day's 00:00
    int wave_ = -1;           // the wave standing or last cleared; -1: none yet
    bool waveStanding_ = false;
    bool finished_ = false;  // the last boss fell
    bool closed_ = false;
    int64_t nextWaveMs_ = 0;
    int64_t closesAtMs_ = 0;  // the siege closes: 21:30, or soon after the last boss fell
    int64_t simulatedUntilMs_ = 0;
    int nextMonster_ = 1;
    std::vector<Monster> monsters_;
    std::map<uint32_t, Inside> inside_;
    std::map<std::string, int64_t> damages_;  // the ranking: name -> damage
    std::vector<SiegeAttack> attacks_;
    Json::Value kills_{Json::arrayValue};  // {"name","by"} of every monster fallen
};

// The sieges of the world, one per game server, made when first asked for.
using Sieges = ServerEvents<Siege, SiegeForce>;

}  // namespace wz3::sim
