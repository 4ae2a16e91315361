/*
 * Keeps one slot for each module number from 0 to kHighestModule. The constructor gives each
 * module in kModuleRoles its role, Register fills a slot's handler once, and Find and Role look a
 * number up. Only a slot with a role can take a handler, so the role table decides which modules
 * can be dispatched at all.
 */
#include "session/ModuleHandlerTable.h"

#include <utility>

namespace wz3 {

namespace {

// Every module that answers requests or pushes messages the program acts on.
// Requests of other modules (map moves "27_1", "27_2") are still sent; their
// messages are traced and dropped.
constexpr std::pair<int32_t, const char*> kModuleRoles[] = {
    {module::kServerTime, "server time and heartbeat"},
    {module::kTasks, "tasks"},
    {module::kLogin, "login and player data"},
    {module::kMoneyTree, "money tree, holy dew, treasure bowl"},
    {module::kItemUse, "selling and using items"},
    {module::kChat, "chat channels and system messages"},
    {module::kGiftPacks, "gift packs"},
    {module::kMail, "mail"},
    {module::kSignIn, "daily sign-in"},
    {module::kFriends, "friend chat and friend data"},
    {module::kStrengthening, "equipment strengthening and sealing"},
    {module::kFormations, "formations, skills, spirit practice"},
    {module::kDungeons, "dungeons"},
    {module::kVipWelfare, "VIP welfare"},
    {module::kShop, "shop purchases"},
    {module::kRankings, "ranking lists"},
    {module::kMounts, "mount training"},
    {module::kTeams, "team invitations and rooms"},
    {module::kWorldBoss, "world boss"},
    {module::kCorps, "corps"},
    {module::kSingleLane, "single-lane defence"},
    {module::kPalaceContest, "palace contest"},
    {module::kEvents, "level-up gifts, fishing, event activities"},
    {module::kTavern, "tavern drinking"},
    {module::kJars, "jar smashing and treasure decomposition"},
    {module::kDragonPearl, "lighting the dragon pearl"},
    {module::kTroopDrill, "troop drill"},
    {module::kBridalChamber, "bridal-chamber raid"},
    {module::kBrideRaid, "bride raid"},
    {module::kDragonHall, "dragon hall duel"},
    {module::kDiceBoard, "dice board and corps help"},
    {module::kGeneralSlaying, "team general-slaying"},
    {module::kSwornBattle, "sworn-brother battle"},
    {module::kMissedRewards, "reclaiming missed rewards"},
    {module::kBrideRaidDouble, "bride raid double-silver option"},
    {module::kCorpsCityWar, "corps city war"},
    {module::kCampaigns, "classic campaigns"},
    {module::kGeneralStar, "general star"},
    {module::kUnrivalledCampaign, "unrivalled campaign"},
    {module::kRankingData, "ranking data"},
    {module::kTroopTraining, "troop strengthening"},
    {module::kDemonInvasion, "demon invasion"},
    {module::kRoyalContest, "royal contest"},
    {module::kWorldConquest, "world conquest"},
    {module::kMysticRealm, "mystic realm"},
    {module::kBeastDuel, "beast duel"},
    {module::kCrossArena, "cross-server arena"},
};

}  // namespace

ModuleHandlerTable::ModuleHandlerTable() {
    // Numbers missing from kModuleRoles keep a null role, so their slots can never take a handler.
    // Module 27 stays empty even though it is in range.
    for (auto [module, role] : kModuleRoles) slots_[size_t(module)].role = role;
}

bool ModuleHandlerTable::Register(int32_t module, ModuleHandler handler) {
    // The range is checked before indexing, because -1 or 99 would lie outside slots_. An empty
    // handler is refused too.
    if (module < 0 || module > kHighestModule || !handler) return false;
    Slot& slot = slots_[size_t(module)];
    // A module with no role, or one that already has a handler, is refused, and the first handler
    // stays in place.
    if (!slot.role || slot.handler) return false;
    slot.handler = std::move(handler);
    return true;
}

const ModuleHandler* ModuleHandlerTable::Find(int32_t module) const {
    if (module < 0 || module > kHighestModule) return nullptr;
    const Slot& slot = slots_[size_t(module)];
    // The pointer refers to the handler held in slots_. A slot with a role but no handler gives
    // null, just like a number outside the table.
    return slot.handler ? &slot.handler : nullptr;
}

const char* ModuleHandlerTable::Role(int32_t module) const {
    // This is the same range check as in Find. Inside the range, a number missing from the table
    // gives its null role.
    if (module < 0 || module > kHighestModule) return nullptr;
    return slots_[size_t(module)].role;
}

}  // namespace wz3
