// The bride raid's replies and pushes (module 48) and the double silver
// reward bought on entry (module 58).

#include <algorithm>

#include "activities/common/Reply.h"
#include "activities/common/TextFormat.h"
#include "activities/formation/Formations.h"
#include "activities/wedding/WeddingEvents.h"
#include "gamedata/RewardText.h"
#include "protocol/Format.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/PlayerFields.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

// Activity kind checked before moving the chain on, retrying attacks or leaving.
constexpr ActivityKind kRaid = ActivityKind::BrideRaid;

// Module 48 actions, with negative codes for pushes; kDoubleRewardReply is module 58's action,
// used only by HandleDoubleReward.
constexpr int32_t kEntryReply = 1;
constexpr int32_t kAttackReply = 3;
constexpr int32_t kLotteryReply = 4;
constexpr int32_t kRaidOverPush = -2;
constexpr int32_t kKingStatesPush = -3;
constexpr int32_t kDamageRankingPush = -4;
constexpr int32_t kKingDiedPush = -5;
constexpr int32_t kDoubleRewardReply = 2;

}  // namespace

void WeddingEvents::HandleRaid(const RECVSTRCT& message) {
    const Reply reply = ReadReply(message);
    switch (message.action) {
        case kEntryReply:
            return OnRaidEntry(reply);
        case kAttackReply:
            return OnRaidAttack(reply);
        case kLotteryReply:
            return OnLottery(reply);
        case kRaidOverPush:
            return OnRaidOver();
        case kKingDiedPush:
            return OnKingDied(reply);
        case kKingStatesPush:
            // King states and the damage ranking are only stored raw in the account document;
            // nothing is sent for them here.
            MakePath(context_.host.Document(), {"data", "48_-3"}) = reply.json;
            return;
        case kDamageRankingPush:
            MakePath(context_.host.Document(), {"data", "48_-4"}) = reply.json;
            return;
        default:
            return;
    }
}

// coolTime.time is compared with server time in milliseconds. Example: until = now + 4200 and
// margin 500 give 4700. A time already past gives just the margin.
int64_t WeddingEvents::CooldownMs(const Reply& reply, int64_t margin) const {
    const double until = NumberOf(FindPath(reply.Content(), {"coolTime", "time"}));
    const double left = until - context_.host.Server().ServerNowMs();
    return int64_t(std::max(0.0, left)) + margin;
}

void WeddingEvents::OnRaidEntry(const Reply& reply) {
    ActivityHost& host = context_.host;
    if (reply.code < 0) {
        host.AddLog(Format("【进入东吴抢亲出错(code:%d)】", reply.code));
        // The chain goes on with the event after the raid.
        if (host.CurrentActivity() == kRaid) host.SetCurrentActivity(Next(kRaid));
        return;
    }
    const int64_t wait = CooldownMs(reply, kRaidEntryMarginMs);
    // Seconds are truncated in the log: a 4700 ms wait shows as 4.
    host.AddLog(Format("【进入东吴抢亲,冷却:%d秒】", int32_t(wait / 1000)));
    // The first attack waits out the entry cooldown.
    host.SendRequest("48_3", "", {.delayMs = wait});
    formations_.CheckFormation("dwqq");
}

void WeddingEvents::OnRaidAttack(const Reply& reply) {
    ActivityHost& host = context_.host;
    if (reply.code < 0) {
        host.AddLog(Format("【攻击出错(code:%d)】", reply.code));
        // An attack error is retried after kRaidRetryMs only while the raid is current.
        if (host.CurrentActivity() == kRaid)
            host.SendRequest("48_3", "", {.delayMs = kRaidRetryMs});
        return;
    }
    const Json::Value& content = reply.Content();
    const int64_t wait = CooldownMs(reply, kRaidAttackMarginMs);
    // Only a boolean true "win" logs a victory; a missing or non-boolean value logs a loss.
    const bool won = MemberOf(content, "win").isBool() && MemberOf(content, "win").asBool();
    const std::string rewards =
        context_.rewards.FormatRewards(MemberOf(content, "rewardResults"), true);
    host.AddLog(Format("【攻击抢亲大王, %s, 奖励:%s, 冷却:%d秒】", won ? "胜利" : "失败",
                       rewards.c_str(), int32_t(wait / 1000)));
    // Each attack reply schedules the next one after its cooldown, until a lottery reply leaves
    // the raid.
    host.SendRequest("48_3", "", {.delayMs = wait});
}

void WeddingEvents::OnLottery(const Reply& reply) {
    ActivityHost& host = context_.host;
    // A lottery answer that comes after the raid was left does not end
    // whatever the account does by then.
    const bool inside = host.CurrentActivity() == kRaid;
    if (reply.code < 0) {
        host.AddLog(Format("【抽奖出错(code;%d)】", reply.code));
        if (inside) host.LeaveActivity();
        return;
    }
    host.AddLog(Format("【东吴抢亲结束，抽奖得到:%s】",
                       context_.rewards.FormatRewards(reply.Content(), true).c_str()));
    // The rewards are logged even after leaving; the leave and the formation check happen only
    // while inside.
    if (!inside) return;
    host.LeaveActivity();
    formations_.CheckFormation("");
}

void WeddingEvents::OnKingDied(const Reply& reply) {
    ActivityHost& host = context_.host;
    const Json::Value& king = MemberOf(reply.json, "name");
    const Json::Value& country = host.PlayerField(field::kCountry);
    // Acts only when the pushed name and the player's country are both strings and equal;
    // otherwise the push is ignored.
    if (!king.isString() || !country.isString() || king.asString() != country.asString()) return;
    host.AddLog("【东吴抢亲BOSS已死亡】");
    // This push and the raid-over push can both request "48_4"; each is sent with allowDuplicate
    // set.
    host.SendRequest("48_4", "", {.delayMs = kLotteryDelayMs, .allowDuplicate = true});
}

void WeddingEvents::OnRaidOver() {
    ActivityHost& host = context_.host;
    // A raid-over push leads to the lottery only while the raid is current.
    if (host.CurrentActivity() == kRaid)
        host.SendRequest("48_4", "", {.delayMs = kLotteryDelayMs, .allowDuplicate = true});
}

void WeddingEvents::HandleDoubleReward(const RECVSTRCT& message) {
    // Other actions of module 58 are ignored.
    if (message.action != kDoubleRewardReply) return;
    const Reply reply = ReadReply(message);
    if (reply.code < 0) {
        context_.host.AddLog(Format("【东吴抢亲设置双倍银币奖励出错(code:%d)】", reply.code));
        return;
    }
    context_.host.AddLog(Format("【东吴抢亲设置双倍银币奖励成功，花费:%s】",
                                context_.rewards.FormatCosts(reply.Content()).c_str()));
}

}  // namespace wz3
