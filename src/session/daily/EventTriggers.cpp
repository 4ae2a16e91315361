#include "session/ActivityKind.h"
#include "session/CMainWz3.h"
#include "session/TimerJobTable.h"
#include "session/daily/ClockWindows.h"
#include "session/daily/DailyRoutine.h"
#include "session/settings/AccountDocument.h"

// The time-of-day triggers: each looks at the server's hour and minute and
// either pulls the account into its event (the chain watcher then runs that
// position's window check) and stops, or looks again after its period.

namespace wz3 {

namespace {

constexpr int64_t kWorldBossPollMs = 15000;
constexpr int64_t kSignUpPollMs = 30000;
constexpr int64_t kEventPollMs = 15000;
constexpr int64_t kUnrivalledPollMs = 5000;
constexpr int64_t kGeneralStarPollMs = 10000;
constexpr int64_t kDemonStatusPollMs = 30000;
constexpr int64_t kSingleLanePollMs = 10000;
// The bridal chamber and bride raid open twice a day.
constexpr int64_t kSecondRoundMs = 3600000;
constexpr int64_t kBridalEnterResetMs = 1800000;
constexpr int64_t kDemonStatusDelayMs = 1000;
constexpr int kWorldBossEndGraceSeconds = 1800;

}  // namespace

void DailyRoutine::WorldBossTrigger() {
    const Json::Value& document = session_.Document();
    const std::tm now = session_.Server().ServerLocalTime();
    if (SettingOn(document, "nmrq", "auto") && !SettingOn(document, "nmrq", "dayEnd") &&
        MinuteWithin(now, ClockMinute(20, 59), ClockMinute(21, 29))) {
        session_.SetCurrentActivity(int32_t(ActivityKind::WorldBoss));
        session_.ArmTimerAt(timer::kWorldBossEnd, "21:30", "", kWorldBossEndGraceSeconds);
        return;
    }
    session_.ArmTimer(timer::kWorldBossTrigger, kWorldBossPollMs);
}

void DailyRoutine::PalaceSignUp() {
    const std::tm now = session_.Server().ServerLocalTime();
    if (SettingOn(session_.Document(), "hczb", "autoApply") &&
        MinuteWithin(now, ClockMinute(19, 0), ClockMinute(19, 29))) {
        session_.SendRequest("37_1", "", 0, "", true);
        return;
    }
    session_.ArmTimer(timer::kPalaceSignUp, kSignUpPollMs);
}

void DailyRoutine::PalaceContestTrigger() {
    const std::tm now = session_.Server().ServerLocalTime();
    if (SettingOn(session_.Document(), "hczb", "auto") &&
        MinuteWithin(now, ClockMinute(19, 29), ClockMinute(19, 49))) {
        session_.SetCurrentActivity(int32_t(ActivityKind::PalaceContest));
        return;
    }
    session_.ArmTimer(timer::kPalaceTrigger, kEventPollMs);
}

void DailyRoutine::CorpsCityWarTrigger() {
    const std::tm now = session_.Server().ServerLocalTime();
    if (SettingOn(session_.Document(), "corpswar", "auto") &&
        (MinuteWithin(now, ClockMinute(21, 39), ClockMinute(21, 59)) ||
         MinuteWithin(now, ClockMinute(22, 0), ClockMinute(22, 9)))) {
        session_.SetCurrentActivity(int32_t(ActivityKind::CorpsCityWar));
        return;
    }
    session_.ArmTimer(timer::kCityWarTrigger, kEventPollMs);
}

void DailyRoutine::BridalChamberTrigger() {
    Json::Value& document = session_.Document();
    const std::tm now = session_.Server().ServerLocalTime();
    if (SettingOn(document, "dndf", "auto") &&
        (MinuteWithin(now, ClockMinute(11, 0), ClockMinute(11, 29)) ||
         MinuteWithin(now, ClockMinute(15, 0), ClockMinute(15, 29)))) {
        MakePath(document, {"set", "dndf", "enterCount"}) = 0;
        session_.SetCurrentActivity(int32_t(ActivityKind::BridalChamber));
        session_.ArmTimer(timer::kBridalEnterReset, kBridalEnterResetMs);
        session_.ArmTimer(timer::kBridalChamberTrigger, kSecondRoundMs);
        return;
    }
    session_.ArmTimer(timer::kBridalChamberTrigger, kEventPollMs);
}

void DailyRoutine::BrideRaidTrigger() {
    const std::tm now = session_.Server().ServerLocalTime();
    if (SettingOn(session_.Document(), "dwqq", "auto") &&
        (MinuteWithin(now, ClockMinute(12, 0), ClockMinute(12, 29)) ||
         MinuteWithin(now, ClockMinute(13, 59), ClockMinute(13, 59)) ||
         MinuteWithin(now, ClockMinute(15, 59), ClockMinute(15, 59)) ||
         MinuteWithin(now, ClockMinute(16, 0), ClockMinute(16, 29)))) {
        session_.SetCurrentActivity(int32_t(ActivityKind::BrideRaid));
        session_.ArmTimer(timer::kBrideRaidTrigger, kSecondRoundMs);
        return;
    }
    session_.ArmTimer(timer::kBrideRaidTrigger, kEventPollMs);
}

void DailyRoutine::UnrivalledCampaignTrigger() {
    const Json::Value& document = session_.Document();
    const std::tm now = session_.Server().ServerLocalTime();
    if (Current() == kIdle && SettingOn(document, "sgws", "auto") &&
        HourAtLeast(now, SettingInt(document, "sgws", "attime"))) {
        session_.SetCurrentActivity(int32_t(ActivityKind::UnrivalledCampaign));
        return;
    }
    session_.ArmTimer(timer::kUnrivalledTrigger, kUnrivalledPollMs);
}

void DailyRoutine::GeneralStarTrigger() {
    const Json::Value& document = session_.Document();
    const std::tm now = session_.Server().ServerLocalTime();
    if (Current() == kIdle && SettingOn(document, "jiangxin", "auto") && generalStarPending_ &&
        HourAtLeast(now, SettingInt(document, "jiangxin", "attime"))) {
        session_.SetCurrentActivity(int32_t(ActivityKind::GeneralStar));
        return;
    }
    session_.ArmTimer(timer::kGeneralStarTrigger, kGeneralStarPollMs);
}

void DailyRoutine::DemonInvasionTrigger() {
    const int32_t current = Current();
    const int32_t demon = int32_t(ActivityKind::DemonInvasion);
    if ((current == kIdle || current >= demon) &&
        HourWithin(session_.Server().ServerLocalTime(), kDemonFirstHour, kDemonLastHour)) {
        session_.SetCurrentActivity(demon);
        return;
    }
    session_.ArmTimer(timer::kDemonTrigger, kEventPollMs);
}

void DailyRoutine::DemonInvasionStatus() {
    const int32_t current = Current();
    if ((current == kIdle || current > int32_t(ActivityKind::DemonInvasion)) &&
        HourWithin(session_.Server().ServerLocalTime(), kDemonFirstHour, kDemonLastHour)) {
        session_.SendRequest("68_31", "", kDemonStatusDelayMs, "", false);
        return;
    }
    session_.ArmTimer(timer::kDemonStatus, kDemonStatusPollMs);
}

void DailyRoutine::SingleLaneTrigger() {
    const Json::Value& document = session_.Document();
    const std::tm now = session_.Server().ServerLocalTime();
    if (Current() == kIdle && SettingOn(document, "YFDG", "auto") &&
        HourAtLeast(now, SettingInt(document, "YFDG", "attime")) && singleLanePending_) {
        session_.SetCurrentActivity(int32_t(ActivityKind::SingleLane));
        return;
    }
    session_.ArmTimer(timer::kSingleLaneTrigger, kSingleLanePollMs);
}

}  // namespace wz3
