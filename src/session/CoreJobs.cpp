#include "session/CoreJobs.h"
#include "session/PlayerFields.h"

#include <algorithm>
#include <cmath>

#include "protocol/Json.h"
#include "session/ActivityChain.h"
#include "session/ActivityHost.h"
#include "session/TimerJobTable.h"

namespace wz3 {

namespace {

constexpr int kVigourSecondOfDay = 16 * 3600 + 59 * 60;  // 16:59
constexpr int64_t kVigourPollMs = 100;
constexpr int64_t kVigourLongestWaitMs = 60000;

}  // namespace

bool CoreJobs::Register(const SessionTables& tables) {
    ActivityChain& chain = tables.Chain();
    bool ok = tables.Job(timer::kStaminaBookkeeping,
                         [this](const std::string&) { StaminaBookkeeping(); });
    ok &= tables.Job(timer::kChainWatcher, [this, &chain](const std::string&) {
        chain.Watch();
        host_.ArmTimer(timer::kChainWatcher, kWatchPeriodMs);
    });
    ok &= tables.Job(timer::kChainRestart, [this](const std::string&) { ChainRestart(); });
    ok &=
        tables.Job(timer::kVigourBookkeeping, [this](const std::string&) { VigourBookkeeping(); });
    return ok;
}

void CoreJobs::StaminaBookkeeping() {
    host_.SetPlayerField(field::kStamina, AsInt(host_.PlayerField(field::kStamina)) + kStaminaGain);
    host_.AddDayTotal("体力", "Rewards", kStaminaGain);
    host_.ArmTimer(timer::kStaminaBookkeeping, kStaminaPeriodMs);
}

void CoreJobs::VigourBookkeeping() {
    const ServerClock& server = host_.Server();
    const std::tm now = server.ServerLocalTime();
    if (now.tm_hour == 16 && now.tm_min == 59) {
        host_.SetPlayerField(field::kVigour,
                             AsInt(host_.PlayerField(field::kVigour)) + kVigourGain);
        host_.AddDayTotal("精力", "Rewards", kVigourGain);
        return;
    }
    // The job looks every 100 ms for the minute 16:59. Waking a thousand
    // sessions ten times a second all day costs real CPU, so it sleeps
    // straight to 16:59:00 instead, at most a minute at a time so that a
    // server clock correction is still followed; the last 100 ms are polled.
    int seconds = kVigourSecondOfDay - server.ServerSecondsOfDay();
    if (seconds <= 0) seconds += 24 * 3600;
    const double msIntoSecond = std::fmod(server.ServerNowMs(), 1000.0);
    const int64_t untilThen = int64_t(seconds) * 1000 - int64_t(msIntoSecond);
    host_.ArmTimer(timer::kVigourBookkeeping,
                   std::clamp(untilThen, kVigourPollMs, kVigourLongestWaitMs));
}

void CoreJobs::ChainRestart() {
    if (host_.CurrentActivity() != ActivityKind::Idle) host_.LeaveActivity();
    host_.SetCurrentActivity(ActivityKind::WorldBoss);
}

}  // namespace wz3
