// Bridge round trips per second through the real wz3-codec process, against
// the floor of this machine: a plain loopback TCP ping-pong with frames of
// the same sizes. Prints both and their ratio (goal: at least 0.5).
//
//   wz3_bench_bridge [--count N] [--codec PATH]

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "protocol/BridgeFrame.h"
#include "protocol/net/BridgeServer.h"
#include "shell/CodecPeerLauncher.h"

using namespace wz3;
using Seconds = std::chrono::duration<double>;

namespace {

constexpr uint32_t kSessionId = 0xBE7C4000;
constexpr int kRuns = 5;

// The request every round trip carries: "22_1" with "{}" (32 bytes); the
// peer answers with the 45-byte frame holding its game frame.
constexpr size_t kRequestBytes = 32;
constexpr size_t kReplyBytes = 45;

bool ReadAll(int fd, uint8_t* out, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t got = ::recv(fd, out + done, n - done, 0);
        if (got <= 0) return false;
        done += size_t(got);
    }
    return true;
}

bool WriteAll(int fd, const uint8_t* in, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t sent = ::send(fd, in + done, n - done, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        done += size_t(sent);
    }
    return true;
}

void NoDelay(int fd) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// System calls only: in a forked child of a process with threads nothing
// else is safe.
void Echo(int listener, int count) {
    int fd = ::accept(listener, nullptr, nullptr);
    NoDelay(fd);
    uint8_t in[kRequestBytes], out[kReplyBytes] = {0x5A};
    for (int i = 0; i < count; ++i) {
        if (!ReadAll(fd, in, sizeof in) || !WriteAll(fd, out, sizeof out)) break;
    }
    ::close(fd);
}

// Plain blocking ping-pong over 127.0.0.1 with an echo in another process (as
// the codec peer is) or in another thread of this one.
double FloorRoundTripsPerSecond(int count, bool otherProcess) {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at);
    ::listen(listener, 1);
    socklen_t size = sizeof at;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size);

    std::thread echo;
    pid_t child = -1;
    if (otherProcess) {
        child = ::fork();
        if (child == 0) {
            Echo(listener, count);
            ::_exit(0);
        }
    } else {
        echo = std::thread(Echo, listener, count);
    }
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    NoDelay(fd);
    std::vector<uint8_t> out(kRequestBytes, 0xA5), in(kReplyBytes);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        WriteAll(fd, out.data(), out.size());
        ReadAll(fd, in.data(), in.size());
    }
    const Seconds took = std::chrono::steady_clock::now() - start;
    ::close(fd);
    if (otherProcess) {
        ::waitpid(child, nullptr, 0);
    } else {
        echo.join();
    }
    ::close(listener);
    return count / took.count();
}

// Counts the game frames the peer sends back for the session.
class CountingSession : public SessionLink, public SessionDirectory {
  public:
    void EnqueueReceived(const WireMessage&) override {}
    void ArmDisconnect(int) override {}
    bool IsOnline() const override { return true; }
    void SendGameFrame(std::span<uint8_t>) override {
        std::lock_guard lock(mutex_);
        ++frames_;
        if (frames_ >= target_) reached_.notify_all();
    }
    void WithSession(uint32_t id, const std::function<void(SessionLink&)>& use) override {
        if (id == kSessionId) use(*this);
    }
    void Expect(long target) {
        std::lock_guard lock(mutex_);
        frames_ = 0;
        target_ = target;
    }
    bool Wait(std::chrono::seconds limit) {
        std::unique_lock lock(mutex_);
        return reached_.wait_for(lock, limit, [&] { return frames_ >= target_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable reached_;
    long frames_ = 0;
    long target_ = 0;
};

std::filesystem::path OwnFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int count = 20000;
    std::string codec = (OwnFolder() / "wz3-codec").string();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--count") == 0) count = std::max(100, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--codec") == 0) codec = argv[i + 1];
    }

    CountingSession session;
    BridgeOptions options;
    options.port = 0;
    options.fallbackPort = 0;
    options.dataDir = std::filesystem::temp_directory_path();
    BridgeServer bridge(session, SystemClock::Instance(), options);
    if (!bridge.StartBridgeServer()) {
        std::fprintf(stderr, "cannot start the bridge\n");
        return 1;
    }
    CodecPeerLauncher launcher({codec});
    if (std::string error = launcher.Start(bridge.port()); !error.empty()) {
        std::fprintf(stderr, "cannot start the codec peer: %s\n", error.c_str());
        return 1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!bridge.peerConnected() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!bridge.peerConnected()) {
        std::fprintf(stderr, "the codec peer did not connect\n");
        return 1;
    }

    // Floor and bridge take turns, so that a change in the machine's load
    // touches both sides of each ratio alike.
    std::vector<double> floors, threadFloors, bridges, ratios;
    for (int run = 0; run < kRuns; ++run) {
        floors.push_back(FloorRoundTripsPerSecond(count, true));
        threadFloors.push_back(FloorRoundTripsPerSecond(count, false));
        session.Expect(count);
        const auto start = std::chrono::steady_clock::now();
        // Queued at once: the sender hands them over one at a time, each as
        // soon as the reply to the one before has been handled.
        for (int i = 0; i < count; ++i)
            bridge.BridgeEnqueue(BuildRequestFrame(kSessionId, 1, 22, "{}"));
        if (!session.Wait(std::chrono::seconds(120))) {
            std::fprintf(stderr, "the bridge stalled\n");
            return 1;
        }
        const Seconds took = std::chrono::steady_clock::now() - start;
        bridges.push_back(count / took.count());
        ratios.push_back(bridges.back() / floors.back());
    }

    std::printf("loopback ping-pong floor:       %10.0f round trips/s (echo in another process)\n",
                Median(floors));
    std::printf("  same, echo in another thread: %10.0f round trips/s\n", Median(threadFloors));
    std::printf("bridge through wz3-codec:       %10.0f round trips/s\n", Median(bridges));
    std::printf(
        "ratio (bridge / floor):         %10.2f   (median of %d paired runs; goal: at "
        "least 0.50)\n",
        Median(ratios), kRuns);
    return 0;
}
