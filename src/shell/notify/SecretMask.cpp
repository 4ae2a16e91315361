/*
 * Hides secrets in text meant for the log: MaskedUrl keeps only the scheme and host of an address,
 * and MaskSecrets replaces given secret strings wherever they appear.
 */
#include "shell/notify/SecretMask.h"

#include <algorithm>

namespace wz3 {

std::string MaskedUrl(std::string_view url) {
    const size_t scheme = url.find("://");
    const size_t hostStart = scheme == std::string_view::npos ? 0 : scheme + 3;
    size_t hostEnd = url.find_first_of("/?#", hostStart);
    if (hostEnd == std::string_view::npos) hostEnd = url.size();
    std::string_view host = url.substr(hostStart, hostEnd - hostStart);
    // "user:password@host": the part before the last '@' is a secret.
    if (const size_t at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
    std::string masked(url.substr(0, hostStart));
    masked += host;
    if (hostEnd < url.size()) masked += "/…";
    return masked;
}

std::string MaskSecrets(std::string text, const std::vector<std::string>& secrets) {
    std::vector<std::string> ordered;
    for (const std::string& secret : secrets)
        if (!secret.empty()) ordered.push_back(secret);
    // The longest first: a URL that holds a shorter secret goes whole.
    std::sort(ordered.begin(), ordered.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& secret : ordered) {
        // The search resumes past the inserted "***", so a replacement is never matched again.
        for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
            text.replace(at, secret.size(), "***");
    }
    return text;
}

}  // namespace wz3
