#include "session/ActivityKind.h"

namespace wz3 {

namespace {

struct KindRow {
    const char* display;
    int32_t module;
};

// Indexed by value + 1.
constexpr KindRow kKinds[] = {
    {"空闲", -1},     {"南蛮入侵", 32}, {"皇城争霸", 37}, {"军团城战", 61},
    {"大闹洞房", 46}, {"东吴抢亲", 48}, {"三国无双", 65}, {"将星", 64},
    {"魔神入侵", 68}, {"一夫当关", 35}, {"副本", 22},
};

}  // namespace

const char* ActivityDisplayName(int32_t activity) {
    if (activity < -1 || activity >= kChainPositions) return "未知";
    return kKinds[activity + 1].display;
}

int32_t ActivityModule(int32_t activity) {
    if (activity < -1 || activity >= kChainPositions) return -1;
    return kKinds[activity + 1].module;
}

}  // namespace wz3
