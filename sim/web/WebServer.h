#pragma once

#include <httplib.h>

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "web/ContentSite.h"
#include "web/DownloadFaults.h"
#include "web/GamePages.h"
#include "web/MakerSite.h"
#include "web/Signer.h"

namespace wz3::sim {

struct WebOptions {
    // 0: the system chooses.
    uint16_t port = 0;
    // The scale of the data set the game world plays by.
    double dataScale = 1.0;
};

// The simulated world's web side on 127.0.0.1, all on one port: the game's
// page host and CDN (ContentSite), the maker's version page and file hosting
// (MakerSite), the accounts' game pages (GamePages), and the test pages (TestPages.h). It keeps the requests it
// answered so that a test can tell what a client fetched.
class WebServer {
  public:
    static constexpr size_t kKeptRequests = 2000;

    explicit WebServer(WebOptions options);
    ~WebServer();

    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Empty text when listening, else why not.
    std::string Start();
    void Stop();
    uint16_t port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string Origin() const;

    ContentSite& content() { return content_; }
    MakerSite& maker() { return maker_; }
    GamePages& gamePages() { return gamePages_; }
    DownloadFaults& faults() { return faults_; }
    const Signer& signer() const { return signer_; }

    // "GET /js/resource.js?time=..." for every answered request whose path
    // starts with `prefix`, oldest first.
    std::vector<std::string> Requests(std::string_view prefix = "/") const;
    void ClearRequests();

  private:
    void Log(const httplib::Request& request);

    Signer signer_;
    DownloadFaults faults_;
    ContentSite content_;
    MakerSite maker_;
    GamePages gamePages_;
    httplib::Server server_;
    std::thread thread_;
    uint16_t port_ = 0;
    mutable std::mutex logMutex_;
    std::deque<std::string> requests_;
};

}  // namespace wz3::sim
