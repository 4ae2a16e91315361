#pragma once

#include <json/value.h>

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

// How the brawl goes: how long a bout lasts and how many simulated players
// join each side; a test or the demo changes it from the control port.
struct BrawlForce {
    int32_t boutSeconds = 120;
    int32_t fighters = 3;  // simulated players per side
};

// A player of the brawl as the request names it.
struct BrawlPlayer {
    std::string account;  // "username.server"
    std::string name;
    int64_t fightPower = 0;
};

// The bridal chamber brawl of one game server ("大闹洞房", module 47): two
// windows of half an hour a day from 11:00 and 15:00, cut into bouts. A
// player who enters and joins is put on the attackers or the defenders of
// the bout under way (the side with less power); when the bout ends the side
// with more power wins (the defenders on a tie) and everyone who joined gets
// the report. The world has no timer of its own: each request of the
// server's players first brings the brawl up to its time, pushing the
// reports of the bouts that ended meanwhile.
class BridalChamber : public RecordedEvent<BrawlForce> {
  public:
    static constexpr int kWindows[] = {11 * 3600, 15 * 3600};
    static constexpr int kWindowSeconds = 1800;
    static constexpr int64_t kFighterPower = 2500;

    static constexpr int32_t kClosed = -1;
    static constexpr int32_t kNotEntered = -2;

    using Pushes = std::vector<std::pair<uint32_t, WireMessage>>;

    explicit BridalChamber(const Clock& zone) : zone_(zone) {}

    Pushes CatchUp(int64_t nowMs);
    // "47_1": the code.
    int32_t Enter(const BrawlPlayer& player, int64_t nowMs, Pushes& pushes);
    // "47_2": joins the bout under way; the code.
    int32_t Join(uint32_t connection, const BrawlPlayer& player, int64_t nowMs, Pushes& pushes);

    // The day's bouts: {"bouts":[{"window","bout","attacks":[names],
    // "defends":[names],"winner","joined":[accounts]}]}.
    using RecordedEvent::Record;

  private:
    struct Fighter {
        std::string name;
        int64_t power = 0;
        uint32_t connection = 0;  // 0: a simulated one
        std::string account;
    };
    struct Bout {
        int window = -1;
        int64_t number = -1;
        std::vector<Fighter> attacks;
        std::vector<Fighter> defends;
    };

    void AdvanceLocked(int64_t nowMs, Pushes& pushes);
    // The bout under way at `nowMs`: window and number, false when closed.
    bool BoutAtLocked(int64_t nowMs, int& window, int64_t& number) const;
    void StartBoutLocked(int window, int64_t number);
    void EndBoutLocked(Pushes& pushes);

    const Clock& zone_;
    int32_t day_ = -1;
    int64_t dayStartMs_ = 0;
    Bout bout_;
    std::set<std::string> entered_;  // accounts that entered the bout under way
};

using BridalChambers = ServerEvents<BridalChamber, BrawlForce>;

}  // namespace wz3::sim
