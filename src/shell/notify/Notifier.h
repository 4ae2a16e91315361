#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "shell/notify/NotifyChannels.h"
#include "shell/notify/NotifyEvent.h"
#include "shell/notify/NotifyRateLimit.h"
#include "shell/notify/NotifySettings.h"

namespace wz3 {

class Clock;

// Tells the user what needs them while the program runs unattended: a lost
// account, a refused login key, a crash restart, an update, the day's
// digest, a game reply that changed its shape. Each event goes to every
// channel the user switched on (a webhook, mail).
//
// Post is the one entry point for every part of the program. It never
// blocks: the event is queued (a bounded queue; when it is full the event is
// dropped, counted and reported) and a worker thread of the notifier sends
// it, so that a slow or dead mail server never holds a session's pump or the
// application's loop. The same notice passes at most once within the
// repeat time (an account lost, its key refused or its day told once, each
// other event once per text), and each channel has a token bucket.
//
// Report lines name the channel by its host only: tokens in webhook
// addresses and mail passwords never reach the log.
class Notifier {
  public:
    static constexpr size_t kDefaultQueueLimit = 64;

    struct Options {
        // Required: the rate limit and the {time} of the messages read it.
        Clock* clock = nullptr;
        // The program's report lines (what was sent, dropped, refused).
        std::function<void(std::string_view text)> report;
        // Null: libcurl.
        std::shared_ptr<NotifySender> sender;
        size_t queueLimit = kDefaultQueueLimit;
    };

    Notifier(Options options, NotifySettings settings);
    // Cuts short what is being sent, drops the rest, and ends the worker.
    ~Notifier();

    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    // Hands an event over for sending; from any thread, never blocking.
    // Returns false when it will not be sent: no channel is on, its kind is
    // switched off, the repeat rule holds it back, or the queue is full.
    //
    //   notifier.Post({NotifyKind::ProtocolDrift, "赵云", "22_5 的回复少了 \"code\""});
    bool Post(NotifyEvent event);

    // "发送测试通知": one test notice on every channel switched on in
    // `settings` (which need not be saved yet); `done` is told, on the
    // worker thread, what each channel did ("webhook: 已发送", ...).
    void SendTest(const NotifySettings& settings, std::function<void(std::string result)> done);

    NotifySettings Settings() const;
    void SetSettings(NotifySettings settings);

    // Events dropped because the queue was full.
    uint64_t Dropped() const;
    // Blocks until every queued event has been handled; for tests and the
    // end of the program. Returns false when `timeoutMs` of the machine's
    // time passed first.
    bool WaitIdle(int64_t timeoutMs);

  private:
    struct Job {
        NotifyEvent event;
        // A test's own settings and its listener; the live ones otherwise.
        std::unique_ptr<NotifySettings> settings;
        std::function<void(std::string)> done;
    };

    bool KindSwitchedOn(const NotifySettings& settings, NotifyKind kind) const;
    void Work();
    // Sends one job on each channel; what each did, for a test's listener.
    std::string Send(const Job& job, const NotifySettings& settings);
    std::string SendOn(const std::string& channel, const NotifyEvent& event,
                       const NotifySettings& settings, const std::string& time);
    void Report(std::string_view text) const;

    Options options_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    NotifySettings settings_;
    NotifyRateLimit limit_;
    std::deque<Job> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    uint64_t dropped_ = 0;
    std::thread worker_;
};

}  // namespace wz3
