#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "session/SessionRecords.h"

namespace wz3 {

using ModuleHandler = std::function<void(const RECVSTRCT& message)>;

// The module dispatch table, in one place: the game modules whose messages
// have a handler, each with its role. A handler is registered once, by the
// part of the program that owns the module; messages of a module without a
// registered handler, of a module outside the table, or above 98 are dropped.
class ModuleHandlerTable {
  public:
    static constexpr int32_t kHighestModule = 98;

    ModuleHandlerTable();

    // False, registering nothing, for a module outside the table or one that
    // has its handler already.
    bool Register(int32_t module, ModuleHandler handler);

    // The handler of `module`, or null when its messages are dropped.
    const ModuleHandler* Find(int32_t module) const;
    // The role of a module in the table, or null when it has none.
    const char* Role(int32_t module) const;

  private:
    struct Slot {
        const char* role = nullptr;
        ModuleHandler handler;
    };
    std::array<Slot, kHighestModule + 1> slots_;
};

}  // namespace wz3
