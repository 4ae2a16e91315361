#pragma once

#include "protocol/Clock.h"
#include "world/AccountBook.h"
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
    AccountBook& accounts() { return accounts_; }

    // A client connection closed (on the world strand).
    void ConnectionClosed(uint32_t connection) { accounts_.ConnectionClosed(connection); }

  private:
    SimClock clock_;
    ModuleTable modules_;
    AccountBook accounts_;
};

}  // namespace wz3::sim
