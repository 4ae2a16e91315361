#pragma once

// A real session with the activity groups added, a stepped clock and the small
// generated game data.

#include <gtest/gtest.h>
#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

#include "activities/AutomationActivities.h"
#include "activities/common/ProcessContext.h"
#include "activities/dungeon/DungeonRuns.h"
#include "activities/formation/FormationGroup.h"
#include "activities/task/Tasks.h"
#include "gamedata/GameConfig.h"
#include "protocol/Json.h"
#include "session/SessionFixture.h"
#include "support/SmallGameConfig.h"

namespace wz3::test {

class ActivityTest : public SessionTest {
  protected:
    ActivityTest();

    FormationGroup& Formation() { return *session->FindActivity<FormationGroup>(); }
    DungeonRuns& Dungeon() { return *session->FindActivity<DungeonRuns>(); }
    Tasks& TaskGroup() { return *session->FindActivity<Tasks>(); }
    Json::Value& Set() { return session->Document()["set"]; }
    Json::Value& Content() { return session->Document()["data"]["10_7"]["content"]; }
    // The day statistics of `name`, "Rewards" or "Costs".
    int64_t DayTotal(const std::string& name, const char* kind) {
        return AsInt64(session->Document()["total"][session->DayKey()][name][kind]);
    }

    // Delay until an armed timer is due; empty when it is not armed.
    std::optional<int64_t> TimerDelay(int32_t id) const {
        return test::TimerDelay(session->Timers(), clock, id);
    }

    // The requests still queued, in queue order.
    std::vector<SENDSTRCT> Pending() const;
    std::vector<std::string> PendingCodes() const;
    // The queued requests of one code.
    std::vector<SENDSTRCT> PendingOf(const std::string& code) const;
    // "code delay body" of every queued request, in queue order, the delay
    // counted from now.
    std::vector<std::string> QueuedWithDelays() const;
    // Forgets the queued requests and the log lines so far.
    void ClearQueueAndLog();
    // Runs the pump until a request of `code` has gone to the game (at most
    // `withinMs`), then delivers `body` as its reply and dispatches it.
    // False when no such request went out in time.
    bool Answer(const std::string& code, const std::string& body, int64_t withinMs = 60000);
    // A push or a reply delivered without waiting for a request.
    void Deliver(const std::string& code, const std::string& body);
    // The log lines since the last call, without their time stamps.
    std::vector<std::string> NewLog();
    // The frames handed to the bridge since the last call, as "code body".
    std::vector<std::string> Sent();

    ProcessContext process{SmallGameConfig()};
    std::unique_ptr<CMainWz3> session;

  private:
    size_t logSeen_ = 0;
};

}  // namespace wz3::test
