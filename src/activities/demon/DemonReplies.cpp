// The demon invasion's replies besides the demon list: attacks, summons, the
// boxes of dead demons and of the score, the ranking, and the pushes that
// say a demon died.

#include "activities/common/Reply.h"
#include "activities/common/TextFormat.h"
#include "activities/demon/DemonInvasion.h"
#include "gamedata/RewardText.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/ActivityKind.h"
#include "session/PlayerFields.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

constexpr const char* kGroup = "moshen";
// The attack reached a demon that had already fallen: nothing to say.
constexpr int32_t kDemonAlreadyDeadCode = -2;

}  // namespace

void DemonInvasion::OnAttack(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    const Reply reply = ReadReply(message);
    if (reply.code < 0) {
        if (reply.code != kDemonAlreadyDeadCode)
            host.AddLog(Format("【魔神入侵】【攻击:%s 的魔神出错(code:%d)】", demonOwner_.c_str(),
                               reply.code));
        LookAgain(true, kAfterAttackMs);
        return;
    }
    const Json::Value& content = reply.Content();
    const bool lost = TextOf(FindPath(content, {"result", "name"})) == "DEFENDER";
    const std::string costs = context_.rewards.FormatCosts(MemberOf(content, "costs"));
    const std::string gains = context_.rewards.FormatRewards(MemberOf(content, "rewards"), true);
    host.AddLog(Format("【魔神入侵】【攻击:%s 的魔神,%s 花费:%s  得到:%s】", demonOwner_.c_str(),
                       lost ? "失败" : "胜利", costs.c_str(), gains.c_str()));
    int64_t delay = kAfterAttackMs;
    const Json::Value& document = host.Document();
    if (SettingOn(document, kGroup, "check3"))
        delay += int64_t(SettingInt(document, kGroup, "check3_count")) * kMinuteMs;
    LookAgain(true, delay);
}

void DemonInvasion::OnSummon(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    const Reply reply = ReadReply(message);
    if (reply.code < 0) {
        LookAgain(true, kAfterRefusedSummonMs);
        return;
    }
    Json::Value& count = MakePath(host.Document(), {"set", kGroup, "auto_count_day"});
    count = AsInt(count) + 1;
    host.AddLog(Format("【魔神入侵】【召唤成功，花费:%s】",
                       context_.rewards.FormatCosts(reply.Content()).c_str()));
    LookAgain(true, kAfterSummonMs);
}

void DemonInvasion::OnDeadDemonBox(const RECVSTRCT& message) {
    const Reply reply = ReadReply(message);
    if (reply.code < 0) return;
    context_.host.AddLog(Format("【魔神入侵】【领到宝箱得到:%s】",
                                context_.rewards.FormatRewards(reply.Content(), true).c_str()));
}

void DemonInvasion::OnPassBoxes(const RECVSTRCT& message) {
    const Reply reply = ReadReply(message);
    const Json::Value& claimed = reply.Content("exchangedList");
    // Boxes are claimed in order, so the first ones stand for those taken.
    const int claimedCount = claimed.isArray() ? int(claimed.size()) : 0;
    const int64_t score = AsInt64(reply.Content("score"));
    for (int n = 1; n <= kPassBoxes; ++n) {
        if (kPassBoxScores[n - 1] > score || n - 1 < claimedCount) continue;
        context_.host.SendRequest("68_5", Format(R"({"rewardId":"%d"})", n),
                                  {.allowDuplicate = true});
    }
}

void DemonInvasion::OnPassBox(const RECVSTRCT& message) {
    const Reply reply = ReadReply(message);
    if (reply.code < 0) return;
    context_.host.AddLog(Format("【魔神入侵】【领取过关宝箱得到:%s】",
                                context_.rewards.FormatRewards(reply.Content(), true).c_str()));
}

void DemonInvasion::OnRanking(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    MakePath(host.Document(), {"data", "68_4"}) = ReadReply(message).json;
    // The page follows the stored ranking on its own refresh.
    if (host.CurrentActivity() == ActivityKind::DemonInvasion)
        host.SendRequest("68_4", R"({"pageIndex":0})", {.delayMs = kRankingAgainMs});
}

void DemonInvasion::OnDemonDied(const RECVSTRCT& message, bool summonerAsPlayer) {
    ActivityHost& host = context_.host;
    const Json::Value body = ReadReply(message).json;
    if (AsInt(MemberOf(body, "currentHp")) >= 1) return;
    const Json::Value& summoner =
        summonerAsPlayer ? FindPath(body, {"player", "name"}) : MemberOf(body, "name");
    if (!IsOwnName(summoner) || !SettingOn(host.Document(), kGroup, "auto")) return;
    host.AddLog("【魔神入侵】【召唤出来的魔神已死亡！】");
    if (SummonAllowed()) {
        Summon();
    } else {
        LeaveIfInside();
    }
}

}  // namespace wz3
