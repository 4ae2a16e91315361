#pragma once

// A real session with the daily routine added, the settings defaults and a
// stepped clock; requests stay queued (the session is offline) so that a test
// reads them with their delays.

#include <json/value.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "protocol/CommandCode.h"
#include "session/SessionFixture.h"
#include "session/TimerJobTable.h"
#include "session/daily/DailyRoutine.h"
#include "session/settings/SettingsDefaults.h"

namespace wz3::test {

class DailyTest : public SessionTest {
  public:
    static constexpr const char* kLoginBody =
        R"({"account":"demo.s1","adult":false,"key":"k","source":0,"timestamp":1767225600})";
    static constexpr const char* kHomeMove =
        R"(27_1 {"mapId":"2001","points":null,"saveFlag":true})";

  protected:
    DailyTest() {
        session = MakeSession();
        EXPECT_TRUE(ApplySettingsDefaults(session->Document(), "", 5));
        auto owned = std::make_unique<DailyRoutine>(*session, *session, session->Hooks());
        daily = owned.get();
        EXPECT_TRUE(session->AddActivity(std::move(owned)));
        session->SetLoginState(LoginState::Running);
        session->PlayerField(9) = "2001";
        Json::Value& info = session->Document()["info"];
        info["username"] = "demo";
        info["server"] = "s1";
        info["flag"] = "k";
        info["time"] = "1767225600";
        session->PlayerField(2) = 40;
    }

    Json::Value& Set() { return session->Document()["set"]; }

    // The queued requests as "code body +delay" (delay from now).
    std::vector<std::string> Queued() const {
        std::vector<std::string> out;
        for (const SENDSTRCT& r : session->Requests().Pending()) {
            std::string line = FormatCode(r.module, r.action);
            if (!r.body.empty()) line += " " + r.body;
            out.push_back(line + " +" + std::to_string(r.dueTick - clock.TickMs()));
        }
        return out;
    }
    // The queued requests as "code body", without their delays.
    std::vector<std::string> QueuedCodes() const {
        std::vector<std::string> out;
        for (const SENDSTRCT& r : session->Requests().Pending()) {
            std::string line = FormatCode(r.module, r.action);
            if (!r.body.empty()) line += " " + r.body;
            out.push_back(line);
        }
        return out;
    }
    // Delay until an armed timer is due; empty when it is not armed.
    std::optional<int64_t> TimerDelay(int32_t id) const {
        return test::TimerDelay(session->Timers(), clock, id);
    }
    // Runs the pump once a second of stepped time (for long waits).
    void RunSeconds(int64_t seconds) {
        for (int64_t s = 0; s < seconds; ++s) {
            clock.Advance(1000);
            session->PumpPass();
        }
    }
    // The log lines so far, without their time stamps.
    std::vector<std::string> LogTexts() const {
        std::vector<std::string> out;
        for (const std::string& line : session->LogLines()) {
            const size_t cut = line.find("】 ");
            out.push_back(cut == std::string::npos ? line : line.substr(cut + 4));
        }
        return out;
    }
    // The rollover of the automation's start, with its queue and timers
    // cleared so that a test sees only what follows.
    void StartedToday() {
        daily->DayRollover(1500);
        session->Requests().Clear();
        session->ClearTimers();
    }

    std::unique_ptr<CMainWz3> session;
    DailyRoutine* daily = nullptr;
};

}  // namespace wz3::test
