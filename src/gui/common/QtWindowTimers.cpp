/*
 * Backs a window's numbered timers with one QTimer per id, which calls the shared handler with
 * that id on each timeout.
 */
#include <QTimer>

#include <map>
#include <memory>

#include "gui/common/WindowTimers.h"

namespace wz3 {

namespace {

class QtWindowTimers final : public WindowTimers {
  public:
    explicit QtWindowTimers(Handler handler) : handler_(std::move(handler)) {}

    void SetTimer(int timerId, int intervalMs) override {
        // The map entry is made on first use, and each id keeps one QTimer for the object's
        // lifetime.
        std::unique_ptr<QTimer>& timer = timers_[timerId];
        if (!timer) {
            timer = std::make_unique<QTimer>();
            // The connection is made only when the timer is created, so setting an id again does
            // not make the handler fire twice.
            QObject::connect(timer.get(), &QTimer::timeout, [this, timerId] { handler_(timerId); });
        }
        // Calling start on a running timer restarts it, which is how a new period takes effect.
        timer->start(intervalMs);
    }
    void KillTimer(int timerId) override {
        auto found = timers_.find(timerId);
        // A stopped timer stays in the map for the next SetTimer. An id that was never set is
        // ignored.
        if (found != timers_.end()) found->second->stop();
    }
    bool TimerSet(int timerId) const override {
        auto found = timers_.find(timerId);
        return found != timers_.end() && found->second->isActive();
    }

  private:
    Handler handler_;
    std::map<int, std::unique_ptr<QTimer>> timers_;
};

}  // namespace

std::unique_ptr<WindowTimers> MakeQtWindowTimers(WindowTimers::Handler handler) {
    return std::make_unique<QtWindowTimers>(std::move(handler));
}

}  // namespace wz3
