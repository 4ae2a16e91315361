/*
 * Plays the wooden-ox card game as a chain of requests and replies. Step, run by the training
 * timer, asks for the game's state, and Handle sends each module reply by its action to OnState,
 * OnDeal, OnExchange or OnClaim, which mostly pick the next request. changes_ counts the exchanges
 * made in the current hand, and changeCount_ mirrors the server's exchange count. Both feed the
 * limit passed to ExchangeOrClaim, which either asks ChooseOxCard for one exchange or claims the
 * hand. A successful claim arms the timer again and closes the loop.
 */
#include "activities/troops/WoodenOx.h"

#include "activities/common/Reply.h"
#include "activities/troops/OxCards.h"
#include "gamedata/RewardText.h"
#include "protocol/Format.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/ModuleHandlerTable.h"
#include "session/PlayerFields.h"
#include "session/SettingValue.h"
#include "session/TimerJobTable.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

// Settings group read for "auto", "list", "count" and "count2".
constexpr const char* kGroup = "qiangbing";

// Action codes of module replies that Handle dispatches; any other action is ignored.
constexpr int32_t kStateReply = 1;
constexpr int32_t kDealReply = 3;
constexpr int32_t kExchangeReply = 4;
constexpr int32_t kClaimReply = 5;

// An open hand in a state reply is recognised only as a non-empty JSON array.
bool HasCards(const Json::Value& cards) {
    return cards.isArray() && !cards.empty();
}

}  // namespace

WoodenOx::WoodenOx(ActivityContext context) : context_(context) {}

bool WoodenOx::Register(const SessionTables& tables) {
    // `&=` still evaluates the second registration when the first fails; the result is false if
    // either failed.
    bool ok = tables.Job(timer::kTroopTraining, [this](const std::string&) { Step(); });
    ok &= tables.Module(module::kTroopTraining, [this](const RECVSTRCT& m) { Handle(m); });
    return ok;
}

void WoodenOx::Step() {
    ActivityHost& host = context_.host;
    // Polling goes on every kBusyRetryMs (5000 ms) while "auto" is off or the account is busy with
    // another activity.
    if (SettingOn(host.Document(), kGroup, "auto") &&
        host.CurrentActivity() == ActivityKind::Idle) {
        host.SendRequest("67_1", "");
        return;
    }
    host.ArmTimer(timer::kTroopTraining, kBusyRetryMs);
}

void WoodenOx::Handle(const RECVSTRCT& message) {
    const Reply reply = ReadReply(message);
    switch (message.action) {
        case kStateReply:
            return OnState(reply);
        case kDealReply:
            return OnDeal(reply);
        case kExchangeReply:
            return OnExchange(reply);
        case kClaimReply:
            return OnClaim(reply);
        default:
            return;
    }
}

bool WoodenOx::ChooseOxCard(const Json::Value& cards) {
    ActivityHost& host = context_.host;
    // Without an array of wanted entries no exchange is asked for, so the caller claims the hand.
    const Json::Value& wanted = Setting(host.Document(), kGroup, "list");
    if (!wanted.isArray()) return false;
    // OxCardToExchange picks a card position from the parsed hand, the wanted list and "count"; an
    // empty result means keep the hand.
    const std::optional<int> pos =
        OxCardToExchange(OxHand(cards), wanted, SettingInt(host.Document(), kGroup, "count"));
    if (!pos) return false;
    // The position is zero-based in the request but shown one-based in the log: position 2 is
    // logged as card 3.
    host.SendRequest("67_4", std::to_string(*pos), {.delayMs = kExchangeDelayMs});
    host.AddLog(Format("【强兵-木牛流马】【换第%d张牌】", *pos + 1));
    return true;
}

void WoodenOx::Claim() {
    context_.host.SendRequest("67_5", "", {.delayMs = kClaimDelayMs});
}

void WoodenOx::ExchangeOrClaim(const Json::Value& cards, bool withinLimits) {
    // When the limit is reached, ChooseOxCard is skipped. Each call therefore sends exactly one
    // request: an exchange or a claim.
    if (!withinLimits || !ChooseOxCard(cards)) Claim();
}

void WoodenOx::OnState(const Reply& reply) {
    ActivityHost& host = context_.host;
    // A hand picked up from a state reply starts its per-hand count from zero.
    changes_ = 0;
    changeCount_ = AsInt(MemberOf(reply.json, "changeCount"));
    const Json::Value& cards = MemberOf(reply.json, "cards");
    if (HasCards(cards)) {
        const int32_t most = SettingInt(host.Document(), kGroup, "count2");
        // With "count2" at 0 or below, `changes_ < most` is false, so the open hand is claimed at
        // once.
        return ExchangeOrClaim(cards, changeCount_ < kMaxChanges && changes_ < most);
    }
    // The day's deals are used up: nothing more to play until the timer is
    // armed again.
    if (AsInt(MemberOf(reply.json, "flopCount")) >= kMaxDeals) return;
    // Stops without arming the timer, so no further hand is dealt until something arms it again.
    if (AsInt64(host.PlayerField(field::kSilver)) < kLeastSilver) {
        host.AddLog("【强兵结束,银两不足】");
        return;
    }
    // Asks for a new hand; the answer comes back to OnDeal.
    host.SendRequest("67_3", "");
}

void WoodenOx::OnDeal(const Reply& reply) {
    ActivityHost& host = context_.host;
    // A failed deal is only logged; the timer is not armed.
    if (reply.code < 0) {
        host.AddLog(Format("【强兵-木牛流马】【翻牌失败(code:%d)】", reply.code));
        return;
    }
    changes_ = 0;
    const Json::Value& cards = reply.Content("cards");
    const std::string costs = context_.rewards.FormatCosts(reply.Content("costResults"));
    host.AddLog(Format("【强兵-木牛流马】【翻牌花费:%s :%s】", costs, OxCardNames(cards)));
    // Right after a deal the per-hand limit is not consulted.
    ExchangeOrClaim(cards, changeCount_ < kMaxChanges);
}

void WoodenOx::OnExchange(const Reply& reply) {
    ActivityHost& host = context_.host;
    // A failed exchange claims the hand as it stands.
    if (reply.code < 0) {
        host.AddLog(Format("【强兵-木牛流马】【换牌失败(code:%d)】", reply.code));
        return Claim();
    }
    const Json::Value& cards = reply.Content("cards");
    host.AddLog(Format("【强兵-木牛流马】【换牌后:%s】", OxCardNames(cards)));
    // Example with "count2" = 2: after the second successful exchange, changes_ is 2, `2 < 2` is
    // false, and the hand is claimed.
    ++changes_;
    changeCount_ = AsInt(reply.Content("changeCount"));
    const int32_t most = SettingInt(host.Document(), kGroup, "count2");
    ExchangeOrClaim(cards, changeCount_ < kMaxChanges && changes_ < most);
}

void WoodenOx::OnClaim(const Reply& reply) {
    ActivityHost& host = context_.host;
    // A failed claim arms nothing, so the loop halts.
    if (reply.code < 0) {
        host.AddLog(Format("【强兵-木牛流马】【领取失败(code:%d)】", reply.code));
        return;
    }
    host.AddLog(Format("【强兵-木牛流马】【领取:%s】",
                       context_.rewards.FormatRewards(reply.Content("rewardResults"), true)));
    // Step runs again after kNextHandMs (3000 ms) to play the next hand.
    host.ArmTimer(timer::kTroopTraining, kNextHandMs);
}

}  // namespace wz3
