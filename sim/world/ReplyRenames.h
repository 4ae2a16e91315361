#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "protocol/CommandCode.h"
#include "protocol/WireMessage.h"

namespace wz3::sim {

// A simulated game update: from now on every message of a code comes with a
// member renamed ("content.point" becomes "content.pointId"), the way a new
// version of the game changes a reply under a client that was not updated.
// Messages without that member pass unchanged.
class ReplyRenames {
  public:
    struct Rename {
        CommandCode code;
        std::string member;  // dotted path, e.g. "content.point"
        std::string to;      // the new name, in the same object
    };

    // False (nothing added) for an empty path or new name.
    bool Add(Rename rename);
    void Clear();
    // Applies the renames of the message's code to its body.
    void Apply(WireMessage& message) const;

  private:
    mutable std::mutex mutex_;
    std::vector<Rename> renames_;
};

}  // namespace wz3::sim
