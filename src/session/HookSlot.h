#pragma once

#include <utility>

namespace wz3 {

// Fills an empty hook slot: a hook has one owner, so a second registration,
// or an empty step, is refused.
template <typename F>
bool RegisterOnce(F& slot, F step) {
    if (slot || !step) return false;
    slot = std::move(step);
    return true;
}

}  // namespace wz3
