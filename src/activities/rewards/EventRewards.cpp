/*
 * Handles the replies of game module 39 by action number and keeps several request and reply loops
 * going through the host. Fishing starts, waits, harvests and starts again. The card flip asks for
 * its list, flips one card and asks again, or reshuffles when every card is open. The lucky house
 * asks for its state, then takes a turn or a refresh. Settings in the account document gate each
 * loop. LuckyHouseJob and ChooseLuckyCard both arm the lucky draw timer, so the timer and the
 * replies share its scheduling.
 */
#include "activities/rewards/EventRewards.h"

#include <algorithm>
#include <string>

#include "activities/common/Reply.h"
#include "activities/common/TextFormat.h"
#include "gamedata/ItemUse.h"
#include "gamedata/RewardText.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/PlayerFields.h"
#include "session/SettingValue.h"
#include "session/TimerJobTable.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

// Action numbers of module 39 replies, compared with message.action in Handle; kPush marks a
// server push instead of a reply to a request.
constexpr int32_t kEventList = 1;
constexpr int32_t kEventGift = 2;
constexpr int32_t kFishingStart = 15;
constexpr int32_t kFishingHarvest = 19;
constexpr int32_t kLuckyRefresh = 28;
constexpr int32_t kLuckyTurn = 29;
constexpr int32_t kLuckyState = 30;
constexpr int32_t kLuckyFreeTurn = 31;
constexpr int32_t kCardList = 35;
constexpr int32_t kCardFlipped = 36;
constexpr int32_t kCardsReshuffled = 37;
constexpr int32_t kPush = -1;
// Units for splitting the fishing time left into hours and minutes.
constexpr int64_t kMinuteMs = 60000;
constexpr int64_t kHourMs = 3600000;

// Request bodies shared by the two fishing harvest requests and by the card list and reshuffle
// requests.
const char* const kFishingActivity = R"({"activityId":9052})";
const char* const kCardActivity = R"({"activityId":9065})";

// Replies carry their elements either as a bare array or under "activities"; callers check isArray
// before they iterate.
const Json::Value& Elements(const Json::Value& content) {
    return content.isArray() ? content : MemberOf(content, "activities");
}

// The index a reward or card is asked for by: its own "index" when it has
// one, else its place in the list.
int32_t IndexOf(const Json::Value& element, Json::ArrayIndex place) {
    // For example, a third reward without "index" is asked for as 2.
    const Json::Value& index = MemberOf(element, "index");
    return index.isNull() ? int32_t(place) : AsInt(index);
}

}  // namespace

EventRewards::EventRewards(ActivityContext context) : context_(context) {}

// Reads the reply once to route it; handlers that need the request tag take the raw message and
// read the reply again themselves. Unknown actions are ignored.
void EventRewards::Handle(const RECVSTRCT& message) {
    const Reply reply = ReadReply(message);
    switch (message.action) {
        case kPush:
            OnPush(Elements(reply.Content()));
            break;
        case kEventList:
            OnEventList(Elements(reply.Content()));
            break;
        case kEventGift:
            OnEventGift(message);
            break;
        case kFishingStart:
            OnFishingStarted(reply.code);
            break;
        case kFishingHarvest:
            OnFishingHarvest(message);
            break;
        case kCardList:
            // The card list is only acted on after a successful request; OnCards then chooses
            // between a flip and a reshuffle.
            if (reply.code >= 0) OnCards(reply.Content());
            break;
        case kCardFlipped:
            OnCardFlipped(message);
            break;
        case kCardsReshuffled:
            OnCardsReshuffled(reply.code);
            break;
        case kLuckyState:
            OnLuckyHouse(message);
            break;
        case kLuckyRefresh:
        // Refresh, paid turn and free turn share one handler, which tells them apart by
        // message.action again.
        case kLuckyTurn:
        case kLuckyFreeTurn:
            OnLuckyTurn(message);
            break;
        default:
            break;
    }
}

// Only elements whose id is the level record lead to OnLevel; other pushed elements and non-array
// lists do nothing.
void EventRewards::OnPush(const Json::Value& elements) {
    if (!elements.isArray()) return;
    for (const Json::Value& element : elements) {
        if (AsInt(MemberOf(element, "id")) == kLevelRecord)
            OnLevel(AsInt(MemberOf(MemberOf(element, "contents"), "level")));
    }
}

void EventRewards::OnLevel(int32_t level) {
    ActivityHost& host = context_.host;
    // The new level is stored in the player fields before the checks below use it.
    host.SetPlayerField(field::kLevel, level);
    host.AddLog(Format("【主将升级:%d级】", level));
    const Json::Value& heroes = host.PlayerSection(section::kHeroes);
    // At level 2, when there are fewer than two heroes or no hero list, 41_5 is sent with
    // allowDuplicate set and the character name timer is armed after kLevelUpRequestDelayMs.
    if (level == 2 && (!heroes.isArray() || heroes.size() < 2)) {
        host.SendRequest("41_5", "201", {.allowDuplicate = true});
        host.ArmTimer(timer::kCharacterName, kLevelUpRequestDelayMs);
    }
    // From level 11 on, with LongZhu on, each level up sends 43_2 with the level as its body,
    // delayed by kLevelUpRequestDelayMs.
    if (level >= 11 && SettingOn(host.Document(), "other", "LongZhu"))
        host.SendRequest("43_2", std::to_string(level), {.delayMs = kLevelUpRequestDelayMs});
    // Items and equipment opens the level gifts.
    if (level == 10) UseItemByName(host, context_.config, "10级礼包", -1);
    // Each of levels 10 and 20 opens its gift only when that exact level is pushed.
    if (level == 20) UseItemByName(host, context_.config, "20级礼包", -1);
}

// An element whose id is fishing goes to OnFishing only when DiaoYu is on; with DiaoYu off it is
// skipped and never treated as a gift pack. Every other element counts as a gift pack when getGift
// is on.
void EventRewards::OnEventList(const Json::Value& elements) {
    if (!elements.isArray()) return;
    const Json::Value& document = context_.host.Document();
    for (const Json::Value& element : elements) {
        if (AsInt(MemberOf(element, "id")) == kFishing) {
            if (SettingOn(document, "other", "DiaoYu")) OnFishing(element);
        } else if (SettingOn(document, "other", "getGift")) {
            OnEventGifts(element);
        }
    }
}

void EventRewards::OnFishing(const Json::Value& element) {
    ActivityHost& host = context_.host;
    // When flag is not on, a normal fishing run is begun after kFishingStartDelayMs, and the time
    // left is not looked at.
    if (!IsOn(MemberOf(element, "flag"))) {
        host.SendRequest("39_15", R"({"activityId":9052,"type":{"name":"NORMAL","ordinal":0}})",
                         {.delayMs = kFishingStartDelayMs});
        return;
    }
    const Json::Value& contents = MemberOf(element, "contents");
    // Time left is endTime minus time from the same contents. For example, 5,400,000 ms logs 1
    // hour (5,400,000 / 3,600,000) and 30 minutes (1,800,000 / 60,000).
    const int64_t left =
        AsInt64(MemberOf(contents, "endTime")) - AsInt64(MemberOf(contents, "time"));
    if (left > 0) {
        host.AddLog(Format("【钓鱼】【离收获还有%d时%d分】", int32_t(left / kHourMs),
                           int32_t(left % kHourMs / kMinuteMs)));
        return;
    }
    // Once the time is up, 39_21 goes after 200 ms and 39_19 after 1000 ms, so the second request
    // always follows the first.
    host.SendRequest("39_21", kFishingActivity, {.delayMs = kFishingHarvestDelayMs});
    host.SendRequest("39_19", kFishingActivity, {.delayMs = kFishingCollectDelayMs});
}

// Sends one 39_2 request for each drawable reward, tagged with the activity's name so that
// OnEventGift can log it. Several requests for one activity can go out together, each with
// allowDuplicate set.
void EventRewards::OnEventGifts(const Json::Value& element) {
    const Json::Value& rewards = MemberOf(element, "rewards");
    if (!rewards.isArray()) return;
    const int32_t activity = AsInt(MemberOf(element, "id"));
    const std::string name = TextOf(MemberOf(element, "name"));
    for (Json::ArrayIndex i = 0; i < rewards.size(); ++i) {
        // A reward can be taken once its condition is met and until it is.
        if (!IsOn(MemberOf(rewards[i], "canDraw")) || IsOn(MemberOf(rewards[i], "drawed")))
            continue;
        context_.host.SendRequest(
            "39_2", Format(R"({"activityId":%d,"index":%d})", activity, IndexOf(rewards[i], i)),
            {.tag = name, .allowDuplicate = true});
    }
}

// The activity name reaches the log through message.requestTag, which OnEventGifts set when
// sending. A failed draw logs nothing.
void EventRewards::OnEventGift(const RECVSTRCT& message) {
    const Reply reply = ReadReply(message);
    if (reply.code < 0) return;
    const std::string costs = context_.rewards.FormatCosts(reply.Content("costs"));
    const std::string gains = context_.rewards.FormatRewards(reply.Content("rewards"), true);
    context_.host.AddLog(Format("【领取精彩活动礼包:%s】【花费:%s 得到:%s】", message.requestTag,
                                costs, gains));
}

// A failed start logs nothing and sends nothing, which ends the fishing loop until the next event
// list.
void EventRewards::OnFishingStarted(int32_t code) {
    if (code < 0) return;
    context_.host.AddLog("【开始钓鱼】");
    context_.host.SendRequest("39_1", "");
}

// Logs the catch and, while DiaoYu stays on, starts the next normal run after kNextCatchAfterMs;
// turning the setting off ends the loop here.
void EventRewards::OnFishingHarvest(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    const Reply reply = ReadReply(message);
    if (reply.code < 0) return;
    host.AddLog(Format("【钓鱼收获得到:%s】",
                       context_.rewards.FormatRewards(reply.Content("reward"), true)));
    if (SettingOn(host.Document(), "other", "DiaoYu"))
        host.SendRequest("39_15", R"({"activityId":9052,"type":{"name":"NORMAL","ordinal":0}})",
                         {.delayMs = kNextCatchAfterMs});
}

// For example, index 3 gives the body {"activityId":9065,"index":3}.
void EventRewards::FlipCard(int32_t index, int64_t delayMs) {
    context_.host.SendRequest("39_36", Format(R"({"activityId":9065,"index":%d})", index),
                              {.delayMs = delayMs});
}

// With cardTimes below 1 nothing is sent, which ends the flip loop. Otherwise the first card that
// is not yet turned is flipped and the method returns, so each list reply sends one flip.
void EventRewards::OnCards(const Json::Value& content) {
    if (AsInt(MemberOf(content, "cardTimes")) < 1) return;
    const Json::Value& cards = MemberOf(content, "cards");
    if (cards.isArray()) {
        for (Json::ArrayIndex i = 0; i < cards.size(); ++i) {
            if (IsOn(MemberOf(cards[i], "turned"))) continue;
            FlipCard(IndexOf(cards[i], i), kFlipDelayMs);
            return;
        }
    }
    // Every card lies open: a reshuffle deals new ones while it is free.
    if (AsInt(MemberOf(content, "refreshTimes")) >= 1)
        context_.host.SendRequest("39_37", kCardActivity, {.delayMs = kReshuffleDelayMs});
}

// After a successful flip, the list is asked for again after kCardsAgainAfterMs, and OnCards picks
// the next card from that reply, so flips chain one at a time.
void EventRewards::OnCardFlipped(const RECVSTRCT& message) {
    const Reply reply = ReadReply(message);
    if (reply.code < 0) return;
    context_.host.AddLog(Format("【愚乐无穷翻牌得到:%s】",
                                context_.rewards.FormatRewards(reply.Content("results"), true)));
    // The list tells whether flips are left.
    context_.host.SendRequest("39_35", kCardActivity, {.delayMs = kCardsAgainAfterMs});
}

// After a reshuffle, card 1 is flipped directly without asking for the list first.
void EventRewards::OnCardsReshuffled(int32_t code) {
    if (code < 0) return;
    context_.host.AddLog("【愚乐无穷重新组合】");
    FlipCard(1, kFlipDelayMs);
}

// With xymw auto off, the job only checks again after kLuckyOffPeriodMs. With it on, it asks for
// the state after kLuckyStateDelayMs and arms the timer for kLuckyPeriodMs, which ChooseLuckyCard
// may arm again with its own delay.
void EventRewards::LuckyHouseJob() {
    ActivityHost& host = context_.host;
    if (!SettingOn(host.Document(), "xymw", "auto")) {
        host.ArmTimer(timer::kLuckyDraw, kLuckyOffPeriodMs);
        return;
    }
    AskLuckyHouse(kLuckyStateDelayMs);
    host.ArmTimer(timer::kLuckyDraw, kLuckyPeriodMs);
}

void EventRewards::AskLuckyHouse(int64_t delayMs) {
    // The body is the activity id as plain text, and the request has no tag.
    context_.host.SendRequest("39_30", "9057", {.delayMs = delayMs});
}

void EventRewards::OnLuckyHouse(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    const Reply reply = ReadReply(message);
    // The whole reply is stored before any check, so failed replies and tagged replies also reach
    // the mount page.
    MakePath(host.Document(), {"data", "newdata", "xymws"}) = reply.json;
    // The login's request only fills the page.
    if (!message.requestTag.empty() || reply.code < 0) return;
    if (!SettingOn(host.Document(), "xymw", "auto")) return;
    ChooseLuckyCard(reply.Content());
}

void EventRewards::ChooseLuckyCard(const Json::Value& content) {
    ActivityHost& host = context_.host;
    // When any card id is ticked in xymw checks, only ticked cards are wanted; when none is
    // ticked, or checks is not an object, every card is wanted.
    const Json::Value& checks = Setting(host.Document(), "xymw", "checks");
    bool anyChecked = false;
    if (checks.isObject())
        for (const std::string& id : checks.getMemberNames()) anyChecked |= IsOn(checks[id]);
    auto wanted = [&](const Json::Value& card) {
        return !anyChecked || IsOn(MemberOf(checks, IdOf(MemberOf(card, "id")).c_str()));
    };

    const Json::Value& cards = MemberOf(content, "total");
    // The first wanted card not yet bought decides the turn: a free turn while freeTurnTime is
    // positive and beginState is off, else a paid turn on that card's index. Each state reply
    // sends at most one turn.
    for (Json::ArrayIndex i = 0; cards.isArray() && i < cards.size(); ++i) {
        if (IsOn(MemberOf(cards[i], "bought")) || !wanted(cards[i])) continue;
        if (AsInt(MemberOf(content, "freeTurnTime")) > 0 &&
            !IsOn(MemberOf(content, "beginState"))) {
            host.SendRequest("39_31", "9057", {.delayMs = kLuckyTurnDelayMs});
        } else {
            host.SendRequest("39_29",
                             Format(R"({"activityId":9057,"index":%d})", IndexOf(cards[i], i)),
                             {.delayMs = kLuckyTurnDelayMs});
        }
        return;
    }
    // Milliseconds since the last refresh: server time minus lastFreshTime.time.
    const int64_t sinceRefresh =
        int64_t(host.Server().ServerNowMs()) -
        AsInt64(MemberOf(MemberOf(content, "lastFreshTime"), "time"));
    // A refresh is asked for only when cards are ticked, remainTime is below 1 and more than
    // kLuckyRefreshAfterMs (3,540,000 ms) have passed; OnLuckyTurn then arms the timer at 0.
    if (anyChecked && AsInt(MemberOf(content, "remainTime")) < 1 &&
        sinceRefresh > kLuckyRefreshAfterMs) {
        host.SendRequest("39_28", "9057");
        return;
    }
    // Otherwise the next check is set for when a refresh falls due, plus kLuckyAgainAfterMs, kept
    // between 1000 ms and kLuckyPeriodMs. For example, 3,000,000 ms since the refresh gives
    // 3,540,000 − 3,000,000 + 1,000 = 541,000 ms; a refresh long past gives 1000 ms.
    host.ArmTimer(timer::kLuckyDraw,
                  std::clamp<int64_t>(kLuckyRefreshAfterMs - sinceRefresh + kLuckyAgainAfterMs,
                                      kLuckyAgainAfterMs, kLuckyPeriodMs));
}

// A refresh arms the lucky draw timer at 0 so that LuckyHouseJob runs at once. Every other success
// asks for the state again after kLuckyAgainAfterMs, and only a paid turn logs rewards. A failure
// sends nothing, leaving the timer that was armed earlier.
void EventRewards::OnLuckyTurn(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    const Reply reply = ReadReply(message);
    if (reply.code < 0) return;
    if (message.action == kLuckyRefresh) {
        host.AddLog("【幸运满屋】【刷新】");
        host.ArmTimer(timer::kLuckyDraw, 0);
        return;
    }
    if (message.action == kLuckyTurn)
        host.AddLog(Format(
            "【幸运满屋】【翻牌得到:%s】",
            context_.rewards.FormatRewards(MemberOf(reply.Content("costAndRewards"), "rewards"),
                                           true)));
    AskLuckyHouse(kLuckyAgainAfterMs);
}

}  // namespace wz3
