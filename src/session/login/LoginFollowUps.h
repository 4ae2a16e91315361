#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace wz3 {

// What a login sets off in parts of the program that own it, named here in
// one place and filled by those parts when they register with the session
// (an unregistered step does nothing):
//  - the formation checks after the first player data of a login: the
//    default skill's position is taken from the game when it is still -1,
//    the default skill put back, the default formation restored;
//  - the weapon check when the automation starts at a low level;
//  - the day rollover when the automation starts (base delay 1500 ms);
//  - a reset of per-login state whenever the session is reset for a login.
// Each step is registered once, like a timer job.
class LoginFollowUps {
  public:
    using Step = std::function<void()>;
    using DayRollover = std::function<void(int64_t baseDelayMs)>;

    // False, registering nothing, when the step has its owner already.
    bool RegisterFormationChecks(Step step);
    bool RegisterWeaponCheck(Step step);
    bool RegisterDayRollover(DayRollover rollover);
    // Resets are run in the order registered.
    void RegisterReset(Step reset);

    void RunFormationChecks() const;
    void RunWeaponCheck() const;
    void RunDayRollover(int64_t baseDelayMs) const;
    void RunResets() const;

  private:
    Step formationChecks_;
    Step weaponCheck_;
    DayRollover dayRollover_;
    std::vector<Step> resets_;
};

}  // namespace wz3
