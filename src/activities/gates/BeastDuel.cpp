/*
 * Runs the beast duel (module 96). Register binds the module handler and the timer job. Start asks
 * for the state with "96_1" once the server time is known, the setting is on and the configured
 * hour is reached; otherwise it re-arms the timer for kWaitMs. A state reply with "fightTime"
 * below 1 switches to the "jzxs" formation and fights after kFightDelayMs; any other state claims
 * each listed stage box. Each fight reply is logged and asks for the state again after
 * kStateAfterFightMs, so fighting repeats until "fightTime" reaches 1.
 */
#include "activities/gates/BeastDuel.h"

#include <ctime>

#include "activities/common/Reply.h"
#include "activities/common/TextFormat.h"
#include "activities/formation/Formations.h"
#include "gamedata/RewardText.h"
#include "protocol/Format.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/ModuleHandlerTable.h"
#include "session/SessionTables.h"
#include "session/SettingValue.h"
#include "session/TimerJobTable.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

constexpr int32_t kStateReply = 1;
constexpr int32_t kFightReply = 2;
constexpr int32_t kBoxReply = 3;

}  // namespace

BeastDuel::BeastDuel(ActivityContext context, Formations& formations)
    : context_(context), formations_(formations) {}

bool BeastDuel::Register(const SessionTables& tables) {
    bool ok = tables.Module(module::kBeastDuel, [this](const RECVSTRCT& m) { Handle(m); });
    // Using &= means the job is registered even when the module registration failed, and a failure
    // of either shows in the result.
    ok &= tables.Job(timer::kBeastDuel, [this](const std::string&) { Start(); });
    return ok;
}

void BeastDuel::Start() {
    ActivityHost& host = context_.host;
    const std::tm now = host.Server().ServerLocalTime();
    // A tm_year of -1 is taken as "no server time yet", and the timer waits.
    if (now.tm_year != -1 && SettingOn(host.Document(), "other", "Jzss") &&
        now.tm_hour >= SettingInt(host.Document(), "other", "Jzss_attime")) {
        host.SendRequest("96_1", "");
        return;
    }
    host.ArmTimer(timer::kBeastDuel, kWaitMs);
}

void BeastDuel::Handle(const RECVSTRCT& message) {
    // The reply is read once, before the dispatch on the action.
    const Reply reply = ReadReply(message);
    switch (message.action) {
        case kStateReply:
            return OnState(reply);
        case kFightReply:
            return OnFight(reply);
        case kBoxReply:
            return OnBox(reply);
        default:
            return;
    }
}

void BeastDuel::OnState(const Reply& reply) {
    ActivityHost& host = context_.host;
    if (AsInt(reply.Content("fightTime")) < 1) {
        // The formation switch is sent first, and the fight request is delayed behind it.
        formations_.CheckFormation("jzxs");
        host.SendRequest("96_2", "{}", {.delayMs = kFightDelayMs});
        return;
    }
    const Json::Value& boxes = reply.Content("stageRewads");
    // A non-array list becomes the null singleton, whose iteration yields nothing, so no box is
    // claimed.
    for (const Json::Value& box : boxes.isArray() ? boxes : Json::Value::nullSingleton())
        host.SendRequest("96_3", Format("%d", AsInt(box)), {.allowDuplicate = true});
}

void BeastDuel::OnFight(const Reply& reply) {
    RewardText& text = context_.rewards;
    // A "battleResult" name of "DEFENDER" counts as a loss; any other name, or none, is logged as
    // a win.
    const bool lost = TextOf(MemberOf(reply.Content("battleResult"), "name")) == "DEFENDER";
    const std::string costs = text.FormatCosts(reply.Content("costs"));
    const std::string heroes = text.FormatRewards(reply.Content("heroRewardResults"), true);
    const std::string hp = text.FormatRewards(reply.Content("hpRewardResults"), true);
    context_.host.AddLog(Format(lost ? "【决战凶兽】【挑战失败 花费:[%s] 得到:[%s][%s]】"
                                     : "【决战凶兽】【挑战胜利 花费:[%s] 得到:[%s][%s]】",
                                costs, heroes, hp));
    // Asking for the state again either fights once more or, once "fightTime" is at least 1,
    // claims the boxes.
    context_.host.SendRequest("96_1", "", {.delayMs = kStateAfterFightMs});
}

void BeastDuel::OnBox(const Reply& reply) {
    context_.host.AddLog(
        Format("【决战凶兽】【领取宝箱:%s】",
               context_.rewards.FormatRewards(reply.Content("rewardResults"), true)));
}

}  // namespace wz3
