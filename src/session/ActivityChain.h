#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>

#include "session/ActivityKind.h"

namespace wz3 {

class ActivityHost;

// The busy state (`currentActivity`) and the evening's activity chain: the
// watcher notices a change of the busy state and runs the window check of the
// position it names; a check either enters its activity or moves the chain to
// the next position; past the last position the session falls idle and the
// default formation is put back.
//
// The steps are registered by the parts that own them (ActivityKind.cpp
// declares who): the window checks, the entry of an event once its check
// found it open, the extra steps of leaving an activity, and the restoring of
// the default formation. An unregistered check moves the chain on, as a check
// does whose activity is off.
class ActivityChain {
  public:
    using Step = std::function<void()>;

    // `changed` is told whenever the busy state takes a new value.
    ActivityChain(ActivityHost& host, std::function<void()> changed);

    // Each false, registering nothing, for a position outside the chain, an
    // empty step, a slot that has its step already, or an `owner` other than
    // the one declared for the slot (an empty owner is a stand-in of a test).
    // A check that throws logs `failureText` and moves the chain on; without
    // a text the watcher's guard reports it.
    bool RegisterWindowCheck(ActivityKind position, Step check, const char* failureText,
                             std::string_view owner = {});
    bool RegisterEntry(ActivityKind position, Step enter, std::string_view owner = {});
    bool RegisterLeaveStep(ActivityKind activity, Step step, std::string_view owner = {});
    bool RegisterIdleStep(Step restoreDefaultFormation, std::string_view owner = {});

    ActivityKind Current() const { return current_.load(); }
    ActivityKind LastSeen() const { return lastSeen_.load(); }
    void SetCurrent(ActivityKind activity);
    // Both back to idle (login and disconnect).
    void Reset();
    // The busy state moved since the watcher last looked.
    bool Changed() const { return Current() != LastSeen(); }

    // The watcher's look: on a change, takes the new value as seen, runs
    // ResumeChain() and redraws the status line; true when it did.
    bool Watch();
    void ResumeChain();
    // Runs the entry its event's group registered for `position`; false when
    // there is none (the window check then enters by itself).
    bool Enter(ActivityKind position);
    void LeaveActivity();

  private:
    void Advance() { SetCurrent(Next(Current())); }

    struct Position {
        Step check;
        const char* failureText = nullptr;
        Step entry;
        Step leave;
    };

    ActivityHost& host_;
    std::function<void()> changed_;
    std::atomic<ActivityKind> current_{ActivityKind::Idle};
    std::atomic<ActivityKind> lastSeen_{ActivityKind::Idle};
    std::array<Position, kChainPositions> positions_;
    Step idleStep_;
};

}  // namespace wz3
