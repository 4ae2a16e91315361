#include "activities/AutomationActivities.h"

#include <memory>

#include "activities/dungeon/DungeonRuns.h"
#include "activities/formation/FormationGroup.h"
#include "activities/task/Tasks.h"
#include "session/CMainWz3.h"

namespace wz3 {

AutomationActivities AddAutomationActivities(CMainWz3& session, ActivityContext context) {
    AutomationActivities added;
    auto formations = std::make_unique<FormationGroup>(context);
    auto dungeon = std::make_unique<DungeonRuns>(context);
    auto tasks = std::make_unique<Tasks>(context, *dungeon);
    added.formations = formations.get();
    added.dungeon = dungeon.get();
    added.tasks = tasks.get();
    added.registered = session.AddActivity(std::move(formations));
    added.registered &= session.AddActivity(std::move(dungeon));
    added.registered &= session.AddActivity(std::move(tasks));
    return added;
}

}  // namespace wz3
