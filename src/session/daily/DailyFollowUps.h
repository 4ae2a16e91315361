#pragma once

#include <functional>
#include <vector>

namespace wz3 {

// What the day's calendar sets off in parts of the program that own it, named
// here in one place and filled by those parts when they are added to the
// session (a step nobody registered does nothing):
//  - resets at the start of a running day (the task driver's handled list);
//  - the treasure tidy-up, which its owner skips while a pot-smashing run is
//    pending;
//  - forgetting the cross-server arena state;
//  - what follows the world boss's end once the account has left it (the
//    formation check).
class DailyFollowUps {
  public:
    using Step = std::function<void()>;

    // False, registering nothing, when the step has its owner already.
    bool RegisterTreasureTidyUp(Step step);
    bool RegisterCrossArenaReset(Step step);
    // These run in the order registered.
    void RegisterNewDayReset(Step step);
    void RegisterWorldBossEnd(Step step);

    void RunTreasureTidyUp() const;
    void RunCrossArenaReset() const;
    void RunNewDayResets() const;
    void RunWorldBossEnd() const;

  private:
    Step treasureTidyUp_;
    Step crossArenaReset_;
    std::vector<Step> newDayResets_;
    std::vector<Step> worldBossEnd_;
};

}  // namespace wz3
