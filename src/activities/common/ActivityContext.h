#pragma once

namespace wz3 {

class ActivityHost;
class GameConfig;
class ProcessContext;
class RewardText;
class SessionHooks;

// What an activity group of one session works with: its session (through the
// narrow host interface), the process-wide game configuration for names and
// rules, the session's reward and cost text, the session's events, and what
// the accounts of the process share.
struct ActivityContext {
    ActivityHost& host;
    const GameConfig& config;
    RewardText& rewards;
    SessionHooks& hooks;
    ProcessContext& process;
};

}  // namespace wz3
