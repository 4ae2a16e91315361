#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "activities/common/ActivityContext.h"
#include "activities/gates/BeastDuel.h"
#include "activities/gates/GeneralStar.h"
#include "session/Activity.h"
#include "session/Owners.h"
#include "session/SessionRecords.h"

namespace wz3 {

class Formations;
class Strengthening;
class Tavern;
struct Reply;

// Pass the gates ("闯关", game module 50), a dice board: timer 32 claims,
// abandons or works the open pass-the-gates task (the tasks whose id begins
// with "F"), rolls while the day's nine rolls last and then accepts the help
// corps members gave; timer 30 asks for the day's help records at 05:01 and
// timer 60 rolls once for every corps member at 05:02:30. The group also
// holds the general star's floors and the beast duel.
class PassTheGates final : public Activity {
  public:
    static constexpr int64_t kIdleMs = 60000;
    static constexpr int64_t kWorldBossHourMs = 300000;
    static constexpr int64_t kAfterRollMs = 7200000;
    static constexpr int64_t kSoonMs = 1000;
    static constexpr int64_t kAfterAbandonMs = 2000;
    static constexpr int64_t kAbandonDelayMs = 200;
    static constexpr int64_t kHelpRollDelayMs = 100;
    static constexpr int64_t kRecordsPollMs = 10000;
    static constexpr int64_t kRecordsAskedMs = 62000;
    static constexpr int64_t kMembersAfterRecordsMs = 2000;
    static constexpr int32_t kRollsPerDay = 9;
    static constexpr int32_t kHelpTopLevel = 110;

    PassTheGates(ActivityContext context, Tavern& tavern, Strengthening& strengthening,
                 Formations& formations);
    std::string_view Owner() const override { return owner::kPassTheGates; }
    bool Register(const SessionTables& tables) override;

    // Timer 32.
    void WorkTasks();
    // Timer 30: the day's help records at 05:01.
    void AskHelpRecords();
    // Timer 60: a roll for every other corps member.
    void HelpMembers();
    // Module 50.
    void Handle(const RECVSTRCT& message);

  private:
    // What became of a pass-the-gates task: the log fragment telling it
    // ("" when nothing was done), and whether it was claimed.
    struct TaskOutcome {
        std::string text;
        bool claimed = false;
    };
    // Claims, abandons or works one pass-the-gates task.
    TaskOutcome ApplyTaskRule(const Json::Value& task);
    void Abandon(const std::string& taskId);

    void OnRoll(const Reply& reply);
    void OnClaim(const Reply& reply);
    void OnAbandoned(const Reply& reply);
    void OnHelped(const Reply& reply, const RECVSTRCT& message);
    void OnHelpAccepted(const Reply& reply);
    void OnHelpRecords(const Reply& reply);
    void OnHelpRecordPush(const RECVSTRCT& message);

    Json::Value& Currents();
    Json::Value& DailyLog();
    bool Setting(const char* key) const;

    ActivityContext context_;
    Tavern& tavern_;
    Strengthening& strengthening_;
    GeneralStar generalStar_;
    BeastDuel beastDuel_;
};

}  // namespace wz3
