/*
 * Listens on a loopback port chosen by the system and accepts a single connection on a background
 * thread. It reads until the headers and any Content-Length body have arrived, stores the raw
 * bytes under the mutex, then sends the fixed answer and closes. Request is empty until that
 * connection has been read. The destructor shuts the listening socket so that an accept still
 * waiting returns and the thread can be joined.
 */
#pragma once

// A web server of one answer that keeps the request exactly as it came, so
// that a test can read the request line and the headers in their order.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace wz3::test {

class RequestRecorder {
  public:
    explicit RequestRecorder(std::string answer) : answer_(std::move(answer)) {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // The port stays 0, so the system picks a free one; getsockname reads it back for port().
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listenFd_, 4);
        socklen_t length = sizeof address;
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~RequestRecorder() {
        ::shutdown(listenFd_, SHUT_RDWR);
        ::close(listenFd_);
        thread_.join();
    }

    uint16_t port() const { return port_; }
    // The first request: request line, headers and body as they came.
    std::string Request() {
        std::lock_guard lock(mutex_);
        return request_;
    }

  private:
    void Serve() {
        // Only one connection is ever served; if accept fails, Request stays empty.
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) return;
        std::string request;
        char chunk[4096];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            // A silent peer ends the read after five seconds, and a closed or failed connection
            // ends it at once. Whatever arrived by then is kept.
            if (::poll(&p, 1, 5000) <= 0) break;
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            request.append(chunk, size_t(n));
            const size_t end = request.find("\r\n\r\n");
            if (end == std::string::npos) continue;
            const size_t at = request.find("Content-Length: ");
            // Content-Length is honoured only inside the headers; at + 16 skips the 16-character
            // header name. Example: headers ending at offset 100 with "Content-Length: 20" finish
            // the read at 124 bytes.
            const size_t body =
                at == std::string::npos || at > end ? 0 : std::stoul(request.substr(at + 16));
            if (request.size() >= end + 4 + body) break;
        }
        {
            std::lock_guard lock(mutex_);
            request_ = request;
        }
        (void)!::send(fd, answer_.data(), answer_.size(), MSG_NOSIGNAL);
        ::close(fd);
    }

    const std::string answer_;
    int listenFd_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::string request_;
};

}  // namespace wz3::test
