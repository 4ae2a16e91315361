#include "session/ModuleHandlerTable.h"

#include <utility>

namespace wz3 {

namespace {

// Every module that answers requests or pushes messages the program acts on.
// Requests of other modules (map moves "27_1", "27_2") are still sent; their
// messages are traced and dropped.
constexpr std::pair<int32_t, const char*> kModuleRoles[] = {
    {0, "server time and heartbeat"},
    {9, "tasks"},
    {10, "login and player data"},
    {11, "money tree, holy dew, treasure bowl"},
    {12, "selling and using items"},
    {15, "chat channels and system messages"},
    {16, "gift packs"},
    {17, "mail"},
    {18, "daily sign-in"},
    {19, "friend chat and friend data"},
    {20, "equipment strengthening and sealing"},
    {21, "formations, skills, spirit practice"},
    {22, "dungeons"},
    {24, "VIP welfare"},
    {25, "shop purchases"},
    {28, "ranking lists"},
    {29, "mount training"},
    {30, "team invitations and rooms"},
    {32, "world boss"},
    {34, "corps"},
    {35, "single-lane defence"},
    {37, "palace contest"},
    {39, "level-up gifts, fishing, event activities"},
    {41, "tavern drinking"},
    {42, "jar smashing and treasure decomposition"},
    {43, "lighting the dragon pearl"},
    {46, "troop drill"},
    {47, "bridal-chamber raid"},
    {48, "bride raid"},
    {49, "dragon hall duel"},
    {50, "dice board and corps help"},
    {51, "team general-slaying"},
    {55, "sworn-brother battle"},
    {56, "reclaiming missed rewards"},
    {58, "bride raid double-silver option"},
    {61, "corps city war"},
    {62, "classic campaigns"},
    {64, "general star"},
    {65, "unrivalled campaign"},
    {66, "ranking data"},
    {67, "troop strengthening"},
    {68, "demon invasion"},
    {70, "royal contest"},
    {90, "world conquest"},
    {95, "mystic realm"},
    {96, "beast duel"},
    {98, "cross-server arena"},
};

}  // namespace

ModuleHandlerTable::ModuleHandlerTable() {
    for (auto [module, role] : kModuleRoles) slots_[size_t(module)].role = role;
}

bool ModuleHandlerTable::Register(int32_t module, ModuleHandler handler) {
    if (module < 0 || module > kHighestModule || !handler) return false;
    Slot& slot = slots_[size_t(module)];
    if (!slot.role || slot.handler) return false;
    slot.handler = std::move(handler);
    return true;
}

const ModuleHandler* ModuleHandlerTable::Find(int32_t module) const {
    if (module < 0 || module > kHighestModule) return nullptr;
    const Slot& slot = slots_[size_t(module)];
    return slot.handler ? &slot.handler : nullptr;
}

const char* ModuleHandlerTable::Role(int32_t module) const {
    if (module < 0 || module > kHighestModule) return nullptr;
    return slots_[size_t(module)].role;
}

}  // namespace wz3
