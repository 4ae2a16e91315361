/*
 * Plays the general-star floors (module 64). Reply 1 stores the whole state under "data"."64_1" of
 * the document. Its "countVO" (Counters) holds the reset and free-flip counters that later replies
 * read and update. AskFloor requests the floor, and OnFloor picks one step: challenge an
 * unfinished card, go to the next floor, claim the reward and reset, flip a hidden card, reset, or
 * leave. Card and fight replies loop back through AskFloor. Errors and stop points call Leave,
 * which exits only while this activity is the current one.
 */
#include "activities/gates/GeneralStar.h"

#include "activities/common/Reply.h"
#include "activities/common/TextFormat.h"
#include "gamedata/RewardText.h"
#include "protocol/Format.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/ActivityKind.h"
#include "session/ModuleHandlerTable.h"
#include "session/SessionTables.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

constexpr const char* kGroup = "jiangxin";

constexpr int32_t kStateReply = 1;
constexpr int32_t kFloorReply = 2;
constexpr int32_t kCardReply = 3;
constexpr int32_t kNextFloorReply = 4;
constexpr int32_t kResetReply = 5;
constexpr int32_t kFloorRewardReply = 7;

bool IsTrue(const Json::Value& value) {
    // Only a JSON true counts; "true" as text or 1 does not.
    return value.isBool() && value.asBool();
}

// The last character of the floor's door, as text.
std::string LastDoor(const Json::Value& door) {
    const std::string text = door.isString() ? door.asString() : IdOf(door);
    // Empty text stays empty; "3-5" gives "5".
    return text.empty() ? text : text.substr(text.size() - 1);
}

}  // namespace

GeneralStar::GeneralStar(ActivityContext context) : context_(context) {}

bool GeneralStar::Register(const SessionTables& tables) {
    return tables.Module(module::kGeneralStar, [this](const RECVSTRCT& m) { Handle(m); });
}

bool GeneralStar::Setting(const char* key) const {
    return SettingOn(context_.host.Document(), kGroup, key);
}

int32_t GeneralStar::Limit() const {
    return Setting("check2") ? kLongLimit : kLimit;
}

Json::Value& GeneralStar::Counters() {
    return MakePath(context_.host.Document(), {"data", "64_1", "countVO"});
}

void GeneralStar::AskFloor() {
    const int32_t map = SettingInt(context_.host.Document(), kGroup, "mapPos");
    // The map setting is sent one higher, as quoted JSON text: mapPos 2 gives "\"3\"".
    context_.host.SendRequest("64_2", Format("\"%d\"", map + 1), {.delayMs = kFloorDelayMs});
}

void GeneralStar::Leave() {
    // Checking the current activity keeps a late reply from ending some other activity.
    if (context_.host.CurrentActivity() == ActivityKind::GeneralStar) context_.host.LeaveActivity();
}

void GeneralStar::Handle(const RECVSTRCT& message) {
    const Reply reply = ReadReply(message);
    switch (message.action) {
        case kStateReply:
            // Counters reads "countVO" from this stored copy.
            MakePath(context_.host.Document(), {"data", "64_1"}) = reply.json;
            return;
        case kFloorReply:
            return OnFloor(reply);
        case kCardReply:
            return OnCard(reply, message);
        case kNextFloorReply:
            return OnNextFloor(reply);
        case kResetReply:
            return OnReset(reply);
        case kFloorRewardReply:
            return OnFloorReward(reply);
        default:
            return;
    }
}

void GeneralStar::OnFloor(const Reply& reply) {
    ActivityHost& host = context_.host;
    if (reply.code < 0) return Leave();
    const Json::Value& progress = reply.Content("progress");
    const Json::Value& cards = MemberOf(progress, "cards");
    const std::vector<std::string> names =
        cards.isObject() ? cards.getMemberNames() : std::vector<std::string>();
    // Card names come from getMemberNames, in key order. The first card that is turned, unfinished
    // and below Limit is challenged.
    for (const std::string& name : names) {
        const Json::Value& card = cards[name];
        // A null card is still face down; it is skipped here and flipped further below.
        if (card.isNull() || IsTrue(MemberOf(card, "finish")) ||
            AsInt(MemberOf(card, "triggerCount")) >= Limit())
            continue;
        host.SendRequest("64_3", name, {.delayMs = kChallengeAgainMs});
        return;
    }
    // A floor is cleared when no bosses remain and, with "check1" on, no boxes remain either.
    const bool cleared = AsInt(MemberOf(progress, "bossCount")) < 1 &&
                         (!Setting("check1") || AsInt(MemberOf(progress, "boxCount")) < 1);
    const bool lastFloor = LastDoor(MemberOf(progress, "door")) == kLastDoor;
    const int32_t resets = AsInt(MemberOf(Counters(), "resetCount"));
    if (cleared && !lastFloor) {
        host.SendRequest("64_4", "", {.delayMs = kNextFloorMs});
        return;
    }
    // On the last floor with resets left, the reward request goes first and the reset is sent with
    // a longer delay.
    if (cleared && resets > 0) {
        host.SendRequest("64_7", "", {.delayMs = kRewardMs});
        host.SendRequest("64_5", "", {.delayMs = kResetAfterRewardMs});
        return;
    }
    const int32_t freeTurns = AsInt(MemberOf(Counters(), "freeFlop"));
    // Free flips are checked before the "check2" reset, so with none left the activity leaves even
    // if resets remain.
    if (freeTurns < 1) {
        host.AddLog("【将星】【免费翻牌次数已用完！】");
        return Leave();
    }
    for (const std::string& name : names) {
        if (!cards[name].isNull()) continue;
        // The tag "fan" begins the retry tag that OnCard lengthens.
        host.SendRequest("64_3", name, {.delayMs = kTurnMs, .tag = "fan"});
        host.AddLog(Format("【将星】【翻牌 剩下免费翻牌次数:%d】", freeTurns - 1));
        return;
    }
    if (Setting("check2") && resets > 0) {
        host.SendRequest("64_5", "", {.delayMs = kResetMs});
        return;
    }
    Leave();
}

void GeneralStar::OnCard(const Reply& reply, const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    if (reply.code < 0) {
        // Each retry adds "0" to the tag. Other errors are retried only until the tag reaches
        // kRetryTagLength; kBusyCode is retried whatever the tag length.
        if (reply.code == kBusyCode || message.requestTag.size() < kRetryTagLength) {
            host.SendRequest("64_3", message.requestBody,
                             {.delayMs = kRetryMs, .tag = message.requestTag + "0"});
            return;
        }
        host.AddLog(Format("【将星挑战(翻牌)出错(code:%d)】", reply.code));
        return Leave();
    }
    Counters() = reply.Content("countVO");
    // A reply without "report" is a flip, not a fight.
    if (reply.Content("report").isNull()) {
        const Json::Value& rewards = reply.Content("rewards");
        if (!rewards.isNull()) {
            host.AddLog(
                Format("【将星】【翻牌得到:%s】", context_.rewards.FormatRewards(rewards, true)));
        } else {
            host.AddLog("【将星】【翻牌得到增加1次翻牌次数】");
            // A flip that grants another turn raises the cached count by one, so the next OnFloor
            // sees it.
            Counters()["freeFlop"] = AsInt(MemberOf(Counters(), "freeFlop")) + 1;
        }
        return AskFloor();
    }
    OnFight(reply);
}

void GeneralStar::OnFight(const Reply& reply) {
    ActivityHost& host = context_.host;
    const bool daily = Setting("auto");
    if (IsTrue(reply.Content("win"))) {
        host.AddLog(Format("【将星】【挑战胜利，得到:%s】",
                           context_.rewards.FormatRewards(reply.Content("rewards"), true)));
        // Without "auto" the activity stops after each fight.
        return daily ? AskFloor() : Leave();
    }
    const int32_t tries = AsInt(MemberOf(reply.Content("cardVO"), "triggerCount"));
    host.AddLog(Format("【将星】【挑战失败%d次！】", tries));
    if (!daily) return Leave();
    // A lost card is tried again by its index until its trigger count reaches Limit.
    if (tries < Limit()) {
        host.SendRequest("64_3", Format("%d", AsInt(reply.Content("index"))),
                         {.delayMs = kAfterLossMs});
    } else {
        AskFloor();
    }
}

void GeneralStar::OnNextFloor(const Reply& reply) {
    if (reply.code < 0) {
        context_.host.AddLog(Format("【将星】【进入下一层出错(code:%d)】", reply.code));
        return Leave();
    }
    context_.host.AddLog("【将星】【进入下一层】");
    AskFloor();
}

void GeneralStar::OnReset(const Reply& reply) {
    if (reply.code < 0) {
        context_.host.AddLog(Format("【将星】【重置出错(code:%d)】", reply.code));
        return Leave();
    }
    Counters()["resetCount"] = reply.Content("resetCount");
    context_.host.AddLog("【将星】【重置成功！】");
    AskFloor();
}

void GeneralStar::OnFloorReward(const Reply& reply) {
    if (reply.code < 0) {
        context_.host.AddLog(Format("【将星】【领取通关奖励出错(code:%d)】", reply.code));
        return;
    }
    // The floor reward does not ask for the floor, because OnFloor already queued the reset after
    // it.
    context_.host.AddLog(Format("【将星】【领取通关奖励 得到:%s",
                                context_.rewards.FormatRewards(reply.Content(), true)));
}

}  // namespace wz3
