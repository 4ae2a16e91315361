#pragma once

#include <json/value.h>

#include <mutex>

namespace wz3::sim {

// What every simulated evening event of a game server has: the force the
// control port sets (for the events to come too, through ServerEvents) and
// the one lock that guards the event's state. A derived event keeps the rest
// of its state under `mutex_` as well.
template <typename EventForce>
class ForcedEvent {
  public:
    void SetForce(EventForce force) {
        std::lock_guard lock(mutex_);
        force_ = force;
    }
    EventForce Force() const {
        std::lock_guard lock(mutex_);
        return force_;
    }

  protected:
    mutable std::mutex mutex_;
    EventForce force_;
};

// An event that writes down what the real accounts did as it happens, for
// the tests and the control port to compare with the clients' logs.
template <typename EventForce>
class RecordedEvent : public ForcedEvent<EventForce> {
  public:
    Json::Value Record() const {
        std::lock_guard lock(this->mutex_);
        return record_;
    }

  protected:
    Json::Value record_{Json::objectValue};
};

}  // namespace wz3::sim
