#pragma once

#include <string>
#include <vector>

#include "protocol/WireMessage.h"
#include "world/GameRules.h"
#include "world/PlayerModel.h"

namespace wz3::sim {

// Tasks move on when the player does what they ask elsewhere in the world;
// each completed task is announced with a "9_-1" push of its entry.

// A dungeon was cleared: its dungeon tasks complete.
void DungeonCleared(SimPlayer& player, const GameRules& rules, const std::string& battleId,
                    std::vector<WireMessage>& pushes);
// A hero was recruited: the recruiting tasks complete.
void HeroRecruited(SimPlayer& player, const GameRules& rules, std::vector<WireMessage>& pushes);

// A new character's offer: the first main and branch tasks and the first
// daily tasks.
void OfferFirstTasks(SimPlayer& player, const GameRules& rules);

}  // namespace wz3::sim
