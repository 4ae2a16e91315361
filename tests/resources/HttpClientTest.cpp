/*
 * Tests HttpClient and its helpers. RequestRecorder answers each connection with a fixed reply and
 * keeps the raw request, so exact header lines and their order can be compared. The WebFixture
 * server provides endpoints for status codes, cookies, echoing headers, redirects, charsets and
 * byte bodies, plus Control requests that make downloads fail. Other tests cover the URL helpers
 * (CompleteUrl, SplitUrl, SiteOf, ResolveLocation) and CookieJar directly. The client-level tests
 * check results, LastError codes, the buffer limits of Download, the process-wide serialization of
 * exchanges, Cancel, and certificate checking for HTTPS.
 */
#include "resources/http/HttpClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "resources/RequestRecorder.h"
#include "resources/WebFixture.h"
#include "resources/http/CookieJar.h"
#include "resources/http/HttpUrl.h"
#include "support/LoopbackSocket.h"

using namespace wz3;
using namespace wz3::test;

namespace {

// A minimal HTTP/1.0 reply with a two-byte body, so every recorded exchange ends successfully.
const std::string kOkAnswer = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok";

// Splits on CRLF and keeps the piece after the last one. A request ending in a blank line
// therefore gives two trailing empty strings: "A\r\n\r\n" becomes "A", "", "". For a POST, the
// last element is the body.
std::vector<std::string> Lines(const std::string& request) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = request.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(request.substr(start, end - start));
    lines.push_back(request.substr(start));
    return lines;
}

class HttpClientTest : public WebFixture {
  protected:
    HttpClient http;
};

TEST(HttpRequestTest, HeadersGoInTheBrowsersOrderOverHttp10) {
    const std::string ua = "User-Agent: " + std::string(HttpClient::kDefaultUserAgent);
    const std::string accept = "Accept: " + std::string(HttpClient::kBrowserAccept);
    struct Case {
        const char* name;
        std::function<void(HttpClient&, const std::string& url)> run;
        std::vector<std::string> lines;
    };
    // The form case's Content-Length of 7 is the length of "a=1&b=2", and Content-Type goes just
    // before Cache-Control.
    const std::vector<Case> cases = {
        {"text",
         [](HttpClient& h, const std::string& url) { EXPECT_TRUE(h.GetText(url).ok); },
         {"GET /page?a=1 HTTP/1.0", accept, ua, "Referer: {url}", "Host: 127.0.0.1",
          "Accept-Language: zh-CN", "UA-CPU: x86", "x-flash-version: 11,0,1,152",
          "Cache-Control: no-cache", "Connection: Keep-Alive", "", ""}},
        {"form",
         [](HttpClient& h, const std::string& url) { EXPECT_TRUE(h.PostText(url, "a=1&b=2").ok); },
         {"POST /page?a=1 HTTP/1.0", accept, ua, "Referer: {url}", "Host: 127.0.0.1",
          "Accept-Language: zh-CN", "UA-CPU: x86", "x-flash-version: 11,0,1,152",
          "Content-Type: application/x-www-form-urlencoded", "Cache-Control: no-cache",
          "Connection: Keep-Alive", "Content-Length: 7", "", "a=1&b=2"}},
        {"download",
         [](HttpClient& h, const std::string& url) {
             std::vector<uint8_t> buffer(16);
             EXPECT_TRUE(h.Download(url, buffer).ok);
         },
         {"GET /page?a=1 HTTP/1.0", "Accept: */*", ua, "Referer: {url}", "Host: 127.0.0.1",
          "Accept-Language: zh-CN", "UA-CPU: x86", "x-flash-version: 11,0,1,152",
          "Cache-Control: no-cache", "Connection: Keep-Alive", "", ""}},
    };
    for (const Case& c : cases) {
        // Each case gets its own recorder, so it captures only that case's request.
        RequestRecorder recorder(kOkAnswer);
        const std::string url = "http://127.0.0.1:" + std::to_string(recorder.port()) + "/page?a=1";
        HttpClient http;
        c.run(http, url);
        std::vector<std::string> expected = c.lines;
        for (std::string& line : expected) {
            // The recorder's port changes from run to run, so the expected Referer is filled in
            // from the real URL.
            if (line == "Referer: {url}") line = "Referer: " + url;
        }
        EXPECT_EQ(Lines(recorder.Request()), expected) << c.name;
    }
}

TEST(HttpRequestTest, SettingsChangeTheRefererTheExtraHeadersAndTheCookies) {
    RequestRecorder recorder(kOkAnswer);
    HttpClient http;
    HttpClient::Settings settings;
    settings.userAgent = "ua";  // too short to be one: the browser's stays
    settings.referer = "http://game.example/index.html";
    settings.extraHeaders = "X-Requested-With: ShockwaveFlash/11.0.1.152\r\nX-Two: 2";
    http.SetSettings(settings);
    // No scheme: "http://" goes in front.
    const std::string url = "127.0.0.1:" + std::to_string(recorder.port()) + "/p";
    // The cookie text comes after the extra headers, as the last header line. Each extra header,
    // split at its CRLF, becomes its own line after Connection.
    ASSERT_TRUE(http.GetText(url, "sid=42; u=7").ok);
    const std::vector<std::string> lines = Lines(recorder.Request());
    const std::vector<std::string> expected = {
        "GET /p HTTP/1.0",
        "Accept: " + std::string(HttpClient::kBrowserAccept),
        "User-Agent: " + std::string(HttpClient::kDefaultUserAgent),
        "Referer: http://game.example/index.html",
        "Host: 127.0.0.1",
        "Accept-Language: zh-CN",
        "UA-CPU: x86",
        "x-flash-version: 11,0,1,152",
        "Cache-Control: no-cache",
        "Connection: Keep-Alive",
        "X-Requested-With: ShockwaveFlash/11.0.1.152",
        "X-Two: 2",
        "Cookie: sid=42; u=7",
        "",
        ""};
    EXPECT_EQ(lines, expected);
}

TEST(HttpUrlTest, AddressesAreCompletedAndSplit) {
    EXPECT_EQ(CompleteUrl("game.example/js/a.js"), "http://game.example/js/a.js");
    EXPECT_EQ(CompleteUrl("https://game.example/"), "https://game.example/");
    // "http:game" is left as it is: only text with no "http:" start gets the prefix.
    EXPECT_EQ(CompleteUrl("http:game"), "http:game");
    struct Case {
        const char* url;
        const char* host;
        unsigned port;
        bool tls;
    };
    // Without an explicit port, the scheme decides it: 80 for http, 443 for https.
    for (const Case& c : {Case{"http://game.example/x", "game.example", 80, false},
                          Case{"https://game.example/x", "game.example", 443, true},
                          Case{"http://127.0.0.1:8080/x?y", "127.0.0.1", 8080, false}}) {
        const auto parts = SplitUrl(c.url);
        ASSERT_TRUE(parts) << c.url;
        EXPECT_EQ(parts->host, c.host);
        EXPECT_EQ(parts->port, c.port);
        EXPECT_EQ(parts->tls, c.tls);
    }
    // An empty host and a non-HTTP scheme both give no result.
    EXPECT_FALSE(SplitUrl("http://"));
    EXPECT_FALSE(SplitUrl("ftp://game.example/x"));
    EXPECT_EQ(SiteOf("http://s1.game.example/index.php?x=1"), "http://s1.game.example");
    // SiteOf completes the scheme and drops the path and query. Empty input stays empty.
    EXPECT_EQ(SiteOf("127.0.0.1:9000/game.html"), "http://127.0.0.1:9000");
    EXPECT_EQ(SiteOf(""), "");
    EXPECT_EQ(ResolveLocation("http://a.example/x/y?z", "/b"), "http://a.example/b");
    // A relative location replaces only the last path segment. A leading slash replaces the whole
    // path, and an absolute URL replaces everything.
    EXPECT_EQ(ResolveLocation("http://a.example/x/y", "c"), "http://a.example/x/c");
    EXPECT_EQ(ResolveLocation("http://a.example/x", "http://b.example/"), "http://b.example/");
}

TEST_F(HttpClientTest, StatusBelow400Or401IsSuccess) {
    struct Case {
        int status;
        bool ok;
    };
    // 401 counts as success along with everything below 400. 400 and above otherwise fail.
    for (const Case c : {Case{200, true}, Case{204, true}, Case{304, true}, Case{401, true},
                         Case{400, false}, Case{404, false}, Case{500, false}}) {
        const std::string path = "/test/status/" + std::to_string(c.status);
        const HttpText page = http.GetText(Url(path));
        EXPECT_EQ(page.ok, c.ok) << c.status;
        // 204 and 304 carry no body, so their text is not compared.
        if (c.ok && c.status != 204 && c.status != 304) {
            EXPECT_EQ(page.text, "status " + std::to_string(c.status));
        }
        if (!c.ok) {
            EXPECT_EQ(http.LastError(), HttpClient::kResultError) << c.status;
            EXPECT_EQ(page.text, "");
        }
    }
}

TEST_F(HttpClientTest, FailuresLeaveTheirLastErrorText) {
    EXPECT_FALSE(http.GetText("").ok);
    EXPECT_EQ(http.LastError(), HttpClient::kEmptyUrl);

    // A port nobody listens on: the kernel refuses the connect.
    uint16_t closed = 0;
    {
        RequestRecorder gone(kOkAnswer);
        closed = gone.port();
        LoopbackSocket::Connect(closed);  // lets the recorder end
    }
    EXPECT_FALSE(http.GetText("http://127.0.0.1:" + std::to_string(closed) + "/").ok);
    EXPECT_EQ(http.LastError(), HttpClient::kConnectFailed);

    std::vector<uint8_t> buffer(8);
    // Download reaches the same connect failure through its own path.
    EXPECT_FALSE(http.Download("http://127.0.0.1:" + std::to_string(closed) + "/", buffer).ok);
    EXPECT_EQ(http.LastError(), HttpClient::kConnectFailed);
}

TEST_F(HttpClientTest, ASecondSetCookieReplacesTheValueAndTheJarGoesWithEveryRequest) {
    // This response sets sid twice (1, then 2), and the later value wins. The third request then
    // sets sid to 3.
    ASSERT_TRUE(http.GetText(Url("/test/cookie?name=sid&value=1&again=2")).ok);
    ASSERT_TRUE(http.GetText(Url("/test/cookie?name=u&value=7")).ok);
    ASSERT_TRUE(http.GetText(Url("/test/cookie?name=sid&value=3")).ok);
    const std::vector<CookieJar::Cookie> jar = http.Cookies();
    // Two entries in first-seen order: sid stays first even after it is replaced.
    ASSERT_EQ(jar.size(), 2u);
    EXPECT_EQ(jar[0].name, "sid");
    EXPECT_EQ(jar[0].value, "3");
    EXPECT_EQ(jar[1].name, "u");
    EXPECT_EQ(jar[1].value, "7");

    // The echo endpoint answers with the request headers as JSON, so the Cookie header that was
    // actually sent can be read back.
    Json::Value echo = ParseJson(http.GetText(Url("/test/echo")).text);
    EXPECT_EQ(echo["Cookie"].asString(), "sid=3; u=7");
    // A cookie text of the caller's own goes instead of the jar.
    echo = ParseJson(http.GetText(Url("/test/echo"), "mine=1").text);
    EXPECT_EQ(echo["Cookie"].asString(), "mine=1");
    // Two characters or fewer are no cookie text.
    echo = ParseJson(http.GetText(Url("/test/echo"), "x=").text);
    EXPECT_EQ(echo["Cookie"].asString(), "sid=3; u=7");

    // A fresh Settings also resets every other field to its default.
    HttpClient::Settings settings;
    settings.ownCookies = false;
    http.SetSettings(settings);
    echo = ParseJson(http.GetText(Url("/test/echo")).text);
    EXPECT_FALSE(echo.isMember("Cookie"));
}

TEST(CookieJarTest, HoldsTwoHundredNamesAndReplacesByName) {
    CookieJar jar;
    // 210 distinct names are offered. The jar keeps the first kCapacity (c0..c199) and ignores
    // later new names rather than evicting old ones.
    for (int i = 0; i < 210; ++i) jar.Take("c" + std::to_string(i) + "=" + std::to_string(i));
    ASSERT_EQ(jar.Entries().size(), CookieJar::kCapacity);
    EXPECT_EQ(jar.Entries().back().name, "c199");
    // Replacing by name keeps position 5, and the attributes after the first ';' are dropped.
    jar.Take("c5=new; path=/; HttpOnly");
    EXPECT_EQ(jar.Entries()[5].value, "new");
    CookieJar small;
    // The value runs from the first '=', so "1=2" stays whole. A bare name gets an empty value.
    small.Take("a=1=2; path=/");
    small.Take("flag");
    EXPECT_EQ(small.HeaderLine(), "Cookie: a=1=2; flag=");
    // An empty jar gives an empty string, not a bare "Cookie: " prefix.
    EXPECT_EQ(CookieJar().HeaderLine(), "");
}

TEST_F(HttpClientTest, RedirectsAreFollowedAutomaticallyOrByHand) {
    struct Case {
        bool autoRedirect;
        bool manualRedirect;
        const char* to;
        const char* text;
    };
    const std::string absolute = Url("/test/status/200");
    for (const Case& c : {Case{true, true, "/test/status/200", "status 200"},
                          Case{false, true, "/test/status/200", "status 200"},
                          Case{false, true, absolute.c_str(), "status 200"},
                          Case{false, false, "/test/status/200", "moved"}}) {
        HttpClient::Settings settings;
        settings.autoRedirect = c.autoRedirect;
        settings.manualRedirect = c.manualRedirect;
        http.SetSettings(settings);
        const HttpText page = http.GetText(Url("/test/redirect?to=") + c.to);
        EXPECT_TRUE(page.ok) << c.autoRedirect << c.manualRedirect << c.to;
        EXPECT_EQ(page.text, c.text) << c.autoRedirect << c.manualRedirect << c.to;
    }

    // A download followed by hand gets the target's body only.
    HttpClient::Settings byHand;
    byHand.autoRedirect = false;
    http.SetSettings(byHand);
    std::vector<uint8_t> buffer(4096);
    // The encoded query (%3F, %3D) belongs to the redirect target. The target gets 100 bytes
    // following the i*7+3 pattern, so byte 1 is 1*7+3 = 10.
    const HttpDownload got = http.Download(Url("/test/redirect?to=/test/bytes%3Fn%3D100"), buffer);
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.size, 100u);
    EXPECT_EQ(buffer[1], uint8_t(10));

    // A redirect to itself ends, by hand and through libcurl.
    for (bool automatic : {false, true}) {
        HttpClient::Settings loop;
        loop.autoRedirect = automatic;
        http.SetSettings(loop);
        EXPECT_FALSE(http.GetText(Url("/test/loop")).ok) << automatic;
    }
}

TEST_F(HttpClientTest, PagesThatDeclareNoUtf8AreReadAsGbk) {
    // No UTF-8 declaration in the headers, so the GBK body comes back converted to UTF-8.
    const HttpText gbk = http.GetText(Url("/test/gbk"));
    ASSERT_TRUE(gbk.ok);
    EXPECT_EQ(gbk.text, "<p>霁峦 更新</p>");
    // Declared in the body only: kept as it is.
    const HttpText utf8 = http.GetText(Url("/test/utf8-body"));
    ASSERT_TRUE(utf8.ok);
    EXPECT_EQ(utf8.text, "<?xml version=\"1.0\" encoding=\"utf-8\"?><p>霁峦 更新</p>");
    // Declared in the headers.
    const HttpText page = http.GetText(Url("/update/ver.txt"));
    ASSERT_TRUE(page.ok);
    EXPECT_NE(page.text.find("霁峦辅助精灵"), std::string::npos);
}

TEST_F(HttpClientTest, DownloadsFillTheCallersBufferInReportedChunks) {
    // The vector is larger than the span passed in and prefilled with 0xEE, so any write past the
    // 5000-byte body, or past the span, would show.
    std::vector<uint8_t> buffer(8000, 0xEE);
    std::vector<std::pair<uint64_t, uint64_t>> reports;
    const HttpDownload got = http.Download(
        Url("/test/bytes?n=5000"), std::span(buffer).first(6000),
        [&](uint64_t total, uint64_t received) { reports.emplace_back(total, received); });
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.size, 5000u);
    for (size_t i = 0; i < 5000; ++i) ASSERT_EQ(buffer[i], uint8_t(i * 7 + 3)) << i;
    EXPECT_EQ(buffer[5000], 0xEE);
    // Each report adds at most 1024 bytes, so 5000 bytes take at least ceil(5000/1024) = 5
    // reports. The total is known from the start, and the last report equals it.
    ASSERT_GE(reports.size(), 5u);
    uint64_t previous = 0;
    for (const auto& [total, received] : reports) {
        EXPECT_EQ(total, 5000u);
        EXPECT_GT(received, previous);
        EXPECT_LE(received - previous, 1024u);
        previous = received;
    }
    EXPECT_EQ(reports.back().second, 5000u);
}

TEST_F(HttpClientTest, ABodyOverTheBufferFailsWithoutWritingPastIt) {
    std::vector<uint8_t> buffer(8000, 0xEE);
    const HttpDownload got =
        http.Download(Url("/test/bytes?n=5000"), std::span(buffer).first(4000));
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(http.LastError(), HttpClient::kTooLarge);
    // Only the first 4000 bytes were offered. Everything after them must still be 0xEE, even
    // though the vector itself goes on.
    for (size_t i = 4000; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xEE) << i;
}

TEST_F(HttpClientTest, ACutOrStalledDownloadFails) {
    HttpClientOptions quick;
    // A one-second stall limit keeps the stalled case short.
    quick.stallTimeoutMs = 1000;
    HttpClient client(quick);
    std::vector<uint8_t> buffer(1 << 20);
    // Two queued failures for the data resource, used in order by the two loop runs. The third
    // download then gets the whole file.
    Control(R"({"op":"failDownloads","what":"data","mode":"cut"})");
    Control(R"({"op":"failDownloads","what":"data","mode":"stall"})");
    const std::string data = Url("/cdn/ver180/resource/dynamicRes/localData.kqx?2001");
    for (const char* mode : {"cut", "stall"}) {
        EXPECT_FALSE(client.Download(data, buffer).ok) << mode;
        EXPECT_EQ(client.LastError(), HttpClient::kRequestFailed) << mode;
    }
    const HttpDownload whole = client.Download(data, buffer);
    ASSERT_TRUE(whole.ok);
    EXPECT_EQ(whole.size, web->content().DataResource()->size());
}

TEST_F(HttpClientTest, OneExchangeRunsAtATimeInTheProcess) {
    std::vector<uint8_t> buffer(1 << 16);
    std::atomic<bool> otherDone{false};
    std::atomic<bool> otherFinishedDuringFirst{false};
    std::thread other;
    bool started = false;
    HttpClient second;
    // The progress callback runs while the first exchange is in progress. Only its first call
    // acts: std::exchange returns the earlier value of started.
    ASSERT_TRUE(http.Download(Url("/test/bytes?n=3000"), buffer,
                              [&](uint64_t, uint64_t) {
                                  if (std::exchange(started, true)) return;
                                  // The first exchange is under way: a second one, on another
                                  // client object, waits for it.
                                  other = std::thread([&] {
                                      second.GetText(Url("/test/status/200"));
                                      otherDone = true;
                                  });
                                  std::this_thread::sleep_for(std::chrono::milliseconds(200));
                                  // After 200 ms the second client must still be waiting. This
                                  // shows the lock covers every HttpClient in the process, not a
                                  // single object.
                                  otherFinishedDuringFirst = otherDone.load();
                              })
                    .ok);
    other.join();
    EXPECT_FALSE(otherFinishedDuringFirst.load());
    EXPECT_TRUE(otherDone.load());
}

TEST_F(HttpClientTest, CancelEndsAStalledExchangeAndRefusesLaterOnes) {
    Control(R"({"op":"failDownloads","what":"data","mode":"stall"})");
    std::vector<uint8_t> buffer(1 << 20);
    std::thread canceller;
    const HttpDownload got = http.Download(
        Url("/cdn/ver180/resource/dynamicRes/localData.kqx?2001"), buffer, [&](uint64_t, uint64_t) {
            // The first report starts a thread that cancels the stalled exchange from outside the
            // download call.
            if (!canceller.joinable()) canceller = std::thread([&] { http.Cancel(); });
        });
    canceller.join();
    EXPECT_FALSE(got.ok);
    // Cancel stays in effect: a later request on the same client also fails.
    EXPECT_FALSE(http.GetText(Url("/test/status/200")).ok);
}

TEST_F(HttpClientTest, CertificatesOfHttpsAddressesAreVerified) {
    // A server with a certificate nobody vouches for (made for the test).
    const std::filesystem::path key = Path("key.pem"), cert = Path("cert.pem");
    // A self-signed certificate valid for one day, made with the openssl command-line tool. The
    // test fails early if the tool is missing.
    const std::string make =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" +
        key.string() + "' -out '" + cert.string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    httplib::SSLServer tls(cert.c_str(), key.c_str());
    ASSERT_TRUE(tls.is_valid());
    tls.Get("/", [](const httplib::Request&, httplib::Response& r) {
        r.set_content("secret", "text/plain");
    });
    // Binding to any free loopback port avoids clashes. The loop below waits until the server is
    // listening before the request is made.
    const int port = tls.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { tls.listen_after_bind(); });
    while (!tls.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const HttpText page = http.GetText("https://127.0.0.1:" + std::to_string(port) + "/");
    tls.stop();
    serving.join();
    // The certificate cannot be verified, so the exchange fails with kRequestFailed and the body
    // is never returned.
    EXPECT_FALSE(page.ok);
    EXPECT_EQ(http.LastError(), HttpClient::kRequestFailed);
}

}  // namespace
