#include "session/PumpScheduler.h"

#include "protocol/ScaledClock.h"

#include <algorithm>

namespace wz3 {

namespace {

// A leader in one pass this long is taken over by a follower.
constexpr auto kStuck = std::chrono::milliseconds(50);
// How often an idle follower looks at the leader.
constexpr auto kFollowerLook = std::chrono::milliseconds(100);
// Passes waiting at once before the leader asks a follower to help.
constexpr size_t kHelpBacklog = 8;
// The leader looks again at least this often (a bound on a sleep that a
// hand-stepped clock could otherwise make endless).
constexpr int64_t kLongestSleepMs = 60 * 60 * 1000;

// The pass running on this thread, so that Remove from inside it does not
// wait for itself and Wake from inside it is a no-op.
thread_local const void* tCurrentScheduler = nullptr;
thread_local int tCurrentHandle = 0;

// The first 10 ms step of the tick at or after `tick`.
int64_t OnGrid(int64_t tick) {
    const int64_t r = PumpScheduler::kResolutionMs;
    const int64_t down = tick >= 0 ? tick / r * r : -((-tick + r - 1) / r) * r;
    return down == tick ? tick : down + r;
}

}  // namespace

PumpScheduler::PumpScheduler(Clock& clock, int threads, int maxThreads)
    : clock_(clock), maxThreads_(std::max(std::max(2, threads), maxThreads)) {
    clockSubscription_ = clock_.Subscribe([this] {
        std::lock_guard lock(mutex_);
        leaderCv_.notify_one();
    });
    std::lock_guard lock(mutex_);
    for (int i = 0; i < std::max(2, threads); ++i) StartThread();
}

PumpScheduler::~PumpScheduler() {
    clock_.Unsubscribe(clockSubscription_);
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    leaderCv_.notify_all();
    followerCv_.notify_all();
    // Threads started while joining are joined too.
    for (size_t i = 0;; ++i) {
        std::thread thread;
        {
            std::lock_guard lock(mutex_);
            if (i >= threads_.size()) break;
            thread = std::move(threads_[i]);
        }
        thread.join();
    }
}

int PumpScheduler::Add(Pumped& pumped) {
    std::lock_guard lock(mutex_);
    const int handle = nextHandle_++;
    Slot& slot = slots_[handle];
    slot.pumped = &pumped;
    MakeReady(handle, slot);
    return handle;
}

void PumpScheduler::Wake(int handle) {
    // A pass that queues work for itself reports its next deadline when it
    // ends; waking it again would only cost a pass.
    if (tCurrentScheduler == this && tCurrentHandle == handle) return;
    std::lock_guard lock(mutex_);
    auto it = slots_.find(handle);
    if (it == slots_.end() || it->second.removing) return;
    Slot& slot = it->second;
    switch (slot.state) {
        case State::Running:
            slot.wakeAgain = true;
            break;
        case State::Ready:
            break;
        case State::Sleeping: {
            // On the next step of the 10 ms grid, like a pump that looks every
            // 10 ms: passes woken about the same time share one wake-up.
            const int64_t now = clock_.TickMs();
            const int64_t at = OnGrid(std::max(now, slot.lastPassTick + kResolutionMs));
            if (at >= slot.deadline) break;
            if (slot.deadline != kNoPass) timeline_.erase({slot.deadline, handle});
            if (at <= now) {
                MakeReady(handle, slot);
            } else {
                Schedule(handle, slot, at);
            }
            break;
        }
    }
}

void PumpScheduler::Remove(int handle) {
    Lock lock(mutex_);
    auto it = slots_.find(handle);
    if (it == slots_.end()) return;
    Slot& slot = it->second;
    if (slot.state == State::Running) {
        slot.removing = true;
        if (tCurrentScheduler == this && tCurrentHandle == handle) return;
        doneCv_.wait(lock, [&] { return !slots_.contains(handle); });
        return;
    }
    if (slot.state == State::Sleeping && slot.deadline != kNoPass) {
        timeline_.erase({slot.deadline, handle});
    }
    if (slot.state == State::Ready) std::erase(ready_, handle);
    slots_.erase(it);
}

int PumpScheduler::ThreadCount() const {
    std::lock_guard lock(mutex_);
    return int(threads_.size());
}

void PumpScheduler::StartThread() {
    threads_.emplace_back([this] { ThreadLoop(); });
}

void PumpScheduler::MakeReady(int handle, Slot& slot) {
    slot.state = State::Ready;
    slot.deadline = kNoPass;
    ready_.push_back(handle);
    if (leaderWaiting_) leaderCv_.notify_one();
}

void PumpScheduler::Schedule(int handle, Slot& slot, int64_t tick) {
    slot.state = State::Sleeping;
    slot.deadline = kNoPass;
    if (tick == kNoPass) return;
    const int64_t deadline = OnGrid(std::max(tick, slot.lastPassTick + kResolutionMs));
    slot.deadline = deadline;
    timeline_.insert({deadline, handle});
    if (leaderWaiting_ && deadline < leaderWakeTick_) leaderCv_.notify_one();
}

void PumpScheduler::MoveDueToReady(int64_t now) {
    while (!timeline_.empty() && timeline_.begin()->first <= now) {
        const int handle = timeline_.begin()->second;
        timeline_.erase(timeline_.begin());
        Slot& slot = slots_.at(handle);
        slot.state = State::Ready;
        slot.deadline = kNoPass;
        ready_.push_back(handle);
    }
}

bool PumpScheduler::RunOneReady(Lock& lock) {
    const int handle = ready_.front();
    auto it = slots_.find(handle);
    if (it == slots_.end()) {
        ready_.pop_front();
        return true;
    }
    running_.fetch_add(1);
    if (held_.load()) {
        running_.fetch_sub(1);
        return false;
    }
    ready_.pop_front();
    // Slots stay put while their pass runs: Remove waits for it.
    Slot& slot = it->second;
    slot.state = State::Running;
    slot.wakeAgain = false;
    const int64_t start = clock_.TickMs();
    slot.lastPassTick = start;
    Pumped* pumped = slot.pumped;

    lock.unlock();
    tCurrentScheduler = this;
    tCurrentHandle = handle;
    int64_t next = kNoPass;
    try {
        next = pumped->PumpPass();
    } catch (...) {
        // A fault inside a pass never stops the pump: it goes on with its
        // next pass.
        next = start;
    }
    tCurrentScheduler = nullptr;
    running_.fetch_sub(1);
    lock.lock();

    if (slot.removing) {
        slots_.erase(handle);
        doneCv_.notify_all();
        return true;
    }
    if (slot.wakeAgain) next = std::min(next, start);
    Schedule(handle, slot, next);
    return true;
}

bool PumpScheduler::Hold(std::chrono::milliseconds wait) {
    held_.store(true);
    const int own = tCurrentScheduler == this ? 1 : 0;
    const auto until = Steady::now() + wait;
    while (running_.load() > own) {
        if (Steady::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void PumpScheduler::ThreadLoop() {
    Lock lock(mutex_);
    bool leader = false;
    uint64_t token = 0;
    while (!stopping_) {
        if (held_) {
            // Held for good: the program is about to end or start again.
            followerCv_.wait_for(lock, kFollowerLook);
            continue;
        }
        if (!leader && !hasLeader_) {
            hasLeader_ = true;
            leader = true;
            token = ++leaderToken_;
        }
        if (leader) {
            const int64_t now = clock_.TickMs();
            MoveDueToReady(now);
            if (!ready_.empty()) {
                if (ready_.size() >= kHelpBacklog && idleFollowers_ > 0) followerCv_.notify_one();
                leaderInPass_ = true;
                leaderPassSince_ = Steady::now();
                if (!RunOneReady(lock)) {
                    leaderInPass_ = false;
                    continue;
                }
                if (token != leaderToken_) {
                    leader = false;  // a follower took the lead meanwhile
                    continue;
                }
                leaderInPass_ = false;
                continue;
            }
            const int64_t wakeTick = timeline_.empty() ? kNoPass : timeline_.begin()->first;
            const int64_t sleepMs =
                wakeTick == kNoPass ? kLongestSleepMs : std::min(wakeTick - now, kLongestSleepMs);
            leaderWaiting_ = true;
            leaderWakeTick_ = wakeTick;
            leaderCv_.wait_for(lock, MachineWait(clock_, std::max<int64_t>(sleepMs, 1)));
            leaderWaiting_ = false;
            continue;
        }

        ++idleFollowers_;
        followerCv_.wait_for(lock, kFollowerLook);
        --idleFollowers_;
        if (stopping_) break;
        if (leaderInPass_ && Steady::now() - leaderPassSince_ >= kStuck) {
            // The leader is held up in a pass: lead in its place, and keep a
            // follower watching this one.
            leader = true;
            token = ++leaderToken_;
            leaderInPass_ = false;
            if (idleFollowers_ == 0 && int(threads_.size()) < maxThreads_) StartThread();
            continue;
        }
        while (!ready_.empty() && !stopping_ && RunOneReady(lock)) {
        }
    }
}

}  // namespace wz3
