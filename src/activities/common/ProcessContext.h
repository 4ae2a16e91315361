#pragma once

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace wz3 {

class GameConfig;

// What the accounts of one process share, handed to the activity groups of
// every session: the game configuration, and one object of each kind a group
// asks for (the world boss's list shared by the accounts of one game server,
// and whatever later groups share). The application makes one and keeps it
// as long as its sessions; nothing here is a global.
class ProcessContext {
  public:
    explicit ProcessContext(const GameConfig& config) : config_(config) {}
    ProcessContext(const ProcessContext&) = delete;
    ProcessContext& operator=(const ProcessContext&) = delete;

    const GameConfig& Config() const { return config_; }

    // The process's one T (default-constructed the first time any group asks
    // for it). Safe to ask from any thread; T guards its own state.
    template <typename T>
    T& Shared() {
        std::lock_guard lock(mutex_);
        std::shared_ptr<void>& slot = shared_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

  private:
    const GameConfig& config_;
    std::mutex mutex_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> shared_;
};

}  // namespace wz3
