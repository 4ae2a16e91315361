/*
 * Runs the royal challenge from timer::kRoyalChallenge and the module 70 replies. ChallengeJob
 * checks the setting, the day's count and the hours, then sends the first challenge. OnChallenge
 * adds each success to the count in the account document and sends the next challenge after the
 * cooldown until the count is reached. A failed challenge is sent again at once with a longer tag,
 * whose length counts the attempts. Worship and tribute replies are only logged.
 */
#include "activities/royal/RoyalChallenge.h"

#include "activities/common/Reply.h"
#include "gamedata/RewardText.h"
#include "protocol/Format.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/ModuleHandlerTable.h"
#include "session/SessionTables.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

constexpr const char* kGroup = "other";

constexpr int32_t kChallengeReply = 2;
constexpr int32_t kWorshipReply = 5;
constexpr int32_t kTributeReply = 6;

}  // namespace

RoyalChallenge::RoyalChallenge(ActivityContext context) : context_(context) {}

// Both registrations are always attempted, and the result is false if either fails.
bool RoyalChallenge::Register(const SessionTables& tables) {
    bool ok = tables.Module(module::kRoyalContest, [this](const RECVSTRCT& m) { Handle(m); });
    ok &= tables.Job(timer::kRoyalChallenge, [this](const std::string&) { ChallengeJob(); });
    return ok;
}

int32_t RoyalChallenge::Setting(const char* key) const {
    return SettingInt(context_.host.Document(), kGroup, key);
}

void RoyalChallenge::ChallengeJob() {
    ActivityHost& host = context_.host;
    const bool on = SettingOn(host.Document(), kGroup, "Wqzb");
    // When the setting is off or the day's count is reached, the job only checks again after
    // kCountReachedAgainMs.
    if (!on || Setting("Wqzb_count_ed") >= Setting("Wqzb_count")) {
        host.ArmTimer(timer::kRoyalChallenge, kCountReachedAgainMs);
        return;
    }
    // Seconds since midnight on the server; outside 12:00:00 to 23:29:59 the job checks again
    // after kOutsideHoursAgainMs.
    const int now = host.Server().ServerSecondsOfDay();
    if (now < kFirstSecond || now > kLastSecond) {
        host.ArmTimer(timer::kRoyalChallenge, kOutsideHoursAgainMs);
        return;
    }
    // The first attempt is tagged "0"; the timer is not armed here, so the reply chain carries on.
    host.SendRequest("70_2", "", {.tag = "0"});
}

void RoyalChallenge::Handle(const RECVSTRCT& message) {
    const Reply reply = ReadReply(message);
    ActivityHost& host = context_.host;
    switch (message.action) {
        case kChallengeReply:
            return OnChallenge(reply, message.requestTag);
        case kWorshipReply:
            if (reply.code >= 0)
                host.AddLog(Format("【王权争霸朝拜得到:%s】",
                                   context_.rewards.FormatRewards(reply.Content("rewards"), true)));
            return;
        case kTributeReply:
            if (reply.code >= 0)
                host.AddLog(Format("【领取王权争霸贡品得到:%s】",
                                   context_.rewards.FormatRewards(reply.Content("rewards"), true)));
            return;
        default:
            return;
    }
}

void RoyalChallenge::OnChallenge(const Reply& reply, const std::string& tag) {
    ActivityHost& host = context_.host;
    if (reply.code < 0) {
        // Each retry adds one "0" to the tag, and a tag of ten characters is not retried. For
        // example, a failure tagged "000000000" (9) sends "0000000000" (10), and a failure of that
        // one stops.
        if (tag.size() < kMostAttempts) host.SendRequest("70_2", "", {.tag = tag + "0"});
        return;
    }
    // The done count is kept in the account document, where ChallengeJob reads it too.
    Json::Value& done = MakePath(host.Document(), {"set", kGroup, "Wqzb_count_ed"});
    done = AsInt(done) + 1;
    const int32_t count = AsInt(done);
    const int32_t perDay = Setting("Wqzb_count");
    // A result named DEFENDER is a loss, but it still uses up one of the day's challenges.
    if (TextOf(MemberOf(reply.Content("result"), "name")) == "DEFENDER") {
        host.AddLog(Format("【挑战王权霸者失败 %d/%d 冷却:30秒】", count, perDay));
    } else {
        host.AddLog(Format("【挑战王权霸者胜利 %d/%d 得到:%s 冷却:30秒】", count, perDay,
                           context_.rewards.FormatRewards(reply.Content("rewards"), true)));
    }
    // The next challenge has a fresh tag "0", so each challenge gets its own ten attempts; once
    // the count is reached, nothing more is sent here.
    if (count < perDay) host.SendRequest("70_2", "", {.delayMs = kCooldownMs, .tag = "0"});
}

}  // namespace wz3
