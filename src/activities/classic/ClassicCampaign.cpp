/*
 * Handles the classic campaign replies by action and runs three flows from them. A status reply
 * always records the newest stage and point; its request tag then decides what follows: nothing
 * for "login", hand fights on the newest point for "maxnew", and otherwise a hang-up on the
 * configured stage and point. A hand fight that is lost is sent again until it is won, an error
 * comes, or classicRetries_ reaches 0. A started hang-up leads to polling its state, which logs
 * each finished round and polls again after the reported cooltime. classicRetries_ is shared by
 * StartOrStopNewest, which clears it to stop a run, FightNewest, which fills it, and OnHandFight,
 * which counts it down.
 */
#include "activities/classic/ClassicCampaign.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "activities/common/Reply.h"
#include "activities/common/TextFormat.h"
#include "gamedata/GameConfig.h"
#include "gamedata/RewardText.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/ModuleHandlerTable.h"
#include "session/SessionTables.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

constexpr const char* kGroup = "other";

constexpr int32_t kStatusReply = 1;
constexpr int32_t kHandFightReply = 2;
constexpr int32_t kHangUpReply = 5;
constexpr int32_t kHangUpStateReply = 6;

// The numeric keys of an object, in number order.
std::vector<int64_t> NumberedKeys(const Json::Value& object) {
    // std::atoll gives 0 for a key that is not a number, so such keys sort first as 0.
    std::vector<int64_t> keys;
    if (!object.isObject()) return keys;
    for (const std::string& key : object.getMemberNames())
        keys.push_back(std::atoll(key.c_str()));
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Looks a number up by its decimal text, as the status reply keys stages and points.
const Json::Value& Member(const Json::Value& object, int64_t key) {
    return MemberOf(object, std::to_string(key).c_str());
}

}  // namespace

ClassicCampaign::ClassicCampaign(ActivityContext context) : context_(context) {}

bool ClassicCampaign::Register(const SessionTables& tables) {
    return tables.Module(module::kCampaigns, [this](const RECVSTRCT& m) { Handle(m); });
}

void ClassicCampaign::StartOrStopNewest() {
    // When a run is going, clearing the counter is enough to stop it: the next lost fight counts
    // down to below 1 and is not sent again.
    if (classicRetries_ > 0) {
        classicRetries_ = 0;
        return;
    }
    context_.host.SendRequest("62_1", "", {.tag = "maxnew", .allowDuplicate = true});
}

void ClassicCampaign::Handle(const RECVSTRCT& message) {
    const Reply reply = ReadReply(message);
    switch (message.action) {
        case kStatusReply:
            return OnStatus(reply, message.requestTag);
        case kHandFightReply:
            return OnHandFight(reply, message);
        case kHangUpReply:
            return OnHangUpStarted(reply, message.requestTag);
        case kHangUpStateReply:
            return OnHangUpState(reply);
        default:
            return;
    }
}

void ClassicCampaign::OnStatus(const Reply& reply, const std::string& tag) {
    // Only a status that succeeded updates the remembered progress, and the progress is written
    // before the tag picks the next step.
    if (reply.code < 0) {
        if (tag == "maxnew") classicRetries_ = 0;
        return;
    }
    const Json::Value& stages = reply.Content("stages");
    RememberProgress(stages);
    if (tag == "login") return;
    const int32_t fightsLeft = AsInt(reply.Content("actionPoint"));
    if (tag == "maxnew") return FightNewest(fightsLeft);
    HangUp(stages, fightsLeft);
}

// The newest stage is the highest that holds points (one lower when the
// highest is still empty), its newest point the highest of them.
void ClassicCampaign::RememberProgress(const Json::Value& stages) {
    // Example: stages 1, 2 and 3 with no points in stage 3 give stage 2, and points 201 and 202
    // give "JDZY_mg" 202. With a single empty stage that stage is kept and "JDZY_mg" is left as it
    // was.
    const std::vector<int64_t> numbers = NumberedKeys(stages);
    if (numbers.empty()) return;
    int64_t stage = numbers.back();
    if (NumberedKeys(MemberOf(Member(stages, stage), "points")).empty() && numbers.size() > 1)
        stage -= 1;
    Json::Value& document = context_.host.Document();
    MakePath(document, {"set", kGroup, "JDZY_mz"}) = Json::Int64(stage);
    const std::vector<int64_t> points = NumberedKeys(MemberOf(Member(stages, stage), "points"));
    if (!points.empty()) MakePath(document, {"set", kGroup, "JDZY_mg"}) = Json::Int64(points.back());
}

void ClassicCampaign::FightNewest(int32_t fightsLeft) {
    ActivityHost& host = context_.host;
    // With no fights left nothing is sent and the counter is left untouched.
    if (fightsLeft < 1) {
        host.AddLog("【经典战役没有挑战次数了！】");
        return;
    }
    const int64_t stage = SettingInt(host.Document(), kGroup, "JDZY_mz");
    const int64_t reached = SettingInt(host.Document(), kGroup, "JDZY_mg");
    Json::Value points(Json::arrayValue);
    context_.config.KillHeroPointsOfStage(stage, points);
    std::string stageId = std::to_string(stage);
    std::string pointId;
    // Takes the first point, in configuration order, whose id is above the one reached. Example:
    // stage 5 reached at 503 with points 501 to 505 picks 504; reached at 505 it moves on to stage
    // "6", point "601".
    for (const Json::Value& point : points) {
        if (NumberOf(MemberOf(point, "id")) > double(reached)) {
            pointId = IdOf(MemberOf(point, "id"));
            break;
        }
    }
    if (pointId.empty()) {
        stageId = std::to_string(stage + 1);
        pointId = stageId + "01";
    }
    // Filled before the request goes out, so that the first reply already counts down from
    // kHandFights.
    classicRetries_ = kHandFights;
    host.SendRequest("62_2", Format(R"({"pointId":%s,"stageId":%s})", pointId, stageId),
                     {.tag = context_.config.KillHeroStageName(stageId) + ":" +
                             context_.config.KillHeroPointName(pointId)});
}

// Uses the chosen stage and point ("JDZY_z", "JDZY_g") to find the point in this status. A point
// the status does not list is logged and skipped, and every fight left goes into one hang-up
// request.
void ClassicCampaign::HangUp(const Json::Value& stages, int32_t fightsLeft) {
    ActivityHost& host = context_.host;
    const std::string stageKey = std::to_string(SettingInt(host.Document(), kGroup, "JDZY_z"));
    const std::string pointKey = std::to_string(SettingInt(host.Document(), kGroup, "JDZY_g"));
    const Json::Value& point =
        MemberOf(MemberOf(MemberOf(stages, stageKey.c_str()), "points"), pointKey.c_str());
    if (!point.isObject()) {
        host.AddLog("【经典战役】【设置的章节和关卡无法挂机！】");
        return;
    }
    if (fightsLeft < 1) return;
    const int32_t pointId = AsInt(MemberOf(point, "pointId"));
    const int32_t stageId = AsInt(MemberOf(point, "stageId"));
    host.SendRequest(
        "62_5", Format(R"({"count":%d,"pointId":%d,"stageId":%d})", fightsLeft, pointId, stageId),
        {.delayMs = kHangUpDelayMs,
         .tag = Format("【%s:%s 次数:%d】", context_.config.KillHeroStageName(stageKey),
                       context_.config.KillHeroPointName(pointKey), fightsLeft)});
}

void ClassicCampaign::OnHandFight(const Reply& reply, const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    const std::string& tag = message.requestTag;
    // The daily limit code is checked before the general error case so that it gets its own log
    // line.
    if (reply.code == kDailyLimitCode) {
        host.AddLog(Format("【经典战役: %s 今日挑战次数已到达上限！】", tag));
        return;
    }
    if (reply.code < 0) {
        host.AddLog(Format("【经典战役手动挑战:%s 出错(code:%d)】", tag, reply.code));
        return;
    }
    // A battle whose result name is "ATTACKER" counts as won: its rewards are applied and the run
    // ends.
    if (TextOf(MemberOf(reply.Content("battleResult"), "name")) == "ATTACKER") {
        host.AddLog(Format("【经典战役手动挑战:%s 胜利】【得到:%s】", tag,
                           context_.rewards.FormatRewards(reply.Content("rewardResults"), true)));
        classicRetries_ = 0;
        return;
    }
    // Example: from 100, the first loss logs 99 and resends the same body and tag after
    // kFightAgainMs.
    classicRetries_ -= 1;
    host.AddLog(Format("【经典战役手动挑战:%s 失败 %d】", tag, classicRetries_));
    if (classicRetries_ > 0)
        host.SendRequest("62_2", message.requestBody,
                         {.delayMs = kFightAgainMs, .tag = tag});
}

void ClassicCampaign::OnHangUpStarted(const Reply& reply, const std::string& tag) {
    // A successful start is followed by the first state poll after kHangUpStateDelayMs.
    if (reply.code < 0) return;
    context_.host.AddLog(Format("【开始经典战役挂机】【%s】", tag));
    context_.host.SendRequest("62_6", "",
                              {.delayMs = kHangUpStateDelayMs, .allowDuplicate = true});
}

void ClassicCampaign::OnHangUpState(const Reply& reply) {
    if (reply.code < 0) return;
    const Json::Value& chests = reply.Content("autoChests");
    int round = 0;
    if (chests.isArray()) {
        for (const Json::Value& chest : chests) {
            Json::Value entries = chest;
            // A chest that is not an array is wrapped in a one-element array, so FormatRewards
            // always gets a list; rounds are numbered from 1.
            if (!entries.isArray()) (entries = Json::Value(Json::arrayValue)).append(chest);
            context_.host.AddLog(Format("【经典战役挂机完成】【第%d轮得到:%s】", ++round,
                                        context_.rewards.FormatRewards(entries, true)));
        }
    }
    const int64_t cooltime = AsInt64(reply.Content("cooltime"));
    // Polls again 5 s after the cooltime runs out: a cooltime of 60 gives 65000 ms. Without a
    // positive cooltime the polling stops.
    if (cooltime > 0) context_.host.SendRequest("62_6", "", {.delayMs = (cooltime + 5) * 1000});
}

}  // namespace wz3
