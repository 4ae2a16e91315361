/*
 * Escapes control bytes in names and texts and builds each output as one whole line. It writes
 * that line with a single locked fwrite and flush, so lines from different threads never
 * interleave.
 */
#include "shell/app/ConsoleLog.h"

namespace wz3 {

std::string EscapeControlCharacters(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string escaped;
    // Only a lower bound: every escape adds bytes, and the string grows past it.
    escaped.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // U+0080..U+009F, the C1 controls, as UTF-8: C2 80..C2 9F.
        const bool c1 = byte == 0xC2 && i + 1 < text.size() &&
                        (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80;
        if (c1) {
            const auto second = static_cast<unsigned char>(text[++i]);
            escaped += "\\u00";
            escaped += kHex[second >> 4];
            escaped += kHex[second & 0xF];
        } else if (byte < 0x20 || byte == 0x7F) {
            escaped += "\\x";
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0xF];
        } else {
            escaped += char(byte);
        }
    }
    return escaped;
}

void ConsoleLog::LogLineAdded(std::string_view displayName, const std::string& line) {
    std::string text = EscapeControlCharacters(displayName);
    text.append(" ").append(EscapeControlCharacters(line)).append("\n");
    Write(text);
}

void ConsoleLog::ProgramLine(std::string_view text) {
    Write("wz3: " + EscapeControlCharacters(text) + "\n");
}

void ConsoleLog::Notice(std::string_view caption, std::string_view text) {
    // The window's boxes break their texts into lines; here they stay one.
    if (caption.empty()) {
        ProgramLine(text);
    } else {
        ProgramLine(std::string(caption) + ": " + std::string(text));
    }
}

void ConsoleLog::Write(const std::string& text) {
    std::lock_guard lock(mutex_);
    std::fwrite(text.data(), 1, text.size(), out_);
    // Flushing after every line shows it at once, even when the stream is a pipe or a file.
    std::fflush(out_);
}

}  // namespace wz3
