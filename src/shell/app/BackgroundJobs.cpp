/*
 * Runs each named job on a thread of its own and keeps the threads in a map by name, each with a
 * done flag. The flag is shared with its thread. Start refuses a name whose job is unfinished and
 * joins a finished thread of that name. WaitAll drains the map by moving threads out and joining
 * them unlocked.
 */
#include "shell/app/BackgroundJobs.h"

#include <vector>

namespace wz3 {

BackgroundJobs::~BackgroundJobs() {
    Close();
}

void BackgroundJobs::Close() {
    {
        std::lock_guard lock(mutex_);
        // Set before waiting, so any job a running job tries to start during shutdown is refused.
        closed_ = true;
    }
    WaitAll();
}

bool BackgroundJobs::Start(const std::string& name, std::function<void()> job) {
    std::thread finished;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        auto it = jobs_.find(name);
        if (it != jobs_.end()) {
            // The flag is read under mutex_, the same lock the thread takes to set it.
            if (!*it->second.done) return false;
            // The finished thread of this name is moved out and joined only after the lock is
            // released.
            finished = std::move(it->second.thread);
            jobs_.erase(it);
        }
        // The flag is shared with the thread, so it outlives the map entry when WaitAll clears
        // jobs_ before the thread has set it.
        auto done = std::make_shared<bool>(false);
        std::thread thread([this, done, job = std::move(job)] {
            job();
            // The job itself runs unlocked; only setting the flag takes the lock.
            std::lock_guard lock(mutex_);
            *done = true;
        });
        jobs_.emplace(name, Job{std::move(thread), std::move(done)});
    }
    if (finished.joinable()) finished.join();
    return true;
}

bool BackgroundJobs::Running(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = jobs_.find(name);
    return it != jobs_.end() && !*it->second.done;
}

void BackgroundJobs::WaitAll() {
    // A job may start another one while it ends: wait until none is left.
    for (;;) {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            if (jobs_.empty()) return;
            // Clearing the map before joining lets jobs started meanwhile land in it, to be joined
            // on the next pass.
            for (auto& [name, job] : jobs_) threads.push_back(std::move(job.thread));
            jobs_.clear();
        }
        for (std::thread& thread : threads) {
            if (thread.joinable()) thread.join();
        }
    }
}

}  // namespace wz3
