#pragma once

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
// is woken because something arrived. One thread watches the deadlines; the
// passes run on workers.
//
// Guarantees: the passes of one session never overlap (all its jobs and
// handlers run one at a time); passes of one session start at least 10 ms
// apart (the pump's resolution, which the per-pass limits assume). A pass
// that blocks (a connect, a dialog) holds one worker: when due passes have
// waited 20 ms for a worker, another one is started, up to a limit. Idle
// workers wait without waking.
class PumpScheduler {
  public:
    static constexpr int64_t kNoPass = std::numeric_limits<int64_t>::max();
    static constexpr int64_t kResolutionMs = 10;

    explicit PumpScheduler(Clock& clock, int minWorkers = 2, int maxWorkers = 64);
    ~PumpScheduler();

    PumpScheduler(const PumpScheduler&) = delete;
    PumpScheduler& operator=(const PumpScheduler&) = delete;

    // Starts running passes of `pumped` (the first one at once). Returns the
    // handle for Wake and Remove.
    int Add(Pumped& pumped);
    // Asks for a pass as soon as the 10 ms spacing allows; from any thread
    // (from inside the session's own pass it does nothing: the pass reports
    // its next deadline as it ends).
    void Wake(int handle);
    // No pass of `pumped` runs after this returns (a running one is waited
    // for, unless Remove is called from inside that pass).
    void Remove(int handle);

    int WorkerCount() const;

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

    void TimerLoop();
    void WorkerLoop();
    void StartWorker();                                       // under mutex_
    void Schedule(int handle, Slot& slot, int64_t deadline);  // under mutex_
    void MoveDueToReady(int64_t now);                         // under mutex_

    Clock& clock_;
    const int minWorkers_;
    const int maxWorkers_;
    int clockSubscription_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable timerCv_;
    std::condition_variable workCv_;
    std::condition_variable doneCv_;
    bool stopping_ = false;
    int nextHandle_ = 1;
    std::unordered_map<int, Slot> slots_;
    std::set<std::pair<int64_t, int>> timeline_;
    std::deque<int> ready_;
    int workers_ = 0;
    int idleWorkers_ = 0;
    Steady::time_point readySince_ = Steady::now();
    std::vector<std::thread> threads_;
    std::thread timerThread_;
};

}  // namespace wz3
