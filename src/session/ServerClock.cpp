/*
 * Keeps the server time as a pair, the last reported ms and the local tick at that report, and
 * derives every reading from the ticks elapsed since then. Sync replaces the pair under the mutex,
 * and each reader takes the tick first and then the pair under the same lock. Seconds, local time,
 * seconds of the day and formatted text all derive from ServerNowSec, and a failed calendar
 * conversion becomes question marks through UnconvertedText. ParseClockTime reads a clock text on
 * its own, without the clock.
 */
#include "session/ServerClock.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "protocol/CommandCode.h"

namespace wz3 {

namespace {

// The format with every conversion shown as question marks, "%Y" as four:
// a log line keeps its shape when the server time cannot be converted.
std::string UnconvertedText(std::string_view format) {
    std::string text;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            text += format[i];
            continue;
        }
        const char conversion = format[++i];
        if (conversion == '%') {
            text += '%';
        } else {
            text += conversion == 'Y' ? "????" : "??";
        }
    }
    return text;
}

}  // namespace

// Integer division drops the PC clock's milliseconds, so a wall reading of 12345 ms starts the
// clock at 12000.
ServerClock::ServerClock(const Clock& clock)
    : clock_(clock),
      serverMsAtSync_(double(clock.WallMs() / 1000) * 1000.0),
      syncTick_(double(clock.TickMs())) {}

bool ServerClock::Sync(double serverMs) {
    // Also false for NaN.
    if (!(serverMs >= kEarliestServerMs && serverMs <= kLatestServerMs)) return false;
    // The tick is read before locking, so the lock covers only the two stores.
    const double tick = double(clock_.TickMs());
    std::lock_guard lock(mutex_);
    serverMsAtSync_ = serverMs;
    syncTick_ = tick;
    return true;
}

double ServerClock::ServerNowMs() const {
    const double tick = double(clock_.TickMs());
    std::lock_guard lock(mutex_);
    // Synced to 5000 at tick 200 and read at tick 450, this gives 5250.
    return tick - syncTick_ + serverMsAtSync_;
}

int64_t ServerClock::ServerNowSec() const {
    const double seconds = ServerNowMs() / 1000.0;
    // NaN or infinity reads as second 0.
    if (!std::isfinite(seconds)) return 0;
    // A double beyond the int64 range does not convert: clamp first.
    constexpr double kLimit = 9.2e18;
    return int64_t(std::clamp(seconds, -kLimit, kLimit));
}

std::tm ServerClock::ServerLocalTime() const {
    return clock_.LocalTime(std::time_t(ServerNowSec()));
}

int ServerClock::ServerSecondsOfDay() const {
    const std::tm local = ServerLocalTime();
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

std::string ServerClock::Format(const char* format) const {
    const std::tm local = ServerLocalTime();
    // ServerLocalTime marks a failed conversion with negative fields, so the hour alone detects
    // it.
    if (local.tm_hour < 0) return UnconvertedText(format);
    char text[128];
    // strftime returns 0 when the text does not fit in 128 bytes, and that yields an empty string.
    const size_t n = std::strftime(text, sizeof text, format, &local);
    return std::string(text, n);
}

int64_t ServerClock::MsToNextSecond() const {
    const double ms = ServerNowMs();
    const double next = (std::floor(ms / 1000.0) + 1.0) * 1000.0;
    // At ms 1234.5, next is 2000 and the result is 766; at exactly 2000 the result is 1000. The
    // floor of 1 means the result is never 0 or negative.
    return std::max<int64_t>(1, int64_t(std::ceil(next - ms)));
}

int ParseClockTime(std::string_view text) {
    const size_t first = text.find(':');
    if (first == std::string_view::npos) return -1;
    const int64_t hours = LenientDecimal(text.substr(0, first));
    std::string_view rest = text.substr(first + 1);
    const size_t second = rest.find(':');
    int64_t seconds = 0;
    if (second == std::string_view::npos) {
        // Two parts are read as hours and minutes: "07:30" gives 7 * 3600 + 30 * 60 = 27000.
        seconds = hours * 3600 + int64_t(LenientDecimal(rest)) * 60;
    } else {
        // "07:30:15" gives 27015, with the third part added as plain seconds.
        seconds = hours * 3600 + int64_t(LenientDecimal(rest.substr(0, second))) * 60 +
                  LenientDecimal(rest.substr(second + 1));
    }
    // Absurd numbers stay absurd but within range.
    return int(std::clamp<int64_t>(seconds, INT32_MIN, INT32_MAX));
}

}  // namespace wz3
