#pragma once

#include <array>
#include <string_view>

#include "world/PlayerModel.h"

namespace wz3::sim {

// The resources of the wooden-ox cards, by index, as a card's "name" shows them.
inline constexpr std::array<std::string_view, 6> kOxResourceIds = {
    "FORAGE", "HORSES", "WOOD", "WEAPONS", "ARMOR", "DRUGS"};

// The index of a resource id; -1 for none of them.
int OxResourceIndex(std::string_view id);

// The next card of the player's deck: a stacked card first, else one from
// the seeded random source (the same seed draws the same cards).
int DrawOxCard(SimWoodenOx& game);

}  // namespace wz3::sim
