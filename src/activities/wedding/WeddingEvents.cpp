#include "activities/wedding/WeddingEvents.h"

#include "session/ActivityChain.h"
#include "session/ActivityHost.h"
#include "session/ModuleHandlerTable.h"
#include "session/SessionTables.h"
#include "session/TimerJobTable.h"

namespace wz3 {

WeddingEvents::WeddingEvents(ActivityContext context, Formations& formations)
    : context_(context), formations_(formations) {}

bool WeddingEvents::Register(const SessionTables& tables) {
    chain_ = &tables.Chain();
    bool ok = tables.Module(module::kBrideRaid, [this](const RECVSTRCT& m) { HandleRaid(m); });
    ok &= tables.Module(module::kBrideRaidDouble,
                        [this](const RECVSTRCT& m) { HandleDoubleReward(m); });
    ok &= tables.Module(module::kBridalChamber, [this](const RECVSTRCT& m) { HandleBrawl(m); });
    ok &= tables.Module(module::kTroopDrill, [this](const RECVSTRCT& m) { HandleDrill(m); });
    ok &= tables.Job(timer::kBridalEnterReset, [this](const std::string&) { ResetBrawlCount(); });
    ok &= tables.Job(timer::kBridalRoundEnd, [this](const std::string&) { BoutEnded(); });
    return ok;
}

void WeddingEvents::CheckBrawlWindow() {
    // The check itself enters the next bout or moves the chain on; once the
    // account has moved on to something else, that is left alone.
    if (chain_ && context_.host.CurrentActivity() == ActivityKind::BridalChamber)
        chain_->ResumeChain();
}

}  // namespace wz3
