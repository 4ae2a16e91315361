#pragma once

#include <json/value.h>

#include <array>
#include <cstdint>
#include <map>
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

// The simulated raiders of every country and how hard they hit; a test or
// the demo changes it from the control port.
struct BrideRaidForce {
    int32_t raiders = 5;      // simulated players per country
    int64_t damage = 2000;    // what each of them deals per blow
    int32_t hpPercent = 100;  // the kings' hit points, percent of the usual
};

// A player of the raid as the request names it.
struct RaidPlayer {
    std::string account;  // "username.server"
    std::string name;
    std::string country;
    int64_t fightPower = 0;
};

// What a request to the raid answers: its code and content, the silver it
// gives and the gold it takes, and pushes to others.
struct RaidAnswer {
    int32_t code = 0;
    Json::Value content;
    int64_t silver = 0;
    int64_t gold = 0;
    std::vector<std::pair<uint32_t, WireMessage>> pushes;
};

// The bride raid of one game server ("东吴抢亲", module 48, the double silver
// reward of module 58), two sittings a day of half an hour from 14:00 and
// 16:00, whose hall opens a minute before. Every country has its raid king
// ("抢亲大王"); a player strikes the king of its own country, once per
// cooldown, and draws the lottery once per sitting after its king has fallen
// or the sitting has ended, if it struck at all. Simulated raiders of each
// country strike their king every 10 s. The world has no timer of its own:
// each request first brings the raid up to its server time, pushing the
// falls and the end to everyone in the hall.
class BrideRaid : public RecordedEvent<BrideRaidForce> {
  public:
    static constexpr int kSittings[] = {14 * 3600, 16 * 3600};
    static constexpr int kSittingSeconds = 1800;
    static constexpr int kHallOpensEarlySeconds = 60;
    static constexpr int64_t kKingHp = 2000000;
    static constexpr int64_t kCooldownMs = 30000;
    static constexpr int64_t kRaidersPeriodMs = 10000;
    static constexpr int64_t kWinPower = 2000;
    static constexpr int64_t kWinSilver = 300;
    static constexpr int64_t kLossSilver = 100;
    static constexpr int64_t kLotterySilver = 2000;
    static constexpr int64_t kDoubleGold = 20;
    static constexpr const char* kCountries[] = {"魏", "蜀", "吴"};

    static constexpr int32_t kClosed = -1;
    static constexpr int32_t kCooling = -2;
    static constexpr int32_t kKingFallen = -3;
    static constexpr int32_t kNoGold = -4;
    static constexpr int32_t kNotOver = -5;
    static constexpr int32_t kLotteryTaken = -6;
    static constexpr int32_t kNeverStruck = -7;
    static constexpr int32_t kDoubleTaken = -8;

    explicit BrideRaid(const Clock& zone) : zone_(zone) {}

    // Brings the raid up to `nowMs`: the falls and the end meanwhile, as
    // pushes to the hall.
    RaidAnswer CatchUp(int64_t nowMs);
    RaidAnswer Enter(uint32_t connection, const RaidPlayer& player, int64_t nowMs);
    RaidAnswer Attack(uint32_t connection, const RaidPlayer& player, int64_t nowMs);
    RaidAnswer Lottery(const RaidPlayer& player, int64_t nowMs);
    RaidAnswer BuyDouble(const RaidPlayer& player, int64_t gold, int64_t nowMs);

    // The day so far: the real players' blows, lotteries and double rewards,
    // and the kings' falls.
    using RecordedEvent::Record;

  private:
    struct King {
        int64_t hp = 0;
        int64_t hpMax = 0;
        int64_t fellAtMs = 0;  // 0: standing
    };
    struct Raider {
        std::string name;
        int64_t damage = 0;
        int64_t nextBlowMs = 0;
        bool struck = false;
        bool lottery = false;
        bool doubled = false;
    };
    using Pushes = std::vector<std::pair<uint32_t, WireMessage>>;

    void AdvanceLocked(int64_t nowMs, Pushes& pushes);
    void StartSittingLocked(int sitting);
    // The sitting whose hall is open at `nowMs`, -1 when none.
    int SittingAtLocked(int64_t nowMs) const;
    int64_t StartMsLocked(int sitting) const;
    void HitLocked(int country, int64_t damage, int64_t atMs, Pushes& pushes);
    void PushAllLocked(int32_t action, const Json::Value& body, Pushes& pushes) const;
    Json::Value KingStatesLocked() const;
    Json::Value RankingLocked() const;

    const Clock& zone_;
    int32_t day_ = -1;
    int64_t dayStartMs_ = 0;
    int sitting_ = -1;  // the sitting the kings and raiders are of
    bool ended_ = false;
    int64_t simulatedUntilMs_ = 0;
    std::array<King, 3> kings_;
    std::set<uint32_t> hall_;                // connections that entered
    std::map<std::string, Raider> raiders_;  // by account
};

// The bride raids of the world, one per game server.
using BrideRaids = ServerEvents<BrideRaid, BrideRaidForce>;

}  // namespace wz3::sim
