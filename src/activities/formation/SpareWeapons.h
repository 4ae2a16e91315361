#pragma once

#include <json/value.h>

#include "activities/common/ActivityContext.h"
#include "session/SessionRecords.h"

namespace wz3 {

class Formations;

// At low level the game hands out weapons faster than a player equips them:
// every spare weapon in the bag goes to a hero that carries none and whose
// class uses that weapon, one "21_3" at a time. It is also the weapon check
// that follows every reward of items.
class SpareWeapons final {
  public:
    // From this level on the player chooses the equipment.
    static constexpr int kLevelLimit = 25;

    SpareWeapons(ActivityContext context, Formations& formations);

    // Sends "21_3" for the first spare weapon and the first hero lacking it.
    void EquipSpareWeapons();
    // Reply 21_3: the weapon moves from the bag to the hero, then the next one.
    void OnEquip(const RECVSTRCT& message);

  private:
    bool WearsWeapon(const Json::Value& hero) const;

    ActivityContext context_;
    Formations& formations_;
};

}  // namespace wz3
