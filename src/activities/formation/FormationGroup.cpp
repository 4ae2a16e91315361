/*
 * Wires the formation page's four parts into the session: module 21 replies are split by action
 * among formations, spare weapons and spirit visits, the tavern module goes whole to Tavern, and
 * hooks, timer 64 and the idle step call into the parts that handle them.
 */
#include "activities/formation/FormationGroup.h"

#include "session/ActivityChain.h"
#include "session/ModuleHandlerTable.h"
#include "session/SessionEvents.h"
#include "session/SessionHooks.h"
#include "session/TimerJobTable.h"

namespace wz3 {

namespace {

constexpr int32_t kEquipReply = 3;
constexpr int32_t kPlacementReply = 5;
constexpr int32_t kSkillReply = 16;
constexpr int32_t kSpiritVisitReply = 37;

}  // namespace

// weapons_ is given formations_, so formations_ must stay declared before it in the class, because
// members are built in declaration order.
FormationGroup::FormationGroup(ActivityContext context)
    : formations_(context), weapons_(context, formations_), spirits_(context), tavern_(context) {}

bool FormationGroup::Register(const SessionTables& tables) {
    bool ok = tables.Module(module::kFormations, [this](const RECVSTRCT& m) { HandleModule21(m); });
    ok &= tables.Module(module::kTavern, [this](const RECVSTRCT& m) { tavern_.Handle(m); });
    ok &= tables.Job(timer::kSpiritVisit, [this](const std::string&) { spirits_.Run(); });
    // The idle step passes an empty group, which switches to the default formation.
    ok &= tables.IdleStep([this] { formations_.CheckFormation(""); });
    tables.Hooks().Subscribe<PlayerDataLoaded>([this] { formations_.LoginChecks(); });
    // The weapon check: a newcomer's start and every reward of items.
    tables.Hooks().Subscribe<NewcomerStarting>([this] { weapons_.EquipSpareWeapons(); });
    tables.Hooks().Subscribe<ItemsGranted>([this] { weapons_.EquipSpareWeapons(); });
    // Back to the default formation once the world boss is over.
    tables.Hooks().Subscribe<WorldBossEnded>([this] { formations_.CheckFormation(""); });
    // Only the module, job and idle-step registrations decide the result; hook subscriptions are
    // not counted.
    return ok;
}

void FormationGroup::HandleModule21(const RECVSTRCT& message) {
    switch (message.action) {
        case kEquipReply:
            weapons_.OnEquip(message);
            break;
        case kPlacementReply:
            formations_.OnPlacement(message);
            break;
        case kSkillReply:
            formations_.OnSkill(message);
            break;
        case kSpiritVisitReply:
            spirits_.OnVisit(message);
            break;
        default:
            break;
    }
}

}  // namespace wz3
