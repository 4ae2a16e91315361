#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "protocol/Clock.h"

namespace wz3::sim {

// One evening event per game server, made on first use, and the force every
// one of them plays with (set from the control port, for those to come too).
template <typename Event, typename EventForce>
class ServerEvents {
  public:
    explicit ServerEvents(const Clock& zone) : zone_(zone) {}

    Event& Of(const std::string& server) {
        std::lock_guard lock(mutex_);
        std::unique_ptr<Event>& event = events_[server];
        if (!event) {
            event = std::make_unique<Event>(zone_);
            event->SetForce(force_);
        }
        return *event;
    }
    void SetForce(EventForce force) {
        std::lock_guard lock(mutex_);
        force_ = force;
        for (auto& [server, event] : events_) event->SetForce(force);
    }
    EventForce Force() const {
        std::lock_guard lock(mutex_);
        return force_;
    }

  private:
    const Clock& zone_;
    mutable std::mutex mutex_;
    EventForce force_;
    std::map<std::string, std::unique_ptr<Event>> events_;
};

}  // namespace wz3::sim
