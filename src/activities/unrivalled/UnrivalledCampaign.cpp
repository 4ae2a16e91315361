/*
 * Runs the unrivalled campaign as a loop driven by replies. Handle drops every reply unless the
 * campaign is the current activity, then dispatches by action. OnStatus stores each status reply
 * under "data"."65_1", where Opponents() reads it back, and from it chooses a revive, finish,
 * inspiration, unleash or fight. Those replies mostly lead back to a new "65_1".
 * ChooseUnrivalledTarget sends a select and then a delayed fight; the select's reply runs
 * AdjustUnrivalledLineup, which queues the row swaps. inspire_ carries the inspiration level from
 * status to inspire replies, and attackers_ holds the first reported lineup until the leave step
 * clears it.
 */
#include "activities/unrivalled/UnrivalledCampaign.h"

#include "activities/common/Reply.h"
#include "activities/common/TextFormat.h"
#include "activities/formation/Formations.h"
#include "activities/unrivalled/LineupExchanges.h"
#include "gamedata/GameConfig.h"
#include "gamedata/RewardText.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/ActivityKind.h"
#include "session/ModuleHandlerTable.h"
#include "session/SessionTables.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

// Settings group holding "check2", "check3", "check4", "lv" and "fdNum".
constexpr const char* kGroup = "sgws";
constexpr ActivityKind kCampaign = ActivityKind::UnrivalledCampaign;

// Action codes of module replies handled here; any other action is ignored.
constexpr int32_t kStatusReply = 1;
constexpr int32_t kFightReply = 2;
constexpr int32_t kReviveReply = 3;
constexpr int32_t kInspireReply = 4;
constexpr int32_t kUnleashReply = 5;
constexpr int32_t kSelectedReply = 9;

// Unleashing pays when the list still holds this many generals, when only
// this many opponents are left, or before this many soldiers have fallen.
constexpr int32_t kManyGenerals = 5;
constexpr int32_t kFewLeft = 5;
constexpr int32_t kSoldierKills = 17;

constexpr const char* kInspireBody = R"({"type":{"name":"SLIVER","ordinal":0}})";

// Only an armsType name of exactly "SOLDIER" counts as a soldier; any other or missing value
// counts as a general.
bool IsSoldier(const Json::Value& opponent) {
    return TextOf(MemberOf(MemberOf(opponent, "armsType"), "name")) == "SOLDIER";
}

const Json::Value& Opponents(const Json::Value& content) {
    return MemberOf(content, "monsters");
}

// Counts every opponent that IsSoldier rejects.
int32_t Generals(const Json::Value& opponents) {
    int32_t generals = 0;
    for (const Json::Value& opponent : opponents) generals += !IsSoldier(opponent);
    return generals;
}

int32_t Stat(const Json::Value& content, const char* member) {
    return AsInt(MemberOf(content, member));
}

double Hp(const Json::Value& content) {
    return NumberOf(MemberOf(MemberOf(content, "hpVo"), "hp"));
}

}  // namespace

UnrivalledCampaign::UnrivalledCampaign(ActivityContext context, Formations& formations)
    : context_(context), formations_(formations) {}

bool UnrivalledCampaign::Register(const SessionTables& tables) {
    bool ok = tables.Module(module::kUnrivalledCampaign, [this](const RECVSTRCT& m) { Handle(m); });
    // Clearing on leave makes OnSelected record the lineup anew on the next run.
    ok &= tables.LeaveStep(kCampaign, [this] { attackers_ = Json::Value(); });
    return ok;
}

bool UnrivalledCampaign::Setting(const char* key) const {
    return SettingOn(context_.host.Document(), kGroup, key);
}

int32_t UnrivalledCampaign::SettingNumber(const char* key) const {
    return SettingInt(context_.host.Document(), kGroup, key);
}

// Returns an empty array instead of a missing or non-array value, so callers can iterate without
// checks.
Json::Value UnrivalledCampaign::Opponents() const {
    const Json::Value& list =
        FindPath(context_.host.Document(), {"data", "65_1", "content", "monsters"});
    return list.isArray() ? list : Json::Value(Json::arrayValue);
}

// Returns whether a leave was actually made, so Finish checks the formation only after a real
// leave.
bool UnrivalledCampaign::LeaveIfCurrent() {
    if (context_.host.CurrentActivity() != kCampaign) return false;
    context_.host.LeaveActivity();
    return true;
}

void UnrivalledCampaign::Finish() {
    if (LeaveIfCurrent()) formations_.CheckFormation("");
}

void UnrivalledCampaign::Handle(const RECVSTRCT& message) {
    // A reply that comes after the campaign was left must not start it again
    // beside whatever the account does by then.
    if (context_.host.CurrentActivity() != kCampaign) return;
    const Reply reply = ReadReply(message);
    switch (message.action) {
        case kStatusReply:
            return OnStatus(reply);
        case kFightReply:
            // The tag is the "兵" or "将" that ChooseUnrivalledTarget attached to the fight request.
            return OnFight(reply, message.requestTag);
        case kReviveReply:
            return OnRevive(reply);
        case kInspireReply:
            return OnInspire(reply);
        case kUnleashReply:
            return OnUnleash(reply);
        case kSelectedReply:
            return OnSelected(reply);
        default:
            return;
    }
}

std::string UnrivalledCampaign::StatusLine(const std::string& head,
                                           const Json::Value& content) const {
    const Json::Value& hpVo = MemberOf(content, "hpVo");
    const double hpMax = NumberOf(MemberOf(hpVo, "hpMax"));
    std::string line =
        head + Format("【剩下血值:%2.0f%%, 鼓舞:%d, 杀将:%d, 杀兵:%d 发动值:%d】【挑战列表:",
                      hpMax > 0 ? Hp(content) / hpMax * 100.0 : 0.0, inspire_,
                      Stat(content, "killHero"), Stat(content, "killSoldier"),
                      Stat(content, "skillValue"));
    int position = 0;
    for (const Json::Value& opponent : wz3::Opponents(content))
        line += Format(IsSoldier(opponent) ? "%d兵," : "%d将,", ++position);
    // The comma is cut only when at least one opponent was listed, so an empty list ends in
    // "【挑战列表:】".
    if (position > 0) line.resize(line.size() - 1);
    return line + "】";
}

void UnrivalledCampaign::OnStatus(const Reply& reply) {
    ActivityHost& host = context_.host;
    if (reply.code < 0) {
        host.AddLog(Format("【进入三国无双出错(code:%d)】", reply.code));
        LeaveIfCurrent();
        return;
    }
    // The whole reply is kept so Opponents() and the inspire-error path can reuse its opponent
    // list.
    MakePath(host.Document(), {"data", "65_1"}) = reply.json;
    const Json::Value& content = reply.Content();
    const Json::Value& opponents = wz3::Opponents(content);
    if (!opponents.isArray() || opponents.empty()) {
        host.AddLog("【三国无双】【今日挑战已达上限！】");
        return Finish();
    }
    // At zero hp, a revivalCount of 0 or less sends a revive. A positive count finishes the run,
    // e.g. revivalCount 1 leads to Finish.
    if (Hp(content) <= 0) {
        if (Stat(content, "revivalCount") <= 0) {
            host.SendRequest("65_3", "");
        } else if (host.CurrentActivity() == kCampaign) {
            host.AddLog("【三国无双结束!】");
            Finish();
        }
        return;
    }
    // Cached so OnInspire can tell whether the level rose.
    inspire_ = Stat(content, "inspireLevel");
    const int32_t generals = Generals(opponents);
    host.AddLog(StatusLine("【三国无双】", content));
    // Inspiration comes before fighting; its reply leads back to a status request.
    if (Setting("check3") && inspire_ < SettingNumber("lv")) {
        host.SendRequest("65_4", kInspireBody);
        return;
    }
    const int32_t killSoldier = Stat(content, "killSoldier");
    // Example: 12 soldiers and 14 generals killed leaves 30 − 12 − 14 = 4, which is at most
    // kFewLeft, so "check4" allows the unleash.
    const int32_t left = kOpponents - killSoldier - Stat(content, "killHero");
    if (Setting("check2") && Stat(content, "skillValue") >= kFullGauge &&
        (!Setting("check4") || generals >= kManyGenerals || left <= kFewLeft ||
         killSoldier < kSoldierKills)) {
        host.SendRequest("65_5", "", {.delayMs = kUnleashDelayMs});
        return;
    }
    // Neither inspiration nor unleash applies, so the next fight follows after kAfterStatusMs.
    ChooseUnrivalledTarget(opponents, kAfterStatusMs);
}

void UnrivalledCampaign::OnFight(const Reply& reply, const std::string& tag) {
    ActivityHost& host = context_.host;
    if (reply.code < 0) {
        host.AddLog(Format("【三国无双】【挑战:%s 出错(code:%d)】", tag, reply.code));
        // A fight error is retried through a fresh status after kAfterFightErrorMs (10 s).
        host.SendRequest("65_1", "", {.delayMs = kAfterFightErrorMs});
        return;
    }
    const Json::Value& content = reply.Content();
    if (Hp(content) <= 0) {
        host.AddLog("【三国无双挑战失败!】");
        // A lost fight goes back through status, where OnStatus decides between a revive and
        // finishing.
        host.SendRequest("65_1", "", {.delayMs = kAfterLossMs});
        return;
    }
    const std::string gains = context_.rewards.FormatRewards(MemberOf(content, "rewards"), true);
    host.AddLog(StatusLine(Format("【三国无双挑战:%s 胜利】【得到:%s】", tag, gains), content));
    const Json::Value& opponents = wz3::Opponents(content);
    // After a win, "check4" uses "fdNum" instead of the fixed limits: with fdNum 5 and killSoldier
    // 26, 30 − 26 = 4 ≤ 5 allows the unleash.
    if (Setting("check2") && Stat(content, "skillValue") >= kFullGauge &&
        (!Setting("check4") || Generals(opponents) >= kManyGenerals ||
         kOpponents - Stat(content, "killSoldier") <= SettingNumber("fdNum"))) {
        host.SendRequest("65_5", "", {.delayMs = kUnleashDelayMs});
        return;
    }
    ChooseUnrivalledTarget(opponents, kAfterWinMs);
}

void UnrivalledCampaign::OnRevive(const Reply& reply) {
    ActivityHost& host = context_.host;
    if (reply.code < 0) {
        host.AddLog(Format("【三国无双】【复活出错(code:%d)】", reply.code));
        LeaveIfCurrent();
        return;
    }
    host.AddLog("【三国无双】【复活成功！】");
    host.SendRequest("65_1", "", {.delayMs = kAfterReviveMs});
}

void UnrivalledCampaign::OnInspire(const Reply& reply) {
    ActivityHost& host = context_.host;
    if (reply.code < 0) {
        host.AddLog(Format("【三国无双】【鼓舞出错(code:%d)】", reply.code));
        // A failed inspiration falls back to fighting from the stored status's opponents.
        ChooseUnrivalledTarget(Opponents(), kAfterStatusMs);
        return;
    }
    const int32_t level = Stat(reply.Content(), "inspireLevel");
    const std::string costs = context_.rewards.FormatCosts(reply.Content("costResult"));
    // A level that did not rise counts as a failed attempt; its cost is logged, and it is retried
    // without consulting "lv".
    if (level <= inspire_) {
        host.AddLog(Format("【三国无双】【银两鼓舞失败,花费:%s】", costs));
        host.SendRequest("65_4", kInspireBody, {.delayMs = kInspireAgainMs});
        return;
    }
    inspire_ = level;
    host.AddLog(Format("【三国无双】【银两鼓舞到%d级，花费:%s】", level, costs));
    // Keeps inspiring until "lv" is reached, then asks for status.
    if (Setting("check3") && level < SettingNumber("lv")) {
        host.SendRequest("65_4", kInspireBody, {.delayMs = kInspireAgainMs});
    } else {
        host.SendRequest("65_1", "");
    }
}

void UnrivalledCampaign::OnUnleash(const Reply& reply) {
    ActivityHost& host = context_.host;
    if (reply.code < 0) {
        host.AddLog(Format("【三国无双】【发动出错(code:%d)】", reply.code));
        LeaveIfCurrent();
        return;
    }
    host.AddLog(Format("【三国无双】【发动完成，得到:%s】",
                       context_.rewards.FormatRewards(reply.Content("rewards"), true)));
    host.SendRequest("65_1", "", {.delayMs = kAfterUnleashMs});
}

void UnrivalledCampaign::OnSelected(const Reply& reply) {
    // A failed select is ignored; the already queued fight still goes out.
    if (reply.code < 0) return;
    const Json::Value& own = reply.Content("attackerList");
    // Only the first lineup reported in a run is kept.
    if (attackers_.isNull()) attackers_ = own;
    // A positive return means at least one exchange was sent.
    if (AdjustUnrivalledLineup(own, reply.Content("defenserList")) > 0)
        context_.host.AddLog("【三国无双】【调整武将位置】");
}

void UnrivalledCampaign::ChooseUnrivalledTarget(const Json::Value& opponents, int64_t delayMs) {
    ActivityHost& host = context_.host;
    // With no opponent left to pick, the campaign is left without a formation check.
    if (!opponents.isArray() || opponents.empty()) {
        LeaveIfCurrent();
        return;
    }
    // The first opponent is the default; with "check2" the first soldier in the list is preferred.
    const Json::Value* target = &opponents[0];
    if (Setting("check2")) {
        for (const Json::Value& opponent : opponents) {
            if (IsSoldier(opponent)) {
                target = &opponent;
                break;
            }
        }
    }
    const std::string tag = IsSoldier(*target) ? "兵" : "将";
    const std::string body = JsonString(IdOf(MemberOf(*target, "id")));
    // The select goes out at once and the fight after delayMs, both tagged; the select's reply
    // starts the lineup adjustment in OnSelected.
    host.SendRequest("65_9", body, {.tag = tag});
    host.SendRequest("65_2", body, {.delayMs = delayMs, .tag = tag});
}

int64_t UnrivalledCampaign::AdjustUnrivalledLineup(const Json::Value& own,
                                                   const Json::Value& opponents) {
    // With fewer than three rows on either side, nothing is sent and 0 is returned.
    if (!own.isArray() || !opponents.isArray() || own.size() < 3 || opponents.size() < 3) return 0;
    // A row's kind comes from its first hero's model, via the "profession" of hero.BaseHero in the
    // game config; an empty or non-array row is looked up with a null hero.
    auto kindOf = [&](const Json::Value& row) {
        const Json::Value& first =
            row.isArray() && !row.empty() ? row[0] : Json::Value::nullSingleton();
        const std::string model = TextOf(MemberOf(first, "model"));
        return FighterKindOf(
            context_.config.ConfigText("hero.BaseHero", model, "model", "profession"));
    };
    std::array<FighterKind, 3> ownKinds{};
    std::array<FighterKind, 3> opponentKinds{};
    for (Json::ArrayIndex i = 0; i < 3; ++i) {
        ownKinds[i] = kindOf(own[i]);
        opponentKinds[i] = kindOf(opponents[i]);
    }
    int64_t delay = 0;
    // Exchanges are spaced kExchangeStepMs apart: the first goes at 300 ms, the second at 600 and
    // the third at 900, and the last delay is returned.
    for (const auto& [source, target] : LineupExchanges(ownKinds, opponentKinds)) {
        delay += kExchangeStepMs;
        context_.host.SendRequest("65_8", Format(R"({"source":%d,"target":%d})", source, target),
                                  {.delayMs = delay, .allowDuplicate = true});
    }
    return delay;
}

}  // namespace wz3
