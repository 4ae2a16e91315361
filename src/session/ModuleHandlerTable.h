#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "session/SessionRecords.h"

namespace wz3 {

// The game modules whose messages the program acts on, by number; the role of
// each is in the table of ModuleHandlerTable.cpp.
namespace module {
constexpr int32_t kServerTime = 0;
constexpr int32_t kTasks = 9;
constexpr int32_t kLogin = 10;
constexpr int32_t kMoneyTree = 11;
constexpr int32_t kItemUse = 12;
constexpr int32_t kChat = 15;
constexpr int32_t kGiftPacks = 16;
constexpr int32_t kMail = 17;
constexpr int32_t kSignIn = 18;
constexpr int32_t kFriends = 19;
constexpr int32_t kStrengthening = 20;
constexpr int32_t kFormations = 21;
constexpr int32_t kDungeons = 22;
constexpr int32_t kVipWelfare = 24;
constexpr int32_t kShop = 25;
constexpr int32_t kRankings = 28;
constexpr int32_t kMounts = 29;
constexpr int32_t kTeams = 30;
constexpr int32_t kWorldBoss = 32;
constexpr int32_t kCorps = 34;
constexpr int32_t kSingleLane = 35;
constexpr int32_t kPalaceContest = 37;
constexpr int32_t kEvents = 39;
constexpr int32_t kTavern = 41;
constexpr int32_t kJars = 42;
constexpr int32_t kDragonPearl = 43;
constexpr int32_t kTroopDrill = 46;
constexpr int32_t kBridalChamber = 47;
constexpr int32_t kBrideRaid = 48;
constexpr int32_t kDragonHall = 49;
constexpr int32_t kDiceBoard = 50;
constexpr int32_t kGeneralSlaying = 51;
constexpr int32_t kSwornBattle = 55;
constexpr int32_t kMissedRewards = 56;
constexpr int32_t kBrideRaidDouble = 58;
constexpr int32_t kCorpsCityWar = 61;
constexpr int32_t kCampaigns = 62;
constexpr int32_t kGeneralStar = 64;
constexpr int32_t kUnrivalledCampaign = 65;
constexpr int32_t kRankingData = 66;
constexpr int32_t kTroopTraining = 67;
constexpr int32_t kDemonInvasion = 68;
constexpr int32_t kRoyalContest = 70;
constexpr int32_t kWorldConquest = 90;
constexpr int32_t kMysticRealm = 95;
constexpr int32_t kBeastDuel = 96;
constexpr int32_t kCrossArena = 98;
}  // namespace module

using ModuleHandler = std::function<void(const RECVSTRCT& message)>;

// The module dispatch table, in one place: the game modules whose messages
// have a handler, each with its role. A handler is registered once, by the
// part of the program that owns the module; messages of a module without a
// registered handler, of a module outside the table, or above 98 are dropped.
class ModuleHandlerTable {
  public:
    static constexpr int32_t kHighestModule = 98;

    ModuleHandlerTable();

    // False, registering nothing, for a module outside the table or one that
    // has its handler already.
    bool Register(int32_t module, ModuleHandler handler);

    // The handler of `module`, or null when its messages are dropped.
    const ModuleHandler* Find(int32_t module) const;
    // The role of a module in the table, or null when it has none.
    const char* Role(int32_t module) const;

  private:
    struct Slot {
        const char* role = nullptr;
        ModuleHandler handler;
    };
    std::array<Slot, kHighestModule + 1> slots_;
};

}  // namespace wz3
