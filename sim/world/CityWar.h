#pragma once

#include <json/value.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "protocol/Clock.h"
#include "protocol/WireMessage.h"
#include "world/ContestAnswer.h"
#include "world/ForcedEvent.h"
#include "world/ServerEvents.h"

namespace wz3::sim {

// How the evening city war runs: its length from 21:40, the wall's hit
// points, the chance a real account's attack wins, the cooldowns and how
// often the attackers' simulated players strike at a real defender.
struct CityWarForce {
    int32_t fightSeconds = 1800;  // 21:40 to 22:10
    int64_t wallHp = 10000;
    int64_t wallDamage = 2500;  // a won attack on the wall
    int32_t winPercent = 60;
    int64_t cooldownMs = 10000;  // after a won attack; twice as long after a lost one
    int64_t enemyPeriodMs = 15000;
};

// The corps city war of one game server ("军团城战", module 61): the city is
// held by the simulated corps "青州兵" and attacked by the corps of every real
// account that enters (21:39 on). Attackers fight the defenders the world
// lists, each down for a minute once beaten, and hit the wall when nobody
// stands; the broken wall gives the city to the attackers, who then defend
// it against the simulated corps' strikes. The end is pushed to everyone
// inside. No timer of its own: each request first brings the war up to its
// arrival time.
class CityWar : public ForcedEvent<CityWarForce> {
  public:
    static constexpr int kOpensAt = 21 * 3600 + 39 * 60;
    static constexpr int kFightAt = 21 * 3600 + 40 * 60;
    static constexpr const char* kHolder = "青州兵";

    static constexpr int32_t kClosed = -2;
    static constexpr int32_t kNoCorps = -3;
    static constexpr int32_t kNotInside = -1;
    static constexpr int32_t kCoolingDown = -5;
    static constexpr int32_t kGone = -6;

    explicit CityWar(const Clock& zone) : zone_(zone) {}

    // `account` is "username.server"; `corps` the character's corps name.
    ContestAnswer Ask(const std::string& account, const std::string& name,
                      const std::string& corps, int32_t action, const std::string& body,
                      int64_t nowMs);

    // The evening so far: every attack of a real account, every strike at
    // one, the wall, the holder, and whether the end was announced.
    Json::Value Record() const;

  private:
    struct Warrior {
        std::string name;
        std::string corps;
        int64_t cooldownUntilMs = 0;
        int32_t score = 0;
        std::vector<WireMessage> owed;
    };
    struct Defender {
        int64_t id;
        const char* name;
        int32_t level;
        int64_t downUntilMs = 0;
    };

    void AdvanceLocked(int64_t nowMs);
    void StrikeLocked(int64_t atMs);
    void ToAllLocked(int32_t action, const Json::Value& body);
    ContestAnswer EnterLocked(Warrior& w, int64_t nowMs);
    ContestAnswer MayActLocked(const Warrior& w, int64_t nowMs) const;
    ContestAnswer ListLocked(const Warrior& w, int64_t nowMs) const;
    ContestAnswer AttackLocked(const std::string& account, Warrior& w, const std::string& target,
                               int64_t nowMs);
    void RanksLocked();
    bool Defends(const Warrior& w) const { return w.corps == holder_; }
    int64_t AtLocked(int secondsOfDay) const { return dayStartMs_ + int64_t(secondsOfDay) * 1000; }
    int64_t EndLocked() const;

    const Clock& zone_;
    std::mt19937 random_{20261214};
    int32_t day_ = -1;
    int64_t dayStartMs_ = 0;
    bool over_ = false;
    std::string holder_ = kHolder;
    int64_t wallHp_ = 0;
    int64_t struckUntilMs_ = 0;
    int nextReport_ = 1;
    std::vector<Defender> defenders_;
    std::map<std::string, int32_t> corpsScores_;
    std::map<std::string, Warrior> inside_;  // by account
    Json::Value attacks_{Json::arrayValue};
    Json::Value struck_{Json::arrayValue};
};

using CityWars = ServerEvents<CityWar, CityWarForce>;

}  // namespace wz3::sim
