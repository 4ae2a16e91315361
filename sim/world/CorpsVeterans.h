#pragma once

#include <cstddef>
#include <cstdint>

namespace wz3::sim {

// Every corps has two simulated veterans beside the server's characters:
// they stand in its member list, attack its beast and roll the dice board
// for the members.
inline constexpr const char* kVeterans[] = {"老兵甲", "老兵乙"};

inline int64_t VeteranId(int64_t corpsId, size_t index) {
    return 900000 + corpsId * 10 + int64_t(index);
}

}  // namespace wz3::sim
