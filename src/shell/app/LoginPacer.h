#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace wz3 {

class CMainWz3;

// When each account of "全部登录挂机", of the crash recovery and of a
// reconnection may connect: one turn per account, `spacingMs` apart, in the
// order they were queued. An
// account connects at its turn, so that its login is measured from there;
// connecting every account at once and holding back only their first
// requests would leave the late ones waiting on open connections until
// their login watchdog failed them.
//
// This is the one place that decides when a queued account may connect.
// Runs on the application's thread.
class LoginPacer {
  public:
    struct Turn {
        std::shared_ptr<CMainWz3> session;
        bool startAutomation = false;
        // From the connect to the first request (a reconnection waits a little).
        int firstRequestDelayMs = 0;
    };

    explicit LoginPacer(int64_t spacingMs) : spacingMs_(spacingMs) {}

    // Queues a login after the last one queued, and no earlier than `now`,
    // `extraMs` later still (a random spread the caller chose). Returns the
    // tick of its turn; nothing when the account already waits.
    std::optional<int64_t> Enqueue(Turn turn, int64_t now, int64_t extraMs = 0);
    // The turns due at `now`, earliest first; they leave the queue.
    std::vector<Turn> TakeDue(int64_t now);
    // The tick of the next turn, nothing when none waits.
    std::optional<int64_t> NextDue() const;
    bool Waiting(const CMainWz3& session) const;
    // An account that left the array gives up its turn (the others keep
    // theirs); Clear gives up every turn (the exit).
    void Forget(const CMainWz3& session);
    void Clear() { queue_.clear(); }

    int64_t spacingMs() const { return spacingMs_; }

  private:
    struct Queued {
        int64_t tick = 0;
        Turn turn;
    };

    const int64_t spacingMs_;
    std::vector<Queued> queue_;
    // The tick the next queued login may take at the earliest.
    int64_t nextTick_ = INT64_MIN;
};

}  // namespace wz3
