#pragma once

#include <filesystem>
#include <string>

namespace wz3 {

// One running program per data folder: two copies saving the same data.o
// would overwrite each other's accounts. The lock is a file in the data
// folder held with an advisory lock for as long as this object lives; the
// system releases it when the process ends in any way.
class InstanceLock {
  public:
    static constexpr const char* kFileName = "wz3.lock";

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Empty text when the lock is held now; otherwise why not (another copy
    // runs with this folder, or the folder cannot be used).
    std::string Acquire(const std::filesystem::path& dataDir);
    bool Held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

}  // namespace wz3
