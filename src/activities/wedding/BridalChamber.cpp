// The bridal chamber brawl (module 47): entry, the bout's result, the bout's
// end by the clock and the day's count of won bouts.

#include <set>
#include <string>

#include "activities/common/Reply.h"
#include "activities/formation/Formations.h"
#include "activities/wedding/WeddingEvents.h"
#include "protocol/Format.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/PlayerFields.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

// Activity kind compared against CurrentActivity before the chain is moved on.
constexpr ActivityKind kBrawl = ActivityKind::BridalChamber;

// Action 1 is the entry reply and action −3 a pushed bout result; HandleBrawl ignores all other
// actions.
constexpr int32_t kEntryReply = 1;
constexpr int32_t kBoutResultPush = -3;

// True when any entry of `side` has exactly `name`; a non-array side gives false.
bool Lists(const Json::Value& side, const std::string& name) {
    if (!side.isArray()) return false;
    for (const Json::Value& player : side)
        if (TextOf(MemberOf(player, "name")) == name) return true;
    return false;
}

}  // namespace

void WeddingEvents::HandleBrawl(const RECVSTRCT& message) {
    if (message.action == kEntryReply) return OnBrawlEntry(ReadReply(message));
    if (message.action == kBoutResultPush) return OnBoutResult(ReadReply(message));
}

void WeddingEvents::OnBrawlEntry(const Reply& reply) {
    ActivityHost& host = context_.host;
    // The drill stopped for the entry starts again either way.
    host.SendRequest("46_1", "");
    if (reply.code < 0) {
        host.AddLog(Format("【进入大闹洞房出错(code:%d)】", reply.code));
        // On an entry error, the chain moves to the next event only if the brawl is still current.
        if (host.CurrentActivity() == kBrawl) host.SetCurrentActivity(Next(kBrawl));
        return;
    }
    host.AddLog("【进入大闹洞房！】");
    host.SendRequest("47_2", "0", {.allowDuplicate = true});
    formations_.CheckFormation("dndf");
}

void WeddingEvents::OnBoutResult(const Reply& reply) {
    ActivityHost& host = context_.host;
    const Json::Value& body = reply.json;
    const std::string own = TextOf(host.PlayerField(field::kName));
    const Json::Value& attacks = FindPath(body, {"report", "attacks"});
    // The player's side is the attack list when it names the player, and the defend list
    // otherwise.
    const Json::Value& side = Lists(attacks, own) ? attacks : FindPath(body, {"report", "defends"});
    // Example: the player is listed under defends and the winner's name is found there too, so the
    // bout counts as won.
    const bool won = Lists(side, TextOf(FindPath(body, {"winner", "name"})));
    if (won) {
        host.AddLog("【本轮大闹洞房结束,胜利】");
        // The daily won-bout count lives in the account document under "set"."dndf"."enterCount".
        Json::Value& count = MakePath(host.Document(), {"set", "dndf", "enterCount"});
        count = AsInt(count) + 1;
    } else {
        host.AddLog("【本轮大闹洞房结束,失败】");
    }
    // Both outcomes go on to CheckBrawlWindow.
    CheckBrawlWindow();
}

void WeddingEvents::BoutEnded() {
    // An end by the clock is acted on only while the brawl is current.
    if (context_.host.CurrentActivity() != kBrawl) return;
    context_.host.AddLog("【本轮大闹洞房结束!】");
    CheckBrawlWindow();
}

void WeddingEvents::ResetBrawlCount() {
    MakePath(context_.host.Document(), {"set", "dndf", "enterCount"}) = 0;
}

}  // namespace wz3
