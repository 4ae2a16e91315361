#pragma once

#include <cstdint>
#include <string>

namespace wz3 {

// Who started a dungeon run, as the target's "type" and the log lines say it.
inline constexpr const char* kDungeonByDriver = "自动";
inline constexpr const char* kDungeonByHand = "手动调用";
inline constexpr const char* kDungeonByTask = "做任务调用";

// The one entry for a dungeon run, for the activities that need a dungeon
// cleared (the task driver) and the dungeon page.
class DungeonEntry {
  public:
    virtual ~DungeonEntry() = default;
    // Asks for `maxCount` runs of dungeon `id`; refused (and logged) while
    // another activity holds the session.
    virtual void StartDungeon(const std::string& id, const std::string& type, int32_t maxCount) = 0;
};

}  // namespace wz3
