// The battles of the rooms: the sworn battle (game module 55: the start
// "55_1", the wait push -1 and the result push -3) and general slaying (game
// module 51: the bout push -1, the leader's waits -2 and -3, the result -6 and
// the card turned -7).
#include <algorithm>

#include "activities/common/Reply.h"
#include "activities/common/TextFormat.h"
#include "activities/formation/Formations.h"
#include "activities/team/TeamBattles.h"
#include "gamedata/GameConfig.h"
#include "gamedata/RewardText.h"
#include "protocol/Format.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/SettingValue.h"
#include "session/TimerJobTable.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

constexpr const char* kGroup = "jzhzhy";

// Action numbers matched against message.action: the positive one answers a request and the
// negative ones are pushes. The sworn battle and general slaying both use -1 and -3 for different
// pushes, so each set is only compared inside its own handler.
constexpr int32_t kStart = 1;
constexpr int32_t kSwornWaitPush = -1;
constexpr int32_t kSwornResultPush = -3;
constexpr int32_t kBoutPush = -1;
constexpr int32_t kLeaderWaitPush = -2;
constexpr int32_t kLeaderLastWaitPush = -3;
constexpr int32_t kChopResultPush = -6;
constexpr int32_t kCardPush = -7;
// Cards 1 to 4 are laid out again for every bout.
constexpr int32_t kCardsPerBout = 4;

}  // namespace

// Dispatches the sworn battle's messages. Actions not listed here are ignored.
void TeamBattles::HandleSworn(const RECVSTRCT& message) {
    const Reply reply = ReadReply(message);
    // Pushes carry their fields at the top or under "content".
    const Json::Value& push = reply.Content().isNull() ? reply.json : reply.Content();
    switch (message.action) {
        case kStart:
            // The start reply reads "cancelTime" from the content only. The pushes below use
            // `push`, which falls back to the whole reply.
            return OnSwornStarted(message, reply.code, reply.Content());
        case kSwornWaitPush:
            // A wait push disarms the team-room watchdog before the wait is logged. OnMemberStatus
            // disarms the same timer when it sends "55_1".
            context_.host.DisarmTimer(timer::kTeamRoomWatchdog);
            return LogSwornWait(MemberOf(push, "cancelTime"));
        case kSwornResultPush:
            return OnSwornResult(push);
        default:
            return;
    }
}

void TeamBattles::LogSwornWait(const Json::Value& cancelTime) {
    // No extra time is added here, unlike the general-slaying waits. The log shows whole seconds,
    // truncated: a wait of 4999 ms prints 4.
    const int64_t wait = WaitMs(MemberOf(cancelTime, "time"), 0);
    context_.host.AddLog(Format("【结义之战，等待:%d秒】", int32_t(wait / 1000)));
    formations_.CheckFormation(kGroup);
}

void TeamBattles::OnSwornStarted(const RECVSTRCT& message, int32_t code,
                                 const Json::Value& content) {
    ActivityHost& host = context_.host;
    // A successful start goes the same way as a wait push. On a failed start, only a leader whose
    // request carried no tag tries again: it kicks others if asked, leaves, and arms the
    // sworn-room timer to create a new room after kRetryCreateMs.
    if (code >= 0) return LogSwornWait(MemberOf(content, "cancelTime"));
    host.AddLog(Format("【结义之战开始出错(code:%d)】", code));
    if (!leader_ || !message.requestTag.empty()) return;
    KickOthersIfAsked();
    Leave(kLeaveDelayMs);
    host.ArmTimer(timer::kSwornRoom, kRetryCreateMs);
}

void TeamBattles::OnSwornResult(const Json::Value& result) {
    ActivityHost& host = context_.host;
    const std::string gains = GainsOf(MemberOf(result, "rewards"));
    const bool won = SettingOn(MemberOf(result, "win"));
    host.AddLog(Format("【结义之战 %s 得到:%s】", won ? "胜利" : "失败", gains));
    // A win resets the run of failures and a loss extends it.
    swornFailures_ = won ? 0 : swornFailures_ + 1;
    // Reward text shorter than two characters counts as no reward and sets the count to 0.
    // Otherwise the count drops by one: 3 left and a reward gives 2.
    const int32_t left = gains.size() < 2 ? 0 : SwornLeft() - 1;
    SetSwornLeft(left);
    const Json::Value& document = host.Document();
    // A non-leader with "noReward" on and "invitationCheck2" off stays in the room even with no
    // count left.
    const bool staysWithout = !leader_ && SettingOn(document, kGroup, "noReward") &&
                              !SettingOn(document, kGroup, "invitationCheck2");
    // To stay, a member sends ready ("30_17" true), the watchdog is rearmed and the next sworn
    // battle is timed. Otherwise the leader kicks others if asked and everyone leaves.
    if (left > 0 || staysWithout) {
        if (member_) host.SendRequest("30_17", "true");
        Watch(kWatchdogAfterSwornMs);
        host.ArmTimer(timer::kSwornBattle, kNextSwornMs);
        return;
    }
    if (leader_) KickOthersIfAsked();
    host.AddLog("【结义之战无奖励次数，退出房间】");
    Leave(kLeaveDelayMs);
}

void TeamBattles::HandleChop(const RECVSTRCT& message) {
    const Reply reply = ReadReply(message);
    const Json::Value& push = reply.Content().isNull() ? reply.json : reply.Content();
    switch (message.action) {
        case kBoutPush:
            return OnChopBout(push);
        case kLeaderWaitPush:
            return OnChopWait(push, "51_6");
        case kLeaderLastWaitPush:
            return OnChopWait(push, "51_7");
        case kChopResultPush:
            return OnChopResult(push);
        case kCardPush:
            return OnCardTurned(push);
        default:
            return;
    }
}

// A bout in "ENTER" status is skipped. Otherwise the wait is the cooldown plus kChopWaitExtraMs.
void TeamBattles::OnChopBout(const Json::Value& push) {
    ActivityHost& host = context_.host;
    const Json::Value& status = MemberOf(push, "status");
    if (TextOf(MemberOf(status, "name")) == "ENTER") return;
    const int64_t wait = WaitMs(MemberOf(MemberOf(status, "cooltime"), "time"), kChopWaitExtraMs);
    const std::string stage = context_.config.TeamHouseName(IdOf(MemberOf(status, "chopId")));
    host.AddLog(Format("【组队斩将(%s) 等待%d秒】", stage, int32_t(wait / 1000)));
    // The first kCardsPerBout cards are marked unturned, so the card chosen in OnChopResult starts
    // again from card 1.
    std::fill(chopCards_.begin(), chopCards_.begin() + kCardsPerBout, false);
    if (!leader_) return;
    // Only the leader drives the bout: "51_4" and then "51_3" are sent with the same delay, in
    // this order.
    host.SendRequest("51_4", "", {.delayMs = wait});
    host.SendRequest("51_3", R"("ATTACK0.15")", {.delayMs = wait});
}

void TeamBattles::OnChopWait(const Json::Value& push, const char* answer) {
    ActivityHost& host = context_.host;
    const int64_t wait = WaitMs(MemberOf(MemberOf(push, "cooltime"), "time"), kChopWaitExtraMs);
    host.AddLog(Format("【组队斩将 等待%d秒】", int32_t(wait / 1000)));
    // The leader answers with "51_6" for push -2 and "51_7" for push -3, after the cooldown.
    if (leader_) host.SendRequest(answer, "", {.delayMs = wait});
}

void TeamBattles::OnChopResult(const Json::Value& result) {
    ActivityHost& host = context_.host;
    // The raw cooldown time is kept so that OnMemberStatus can hold the next "51_1" until it has
    // passed.
    chopCooldownAt_ = NumberOf(MemberOf(MemberOf(result, "cooltime"), "time"));
    const int64_t wait = WaitMs(MemberOf(MemberOf(result, "cooltime"), "time"), kChopWaitExtraMs);
    const std::string gains = GainsOf(MemberOf(result, "rewards"));
    if (TextOf(MemberOf(MemberOf(result, "status"), "name")) == "FINISHED") {
        chopFailures_ = 0;
        host.AddLog(
            Format("【组队斩将战斗胜利,得到奖励:%s 冷却:%d秒】", gains, int32_t(wait / 1000)));
        // A win with reward text shorter than two characters means no rewarded bouts are left.
        if (gains.size() < 2) SetChopLeft(0);
        // The first unturned card is taken and sent 1-based: with cards [true, false, …] the
        // request is "51_8" "2". When every card is turned, nothing is sent.
        const auto card = std::find(chopCards_.begin(), chopCards_.end(), false);
        if (card != chopCards_.end()) {
            *card = true;
            host.SendRequest("51_8", std::to_string(card - chopCards_.begin() + 1));
        }
    } else {
        ++chopFailures_;
        host.AddLog(Format("【组队斩将战斗失败,冷却:%d秒】", int32_t(wait / 1000)));
    }
    AfterChopResult();
}

void TeamBattles::AfterChopResult() {
    ActivityHost& host = context_.host;
    const Json::Value& document = host.Document();
    const int32_t count = ChopLeft();
    const bool noReward = SettingOn(document, kGroup, "noReward");
    // A non-leader under the failure limit that still has a count, or has "noReward" on, readies
    // again. started_ is cleared first.
    if (!leader_ && chopFailures_ < kMostFailures && (count >= 1 || noReward)) {
        started_ = false;
        host.SendRequest("30_17", "true");
        Watch(kWatchdogMs);
        return;
    }
    // Reaching kMostFailures makes a leader, or a member that fell through above, leave.
    if (chopFailures_ >= kMostFailures) {
        host.AddLog("【组队斩将连续战斗失败5次以上，自动退出房间】");
        Leave(kLeaveDelayMs);
        return;
    }
    // Only a leader can still have a count here, and it stays.
    if (count >= 1) return;
    // The room's leader is its first member.
    const std::string leaderName =
        members_.empty() ? std::string() : TextOf(MemberOf(members_[0], "name"));
    // Leaving is decided as follows. A leader or anyone with "invitationCheck2" on always leaves.
    // A member otherwise leaves only if its leader is not on the accept list and "noReward" is
    // off.
    const bool leaves = leader_ || SettingOn(document, kGroup, "invitationCheck2") ||
                        (!InAcceptList(leaderName) && !noReward);
    if (!leaves) return;
    if (leader_) KickOthersIfAsked();
    host.AddLog("【组队斩将无奖励次数，退出房间】");
    Leave(kLeaveDelayMs);
}

void TeamBattles::OnCardTurned(const Json::Value& push) {
    ActivityHost& host = context_.host;
    if (IsSelf(MemberOf(push, "owner"))) {
        host.AddLog(Format("【翻牌得到:%s】",
                           context_.rewards.FormatRewards(MemberOf(push, "rewards"), true)));
        // Only the leader sends "51_9", and only after its own card.
        if (leader_) host.SendRequest("51_9", "");
    }
    const int32_t card = AsInt(MemberOf(push, "select"));
    // A card turned by anyone is marked, so that OnChopResult does not pick it. Selections outside
    // 1 to kCards are ignored.
    if (card >= 1 && card <= kCards) chopCards_[size_t(card - 1)] = true;
}

}  // namespace wz3
