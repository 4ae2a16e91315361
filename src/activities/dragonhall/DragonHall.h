#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "activities/common/ActivityContext.h"
#include "session/Activity.h"
#include "session/Owners.h"
#include "session/SessionRecords.h"

namespace wz3 {

class Formations;
struct Reply;

// The dragon hall ladder ("决战龙殿", game module 49): from the clock time
// "jzld"."attime" on, the account challenges a player of its challenge list
// whenever the ladder's cooldown is over and challenges are left: the first
// name of "jzld"."check_list" found in the list or among the friends, else
// the list entry the position choice "jzld"."pos" picks. Its durability is
// restored when it runs out ("jzld"."recover"); the page challenges once by
// hand. The ladder itself is remembered in "data"."jzld".
class DragonHall final : public Activity {
  public:
    static constexpr int64_t kPeriodMs = 60000;
    static constexpr int64_t kAfterErrorMs = 300000;
    static constexpr int64_t kAfterCooldownMs = 1000;
    static constexpr int64_t kListedRecoveryCheckMs = 5500;
    static constexpr int64_t kPickedRecoveryCheckMs = 500;
    static constexpr int64_t kLadderAgainMs = 3600000;
    static constexpr int64_t kAfterRecoveryMs = 1000;
    static constexpr int32_t kFullDurability = 100;

    DragonHall(ActivityContext context, Formations& formations);
    std::string_view Owner() const override { return owner::kLadders; }
    bool Register(const SessionTables& tables) override;

    // Module 49.
    void Handle(const RECVSTRCT& message);
    // Timer 31.
    void LadderJob();
    // Timer 40.
    void RecoveryCheck();
    // The page's "手动挑战1次" against the player of that name.
    void ManualChallenge(const std::string& name);

    // For the page, under the session's document lock.
    const Json::Value& ChallengeList() const;
    int32_t ChallengesLeft() const;
    int32_t Durability() const;
    // Seconds until the next challenge is allowed (0 when it is now).
    int64_t CooldownSeconds() const;

  private:
    void AutomaticChallenge();
    // The id of the player `name`: the challenge list's entry first, then the
    // friends'; null when neither holds it.
    Json::Value FindPlayer(const std::string& name) const;
    void Challenge(const Json::Value& playerId, bool autoPick, int64_t recoveryCheckMs);
    bool CoolingDown() const;

    void OnLadder(const Reply& reply, const std::string& tag);
    void OnRecovery(const Reply& reply);
    void OnChallenge(const Reply& reply);

    Json::Value& Ladder();

    ActivityContext context_;
    Formations& formations_;
    // Server time (ms) of the next allowed challenge.
    double ladderCooldownAt_ = 0;
    // The pending challenge was chosen by the automation.
    bool ladderAutoPick_ = false;
};

}  // namespace wz3
