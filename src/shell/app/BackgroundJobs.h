#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace wz3 {

// The application's worker threads for its longer jobs (the resource check,
// the program update check, the swap of decoded game data, the decoding
// timeout), each on a thread of its own. A job whose name is still running
// is not started a second time. The destructor waits for every job.
class BackgroundJobs {
  public:
    BackgroundJobs() = default;
    ~BackgroundJobs();

    BackgroundJobs(const BackgroundJobs&) = delete;
    BackgroundJobs& operator=(const BackgroundJobs&) = delete;

    // False when a job of this name is running, or the jobs are ending
    // (nothing is started).
    bool Start(const std::string& name, std::function<void()> job);
    bool Running(const std::string& name) const;
    // Waits for every job started so far.
    void WaitAll();
    // Starts no more jobs and waits for those running.
    void Close();

  private:
    struct Job {
        std::thread thread;
        std::shared_ptr<bool> done;
    };

    mutable std::mutex mutex_;
    bool closed_ = false;
    std::map<std::string, Job> jobs_;
};

}  // namespace wz3
