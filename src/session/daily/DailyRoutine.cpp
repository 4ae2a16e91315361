#include "session/daily/DailyRoutine.h"

#include "session/ActivityChain.h"
#include "session/ActivityKind.h"
#include "session/CMainWz3.h"
#include "session/SessionEvents.h"
#include "session/SessionHooks.h"
#include "session/TimerJobTable.h"
#include "session/login/LoginRecord.h"

namespace wz3 {

namespace {

constexpr int64_t kCorpsMembersAfterMs = 15000;
constexpr int64_t kCorpsMembersDelayMs = 1000;
// The world boss window's own failure text, also when timer 44 runs it.
constexpr const char* kWorldBossCheckFailed = "【01发生异常！】";

}  // namespace

bool DailyRoutine::Register(SessionTables& tables) {
    struct Job {
        int32_t id;
        void (DailyRoutine::*body)();
    };
    static constexpr Job kJobs[] = {
        {timer::kWorldBossTrigger, &DailyRoutine::WorldBossTrigger},
        {timer::kPalaceSignUp, &DailyRoutine::PalaceSignUp},
        {timer::kWorldBossEnd, &DailyRoutine::WorldBossEnd},
        {timer::kPalaceTrigger, &DailyRoutine::PalaceContestTrigger},
        {timer::kCityWarTrigger, &DailyRoutine::CorpsCityWarTrigger},
        {timer::kBridalChamberTrigger, &DailyRoutine::BridalChamberTrigger},
        {timer::kBrideRaidTrigger, &DailyRoutine::BrideRaidTrigger},
        {timer::kMorningRefresh, &DailyRoutine::MorningRefresh},
        {timer::kCorpsMembers, &DailyRoutine::CorpsMembers},
        {timer::kWorldBossWindowCheck, &DailyRoutine::WorldBossWindowJob},
        {timer::kUnrivalledTrigger, &DailyRoutine::UnrivalledCampaignTrigger},
        {timer::kGeneralStarTrigger, &DailyRoutine::GeneralStarTrigger},
        {timer::kDemonTrigger, &DailyRoutine::DemonInvasionTrigger},
        {timer::kDemonStatus, &DailyRoutine::DemonInvasionStatus},
        {timer::kSingleLaneTrigger, &DailyRoutine::SingleLaneTrigger},
    };
    bool ok = tables.jobs.Register(timer::kDayRollover, [this](const std::string&) {
        DayRollover(kRolloverBaseMs);
        session_.ArmTimer(timer::kDayRollover, kRolloverPeriodMs);
    });
    // The automation's start runs the day rollover; a reset for a new login
    // forgets the day the jobs were armed for.
    tables.hooks.Subscribe<AutomationStarted>([this] { DayRollover(kStartRolloverBaseMs); });
    tables.hooks.Subscribe<SessionReset>([this] { Reset(); });
    for (const Job& job : kJobs) {
        ok &= tables.jobs.Register(
            job.id, [this, body = job.body](const std::string&) { (this->*body)(); });
    }

    static constexpr void (DailyRoutine::*kWindows[])() = {
        &DailyRoutine::WorldBossWindow,    &DailyRoutine::PalaceContestWindow,
        &DailyRoutine::CorpsCityWarWindow, &DailyRoutine::BridalChamberWindow,
        &DailyRoutine::BrideRaidWindow,    &DailyRoutine::UnrivalledCampaignWindow,
        &DailyRoutine::GeneralStarWindow,  &DailyRoutine::DemonInvasionWindow,
        &DailyRoutine::SingleLaneWindow,
    };
    int32_t position = 0;
    for (auto window : kWindows) {
        ok &= tables.chain.RegisterWindowCheck(position++, [this, window] { (this->*window)(); });
    }
    return ok;
}

int32_t DailyRoutine::Current() const {
    return session_.CurrentActivity();
}

void DailyRoutine::Enter(int32_t activity) {
    session_.LeaveActivity();
    session_.SetCurrentActivity(activity);
}

void DailyRoutine::Advance() {
    session_.SetCurrentActivity(Current() + 1);
}

void DailyRoutine::WorldBossEnd() {
    if (Current() != int32_t(ActivityKind::WorldBoss)) return;
    session_.AddLog("【南蛮入侵结束】");
    session_.LeaveActivity();
    session_.Hooks().Announce<WorldBossEnded>();
}

void DailyRoutine::WorldBossWindowJob() {
    // The same guard as the chain's: the failure is the window's own, and the
    // chain moves on.
    try {
        WorldBossWindow();
    } catch (...) {
        Advance();
        session_.AddLog(kWorldBossCheckFailed);
    }
}

void DailyRoutine::MorningRefresh() {
    QueueLoginData(0);
    session_.ArmTimer(timer::kCorpsMembers, kCorpsMembersAfterMs);
}

void DailyRoutine::CorpsMembers() {
    session_.SendRequest("34_20", "", kCorpsMembersDelayMs, "", true);
}

void DailyRoutine::QueueLoginData(int64_t delayMs) {
    session_.SendRequest("10_7", BuildLoginBody(ReadLoginRecord(session_.Document())), delayMs, "",
                         false);
}

}  // namespace wz3
