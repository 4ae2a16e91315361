#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "session/ActivityKind.h"
#include "session/ModuleHandlerTable.h"
#include "session/TimerJobTable.h"

namespace wz3 {

class ActivityChain;
class SessionHooks;

// The tables an activity plugs into, as one owner sees them: its timer jobs,
// its module handlers, its steps in the activity chain (a window check, the
// entry of its event, a leave step, the idle step) and the session's events it
// subscribes to. A job or chain step declared for another owner is refused.
class SessionTables {
  public:
    using Step = std::function<void()>;

    SessionTables(TimerJobTable& jobs, ModuleHandlerTable& modules, ActivityChain& chain,
                  SessionHooks& hooks, std::string_view owner = {})
        : jobs_(jobs), modules_(modules), chain_(chain), hooks_(hooks), owner_(owner) {}

    // The same tables for the registrations of `owner` (empty: unchecked).
    SessionTables For(std::string_view owner) const {
        return SessionTables(jobs_, modules_, chain_, hooks_, owner);
    }
    std::string_view Owner() const { return owner_; }

    // Each false, registering nothing, when the slot has its body already or
    // is declared for another owner.
    bool Job(int32_t timerId, TimerJobBody body) const;
    // The re-arm after a throw of a job that keeps its rhythm with a delay
    // only the job knows.
    bool RearmAfterThrow(int32_t timerId, std::function<int64_t()> delay) const;
    bool Module(int32_t module, ModuleHandler handler) const;
    // A check that throws logs `failureText` and moves the chain on.
    bool WindowCheck(ActivityKind position, Step check, const char* failureText) const;
    // Takes over the entry of the event at `position` from its window check.
    bool Entry(ActivityKind position, Step enter) const;
    bool LeaveStep(ActivityKind activity, Step step) const;
    bool IdleStep(Step step) const;

    SessionHooks& Hooks() const { return hooks_; }
    // The chain, for the calendar that enters the events it found open.
    ActivityChain& Chain() const { return chain_; }
    const TimerJobTable& Jobs() const { return jobs_; }
    const ModuleHandlerTable& Modules() const { return modules_; }

  private:
    TimerJobTable& jobs_;
    ModuleHandlerTable& modules_;
    ActivityChain& chain_;
    SessionHooks& hooks_;
    std::string_view owner_;
};

}  // namespace wz3
