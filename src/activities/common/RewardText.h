#pragma once

#include <json/value.h>

#include <string>

namespace wz3 {

// The session's reward and cost renderers: the only code that turns reward
// or cost entries into log text, and that applies them to the cached player
// data and the day statistics while doing so. Activities reach them through
// this seam so that they never format an entry themselves.
class RewardText {
  public:
    virtual ~RewardText() = default;
    // What was gained; with `apply` the entries also change the player data
    // and the day's "Rewards" sums.
    virtual std::string FormatRewards(const Json::Value& entries, bool apply) = 0;
    // What was spent; always taken off the player data and added to "Costs".
    virtual std::string FormatCosts(const Json::Value& entries) = 0;
};

}  // namespace wz3
