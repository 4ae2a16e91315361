#pragma once

// Window timers stepped by hand: every page and window made with the hub's
// factory fires its timers only when the test advances the hub.

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "gui/common/WindowTimers.h"

namespace wz3::test {

class ManualTimerHub {
  public:
    class Timers final : public WindowTimers {
      public:
        Timers(ManualTimerHub& hub, Handler handler) : hub_(hub), handler_(std::move(handler)) {
            hub_.owners_.insert(this);
        }
        ~Timers() override { hub_.owners_.erase(this); }

        void SetTimer(int timerId, int intervalMs) override {
            entries_[timerId] = {hub_.now_ + intervalMs, intervalMs};
        }
        void KillTimer(int timerId) override { entries_.erase(timerId); }
        bool TimerSet(int timerId) const override { return entries_.count(timerId) != 0; }

      private:
        friend class ManualTimerHub;
        struct Entry {
            int64_t due;
            int period;
        };
        ManualTimerHub& hub_;
        Handler handler_;
        std::map<int, Entry> entries_;
    };

    WindowTimerFactory Factory() {
        return [this](WindowTimers::Handler handler) {
            return std::make_unique<Timers>(*this, std::move(handler));
        };
    }

    // Fires every timer due within the next `ms`, in time order; a periodic
    // timer fires once per period.
    void Advance(int64_t ms) {
        const int64_t end = now_ + ms;
        for (;;) {
            Timers* owner = nullptr;
            int id = 0;
            int64_t due = end + 1;
            for (Timers* timers : owners_) {
                for (const auto& [timerId, entry] : timers->entries_) {
                    if (entry.due < due) {
                        due = entry.due;
                        owner = timers;
                        id = timerId;
                    }
                }
            }
            if (!owner) break;
            now_ = due;
            Timers::Entry& entry = owner->entries_[id];
            entry.due += std::max(1, entry.period);
            owner->handler_(id);
        }
        now_ = end;
    }

    int64_t Now() const { return now_; }

  private:
    int64_t now_ = 0;
    std::set<Timers*> owners_;
};

}  // namespace wz3::test
