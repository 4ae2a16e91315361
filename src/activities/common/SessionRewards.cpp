/*
 * Builds the session's reward text with its session, configuration and hooks.
 */
#include "activities/common/SessionRewards.h"

#include "session/CMainWz3.h"

namespace wz3 {

SessionRewards::SessionRewards(CMainWz3& session, const GameConfig& config)
    : text_(session, config, &session.Hooks()) {}

}  // namespace wz3
