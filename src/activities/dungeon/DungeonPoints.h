#pragma once

#include <json/value.h>

#include <string>
#include <vector>

#include "gamedata/MapPoint.h"

namespace wz3 {

class GameConfig;

// The points of the dungeon map still to fight, in the map's order, each with
// its kind, kind label and fail count (`MATTLE_UCT`'s number), and the point
// the run is at.
class DungeonPoints {
  public:
    static constexpr int kNone = -1;

    // From the enter reply's "remains".
    void Rebuild(const GameConfig& config, const Json::Value& remains);
    void Clear();

    size_t Count() const { return points_.size(); }
    bool Empty() const { return points_.empty(); }
    const MATTLE_UCT& At(int index) const { return points_[size_t(index)]; }
    int IndexOf(const std::string& id) const;
    void RemoveAt(int index);
    // Counts one more failed fight request on a point; returns its count.
    int AddFail(int index);

    // The point with the fewest fails (the first of equals), bosses only once
    // nothing else is left; kNone when no point qualifies.
    int Choose() const;

    int current = kNone;

    bool HasCurrent() const { return current >= 0 && size_t(current) < points_.size(); }

  private:
    std::vector<MATTLE_UCT> points_;
};

}  // namespace wz3
