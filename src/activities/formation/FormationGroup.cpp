#include "activities/formation/FormationGroup.h"

#include "session/ActivityChain.h"
#include "session/ModuleHandlerTable.h"
#include "session/SessionEvents.h"
#include "session/SessionHooks.h"
#include "session/TimerJobTable.h"

namespace wz3 {

FormationGroup::FormationGroup(ActivityContext context)
    : formations_(context), weapons_(context, formations_), spirits_(context), tavern_(context) {}

bool FormationGroup::Register(SessionTables& tables) {
    bool ok = tables.modules.Register(21, [this](const RECVSTRCT& m) { HandleModule21(m); });
    ok &= tables.modules.Register(41, [this](const RECVSTRCT& m) { tavern_.Handle(m); });
    ok &= tables.jobs.Register(timer::kSpiritVisit, [this](const std::string&) { spirits_.Run(); });
    ok &= tables.chain.RegisterIdleStep([this] { formations_.CheckFormation(""); });
    tables.hooks.Subscribe<PlayerDataLoaded>([this] { formations_.LoginChecks(); });
    // The weapon check: a newcomer's start and every reward of items.
    tables.hooks.Subscribe<NewcomerStarting>([this] { weapons_.EquipSpareWeapons(); });
    tables.hooks.Subscribe<ItemsGranted>([this] { weapons_.EquipSpareWeapons(); });
    // Back to the default formation once the world boss is over.
    tables.hooks.Subscribe<WorldBossEnded>([this] { formations_.CheckFormation(""); });
    return ok;
}

void FormationGroup::HandleModule21(const RECVSTRCT& message) {
    switch (message.action) {
        case 3:
            weapons_.OnEquip(message);
            break;
        case 5:
            formations_.OnPlacement(message);
            break;
        case 16:
            formations_.OnSkill(message);
            break;
        case 37:
            spirits_.OnVisit(message);
            break;
        default:
            break;
    }
}

}  // namespace wz3
