/*
 * Builds the HTML of each account's game pages and serves them from routes below /game/<server>/.
 * Serve installs the lookup from username and server to a login, along with the game host and
 * port; until then every route answers 404. The portal page frames play/<username>.html. That
 * frame loads play/config/config.js and embeds the main movie with the login in its FlashVars, and
 * each page is reached from the one before by a relative address.
 */
#include "web/GamePages.h"

#include "protocol/TextCodec.h"

namespace wz3::sim {

namespace {

constexpr const char* kGbkHtml = "text/html; charset=gbk";

// A path segment as browsers send it: UTF-8 bytes other than letters,
// digits and "-._~" percent-encoded.
std::string Escaped(const std::string& text) {
    // The text demo 1 becomes demo%201. Each byte of a multi-byte UTF-8 character is escaped on
    // its own, so the byte 0xE9 becomes %E9.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char c : text) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                           (c >= 'A' && c <= 'Z') || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            escaped += char(c);
        } else {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        }
    }
    return escaped;
}

}  // namespace

std::string PortalPageMarkup(const GamePageLogin& login) {
    // The iframe's relative src resolves against /game/<server>/ to
    // /game/<server>/play/<username>.html, which is the frame route in AddRoutes.
    return "<!DOCTYPE html>\n<html>\n<head>\n"
           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">\n"
           "<title>霁峦 - " + login.server + "区 - 三国策略网页游戏</title>\n"
           "</head>\n<body style=\"margin:0;background:#1b1209\">\n"
           "<div id=\"topbar\" style=\"color:#e8d6a8;font-size:12px;padding:4px\">\n"
           "  霁峦 " + login.server + "区 | 欢迎您，" + login.username +
           " | <a href=\"#\">充值</a> | <a href=\"#\">论坛</a> | <a href=\"#\">客服</a>\n"
           "</div>\n"
           "<iframe id=\"gameFrame\" name=\"gameFrame\" src=\"play/" + Escaped(login.username) +
           ".html\" width=\"1000\" height=\"600\" frameborder=\"0\" scrolling=\"no\"></iframe>\n"
           "</body>\n</html>\n";
}

std::string GameFrameMarkup(const GamePageLogin& login, const std::string& origin) {
    // The login key travels as flag and the login timestamp as time, next to username and server.
    const std::string vars = "username=" + login.username + "&flag=" + login.key +
                             "&time=" + login.timestamp + "&agent=7&server=" + login.server;
    return "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">\n"
           "<title>霁峦</title>\n"
           "<script type=\"text/javascript\" src=\"config/config.js?time=1393074906\"></script>\n"
           "</head>\n<body style=\"margin:0\">\n"
           "<div id=\"flashContent\">\n"
           "<embed src=\"" + origin + "/cdn/ver180/Main.swf?1001\" id=\"Main\" name=\"Main\" "
           "width=\"1000\" height=\"600\" quality=\"high\" bgcolor=\"#000000\" "
           "allowScriptAccess=\"always\" allowFullScreen=\"true\" wmode=\"opaque\" "
           "type=\"application/x-shockwave-flash\" "
           "FlashVars=\"" + vars + "\" "
           "pluginspage=\"http://www.adobe.com/go/getflashplayer\"></embed>\n"
           "</div>\n</body>\n</html>\n";
}

std::string ConfigScriptText(const std::string& gameHost, uint16_t gamePort) {
    return "var configObj = configObj || {};\n"
           "configObj.serverIP = \"" + gameHost + "\";\n"
           "configObj.serverPort = " + std::to_string(gamePort) + " ;\n"
           "configObj.agent = 7;\n";
}

namespace {

void Gbk(httplib::Response& response, const std::string& utf8) {
    // The markup is built in UTF-8, passed through Utf8ToAnsi, and sent under the gbk type that
    // its meta tag also declares.
    response.set_content(Utf8ToAnsi(utf8), kGbkHtml);
}

}  // namespace

void GamePages::Serve(Lookup lookup, std::string gameHost, uint16_t gamePort) {
    std::lock_guard lock(mutex_);
    lookup_ = std::move(lookup);
    gameHost_ = std::move(gameHost);
    gamePort_ = gamePort;
}

std::optional<GamePageLogin> GamePages::Find(const std::string& username,
                                             const std::string& server) {
    std::lock_guard lock(mutex_);
    // lookup_ runs while mutex_ is held, so it must not call back into this GamePages.
    return lookup_ ? lookup_(username, server) : std::nullopt;
}

std::string GamePages::PageAddress(const std::string& origin, const std::string& server,
                                   const std::string& username) {
    // Server s1 and username demo1 give the origin followed by /game/s1/demo1.html. Each segment
    // is escaped as a browser would send it.
    return origin + "/game/" + Escaped(server) + "/" + Escaped(username) + ".html";
}

void GamePages::AddRoutes(httplib::Server& server, std::function<std::string()> origin) {
    // The server segment is ignored, so every server gets the host and port given to Serve.
    server.Get(R"(/game/([^/]+)/play/config/config\.js)",
               [this](const httplib::Request&, httplib::Response& response) {
                   std::lock_guard lock(mutex_);
                   if (!lookup_) {
                       response.status = 404;
                       return;
                   }
                   response.set_content(ConfigScriptText(gameHost_, gamePort_),
                                        "application/javascript");
               });
    server.Get(R"(/game/([^/]+)/play/([^/]+)\.html)",
               [this, origin](const httplib::Request& request, httplib::Response& response) {
                   // matches[1] is the server segment and matches[2] the username, while Find
                   // takes the username first.
                   const auto login = Find(request.matches[2], request.matches[1]);
                   if (!login) {
                       response.status = 404;
                       return;
                   }
                   Gbk(response, GameFrameMarkup(*login, origin()));
               });
    server.Get(R"(/game/([^/]+)/([^/]+)\.html)",
               [this](const httplib::Request& request, httplib::Response& response) {
                   const auto login = Find(request.matches[2], request.matches[1]);
                   if (!login) {
                       response.status = 404;
                       return;
                   }
                   Gbk(response, PortalPageMarkup(*login));
               });
}

}  // namespace wz3::sim
