#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "resources/http/CookieJar.h"

namespace wz3 {

// What a text exchange gave: the page as UTF-8 text when `ok`.
struct HttpText {
    bool ok = false;
    std::string text;
};

// What a download gave: `size` bytes at the start of the caller's buffer.
struct HttpDownload {
    bool ok = false;
    size_t size = 0;
};

// Told after every chunk of a download: the body's announced length (0 when
// the server gave none) and the bytes received so far. Runs on the thread
// that called Download.
using HttpProgress = std::function<void(uint64_t total, uint64_t received)>;

// How long the client waits; the defaults suit the real servers.
struct HttpClientOptions {
    int connectTimeoutMs = 30000;
    // An exchange that moves no byte for this long fails (checked about
    // once a second).
    int stallTimeoutMs = 30000;
    // Redirects one exchange follows.
    int maxRedirects = 10;
    // A page fetched as text may be this long at most.
    size_t maxTextBytes = size_t(32) << 20;
    // HTTP/1.1 instead of the game client's HTTP/1.0, for a server that
    // answers nothing else (a browser's remote debugging port).
    bool http11 = false;
};

// The program's HTTP/1.0 client on libcurl. It presents itself as the game's
// web client in a browser with the Flash player (the header sets below, in
// this order), keeps its own cookie jar, and follows redirects (a 3xx with
// its "Location:", or by hand any "Location:"). Certificates of https
// addresses are verified.
//
// One exchange runs at a time in the whole process: every call holds one
// process-wide lock from the first byte to the last (manual redirects
// included), whichever client object it is made on.
class HttpClient {
  public:
    // The browser's user agent (a shorter configured one is replaced by it).
    static constexpr std::string_view kDefaultUserAgent =
        "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 6.1; Trident/5.0; SLCC2; .NET CLR "
        "2.0.50727; .NET CLR 3.5.30729; .NET CLR 3.0.30729; Media Center PC 6.0; .NET4.0C; "
        ".NET4.0E)";
    static constexpr std::string_view kBrowserAccept =
        "image/jpeg, application/x-ms-application, image/gif, application/xaml+xml, "
        "image/pjpeg, application/x-ms-xbap, application/x-shockwave-flash, */*";

    // The last error texts.
    static constexpr std::string_view kEmptyUrl = "URL is Empty!";
    static constexpr std::string_view kOpenFailed = "open internet failed!";
    static constexpr std::string_view kConnectFailed = "connect failed!";
    static constexpr std::string_view kConnectCaught = "connect failed! of catch";
    static constexpr std::string_view kHeadersFailed = "additional header failed!";
    static constexpr std::string_view kRequestFailed = "request failed!";
    static constexpr std::string_view kResultError = "Result is Error!";
    // A body longer than the caller's buffer (or a text page over its limit).
    static constexpr std::string_view kTooLarge = "file too large!";

    struct Settings {
        std::string userAgent{kDefaultUserAgent};
        // Empty: the machine's own proxy configuration (the usual environment).
        std::string proxy;
        // Empty: every request names its own address as referer.
        std::string referer;
        // Appended to the built headers, one header per line.
        std::string extraHeaders;
        // libcurl's cookie store shared by the process, instead of the jar.
        bool useSystemCookies = false;
        bool ownCookies = true;
        bool autoRedirect = true;
        // Follows "Location:" by hand when autoRedirect is off.
        bool manualRedirect = true;
    };

    explicit HttpClient(HttpClientOptions options = {});
    ~HttpClient();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    Settings settings() const;
    void SetSettings(Settings settings);

    // GET with the browser header set; the body as UTF-8 text.
    HttpText GetText(std::string_view url, std::string_view cookies = {});
    // POST of a form body with the browser header set.
    HttpText PostText(std::string_view url, std::string_view body, std::string_view cookies = {});
    // GET with the download header set into `buffer`; a body that does not
    // fit fails (kTooLarge) without a byte written past it. Succeeds when
    // the whole announced length arrived.
    HttpDownload Download(std::string_view url, std::span<uint8_t> buffer,
                          const HttpProgress& progress = {});

    std::string LastError() const;
    std::vector<CookieJar::Cookie> Cookies() const;

    // Ends the exchange in progress and refuses every later one (the
    // program is ending); from any thread, without waiting.
    void Cancel();
    bool Cancelled() const { return cancelled_.load(); }

  private:
    struct Exchange;
    struct Transfer;

    // One exchange with its manual redirects; the caller holds the lock.
    bool Run(Exchange& exchange, Transfer& transfer);
    bool RunOnce(Exchange& exchange, Transfer& transfer);
    bool Fail(std::string_view error);

    const HttpClientOptions options_;
    Settings settings_;
    CookieJar jar_;
    std::string lastError_;
    std::atomic<bool> cancelled_{false};
};

}  // namespace wz3
