/*
 * Queues notification events from any thread and sends them on one worker thread over each
 * switched-on channel. Post filters by settings and the repeat rule under the mutex, then appends
 * to a bounded deque. SendTest appends a job that carries its own settings and listener. Work pops
 * one job at a time, releases the mutex while Send runs, and signals idle_ when the queue drains.
 * The mutex guards settings_, the rate limit, the queue and the busy and stopping flags.
 */
#include "shell/notify/Notifier.h"

#include <chrono>
#include <cstdio>

#include "protocol/Clock.h"
#include "shell/notify/NotifyTemplate.h"
#include "shell/notify/SecretMask.h"

namespace wz3 {

namespace {

constexpr const char* kWebhook = "webhook";
constexpr const char* kMail = "mail";

// The int64_t cast comes before the multiply, so a large repeatMinutes (up to 1000000, or 6e10 ms)
// does not overflow int. For example, repeatMinutes 10 gives repeatMs 600000 and refillSeconds 60
// gives refillMs 60000.
NotifyRateLimit::Limits LimitsOf(const NotifySettings& settings) {
    return {settings.burst, int64_t(settings.refillSeconds) * 1000,
            int64_t(settings.repeatMinutes) * 60000};
}

std::string LocalTimeText(const Clock& clock) {
    // tm_year counts from 1900 and tm_mon from 0, hence the corrections below.
    const std::tm now = clock.LocalTime(std::time_t(clock.WallMs() / 1000));
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", now.tm_year + 1900,
                  now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    return text;
}

TemplateFields FieldsOf(const NotifyEvent& event, const std::string& time) {
    TemplateFields fields;
    fields.values["event"] = std::string(NotifyKindTitle(event.kind));
    fields.values["kind"] = std::string(NotifyKindKey(event.kind));
    fields.values["account"] = event.account;
    fields.values["text"] = event.text;
    fields.values["time"] = time;
    return fields;
}

// What the repeat rule counts as the same notice. An account is lost, or
// its key refused, or its day told, once whatever the words; an update, a
// crash or a changed reply is told again when it is another one.
std::string RepeatSubject(const NotifyEvent& event) {
    switch (event.kind) {
        case NotifyKind::Disconnected:
        case NotifyKind::KeyRefused:
        case NotifyKind::DailyDigest:
            return event.account;
        default:
            return event.account + "\n" + event.text;
    }
}

// "【每日汇总】赵云": the mail's subject and the report's name of an event.
std::string Headline(const NotifyEvent& event) {
    std::string headline = "【" + std::string(NotifyKindTitle(event.kind)) + "】";
    return event.account.empty() ? headline : headline + event.account;
}

}  // namespace

Notifier::Notifier(Options options, NotifySettings settings)
    : options_(std::move(options)), settings_(std::move(settings)) {
    // A null sender is replaced with the libcurl one, so Send and the destructor call through
    // options_.sender without checking it.
    if (!options_.sender) options_.sender = std::make_shared<CurlNotifySender>();
    limit_.SetLimits(LimitsOf(settings_));
    worker_ = std::thread([this] { Work(); });
}

Notifier::~Notifier() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Queued jobs are discarded, test jobs included, so their listeners are never called.
        queue_.clear();
    }
    // Cancel comes before join, so a transfer under way ends at once instead of holding the join
    // for its whole timeout.
    options_.sender->Cancel();
    wake_.notify_all();
    worker_.join();
}

bool Notifier::KindSwitchedOn(const NotifySettings& settings, NotifyKind kind) const {
    switch (kind) {
        case NotifyKind::Disconnected:
            return settings.disconnect;
        case NotifyKind::KeyRefused:
            return settings.keyRefused;
        case NotifyKind::CrashRestart:
            return settings.crashRestart;
        case NotifyKind::Update:
            return settings.update;
        case NotifyKind::DailyDigest:
            return settings.dailyDigest;
        case NotifyKind::ProtocolDrift:
            return settings.protocolDrift;
        case NotifyKind::Test:
            // A Test event handed to Post passes this check but still needs AnyChannel in the live
            // settings.
            return true;
    }
    return false;
}

bool Notifier::Post(NotifyEvent event) {
    bool full = false;
    uint64_t dropped = 0;
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || !settings_.AnyChannel() || !KindSwitchedOn(settings_, event.kind))
            return false;
        // Checked before queueing, so that a storm of one event never fills
        // the queue for the others.
        if (!limit_.TakeRepeat(event.kind, RepeatSubject(event), options_.clock->TickMs()))
            return false;
        if (queue_.size() >= options_.queueLimit) {
            full = true;
            dropped = ++dropped_;
        } else {
            queue_.push_back({std::move(event), nullptr, nullptr});
        }
    }
    // The report is made outside the lock, so a report callback that calls back into the notifier
    // cannot deadlock on mutex_.
    if (full) {
        Report("notification dropped, the queue is full: " + Headline(event) + " (" +
               std::to_string(dropped) + " dropped so far)");
        return false;
    }
    wake_.notify_one();
    return true;
}

void Notifier::SendTest(const NotifySettings& settings,
                        std::function<void(std::string result)> done) {
    {
        std::lock_guard lock(mutex_);
        // Once stopping, the test is not queued and `done` is never called.
        if (stopping_) return;
        // A test asked for by hand is never dropped for a full queue: it
        // waits behind the others.
        queue_.push_back({NotifyEvent{NotifyKind::Test, "", "这是一条测试通知"},
                          std::make_unique<NotifySettings>(settings), std::move(done)});
    }
    wake_.notify_one();
}

NotifySettings Notifier::Settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

void Notifier::SetSettings(NotifySettings settings) {
    std::lock_guard lock(mutex_);
    // Existing tokens and recorded repeat times are kept; only the limits they are checked against
    // change.
    limit_.SetLimits(LimitsOf(settings));
    settings_ = std::move(settings);
}

uint64_t Notifier::Dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

bool Notifier::WaitIdle(int64_t timeoutMs) {
    std::unique_lock lock(mutex_);
    // Idle means nothing queued and nothing mid-send. busy_ covers the job already popped, which
    // an empty queue alone would miss.
    return idle_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [this] { return queue_.empty() && !busy_; });
}

void Notifier::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // Stopping wins over queued work; the destructor has cleared the queue by then anyway.
        if (stopping_) break;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        // The settings are copied under the lock, so a SetSettings during the send cannot change
        // them halfway. A test job uses its own copy instead.
        const NotifySettings settings = job.settings ? *job.settings : settings_;
        // SendOn takes the same mutex for a token, so holding it across the send and the listener
        // would deadlock.
        lock.unlock();
        const std::string result = Send(job, settings);
        if (job.done) job.done(result);
        lock.lock();
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
    // Wakes any WaitIdle caller on shutdown so none waits out its full timeout.
    busy_ = false;
    idle_.notify_all();
}

std::string Notifier::Send(const Job& job, const NotifySettings& settings) {
    const std::string time = LocalTimeText(*options_.clock);
    std::string results;
    // Appends one line per channel tried: an empty problem counts as sent, and anything else
    // counts as a failure carrying its text.
    auto tell = [&](const char* channel, const std::string& problem) {
        if (!results.empty()) results += "\n";
        results += std::string(channel == kWebhook ? "网络推送" : "邮件") + ": " +
                   (problem.empty() ? "已发送" : "失败 " + problem);
    };
    if (settings.webhook.enabled) tell(kWebhook, SendOn(kWebhook, job.event, settings, time));
    if (settings.mail.enabled) tell(kMail, SendOn(kMail, job.event, settings, time));
    if (results.empty()) results = "没有开启的通知方式";
    return results;
}

std::string Notifier::SendOn(const std::string& channel, const NotifyEvent& event,
                             const NotifySettings& settings, const std::string& time) {
    const bool webhook = channel == kWebhook;
    const std::string where =
        channel + " (" + MaskedUrl(webhook ? settings.webhook.url : settings.mail.url) + ")";
    bool token = true;
    {
        std::lock_guard lock(mutex_);
        // Post's repeat check uses the same limit object from other threads, so the token is taken
        // under the mutex.
        token = limit_.TakeToken(channel, options_.clock->TickMs());
    }
    if (!token) {
        Report("notification not sent by " + where + ", too many at once: " + Headline(event));
        // A refused token is returned as the channel's problem, so a test listener sees it too.
        return "发送太频繁,稍后再试";
    }
    std::string problem;
    if (webhook) {
        const std::string body = FillTemplate(settings.webhook.bodyTemplate, FieldsOf(event, time),
                                              TemplateEscaping::Json);
        problem = options_.sender->PostWebhook(settings.webhook, body);
    } else {
        // The mail body is the account line if there is one, then the event text, a blank line and
        // the time.
        std::string text = event.text + "\n\n" + time;
        if (!event.account.empty()) text = event.account + "\n" + text;
        problem = options_.sender->SendMail(settings.mail, "wz3 " + Headline(event), text);
    }
    // Whatever a server said back may quote what it was given.
    problem = MaskSecrets(problem, {settings.webhook.url, settings.mail.url, settings.mail.user,
                                    settings.mail.password});
    if (problem.empty()) {
        Report("notification sent by " + where + ": " + Headline(event));
    } else {
        Report("notification not sent by " + where + ": " + problem);
    }
    return problem;
}

void Notifier::Report(std::string_view text) const {
    if (options_.report) options_.report(text);
}

}  // namespace wz3
