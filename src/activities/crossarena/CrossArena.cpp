/*
 * Runs the cross-server contest from two timer jobs and the replies of module 98. SignUpJob sends
 * the sign-up once from 12:00 when "baoping" is on, and otherwise re-arms every 10 s. ContestJob
 * fetches the opponent list ("98_2") when none is remembered, or picks and challenges once the
 * "attime" hour has come. OnOpponents stores the list in opponents_ and may challenge at once.
 * OnChallenge marks the beaten opponent, counts down "times" and re-arms ContestJob 5 s later,
 * which keeps the loop going until a pick fails. A day-jobs hook clears opponents_, so each day
 * starts with a fresh fetch.
 */
#include "activities/crossarena/CrossArena.h"

#include "activities/common/Reply.h"
#include "activities/common/TextFormat.h"
#include "activities/crossarena/ArenaPick.h"
#include "activities/formation/Formations.h"
#include "gamedata/RewardText.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/ModuleHandlerTable.h"
#include "session/PlayerFields.h"
#include "session/SessionEvents.h"
#include "session/SessionHooks.h"
#include "session/SessionTables.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

// Settings group of the contest switches and the "attime" hour.
constexpr const char* kGroup = "kfjz";

constexpr int32_t kSignUpReply = 1;
constexpr int32_t kOpponentsReply = 2;
constexpr int32_t kChallengeReply = 3;

// Fewer challenges than this left: the contest's formation is put away.
constexpr int32_t kLastChallenges = 2;

}  // namespace

CrossArena::CrossArena(ActivityContext context, Formations& formations)
    : context_(context), formations_(formations) {}

bool CrossArena::Register(const SessionTables& tables) {
    bool ok = tables.Module(module::kCrossArena, [this](const RECVSTRCT& m) { Handle(m); });
    // `&=` lets each registration run, and Register returns false if any failed. The hook
    // subscription is not counted.
    ok &= tables.Job(timer::kCrossArenaBaoping, [this](const std::string&) { SignUpJob(); });
    ok &= tables.Job(timer::kCrossArena, [this](const std::string&) { ContestJob(); });
    // A new day's contest starts from a fresh opponent list.
    tables.Hooks().Subscribe<DayJobsArmed>([this] { opponents_ = Json::Value(); });
    return ok;
}

int32_t CrossArena::Hour() const {
    return context_.host.Server().ServerLocalTime().tm_hour;
}

bool CrossArena::Setting(const char* key) const {
    return SettingOn(context_.host.Document(), kGroup, key);
}

void CrossArena::SignUpJob() {
    ActivityHost& host = context_.host;
    // Once sent, the sign-up is not re-armed. Before noon, or with "baoping" off, the job retries
    // every 10 s.
    if (Setting("baoping") && Hour() >= kOpensAtHour) {
        host.SendRequest("98_1", "", {.allowDuplicate = true});
        return;
    }
    host.ArmTimer(timer::kCrossArenaBaoping, kSignUpAgainMs);
}

void CrossArena::ContestJob() {
    ActivityHost& host = context_.host;
    const int32_t hour = Hour();
    // Example: "attime" 20 and hour 21 with "auto" on challenges at once when the list is
    // remembered, and fetches it otherwise.
    if (Setting("auto") && hour >= SettingInt(host.Document(), kGroup, "attime")) {
        if (!Remembered()) {
            host.SendRequest("98_2", "", {.allowDuplicate = true});
        } else {
            PickAndChallenge();
        }
        return;
    }
    if (hour < kOpensAtHour) {
        // Before noon the job polls every 5 s.
        host.ArmTimer(timer::kCrossArena, kBeforeNoonAgainMs);
        return;
    }
    // From noon, with "auto" off or before "attime", the list is fetched once if none is
    // remembered and the job is not re-armed here. OnOpponents re-arms it while "auto" is on and
    // the hour is still early.
    if (!Remembered()) host.SendRequest("98_2", "", {.allowDuplicate = true});
}

void CrossArena::Handle(const RECVSTRCT& message) {
    const Reply reply = ReadReply(message);
    switch (message.action) {
        case kSignUpReply:
            if (reply.code >= 0) context_.host.AddLog("【跨服竞技】【报名成功！】");
            return;
        case kOpponentsReply:
            return OnOpponents(reply);
        case kChallengeReply:
            return OnChallenge(reply, message);
        default:
            return;
    }
}

void CrossArena::OnOpponents(const Reply& reply) {
    if (reply.code < 0) {
        // A failed fetch forgets the list, so the next ContestJob fetches again.
        opponents_ = Json::Value();
        return;
    }
    opponents_ = reply.Content();
    // A non-object content still becomes an object, so the list counts as remembered and is not
    // fetched again that day.
    if (!opponents_.isObject()) opponents_ = Json::Value(Json::objectValue);
    if (!Setting("auto")) return;
    if (Hour() < SettingInt(context_.host.Document(), kGroup, "attime")) {
        context_.host.ArmTimer(timer::kCrossArena, kBeforeHourAgainMs);
        return;
    }
    PickAndChallenge();
}

void CrossArena::PickAndChallenge() {
    ActivityHost& host = context_.host;
    // With no challenges left the loop ends here, since nothing re-arms the job.
    if (AsInt(MemberOf(opponents_, "times")) < 1) {
        host.AddLog("【跨服竞技 挑战次数用完！】");
        return;
    }
    // The account's fight power is the dividing line between stronger and weaker candidates.
    // "ishigh" sets which one is preferred and "CBA" the group order.
    const auto pick = PickArenaOpponent(
        MemberOf(opponents_, "freeFighters"), AsInt64(host.PlayerField(field::kFightPower)),
        Setting("ishigh"), Setting("CBA"));
    // When no group has an open opponent, the loop stops without re-arming.
    if (!pick) return;
    formations_.CheckFormation(kGroup);
    // The group number travels in the tag only so OnChallenge can log it. The opponent's "dId" is
    // read back from the request body.
    host.SendRequest("98_3",
                     Format(R"({"dId":%s,"free":true})",
                            JsonString(IdOf(MemberOf(pick->fighter, "dId")))),
                     {.delayMs = kChallengeDelayMs,
                      .tag = std::to_string(pick->group),
                      .allowDuplicate = true});
}

void CrossArena::OnChallenge(const Reply& reply, const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    if (reply.code < 0) {
        // A failed challenge calls CheckFormation with an empty group and does not re-arm the job.
        formations_.CheckFormation("");
        return;
    }
    // The account won when the result's name is "ATTACKER".
    const bool won = TextOf(MemberOf(reply.Content("result"), "name")) == "ATTACKER";
    host.AddLog(Format("【跨服竞技】【挑战第%s组:%s %s 得到积分:%d 得到奖励:%s】",
                       message.requestTag, TextOf(reply.Content("dName")),
                       won ? "胜利" : "失败", AsInt(reply.Content("score")),
                       context_.rewards.FormatRewards(reply.Content("rewards"), true)));
    const std::string beaten = IdOf(MemberOf(ParseJson(message.requestBody), "dId"));
    if (won && opponents_.isObject() && opponents_["freeFighters"].isArray()) {
        for (Json::Value& entry : opponents_["freeFighters"])
            if (IdOf(MemberOf(entry, "dId")) == beaten) entry["ko"] = true;
    }
    if (opponents_.isObject()) {
        // "times" is counted down locally. Example: 2 becomes 1, which is below kLastChallenges,
        // so with "checkBuZhen" on the formation is switched away.
        const int32_t left = AsInt(MemberOf(opponents_, "times")) - 1;
        opponents_["times"] = left;
        if (left < kLastChallenges && Setting("checkBuZhen")) formations_.CheckFormation("");
    }
    host.ArmTimer(timer::kCrossArena, kAfterChallengeMs);
}

}  // namespace wz3
