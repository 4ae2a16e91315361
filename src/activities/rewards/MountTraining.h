#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

#include "activities/common/ActivityContext.h"
#include "session/SessionRecords.h"

namespace wz3 {

// Mount training (game module 29), started from the mount page: a number of
// trainings with silver (15000 each) or with whips (item "10003"), one after
// another as the replies come, until the count is done or the means run out.
class MountTraining {
  public:
    enum class Mode : int32_t { Silver = 0, Whip = 1 };
    static constexpr int64_t kSilverPerTraining = 15000;
    static constexpr const char* kWhipItem = "10003";

    explicit MountTraining(ActivityContext context);

    // Starts `count` trainings unless some are still running or count is 0.
    // Runs under the session's document lock.
    void StartRidingTraining(int32_t count, Mode mode);
    // Module 29.
    void Handle(const RECVSTRCT& message);
    // The trainings still to do.
    int32_t RidingRemaining() const { return ridingRemaining_; }
    // Forgets a running series (a new login).
    void Reset() { ridingRemaining_ = 0; }

    // The page's lines: "<name> <star>星 <exp>/<need>(<percent>%)" of the
    // mount in the player data, and "剩下神马鞭:<count>".
    std::string MountLine() const;
    std::string WhipLine() const;
    int32_t WhipCount() const;

  private:
    void OnTrained(const RECVSTRCT& message, Mode mode);
    bool SendTraining(Mode mode);
    int64_t Silver() const;

    ActivityContext context_;
    int32_t ridingRemaining_ = 0;
};

}  // namespace wz3
