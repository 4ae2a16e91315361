#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

namespace wz3 {

class ActivityHost;
class GameConfig;
class SessionHooks;

// The only renderer of reward and cost entries: turns a reply's list into one
// short line for the account log and, where it applies them, keeps the cached
// player data and the day statistics in step with what the server granted or
// took, and announces ItemsGranted to the session's hooks after a reward's
// items are applied. One per session (or per activity of a session); called
// on the session's pump.
class RewardText {
  public:
    RewardText(ActivityHost& host, const GameConfig& config, const SessionHooks* hooks = nullptr)
        : host_(host), config_(config), hooks_(hooks) {}

    // What was gained, e.g. "500银两,青铜剑(1)" without the trailing comma.
    // With `apply` the entries also change the player data and are added to
    // the day statistics under "Rewards"; rewards named in announcements for
    // other players pass false.
    std::string FormatRewards(const Json::Value& entries, bool apply);
    // What was spent; always taken off the player data and added to the day
    // statistics under "Costs".
    std::string FormatCosts(const Json::Value& entries);

  private:
    std::string Reward(const Json::Value& entry, bool apply);
    std::string Cost(const Json::Value& entry);
    // A counter entry: text, and with `apply` the attribute and the statistics.
    std::string Counter(const Json::Value& entry, int attribute, const char* format,
                        const char* statName, int64_t amount, bool apply, bool reward);
    void ApplyLevel(const Json::Value& contents);
    void ApplyItemChanges(const Json::Value& contents, bool reward);
    void AppendTo(int section, const Json::Value& value);
    void AddSkillToPlayerHero(const Json::Value& skillId);
    void AddStatistic(const std::string& name, bool reward, int64_t amount);

    ActivityHost& host_;
    const GameConfig& config_;
    const SessionHooks* hooks_;
};

}  // namespace wz3
