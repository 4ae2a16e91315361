#include "activities/formation/FormationGroup.h"

#include "session/ActivityChain.h"
#include "session/ModuleHandlerTable.h"
#include "session/TimerJobTable.h"
#include "session/login/LoginFollowUps.h"

namespace wz3 {

FormationGroup::FormationGroup(ActivityContext context)
    : formations_(context), weapons_(context, formations_), spirits_(context), tavern_(context) {}

bool FormationGroup::Register(SessionTables& tables) {
    bool ok = tables.modules.Register(21, [this](const RECVSTRCT& m) { HandleModule21(m); });
    ok &= tables.modules.Register(41, [this](const RECVSTRCT& m) { tavern_.Handle(m); });
    ok &= tables.jobs.Register(timer::kSpiritVisit, [this](const std::string&) { spirits_.Run(); });
    ok &= tables.chain.RegisterIdleStep([this] { formations_.CheckFormation(""); });
    ok &= tables.login.RegisterFormationChecks([this] { formations_.LoginChecks(); });
    ok &= tables.login.RegisterWeaponCheck([this] { weapons_.EquipSpareWeapons(); });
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
