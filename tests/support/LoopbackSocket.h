#pragma once

// Plain blocking loopback sockets with timeouts, for tests that play the other
// end of a connection (a game server, a codec peer) byte by byte.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace wz3::test {

inline uint32_t LoadU32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

class LoopbackSocket {
  public:
    explicit LoopbackSocket(int fd = -1) : fd_(fd) {}
    ~LoopbackSocket() { Close(); }
    LoopbackSocket(LoopbackSocket&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    LoopbackSocket& operator=(LoopbackSocket&& o) noexcept {
        Close();
        fd_ = std::exchange(o.fd_, -1);
        return *this;
    }

    // Connects to 127.0.0.1:port, from `from` (another loopback address) when given.
    static LoopbackSocket Connect(uint16_t port, const char* from = nullptr) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (from) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            inet_pton(AF_INET, from, &local.sin_addr);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
                ::close(fd);
                return LoopbackSocket();
            }
        }
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            ::close(fd);
            return LoopbackSocket();
        }
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return LoopbackSocket(fd);
    }

    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    bool Write(std::span<const uint8_t> bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += size_t(n);
        }
        return true;
    }

    // Exactly n bytes within the time; false on timeout or when the other end closes.
    bool ReadExact(uint8_t* out, size_t n, int timeoutMs = 10000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        size_t done = 0;
        while (done < n) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !Readable(int(left.count()))) return false;
            ssize_t got = ::recv(fd_, out + done, n - done, 0);
            if (got <= 0) return false;
            done += size_t(got);
        }
        return true;
    }

    // One bridge frame (marker, frameLength, then frameLength bytes).
    std::optional<std::vector<uint8_t>> ReadBridgeFrame(int timeoutMs = 10000) {
        return ReadLengthPrefixed(timeoutMs);
    }
    // One game frame (marker, L, then L bytes).
    std::optional<std::vector<uint8_t>> ReadGameFrame(int timeoutMs = 10000) {
        return ReadLengthPrefixed(timeoutMs);
    }

    // True when nothing becomes readable within the time.
    bool QuietFor(int ms) { return !Readable(ms); }

    // True when the other end closes within the time (pending bytes are skipped).
    bool WaitClosed(int timeoutMs = 10000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        uint8_t scratch[4096];
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !Readable(int(left.count()))) return false;
            if (::recv(fd_, scratch, sizeof scratch, 0) <= 0) return true;
        }
    }

  private:
    bool Readable(int ms) {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, ms) > 0;
    }

    std::optional<std::vector<uint8_t>> ReadLengthPrefixed(int timeoutMs) {
        std::vector<uint8_t> frame(8);
        if (!ReadExact(frame.data(), 8, timeoutMs)) return std::nullopt;
        const uint32_t length = LoadU32(frame.data() + 4);
        if (length > (256u << 20)) return std::nullopt;
        frame.resize(8 + length);
        if (!ReadExact(frame.data() + 8, length, timeoutMs)) return std::nullopt;
        return frame;
    }

    int fd_;
};

// A listener on 127.0.0.1 at a port the system chooses.
class LoopbackListener {
  public:
    LoopbackListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at);
        // A full backlog: a test may connect dozens of clients it never
        // accepts, and each connect must still complete.
        ::listen(fd_, SOMAXCONN);
        socklen_t size = sizeof at;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &size);
        port_ = ntohs(at.sin_port);
    }
    ~LoopbackListener() { ::close(fd_); }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    uint16_t port() const { return port_; }

    LoopbackSocket Accept(int timeoutMs = 10000) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return LoopbackSocket();
        int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        }
        return LoopbackSocket(fd);
    }

  private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

}  // namespace wz3::test
