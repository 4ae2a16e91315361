/*
 * Runs the day rollover and schedules the day's work. DayRollover stores the server's day of the
 * month in data.runday and clears the day counters when that day changes. Then, once per day value
 * and only in the Running login state, it raises both day flags, queues the info and optional
 * requests, and arms the day's jobs, all offset from the base delay. QueueOptionalRequests moves a
 * running delay past each optional request it queues and returns it. ArmDailyJobs arms every table
 * row from that value, so the jobs come after the optional requests.
 */
#include <string>

#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/PlayerFields.h"
#include "session/PlayerState.h"
#include "session/SessionEvents.h"
#include "session/SessionHooks.h"
#include "session/TimerJobTable.h"
#include "session/daily/DailyRoutine.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

// Above this base the rollover is a real day change while running (timer 5),
// not the automation's start.
constexpr int64_t kRunningDayBaseMs = 5000;
// With base 60000 from timer 5, the login data is queued at 40000 and the chain restarts at 65000.
constexpr int64_t kLoginDataBeforeBaseMs = 20000;
constexpr int64_t kChainRestartAfterBaseMs = 5000;
constexpr int64_t kCorpsActivityAfterBaseMs = 10000;
constexpr int64_t kBuyPackAfterMs = 500;

struct DailyJobs {
    int64_t afterMs;
    std::initializer_list<int32_t> timers;
};

// The day's jobs, armed relative to the running delay so that a thousand
// accounts starting together do not all ask the game at once.
const DailyJobs kDailyJobs[] = {
    {500, {timer::kGateHelpRecords}},
    {1000,
     {timer::kTaskDriver, timer::kWorldBossTrigger, timer::kPalaceSignUp, timer::kPalaceTrigger,
      timer::kCityWarTrigger, timer::kBridalChamberTrigger, timer::kBrideRaidTrigger,
      timer::kDemonTrigger, timer::kLuckyDraw, timer::kAutoSell, timer::kCrossArenaBaoping}},
    {2000, {timer::kDailyRewards, timer::kDragonHallLadder}},
    {3000,
     {timer::kStrengthening, timer::kMoneyTreeDew, timer::kItemUse, timer::kCopperExchange,
      timer::kJadeExchange, timer::kGiftCollection}},
    {4000,
     {timer::kDungeonDriver, timer::kTroopTraining, timer::kUnrivalledTrigger,
      timer::kGeneralStarTrigger, timer::kMysticRealm, timer::kRoyalChallenge,
      timer::kCopperDonation, timer::kEquipmentSeal, timer::kStaminaPurchase, timer::kBeastDuel,
      timer::kSpiritVisit, timer::kSingleLaneTrigger}},
    {5000, {timer::kSwornRoom, timer::kGateTasks, timer::kCrossArena}},
    {6000, {timer::kCorpsMembers, timer::kCorpsBoss}},
    {300000, {timer::kTroopDrill}},
    {7200000, {timer::kRestartAutomation}},
};

// The corps shop article of the position chosen on the page.
int32_t CorpsArticle(int32_t position) {
    if (position == 2) return 301;
    if (position == 3) return 303;
    return 302;
}

}  // namespace

void DailyRoutine::DayRollover(int64_t baseDelayMs) {
    const std::tm now = host_.Server().ServerLocalTime();
    // When tm_year is -1, the day is taken as 0 instead of a day of the month.
    const int32_t today = now.tm_year == -1 ? 0 : now.tm_mday;
    Json::Value& document = host_.Document();

    Json::Value& runday = MakePath(document, {"data", "runday"});
    // The counters are reset whenever the stored day differs, even outside the Running state.
    if (AsInt(runday) != today) {
        runday = today;
        ResetDayCounters();
    }

    // lastRolloverDay_ lives only in memory, and Reset sets it to -1. After a reset, the same day
    // passes this guard again, while the unchanged data.runday keeps the counters from being
    // cleared twice.
    if (today == lastRolloverDay_) return;
    lastRolloverDay_ = today;
    days_.SetDayKey(host_.Server().Format("%Y-%m-%d"));

    // The day is already marked above, so when not running, a later call on the same day queues
    // nothing unless Reset clears the mark.
    if (host_.LoginState() != LoginState::Running) return;

    generalStarPending_ = true;
    singleLanePending_ = true;
    hooks_.Announce<NewDay>();

    // Only the timer-5 rollover (base 60000) queues login data early and restarts the chain; the
    // automation's start (base 1500) skips both.
    if (baseDelayMs > kRunningDayBaseMs) {
        QueueLoginData(baseDelayMs - kLoginDataBeforeBaseMs);
        host_.ArmTimer(timer::kChainRestart, baseDelayMs + kChainRestartAfterBaseMs);
    }
    hooks_.Announce<DayRequestsQueuing>();
    QueueInfoRequests(baseDelayMs);
    // b is where the optional requests stopped. For example, base 1500 with only GongPing on gives
    // 3500, and the day's jobs start from there.
    const int64_t b = QueueOptionalRequests(baseDelayMs);
    ArmDailyJobs(b);
    hooks_.Announce<DayJobsArmed>();
}

void DailyRoutine::Reset() {
    lastRolloverDay_ = -1;
}

void DailyRoutine::ResetDayCounters() {
    Json::Value& document = host_.Document();
    MakePath(document, {"set", "other", "DayCount"}) = 0;
    MakePath(document, {"set", "other", "DayCount2"}) = 0;
    MakePath(document, {"set", "other", "JxCount_ed"}) = 0;
    MakePath(document, {"set", "moshen", "auto_count_day"}) = 0;
    MakePath(document, {"set", "other", "buyCorp_pos_ok"}) = false;
    MakePath(document, {"set", "other", "Wqzb_count_ed"}) = 0;
    MakePath(document, {"set", "other", "buyTNLH_day"}) = true;
    MakePath(document, {"set", "nmrq", "dayEnd"}) = false;
    MakePath(document, {"data", "teamCheck"}) = false;
    MakePath(document, {"data", "teamCheck2"}) = false;
}

void DailyRoutine::QueueInfoRequests(int64_t baseDelayMs) {
    for (const char* code : {"19_1", "49_11", "49_1", "62_6"}) {
        host_.SendRequest(code, "", {.delayMs = baseDelayMs});
    }
    host_.SendRequest("34_30", "", {.delayMs = baseDelayMs + kCorpsActivityAfterBaseMs});
}

int64_t DailyRoutine::QueueOptionalRequests(int64_t baseDelayMs) {
    const Json::Value& document = host_.Document();
    int64_t b = baseDelayMs;
    if (SettingOn(document, "other", "searchZhanhun")) {
        b += 1000;
        host_.SendRequest("90_1", "", {.delayMs = b});
    }
    if (SettingOn(document, "other", "GongPing")) {
        host_.SendRequest("70_6", "", {.delayMs = b + 1000});
        b += 2000;
        host_.SendRequest("70_5", "", {.delayMs = b});
    }
    if (SettingOn(document, "other", "JDZY") && SettingInt(document, "other", "JDZY_z") != -1 &&
        SettingInt(document, "other", "JDZY_g") != -1) {
        b += 1000;
        host_.SendRequest("62_1", "", {.delayMs = b});
    }
    if (SettingOn(document, "other", "LongZhu")) {
        b += 1000;
        host_.SendRequest("43_2", std::to_string(AsInt(PlayerFieldValue(document, field::kLevel))),
                          {.delayMs = b});
    }
    // Skipped once buyCorp_pos_ok is true; ResetDayCounters sets it false on each new day.
    if (SettingOn(document, "other", "buyCorp") &&
        !SettingOn(document, "other", "buyCorp_pos_ok")) {
        const int32_t article = CorpsArticle(SettingInt(document, "other", "buyCorp_pos"));
        b += 5000;
        host_.SendRequest("34_19", "{\"amount\":1,\"articleId\":" + std::to_string(article) + "}",
                          {.delayMs = b});
    }
    if (SettingOn(document, "other", "buyPACK")) {
        // The pack request does not move b, so it shares the time b + 500 with the first row of
        // daily jobs.
        host_.SendRequest("25_2", R"({"amount":2,"id":"10202"})",
                          {.delayMs = b + kBuyPackAfterMs, .allowDuplicate = true});
    }
    return b;
}

void DailyRoutine::ArmDailyJobs(int64_t b) {
    for (const DailyJobs& row : kDailyJobs) {
        // Each id gets b plus its row's offset. With b 3500, the task driver is armed for 4500 and
        // the automation restart for 7203500.
        for (int32_t id : row.timers) host_.ArmTimer(id, b + row.afterMs);
    }
    // These two morning jobs are armed by clock time rather than from b, each with a 60 s grace.
    host_.ArmTimerAt(timer::kCorpsGateHelp, "05:02:30", "", kMorningGraceSeconds);
    host_.ArmTimerAt(timer::kMorningRefresh, "05:10:30", "", kMorningGraceSeconds);
}

}  // namespace wz3
