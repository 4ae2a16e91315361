#pragma once

#include "activities/common/ActivityContext.h"

namespace wz3 {

class CMainWz3;
class DungeonRuns;
class FormationGroup;
class Tasks;

// The activity groups built so far, as added to one session. The session
// owns them; the pointers stay valid as long as it lives.
struct AutomationActivities {
    FormationGroup* formations = nullptr;
    DungeonRuns* dungeon = nullptr;
    Tasks* tasks = nullptr;
    // False when a table refused an entry: another part of the program
    // registered one of their jobs or modules first.
    bool registered = false;
};

// Adds the activity groups to a session whose pump has not started yet.
AutomationActivities AddAutomationActivities(CMainWz3& session, ActivityContext context);

}  // namespace wz3
