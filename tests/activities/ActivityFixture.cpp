/*
 * Sets up each activity test with a session that has default settings, the automation activities,
 * an online connection and the Running login state, then offers helpers over its request queue and
 * log. Replies are driven through Answer(), which advances the stepped clock and pumps the session
 * until the request is awaiting, and through Deliver(), which enqueues a message and runs one
 * receive pass. NewLog() remembers how many log lines it has already returned.
 */
#include "activities/ActivityFixture.h"

#include "protocol/CommandCode.h"
#include "session/settings/SettingsDefaults.h"

namespace wz3::test {

ActivityTest::ActivityTest() {
    session = MakeSession();
    EXPECT_TRUE(ApplySettingsDefaults(session->Document(), "", 5));
    EXPECT_TRUE(AddAutomationActivities(*session, process));
    session->SetOnline(true);
    session->SetLoginState(LoginState::Running);
    session->PlayerField(9) = "2001";
}

std::vector<SENDSTRCT> ActivityTest::Pending() const {
    return session->Requests().Pending();
}

std::vector<std::string> ActivityTest::PendingCodes() const {
    std::vector<std::string> codes;
    for (const SENDSTRCT& r : Pending()) codes.push_back(FormatCode(r.module, r.action));
    return codes;
}

std::vector<SENDSTRCT> ActivityTest::PendingOf(const std::string& code) const {
    std::vector<SENDSTRCT> found;
    for (const SENDSTRCT& r : Pending()) {
        if (FormatCode(r.module, r.action) == code) found.push_back(r);
    }
    return found;
}

std::vector<std::string> ActivityTest::QueuedWithDelays() const {
    std::vector<std::string> queued;
    for (const SENDSTRCT& r : Pending())
        queued.push_back(FormatCode(r.module, r.action) + " " +
                         std::to_string(r.dueTick - clock.TickMs()) + " " + r.body);
    return queued;
}

void ActivityTest::ClearQueueAndLog() {
    session->Requests().Clear();
    NewLog();
}

bool ActivityTest::Answer(const std::string& code, const std::string& body, int64_t withinMs) {
    const CommandCode parsed = ParseCode(code);
    auto awaiting = [&] {
        for (const SENDSTRCT& r : session->Requests().Awaiting()) {
            if (r.module == parsed.module && r.action == parsed.action) return true;
        }
        return false;
    };
    // Checks before each step, so a request already out needs no pass; each step is 10 ms, so the
    // default 60000 allows at most 6000 passes.
    for (int64_t waited = 0; !awaiting(); waited += 10) {
        if (waited >= withinMs) return false;
        clock.Advance(10);
        session->PumpPass();
    }
    Deliver(code, body);
    return true;
}

void ActivityTest::Deliver(const std::string& code, const std::string& body) {
    const CommandCode parsed = ParseCode(code);
    session->EnqueueReceived(WireMessage{0, 1, parsed.action, parsed.module, body});
    session->ReceivePass();
}

std::vector<std::string> ActivityTest::NewLog() {
    const std::vector<std::string> lines = session->LogLines();
    std::vector<std::string> fresh;
    if (logSeen_ > lines.size()) logSeen_ = 0;  // the log dropped its oldest lines
    for (size_t i = logSeen_; i < lines.size(); ++i) {
        const size_t cut = lines[i].find("】 ");
        // The cut is 4 bytes on, since "】" takes 3 bytes in UTF-8 plus the space; lines without it
        // are kept whole.
        fresh.push_back(cut == std::string::npos ? lines[i] : lines[i].substr(cut + 4));
    }
    logSeen_ = lines.size();
    return fresh;
}

std::vector<std::string> ActivityTest::Sent() {
    std::vector<std::string> sent;
    for (const SentRequest& r : bridge.Take()) sent.push_back(r.code() + " " + r.body);
    return sent;
}

}  // namespace wz3::test
