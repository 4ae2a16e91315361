#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <limits>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "protocol/Clock.h"

namespace wz3 {

// Something the scheduler runs in passes: a session's pump.
class Pumped {
  public:
    virtual ~Pumped() = default;
    // Runs one pass and returns the tick at which the next pass is wanted
    // (PumpScheduler::kNoPass when nothing is due until something arrives).
    virtual int64_t PumpPass() = 0;
};

// Runs the pump passes of every session on a few shared threads instead of a
// thread per session, so that a thousand idle sessions cost next to nothing:
// a session sleeps until its next timer entry or request is due, or until it
// is woken because something arrived.
//
// Guarantees: the passes of one session never overlap (all its jobs and
// handlers run one at a time); passes of one session start at least 10 ms
// apart and on the 10 ms grid of the tick (the pump's resolution), so that the
// passes of many sessions due about the same time share one wake-up.
//
// One thread, the leader, sleeps until the earliest deadline and runs the due
// passes one after another. The other threads are followers: they help when
// passes pile up, and look every 100 ms whether the leader is stuck in a pass
// (a connect, a prompt); after 50 ms one of them takes the lead, and a new
// follower is started when none is left, up to a limit.
class PumpScheduler {
  public:
    static constexpr int64_t kNoPass = std::numeric_limits<int64_t>::max();
    static constexpr int64_t kResolutionMs = 10;

    explicit PumpScheduler(Clock& clock, int threads = 2, int maxThreads = 64);
    ~PumpScheduler();

    PumpScheduler(const PumpScheduler&) = delete;
    PumpScheduler& operator=(const PumpScheduler&) = delete;

    // Starts running passes of `pumped` (the first one at once). Returns the
    // handle for Wake and Remove.
    int Add(Pumped& pumped);
    // Asks for a pass at the next step of the 10 ms grid that keeps the 10 ms
    // spacing; from any thread (from inside the session's own pass it does
    // nothing: the pass reports its next deadline as it ends).
    void Wake(int handle);
    // No pass of `pumped` runs after this returns (a running one is waited
    // for, unless Remove is called from inside that pass).
    void Remove(int handle);

    int ThreadCount() const;

    // Stops the passes for good, before a snapshot of every session that must
    // not move under it: no pass starts after this, and it waits up to `wait`
    // (of the machine's) for the running ones to end, the caller's own pass
    // excepted when it is called from inside one. True when none runs any
    // more. It takes no lock, so that the crash handler may call it whatever
    // the crashed thread held.
    bool Hold(std::chrono::milliseconds wait);

  private:
    enum class State { Sleeping, Ready, Running };
    struct Slot {
        Pumped* pumped = nullptr;
        State state = State::Sleeping;
        int64_t deadline = kNoPass;  // while sleeping
        int64_t lastPassTick = std::numeric_limits<int64_t>::min() / 2;
        bool wakeAgain = false;
        bool removing = false;
    };
    using Steady = std::chrono::steady_clock;
    using Lock = std::unique_lock<std::mutex>;

    void ThreadLoop();
    void StartThread();                                   // under mutex_
    bool RunOneReady(Lock& lock);                         // under mutex_
    void MakeReady(int handle, Slot& slot);               // under mutex_
    void Schedule(int handle, Slot& slot, int64_t tick);  // under mutex_
    void MoveDueToReady(int64_t now);                     // under mutex_

    Clock& clock_;
    const int maxThreads_;
    int clockSubscription_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable leaderCv_;
    std::condition_variable followerCv_;
    std::condition_variable doneCv_;
    bool stopping_ = false;
    // Hold's handshake with the passes: a pass counts itself in `running_`
    // before it looks at `held_`, Hold sets `held_` before it counts them.
    std::atomic<bool> held_{false};
    std::atomic<int> running_{0};
    int nextHandle_ = 1;
    std::unordered_map<int, Slot> slots_;
    std::set<std::pair<int64_t, int>> timeline_;
    std::deque<int> ready_;

    bool hasLeader_ = false;
    uint64_t leaderToken_ = 0;
    bool leaderWaiting_ = false;
    int64_t leaderWakeTick_ = kNoPass;  // while waiting
    bool leaderInPass_ = false;
    Steady::time_point leaderPassSince_;
    int idleFollowers_ = 0;
    std::vector<std::thread> threads_;
};

}  // namespace wz3
