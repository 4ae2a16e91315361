#include "protocol/Json.h"
#include "session/ActivityKind.h"
#include "session/CMainWz3.h"
#include "session/PlayerState.h"
#include "session/TimerJobTable.h"
#include "session/daily/ClockWindows.h"
#include "session/daily/DailyRoutine.h"
#include "session/settings/AccountDocument.h"

// The window checks the activity chain runs for the position the busy state
// names: a check whose event is switched on and open enters it (leaving
// whatever ran before and sending the event's entry requests), any other
// moves the chain on to the next position.

namespace wz3 {

namespace {

constexpr int kHalfHour = 1800;
constexpr int kPalaceWindowSeconds = 1200;
constexpr int64_t kEntryDelayMs = 1000;
constexpr int32_t kBridalEntriesPerRound = 3;
constexpr int64_t kBridalRoundMs = 1800000;
constexpr int32_t kDemonMinLevelExclusive = 30;

}  // namespace

void DailyRoutine::WorldBossWindow() {
    const Json::Value& document = session_.Document();
    if (!SettingOn(document, "nmrq", "auto") || SettingOn(document, "nmrq", "dayEnd") ||
        !WithinSecondsAfter(session_.Server(), "20:59:00", kHalfHour)) {
        Advance();
        return;
    }
    Enter(int32_t(ActivityKind::WorldBoss));
    session_.SendRequest("32_2", "", kEntryDelayMs, "", false);
}

void DailyRoutine::PalaceContestWindow() {
    if (!SettingOn(session_.Document(), "hczb", "auto") ||
        !WithinSecondsAfter(session_.Server(), "19:29:00", kPalaceWindowSeconds)) {
        Advance();
        return;
    }
    Enter(int32_t(ActivityKind::PalaceContest));
    session_.SendRequest("37_3", "", kEntryDelayMs, "", false);
}

void DailyRoutine::CorpsCityWarWindow() {
    if (!SettingOn(session_.Document(), "corpswar", "auto") ||
        !WithinSecondsAfter(session_.Server(), "21:39:00", kHalfHour)) {
        Advance();
        return;
    }
    Enter(int32_t(ActivityKind::CorpsCityWar));
    session_.SendRequest("61_1", "", kEntryDelayMs, "", false);
}

void DailyRoutine::BridalChamberWindow() {
    Json::Value& document = session_.Document();
    const ServerClock& server = session_.Server();
    if (!SettingOn(document, "dndf", "auto") ||
        !(WithinSecondsAfter(server, "11:00:00", kHalfHour) ||
          WithinSecondsAfter(server, "15:00:00", kHalfHour))) {
        Advance();
        return;
    }
    if (SettingOn(document, "dndf", "noR") &&
        SettingInt(document, "dndf", "enterCount") >= kBridalEntriesPerRound) {
        // Enough rounds for this session: the count starts again for the next.
        MakePath(document, {"set", "dndf", "enterCount"}) = 0;
        Advance();
        return;
    }
    Enter(int32_t(ActivityKind::BridalChamber));
    session_.SendRequest("46_2", "", 100, "", false);
    session_.SendRequest("47_1", "", 500, "", false);
    session_.ArmTimer(timer::kBridalRoundEnd, kBridalRoundMs);
}

void DailyRoutine::BrideRaidWindow() {
    const Json::Value& document = session_.Document();
    const ServerClock& server = session_.Server();
    if (!SettingOn(document, "dwqq", "auto") ||
        !(WithinSecondsAfter(server, "13:59:00", kHalfHour) ||
          WithinSecondsAfter(server, "15:59:00", kHalfHour))) {
        Advance();
        return;
    }
    Enter(int32_t(ActivityKind::BrideRaid));
    if (SettingOn(document, "dwqq", "double")) {
        session_.SendRequest("58_2", R"({"name":"BOSS","ordinal":0})", 100, "", false);
    }
    session_.SendRequest("48_1", "", 500, "", false);
}

void DailyRoutine::UnrivalledCampaignWindow() {
    const Json::Value& document = session_.Document();
    if (!SettingOn(document, "sgws", "auto") ||
        !HourAtLeast(session_.Server().ServerLocalTime(), SettingInt(document, "sgws", "attime"))) {
        Advance();
        return;
    }
    Enter(int32_t(ActivityKind::UnrivalledCampaign));
    session_.SendRequest("65_1", "", kEntryDelayMs, "", false);
}

void DailyRoutine::GeneralStarWindow() {
    const Json::Value& document = session_.Document();
    if (!SettingOn(document, "jiangxin", "auto") || !generalStarPending_ ||
        !HourAtLeast(session_.Server().ServerLocalTime(),
                     SettingInt(document, "jiangxin", "attime"))) {
        Advance();
        return;
    }
    Enter(int32_t(ActivityKind::GeneralStar));
    generalStarPending_ = false;
    session_.SendRequest("64_1", "", 500, "", false);
    const std::string mapPos = std::to_string(SettingInt(document, "jiangxin", "mapPos"));
    session_.SendRequest("64_2", "\"" + mapPos + "\"", 2000, "", false);
}

void DailyRoutine::DemonInvasionWindow() {
    const std::tm now = session_.Server().ServerLocalTime();
    const int32_t level = AsInt(PlayerFieldValue(session_.Document(), 2));
    if (!HourWithin(now, kDemonFirstHour, kDemonLastHour) || level <= kDemonMinLevelExclusive) {
        Advance();
        return;
    }
    Enter(int32_t(ActivityKind::DemonInvasion));
    session_.SendRequest("68_31", "", 1500, "", false);
    session_.SendRequest("68_4", R"({"pageIndex":0})", 500, "", false);
}

void DailyRoutine::SingleLaneWindow() {
    const Json::Value& document = session_.Document();
    if (!SettingOn(document, "YFDG", "auto") ||
        !HourAtLeast(session_.Server().ServerLocalTime(), SettingInt(document, "YFDG", "attime")) ||
        !singleLanePending_) {
        Advance();
        return;
    }
    // The single lane keeps the position without leaving first: its own
    // replies decide when it ends.
    singleLanePending_ = false;
    session_.SendRequest("35_1", "", 0, "", true);
}

}  // namespace wz3
