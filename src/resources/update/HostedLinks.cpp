/*
 * Scrapes a file-hosting service. The share page names a frame, the frame page holds a token, and
 * posting that token back to the frame returns a page whose quoted addresses are the download
 * links. Each step is a function of one page's text. ResolveHostedLinks chains the steps through
 * HttpClient and returns with `ok` unset at the first page that fails to load or to yield its
 * part.
 */
#include "resources/update/HostedLinks.h"

#include "resources/TextMarkers.h"
#include "resources/http/HttpClient.h"
#include "resources/http/HttpUrl.h"

namespace wz3 {

std::optional<std::string> HostedFrameAddress(std::string_view sharePage) {
    const size_t frame = sharePage.find("<iframe name=\"frxcx\"");
    if (frame == std::string_view::npos) return std::nullopt;
    const size_t tag = sharePage.find("<iframe name=", frame);
    if (tag == std::string_view::npos) return std::nullopt;
    const std::optional<std::string_view> src = TextBetween(sharePage, "src=\"", "\"", tag);
    if (!src || src->empty()) return std::nullopt;
    return std::string(*src);
}

std::optional<std::string> HostedFrameToken(std::string_view framePage) {
    const size_t field = framePage.find("name=\"Yz3\"");
    if (field == std::string_view::npos) return std::nullopt;
    const size_t quote = framePage.find('\'', field);
    // The `+ 2` check keeps `start` within the text, so the substr below cannot begin past its
    // end.
    if (quote == std::string_view::npos || quote + 2 > framePage.size()) return std::nullopt;
    const size_t start = quote + 2;
    const size_t end = framePage.find('_', start);
    if (end == std::string_view::npos || end == start) return std::nullopt;
    // For `name="Yz3" value='a123_b'` the token is "123", because the one character after the
    // quote is skipped.
    return std::string(framePage.substr(start, end - start));
}

std::string QuotedLinkAround(std::string_view text, std::string_view needle) {
    const size_t at = text.find(needle);
    if (at == std::string_view::npos) return {};
    const size_t open = text.rfind('"', at);
    const size_t close = text.find('"', at + needle.size());
    if (open == std::string_view::npos || close == std::string_view::npos) return {};
    return std::string(text.substr(open + 1, close - open - 1));
}

HostedLinks ResolveHostedLinks(HttpClient& http, std::string_view pageUrl, std::string_view base) {
    HostedLinks links;
    const HttpText share = http.GetText(pageUrl);
    if (!share.ok) return links;
    const std::optional<std::string> frame = HostedFrameAddress(share.text);
    if (!frame) return links;
    std::string root(base);
    // The trailing slash makes a relative frame address resolve under `base` rather than replace
    // its last path segment. CompleteUrl gives the base a scheme that libcurl will parse.
    if (!root.ends_with('/')) root += '/';
    const std::string frameUrl = ResolveLocation(CompleteUrl(root), *frame);
    if (frameUrl.empty()) return links;
    const HttpText framePage = http.GetText(frameUrl);
    if (!framePage.ok) return links;
    const std::optional<std::string> token = HostedFrameToken(framePage.text);
    if (!token) return links;
    const HttpText answer = http.PostText(frameUrl, "Yz0=dq&Yz1=" + *token + "&Yz2=&Yz3=&Yz4=");
    if (!answer.ok) return links;
    links.ok = true;
    links.exeLink = QuotedLinkAround(answer.text, "/wz3.exe");
    links.objLink = QuotedLinkAround(answer.text, "/obj.o");
    links.dataLink = QuotedLinkAround(answer.text, "/local.o");
    return links;
}

}  // namespace wz3
