#pragma once

#include <string>
#include <vector>

#include "protocol/WireMessage.h"
#include "world/GameRules.h"
#include "world/PlayerModel.h"

namespace wz3::sim {

// Tasks move on when the player does what they ask elsewhere in the world;
// each completed task is announced with a "9_-1" push of its entry.

// A task as the player takes it on: its counters at zero.
SimTask StartedTask(const TaskRule& rule);

// A dungeon was cleared: its dungeon tasks complete.
void DungeonCleared(SimPlayer& player, const GameRules& rules, const std::string& battleId,
                    std::vector<WireMessage>& pushes);
// A hero was recruited: the recruiting tasks complete.
void HeroRecruited(SimPlayer& player, const GameRules& rules, std::vector<WireMessage>& pushes);

// Drinks were drunk in the tavern: the drinking tasks count them.
void Drank(SimPlayer& player, const GameRules& rules, int32_t drinks,
           std::vector<WireMessage>& pushes);
// A piece of equipment was strengthened one level: the strengthening tasks count it.
void Strengthened(SimPlayer& player, const GameRules& rules, std::vector<WireMessage>& pushes);
// Completes the current task `taskId` (its counters full), whatever it asks
// for; false when the player has no such task open.
bool CompleteTask(SimPlayer& player, const GameRules& rules, const std::string& taskId,
                  std::vector<WireMessage>& pushes);

// A new character's offer: the first main and branch tasks it has not done
// yet and the first daily tasks.
void OfferFirstTasks(SimPlayer& player, const GameRules& rules);
// The task of the same chain after `taskId` that the player has not done
// yet (a recruit task is done when the player has the hero); empty at the
// end of the chain.
std::string NextOpenTask(const SimPlayer& player, const GameRules& rules,
                         const std::string& taskId);

}  // namespace wz3::sim
