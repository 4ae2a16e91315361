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

// How the evening palace contest runs: its length, how often the simulated
// players of the other side strike at a defender, how likely a real
// account's attack is to win, and the cooldowns. A test or the demo changes
// it from the control port.
struct PalaceForce {
    int32_t fightSeconds = 1200;  // 19:30 to 19:50
    int32_t winPercent = 60;
    int64_t cooldownMs = 10000;       // after a won attack; twice as long after a lost one
    int64_t enemyPeriodMs = 15000;    // the other side strikes a defender this often
    int32_t crystalHp = 3;            // won attacks that break a crystal
};

// The palace contest of one game server ("皇城争霸", module 37): characters
// sign up during the day and are put on the sides "QUNXIONG" (群雄) and
// "HANSHI" (汉室) in turn; the palace opens at 19:29, the fight on its second
// floor runs from 19:30. The floor's public crystal goes to the side that
// breaks it; from then on the other side attacks that side's crystal and the
// holders set up its defence, struck at by the other side's simulated
// players. Every attack is resolved at once and followed by a cooldown. When
// the fight ends every account inside is told "BATTLE_OVER". No timer of its
// own: each request first brings the palace up to its arrival time.
class Palace : public ForcedEvent<PalaceForce> {
  public:
    static constexpr int kSignUpFrom = 0;
    static constexpr int kOpensAt = 19 * 3600 + 29 * 60;
    static constexpr int kFightAt = 19 * 3600 + 30 * 60;

    static constexpr int32_t kNotOnFloor = -1;
    static constexpr int32_t kClosed = -2;
    static constexpr int32_t kRefused = -3;
    static constexpr int32_t kNotSignedUp = -4;
    static constexpr int32_t kNotYet = -5;
    static constexpr int32_t kCoolingDown = -7;
    static constexpr int32_t kOffFloor = -11;

    explicit Palace(const Clock& zone) : zone_(zone) {}

    // `account` is "username.server", `name` the character's name.
    ContestAnswer Ask(const std::string& account, const std::string& name, int32_t action,
                     int64_t nowMs);

    // The day so far: sign-ups, every attack, defence and strike at a real
    // account, the sides' scores, and whether the end was announced.
    Json::Value Record() const;

  private:
    struct Fighter {
        std::string side;
        std::string name;
        int64_t cooldownUntilMs = 0;
        int32_t score = 0;
        bool entered = false;
        bool onFloor = false;
        bool defending = false;
        std::vector<WireMessage> owed;
    };

    void AdvanceLocked(int64_t nowMs);
    void StrikeLocked(int64_t atMs);
    ContestAnswer SignUpLocked(const std::string& account, const std::string& name, int64_t nowMs);
    ContestAnswer EnterLocked(Fighter& f, int64_t nowMs);
    ContestAnswer FloorLocked(Fighter& f, int64_t nowMs);
    ContestAnswer FloorStateLocked(const Fighter& f) const;
    ContestAnswer AttackLocked(const std::string& account, Fighter& f, int64_t nowMs);
    ContestAnswer DefendLocked(const std::string& account, Fighter& f);
    Json::Value StatusLocked() const;
    Json::Value RankingLocked() const;
    int64_t AtLocked(int secondsOfDay) const { return dayStartMs_ + int64_t(secondsOfDay) * 1000; }
    int64_t FightEndLocked() const;
    bool FightingLocked(int64_t nowMs) const;

    const Clock& zone_;
    std::mt19937 random_{20261213};
    int32_t day_ = -1;
    int64_t dayStartMs_ = 0;
    bool over_ = false;
    std::string owner_;  // the side holding the floor; empty: its public crystal stands
    int32_t crystalHp_ = 0;
    int64_t struckUntilMs_ = 0;
    int nextEnemy_ = 0;
    std::map<std::string, int32_t> sideScores_;
    std::map<std::string, Fighter> fighters_;  // by account
    Json::Value attacks_{Json::arrayValue};
    Json::Value defences_{Json::arrayValue};
    Json::Value struck_{Json::arrayValue};
};

using Palaces = ServerEvents<Palace, PalaceForce>;

}  // namespace wz3::sim
