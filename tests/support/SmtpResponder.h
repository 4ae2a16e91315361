#pragma once

// A mail server's other end on 127.0.0.1, just enough of SMTP for one client
// at a time: it greets, takes EHLO, MAIL, RCPT, DATA and QUIT, refuses AUTH
// or takes it as the test chooses, and keeps every mail it was given.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/LoopbackSocket.h"

namespace wz3::test {

class SmtpResponder {
  public:
    struct Mail {
        std::string from;
        std::vector<std::string> to;
        std::string data;
        // The AUTH line as the client sent it.
        std::string auth;
    };

    // `authAnswer`: the reply to AUTH ("235 ok" or "535 denied"); empty: the
    // server offers no AUTH.
    explicit SmtpResponder(std::string authAnswer = "")
        : authAnswer_(std::move(authAnswer)), serving_([this] { Serve(); }) {}
    ~SmtpResponder() {
        stopping_ = true;
        // Wakes the accept with a connection of our own.
        LoopbackSocket::Connect(listener_.port());
        serving_.join();
    }

    uint16_t port() const { return listener_.port(); }
    std::vector<Mail> Mails() const {
        std::lock_guard lock(mutex_);
        return mails_;
    }

  private:
    static bool ReadLine(LoopbackSocket& socket, std::string& line) {
        line.clear();
        uint8_t c = 0;
        while (socket.ReadExact(&c, 1, 5000)) {
            if (c == '\n') {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return true;
            }
            line += char(c);
        }
        return false;
    }
    static void Say(LoopbackSocket& socket, const std::string& text) {
        const std::string line = text + "\r\n";
        socket.Write({reinterpret_cast<const uint8_t*>(line.data()), line.size()});
    }

    void Serve() {
        while (!stopping_) {
            LoopbackSocket client = listener_.Accept(1000);
            if (!client.valid() || stopping_) continue;
            Talk(client);
        }
    }

    void Talk(LoopbackSocket& client) {
        Say(client, "220 test ESMTP");
        Mail mail;
        std::string line;
        while (ReadLine(client, line)) {
            const std::string verb = line.substr(0, 4);
            if (verb == "EHLO") {
                if (!authAnswer_.empty()) Say(client, "250-test");
                Say(client, authAnswer_.empty() ? "250 test" : "250 AUTH PLAIN");
            } else if (verb == "AUTH") {
                mail.auth = line;
                Say(client, authAnswer_);
            } else if (verb == "MAIL") {
                mail.from = line;
                Say(client, "250 ok");
            } else if (verb == "RCPT") {
                mail.to.push_back(line);
                Say(client, "250 ok");
            } else if (verb == "DATA") {
                Say(client, "354 go on");
                while (ReadLine(client, line) && line != ".") mail.data += line + "\n";
                {
                    std::lock_guard lock(mutex_);
                    mails_.push_back(mail);
                }
                Say(client, "250 queued");
            } else if (verb == "QUIT") {
                Say(client, "221 bye");
                return;
            } else {
                Say(client, "502 no");
            }
        }
    }

    std::string authAnswer_;
    LoopbackListener listener_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<Mail> mails_;
    std::thread serving_;
};

}  // namespace wz3::test
