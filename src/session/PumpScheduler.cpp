#include "session/PumpScheduler.h"

#include <algorithm>

namespace wz3 {

namespace {

// Due passes that wait this long for a worker get a new one.
constexpr auto kStall = std::chrono::milliseconds(20);
// The deadline thread looks again at least this often (a wall-clock bound on
// a sleep that a hand-stepped clock could otherwise make endless).
constexpr int64_t kLongestSleepMs = 60 * 60 * 1000;

// The pass running on this thread, so that Remove from inside it does not
// wait for itself and Wake from inside it is a no-op.
thread_local const void* tCurrentScheduler = nullptr;
thread_local int tCurrentHandle = 0;

}  // namespace

PumpScheduler::PumpScheduler(Clock& clock, int minWorkers, int maxWorkers)
    : clock_(clock),
      minWorkers_(std::max(1, minWorkers)),
      maxWorkers_(std::max(std::max(1, minWorkers), maxWorkers)) {
    clockSubscription_ = clock_.Subscribe([this] {
        std::lock_guard lock(mutex_);
        timerCv_.notify_one();
    });
    std::lock_guard lock(mutex_);
    for (int i = 0; i < minWorkers_; ++i) StartWorker();
    timerThread_ = std::thread([this] { TimerLoop(); });
}

PumpScheduler::~PumpScheduler() {
    clock_.Unsubscribe(clockSubscription_);
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    timerCv_.notify_all();
    workCv_.notify_all();
    timerThread_.join();
    for (std::thread& worker : threads_) worker.join();
}

int PumpScheduler::Add(Pumped& pumped) {
    std::lock_guard lock(mutex_);
    const int handle = nextHandle_++;
    Slot& slot = slots_[handle];
    slot.pumped = &pumped;
    Schedule(handle, slot, clock_.TickMs());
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
        case State::Sleeping:
            if (slot.deadline != kNoPass) timeline_.erase({slot.deadline, handle});
            Schedule(handle, slot, clock_.TickMs());
            break;
    }
}

void PumpScheduler::Remove(int handle) {
    std::unique_lock lock(mutex_);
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

int PumpScheduler::WorkerCount() const {
    std::lock_guard lock(mutex_);
    return workers_;
}

void PumpScheduler::StartWorker() {
    ++workers_;
    threads_.emplace_back([this] { WorkerLoop(); });
}

void PumpScheduler::Schedule(int handle, Slot& slot, int64_t deadline) {
    slot.state = State::Sleeping;
    slot.deadline = kNoPass;
    if (deadline == kNoPass) return;
    deadline = std::max(deadline, slot.lastPassTick + kResolutionMs);
    if (deadline <= clock_.TickMs()) {
        slot.state = State::Ready;
        if (ready_.empty()) readySince_ = Steady::now();
        ready_.push_back(handle);
        // An idle worker takes it; with none idle the deadline thread watches
        // for a stall.
        if (idleWorkers_ > 0) {
            workCv_.notify_one();
        } else {
            timerCv_.notify_one();
        }
        return;
    }
    slot.deadline = deadline;
    const bool earliest = timeline_.empty() || deadline < timeline_.begin()->first;
    timeline_.insert({deadline, handle});
    if (earliest) timerCv_.notify_one();
}

void PumpScheduler::MoveDueToReady(int64_t now) {
    while (!timeline_.empty() && timeline_.begin()->first <= now) {
        const int handle = timeline_.begin()->second;
        timeline_.erase(timeline_.begin());
        Slot& slot = slots_.at(handle);
        slot.state = State::Ready;
        slot.deadline = kNoPass;
        if (ready_.empty()) readySince_ = Steady::now();
        ready_.push_back(handle);
    }
}

void PumpScheduler::TimerLoop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const int64_t now = clock_.TickMs();
        MoveDueToReady(now);
        int64_t sleepMs = kLongestSleepMs;
        if (!ready_.empty()) {
            if (idleWorkers_ > 0) {
                workCv_.notify_one();
            } else if (Steady::now() - readySince_ >= kStall && workers_ < maxWorkers_) {
                StartWorker();
                readySince_ = Steady::now();
            }
            sleepMs = kStall.count();
        }
        if (!timeline_.empty()) sleepMs = std::min(sleepMs, timeline_.begin()->first - now);
        timerCv_.wait_for(lock, std::chrono::milliseconds(std::max<int64_t>(sleepMs, 1)));
    }
}

void PumpScheduler::WorkerLoop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (ready_.empty()) {
            ++idleWorkers_;
            workCv_.wait(lock, [&] { return stopping_ || !ready_.empty(); });
            --idleWorkers_;
            continue;
        }
        const int handle = ready_.front();
        ready_.pop_front();
        readySince_ = Steady::now();
        auto it = slots_.find(handle);
        if (it == slots_.end()) continue;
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
        lock.lock();

        if (slot.removing) {
            slots_.erase(handle);
            doneCv_.notify_all();
            continue;
        }
        if (slot.wakeAgain) next = std::min(next, start);
        Schedule(handle, slot, next);
    }
    --workers_;
}

}  // namespace wz3
