#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace wz3 {

// The events one session announces to the parts that care, each event a type
// named for what happened (SessionEvents.h). Whoever announces an event does
// not know who listens: a group subscribes in its Register and is told in the
// order it subscribed. An event nobody subscribed to does nothing.
//
// Subscriptions are made before the session's pump starts; announcements run
// on the pump or under the session's document lock, like everything else
// that touches the session.
class SessionHooks {
  public:
    // `step` takes the event, or nothing when the event carries no data.
    template <typename Event, typename Step>
    void Subscribe(Step step) {
        Hook<Event>& hook = HookOf<Event>();
        if constexpr (std::is_invocable_v<Step&, const Event&>) {
            hook.steps.emplace_back(std::move(step));
        } else {
            hook.steps.emplace_back([step = std::move(step)](const Event&) mutable { step(); });
        }
    }

    template <typename Event>
    void Announce(const Event& event = {}) const {
        const auto found = hooks_.find(std::type_index(typeid(Event)));
        if (found == hooks_.end()) return;
        for (const auto& step : static_cast<const Hook<Event>&>(*found->second).steps) step(event);
    }

    // How many parts listen to an event.
    template <typename Event>
    size_t Subscribers() const {
        const auto found = hooks_.find(std::type_index(typeid(Event)));
        return found == hooks_.end() ? 0
                                     : static_cast<const Hook<Event>&>(*found->second).steps.size();
    }

  private:
    struct AnyHook {
        virtual ~AnyHook() = default;
    };
    template <typename Event>
    struct Hook final : AnyHook {
        std::vector<std::function<void(const Event&)>> steps;
    };

    template <typename Event>
    Hook<Event>& HookOf() {
        std::unique_ptr<AnyHook>& slot = hooks_[std::type_index(typeid(Event))];
        if (!slot) slot = std::make_unique<Hook<Event>>();
        return static_cast<Hook<Event>&>(*slot);
    }

    std::unordered_map<std::type_index, std::unique_ptr<AnyHook>> hooks_;
};

}  // namespace wz3
