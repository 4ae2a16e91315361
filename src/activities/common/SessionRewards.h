#pragma once

#include "gamedata/RewardText.h"
#include "session/Activity.h"

namespace wz3 {

class CMainWz3;
class GameConfig;

// The session's one reward and cost text, kept beside the activity groups
// that share it; it announces ItemsGranted to the session's hooks.
class SessionRewards final : public Activity {
  public:
    SessionRewards(CMainWz3& session, const GameConfig& config);
    bool Register(const SessionTables&) override { return true; }

    RewardText& Text() { return text_; }

  private:
    RewardText text_;
};

}  // namespace wz3
