#include "web/WebServer.h"

#include <chrono>

#include "web/TestPages.h"

namespace wz3::sim {

WebServer::WebServer(WebOptions options)
    : content_(options.dataScale, faults_), maker_(signer_, faults_), port_(options.port) {
    // port_ is read at each call, so links made after Start carry the bound port even when the
    // system chose it.
    auto origin = [this] { return Origin(); };
    content_.AddRoutes(server_, origin);
    maker_.AddRoutes(server_, origin);
    gamePages_.AddRoutes(server_, origin);
    AddTestPages(server_);
    // Logged as it arrives: a client may have its answer before a logger
    // that runs after the answer has been sent.
    server_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        Log(request);
        // Unhandled lets routing go on to the real handlers.
        return httplib::Server::HandlerResponse::Unhandled;
    });
}

WebServer::~WebServer() {
    Stop();
}

std::string WebServer::Start() {
    // Once the thread is running, a second Start does nothing and reports success.
    if (thread_.joinable()) return {};
    if (port_ == 0) {
        const int port = server_.bind_to_any_port("127.0.0.1");
        if (port <= 0) return "the web server cannot listen on 127.0.0.1";
        port_ = uint16_t(port);
    } else if (!server_.bind_to_port("127.0.0.1", port_)) {
        return "the web server cannot listen on 127.0.0.1:" + std::to_string(port_);
    }
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop before the loop runs would be lost.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return {};
}

void WebServer::Stop() {
    // Stalled downloads are released before the server stops, so that their handlers can return.
    faults_.ReleaseStalls();
    server_.stop();
    if (thread_.joinable()) thread_.join();
}

std::string WebServer::Origin() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void WebServer::Log(const httplib::Request& request) {
    std::lock_guard lock(logMutex_);
    requests_.push_back(request.method + " " + request.target);
    // Only the newest kKeptRequests lines are kept, and the oldest is dropped first.
    if (requests_.size() > kKeptRequests) requests_.pop_front();
}

std::vector<std::string> WebServer::Requests(std::string_view prefix) const {
    std::lock_guard lock(logMutex_);
    std::vector<std::string> matching;
    for (const std::string& line : requests_) {
        // The target is everything after the first space, query included, so the prefix "/js/"
        // matches "GET /js/resource.js?time=1".
        const std::string_view target = std::string_view(line).substr(line.find(' ') + 1);
        if (target.starts_with(prefix)) matching.push_back(line);
    }
    return matching;
}

void WebServer::ClearRequests() {
    std::lock_guard lock(logMutex_);
    requests_.clear();
}

}  // namespace wz3::sim
