#pragma once

#include "protocol/Clock.h"
#include "world/ModuleTable.h"
#include "world/SimClock.h"

namespace wz3::sim {

// The simulated game world: its clock and the module handlers that answer
// requests. Later modules (login, dungeons, tasks...) keep their state here
// or in objects their registration creates. Handlers run one at a time, so
// the world needs no locks of its own.
class SimWorld {
  public:
    explicit SimWorld(Clock& base);

    SimClock& clock() { return clock_; }
    ModuleTable& modules() { return modules_; }

  private:
    SimClock clock_;
    ModuleTable modules_;
};

}  // namespace wz3::sim
