#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace wz3::sim {

// The files the web side hands out, by what they are.
enum class FileKind { MainMovie, GameData, Program, CodecPeer };

// How a download goes wrong on purpose.
enum class FaultMode {
    Error,  // the server answers 500
    Cut,    // the body ends halfway, shorter than its announced length
    Stall,  // half the body, then nothing until the client gives up
};

std::optional<FileKind> FileKindFromText(const std::string& text);
std::optional<FaultMode> FaultModeFromText(const std::string& text);

// Downloads that are to fail, by kind, first come first served; and the
// stalled ones waiting, released when the server stops.
class DownloadFaults {
  public:
    static constexpr int kLongestStallSeconds = 120;

    // The next `count` downloads of `kind` (of any kind when nothing) fail.
    void Add(std::optional<FileKind> kind, FaultMode mode, int count);
    void Clear();
    // Answers `response` with `bytes`, or with the fault the next download
    // of `kind` is due for.
    void Serve(FileKind kind, std::shared_ptr<const std::vector<uint8_t>> bytes,
               const std::string& contentType, httplib::Response& response);
    // Ends every stall (the server stops).
    void ReleaseStalls();

  private:
    std::optional<FaultMode> Take(FileKind kind);

    std::mutex mutex_;
    std::condition_variable released_;
    bool releasing_ = false;
    std::map<std::optional<FileKind>, std::deque<FaultMode>> due_;
};

}  // namespace wz3::sim
