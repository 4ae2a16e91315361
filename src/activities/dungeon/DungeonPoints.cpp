#include "activities/dungeon/DungeonPoints.h"

#include "gamedata/GameConfig.h"

namespace wz3 {

void DungeonPoints::Rebuild(const GameConfig& config, const Json::Value& remains) {
    points_.clear();
    current = kNone;
    config.ClassifyMapPoints(remains, points_);
}

void DungeonPoints::Clear() {
    points_.clear();
    current = kNone;
}

int DungeonPoints::IndexOf(const std::string& id) const {
    for (size_t i = 0; i < points_.size(); ++i) {
        if (points_[i].id == id) return int(i);
    }
    return kNone;
}

void DungeonPoints::RemoveAt(int index) {
    if (index < 0 || size_t(index) >= points_.size()) return;
    points_.erase(points_.begin() + index);
    // The index of the point the run is at follows its point.
    if (current == index) {
        current = kNone;
    } else if (current > index) {
        --current;
    }
}

int DungeonPoints::AddFail(int index) {
    if (index < 0 || size_t(index) >= points_.size()) return 0;
    return ++points_[size_t(index)].value;
}

int DungeonPoints::Choose() const {
    int chosen = kNone;
    for (size_t i = 0; i < points_.size(); ++i) {
        if (points_[i].type == "BOSS" && points_.size() > 1) continue;
        if (chosen == kNone || points_[i].value < points_[size_t(chosen)].value) chosen = int(i);
    }
    return chosen;
}

}  // namespace wz3
