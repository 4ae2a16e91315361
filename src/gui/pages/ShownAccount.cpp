/*
 * Builds the ShownAccount that a page is given for a session; a null session yields one that tests
 * false, and no activity groups are looked up for it.
 */
#include "gui/pages/ShownAccount.h"

#include "activities/dungeon/DungeonRuns.h"
#include "activities/formation/FormationGroup.h"
#include "activities/task/Tasks.h"
#include "session/CMainWz3.h"

namespace wz3 {

ShownAccount AccountOf(CMainWz3* session) {
    ShownAccount account;
    account.session = session;
    if (!session) return account;
    account.activities.formations = session->FindActivity<FormationGroup>();
    account.activities.dungeon = session->FindActivity<DungeonRuns>();
    account.activities.tasks = session->FindActivity<Tasks>();
    return account;
}

}  // namespace wz3
