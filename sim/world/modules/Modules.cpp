/*
 * Installs every built-in module's request handling by calling each module's registration function
 * on the given world in turn. A single registration function may register more than one module
 * number; the ranking one registers both 28 and 66.
 */
#include "world/modules/Modules.h"

namespace wz3::sim {

// Call this once the world exists. The login, map, mount and ranking handlers keep a reference to
// world, so the world must outlive them. The mystic realm registration creates its per-account
// stays here.
void RegisterBuiltinModules(SimWorld& world) {
    RegisterTimeModule(world);
    RegisterLoginModule(world);
    RegisterFriendModule(world);
    RegisterDungeonModule(world);
    RegisterRankingModule(world);
    RegisterTeamModule(world);
    RegisterTeamBattleModule(world);
    RegisterCorpsModule(world);
    RegisterEventModule(world);
    RegisterLadderModule(world);
    RegisterClassicCampaignModule(world);
    RegisterGeneralStarModule(world);
    RegisterTaskModule(world);
    RegisterFormationModule(world);
    RegisterTavernModule(world);
    RegisterMapModule(world);
    RegisterGatesModule(world);
    RegisterWorldBossModule(world);
    RegisterBagModule(world);
    RegisterStrengtheningModule(world);
    RegisterTreasureModule(world);
    RegisterRewardsModule(world);
    RegisterMountModule(world);
    RegisterChatModule(world);
    RegisterDemonModule(world);
    RegisterSingleLaneModule(world);
    RegisterUnrivalledModule(world);
    RegisterPalaceModule(world);
    RegisterCityWarModule(world);
    RegisterConquestModule(world);
    RegisterRoyalModule(world);
    RegisterMysticRealmModule(world);
    RegisterCrossArenaModule(world);
    RegisterBrideRaidModule(world);
    RegisterBridalChamberModule(world);
    RegisterBeastDuelModule(world);
    RegisterWoodenOxModule(world);
}

}  // namespace wz3::sim
