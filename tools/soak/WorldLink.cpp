/*
 * Talks to the simulated world's control port over a loopback TCP connection, sending one command
 * line and reading one answer line back. buffer_ keeps bytes read past the end of an answer for
 * the next Command, and Close drops them together with the socket, so each connection starts with
 * an empty buffer.
 */
#include "WorldLink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "protocol/Json.h"

namespace wz3::soak {

WorldLink::~WorldLink() {
    Close();
}

bool WorldLink::Connect(uint16_t port) {
    // Connecting again first closes any earlier socket and its buffered bytes.
    Close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Every recv waits at most 30 s, so a silent world makes Command give null instead of
    // blocking.
    timeval timeout{30, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        Close();
        return false;
    }
    return true;
}

void WorldLink::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.clear();
}

Json::Value WorldLink::Command(const std::string& line) {
    if (fd_ < 0) return {};
    const std::string text = line + "\n";
    // MSG_NOSIGNAL turns a closed peer into an error rather than SIGPIPE; a short send also gives
    // null.
    if (::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) != ssize_t(text.size())) return {};
    for (;;) {
        if (const size_t end = buffer_.find('\n'); end != std::string::npos) {
            const std::string answer = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return ParseJson(answer);
        }
        char chunk[65536];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        // Zero (the world closed the connection) or an error, the receive timeout included, gives
        // a null answer.
        if (n <= 0) return {};
        buffer_.append(chunk, size_t(n));
    }
}

int64_t WorldLink::ServerMs() {
    const Json::Value answer = Command(R"({"op":"time"})");
    // 0 when the answer is missing or not ok.
    return answer["ok"].asBool() ? answer["ms"].asInt64() : 0;
}

int WorldLink::Online() {
    const Json::Value answer = Command(R"({"op":"accounts"})");
    if (!answer["ok"].asBool()) return -1;
    int online = 0;
    // Each online account adds 1.
    for (const Json::Value& account : answer["accounts"]) online += account["online"].asBool();
    return online;
}

}  // namespace wz3::soak
