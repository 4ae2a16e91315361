/*
 * Declares the entry point that installs every built-in module, plus the per-module registration
 * functions it calls. Each function takes the world whose module table and accounts its handlers
 * use.
 */
#pragma once

namespace wz3::sim {

// A forward declaration is enough because every function here takes the world by reference.
class SimWorld;

// Each module of the game world registers its handler here; a module lives
// in a file of its own beside this one.
void RegisterBuiltinModules(SimWorld& world);

// These declarations list the same functions, in the same order, as the calls in
// RegisterBuiltinModules. A new module needs both a declaration here and a call there.
void RegisterTimeModule(SimWorld& world);
void RegisterLoginModule(SimWorld& world);
void RegisterFriendModule(SimWorld& world);
void RegisterDungeonModule(SimWorld& world);
void RegisterRankingModule(SimWorld& world);
void RegisterTeamModule(SimWorld& world);
void RegisterTeamBattleModule(SimWorld& world);
void RegisterCorpsModule(SimWorld& world);
void RegisterEventModule(SimWorld& world);
void RegisterLadderModule(SimWorld& world);
void RegisterClassicCampaignModule(SimWorld& world);
void RegisterGeneralStarModule(SimWorld& world);
void RegisterTaskModule(SimWorld& world);
void RegisterFormationModule(SimWorld& world);
void RegisterTavernModule(SimWorld& world);
void RegisterMapModule(SimWorld& world);
void RegisterGatesModule(SimWorld& world);
void RegisterWorldBossModule(SimWorld& world);
void RegisterBagModule(SimWorld& world);
void RegisterStrengtheningModule(SimWorld& world);
void RegisterTreasureModule(SimWorld& world);
void RegisterRewardsModule(SimWorld& world);
void RegisterMountModule(SimWorld& world);
void RegisterChatModule(SimWorld& world);
void RegisterDemonModule(SimWorld& world);
void RegisterSingleLaneModule(SimWorld& world);
void RegisterUnrivalledModule(SimWorld& world);
void RegisterPalaceModule(SimWorld& world);
void RegisterCityWarModule(SimWorld& world);
void RegisterConquestModule(SimWorld& world);
void RegisterRoyalModule(SimWorld& world);
void RegisterMysticRealmModule(SimWorld& world);
void RegisterCrossArenaModule(SimWorld& world);
void RegisterBrideRaidModule(SimWorld& world);
void RegisterBridalChamberModule(SimWorld& world);
void RegisterBeastDuelModule(SimWorld& world);
void RegisterWoodenOxModule(SimWorld& world);

}  // namespace wz3::sim
