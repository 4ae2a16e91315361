/*
 * Keeps a session's armed jobs in one vector behind one mutex, keyed by timer id. Arm and
 * SetDueTick change an entry in place, Disarm and Clear remove entries, and RunDue takes out due
 * entries one at a time. Each method holds the lock only for its own body. RunDue lets the lock go
 * before it calls a job, so a job may arm or disarm timers on this same list without deadlocking.
 */
#include "session/TimerList.h"

#include <algorithm>

namespace wz3 {

bool TimerList::Arm(int32_t timerId, int64_t dueTick, std::string param) {
    std::lock_guard lock(mutex_);
    // A re-arm keeps the entry's place in the list, so its order among entries due together is
    // unchanged.
    for (TIMESTRCT& entry : entries_) {
        if (entry.timerId == timerId) {
            entry.dueTick = dueTick;
            entry.param = std::move(param);
            return false;
        }
    }
    entries_.push_back({timerId, dueTick, std::move(param)});
    return true;
}

bool TimerList::Disarm(int32_t timerId) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const TIMESTRCT& e) { return e.timerId == timerId; });
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
}

void TimerList::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

void TimerList::RunDue(const std::function<int64_t()>& now,
                       const std::function<void(TIMESTRCT)>& run) {
    size_t index = 0;
    // The cap ends a pass even when jobs keep appending entries that are already due.
    for (int fired = 0; fired < kMaxFiredPerPass; ++fired) {
        TIMESTRCT entry;
        {
            std::lock_guard lock(mutex_);
            while (index < entries_.size() && entries_[index].dueTick > now()) ++index;
            if (index >= entries_.size()) return;
            entry = std::move(entries_[index]);
            entries_.erase(entries_.begin() + ptrdiff_t(index));
        }
        run(std::move(entry));
    }
}

std::optional<int64_t> TimerList::EarliestDue(int32_t ignoredId) const {
    std::lock_guard lock(mutex_);
    std::optional<int64_t> earliest;
    for (const TIMESTRCT& entry : entries_) {
        if (entry.timerId == ignoredId) continue;
        if (!earliest || entry.dueTick < *earliest) earliest = entry.dueTick;
    }
    return earliest;
}

std::optional<TIMESTRCT> TimerList::Find(int32_t timerId) const {
    std::lock_guard lock(mutex_);
    for (const TIMESTRCT& entry : entries_) {
        if (entry.timerId == timerId) return entry;
    }
    return std::nullopt;
}

bool TimerList::SetDueTick(int32_t timerId, int64_t dueTick) {
    std::lock_guard lock(mutex_);
    for (TIMESTRCT& entry : entries_) {
        if (entry.timerId == timerId) {
            entry.dueTick = dueTick;
            return true;
        }
    }
    return false;
}

std::vector<TIMESTRCT> TimerList::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

size_t TimerList::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

}  // namespace wz3
