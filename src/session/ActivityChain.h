#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

#include "session/ActivityKind.h"

namespace wz3 {

class ActivityHost;

// The busy state (`currentActivity`) and the evening's activity chain: the
// watcher notices a change of the busy state and runs the window check of the
// position it names; a check either enters its activity or moves the chain to
// the next position; past the last position the session falls idle and the
// default formation is put back.
//
// The window checks, the extra steps of leaving an activity and the restoring
// of the default formation are registered by the activities that own them; an
// unregistered check moves the chain on, as a check does whose activity is
// off.
class ActivityChain {
  public:
    using Step = std::function<void()>;

    // `changed` is told whenever the busy state takes a new value.
    ActivityChain(ActivityHost& host, std::function<void()> changed);

    bool RegisterWindowCheck(int32_t position, Step check);
    bool RegisterLeaveStep(int32_t activity, Step step);
    bool RegisterIdleStep(Step restoreDefaultFormation);

    int32_t Current() const { return current_.load(); }
    int32_t LastSeen() const { return lastSeen_.load(); }
    void SetCurrent(int32_t activity);
    // Both back to idle (login and disconnect).
    void Reset();
    // The busy state moved since the watcher last looked.
    bool Changed() const { return Current() != LastSeen(); }

    // The watcher's look: on a change, takes the new value as seen, runs
    // ResumeChain() and redraws the status line; true when it did.
    bool Watch();
    void ResumeChain();
    void LeaveActivity();

  private:
    void Advance() { SetCurrent(Current() + 1); }

    ActivityHost& host_;
    std::function<void()> changed_;
    std::atomic<int32_t> current_{kIdle};
    std::atomic<int32_t> lastSeen_{kIdle};
    std::array<Step, kChainPositions> checks_;
    std::array<Step, kChainPositions> leaveSteps_;
    Step idleStep_;
};

}  // namespace wz3
