#include "resources/http/HttpClient.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "resources/http/HttpHeaders.h"
#include "resources/http/HttpUrl.h"
#include "resources/http/PageText.h"

namespace wz3 {

namespace {

// Every exchange of the process holds this from its first byte to its last.
std::mutex& ExchangeLock() {
    static std::mutex lock;
    return lock;
}

// libcurl's cookie store for "system cookies", shared by every handle. The
// exchange lock keeps two handles from using it at once.
CURLSH* SystemCookies() {
    static CURLSH* const share = [] {
        CURLSH* s = curl_share_init();
        if (s) curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        return s;
    }();
    return share;
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool StatusIsSuccess(long status) {
    return status < 400 || status == 401;
}

// The last error of an exchange that libcurl ended: no connection made is a
// failed connect, anything later a failed request.
std::string_view CurlErrorText(CURLcode result, CURL* handle) {
    switch (result) {
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
            return HttpClient::kConnectFailed;
        case CURLE_OPERATION_TIMEDOUT: {
            curl_off_t connected = 0;
            curl_easy_getinfo(handle, CURLINFO_CONNECT_TIME_T, &connected);
            return connected > 0 ? HttpClient::kRequestFailed : HttpClient::kConnectFailed;
        }
        default:
            return HttpClient::kRequestFailed;
    }
}

}  // namespace

enum class ExchangeKind { Get, Post, Download };

struct HttpClient::Exchange {
    ExchangeKind kind = ExchangeKind::Get;
    std::string url;
    std::string_view body;
    std::string_view cookies;
    std::span<uint8_t> buffer;
    const HttpProgress* progress = nullptr;
};

// What one response brought; the next response of a redirect chain starts it
// afresh.
struct HttpClient::Transfer {
    ~Transfer() {
        if (handle) curl_easy_cleanup(handle);
    }

    HttpClient* client = nullptr;
    const Exchange* exchange = nullptr;
    // The handle of the last response, kept for its status and length.
    CURL* handle = nullptr;
    bool takeCookies = false;
    bool autoRedirect = false;
    bool manualRedirect = false;
    size_t maxText = 0;

    std::string headers;
    long status = 0;
    // Where the response sends the client when it is followed; the body of
    // such a response goes nowhere.
    bool followed = false;
    std::string location;
    std::string text;
    size_t received = 0;
    bool tooLarge = false;

    std::chrono::milliseconds stallTime{0};
    std::chrono::steady_clock::time_point lastMoved;
    curl_off_t lastDown = 0;
    curl_off_t lastUp = 0;

    void StartResponse() {
        headers.clear();
        status = 0;
        followed = false;
        location.clear();
        text.clear();
        received = 0;
    }

    uint64_t Total() const {
        curl_off_t length = -1;
        curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        return length > 0 ? uint64_t(length) : 0;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
        auto& t = *static_cast<Transfer*>(self);
        const std::string_view line(data, size * count);
        if (line.starts_with("HTTP/")) {
            t.StartResponse();
            const size_t blank = line.find(' ');
            if (blank != std::string_view::npos) t.status = std::atol(line.data() + blank + 1);
        }
        t.headers.append(line);
        if (t.takeCookies && FindNoCase(line, "Set-Cookie:") == 0)
            t.client->jar_.Take(Trim(line.substr(std::strlen("Set-Cookie:"))));
        if (Trim(line).empty()) t.HeadersComplete();
        return line.size();
    }

    // Redirects are followed here rather than inside libcurl, so that every
    // hop carries the whole header set in its order, its own Host and the
    // cookies the previous hops set. Automatic redirects follow a 3xx status
    // with a "Location:"; by hand, any "Location:" is followed.
    void HeadersComplete() {
        const std::string target = ManualRedirectTarget(headers);
        if (target.empty()) return;
        followed = manualRedirect || (autoRedirect && status >= 300 && status < 400);
        if (followed) location = target;
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* self) {
        auto& t = *static_cast<Transfer*>(self);
        const size_t n = size * count;
        if (t.followed) return n;
        if (t.exchange->kind != ExchangeKind::Download) {
            if (t.text.size() + n > t.maxText) {
                t.tooLarge = true;
                return 0;
            }
            t.text.append(data, n);
            return n;
        }
        const std::span<uint8_t> buffer = t.exchange->buffer;
        if (n > buffer.size() - t.received) {
            t.tooLarge = true;
            return 0;
        }
        std::memcpy(buffer.data() + t.received, data, n);
        t.received += n;
        if (*t.exchange->progress) (*t.exchange->progress)(t.Total(), t.received);
        return n;
    }

    // libcurl asks at least once a second: the exchange ends when the
    // program is ending or when no byte has moved for the stall time.
    static int OnProgress(void* self, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
        auto& t = *static_cast<Transfer*>(self);
        if (t.client->cancelled_.load()) return 1;
        const auto now = std::chrono::steady_clock::now();
        if (down != t.lastDown || up != t.lastUp) {
            t.lastDown = down;
            t.lastUp = up;
            t.lastMoved = now;
        }
        return now - t.lastMoved > t.stallTime ? 1 : 0;
    }
};

HttpClient::HttpClient(HttpClientOptions options) : options_(options) {
    InitCurlOnce();
}

HttpClient::~HttpClient() = default;

HttpClient::Settings HttpClient::settings() const {
    std::lock_guard lock(ExchangeLock());
    return settings_;
}

void HttpClient::SetSettings(Settings settings) {
    std::lock_guard lock(ExchangeLock());
    settings_ = std::move(settings);
    // A configured user agent too short to be one is replaced.
    if (settings_.userAgent.size() < 6) settings_.userAgent = kDefaultUserAgent;
}

std::string HttpClient::LastError() const {
    std::lock_guard lock(ExchangeLock());
    return lastError_;
}

std::vector<CookieJar::Cookie> HttpClient::Cookies() const {
    std::lock_guard lock(ExchangeLock());
    return jar_.Entries();
}

void HttpClient::Cancel() {
    cancelled_ = true;
}

bool HttpClient::Fail(std::string_view error) {
    lastError_ = error;
    return false;
}

HttpText HttpClient::GetText(std::string_view url, std::string_view cookies) {
    std::lock_guard lock(ExchangeLock());
    Exchange exchange{ExchangeKind::Get, std::string(url), {}, cookies, {}, nullptr};
    Transfer transfer;
    if (!Run(exchange, transfer)) return {};
    return {true, PageTextToUtf8(transfer.headers, std::move(transfer.text))};
}

HttpText HttpClient::PostText(std::string_view url, std::string_view body,
                              std::string_view cookies) {
    std::lock_guard lock(ExchangeLock());
    Exchange exchange{ExchangeKind::Post, std::string(url), body, cookies, {}, nullptr};
    Transfer transfer;
    if (!Run(exchange, transfer)) return {};
    return {true, PageTextToUtf8(transfer.headers, std::move(transfer.text))};
}

HttpDownload HttpClient::Download(std::string_view url, std::span<uint8_t> buffer,
                                  const HttpProgress& progress) {
    std::lock_guard lock(ExchangeLock());
    Exchange exchange{ExchangeKind::Download, std::string(url), {}, {}, buffer, &progress};
    Transfer transfer;
    if (!Run(exchange, transfer)) return {};
    // Success needs the whole announced body (a server that names no
    // length has sent it all when it closes).
    if (transfer.received < transfer.Total()) {
        Fail(kRequestFailed);
        return {};
    }
    return {true, transfer.received};
}

bool HttpClient::Run(Exchange& exchange, Transfer& transfer) {
    if (cancelled_) return Fail(kRequestFailed);
    for (int redirects = 0;; ++redirects) {
        if (!RunOnce(exchange, transfer)) return false;
        if (!transfer.followed) break;
        // A chain that never ends is a server fault, not a page.
        if (redirects >= options_.maxRedirects) return Fail(kResultError);
        exchange.url = ResolveLocation(CompleteUrl(exchange.url), transfer.location);
        if (exchange.url.empty()) return Fail(kConnectFailed);
        // Every hop after the first is a GET, as a browser makes it.
        if (exchange.kind == ExchangeKind::Post) exchange.kind = ExchangeKind::Get;
        exchange.body = {};
    }
    if (!StatusIsSuccess(transfer.status)) return Fail(kResultError);
    return true;
}

bool HttpClient::RunOnce(Exchange& exchange, Transfer& transfer) {
    if (transfer.handle) curl_easy_cleanup(std::exchange(transfer.handle, nullptr));
    if (exchange.url.empty()) return Fail(kEmptyUrl);
    const std::string url = CompleteUrl(exchange.url);
    const std::optional<UrlParts> parts = SplitUrl(url);
    if (!parts) return Fail(kConnectFailed);

    CURL* const h = curl_easy_init();
    if (!h) return Fail(kOpenFailed);
    transfer.handle = h;

    RequestHeaderInput input;
    input.kind = exchange.kind == ExchangeKind::Download ? HeaderSet::Download : HeaderSet::Browser;
    input.post = exchange.kind == ExchangeKind::Post;
    input.userAgent = settings_.userAgent;
    input.referer = settings_.referer.empty() ? url : settings_.referer;
    input.host = parts->host;
    input.extraHeaders = settings_.extraHeaders;
    input.bodyLength = exchange.body.size();
    std::string cookieLine;
    if (exchange.cookies.size() > 2) {
        cookieLine = "Cookie: " + std::string(exchange.cookies);
    } else if (settings_.ownCookies && !settings_.useSystemCookies) {
        cookieLine = jar_.HeaderLine();
    }
    input.cookieLine = cookieLine;
    // "Host:" with no value first: libcurl then sends no Host of its own
    // ahead of the others, and ours goes in its place in the order.
    std::vector<std::string> lines = {"Host:"};
    for (std::string& line : BuildRequestHeaders(input)) lines.push_back(std::move(line));
    std::unique_ptr<curl_slist, ListDeleter> headers;
    for (const std::string& line : lines) {
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        if (!grown) return Fail(kHeadersFailed);
        headers.release();
        headers.reset(grown);
    }

    transfer.client = this;
    transfer.exchange = &exchange;
    transfer.takeCookies = settings_.ownCookies && !settings_.useSystemCookies;
    transfer.autoRedirect = settings_.autoRedirect;
    transfer.manualRedirect = !settings_.autoRedirect && settings_.manualRedirect;
    transfer.maxText = options_.maxTextBytes;
    transfer.tooLarge = false;
    transfer.stallTime = std::chrono::milliseconds(options_.stallTimeoutMs);
    transfer.lastMoved = std::chrono::steady_clock::now();
    transfer.lastDown = transfer.lastUp = 0;
    transfer.StartResponse();

    bool set = curl_easy_setopt(h, CURLOPT_URL, url.c_str()) == CURLE_OK;
    set &= curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK;
    if (!set) return Fail(kHeadersFailed);
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION,
                     long(options_.http11 ? CURL_HTTP_VERSION_1_1 : CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(options_.connectTimeoutMs));
    if (!settings_.proxy.empty()) curl_easy_setopt(h, CURLOPT_PROXY, settings_.proxy.c_str());
    if (settings_.useSystemCookies && SystemCookies()) {
        curl_easy_setopt(h, CURLOPT_SHARE, SystemCookies());
        curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");
    }
    if (exchange.kind == ExchangeKind::Post) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(exchange.body.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, exchange.body.data());
    }
    // Downloads arrive in chunks of at most 1024 bytes, each reported.
    if (exchange.kind == ExchangeKind::Download) curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 1024L);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode result = curl_easy_perform(h);
    if (result == CURLE_OK) return true;
    if (transfer.tooLarge) return Fail(kTooLarge);
    return Fail(CurlErrorText(result, h));
}

}  // namespace wz3
