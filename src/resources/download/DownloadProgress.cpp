/*
 * Builds the size, percent and speed texts of a transfer and throttles them: Report stamps the
 * first tick, yields texts on the first call, then at most once per display period plus the final
 * one, and Restart clears both ticks so speed restarts.
 */
#include "resources/download/DownloadProgress.h"

#include <cstdio>

#include "protocol/Clock.h"

namespace wz3 {

namespace {

template <typename... Args>
std::string Format(const char* format, Args... args) {
    // snprintf cuts a longer text at 63 bytes and always terminates it.
    char text[64];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

}  // namespace

DownloadTexts ProgressTexts(uint64_t total, uint64_t received, int64_t elapsedMs) {
    DownloadTexts texts;
    const double totalKb = double(total) / 1024.0;
    texts.size = totalKb > 1024.0 ? Format("文件大小:%2.2fMB", totalKb / 1024.0)
                                  : Format("文件大小:%2.0fKB", totalKb);
    // A zero total shows 0% rather than dividing by zero.
    const double percent = total > 0 ? double(received) * 100.0 / double(total) : 0.0;
    texts.percent = Format("%2.0f%%", percent);
    // The text can pass 100% when more than the total arrives; the bar value stops at 100.
    texts.percentValue = percent > 100.0 ? 100 : int(percent);
    // With no elapsed time, 0.1 s is used: 2048 bytes show 20 KB/s.
    const double seconds = elapsedMs > 0 ? double(elapsedMs) / 1000.0 : 0.1;
    texts.speed = Format("下载速度:%2.0fKB/秒", double(received) / 1024.0 / seconds);
    return texts;
}

std::optional<DownloadTexts> DownloadProgress::Report(uint64_t total, uint64_t received) {
    const int64_t now = clock_.TickMs();
    if (!firstTick_) firstTick_ = now;
    const bool last = total > 0 && received >= total;
    // The final report, received reaching a nonzero total, is never held back.
    if (shownTick_ && now - *shownTick_ < kDisplayPeriodMs && !last) return std::nullopt;
    shownTick_ = now;
    return ProgressTexts(total, received, now - *firstTick_);
}

void DownloadProgress::Restart() {
    firstTick_.reset();
    shownTick_.reset();
}

}  // namespace wz3
