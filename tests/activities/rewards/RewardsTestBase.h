#pragma once

// The daily rewards group on a real session: requests stay queued (the
// session is offline) so that their bodies and delays can be read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "activities/ActivityFixture.h"
#include "activities/rewards/DailyRewards.h"
#include "protocol/CommandCode.h"
#include "session/TimerJobTable.h"
#include "session/daily/DailyRoutine.h"

namespace wz3::test {

using Strings = std::vector<std::string>;

class RewardsTest : public ActivityTest {
  protected:
    RewardsTest() {
        session->SetOnline(false);
        Content()["items"] = Json::Value(Json::arrayValue);
        Content()["pack"]["limit"] = 60;
    }

    DailyRewards& Rewards() { return *session->FindActivity<DailyRewards>(); }
    DailyRoutine& Daily() { return *session->FindActivity<DailyRoutine>(); }

    // The queued requests as "code body +delay" ("code +delay" without a body).
    Strings Queued() const {
        Strings out;
        for (const SENDSTRCT& r : Pending()) {
            std::string line = FormatCode(r.module, r.action);
            if (!r.body.empty()) line += " " + r.body;
            out.push_back(line + " +" + std::to_string(r.dueTick - clock.TickMs()));
        }
        return out;
    }
    // Only the queued requests of these codes, in queue order.
    Strings QueuedOf(std::initializer_list<std::string> codes) const {
        Strings out;
        for (const std::string& line : Queued())
            for (const std::string& code : codes)
                if (line.rfind(code + " ", 0) == 0) out.push_back(line);
        return out;
    }
    // A reply to a request with `tag`, handled at once.
    void Reply(const std::string& code, const std::string& body, const std::string& tag = "",
               const std::string& requestBody = "") {
        const CommandCode parsed = ParseCode(code);
        RECVSTRCT message;
        message.module = parsed.module;
        message.action = parsed.action;
        message.body = body;
        message.requestTag = tag;
        message.requestBody = requestBody;
        session->WithAccountDocument([&](Json::Value&) { session->DispatchReceived(message); });
    }
    void Forget() {
        session->Requests().Clear();
        NewLog();
    }
};

}  // namespace wz3::test
