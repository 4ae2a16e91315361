/*
 * Keeps one timer entry per id in a map under one mutex, each holding an absolute due tick taken
 * from the injected clock. Arm stamps that tick and then calls the wake handler. RunDue takes the
 * earliest due entry, reschedules or drops it while locked, and runs its job unlocked. NextDue
 * gives the loop the earliest tick to sleep until.
 */
#include "shell/app/AppTimers.h"

#include <algorithm>

#include "protocol/Clock.h"

namespace wz3 {

void AppTimers::Arm(int id, int64_t delayMs, int64_t periodMs) {
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        // A negative delay is clamped to 0, so the entry is due at once: at tick 1000 a delay of
        // -5 gives due tick 1000. Assigning through the map replaces an armed id.
        entries_[id] = Entry{clock_.TickMs() + std::max<int64_t>(delayMs, 0), periodMs};
        // The handler is copied under the lock and called after it is released; a handler that
        // arms or reads timers would otherwise block on the non-recursive mutex.
        wake = wake_;
    }
    if (wake) wake();
}

void AppTimers::Kill(int id) {
    std::lock_guard lock(mutex_);
    entries_.erase(id);
}

bool AppTimers::Armed(int id) const {
    std::lock_guard lock(mutex_);
    return entries_.contains(id);
}

void AppTimers::RunDue(const std::function<void(int id)>& job) {
    // The map is scanned again after every job, because the job may have armed or killed entries;
    // the loop ends only when no entry is due.
    for (;;) {
        int id = 0;
        {
            std::lock_guard lock(mutex_);
            const int64_t now = clock_.TickMs();
            auto due = entries_.end();
            for (auto it = entries_.begin(); it != entries_.end(); ++it) {
                if (it->second.dueTick > now) continue;
                // With the strict comparison, entries due on the same tick run in map order,
                // lowest id first.
                if (due == entries_.end() || it->second.dueTick < due->second.dueTick) due = it;
            }
            if (due == entries_.end()) return;
            id = due->first;
            if (due->second.periodMs > 0) {
                // The next due tick counts from now, not from the old due tick, so late periods
                // are not caught up: due 1000, run at 1300, period 500 gives 1800.
                due->second.dueTick = now + due->second.periodMs;
            } else {
                entries_.erase(due);
            }
        }
        job(id);
    }
}

std::optional<int64_t> AppTimers::NextDue() const {
    std::lock_guard lock(mutex_);
    std::optional<int64_t> next;
    for (const auto& [id, entry] : entries_) {
        // Entries already due count too, so the result may be a tick in the past.
        if (!next || entry.dueTick < *next) next = entry.dueTick;
    }
    return next;
}

void AppTimers::SetWakeHandler(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
}

}  // namespace wz3
