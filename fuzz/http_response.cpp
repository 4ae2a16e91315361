// What a web server answers the HTTP client: the response headers (cookies,
// "Location:", the charset) and the body that is converted to UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "resources/http/CookieJar.h"
#include "resources/http/HttpHeaders.h"
#include "resources/http/HttpUrl.h"
#include "resources/http/PageText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The first half as the headers, the rest as the body.
    const std::string_view headers = bytes.substr(0, size / 2);
    const std::string_view body = bytes.substr(size / 2);

    wz3::CookieJar jar;
    size_t start = 0;
    while (start < headers.size()) {
        const size_t end = headers.find('\n', start);
        jar.Take(headers.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    if (jar.Entries().size() > wz3::CookieJar::kCapacity) __builtin_trap();
    (void)jar.HeaderLine();

    const std::string target = wz3::ManualRedirectTarget(headers);
    (void)wz3::ResolveLocation("http://127.0.0.1/page?x=1", target);
    (void)wz3::SplitUrl(wz3::CompleteUrl(body));
    (void)wz3::SiteOf(body);
    (void)wz3::PageTextToUtf8(headers, std::string(body));
    return 0;
}
