#include "activities/dragonhall/DragonHall.h"

#include <algorithm>

#include "activities/common/Reply.h"
#include "activities/common/TextFormat.h"
#include "activities/dragonhall/LadderPick.h"
#include "activities/formation/Formations.h"
#include "gamedata/RewardText.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/ModuleHandlerTable.h"
#include "session/SessionTables.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

constexpr const char* kGroup = "jzld";

constexpr int32_t kLadderReply = 1;
constexpr int32_t kChallengeReply = 6;
constexpr int32_t kRecoveryReply = 13;

}  // namespace

DragonHall::DragonHall(ActivityContext context, Formations& formations)
    : context_(context), formations_(formations) {}

bool DragonHall::Register(const SessionTables& tables) {
    bool ok = tables.Module(module::kDragonHall, [this](const RECVSTRCT& m) { Handle(m); });
    ok &= tables.Job(timer::kDragonHallLadder, [this](const std::string&) { LadderJob(); });
    ok &= tables.Job(timer::kLadderRecovery, [this](const std::string&) { RecoveryCheck(); });
    return ok;
}

Json::Value& DragonHall::Ladder() {
    return MakePath(context_.host.Document(), {"data", "jzld", "ladder"});
}

const Json::Value& DragonHall::ChallengeList() const {
    return FindPath(context_.host.Document(), {"data", "jzld", "list"});
}

int32_t DragonHall::ChallengesLeft() const {
    return AsInt(FindPath(context_.host.Document(), {"data", "jzld", "ladder", "challengeTimes"}));
}

int32_t DragonHall::Durability() const {
    return AsInt(FindPath(context_.host.Document(), {"data", "jzld", "ladder", "durability"}));
}

int64_t DragonHall::CooldownSeconds() const {
    const double wait = ladderCooldownAt_ - context_.host.Server().ServerNowMs();
    return wait > 0 ? int64_t(wait) / 1000 : 0;
}

bool DragonHall::CoolingDown() const {
    return context_.host.Server().ServerNowMs() < ladderCooldownAt_;
}

void DragonHall::LadderJob() {
    ActivityHost& host = context_.host;
    const Json::Value& document = host.Document();
    const bool due = SettingOn(document, kGroup, "auto") &&
                     host.Server().ServerSecondsOfDay() >=
                         ParseClockTime(SettingText(document, kGroup, "attime"));
    if (due && CoolingDown() && ChallengesLeft() > 0) {
        // The server's clock moved back a little since the cooldown was
        // armed: look again just after its end, not a minute later.
        host.ArmTimer(timer::kDragonHallLadder,
                      int64_t(ladderCooldownAt_ - host.Server().ServerNowMs()) + kAfterCooldownMs);
        return;
    }
    if (due) AutomaticChallenge();
    // The reply of a challenge made here re-arms the job for the end of its
    // cooldown; this re-arm stands when no reply comes.
    host.ArmTimer(timer::kDragonHallLadder, kPeriodMs);
}

void DragonHall::AutomaticChallenge() {
    if (ChallengesLeft() < 1 || CoolingDown()) return;
    const Json::Value& names = Setting(context_.host.Document(), kGroup, "check_list");
    if (names.isArray()) {
        for (const Json::Value& name : names) {
            const Json::Value id = FindPlayer(TextOf(name));
            if (!id.isNull()) return Challenge(id, true, kListedRecoveryCheckMs);
        }
    }
    const Json::Value& list = ChallengeList();
    const auto index = PickLadderIndex(list, SettingInt(context_.host.Document(), kGroup, "pos"));
    if (!index) return;
    Challenge(FindPath(list[*index], {"player", "id"}), true, kPickedRecoveryCheckMs);
}

Json::Value DragonHall::FindPlayer(const std::string& name) const {
    if (name.empty()) return Json::Value();
    const Json::Value& list = ChallengeList();
    if (list.isArray()) {
        for (const Json::Value& entry : list) {
            const Json::Value& player = MemberOf(entry, "player");
            if (TextOf(MemberOf(player, "name")) == name) return MemberOf(player, "id");
        }
    }
    const Json::Value& friends = FindPath(context_.host.Document(), {"data", "playerList"});
    if (friends.isArray()) {
        for (const Json::Value& f : friends) {
            if (TextOf(MemberOf(f, "name")) != name) continue;
            return f.isMember("friendId") ? f["friendId"] : MemberOf(f, "id");
        }
    }
    return Json::Value();
}

void DragonHall::Challenge(const Json::Value& playerId, bool autoPick, int64_t recoveryCheckMs) {
    ActivityHost& host = context_.host;
    ladderAutoPick_ = autoPick;
    host.SendRequest("49_6", HeroIdText(playerId));
    // The hourly look at the ladder still queued would take this one's place
    // in front of the challenge and answer with the ladder before it.
    host.DropQueuedRequests(module::kDragonHall, kLadderReply);
    host.SendRequest("49_1", "", {.tag = "updata"});
    host.ArmTimer(timer::kLadderRecovery, recoveryCheckMs);
    formations_.CheckFormation(kGroup);
}

void DragonHall::ManualChallenge(const std::string& name) {
    ActivityHost& host = context_.host;
    if (ChallengesLeft() < 1) return host.AddLog("【决战龙殿没有挑战次数了！】");
    if (CoolingDown()) return host.AddLog("【决战龙殿冷却中】");
    const Json::Value id = FindPlayer(name);
    if (id.isNull()) return host.AddLog("【决战龙殿，没有找到挑战玩家】");
    Challenge(id, false, kListedRecoveryCheckMs);
}

void DragonHall::RecoveryCheck() {
    if (Durability() <= 0 && SettingOn(context_.host.Document(), kGroup, "recover"))
        context_.host.SendRequest("49_13", "");
}

void DragonHall::Handle(const RECVSTRCT& message) {
    const Reply reply = ReadReply(message);
    switch (message.action) {
        case kLadderReply:
            return OnLadder(reply, message.requestTag);
        case kChallengeReply:
            return OnChallenge(reply);
        case kRecoveryReply:
            return OnRecovery(reply);
        default:
            return;
    }
}

void DragonHall::OnLadder(const Reply& reply, const std::string& tag) {
    if (reply.code != 0) return;
    Json::Value& hall = MakePath(context_.host.Document(), {"data", "jzld"});
    hall["list"] = reply.Content("challengeList");
    hall["ladder"] = reply.Content();
    context_.host.SendRequest("49_1", "", {.delayMs = kLadderAgainMs});
    // The durability check armed with a challenge wants the ladder after
    // it: when the ladder comes later than the check, the check follows it.
    if (tag == "updata" && Durability() <= 0) context_.host.ArmTimer(timer::kLadderRecovery, 0);
}

void DragonHall::OnRecovery(const Reply& reply) {
    ActivityHost& host = context_.host;
    if (reply.code < 0) return host.AddLog("【恢复耐久失败】");
    host.AddLog(Format("【恢复耐久,花费:%s】", context_.rewards.FormatCosts(reply.Content())));
    Ladder()["durability"] = kFullDurability;
    host.SendRequest("49_1", "", {.delayMs = kAfterRecoveryMs});
}

void DragonHall::OnChallenge(const Reply& reply) {
    ActivityHost& host = context_.host;
    if (reply.code < 0) {
        host.AddLog(Format("【决战龙殿挑战出错(code:%d)】", reply.code));
        ladderAutoPick_ = false;
        host.ArmTimer(timer::kDragonHallLadder, kAfterErrorMs);
        return;
    }
    ladderCooldownAt_ = NumberOf(reply.Content("nextChallengeTime"));
    const int64_t wait =
        std::max<int64_t>(0, int64_t(ladderCooldownAt_ - host.Server().ServerNowMs()));
    const Json::Value& record = reply.Content("rocord");
    const bool won = SettingOn(MemberOf(record, "challenge"));
    const std::string gains = context_.rewards.FormatRewards(reply.Content("rewards"), true);
    host.AddLog(Format("【决战龙殿】【挑战:%s %s,排名:%d, 奖励:%s 冷却:%d秒】",
                       TextOf(MemberOf(record, "defenserName")), won ? "胜利" : "失败",
                       AsInt(MemberOf(record, "defenserRank")), gains, int(wait / 1000)));
    Json::Value& times = Ladder()["challengeTimes"];
    times = AsInt(times) - 1;
    if (ladderAutoPick_) {
        ladderAutoPick_ = false;
        host.ArmTimer(timer::kDragonHallLadder, wait);
    }
    if (won) host.SendRequest("49_1", "");
}

}  // namespace wz3
