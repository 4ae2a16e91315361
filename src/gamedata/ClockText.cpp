/*
 * Checks and normalises a time-of-day text. Full-width colons become ':' and the text splits at
 * its first colon. Each side must hold one to four digits, with spaces allowed around them. The
 * result is zero-padded "HH:MM" or one of three messages.
 */
#include "gamedata/ClockText.h"

#include <cstdio>
#include <optional>

namespace wz3 {

namespace {

// The full-width colon, three bytes in UTF-8.
constexpr std::string_view kFullWidthColon = "：";

std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// A number of one or more decimal digits, nothing else.
std::optional<int> Digits(std::string_view text) {
    text = Trim(text);
    // At most four digits keep the value below 10000.
    if (text.empty() || text.size() > 4) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

ClockText NormalizeClockText(std::string_view input) {
    std::string text;
    for (size_t i = 0; i < input.size(); ++i) {
        if (input.substr(i).starts_with(kFullWidthColon)) {
            text += ':';
            // Skips the colon's remaining bytes; the loop's own increment passes the last one.
            i += kFullWidthColon.size() - 1;
        } else {
            text += input[i];
        }
    }
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return {false, "时间格式不对！\r\n时和分之间要用':'分隔"};
    const std::optional<int> hour = Digits(std::string_view(text).substr(0, colon));
    if (!hour || *hour > 23) return {false, "时间格式不对！\r\n小时要在1到23之间"};
    // Only the first colon splits, so "1:2:3" leaves "2:3" as the minute, which is refused.
    const std::optional<int> minute = Digits(std::string_view(text).substr(colon + 1));
    if (!minute || *minute > 59) return {false, "时间格式不对！\r\n分钟要在0到59之间"};
    char out[32];
    // An input of " 7：5 " gives "07:05".
    std::snprintf(out, sizeof out, "%02d:%02d", *hour, *minute);
    return {true, out};
}

}  // namespace wz3
