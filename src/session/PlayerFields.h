#pragma once

namespace wz3 {

// The numbers of the player's fields (PlayerField) and sections
// (PlayerSection), beside the table of their paths in PlayerState.cpp. The
// numbers are the ones every part of the program and the status lines use.
namespace field {
constexpr int kName = 1;
constexpr int kLevel = 2;
constexpr int kExp = 3;
constexpr int kVip = 4;
constexpr int kGold = 5;
constexpr int kGiftVouchers = 6;
constexpr int kSilver = 7;  // "wallet"."copper"
constexpr int kJade = 8;
constexpr int kMapId = 9;
// Not a field: the status line of the login state and the busy state
// (UpdateStatus(kRunState) redraws it).
constexpr int kRunState = 10;
constexpr int kDonate = 11;
constexpr int kHonour = 12;
constexpr int kBlueSouls = 13;
constexpr int kOrangeSouls = 14;
constexpr int kGoldSouls = 15;
constexpr int kPurpleSouls = 16;
constexpr int kStarSouls = 17;
constexpr int kSpiritSouls = 18;
constexpr int kFightSouls = 19;
constexpr int kDivinitySouls = 20;
constexpr int kStamina = 21;  // "actionPoint"."single"
constexpr int kChop = 23;
constexpr int kVigour = 24;      // "actionPoint"."chakura"
constexpr int kSecondGold = 25;  // "wallet"."inter", shown added to gold
constexpr int kCorpsName = 26;
constexpr int kCountry = 27;
constexpr int kPlayerId = 28;
constexpr int kSwornTimes = 29;
constexpr int kGuardWaves = 30;
constexpr int kGlobalGifts = 31;
constexpr int kCopperExchanges = 32;
constexpr int kJadeExchanges = 33;
constexpr int kFightPower = 34;  // "myScore" at the top of the document
}  // namespace field

namespace section {
constexpr int kItems = 1;
constexpr int kPackLimit = 2;
constexpr int kCorpsMembership = 3;
constexpr int kTaskProgress = 4;  // "currentInfoVo"
constexpr int kHeroes = 5;
constexpr int kDungeonProgress = 7;  // "data"."22_1"."battles"
constexpr int kBuffs = 8;
constexpr int kEquips = 9;
constexpr int kDailyLog = 10;
constexpr int kRiding = 11;
constexpr int kTreasures = 12;
}  // namespace section

}  // namespace wz3
