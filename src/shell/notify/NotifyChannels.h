#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/notify/NotifySettings.h"

namespace wz3 {

// A channel's way out, taken by the notifier's worker thread. Each send
// returns what went wrong, empty on success; the text never holds the
// channel's secrets (its address beyond the host, user, password).
class NotifySender {
  public:
    virtual ~NotifySender() = default;
    // POSTs `body` as application/json to the webhook's URL.
    virtual std::string PostWebhook(const WebhookChannelSettings& webhook,
                                    const std::string& body) = 0;
    // Sends one plain-text mail.
    virtual std::string SendMail(const MailChannelSettings& mail, const std::string& subject,
                                 const std::string& text) = 0;
    // The program is ending: a transfer under way ends at once, and later
    // ones do not start (from any thread).
    virtual void Cancel() = 0;
};

// The sender over libcurl: http(s) for webhooks, smtp(s) for mail, each
// transfer limited to `timeoutMs` so that a dead server holds the worker
// only that long.
class CurlNotifySender final : public NotifySender {
  public:
    explicit CurlNotifySender(int64_t timeoutMs = 15000) : timeoutMs_(timeoutMs) {}

    std::string PostWebhook(const WebhookChannelSettings& webhook,
                            const std::string& body) override;
    std::string SendMail(const MailChannelSettings& mail, const std::string& subject,
                         const std::string& text) override;
    void Cancel() override { cancelled_ = true; }

  private:
    int64_t timeoutMs_;
    std::atomic<bool> cancelled_{false};
};

// The whole message a mail server is given: the headers (From, To, Subject
// encoded for UTF-8, Date, MIME) and the text. Line breaks in the header
// values are dropped, so that nothing in a setting or an account name can
// add a header or a recipient. Lines end in CR LF.
std::string MailMessage(const MailChannelSettings& mail, const std::string& subject,
                        const std::string& text, int64_t wallMs);

// The addresses of a mail setting's "to": split at commas and semicolons,
// trimmed, empty ones left out.
std::vector<std::string> MailRecipients(const std::string& to);

}  // namespace wz3
