#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace wz3 {

// The job numbers of the timer list. Ids 15, 18, 21, 23 and 26 carry no job.
namespace timer {
constexpr int32_t kCharacterName = 0;
constexpr int32_t kDisconnect = 1;
constexpr int32_t kTaskDriver = 2;
constexpr int32_t kWorldBossTrigger = 3;
constexpr int32_t kWorldBossFlagged = 4;
constexpr int32_t kDayRollover = 5;
constexpr int32_t kDungeonDriver = 6;
constexpr int32_t kStaminaBookkeeping = 7;
constexpr int32_t kChainWatcher = 8;
constexpr int32_t kPalaceSignUp = 9;
constexpr int32_t kWorldBossEnd = 10;
constexpr int32_t kPalaceTrigger = 11;
constexpr int32_t kCityWarTrigger = 12;
constexpr int32_t kCityWarEnd = 13;
constexpr int32_t kBridalChamberTrigger = 14;
constexpr int32_t kBridalEnterReset = 16;
constexpr int32_t kBrideRaidTrigger = 17;
constexpr int32_t kStrengthening = 19;
constexpr int32_t kPalacePoll = 20;
constexpr int32_t kDailyRewards = 22;
constexpr int32_t kLoginWatchdog = 24;
constexpr int32_t kStartAfterLogin = 25;
constexpr int32_t kMoneyTreeDew = 27;
constexpr int32_t kSwornRoom = 28;
constexpr int32_t kTeamInvitations = 29;
constexpr int32_t kGateHelpRecords = 30;
constexpr int32_t kDragonHallLadder = 31;
constexpr int32_t kGateTasks = 32;
constexpr int32_t kMorningRefresh = 33;
constexpr int32_t kTeamRoomWatchdog = 34;
constexpr int32_t kCorpsMembers = 35;
constexpr int32_t kBridalRoundEnd = 36;
constexpr int32_t kWorldBossFight = 37;
constexpr int32_t kChainRestart = 38;
constexpr int32_t kItemUse = 39;
constexpr int32_t kLadderRecovery = 40;
constexpr int32_t kCopperExchange = 41;
constexpr int32_t kJadeExchange = 42;
constexpr int32_t kGiftCollection = 43;
constexpr int32_t kWorldBossWindowCheck = 44;
constexpr int32_t kTroopTraining = 45;
constexpr int32_t kUnrivalledTrigger = 46;
constexpr int32_t kGeneralStarTrigger = 47;
constexpr int32_t kDemonTrigger = 48;
constexpr int32_t kCorpsBoss = 49;
constexpr int32_t kMysticRealm = 50;
constexpr int32_t kRoyalChallenge = 51;
constexpr int32_t kCopperDonation = 52;
constexpr int32_t kEquipmentSeal = 53;
constexpr int32_t kTroopDrill = 54;
constexpr int32_t kBeastCageEnd = 55;
constexpr int32_t kWorldConquest = 56;
constexpr int32_t kRestartAutomation = 57;
constexpr int32_t kDemonStatus = 58;
constexpr int32_t kStaminaPurchase = 59;
constexpr int32_t kCorpsGateHelp = 60;
constexpr int32_t kVigourBookkeeping = 61;
constexpr int32_t kSwornTimeEnd = 62;
constexpr int32_t kBeastDuel = 63;
constexpr int32_t kSpiritVisit = 64;
constexpr int32_t kSingleLaneTrigger = 65;
constexpr int32_t kSwornBattle = 66;
constexpr int32_t kLuckyDraw = 67;
constexpr int32_t kAutoSell = 68;
constexpr int32_t kCrossArena = 69;
constexpr int32_t kCrossArenaBaoping = 70;
constexpr int32_t kReconnect = 71;

constexpr int32_t kCount = 72;
}  // namespace timer

using TimerJobBody = std::function<void(const std::string& param)>;

// One row of the job table: what the job is, which part of the program
// supplies its body, its body once supplied, and for the few jobs that keep
// running after they throw, the delay of that re-arm.
struct TimerJob {
    const char* name = nullptr;  // null: the id carries no job
    std::string_view owner;
    TimerJobBody body;                         // empty: the job does nothing yet
    std::function<int64_t()> rearmAfterThrow;  // empty: a throwing job stays unarmed
};

// The job table of the timer ids 0..71, in one place. Each id's body is
// registered exactly once, by the part of the program that owns the job; an id
// whose owner has not registered it does nothing when it fires.
class TimerJobTable {
  public:
    TimerJobTable();

    // False, registering nothing, when the id carries no job, already has its
    // body (two owners of one job would silently overwrite each other), or is
    // declared for another owner than `owner` (empty: a test's stand-in).
    bool Register(int32_t timerId, TimerJobBody body, std::string_view owner = {});
    // The item-use job re-arms after a throw with the delay of its normal path,
    // which only it knows. Refused, like Register, for another owner.
    bool SetRearmAfterThrow(int32_t timerId, std::function<int64_t()> delay,
                            std::string_view owner = {});

    // Null for ids outside 0..71 and ids without a job.
    const TimerJob* Find(int32_t timerId) const;
    bool IsRegistered(int32_t timerId) const;

  private:
    std::array<TimerJob, timer::kCount> jobs_;
};

}  // namespace wz3
