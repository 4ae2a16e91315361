#include "activities/AutomationActivities.h"

#include <memory>

#include "activities/dungeon/DungeonRuns.h"
#include "activities/formation/FormationGroup.h"
#include "activities/task/Tasks.h"
#include "gamedata/RewardText.h"
#include "session/CMainWz3.h"
#include "session/daily/DailyRoutine.h"

namespace wz3 {

namespace {

// Keeps the session's reward text alive beside the activities that use it.
class SessionRewards final : public Activity {
  public:
    explicit SessionRewards(CMainWz3& session, const GameConfig& config)
        : text(session, config, &session.Hooks()) {}
    bool Register(const SessionTables&) override { return true; }

    RewardText text;
};

}  // namespace

AutomationActivities AddAutomationActivities(CMainWz3& session, const GameConfig& config) {
    AutomationActivities added;
    auto rewards = std::make_unique<SessionRewards>(session, config);
    const ActivityContext context{session, config, rewards->text};
    auto formations = std::make_unique<FormationGroup>(context);
    auto dungeon = std::make_unique<DungeonRuns>(context);
    auto tasks = std::make_unique<Tasks>(context, *dungeon);
    auto daily = std::make_unique<DailyRoutine>(session, session, session.Hooks());
    added.daily = daily.get();
    added.rewards = &rewards->text;
    added.formations = formations.get();
    added.dungeon = dungeon.get();
    added.tasks = tasks.get();
    added.registered = session.AddActivity(std::move(daily));
    added.registered &= session.AddActivity(std::move(rewards));
    added.registered &= session.AddActivity(std::move(formations));
    added.registered &= session.AddActivity(std::move(dungeon));
    added.registered &= session.AddActivity(std::move(tasks));
    return added;
}

}  // namespace wz3
