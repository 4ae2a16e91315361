#pragma once

#include <string_view>

namespace wz3 {

// The parts of the program that own timer jobs and activity-chain steps, by
// the names the job table (TimerJobTable.cpp), the activity kinds
// (ActivityKind.cpp) and docs/architecture.md give them. An activity names
// its owner (Activity::Owner); the tables refuse a job or a chain step that
// is declared for another owner. The names of groups still to be built are
// here already, so that a new group plugs in without an edit to the session.
namespace owner {
inline constexpr std::string_view kSessionCore = "session core";
inline constexpr std::string_view kLogin = "login";
inline constexpr std::string_view kDailyRoutine = "daily routine";
inline constexpr std::string_view kDungeons = "dungeons";
inline constexpr std::string_view kTasks = "tasks";
inline constexpr std::string_view kWorldBoss = "world boss";
inline constexpr std::string_view kTeamBattles = "team battles";
inline constexpr std::string_view kSingleLane = "single lane";
inline constexpr std::string_view kPalaceAndCityWar = "palace contest and city war";
inline constexpr std::string_view kUnrivalledCampaign = "unrivalled campaign";
inline constexpr std::string_view kDemonInvasion = "demon invasion";
inline constexpr std::string_view kLadders = "ladders";
inline constexpr std::string_view kFormations = "formations";
inline constexpr std::string_view kItems = "items and equipment";
inline constexpr std::string_view kDailyRewards = "daily rewards";
inline constexpr std::string_view kCorps = "corps";
inline constexpr std::string_view kChat = "chat";
inline constexpr std::string_view kBrideRaidAndBridalChamber = "bride raid and bridal chamber";
inline constexpr std::string_view kPassTheGates = "pass-the-gates";
inline constexpr std::string_view kTroopTraining = "troop training";
inline constexpr std::string_view kRankings = "ranking lists";
}  // namespace owner

// True when a registration made on behalf of `registrant` may fill a slot
// declared for `declared`: the same owner, or a stand-in without an owner
// (tests plug those in).
constexpr bool MayRegister(std::string_view registrant, std::string_view declared) {
    return registrant.empty() || registrant == declared;
}

}  // namespace wz3
