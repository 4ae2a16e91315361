// The sources of game pages (a typed address with its frames, pasted text,
// the browser's target list) and the walk of each tab's documents into
// login records.

#include "shell/capture/LoginCapture.h"

#include <gtest/gtest.h>

#include "protocol/TextCodec.h"
#include "resources/WebFixture.h"
#include "resources/http/HttpClient.h"
#include "shell/capture/FramePages.h"
#include "support/LoopbackSocket.h"

using namespace wz3;
using namespace wz3::test;

namespace {

const std::string kKey = "k0123456789012345678901234567890";

std::string Embed(const std::string& username, const std::string& server = "s1") {
    return "<embed type=\"application/x-shockwave-flash\" FlashVars=\"username=" + username +
           "&flag=" + kKey + "&time=1400000000&agent=7&server=" + server + "\"></embed>";
}

TEST(FramePages, FramesAreFoundInPageOrderAndResolvedAgainstThePage) {
    const std::string page =
        "<frameset><FRAME name=top SRC=\"head.html\"><frame src='/abs/b.html?x=1&amp;y=2'>"
        "<iframe data-src=\"no.html\" src=play/c.html></iframe>"
        "<iframe src=\"about:blank\"></iframe><iframe src=\"javascript:void(0)\"></iframe>"
        "<iframes src=\"no.html\"><frame><iframe src=\"http://other:81/d.html\">";
    EXPECT_EQ(FrameAddresses(page, "http://h:8/game/s1/index.html"),
              (std::vector<std::string>{"http://h:8/game/s1/head.html", "http://h:8/abs/b.html?x=1&y=2",
                                        "http://h:8/game/s1/play/c.html", "http://other:81/d.html"}));
    std::string many;
    for (int i = 0; i < 40; ++i) many += "<iframe src=\"f" + std::to_string(i) + ".html\">";
    EXPECT_EQ(FrameAddresses(many, "http://h/").size(), kFramesPerDocument);
}

TEST(BrowserTargets, OnlyPagesAndFramesAreReadOnTheirPathsOnTheListsPort) {
    const std::string list = R"([
      {"type":"page","url":"http://g/1.html","webSocketDebuggerUrl":"ws://127.0.0.1/devtools/page/A"},
      {"type":"iframe","url":"http://g/2.html","webSocketDebuggerUrl":"ws://10.0.0.2:9222/devtools/page/B"},
      {"type":"service_worker","url":"http://g/sw.js","webSocketDebuggerUrl":"ws://127.0.0.1/devtools/page/C"},
      {"type":"page","url":"http://g/4.html","webSocketDebuggerUrl":"wss://127.0.0.1/devtools/page/D"},
      {"type":"page","url":"http://g/5.html","webSocketDebuggerUrl":"ws://127.0.0.1/other/E"},
      {"type":"page","url":"http://g/6.html"},
      "junk", 7])";
    const std::vector<BrowserTarget> targets = ReadTargetList(list);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].url, "http://g/1.html");
    EXPECT_EQ(targets[0].socketPath, "/devtools/page/A");
    // Whatever host the list names, the socket is asked where the list was.
    EXPECT_EQ(targets[1].socketPath, "/devtools/page/B");
    EXPECT_TRUE(ReadTargetList("{\"type\":\"page\"}").empty());
    EXPECT_TRUE(ReadTargetList("not json").empty());

    for (const char* host : {"127.0.0.1", "127.1.2.3", "localhost", "::1", "[::1]"})
        EXPECT_TRUE(IsLoopbackHost(host)) << host;
    for (const char* host : {"10.0.0.1", "127.0.0", "127.0.0.1.example", "", "0.0.0.0", "localhost.x"})
        EXPECT_FALSE(IsLoopbackHost(host)) << host;
}

TEST(BrowserTargets, TheScanAsksOnlyThisComputerAndSaysWhenNoBrowserAnswers) {
    const PageScan remote = ScanBrowserPages("192.0.2.1", 9222);
    EXPECT_TRUE(remote.windows.empty());
    EXPECT_NE(remote.error.find("192.0.2.1"), std::string::npos);

    // A port where nothing listens (taken and closed again).
    uint16_t port = 0;
    {
        LoopbackListener listener;
        port = listener.port();
    }
    const PageScan none = ScanBrowserPages("127.0.0.1", port);
    EXPECT_TRUE(none.windows.empty());
    EXPECT_NE(none.error.find("remote debugging"), std::string::npos) << none.error;
}

class LoginCaptureWeb : public WebFixture {
  protected:
    void SetUp() override {
        WebFixture::SetUp();
        web->gamePages().Serve(
            [](const std::string& username, const std::string& server)
                -> std::optional<sim::GamePageLogin> {
                if (server != "s1" || (username != "demo1" && username != "关羽")) return std::nullopt;
                return sim::GamePageLogin{username, server, kKey, "1400000000"};
            },
            "127.0.0.1", 4321);
    }

    // The game's frame of an account, as a browser reads it.
    PageDocument GameFrame(const std::string& username) {
        const std::string address = Url("/game/s1/play/" + username + ".html");
        HttpText page = http.GetText(address);
        EXPECT_TRUE(page.ok) << address;
        return {address, page.text, {}};
    }

    HttpClient http;
};

TEST_F(LoginCaptureWeb, ATypedPortalAddressFindsTheGameInItsFrame) {
    const CapturedLogins found = CaptureGameLogins(
        CaptureSource::Address(Url("/game/s1/demo1.html")), http);
    ASSERT_EQ(found.logins.size(), 1u);
    EXPECT_TRUE(found.problems.empty());
    const Json::Value& login = found.logins[0];
    EXPECT_EQ(login["username"], "demo1");
    EXPECT_EQ(login["url"], Url("/game/s1/play/demo1.html"));
    EXPECT_EQ(login["serverPort"], "4321");

    const CapturedLogins missing = CaptureGameLogins(
        CaptureSource::Address(Url("/game/s1/nobody.html")), http);
    EXPECT_TRUE(missing.logins.empty());
    ASSERT_EQ(missing.problems.size(), 1u);
    EXPECT_NE(missing.problems[0].find("nobody.html"), std::string::npos);
}

TEST_F(LoginCaptureWeb, EachTabGivesOneLoginFromItsFirstCompletePage) {
    PageScan scan;
    // A portal whose first frame shows the game from a folder without its
    // script, and whose second frame is the game's own: the second wins.
    PageDocument portal{Url("/portal.html"), "<html>portal</html>", {}};
    portal.frames.push_back({Url("/elsewhere/play.html"), Embed("demo1", "s9"), {}});
    portal.frames.push_back(GameFrame("demo1"));
    scan.windows.push_back(portal);
    // A tab without the game.
    scan.windows.push_back({Url("/news.html"), "<html>FlashVars nowhere</html>", {}});
    // The same account in a second tab.
    scan.windows.push_back(GameFrame("demo1"));
    // A game page whose script is out of reach: the login is kept without
    // the server's address.
    scan.windows.push_back({Url("/elsewhere/play.html"), Embed("关羽"), {}});
    // A game page that names no server cannot make an account.
    scan.windows.push_back({Url("/x.html"), "<embed FlashVars=\"username=abc&flag=K\">", {}});

    const CapturedLogins found = CaptureLogins(scan, http);
    ASSERT_EQ(found.logins.size(), 3u);
    EXPECT_EQ(found.logins[0]["server"], "s1");
    EXPECT_EQ(found.logins[0]["serverIP"], "127.0.0.1");
    EXPECT_EQ(found.logins[1], found.logins[0]);
    EXPECT_EQ(found.logins[2]["username"], "关羽");
    EXPECT_FALSE(found.logins[2].isMember("serverIP"));
    ASSERT_EQ(found.problems.size(), 2u);
    EXPECT_NE(found.problems[0].find("关羽(s1)"), std::string::npos) << found.problems[0];
    EXPECT_NE(found.problems[1].find("no user name, server or login key"), std::string::npos);
    // The key never shows in what the user reads.
    for (const std::string& problem : found.problems) EXPECT_EQ(problem.find(kKey), std::string::npos);
}

TEST_F(LoginCaptureWeb, PastedTextInGbkOrUtf8GivesTheNameInUtf8) {
    const std::string address = Url("/game/s1/play/x.html");
    for (const std::string& text : {Embed("关羽"), Utf8ToAnsi(Embed("关羽"))}) {
        const CapturedLogins found = CaptureGameLogins(
            CaptureSource::Pasted(text, address), http);
        ASSERT_EQ(found.logins.size(), 1u);
        EXPECT_EQ(found.logins[0]["username"], "关羽");
        EXPECT_EQ(found.logins[0]["serverPort"], "4321");
        EXPECT_EQ(CapturedCaption(found.logins[0]), "关羽(s1)");
    }
}

}  // namespace
