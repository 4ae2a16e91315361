/*
 * Answers the demon invasion module's replies and pushes. List ("68_3") and status ("68_31")
 * replies both go through OnDemonList, which decides in one pass whether to leave, look again,
 * summon or attack. In own-demon mode ("auto" on and the hour past "attime") only a living demon
 * under the account's own name is attacked. In that mode a new demon is summoned while the day's
 * count and the tokens allow. Otherwise the first living demon whose owner is on "check_list" is
 * attacked. Every non-empty list also asks for the pass boxes and claims the box of each dead
 * demon. Attack records the owner's name in demonOwner_.
 */
#include "activities/demon/DemonInvasion.h"

#include "activities/common/Reply.h"
#include "activities/common/TextFormat.h"
#include "activities/formation/Formations.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/ActivityKind.h"
#include "session/ModuleHandlerTable.h"
#include "session/PlayerFields.h"
#include "session/SettingValue.h"
#include "session/daily/ClockWindows.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

constexpr ActivityKind kDemon = ActivityKind::DemonInvasion;
// Settings group of this activity's switches, hour, counts, target list and formation.
constexpr const char* kGroup = "moshen";

constexpr int32_t kPassBoxesReply = 2;
constexpr int32_t kListReply = 3;
constexpr int32_t kRankingReply = 4;
constexpr int32_t kPassBoxReply = 5;
constexpr int32_t kStatusReply = 31;
constexpr int32_t kAttackReply = 33;
constexpr int32_t kSummonReply = 34;
constexpr int32_t kDeadDemonBoxReply = 35;
// Negative actions are pushes from the server rather than answers to a request.
constexpr int32_t kDemonDiedPush = -1;
constexpr int32_t kOwnDemonGonePush = -2;

bool Alive(const Json::Value& demon) {
    return AsInt(MemberOf(demon, "currentHp")) >= 1;
}

}  // namespace

DemonInvasion::DemonInvasion(ActivityContext context, Formations& formations)
    : context_(context), formations_(formations) {}

bool DemonInvasion::Register(const SessionTables& tables) {
    return tables.Module(module::kDemonInvasion, [this](const RECVSTRCT& m) { Handle(m); });
}

void DemonInvasion::Handle(const RECVSTRCT& message) {
    switch (message.action) {
        case kStatusReply:
            return OnDemonList(message, true);
        case kListReply:
            return OnDemonList(message, false);
        case kAttackReply:
            return OnAttack(message);
        case kSummonReply:
            return OnSummon(message);
        case kDeadDemonBoxReply:
            return OnDeadDemonBox(message);
        case kPassBoxesReply:
            return OnPassBoxes(message);
        case kPassBoxReply:
            return OnPassBox(message);
        case kRankingReply:
            return OnRanking(message);
        case kDemonDiedPush:
            return OnDemonDied(message, false);
        case kOwnDemonGonePush:
            return OnDemonDied(message, true);
        default:
            return;
    }
}

int32_t DemonInvasion::Hour() const {
    return context_.host.Server().ServerLocalTime().tm_hour;
}

bool DemonInvasion::OwnDemonMode() const {
    const Json::Value& document = context_.host.Document();
    // Own-demon mode needs the "auto" switch on and the current hour at or after "attime".
    return SettingOn(document, kGroup, "auto") && Hour() >= SettingInt(document, kGroup, "attime");
}

int32_t DemonInvasion::TokenCount() const {
    const Json::Value& items = context_.host.PlayerSection(section::kItems);
    int32_t count = 0;
    if (!items.isArray()) return 0;
    for (const Json::Value& item : items)
        if (IdOf(MemberOf(item, "baseId")) == kTokenItem) count += AsInt(MemberOf(item, "amount"));
    return count;
}

int32_t DemonInvasion::Energy() const {
    return AsInt(context_.host.PlayerField(field::kVigour));
}

bool DemonInvasion::SummonAllowed() const {
    const Json::Value& document = context_.host.Document();
    // Example: "auto_count" 3, "auto_count_day" 2 and one token allow a summon; a day count of 3
    // does not.
    return OwnDemonMode() &&
           SettingInt(document, kGroup, "auto_count_day") <
               SettingInt(document, kGroup, "auto_count") &&
           TokenCount() >= 1;
}

void DemonInvasion::Summon() {
    context_.host.SendRequest("68_34", "", {.delayMs = kSummonDelayMs});
}

void DemonInvasion::LeaveIfInside() {
    if (context_.host.CurrentActivity() == kDemon) context_.host.LeaveActivity();
}

void DemonInvasion::LookAgain(bool status, int64_t delayMs) {
    // True asks for the status ("68_31"), false for the list ("68_3").
    context_.host.SendRequest(status ? "68_31" : "68_3", "", {.delayMs = delayMs});
}

bool DemonInvasion::IsOwnName(const Json::Value& name) const {
    const Json::Value& own = context_.host.PlayerField(field::kName);
    // Both names must be strings to match, so a missing name never counts as the account's own.
    return name.isString() && own.isString() && name.asString() == own.asString();
}

bool DemonInvasion::Listed(const Json::Value& name) const {
    const Json::Value& list = Setting(context_.host.Document(), kGroup, "check_list");
    if (!name.isString() || !list.isArray()) return false;
    for (const Json::Value& listed : list)
        if (listed.isString() && listed.asString() == name.asString()) return true;
    return false;
}

void DemonInvasion::Attack(const Json::Value& demon) {
    ActivityHost& host = context_.host;
    // A full attack needs both the "check2" switch and at least kFullPowerEnergy energy.
    const bool full = SettingOn(host.Document(), kGroup, "check2") && Energy() >= kFullPowerEnergy;
    host.SendRequest(
        "68_33", Format(R"({"devilId":%s,"isFull":%s})", HeroIdText(MemberOf(demon, "id")).c_str(),
                        full ? "true" : "false"));
    demonOwner_ = TextOf(MemberOf(demon, "name"));
}

void DemonInvasion::OnDemonList(const RECVSTRCT& message, bool status) {
    ActivityHost& host = context_.host;
    const Reply reply = ReadReply(message);
    // A failed look is logged and nothing is asked again, which stops the loop.
    if (reply.code < 0) {
        host.AddLog(Format("【魔神入侵】【查看魔神失败(code:%d)】", reply.code));
        return;
    }
    // With no energy the account leaves, and resets its formation only if it was inside.
    if (Energy() < 1) {
        host.AddLog("【魔神入侵】【精力用完！】");
        if (host.CurrentActivity() == kDemon) {
            host.LeaveActivity();
            formations_.CheckFormation("");
        }
        return;
    }
    const int32_t hour = Hour();
    // Outside the demon hours the account leaves if it was inside and stops looking.
    if (hour < kDemonFirstHour || hour > kDemonLastHour) {
        LeaveIfInside();
        return;
    }
    const Json::Value& demons = reply.Content();
    if (!demons.isArray() || demons.empty()) {
        // An empty status reply is followed by a list look. An empty list in own-demon mode
        // summons or leaves. An empty list otherwise polls the status again.
        if (status) {
            LookAgain(false, kSecondLookMs);
        } else if (OwnDemonMode()) {
            if (SummonAllowed()) {
                Summon();
            } else {
                LeaveIfInside();
            }
        } else {
            LookAgain(true, kEmptyListAgainMs);
        }
        return;
    }

    // Asked for before any attack. Each dead demon's box is then claimed by its "key", one request
    // per demon.
    host.SendRequest("68_2", "", {.delayMs = kPassBoxesDelayMs});
    for (const Json::Value& demon : demons) {
        if (Alive(demon)) continue;
        const std::string key = JsonString(TextOf(MemberOf(demon, "key")));
        host.SendRequest("68_35", Format(R"({"key":%s})", key.c_str()), {.allowDuplicate = true});
    }

    if (OwnDemonMode()) {
        // The demon formation is set before any own-demon attack.
        formations_.CheckFormation(kGroup);
        for (const Json::Value& demon : demons) {
            if (!Alive(demon) || !IsOwnName(MemberOf(demon, "name"))) continue;
            Attack(demon);
            return;
        }
        // With no living demon of its own, a status reply is followed by a list look, and a list
        // reply summons or leaves.
        if (status) {
            LookAgain(false, kOwnDemonLookMs);
        } else if (SummonAllowed()) {
            Summon();
        } else {
            LeaveIfInside();
        }
        return;
    }
    for (const Json::Value& demon : demons) {
        if (!Alive(demon) || !Listed(MemberOf(demon, "name"))) continue;
        Attack(demon);
        return;
    }
    // Looks again with the same kind of request that brought this reply.
    LookAgain(status, kNoTargetAgainMs);
}

void DemonInvasion::EnterNow() {
    ActivityHost& host = context_.host;
    // Relies on LoginState's order, so any state from LoggedIn on allows marking the demon
    // activity as current.
    if (int(host.LoginState()) >= int(LoginState::LoggedIn)) host.SetCurrentActivity(kDemon);
}

void DemonInvasion::LeaveNow() {
    LeaveIfInside();
}

}  // namespace wz3
