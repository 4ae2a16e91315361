/*
 * Builds every activity group of a session and adds them to it in one fixed order. Each entry of
 * kGroups is a maker that gets the session and the context shared by all groups; makers that need
 * parts of another group fetch it from the session with FindActivity, so that group must come
 * earlier in kGroups. AddAutomationActivities creates SessionRewards first, because its reward
 * text goes into the context that every maker receives. It then adds the groups one by one.
 */
#include "activities/AutomationActivities.h"

#include "activities/chat/Chat.h"
#include "activities/classic/ClassicCampaign.h"
#include "activities/common/ActivityContext.h"
#include "activities/common/ProcessContext.h"
#include "activities/common/SessionRewards.h"
#include "activities/conquest/WorldConquest.h"
#include "activities/corps/Corps.h"
#include "activities/crossarena/CrossArena.h"
#include "activities/demon/DemonInvasion.h"
#include "activities/dragonhall/DragonHall.h"
#include "activities/dungeon/DungeonRuns.h"
#include "activities/formation/FormationGroup.h"
#include "activities/gates/PassTheGates.h"
#include "activities/items/ItemsGroup.h"
#include "activities/mystic/MysticRealm.h"
#include "activities/palace/PalaceAndCityWar.h"
#include "activities/ranking/Rankings.h"
#include "activities/rewards/DailyRewards.h"
#include "activities/royal/RoyalChallenge.h"
#include "activities/singlelane/SingleLane.h"
#include "activities/task/Tasks.h"
#include "activities/troops/WoodenOx.h"
#include "activities/team/TeamBattles.h"
#include "activities/troopdrill/TroopDrill.h"
#include "activities/unrivalled/UnrivalledCampaign.h"
#include "activities/wedding/WeddingEvents.h"
#include "activities/worldboss/WorldBoss.h"
#include "session/CMainWz3.h"
#include "session/daily/DailyRoutine.h"

namespace wz3 {

namespace {

// A group made from its context alone.
template <typename Group>
std::unique_ptr<Activity> Make(CMainWz3&, const ActivityContext& context) {
    return std::make_unique<Group>(context);
}

std::unique_ptr<Activity> MakeDailyRoutine(CMainWz3& session, const ActivityContext& context) {
    // DailyRoutine is built from the host and hooks of the context plus the session itself, not
    // from the whole context.
    return std::make_unique<DailyRoutine>(context.host, session, context.hooks);
}

std::unique_ptr<Activity> MakeTasks(CMainWz3& session, const ActivityContext& context) {
    // The FindActivity result is dereferenced directly, so a DungeonEntry must already be on the
    // session when this maker runs; in kGroups, MakeTasks follows Make<DungeonRuns>.
    return std::make_unique<Tasks>(context, *session.FindActivity<DungeonEntry>());
}

std::unique_ptr<Activity> MakeWorldBoss(CMainWz3& session, const ActivityContext& context) {
    // FormationGroup is second in kGroups, so every maker after it can dereference
    // FindActivity<FormationGroup>() and share its lineup.
    return std::make_unique<WorldBoss>(context, session.FindActivity<FormationGroup>()->Lineup());
}

std::unique_ptr<Activity> MakeDemonInvasion(CMainWz3& session, const ActivityContext& context) {
    return std::make_unique<DemonInvasion>(context,
                                           session.FindActivity<FormationGroup>()->Lineup());
}

std::unique_ptr<Activity> MakeItems(CMainWz3& session, const ActivityContext& context) {
    // The lambda below holds a reference to weapons, which stays owned by the FormationGroup on
    // the session; ItemsGroup calls it whenever it wants the spare weapons equipped.
    SpareWeapons& weapons = session.FindActivity<FormationGroup>()->Weapons();
    return std::make_unique<ItemsGroup>(context, [&weapons] { weapons.EquipSpareWeapons(); });
}

std::unique_ptr<Activity> MakeCorps(CMainWz3& session, const ActivityContext& context) {
    return std::make_unique<Corps>(context, session.FindActivity<FormationGroup>()->Lineup());
}

std::unique_ptr<Activity> MakeTeamBattles(CMainWz3& session, const ActivityContext& context) {
    // Needs the Chat group too, which kGroups adds before TeamBattles.
    return std::make_unique<TeamBattles>(context, *session.FindActivity<Chat>(),
                                         session.FindActivity<FormationGroup>()->Lineup());
}

std::unique_ptr<Activity> MakeUnrivalledCampaign(CMainWz3& session,
                                                 const ActivityContext& context) {
    return std::make_unique<UnrivalledCampaign>(context,
                                                session.FindActivity<FormationGroup>()->Lineup());
}

std::unique_ptr<Activity> MakePalaceAndCityWar(CMainWz3& session, const ActivityContext& context) {
    return std::make_unique<PalaceAndCityWar>(context,
                                              session.FindActivity<FormationGroup>()->Lineup());
}

std::unique_ptr<Activity> MakeDragonHall(CMainWz3& session, const ActivityContext& context) {
    return std::make_unique<DragonHall>(context, session.FindActivity<FormationGroup>()->Lineup());
}

std::unique_ptr<Activity> MakeCrossArena(CMainWz3& session, const ActivityContext& context) {
    return std::make_unique<CrossArena>(context, session.FindActivity<FormationGroup>()->Lineup());
}

std::unique_ptr<Activity> MakeWeddingEvents(CMainWz3& session, const ActivityContext& context) {
    return std::make_unique<WeddingEvents>(context,
                                           session.FindActivity<FormationGroup>()->Lineup());
}

std::unique_ptr<Activity> MakePassTheGates(CMainWz3& session, const ActivityContext& context) {
    // Uses both FormationGroup and ItemsGroup, so this maker must stay after MakeItems in kGroups.
    FormationGroup& formation = *session.FindActivity<FormationGroup>();
    return std::make_unique<PassTheGates>(context, formation.Drinks(),
                                          session.FindActivity<ItemsGroup>()->Equipment(),
                                          formation.Lineup());
}

// The calendar comes first; tasks come after the dungeons they start.
constexpr ActivityGroupMaker kGroups[] = {
    MakeDailyRoutine,
    Make<FormationGroup>,
    Make<DungeonRuns>,
    MakeTasks,
    Make<Rankings>,
    MakeWorldBoss,
    MakeItems,
    Make<DailyRewards>,
    Make<Chat>,
    MakeCorps,
    MakeDemonInvasion,
    MakeTeamBattles,
    Make<SingleLane>,
    MakeUnrivalledCampaign,
    MakePalaceAndCityWar,
    MakeDragonHall,
    Make<WorldConquest>,
    Make<RoyalChallenge>,
    Make<MysticRealm>,
    MakeCrossArena,
    Make<ClassicCampaign>,
    Make<TroopDrill>,
    MakeWeddingEvents,
    MakePassTheGates,
    Make<WoodenOx>,
};

}  // namespace

// The span views the static array, so it stays valid for the whole program and keeps the order in
// which groups are added.
std::span<const ActivityGroupMaker> AutomationActivityGroups() {
    return kGroups;
}

bool AddAutomationActivities(CMainWz3& session, ProcessContext& process) {
    // Moving the unique_ptr into the session moves only the pointer, so whatever rewards->Text()
    // refers to stays at the same address after the move.
    auto rewards = std::make_unique<SessionRewards>(session, process.Config());
    const ActivityContext context{session, process.Config(), rewards->Text(), session.Hooks(),
                                  process};
    bool registered = session.AddActivity(std::move(rewards));
    // Results are combined with &=, so one refused group makes the return false, but every later
    // group is still made and added.
    for (ActivityGroupMaker make : kGroups)
        registered &= session.AddActivity(make(session, context));
    return registered;
}

}  // namespace wz3
