#pragma once

namespace wz3 {

class CMainWz3;
class DailyRoutine;
class DungeonRuns;
class FormationGroup;
class GameConfig;
class RewardText;
class Tasks;

// The activity groups built so far, as added to one session, with the
// session's reward text that they share (its weapon check is the formation
// group's). The session owns them all; the pointers stay valid as long as it
// lives.
struct AutomationActivities {
    // The session's calendar: the day rollover (which the automation's start
    // runs) and the event windows.
    DailyRoutine* daily = nullptr;
    RewardText* rewards = nullptr;
    FormationGroup* formations = nullptr;
    DungeonRuns* dungeon = nullptr;
    Tasks* tasks = nullptr;
    // False when a table refused an entry: another part of the program
    // registered one of their jobs or modules first.
    bool registered = false;
};

// Adds the activity groups to a session whose pump has not started yet.
AutomationActivities AddAutomationActivities(CMainWz3& session, const GameConfig& config);

}  // namespace wz3
