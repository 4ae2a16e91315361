/*
 * Plays the single lane run of module 35 one reply at a time. The stage state picks the configured
 * stage and challenges it. Each challenge state revives, heals or buys buffs as needed, then picks
 * and fights the next monster. Each fight challenges again after its cooldown, and the last one
 * ends with a card turn. A failed step, a death past the revive limit or an empty monster list
 * leaves the activity through the host. stage_ holds the chosen guard id between requests.
 */
#include "activities/singlelane/SingleLane.h"

#include "activities/common/Reply.h"
#include "activities/common/TextFormat.h"
#include "gamedata/GameConfig.h"
#include "gamedata/RewardText.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/ActivityKind.h"
#include "session/ModuleHandlerTable.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

constexpr const char* kGroup = "YFDG";

// Module 35 actions handled here.
constexpr int32_t kStageStateReply = 1;
constexpr int32_t kChallengeReply = 2;
constexpr int32_t kBuffReply = 3;
constexpr int32_t kReviveReply = 5;
constexpr int32_t kFightReply = 6;
constexpr int32_t kCardReply = 10;

// The fight came while the last one is still being settled: asked again.
constexpr int32_t kFightBusyCode = -16;

// Wave, revive count and remaining monsters are all read from the reply's progress record.
const Json::Value& Progress(const Json::Value& content, const char* member) {
    return MemberOf(MemberOf(content, "progress"), member);
}

// Only a JSON true counts; 1 or "true" do not.
bool IsTrue(const Json::Value& value) {
    return value.isBool() && value.asBool();
}

// A remaining monster as the game lists it: a record with its id, or the id.
std::string MonsterId(const Json::Value& monster) {
    return IdOf(monster.isObject() ? MemberOf(monster, "id") : monster);
}

}  // namespace

SingleLane::SingleLane(ActivityContext context) : context_(context) {}

bool SingleLane::Register(const SessionTables& tables) {
    return tables.Module(module::kSingleLane, [this](const RECVSTRCT& m) { Handle(m); });
}

bool SingleLane::Setting(const char* key) const {
    return SettingOn(context_.host.Document(), kGroup, key);
}

int32_t SingleLane::SettingNumber(const char* key) const {
    return SettingInt(context_.host.Document(), kGroup, key);
}

// The guard table is returned by value, once per stage state.
Json::Value SingleLane::Stages() const {
    return context_.config.GuardTable();
}

void SingleLane::Handle(const RECVSTRCT& message) {
    // A reply that comes after the run was left (the chain has moved on)
    // must not leave whatever the account does by then.
    if (context_.host.CurrentActivity() != ActivityKind::SingleLane) return;
    const Reply reply = ReadReply(message);
    switch (message.action) {
        case kStageStateReply:
            return OnStageState(reply);
        case kChallengeReply:
            return OnChallengeState(reply);
        case kBuffReply:
            return OnBuff(reply);
        case kReviveReply:
            return OnRevive(reply);
        case kFightReply:
            return OnFight(reply, message);
        case kCardReply:
            return OnCard(reply);
        default:
            return;
    }
}

// skipWaves is sent both as isPass and as the request tag.
void SingleLane::Challenge(bool skipWaves, int64_t delayMs) {
    const std::string skip = skipWaves ? "true" : "false";
    context_.host.SendRequest("35_2",
                              Format(R"({"guardId":%s,"isPass":%s})", JsonString(stage_), skip),
                              {.delayMs = delayMs, .tag = skip});
}

// Buff purchases carry allowDuplicate, since one challenge state can send several.
void SingleLane::BuyBuff(std::string_view buffId, int64_t delayMs) {
    context_.host.SendRequest("35_3", JsonString(buffId),
                              {.delayMs = delayMs, .allowDuplicate = true});
}

// For example, hp 450 of hpMax 1800 gives 25. A missing or zero hpMax gives 0, which is below any
// positive heal threshold.
double SingleLane::HpPercent(const Json::Value& content) {
    const Json::Value& hpVo = MemberOf(content, "hpVo");
    const double hpMax = NumberOf(MemberOf(hpVo, "hpMax"));
    return hpMax > 0 ? NumberOf(MemberOf(hpVo, "hp")) / hpMax * 100.0 : 0.0;
}

void SingleLane::OnStageState(const Reply& reply) {
    if (reply.code < 0) return context_.host.LeaveActivity();
    const Json::Value stages = Stages();
    // ka_pos picks a row of the guard table; a position out of range gives the null value as the
    // row.
    const int32_t chosen = SettingNumber("ka_pos");
    const Json::Value& row = chosen >= 0 && Json::ArrayIndex(chosen) < stages.size()
                                 ? stages[Json::ArrayIndex(chosen)]
                                 : Json::Value::nullSingleton();
    stage_ = IdOf(MemberOf(row, "id"));
    // Waves are skipped only when check3 is on and the reply's order is true.
    Challenge(Setting("check3") && IsTrue(reply.Content("order")), kFirstChallengeDelayMs);
}

void SingleLane::OnChallengeState(const Reply& reply) {
    ActivityHost& host = context_.host;
    if (reply.code < 0) return host.LeaveActivity();
    const Json::Value& content = reply.Content();
    // Rewards are present when skipped waves were settled; they are logged before the death check.
    if (content.isObject() && content.isMember("rewards")) {
        host.AddLog(Format("【一夫当关】【挂机完成跳过的波数，得到:%s】",
                           context_.rewards.FormatRewards(content["rewards"], true)));
    }
    if (IsTrue(MemberOf(content, "dead"))) {
        // On death the account revives unless revivalTimes has reached kMaxRevives, in which case
        // it leaves; OnRevive carries the chain on.
        if (AsInt(Progress(content, "revivalTimes")) >= kMaxRevives) {
            host.LeaveActivity();
        } else {
            host.SendRequest("35_5", "", {.delayMs = kReviveDelayMs});
        }
        return;
    }
    int64_t delay = 0;
    // Below the check2_hp percentage, the heal buff is bought at once and the later requests wait
    // kHealDelayMs.
    if (Setting("check2") && HpPercent(content) < double(SettingNumber("check2_hp"))) {
        BuyBuff(kHealBuff, 0);
        delay = kHealDelayMs;
    }
    const int32_t wave = AsInt(Progress(content, "wave"));
    // On every kBossWaveEvery-th wave, each ticked buff_list row buys its buff kBuffStepMs after
    // the previous one; rows outside kBuffs are skipped, and wave 0 buys nothing.
    if (wave > 0 && wave % kBossWaveEvery == 0) {
        const Json::Value& ticked = FindPath(host.Document(), {"set", kGroup, "buff_list"});
        // A missing or non-array buff_list iterates over null, which gives no buffs.
        for (const Json::Value& index : ticked.isArray() ? ticked : Json::Value::nullSingleton()) {
            const int32_t row = AsInt(index);
            if (row < 0 || size_t(row) >= std::size(kBuffs)) continue;
            delay += kBuffStepMs;
            BuyBuff(kBuffs[size_t(row)], delay);
        }
    }
    const Json::Value& remaining = Progress(content, "remainMonsters");
    // No monster left means the run ends here.
    if (!remaining.isArray() || remaining.empty()) return host.LeaveActivity();
    // The first remaining monster is chosen, then the fight goes kFightAfterChoiceMs later, both
    // after any heal and buff delay.
    host.SendRequest("35_12", JsonString(MonsterId(remaining[0])), {.delayMs = delay});
    host.SendRequest("35_6", "", {.delayMs = delay + kFightAfterChoiceMs});
}

void SingleLane::OnBuff(const Reply& reply) {
    if (reply.code < 0) return;
    const std::string buffId = IdOf(reply.Content("buffId"));
    context_.host.AddLog(
        Format("【一夫当关】【使用BUFF:%s】", context_.config.BuffDescription(buffId)));
}

void SingleLane::OnRevive(const Reply& reply) {
    ActivityHost& host = context_.host;
    if (reply.code < 0) return host.LeaveActivity();
    host.AddLog(
        Format("【一夫当关】【复活成功 %d/3】", AsInt(Progress(reply.Content(), "revivalTimes"))));
    // After a revive the stage is challenged again without skipping waves.
    Challenge(false, kAfterReviveMs);
}

void SingleLane::OnFight(const Reply& reply, const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    // The busy code resends the same fight body after kBusyRetryMs and does not leave.
    if (reply.code == kFightBusyCode) {
        host.SendRequest("35_6", message.requestBody, {.delayMs = kBusyRetryMs});
        return;
    }
    if (reply.code < 0) {
        host.AddLog(Format("【一夫当关】【挑战出错(code:%d)】", reply.code));
        return host.LeaveActivity();
    }
    const Json::Value& content = reply.Content();
    // A battleResult named DEFENDER is a loss, and the chain goes on either way.
    const bool lost = TextOf(MemberOf(MemberOf(content, "battleResult"), "name")) == "DEFENDER";
    const Json::Value& hpVo = MemberOf(content, "hpVo");
    const int32_t wave = AsInt(Progress(content, "wave"));
    const Json::Value& remaining = Progress(content, "remainMonsters");
    const int32_t left = remaining.isArray() ? int32_t(remaining.size()) : 0;
    // The cooldown is coolTime.time minus the server's current time, and the next challenge waits
    // for it; for example, 12,500 ms logs 12 seconds.
    const int64_t cool = int64_t(NumberOf(MemberOf(MemberOf(content, "coolTime"), "time")) -
                                 host.Server().ServerNowMs());
    std::string gains;
    if (content.isObject() && content.isMember("rewardResults"))
        gains = " 得到:" + context_.rewards.FormatRewards(content["rewardResults"], true);
    const int32_t seconds = int32_t(cool / 1000);
    if (lost) {
        host.AddLog(
            Format("【一夫当关】【挑战%d波+%d 失败 冷却:%d秒%s】", wave, left, seconds, gains));
    } else {
        host.AddLog(Format("【一夫当关】【挑战%d波+%d 胜利 冷却:%d秒 剩下血值:%d/%d(%2.0f%%)%s】",
                           wave, left, seconds, AsInt(MemberOf(hpVo, "hp")),
                           AsInt(MemberOf(hpVo, "hpMax")), HpPercent(content), gains));
    }
    // With no monster left, a card turn is sent, and its reply leaves the activity; otherwise the
    // next challenge waits out the cooldown.
    if (left == 0) {
        host.SendRequest("35_10", R"({"idx":-1})");
    } else {
        Challenge(false, cool);
    }
}

void SingleLane::OnCard(const Reply& reply) {
    ActivityHost& host = context_.host;
    if (reply.code >= 0) {
        const Json::Value& turned = reply.Content("costAndRewad");
        const std::string costs = context_.rewards.FormatCosts(MemberOf(turned, "costs"));
        const std::string gains = context_.rewards.FormatRewards(MemberOf(turned, "rewards"), true);
        host.AddLog(Format("【一夫当关】【翻牌，花费:%s 得到:%s】", costs, gains));
    }
    // The activity is left whether or not the card turn succeeded, which ends the run.
    host.LeaveActivity();
}

}  // namespace wz3
