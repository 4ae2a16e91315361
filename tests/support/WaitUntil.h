#pragma once

// Waiting for what another thread or process does: sockets, child processes,
// a scheduler's threads. Session tests step their clock instead.

#include <chrono>
#include <functional>
#include <thread>

namespace wz3::test {

// Looks at `done` until it holds (true) or `timeoutMs` have passed (false).
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace wz3::test
