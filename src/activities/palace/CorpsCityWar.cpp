/*
 * Plays the corps city war as a reply-driven loop around a server-given cooldown. The entry reply
 * arms the end timer, records the side and the cooldown end, fetches both maps and sends the first
 * "61_3". A "0" answer to "61_3" leads to the players list, whose reply picks a target and attacks
 * it. Each attack reply or attacked push sets a new cooldown and sends "61_3" again. All handlers
 * share cooldownAt_, side_ and target_: cooldownAt_ is a server-clock time in ms compared against
 * Now(), side_ drives SideLabel and Defending, and target_ names the last chosen target in the
 * attack log.
 */
#include "activities/palace/CorpsCityWar.h"

#include <algorithm>

#include "activities/common/PlayerData.h"
#include "activities/common/Reply.h"
#include "activities/common/TextFormat.h"
#include "activities/formation/Formations.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/ActivityKind.h"
#include "session/ModuleHandlerTable.h"
#include "session/SessionTables.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

constexpr const char* kGroup = "corpswar";
constexpr ActivityKind kCityWar = ActivityKind::CorpsCityWar;

constexpr int32_t kEntryReply = 1;
constexpr int32_t kMayActReply = 3;
constexpr int32_t kPlayersReply = 5;
constexpr int32_t kPlayerAttackReply = 6;
constexpr int32_t kWallAttackReply = 7;
// Negative actions are server pushes, not replies to a request.
constexpr int32_t kEndPush = -3;
constexpr int32_t kRanksPush = -4;
constexpr int32_t kCityPush = -5;
constexpr int32_t kWallBrokenPush = -7;
constexpr int32_t kAttackedPush = -8;

// The level search starts from these, so that any listed player beats them.
constexpr int32_t kBelowAnyLevel = 0;
constexpr int32_t kAboveAnyLevel = 500;

constexpr const char* kWall = "城墙";

// Timestamps arrive as objects holding "time"; this reads holder.member.time as a number.
double TimeOf(const Json::Value& holder, const char* member) {
    return NumberOf(MemberOf(MemberOf(holder, member), "time"));
}

// Only a JSON true counts; a number 1 or the string "true" does not.
bool IsTrue(const Json::Value& value) {
    return value.isBool() && value.asBool();
}

}  // namespace

CorpsCityWar::CorpsCityWar(ActivityContext context, Formations& formations)
    : context_(context), formations_(formations) {}

bool CorpsCityWar::Register(const SessionTables& tables) {
    bool ok = tables.Module(module::kCorpsCityWar, [this](const RECVSTRCT& m) { Handle(m); });
    ok &= tables.Job(timer::kCityWarEnd, [this](const std::string&) { End(); });
    return ok;
}

bool CorpsCityWar::Current() const {
    return context_.host.CurrentActivity() == kCityWar;
}

double CorpsCityWar::Now() const {
    return context_.host.Server().ServerNowMs();
}

const char* CorpsCityWar::SideLabel() const {
    return Defending() ? "防守方" : "攻击方";
}

void CorpsCityWar::Send(const char* code, int64_t delayMs, std::string body) {
    // A delay computed from a cooldown already past comes out negative; it is clamped so the
    // request goes out at once.
    context_.host.SendRequest(code, std::move(body), {.delayMs = std::max<int64_t>(0, delayMs)});
}

void CorpsCityWar::AskAgain() {
    // Delay is max(500, cooldownAt_ − now) + 1000. For example, a cooldown 3.2 s away gives 4200
    // ms, and one already over gives 1500 ms.
    Send("61_3", std::max<int64_t>(500, int64_t(cooldownAt_ - Now())) + kAfterCooldownMs);
}

void CorpsCityWar::MapRequests(int64_t firstDelayMs) {
    ActivityHost& host = context_.host;
    // The two war maps go out one kMapStepMs apart, both marked as allowed duplicates.
    host.SendRequest("27_1", R"({"mapId":"juntuanchengzhan1.mp","points":null,"saveFlag":true})",
                     {.delayMs = firstDelayMs, .allowDuplicate = true});
    host.SendRequest("27_1", R"({"mapId":"juntuanchengzhan.mp","points":null,"saveFlag":true})",
                     {.delayMs = firstDelayMs + kMapStepMs, .allowDuplicate = true});
}

void CorpsCityWar::End() {
    // Leaves only while the city war is still the host's current activity.
    if (Current()) context_.host.LeaveActivity();
}

void CorpsCityWar::Handle(const RECVSTRCT& message) {
    const Reply reply = ReadReply(message);
    switch (message.action) {
        case kEntryReply:
            return OnEntry(reply);
        case kMayActReply:
            return OnMayAct(message);
        case kPlayersReply:
            return OnPlayers(reply);
        case kPlayerAttackReply:
        case kWallAttackReply:
            return OnAttack(reply, message.action == kWallAttackReply);
        case kEndPush:
            context_.host.AddLog("【军团城战结束】");
            // Arming the end timer at 0 runs End through the job, which leaves the activity. The
            // formation check then uses an empty group instead of "corpswar".
            context_.host.ArmTimer(timer::kCityWarEnd, 0);
            formations_.CheckFormation("");
            return;
        case kRanksPush:
            return OnRanks(reply);
        case kCityPush:
            // The city push is stored whole under data."61_-5" of the account document.
            MakePath(context_.host.Document(), {"data", "61_-5"}) = reply.json;
            return;
        case kWallBrokenPush:
            return OnWallBroken(reply);
        case kAttackedPush:
            return OnAttacked(reply);
        default:
            return;
    }
}

void CorpsCityWar::OnEntry(const Reply& reply) {
    ActivityHost& host = context_.host;
    if (reply.code < 0) {
        host.AddLog(Format("【进入军团城战出错(code:%d)】", reply.code));
        // On a failed entry the current activity passes to the bridal chamber, but only if this
        // war was still current.
        if (Current()) host.SetCurrentActivity(ActivityKind::BridalChamber);
        return;
    }
    const Json::Value& content = reply.Content();
    // The end timer fires at the war's end time minus now, plus 300 ms.
    host.ArmTimer(timer::kCityWarEnd, int64_t(TimeOf(content, "endTime") - Now()) + kEndMarginMs);
    // The first move waits for the later of the war's start and the player's own cooldown, plus a
    // second, clamped at 0. For example, start 5 s away and cooldown 8 s away give 9 s.
    cooldownAt_ = std::max(TimeOf(content, "startTime"), TimeOf(content, "playerCool"));
    const int64_t wait = std::max<int64_t>(0, int64_t(cooldownAt_ - Now()) + kAfterCooldownMs);
    side_ = TextOf(MemberOf(MemberOf(content, "identity"), "name"));
    host.AddLog(Format("【军团城战 %s】【进入军团城,冷却:%d秒】", SideLabel(), int(wait / 1000)));
    host.SendRequest("27_2", "", {.allowDuplicate = true});
    // With kMapStepMs as the first delay, the maps are fetched 1 s and 2 s after entry.
    MapRequests(kMapStepMs);
    Send("61_3", wait);
    formations_.CheckFormation(kGroup);
}

void CorpsCityWar::OnMayAct(const RECVSTRCT& message) {
    // Any body other than "0" means not yet. While the war is current, it asks again after the
    // cooldown, or after at least 1 s.
    if (message.body != "0") {
        if (Current())
            Send("61_3", std::max<int64_t>(1000, int64_t(cooldownAt_ - Now())));
        return;
    }
    // Attackers list players with body "false" and defenders with "true". When "no_attack" is on,
    // a defender sends nothing more from here.
    if (!Defending()) return Send("61_5", 0, "false");
    if (!SettingOn(context_.host.Document(), kGroup, "no_attack")) Send("61_5", 0, "true");
}

void CorpsCityWar::OnPlayers(const Reply& reply) {
    if (reply.code < 0) {
        if (!Current()) return;
        context_.host.AddLog(
            Format("【军团城战 %s】【查看攻击玩家出错(code:%d)】", SideLabel(), reply.code));
        return AskAgain();
    }
    const Json::Value& players = reply.Content();
    // With "hlv" on, the highest level wins; otherwise the lowest. Ties keep the earlier player:
    // levels 40, 55, 55 under "hlv" choose the first 55, because the second fails level <= best.
    const bool highest = SettingOn(context_.host.Document(), kGroup, "hlv");
    const Json::Value* chosen = nullptr;
    int32_t best = highest ? kBelowAnyLevel : kAboveAnyLevel;
    // A non-array reply iterates the null value, which yields no players.
    for (const Json::Value& player : players.isArray() ? players : Json::Value::nullSingleton()) {
        const int32_t level = AsInt(MemberOf(player, "level"));
        if (chosen && (highest ? level <= best : level >= best)) continue;
        chosen = &player;
        best = level;
    }
    if (chosen) {
        target_ = TextOf(MemberOf(*chosen, "name"));
        // The target's name is kept for the attack log lines; the body is the player's id as
        // HeroIdText renders it.
        return Send("61_6", 0, HeroIdText(MemberOf(*chosen, "id")));
    }
    // A defender with nobody listed waits for the next cooldown, while an attacker turns to the
    // wall.
    if (Defending()) return AskAgain();
    target_ = kWall;
    Send("61_7", 0);
}

void CorpsCityWar::OnAttack(const Reply& reply, bool wall) {
    ActivityHost& host = context_.host;
    // Errors are logged only for wall attacks. In either case, the loop resumes through AskAgain
    // while the war is current.
    if (reply.code < 0) {
        if (wall)
            host.AddLog(
                Format("【军团城战  %s】【攻击城墙出错(code:%d)】", SideLabel(), reply.code));
        if (Current()) AskAgain();
        return;
    }
    const Json::Value& content = reply.Content();
    // The cooldown is replaced outright, not merged with the earlier one.
    cooldownAt_ = TimeOf(content, "cooltime");
    // Wait is cooldown − now + 500 ms, and the logged seconds are clamped at 0. After a player
    // attack, "61_3" waits a further 1000 ms; after a wall attack it does not.
    const int64_t wait = int64_t(cooldownAt_ - Now()) + kAttackMarginMs;
    const int seconds = int(std::max<int64_t>(0, wait / 1000));
    if (IsTrue(MemberOf(content, "win"))) {
        host.AddLog(Format("【军团城战 %s】【攻击:%s 胜利,冷却:%d秒】", SideLabel(), target_,
                           seconds));
    } else {
        host.AddLog(Format("【军团城战 %s】【攻击:%s 失败,冷却:%d秒】", SideLabel(), target_,
                           seconds));
        // A lost attack refetches both maps at once and also sends "61_4".
        MapRequests(0);
        Send("61_4", 0);
    }
    Send("61_3", wall ? wait : wait + kAfterCooldownMs);
}

void CorpsCityWar::OnRanks(const Reply& reply) {
    // Each ranking list is stored only when non-empty, so an empty list in the push keeps the
    // earlier copy.
    for (const char* member : {"memberRanks", "corpsRanks"}) {
        const Json::Value& ranks = MemberOf(reply.json, member);
        if (NonEmpty(ranks)) MakePath(context_.host.Document(), {"data", "61_-4", member}) = ranks;
    }
}

void CorpsCityWar::OnWallBroken(const Reply& reply) {
    const Json::Value& push = reply.json;
    cooldownAt_ = TimeOf(push, "fieldCool");
    // The side is worked out again: it is the defender when the corps named in the push matches
    // the player's own corps name.
    const std::string corps = TextOf(MemberOf(PlayerContent(context_.host, "corps"), "name"));
    side_ = TextOf(MemberOf(push, "name")) == corps ? "DEFENDER" : "ATTACKER";
    // Seconds are truncated after dividing, and "61_3" waits one second more. For example, 4.7 s
    // left logs 4 s and waits 5000 ms.
    const int seconds = int(std::max<int64_t>(0, int64_t((cooldownAt_ - Now()) / 1000)));
    context_.host.AddLog(
        Format("【军团城战 %s】【城墙被攻破, 冷却:%d秒】", SideLabel(), seconds));
    MapRequests(0);
    Send("61_3", int64_t(seconds + 1) * 1000);
}

void CorpsCityWar::OnAttacked(const Reply& reply) {
    ActivityHost& host = context_.host;
    const Json::Value& push = reply.json;
    const std::string attacker = TextOf(MemberOf(push, "attacker"));
    cooldownAt_ = TimeOf(push, "coolTime");
    const int64_t wait = int64_t(cooldownAt_ - Now()) + kAfterCooldownMs;
    const int seconds = int(wait / 1000);
    if (IsTrue(MemberOf(push, "win"))) {
        host.AddLog(Format("【军团城战 %s】【被玩家:%s 攻击，胜利，冷却:%d秒】", SideLabel(),
                           attacker, seconds));
    } else {
        host.AddLog(Format("【军团城战 %s】【被玩家:%s 攻击，失败，冷却:%d秒】", SideLabel(),
                           attacker, seconds));
        MapRequests(0);
        Send("61_4", kReportDelayMs);
    }
    // The report id is taken from the content when present, otherwise from the push's top level.
    // "61_9" is sent with it in either case.
    const Json::Value& report = reply.Content("reportId").isNull() ? MemberOf(push, "reportId")
                                                                   : reply.Content("reportId");
    Send("61_9", 0, IdOf(report));
    // Win or loss, "61_3" follows after the cooldown plus a second.
    Send("61_3", wait);
}

}  // namespace wz3
