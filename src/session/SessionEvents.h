#pragma once

namespace wz3 {

// The events a session announces through its SessionHooks, in the order a
// day of the account meets them. Each is named for what happened, never for
// who listens; a group announces events of its own from its own folder.

// The session was reset for a new login: the lists, the timer list and the
// busy state are empty again, and per-login state starts afresh.
struct SessionReset {};

// The connection to the game server was lost without a logout being asked
// for (the account reconnects when its settings say so).
struct ConnectionLost {};

// The game refused the login key of the account's login record: the account
// needs a new login capture before it can log in again.
struct LoginKeyRefused {};

// The first player data of a login arrived: the login is complete.
struct PlayerDataLoaded {};

// The automation is starting for a character below level 25, before it
// recruits its first hero.
struct NewcomerStarting {};

// The automation started ("挂机中"): the chain looks at every event once.
struct AutomationStarted {};

// A day begins while the automation runs (once per day, also the first time
// after a start), before anything of the day is queued.
struct NewDay {};

// The day's requests are about to be queued (after the player data refresh
// of a real day change).
struct DayRequestsQueuing {};

// The day's jobs have been armed.
struct DayJobsArmed {};

// The world boss ended (its closing time, the game said it is over, or its
// last boss fell) and the account has left it.
struct WorldBossEnded {};

// A reward's item changes were applied to the player data.
struct ItemsGranted {};

}  // namespace wz3
