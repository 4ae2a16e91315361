#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

#include "activities/common/ActivityContext.h"
#include "session/Activity.h"
#include "session/Owners.h"
#include "session/SessionRecords.h"

namespace wz3 {

class DungeonEntry;

// Tasks (game module 9): the task driver (timer 2) accepts every task on
// offer, hands in every finished one, and works one open main or branch task
// at a time when it is of a kind the session can do by itself: a dungeon, a
// progress report, or one of the early main tasks that recruit a hero.
class Tasks final : public Activity {
  public:
    static constexpr int64_t kRunPeriodMs = 1800000;
    static constexpr int64_t kBusyRetryMs = 2000;
    static constexpr int64_t kSoonMs = 3000;
    static constexpr int64_t kAfterProgressMs = 20000;
    static constexpr int64_t kRunNowMs = 100;

    Tasks(ActivityContext context, DungeonEntry& dungeon);
    std::string_view Owner() const override { return owner::kTasks; }
    bool Register(const SessionTables& tables) override;

    // Timer 2.
    void TaskDriver();
    // The "任务" page's "立即执行": false (nothing done) before the login.
    bool RunTasksNow();
    // A new day forgets which open tasks were acted on.
    void ForgetHandledTasks();
    const Json::Value& HandledTasks() const { return handledTasks_; }

    void Handle(const RECVSTRCT& message);

  private:
    // One pass of the driver on an idle session.
    void RunOnce();
    // Acts on an open task when it is of a handled kind; false passes it over.
    bool Work(const std::string& taskId, const std::string& eventType);
    bool Handled(const std::string& taskId) const;

    void OnPush(const RECVSTRCT& message);
    void OnAccepted(const RECVSTRCT& message);
    void OnHandedIn(const RECVSTRCT& message);
    void OnProgress(const RECVSTRCT& message);

    ActivityContext context_;
    DungeonEntry& dungeon_;
    Json::Value handledTasks_;
};

}  // namespace wz3
