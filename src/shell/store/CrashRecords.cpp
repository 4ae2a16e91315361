/*
 * Turns account login states into the text of err.o and back. Formatting keeps only states above
 * 1, writing one "index:state" line each. Reading splits the text into lines, then splits each
 * line at its first colon into two leniently read numbers.
 */
#include "shell/store/CrashRecords.h"

#include "protocol/AtomicFile.h"

#include <cctype>
#include <climits>
#include <cstdint>

namespace wz3 {

namespace {

// Leading blanks, an optional sign, then digits; stops at anything else and
// saturates instead of overflowing.
int LeadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping at INT_MAX + 1 rather than INT_MAX lets "-2147483648" come out as INT_MIN, while
        // "99999999999" caps and is then clamped to INT_MAX below; no digits at all give 0.
        if (value > int64_t(INT_MAX) + 1) value = int64_t(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return int(value);
}

}  // namespace

std::string FormatCrashRecords(const std::vector<CrashRecord>& accounts) {
    std::string text;
    for (const CrashRecord& account : accounts) {
        if (account.loginState <= 1) continue;
        // Example: index 3 in state 2 gives "3:2\r\n"; an empty list gives empty text.
        text += std::to_string(account.index) + ":" + std::to_string(account.loginState) + "\r\n";
    }
    return text;
}

std::string WriteCrashRecords(const std::filesystem::path& dataDir,
                              const std::vector<CrashRecord>& accounts) {
    return WriteFileAtomically(dataDir / "err.o", FormatCrashRecords(accounts),
                               {.ownerOnly = true});
}

std::optional<CrashRecord> ParseCrashRecord(std::string_view line) {
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    // Only the first colon splits, so "3:2:9" reads as index 3 and state 2, and "abc:" as 0 and 0.
    return CrashRecord{LeadingNumber(line.substr(0, colon)), LeadingNumber(line.substr(colon + 1))};
}

std::vector<std::string> SplitCrashRecordLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Only one CR before the LF is dropped. A final LF adds no empty line, because the loop
        // ends once the text is used up, while "a\r\n\r\nb" gives "a", "", "b".
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace wz3
