#pragma once

namespace wz3 {

class ActivityChain;
class ModuleHandlerTable;
class SessionHooks;
class TimerJobTable;

// The tables an activity plugs into: its timer jobs, its module handler, its
// window check, leave step or idle step in the activity chain, and the
// session's events it subscribes to.
struct SessionTables {
    TimerJobTable& jobs;
    ModuleHandlerTable& modules;
    ActivityChain& chain;
    SessionHooks& hooks;
};

// An activity group: a class of its own with its own fields, owned by the
// session, that reaches the session only through the ActivityHost it was made
// with and registers its jobs and handlers once, before the pump starts.
class Activity {
  public:
    virtual ~Activity() = default;
    // False when a table refused an entry (another owner holds it).
    virtual bool Register(SessionTables& tables) = 0;
};

}  // namespace wz3
