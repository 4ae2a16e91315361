#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace wz3 {

class Clock;

// What the download dialog shows of a transfer.
struct DownloadTexts {
    std::string size;      // "文件大小:%2.0fKB", above 1024 KB "文件大小:%2.2fMB"
    std::string percent;   // "%2.0f%%" of received over total
    std::string speed;     // "下载速度:%2.0fKB/秒"
    int percentValue = 0;  // 0..100, for a progress bar
};

// The texts for `received` of `total` bytes, `elapsedMs` after the first
// report (a tenth of a second when none has passed yet).
DownloadTexts ProgressTexts(uint64_t total, uint64_t received, int64_t elapsedMs);

// The dialog's display timer: of the transfer's reports, the first, then one
// a second at most, and the last (the whole file) are shown.
class DownloadProgress {
  public:
    static constexpr int64_t kDisplayPeriodMs = 1000;

    explicit DownloadProgress(const Clock& clock) : clock_(clock) {}

    // The texts to show now, or nothing when the display is not due.
    std::optional<DownloadTexts> Report(uint64_t total, uint64_t received);
    // A new attempt starts its speed from scratch.
    void Restart();

  private:
    const Clock& clock_;
    std::optional<int64_t> firstTick_;
    std::optional<int64_t> shownTick_;
};

}  // namespace wz3
