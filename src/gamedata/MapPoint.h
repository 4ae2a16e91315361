#pragma once

#include <cstdint>
#include <string>

namespace wz3 {

// One classified point of a dungeon map: its id, its kind ("ENEMY", "BOSS",
// "TASK", "EVENT", "BLOCK" ...), the text shown for it, and a number the
// dungeon run keeps per point (0 when classified).
struct MATTLE_UCT {
    std::string id;
    std::string type;
    std::string text;
    int32_t value = 0;
};

}  // namespace wz3
