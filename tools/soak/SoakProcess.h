#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace wz3::soak {

// A program the soak runs, its standard output and error appended to a file
// of its own (a client restarted in place after a crash keeps writing there).
class SoakProcess {
  public:
    SoakProcess() = default;
    ~SoakProcess();
    SoakProcess(const SoakProcess&) = delete;
    SoakProcess& operator=(const SoakProcess&) = delete;

    // Starts argv[0] with the rest as arguments; empty text on success.
    std::string Start(const std::vector<std::string>& argv, const std::filesystem::path& output);
    pid_t pid() const { return pid_; }
    bool Running();
    bool Signal(int signal) const;
    // Its exit status (128 + signal) once ended within the time.
    std::optional<int> Wait(int timeoutMs);
    // SIGTERM, SIGKILL after `graceMs`.
    void Stop(int graceMs);

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// The lines of `file` from byte `offset` on (whole lines only); `offset`
// moves past them.
std::vector<std::string> NewLines(const std::filesystem::path& file, uintmax_t& offset);

// The children of `parent` whose program name is `name`.
std::vector<pid_t> ChildrenNamed(pid_t parent, const std::string& name);

}  // namespace wz3::soak
