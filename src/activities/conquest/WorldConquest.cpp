/*
 * Runs world conquest challenges and handles the module's replies. Start sets the target point and
 * count and arms the timer. ChallengeJob then sends one challenge at a time, waiting while the
 * account is busy or cooling down. OnChallenge records the cooldown end the server reports, in
 * server ms, and either re-arms the timer after a loss or ends the run on a win or an error.
 * Status replies may request the free search, whose rewards OnSearch logs. conquestRemaining_,
 * conquestTarget_ and conquestCooldownAt_ are shared by these steps and by the page's getters.
 */
#include "activities/conquest/WorldConquest.h"

#include <algorithm>

#include "activities/common/Reply.h"
#include "activities/common/TextFormat.h"
#include "gamedata/GameConfig.h"
#include "gamedata/RewardText.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/ActivityKind.h"
#include "session/ModuleHandlerTable.h"
#include "session/SessionTables.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

constexpr int32_t kStatusReply = 1;
constexpr int32_t kChallengeReply = 2;
constexpr int32_t kSearchReply = 3;

}  // namespace

WorldConquest::WorldConquest(ActivityContext context) : context_(context) {}

bool WorldConquest::Register(const SessionTables& tables) {
    // Both registrations are always attempted; the result holds only when both succeed.
    bool ok = tables.Module(module::kWorldConquest, [this](const RECVSTRCT& m) { Handle(m); });
    ok &= tables.Job(timer::kWorldConquest, [this](const std::string&) { ChallengeJob(); });
    return ok;
}

double WorldConquest::NowMs() const {
    return context_.host.Server().ServerNowMs();
}

bool WorldConquest::CoolingDown() const {
    return NowMs() < conquestCooldownAt_;
}

int64_t WorldConquest::CooldownSeconds() const {
    // Example: a cooldown that ends 12500 ms from now gives 12 s.
    return CoolingDown() ? int64_t(conquestCooldownAt_ - NowMs()) / 1000 : 0;
}

void WorldConquest::Start(const std::string& pointId, int32_t count) {
    ActivityHost& host = context_.host;
    // The idle check applies only when no run is going, so a running run can be given a new point
    // and count without it.
    const bool idle = conquestRemaining_ < 1;
    if (idle) {
        const ActivityKind current = host.CurrentActivity();
        if (current != ActivityKind::Idle) {
            host.AddLog(Format("【当前执行:%s 请空闲中再开始挑战征战天下】",
                               ActivityDisplayName(current)));
            return;
        }
    }
    // The cooldown blocks only a positive count: a count of 0 is accepted and ends the run at the
    // next job.
    if (CoolingDown() && count > 0) {
        host.AddLog("【征战天下冷却中。。。】");
        return;
    }
    conquestRemaining_ = count;
    conquestTarget_ = pointId;
    // The first challenge of a new run waits kFirstChallengeMs; changing a running run waits
    // kBusyAgainMs.
    host.ArmTimer(timer::kWorldConquest, idle ? kFirstChallengeMs : kBusyAgainMs);
}

void WorldConquest::Stop() {
    context_.host.AddLog("【停止征战天下挑战】");
    conquestRemaining_ = 0;
    context_.host.DisarmTimer(timer::kWorldConquest);
}

void WorldConquest::ChallengeJob() {
    ActivityHost& host = context_.host;
    if (conquestRemaining_ < 1) return;
    if (CoolingDown()) {
        // Wakes kAfterCooldownMs after the cooldown ends, measured on the server clock.
        host.ArmTimer(timer::kWorldConquest,
                      int64_t(conquestCooldownAt_ - NowMs()) + kAfterCooldownMs);
        return;
    }
    if (host.CurrentActivity() != ActivityKind::Idle) {
        host.ArmTimer(timer::kWorldConquest, kBusyAgainMs);
        return;
    }
    // Counted down when the challenge is sent, so the count left includes the challenge in flight;
    // the point id goes into the body as a quoted JSON string.
    --conquestRemaining_;
    host.SendRequest("90_2", JsonString(conquestTarget_), {.delayMs = kChallengeDelayMs});
}

void WorldConquest::Handle(const RECVSTRCT& message) {
    const Reply reply = ReadReply(message);
    switch (message.action) {
        case kStatusReply:
            return OnStatus(reply);
        case kChallengeReply:
            return OnChallenge(reply);
        case kSearchReply:
            return OnSearch(reply);
        default:
            return;
    }
}

void WorldConquest::OnStatus(const Reply& reply) {
    if (reply.code < 0) return;
    // Sends the search request only when "searchTimes" is below 1.
    if (AsInt(reply.Content("searchTimes")) < 1)
        context_.host.SendRequest("90_3", "", {.allowDuplicate = true});
}

void WorldConquest::OnSearch(const Reply& reply) {
    if (reply.code < 0) return;
    context_.host.AddLog(
        Format("【自动免费搜索战魂】【得到:%s】",
               context_.rewards.FormatRewards(reply.Content("rewardResults"), true)));
}

void WorldConquest::OnChallenge(const Reply& reply) {
    ActivityHost& host = context_.host;
    // An error ends the run, so the timer is not armed again.
    if (reply.code < 0) {
        host.AddLog("【征战天下】【挑战出错！】");
        conquestRemaining_ = 0;
        return;
    }
    conquestCooldownAt_ = NumberOf(MemberOf(reply.Content("coolTime"), "time"));
    // A cooldown already past gives a wait of 0, so the next challenge is not delayed.
    const int64_t waitMs = std::max<int64_t>(0, int64_t(conquestCooldownAt_ - NowMs()));
    const int seconds = int(waitMs / 1000);
    const std::string name = context_.config.BushidoPointName(conquestTarget_);
    // A result named "DEFENDER" is a loss: with challenges left, the timer fires when the cooldown
    // ends and ChallengeJob checks it again.
    if (TextOf(MemberOf(reply.Content("result"), "name")) == "DEFENDER") {
        host.AddLog(Format("【征战天下】【挑战:%s 失败 冷却:%d秒 剩下%d次】", name, seconds,
                           conquestRemaining_));
        if (conquestRemaining_ > 0) host.ArmTimer(timer::kWorldConquest, waitMs);
        return;
    }
    const std::string gains = context_.rewards.FormatRewards(reply.Content("rewards"), true);
    host.AddLog(Format("【征战天下】【挑战:%s 胜利 得到:%s 冷却:%d秒】", name, gains, seconds));
    // A win ends the run even when challenges were left.
    conquestRemaining_ = 0;
}

}  // namespace wz3
