// Idle cost of many sessions: each keeps the timers of a logged-in account
// (the "0_2" heartbeat every 5 s answered by a stand-in bridge, the activity
// chain watcher, the stamina and vigour bookkeeping) on the shared pump
// scheduler, and the program reports the process's CPU use over the run.
//
//   wz3_bench_session_idle [--sessions N] [--seconds S]
//
// Goal: under 1% of one core for 1,000 sessions. The wake-ups are the
// process's context switches over the run (every thread's waits that ended).

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "protocol/BridgeFrame.h"
#include "protocol/ByteArray.h"
#include "protocol/Json.h"
#include "protocol/SessionLink.h"
#include "session/CMainWz3.h"
#include "session/PumpScheduler.h"
#include "session/TimerJobTable.h"

namespace {

using namespace wz3;

// The times a thread of the process gave up the processor to wait: each is
// one wake-up later.
uint64_t WaitsSoFar() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return uint64_t(usage.ru_nvcsw) + uint64_t(usage.ru_nivcsw);
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The bridge and the game server in one: every request frame is answered at
// once with a "0_2" reply carrying the server time. It answers on the pump
// that sends the request, so the reply is dispatched on that session's next
// pass, 10 ms later; the threads of the real bridge and connections are left
// out (the bridge benchmark measures those), and what is measured is the
// sessions' own cost.
class AnsweringBridge final : public FrameQueue {
  public:
    explicit AnsweringBridge(std::vector<std::unique_ptr<CMainWz3>>& sessions)
        : sessions_(sessions) {}

    void BridgeEnqueue(std::unique_ptr<ByteArray> frame) override {
        frame->setPosition(bridge_frame::kOwnerAt);
        const auto owner = uint32_t(frame->readInt());
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        const std::string body =
            "{\"time\":" +
            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) +
            "}";
        sessions_[owner]->EnqueueReceived(WireMessage{0, 1, 2, 0, body});
        ++answered_;
    }
    void BridgeEnqueueFront(std::unique_ptr<ByteArray> frame) override {
        BridgeEnqueue(std::move(frame));
    }

    uint64_t answered() const { return answered_; }

  private:
    std::vector<std::unique_ptr<CMainWz3>>& sessions_;
    std::atomic<uint64_t> answered_{0};
};

// The heartbeat as the login module keeps it: each "0_2" reply syncs the
// server clock and queues the next "0_2" five seconds later.
class Heartbeat final : public Activity {
  public:
    explicit Heartbeat(CMainWz3& session) : session_(session) {}
    bool Register(const SessionTables& tables) override {
        return tables.Module(0, [this](const RECVSTRCT& message) {
            const Json::Value reply = ParseJson(message.body);
            if (!reply.isNull()) session_.ServerTime().Sync(reply["time"].asDouble());
            session_.SendRequest("0_2", "", {.delayMs = 5000, .allowDuplicate = true});
        });
    }

  private:
    CMainWz3& session_;
};

}  // namespace

int main(int argc, char** argv) {
    int sessionCount = 1000;
    int seconds = 12;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--sessions") == 0) sessionCount = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atoi(argv[i + 1]);
    }
    if (sessionCount < 1 || seconds < 1) {
        std::fprintf(stderr, "usage: %s [--sessions N] [--seconds S]\n", argv[0]);
        return 2;
    }

    Clock& clock = SystemClock::Instance();
    PumpScheduler scheduler(clock);
    std::vector<std::unique_ptr<CMainWz3>> sessions;
    AnsweringBridge bridge(sessions);
    const std::filesystem::path dataDir = std::filesystem::temp_directory_path();

    for (int i = 0; i < sessionCount; ++i) {
        SessionServices services;
        services.clock = &clock;
        services.bridge = &bridge;
        services.scheduler = &scheduler;
        services.dataDir = dataDir;
        sessions.push_back(std::make_unique<CMainWz3>(uint32_t(i), services));
    }
    for (int i = 0; i < sessionCount; ++i) {
        CMainWz3& session = *sessions[size_t(i)];
        session.AddActivity(std::make_unique<Heartbeat>(session));
        session.SetLoginState(LoginState::Running);
        session.SetOnline(true);
        // What a completed login leaves armed, the heartbeats spread over 5 s.
        session.ArmTimer(timer::kChainWatcher, 1000);
        session.ArmTimer(timer::kStaminaBookkeeping, 1800000);
        session.ArmTimer(timer::kVigourBookkeeping, 10);
        session.SendRequest("0_2", "",
                            {.delayMs = int64_t(i) * 5000 / sessionCount, .allowDuplicate = true});
        session.StartPump();
    }

    // Let the start-up passes settle before measuring.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const uint64_t answeredBefore = bridge.answered();
    const double cpuBefore = CpuSeconds();
    const uint64_t waitsBefore = WaitsSoFar();
    const auto wallBefore = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double cpu = CpuSeconds() - cpuBefore;
    const uint64_t waits = WaitsSoFar() - waitsBefore;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    const uint64_t answered = bridge.answered() - answeredBefore;

    const double share = cpu / wall * 100.0;
    std::printf("sessions            %d\n", sessionCount);
    std::printf("measured            %.1f s\n", wall);
    std::printf("heartbeats          %llu (%.1f per session per 5 s)\n",
                static_cast<unsigned long long>(answered),
                double(answered) / sessionCount / (wall / 5.0));
    std::printf("pump threads        %d\n", scheduler.ThreadCount());
    std::printf("wake-ups            %.0f per second (%.2f per heartbeat)\n", double(waits) / wall,
                answered ? double(waits) / double(answered) : 0.0);
    std::printf("process CPU         %.3f s = %.2f%% of one core (goal: under 1%%)\n", cpu, share);

    for (auto& session : sessions) session->StopPump();
    return share < 1.0 ? 0 : 1;
}
