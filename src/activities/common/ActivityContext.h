#pragma once

namespace wz3 {

class ActivityHost;
class GameConfig;
class RewardText;

// What an activity group of one session works with: its session (through the
// narrow host interface), the process-wide game configuration for names and
// rules, and the session's reward and cost text.
struct ActivityContext {
    ActivityHost& host;
    const GameConfig& config;
    RewardText& rewards;
};

}  // namespace wz3
