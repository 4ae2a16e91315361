/*
 * Address helpers for the HTTP client, built on libcurl's URL API. Parse turns a text into an
 * owned CURLU handle, Part copies one component out of it, and the public functions combine the
 * two to complete, split, reduce to a site or resolve redirect addresses. Each handle is freed by
 * UrlDeleter when its UrlHandle leaves scope, and each text libcurl returns is released with
 * curl_free once it has been copied.
 */
#include "resources/http/HttpUrl.h"

#include <curl/curl.h>

#include <memory>

namespace wz3 {

namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// Nothing is returned when libcurl reports an error or hands back no text, so an absent port or
// host reads as missing rather than as empty.
std::optional<std::string> Part(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK || !text) return std::nullopt;
    std::string value(text);
    curl_free(text);
    return value;
}

UrlHandle Parse(std::string_view url) {
    UrlHandle handle(curl_url());
    if (!handle) return nullptr;
    const std::string text(url);
    // The std::string copy gives libcurl a NUL-terminated text, which a string_view does not
    // promise.
    if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return nullptr;
    return handle;
}

}  // namespace

std::string CompleteUrl(std::string_view url) {
    if (url.starts_with("http:") || url.starts_with("https")) return std::string(url);
    return "http://" + std::string(url);
}

std::optional<UrlParts> SplitUrl(std::string_view url) {
    const UrlHandle handle = Parse(url);
    if (!handle) return std::nullopt;
    UrlParts parts;
    const auto scheme = Part(handle.get(), CURLUPART_SCHEME);
    const auto host = Part(handle.get(), CURLUPART_HOST);
    const auto port = Part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host || host->empty() || !port) return std::nullopt;
    if (*scheme != "http" && *scheme != "https") return std::nullopt;
    parts.scheme = *scheme;
    parts.host = *host;
    parts.port = unsigned(std::stoul(*port));
    parts.tls = parts.scheme == "https";
    return parts;
}

std::string SiteOf(std::string_view url) {
    const UrlHandle handle = Parse(CompleteUrl(url));
    if (!handle) return {};
    const auto host = Part(handle.get(), CURLUPART_HOST);
    if (!host || host->empty()) return {};
    const auto port = Part(handle.get(), CURLUPART_PORT);
    return "http://" + *host + (port ? ":" + *port : std::string());
}

std::string ResolveLocation(std::string_view base, std::string_view location) {
    UrlHandle handle = Parse(base);
    if (!handle) return {};
    const std::string target(location);
    if (curl_url_set(handle.get(), CURLUPART_URL, target.c_str(), 0) != CURLUE_OK) return {};
    return Part(handle.get(), CURLUPART_URL).value_or("");
}

}  // namespace wz3
