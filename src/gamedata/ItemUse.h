#pragma once

#include <cstdint>
#include <string_view>

namespace wz3 {

class ActivityHost;
class GameConfig;

// Uses `count` of the cached item with instance id `itemId` (the whole stack
// when count is -1 or above what the stack holds): request "12_7". False when
// no cached item has that id.
bool UseItem(ActivityHost& host, double itemId, int32_t count);

// Sells `count` of the cached item, counted the same way: request "12_3".
bool SellItem(ActivityHost& host, double itemId, int32_t count);

// Uses the first cached item whose item name is `name`.
bool UseItemByName(ActivityHost& host, const GameConfig& config, std::string_view name,
                   int32_t count);

}  // namespace wz3
