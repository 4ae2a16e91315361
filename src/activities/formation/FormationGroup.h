#pragma once

#include "activities/common/ActivityContext.h"
#include "activities/formation/Formations.h"
#include "activities/formation/SpareWeapons.h"
#include "activities/formation/SpiritVisits.h"
#include "activities/formation/Tavern.h"
#include "session/Activity.h"
#include "session/Owners.h"

namespace wz3 {

// The formation page's activity group: formations and skills, spare weapons,
// spirit visits and the tavern. It owns game modules 21 and 41, timer 64, and
// the chain's idle step that puts the default formation back whenever the
// session falls idle; it checks the formations when a login completes and
// after the world boss, and the spare weapons when a newcomer starts and
// whenever items are granted.
class FormationGroup final : public Activity {
  public:
    explicit FormationGroup(ActivityContext context);
    std::string_view Owner() const override { return owner::kFormations; }
    bool Register(const SessionTables& tables) override;

    Formations& Lineup() { return formations_; }
    SpareWeapons& Weapons() { return weapons_; }
    SpiritVisits& Spirits() { return spirits_; }
    Tavern& Drinks() { return tavern_; }

    // Module 21: the equip, placement, skill and spirit visit replies.
    void HandleModule21(const RECVSTRCT& message);

  private:
    Formations formations_;
    SpareWeapons weapons_;
    SpiritVisits spirits_;
    Tavern tavern_;
};

}  // namespace wz3
