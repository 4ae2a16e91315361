/*
 * Runs the control port. Start binds a loopback TCP listener and starts the accept thread.
 * AcceptLoop records each client's socket and gives it a thread running Serve, which cuts the
 * incoming bytes into lines and answers each line with one compact JSON line. Each command goes
 * first to the extension and then to ExecuteControl. `mutex_` guards the client sockets and
 * threads, which the accept thread, the client threads and Stop all share.
 */
#include "world/ControlServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "protocol/Json.h"
#include "world/Control.h"

namespace wz3::sim {

namespace {

bool SendAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // MSG_NOSIGNAL turns a peer that has already closed into an error return rather than a
        // SIGPIPE. A short send loops to send the rest.
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // A zero-byte send, or any error other than EINTR, reports failure so that Serve drops the
        // client.
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

ControlServer::ControlServer(GameServer& server) : server_(server) {}

ControlServer::~ControlServer() {
    Stop();
}

std::string ControlServer::Start(uint16_t port) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return std::strerror(errno);
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // After listen succeeds, getsockname rewrites `at` with the bound address, so port 0 reads
    // back as the port the system chose.
    socklen_t size = sizeof at;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        ::listen(listenFd_, 16) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
        const std::string why = std::strerror(errno);
        ::close(listenFd_);
        listenFd_ = -1;
        return "cannot listen on control port " + std::to_string(port) + ": " + why;
    }
    port_ = ntohs(at.sin_port);
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    return {};
}

void ControlServer::Stop() {
    // The exchange lets only the first call proceed, so the destructor after an explicit Stop
    // joins nothing twice. A server that never listened also returns here.
    if (listenFd_ < 0 || stopping_.exchange(true)) return;
    // Shutting a socket down wakes the thread blocked on it.
    ::shutdown(listenFd_, SHUT_RDWR);
    acceptThread_.join();
    ::close(listenFd_);
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        // Shutdown makes each client's recv return 0, and Serve then closes its own socket.
        for (int fd : clients_) ::shutdown(fd, SHUT_RDWR);
        // The threads are joined outside the lock because each Serve takes `mutex_` as it
        // finishes, and holding it here would deadlock.
        threads.swap(clientThreads_);
    }
    for (auto& t : threads) t.join();
}

void ControlServer::AcceptLoop() {
    while (!stopping_) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // Any other error, including the one the shutdown in Stop causes, ends the accept
            // thread.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        std::lock_guard lock(mutex_);
        // Checking under the lock keeps a client from being added after Stop has taken the thread
        // list.
        if (stopping_) {
            ::close(fd);
            return;
        }
        clients_.push_back(fd);
        clientThreads_.emplace_back([this, fd] { Serve(fd); });
    }
}

void ControlServer::Serve(int fd) {
    std::string pending;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(chunk, size_t(n));
        size_t nl;
        bool open = true;
        // A failed send stops the answers to the lines still buffered.
        while (open && (nl = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            // Blank or whitespace-only lines get no answer at all.
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            const Json::Value command = ParseJson(line);
            Json::Value answer;
            if (command.isNull()) {
                answer["ok"] = false;
                answer["error"] = "a command is one line of JSON";
            } else if (std::optional<Json::Value> other =
                           extension_ ? extension_(command) : std::nullopt) {
                answer = std::move(*other);
            } else {
                answer = ExecuteControl(server_, command);
            }
            open = SendAll(fd, JsonCompact(answer) + "\n");
        }
        // A partial line longer than kLongestLine (1 MiB) with no newline drops the client.
        if (!open || pending.size() > kLongestLine) break;
    }
    std::lock_guard lock(mutex_);
    // The socket leaves the list before it is closed, so Stop never shuts down a number the system
    // may have reused.
    clients_.erase(std::remove(clients_.begin(), clients_.end(), fd), clients_.end());
    ::close(fd);
}

}  // namespace wz3::sim
