/*
 * Two string helpers: one turns an outside name into a single path component, the other masks each
 * occurrence of a long secret.
 */
#include "session/SafeFileName.h"

namespace wz3 {

std::string SafeFileName(std::string_view name) {
    std::string safe(name);
    for (char& c : safe) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f) c = '_';
    }
    if (safe == "." || safe == "..") safe = "_";
    return safe;
}

std::string RedactSecret(std::string text, std::string_view secret) {
    constexpr size_t kShortest = 8;
    if (secret.size() < kShortest) return text;
    // The search resumes at at + 3, just past the inserted "***", so the mask itself is never
    // searched again.
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3)) {
        text.replace(at, secret.size(), "***");
    }
    return text;
}

}  // namespace wz3
