// The messages of game module 34: the donation ("34_18"), the shop purchase
// ("34_19"), the member list ("34_20"), the warehouse ("34_21") and its
// distribution ("34_17"), and the beast cage: its state ("34_30"), entering
// ("34_31"), attacking ("34_33"), summoning ("34_34") and the push of a
// beast another member summoned.
#include <algorithm>

#include "activities/common/Reply.h"
#include "activities/common/TextFormat.h"
#include "activities/corps/Corps.h"
#include "activities/formation/Formations.h"
#include "gamedata/RewardText.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/ModuleHandlerTable.h"
#include "session/SettingValue.h"
#include "session/TimerJobTable.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

constexpr int32_t kDistribution = 17;
constexpr int32_t kDonation = 18;
constexpr int32_t kPurchase = 19;
constexpr int32_t kMembersReply = 20;
constexpr int32_t kWarehouseReply = 21;
constexpr int32_t kCageState = 30;
constexpr int32_t kEnter = 31;
constexpr int32_t kAttack = 33;
constexpr int32_t kSummon = 34;
// Negative actions are pushes from the server rather than answers to a request. This one comes
// when another member summons a beast.
constexpr int32_t kSummonedPush = -34;

// Attack reply code that sends the loop back to polling the cage state instead of retrying the
// attack.
constexpr int32_t kBeastGoneCode = -25;
// Cage state ordinal that means the cage is open for attacks.
constexpr int32_t kOpenState = 0;
constexpr int64_t kAfterTeamsMs = 1000;

// Accepts a value given either as an object holding "time" or as a bare number, as "startTime" may
// be.
double TimeOf(const Json::Value& value) {
    return value.isObject() ? NumberOf(MemberOf(value, "time")) : NumberOf(value);
}

}  // namespace

void Corps::Handle(const RECVSTRCT& message) {
    // The reply is read once here. Most actions act only on a non-negative code, while entering
    // and attacking read the code from the JSON themselves.
    const Reply reply = ReadReply(message);
    ActivityHost& host = context_.host;
    switch (message.action) {
        case kDistribution:
            OnDistribution(message, reply.code);
            break;
        case kDonation:
            if (reply.code >= 0) OnDonation(reply.json);
            break;
        case kPurchase:
            if (reply.code >= 0) OnPurchase(reply.json);
            break;
        case kMembersReply:
            if (reply.code >= 0) OnMembers(reply.json);
            break;
        case kWarehouseReply:
            // Stored where Warehouse() reads its articles.
            if (reply.code >= 0) MakePath(host.Document(), {"data", "34_21"}) = reply.json;
            break;
        case kCageState:
            if (reply.code >= 0) OnCageState(message, reply.json);
            break;
        case kEnter:
            OnEntered(message, reply.json);
            break;
        case kAttack:
            OnAttack(message, reply.json);
            break;
        case kSummon:
            OnSummoned(reply.code);
            break;
        case kSummonedPush:
            host.AddLog("【凶兽牢笼】【有玩家召唤出凶兽】");
            // Asks for the cage state; its reply goes through OnCageState, which can start the
            // enter-and-attack loop.
            host.SendRequest("34_30", "");
            break;
        default:
            break;
    }
}

void Corps::OnDonation(const Json::Value& reply) {
    ActivityHost& host = context_.host;
    const Json::Value& content = MemberOf(reply, "content");
    const Json::Value& costs = MemberOf(content, "costs");
    const std::string spent = context_.rewards.FormatCosts(costs);
    const std::string gained = context_.rewards.FormatRewards(MemberOf(content, "rewards"), true);
    host.AddLog(Format("【给军团捐献:%s 得到:%s】", spent, gained));
    // The amount is taken from the first cost, or from "costs" itself when it is not a non-empty
    // array. It is added to "JxCount_ed", which Donate compares with "JxCount". Example: 2000
    // already given plus 1000 makes 3000.
    const Json::Value& first = costs.isArray() && !costs.empty() ? costs[0] : costs;
    Json::Value& given = MakePath(host.Document(), {"set", "other", "JxCount_ed"});
    given = Json::Int64(AsInt64(given) + AsInt64(MemberOf(first, "amount")));
}

void Corps::OnPurchase(const Json::Value& reply) {
    ActivityHost& host = context_.host;
    const Json::Value& content = MemberOf(reply, "content");
    const std::string bought = context_.rewards.FormatRewards(MemberOf(content, "rewards"), true);
    const std::string spent = context_.rewards.FormatCosts(MemberOf(content, "costs"));
    host.AddLog(Format("【军团商店购买:%s 花费:%s】", bought, spent));
    // Marks the day's shop purchase as made in the account settings.
    MakePath(host.Document(), {"set", "other", "buyCorp_pos_ok"}) = true;
}

void Corps::OnMembers(const Json::Value& reply) {
    ActivityHost& host = context_.host;
    // The whole reply is kept; Members() reads its "content".
    MakePath(host.Document(), {"data", "34_20"}) = reply;
    // The team rooms invite from the members the list just brought.
    host.ArmTimer(timer::kTeamInvitations, kAfterTeamsMs);
}

void Corps::OnDistribution(const RECVSTRCT& message, int32_t code) {
    ActivityHost& host = context_.host;
    if (code >= 0) {
        host.AddLog("【军团分配成功】" + message.requestTag);
    } else {
        host.AddLog(Format("【军团分配失败（库存不足）(code:%d)】", code) + message.requestTag);
    }
    // The warehouse is asked for again 50 ms later on success and failure alike, so the page shows
    // the stock left after the distribution.
    host.SendRequest("34_21", "", {.delayMs = kWarehouseAfterMs});
}

void Corps::OnSummoned(int32_t code) {
    // A failed summon does nothing: no state poll and no cage end are armed.
    if (code < 0) return;
    ActivityHost& host = context_.host;
    host.AddLog("【凶兽牢笼】【召唤凶兽成功!】");
    host.SendRequest("34_30", "", {.delayMs = kStateAfterSummonMs});
    // Today's beast is out: the summon job waits for tomorrow.
    Json::Value& content = MakePath(host.Document(), {"data", "10_7", "content"});
    // Written only when the player content is already an object. This new start time makes
    // SummonedToday true, so SummonWhenDue stops summoning for the day.
    if (content.isObject())
        MakePath(content, {"corps", "bossStartDate", "time"}) = host.Server().ServerNowMs();
    // Ends the cage 30 minutes after the summon, the time a beast stays.
    host.ArmTimer(timer::kBeastCageEnd, kCageOpenMs);
}

std::string Corps::CageStatus() const {
    if (cageBoss_.isNull()) return {};
    const Json::Value& boss = cageBoss_;
    const int32_t hp = AsInt(MemberOf(boss, "currentHp"));
    const int32_t hpMax = AsInt(MemberOf(boss, "maximunHp"));
    // Example: 1500 of 6000 hit points gives 25%. A maximum of 0 shows 0% rather than dividing by
    // zero.
    const double percent = hpMax > 0 ? double(hp) * 100.0 / double(hpMax) : 0.0;
    const int64_t left = CageMsLeft(boss);
    return Format("【凶兽牢笼】【剩下血值:%d/%d(%2.0f%%) 剩下时间:%d分%d秒】", hp, hpMax, percent,
                  int32_t(left / 60000), int32_t(left / 1000 % 60));
}

int64_t Corps::CageMsLeft(const Json::Value& boss) const {
    const double start = TimeOf(MemberOf(boss, "startTime"));
    // Example: a start at 10:00:00 read at 10:20:00 leaves 600000 ms.
    const double left = start + double(kCageOpenMs) - context_.host.Server().ServerNowMs();
    // Gives 0 when the time has passed, or when more than the whole 30 minutes would be left, as
    // with a start time later than now.
    return left > 0 && left <= double(kCageOpenMs) ? int64_t(left) : 0;
}

void Corps::OnCageState(const RECVSTRCT& message, const Json::Value& reply) {
    ActivityHost& host = context_.host;
    // Stored so that ChosenStar can read the "starMap" of the latest state.
    MakePath(host.Document(), {"data", "34_30"}) = reply;
    const Json::Value& content = MemberOf(reply, "content");
    const Json::Value& boss = MemberOf(content, "boss");
    const bool alive = AsInt(MemberOf(boss, "currentHp")) >= 1;
    if (alive) ShowCageStatus(boss);
    // A state fetched with the login tag only updates the document and the status line; it never
    // starts or ends the cage run.
    if (message.requestTag == kLoginTag) return;
    // The cage counts as open only when the beast still has hit points and the state ordinal is 0.
    const bool open = alive && AsInt(MemberOf(MemberOf(content, "state"), "ordinal")) == kOpenState;
    if (!open) {
        // The beast fell or its time ran out while this account was at it.
        if (cageRunning_) host.ArmTimer(timer::kBeastCageEnd, 0);
        return;
    }
    cageRunning_ = true;
    if (const int64_t left = CageMsLeft(boss); left > 0)
        host.ArmTimer(timer::kBeastCageEnd, left);
    // With "check2" the cage formation is set and entering follows 3 s later. Otherwise the state
    // is polled again every 10 s until that switch is on or the cage closes.
    if (SettingOn(host.Document(), "xsll", "check2")) {
        formations_.CheckFormation("xsll");
        host.SendRequest("34_31", "", {.delayMs = kEnterDelayMs});
    } else {
        host.SendRequest("34_30", "", {.delayMs = kStatePollMs});
    }
}

void Corps::OnEntered(const RECVSTRCT& message, const Json::Value& reply) {
    ActivityHost& host = context_.host;
    const int32_t code = AsInt(MemberOf(reply, "code"));
    const Json::Value& content = MemberOf(reply, "content");
    // The enter reply may carry the beast under "boss" or as the content itself.
    const Json::Value& boss = content.isMember("boss") ? content["boss"] : content;
    if (code < 0) {
        if (message.requestTag.size() < kLongestTag)
            host.SendRequest("34_31", "", {.delayMs = kEnterRetryMs, .tag = message.requestTag + "a"});
        return;
    }
    // A beast with no hit points left on entry ends the run instead of attacking.
    if (AsInt(MemberOf(boss, "currentHp")) < 1) {
        if (cageRunning_) host.ArmTimer(timer::kBeastCageEnd, 0);
        return;
    }
    ShowCageStatus(boss);
    host.AddLog(Format("【进入凶兽牢笼 冷却:%d秒】", int32_t(kAttackCooldownMs / 1000)));
    // The first attack waits out the 35 s cooldown. Each successful attack then schedules the
    // next, which keeps the loop going.
    host.SendRequest("34_33", "", {.delayMs = kAttackCooldownMs});
}

void Corps::OnAttack(const RECVSTRCT& message, const Json::Value& reply) {
    ActivityHost& host = context_.host;
    const int32_t code = AsInt(MemberOf(reply, "code"));
    if (code >= 0) {
        const Json::Value& content = MemberOf(reply, "content");
        const std::string gained =
            context_.rewards.FormatRewards(MemberOf(content, "rewards"), true);
        host.AddLog(Format("【凶兽牢笼】【攻击凶兽 %s 伤害:%d 冷却:35秒 得到:%s】",
                           TextOf(MemberOf(MemberOf(content, "result"), "name")),
                           AsInt(MemberOf(content, "hurt")), gained));
        // The status line changes only when the reply carries the beast as an object.
        if (MemberOf(content, "boss").isObject()) ShowCageStatus(content["boss"]);
        host.SendRequest("34_33", "", {.delayMs = kAttackCooldownMs});
        return;
    }
    if (code == kBeastGoneCode) {
        // The state reply then decides whether the cage is still open or the run ends.
        host.SendRequest("34_30", "", {.delayMs = kStatePollMs});
        return;
    }
    // Other failures are retried 5 s apart while the tag is under 10 characters. After that they
    // are logged once and the attack loop stops.
    if (message.requestTag.size() < kLongestTag) {
        host.SendRequest("34_33", "", {.delayMs = kAttackRetryMs, .tag = message.requestTag + "a"});
        return;
    }
    host.AddLog(Format("【凶兽牢笼】【攻击出错(code:%d)】", code));
}

}  // namespace wz3
