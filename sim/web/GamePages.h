#pragma once

#include <httplib.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace wz3::sim {

// What an account's game page hands to the game's client.
struct GamePageLogin {
    std::string username;
    std::string server;
    std::string key;
    std::string timestamp;
};

// The markup of an account's pages (UTF-8; served as GBK) and of the
// configuration script beside the game's frame.
std::string PortalPageMarkup(const GamePageLogin& login);
std::string GameFrameMarkup(const GamePageLogin& login, const std::string& origin);
std::string ConfigScriptText(const std::string& gameHost, uint16_t gamePort);

// The game as a player opens it in a browser, one page per account:
//
//   game/<server>/<username>.html       the portal page, with the game in a frame
//   game/<server>/play/<username>.html  the frame: the game's movie in an
//                                       <embed> whose FlashVars carry the login
//   game/<server>/play/config/config.js configObj.serverIP = "127.0.0.1";
//                                       configObj.serverPort = <game port>;
//
// The pages are GBK, as the game's own pages are (Content-Type names the
// charset), user names included. A user name in the address is its UTF-8
// text, percent-encoded as browsers send it. Unknown accounts are 404.
class GamePages {
  public:
    using Lookup =
        std::function<std::optional<GamePageLogin>(const std::string& username,
                                                   const std::string& server)>;

    // Where the accounts come from and where their game server listens;
    // until this is called every game page is 404.
    void Serve(Lookup lookup, std::string gameHost, uint16_t gamePort);

    void AddRoutes(httplib::Server& server, std::function<std::string()> origin);

    // The portal page's address of an account below `origin`.
    static std::string PageAddress(const std::string& origin, const std::string& server,
                                   const std::string& username);

  private:
    std::optional<GamePageLogin> Find(const std::string& username, const std::string& server);

    std::mutex mutex_;
    Lookup lookup_;
    std::string gameHost_;
    uint16_t gamePort_ = 0;
};

}  // namespace wz3::sim
