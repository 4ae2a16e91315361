#pragma once

#include <string_view>

#include "session/SessionTables.h"

namespace wz3 {

// An activity group: a class of its own with its own fields, owned by the
// session, that reaches the session only through the ActivityHost it was made
// with and registers its jobs and handlers once, before the pump starts.
class Activity {
  public:
    virtual ~Activity() = default;
    // The owner its timer jobs and chain steps are declared for (Owners.h);
    // empty for the stand-ins tests plug in, whose registrations go unchecked.
    virtual std::string_view Owner() const { return {}; }
    // False when a table refused an entry (another owner holds it, or it is
    // declared for another owner).
    virtual bool Register(const SessionTables& tables) = 0;
};

}  // namespace wz3
