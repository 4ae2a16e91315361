#pragma once

#include <functional>

#include "activities/common/ActivityContext.h"
#include "activities/items/Bag.h"
#include "activities/items/Strengthening.h"
#include "activities/items/Treasures.h"
#include "session/Activity.h"
#include "session/Owners.h"

namespace wz3 {

// The items and equipment of the "背包", "强化" and "宝物" pages: the bag
// (module 12, timers 39 and 68), strengthening and sealing (module 20,
// timers 19 and 53) and the treasures (module 42). The day's start tidies
// the treasures up (DayRequestsQueuing).
class ItemsGroup final : public Activity {
  public:
    // `equipSpareWeapons` is the weapon check that follows every use or sale.
    ItemsGroup(ActivityContext context, std::function<void()> equipSpareWeapons);
    std::string_view Owner() const override { return owner::kItems; }
    bool Register(const SessionTables& tables) override;

    Bag& Items() { return bag_; }
    Strengthening& Equipment() { return strengthening_; }
    Treasures& Jars() { return treasures_; }

  private:
    Bag bag_;
    Strengthening strengthening_;
    Treasures treasures_;
};

}  // namespace wz3
