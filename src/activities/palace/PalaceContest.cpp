/*
 * Plays the palace contest as a chain of replies around a shared cooldown end, cooldownAt_, kept
 * on the server clock. The entry reply records the side and sends "37_11" for the second floor.
 * That reply, each floor state, each attack reply and each attacked push fold the server's
 * cooldown time into cooldownAt_ through MergeCooldown and schedule the next move with Wait. The
 * next move is "37_10" to read the floor, then "37_13" when the floor's owner is our side or
 * "37_7" to attack. Poll sends "37_16" every kPollMs while the contest is current, and the
 * "BATTLE_OVER" push leaves the activity.
 */
#include "activities/palace/PalaceContest.h"

#include <algorithm>

#include "activities/common/GameTime.h"
#include "activities/common/Reply.h"
#include "activities/common/TextFormat.h"
#include "activities/formation/Formations.h"
#include "protocol/CommandCode.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/ActivityKind.h"
#include "session/ModuleHandlerTable.h"
#include "session/SessionTables.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

constexpr ActivityKind kPalace = ActivityKind::PalaceContest;

constexpr int32_t kSignUpStateReply = 1;
constexpr int32_t kSignUpReply = 2;
constexpr int32_t kEntryReply = 3;
constexpr int32_t kAttackReply = 7;
constexpr int32_t kFloorStateReply = 10;
constexpr int32_t kSecondFloorReply = 11;
constexpr int32_t kDefenceReply = 13;
constexpr int32_t kStatusReply = 15;
constexpr int32_t kRankingReply = 16;
constexpr int32_t kOverPush = -1;
constexpr int32_t kAttackedPush = -6;

constexpr const char* kSecondFloorBody = R"({"name":"PALACE","ordinal":2})";

const Json::Value& CooltimeOf(const Json::Value& holder) {
    return MemberOf(MemberOf(holder, "cooltime"), "time");
}

bool IsTrue(const Json::Value& value) {
    return value.isBool() && value.asBool();
}

}  // namespace

PalaceContest::PalaceContest(ActivityContext context, Formations& formations)
    : context_(context), formations_(formations) {}

bool PalaceContest::Register(const SessionTables& tables) {
    bool ok = tables.Module(module::kPalaceContest, [this](const RECVSTRCT& m) { Handle(m); });
    ok &= tables.Job(timer::kPalacePoll, [this](const std::string&) { Poll(); });
    return ok;
}

bool PalaceContest::Current() const {
    return context_.host.CurrentActivity() == kPalace;
}

void PalaceContest::Send(const char* code, int64_t delayMs, std::string body) {
    context_.host.SendRequest(code, std::move(body), {.delayMs = delayMs});
}

void PalaceContest::MergeCooldown(const Json::Value& time) {
    const double end = NumberOf(time);
    // Only a later end moves the cooldown, and it is stored with kCooldownMarginMs added. Because
    // the stored value already holds the margin, a new time within the margin of the old end
    // leaves it unchanged.
    if (end > cooldownAt_) cooldownAt_ = end + kCooldownMarginMs;
}

int64_t PalaceContest::Wait(int64_t floor, int64_t extra) const {
    // Returns cooldown end − now + extra, never below floor. For example, floor 1000, extra 1000
    // and a cooldown 300 ms away give 1300.
    const double left = cooldownAt_ - context_.host.Server().ServerNowMs() + double(extra);
    return std::max(floor, int64_t(left));
}

void PalaceContest::Poll() {
    // Polling stops rearming as soon as another activity is current.
    if (!Current()) return;
    context_.host.SendRequest("37_16", "", {.allowDuplicate = true});
    context_.host.ArmTimer(timer::kPalacePoll, kPollMs);
}

void PalaceContest::Handle(const RECVSTRCT& message) {
    const Reply reply = ReadReply(message);
    switch (message.action) {
        case kSignUpStateReply:
            return OnSignUpState(reply);
        case kSignUpReply:
            return OnSignUp(message);
        case kEntryReply:
            return OnEntry(reply);
        case kSecondFloorReply:
            return OnSecondFloor(reply);
        case kFloorStateReply:
            return OnFloorState(reply);
        case kDefenceReply:
            return OnDefence(message);
        case kAttackReply:
            return OnAttack(reply);
        case kStatusReply:
        case kRankingReply:
            // Status (15) and ranking (16) replies are stored whole in the account document under
            // "data", keyed by FormatCode(37, action).
            MakePath(context_.host.Document(), {"data", FormatCode(37, message.action)}) =
                reply.json;
            return;
        case kOverPush:
            return OnPush(reply);
        case kAttackedPush:
            return OnAttacked(reply);
        default:
            return;
    }
}

void PalaceContest::OnSignUpState(const Reply& reply) {
    const Json::Value& apply = reply.Content("apply");
    // Signs up only when "apply" is a boolean false; a missing or non-boolean value sends nothing.
    if (apply.isBool() && !apply.asBool())
        context_.host.SendRequest("37_2", "", {.allowDuplicate = true});
}

void PalaceContest::OnSignUp(const RECVSTRCT& message) {
    context_.host.AddLog(message.body == "0" ? "【皇城争霸报名成功！】" : "【皇城争霸报名失败！】");
}

void PalaceContest::OnEntry(const Reply& reply) {
    ActivityHost& host = context_.host;
    // Any non-zero code counts as failure here, not just a negative one. The current activity then
    // passes to the corps city war, but only if the contest was current.
    if (reply.code != 0) {
        host.AddLog(Format("【进入皇城争霸出错(code:%d)】", reply.code));
        if (Current()) host.SetCurrentActivity(ActivityKind::CorpsCityWar);
        return;
    }
    host.SendRequest("27_2", "", {.allowDuplicate = true});
    const Json::Value& self = reply.Content("self");
    side_ = TextOf(MemberOf(MemberOf(self, "side"), "name"));
    const std::tm local = host.Server().ServerLocalTime();
    int64_t wait = 0;
    // From minute 30 of server local time, the fight is treated as open. The wait is Wait(0, 0)
    // plus kCooldownMarginMs once more on top of the merged time.
    if (local.tm_min > 29) {
        MergeCooldown(CooltimeOf(self));
        wait = Wait(0, 0) + int64_t(kCooldownMarginMs);
    } else {
        // Entered before the fight opens: the first move just after the full minute.
        wait = int64_t(kFirstMoveSecond - local.tm_sec) * 1000;
        // Clearing the cooldown lets the next MergeCooldown accept any server time.
        cooldownAt_ = 0;
    }
    host.AddLog(Format("【进入皇城争霸,冷却:%d秒】", int(wait / 1000)));
    // Polling starts after kPollFirstMs and then keeps rearming from Poll.
    host.ArmTimer(timer::kPalacePoll, kPollFirstMs);
    Send("37_11", wait, kSecondFloorBody);
    formations_.CheckFormation("hczb");
}

void PalaceContest::OnSecondFloor(const Reply& reply) {
    ActivityHost& host = context_.host;
    if (reply.code == 0) {
        MergeCooldown(CooltimeOf(reply.Content("self")));
        const int64_t wait = Wait(0, 0);
        // The logged seconds are rounded to the nearest second of the delay "37_10" uses, which is
        // half a second past the cooldown.
        host.AddLog(Format("【进入第二层,冷却:%d秒】", int((wait + 500) / 1000)));
        Send("37_10", wait + 500);
        return;
    }
    if (!Current()) return;
    host.AddLog(Format("【进入第二层出错(code:%d)】", reply.code));
    // The second floor is retried after the cooldown plus 1 s, but never sooner than
    // kFloorErrorMs.
    Send("37_11", Wait(kFloorErrorMs, 1000), kSecondFloorBody);
}

void PalaceContest::OnFloorState(const Reply& reply) {
    if (reply.code != 0) {
        // A failed floor read goes back to entering the second floor after kRetryMs, while the
        // contest is current.
        if (Current()) Send("37_11", kRetryMs, kSecondFloorBody);
        return;
    }
    MergeCooldown(CooltimeOf(reply.Content()));
    const int64_t wait = Wait(1000, 1000);
    // If our side owns the floor, the next move is defence ("37_13"); otherwise it is an attack
    // ("37_7"). Both wait 1 s past the cooldown, and at least 1 s.
    const bool ours = TextOf(MemberOf(reply.Content("owner"), "name")) == side_;
    Send(ours ? "37_13" : "37_7", wait);
}

void PalaceContest::OnDefence(const RECVSTRCT& message) {
    if (message.body == "0") {
        context_.host.AddLog("【设置防守】");
        return;
    }
    context_.host.AddLog("【设置防守失败】");
    if (Current()) Send("37_10", kRetryMs);
}

void PalaceContest::OnAttack(const Reply& reply) {
    ActivityHost& host = context_.host;
    if (reply.code != 0) {
        // Only kEnemyGone leads to a retry, which re-enters the second floor; other error codes
        // are only logged, and no move is sent from here.
        if (Current() && reply.code == kEnemyGone)
            Send("37_11", kAttackRetryMs, kSecondFloorBody);
        host.AddLog(Format("【攻击出错(code:%d)】", reply.code));
        return;
    }
    const Json::Value& content = reply.Content();
    const char* label = MemberOf(content, "crystal").isNull() ? "【攻击水晶】" : "【攻击公水晶】";
    // A "DEFENDER" result is a loss and sends the account back to the second floor; a win reads
    // the floor again.
    const bool lost = TextOf(MemberOf(MemberOf(content, "result"), "name")) == "DEFENDER";
    const Json::Value& self = MemberOf(content, "self");
    MergeCooldown(CooltimeOf(self));
    const int64_t wait = Wait(0, 0) + kAttackMarginMs;
    host.AddLog(Format("%s%s冷却:%d秒】【战功:%d】", label, lost ? "【失败," : "【胜利,",
                       int(wait / 1000), AsInt(MemberOf(self, "score"))));
    if (lost) {
        Send("37_11", wait, kSecondFloorBody);
    } else {
        Send("37_10", wait);
    }
}

void PalaceContest::OnPush(const Reply& reply) {
    // Pushes on this action with any other name are ignored.
    if (TextOf(MemberOf(reply.json, "name")) != "BATTLE_OVER") return;
    ActivityHost& host = context_.host;
    host.AddLog("【皇城争霸结束】");
    host.LeaveActivity();
    // After leaving, one more "37_16" is sent, and its ranking reply is stored through Handle.
    host.SendRequest("37_16", "", {.allowDuplicate = true});
    formations_.CheckFormation("");
}

void PalaceContest::OnAttacked(const Reply& reply) {
    ActivityHost& host = context_.host;
    const Json::Value& push = reply.json;
    const std::string attacker = TextOf(MemberOf(push, "attacker"));
    MergeCooldown(CooltimeOf(MemberOf(push, "self")));
    const int64_t wait = Wait(0, 0);
    const bool dead = IsTrue(MemberOf(push, "dead"));
    host.AddLog(Format("【被\"%s\"攻击,%s冷却:%d秒】", attacker, dead ? "失败," : "胜利,",
                       int(wait / 1000)));
    // Queued attack requests are dropped, so an attack scheduled before this push does not go out;
    // the next move is sent below instead.
    host.DropQueuedRequests(module::kPalaceContest, kAttackReply);
    // "dead" means the defence was lost and sends the account back to the second floor; otherwise
    // the floor is read again.
    if (dead) {
        Send("37_11", wait, kSecondFloorBody);
    } else {
        Send("37_10", wait);
    }
}

}  // namespace wz3
