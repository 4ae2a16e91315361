#pragma once

#include <memory>
#include <span>

namespace wz3 {

class Activity;
class CMainWz3;
class ProcessContext;
struct ActivityContext;

// How one activity group is made for a session: from the context every group
// gets, with the session at hand for the few that need more of it (the
// groups made before are found on it with FindActivity).
using ActivityGroupMaker = std::unique_ptr<Activity> (*)(CMainWz3& session,
                                                         const ActivityContext& context);

// The activity groups of the program, in the order they are added to a
// session: a new group is one line of this list.
std::span<const ActivityGroupMaker> AutomationActivityGroups();

// Adds the session's reward text and every activity group to a session whose
// pump has not started yet. The pages find a group with
// CMainWz3::FindActivity<T>(). False when a table refused an entry: another
// part of the program registered one of their jobs or modules first, or a
// group registered what is declared for another owner.
bool AddAutomationActivities(CMainWz3& session, ProcessContext& process);

}  // namespace wz3
