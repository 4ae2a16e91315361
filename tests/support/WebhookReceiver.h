#pragma once

// A webhook's other end on 127.0.0.1: a real HTTP server that keeps every
// body posted to it, answers with the status the test chooses and, when the
// test closes its gate, holds each request until the gate opens again.

#include <httplib.h>
#include <json/value.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "protocol/Json.h"
#include "support/WaitUntil.h"

namespace wz3::test {

class WebhookReceiver {
  public:
    struct Post {
        std::string path;
        std::string contentType;
        std::string body;
    };

    WebhookReceiver() {
        server_.Post(
            R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
                std::unique_lock lock(mutex_);
                ++arrived_;
                gateChanged_.wait(lock, [this] { return gateOpen_; });
                posts_.push_back(
                    {request.path, request.get_header_value("Content-Type"), request.body});
                response.status = status_;
                response.set_content("{}", "application/json");
            });
        port_ = server_.bind_to_any_port("127.0.0.1");
        serving_ = std::thread([this] { server_.listen_after_bind(); });
        WaitUntil([this] { return server_.is_running(); });
    }
    ~WebhookReceiver() {
        SetGateOpen(true);
        server_.stop();
        serving_.join();
    }
    WebhookReceiver(const WebhookReceiver&) = delete;
    WebhookReceiver& operator=(const WebhookReceiver&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port><path>".
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    void SetStatus(int status) {
        std::lock_guard lock(mutex_);
        status_ = status;
    }
    void SetGateOpen(bool open) {
        {
            std::lock_guard lock(mutex_);
            gateOpen_ = open;
        }
        gateChanged_.notify_all();
    }
    // Requests that reached the server, held at the gate or not.
    int Arrived() const {
        std::lock_guard lock(mutex_);
        return arrived_;
    }
    std::vector<Post> Posts() const {
        std::lock_guard lock(mutex_);
        return posts_;
    }
    // The bodies as JSON (null where a body is not JSON).
    std::vector<Json::Value> Bodies() const {
        std::vector<Json::Value> bodies;
        for (const Post& post : Posts()) bodies.push_back(ParseJson(post.body));
        return bodies;
    }
    bool WaitForPosts(size_t count, int timeoutMs = 10000) const {
        return WaitUntil([&] { return Posts().size() >= count; }, timeoutMs);
    }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread serving_;
    mutable std::mutex mutex_;
    std::condition_variable gateChanged_;
    bool gateOpen_ = true;
    int status_ = 200;
    int arrived_ = 0;
    std::vector<Post> posts_;
};

}  // namespace wz3::test
