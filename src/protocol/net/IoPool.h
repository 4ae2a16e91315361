#pragma once

#include <memory>

namespace asio {
class io_context;
}

namespace wz3 {

// The few threads that run every socket of the process: the game connections
// of all sessions and the bridge to the codec peer. A connection is a chain of
// asynchronous reads on this pool, not a thread of its own.
//
// Objects that run handlers here must be destroyed before the pool.
class IoPool {
  public:
    static constexpr unsigned kDefaultThreads = 2;

    explicit IoPool(unsigned threadCount = kDefaultThreads);
    ~IoPool();

    IoPool(const IoPool&) = delete;
    IoPool& operator=(const IoPool&) = delete;

    asio::io_context& context();
    // Ends the threads (handlers not yet run stay queued, never run). The
    // context itself lives on until the pool is destroyed, so objects bound
    // to it can still be destroyed after this.
    void Stop();
    // True on one of the pool's own threads (where waiting for the pool would
    // never end).
    bool RunningInPool() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace wz3
