#pragma once

#include <functional>
#include <memory>

namespace wz3 {

// A window's timers as the pages and the main window use them: SetTimer(id,
// ms) calls the handler with the id every `ms` until KillTimer(id); setting an
// id again restarts it with the new period. Ids above 1000 are the buttons
// that disabled themselves. Tests step these timers by hand.
class WindowTimers {
  public:
    using Handler = std::function<void(int timerId)>;

    virtual ~WindowTimers() = default;
    virtual void SetTimer(int timerId, int intervalMs) = 0;
    virtual void KillTimer(int timerId) = 0;
    virtual bool TimerSet(int timerId) const = 0;
};

// Makes the timers of one window, calling `handler` when one fires.
using WindowTimerFactory = std::function<std::unique_ptr<WindowTimers>(WindowTimers::Handler)>;

// Timers on the window thread's event loop.
std::unique_ptr<WindowTimers> MakeQtWindowTimers(WindowTimers::Handler handler);

}  // namespace wz3
