#include "protocol/net/IoPool.h"

#include <algorithm>
#include <asio.hpp>
#include <thread>
#include <vector>

namespace wz3 {

namespace {
thread_local const IoPool* currentPool = nullptr;
}

struct IoPool::Impl {
    // The thread count as a hint: a pool of one thread then skips waking
    // other threads for every handler.
    explicit Impl(unsigned threads) : context(int(threads)) {}
    asio::io_context context;
    asio::executor_work_guard<asio::io_context::executor_type> work{asio::make_work_guard(context)};
    std::vector<std::thread> threads;
};

IoPool::IoPool(unsigned threadCount) : impl_(std::make_unique<Impl>(std::max(1u, threadCount))) {
    threadCount = std::max(1u, threadCount);
    for (unsigned i = 0; i < threadCount; ++i) {
        impl_->threads.emplace_back([this] {
            currentPool = this;
            // A handler that throws must not take the whole pool down with it.
            for (;;) {
                try {
                    impl_->context.run();
                    return;
                } catch (...) {
                }
            }
        });
    }
}

IoPool::~IoPool() {
    Stop();
}

void IoPool::Stop() {
    impl_->work.reset();
    impl_->context.stop();
    for (auto& t : impl_->threads) {
        if (t.joinable()) t.join();
    }
}

asio::io_context& IoPool::context() {
    return impl_->context;
}

bool IoPool::RunningInPool() const {
    return currentPool == this;
}

}  // namespace wz3
