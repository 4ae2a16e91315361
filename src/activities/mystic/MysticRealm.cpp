/*
 * Drives the mystic realm as a chain of requests, each sent from the reply to the one before.
 * EnterJob sends "95_1" when the setting is on and otherwise only rearms its timer. The status
 * reply enters the configured level with "95_2", and the enter and look replies start the hang-up
 * of the next segment with "95_4". A hang-up without rewards looks again a minute later with
 * "95_7". One with rewards leads to a challenge with "95_3", which is retried on error and resent
 * while the realm reports a revive time.
 */
#include "activities/mystic/MysticRealm.h"

#include "activities/common/Reply.h"
#include "activities/common/TextFormat.h"
#include "gamedata/RewardText.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/ModuleHandlerTable.h"
#include "session/SessionTables.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

constexpr const char* kGroup = "other";
constexpr const char* kChallengeBody = "3";

constexpr int32_t kStatusReply = 1;
constexpr int32_t kEnterReply = 2;
constexpr int32_t kChallengeReply = 3;
constexpr int32_t kHangUpReply = 4;
constexpr int32_t kLookReply = 7;

}  // namespace

MysticRealm::MysticRealm(ActivityContext context) : context_(context) {}

bool MysticRealm::Register(const SessionTables& tables) {
    bool ok = tables.Module(module::kMysticRealm, [this](const RECVSTRCT& m) { Handle(m); });
    ok &= tables.Job(timer::kMysticRealm, [this](const std::string&) { EnterJob(); });
    return ok;
}

void MysticRealm::EnterJob() {
    ActivityHost& host = context_.host;
    const Json::Value& document = host.Document();
    // A negative level counts as off. When on, the job sends "95_1" without rearming, which leaves
    // the rest to the reply chain.
    if (SettingOn(document, kGroup, "Smzj") && SettingInt(document, kGroup, "Smzj_lv") >= 0) {
        host.SendRequest("95_1", "");
        return;
    }
    host.ArmTimer(timer::kMysticRealm, kOffAgainMs);
}

void MysticRealm::Handle(const RECVSTRCT& message) {
    const Reply reply = ReadReply(message);
    switch (message.action) {
        case kStatusReply:
            return OnStatus(reply);
        case kEnterReply:
        case kLookReply:
            return OnSegments(reply);
        case kHangUpReply:
            return OnHangUp(reply, message.requestTag);
        case kChallengeReply:
            return OnChallenge(reply, message.requestTag);
        default:
            return;
    }
}

void MysticRealm::OnStatus(const Reply& reply) {
    if (reply.code < 0) return;
    ActivityHost& host = context_.host;
    const std::string level =
        std::to_string(SettingInt(host.Document(), kGroup, "Smzj_lv"));
    // "enter" is keyed by the level as text, so level 3 must appear as member "3".
    const Json::Value& enter = reply.Content("enter");
    if (!enter.isObject() || !enter.isMember(level)) {
        host.AddLog("【神秘之境】【设置的级别无法挂机！】");
        return;
    }
    host.SendRequest("95_2", level, {.delayMs = kEnterDelayMs});
}

void MysticRealm::OnSegments(const Reply& reply) {
    if (reply.code < 0) return;
    // The reply spells the member "sgement". A segment at or past max ends the chain here.
    const int32_t segment = AsInt(reply.Content("sgement"));
    const int32_t max = AsInt(reply.Content("max"));
    if (segment >= max) return;
    // The body is max itself. The tag "segment/max", e.g. "2/5", comes back with the hang-up reply
    // for its log line.
    context_.host.SendRequest("95_4", std::to_string(max),
                              {.delayMs = kSegmentDelayMs, .tag = Format("%d/%d", segment, max)});
}

void MysticRealm::OnHangUp(const Reply& reply, const std::string& tag) {
    if (reply.code < 0) return;
    ActivityHost& host = context_.host;
    const Json::Value& rewards = reply.Content("rewards");
    // No rewards means looking again after 61 s; that look reply comes back through OnSegments.
    if (!NonEmpty(rewards)) {
        host.AddLog(Format("【神秘之境自动挂机:%s】", tag));
        host.SendRequest("95_7", "", {.delayMs = kNextLookMs});
        return;
    }
    host.AddLog(Format("【神秘之境自动挂机:%s】【得到:%s】", tag,
                       context_.rewards.FormatRewards(rewards, true)));
    host.SendRequest("95_3", kChallengeBody, {.delayMs = kChallengeAfterMs});
}

void MysticRealm::OnChallenge(const Reply& reply, const std::string& tag) {
    ActivityHost& host = context_.host;
    if (reply.code < 0) {
        // If the first challenge carries an empty tag, the retries carry "0", "00" and so on. Once
        // the tag reaches kLongestRetryTag (20) characters, no further retry is sent, so at most
        // 20 retries follow.
        if (tag.size() < kLongestRetryTag)
            host.SendRequest("95_3", kChallengeBody, {.delayMs = kRetryMs, .tag = tag + "0"});
        return;
    }
    // Only a "DEFENDER" result counts as a loss; any other name, including a missing one, is
    // logged as a win.
    if (TextOf(MemberOf(reply.Content("battleResult"), "name")) == "DEFENDER") {
        host.AddLog("【神秘之境 挑战失败】");
    } else {
        host.AddLog(Format("【神秘之境 挑战胜利 得到:%s】",
                           context_.rewards.FormatRewards(reply.Content("rewardResult"), true)));
    }
    // A positive revive time resends the challenge after 10 s, whether this one was won or lost.
    if (AsInt(reply.Content("reviveTime")) > 0)
        host.SendRequest("95_3", kChallengeBody, {.delayMs = kReviveMs});
}

}  // namespace wz3
