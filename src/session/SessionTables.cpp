/*
 * Forwards each registration to its table and passes this view's owner along, so the job table and
 * the chain can refuse a slot declared for someone else.
 */
#include "session/SessionTables.h"

#include "session/ActivityChain.h"

namespace wz3 {

bool SessionTables::Job(int32_t timerId, TimerJobBody body) const {
    return jobs_.Register(timerId, std::move(body), owner_);
}

bool SessionTables::RearmAfterThrow(int32_t timerId, std::function<int64_t()> delay) const {
    return jobs_.SetRearmAfterThrow(timerId, std::move(delay), owner_);
}

// Unlike every other registration here, no owner is passed, so module handlers get no owner check.
bool SessionTables::Module(int32_t module, ModuleHandler handler) const {
    return modules_.Register(module, std::move(handler));
}

bool SessionTables::WindowCheck(ActivityKind position, Step check, const char* failureText) const {
    return chain_.RegisterWindowCheck(position, std::move(check), failureText, owner_);
}

bool SessionTables::Entry(ActivityKind position, Step enter) const {
    return chain_.RegisterEntry(position, std::move(enter), owner_);
}

bool SessionTables::LeaveStep(ActivityKind activity, Step step) const {
    return chain_.RegisterLeaveStep(activity, std::move(step), owner_);
}

bool SessionTables::IdleStep(Step step) const {
    return chain_.RegisterIdleStep(std::move(step), owner_);
}

}  // namespace wz3
