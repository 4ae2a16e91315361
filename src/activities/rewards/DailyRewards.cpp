/*
 * Wires many module handlers and timer jobs. The settings of group "other" switch them on and off.
 * Each job first re-arms its own timer, then queues the requests its settings allow. The replies
 * come back through the handlers, which log rewards, write player fields or chain more requests.
 * The gift pack and mail flows loop through both sides. CollectGift draws one gift, the draw's
 * reply asks for the list, and the list reply arms CollectGift again. The mail list reply either
 * reads and draws each mail or deletes the drawn ones, depending on its request tag.
 */
#include "activities/rewards/DailyRewards.h"

#include "activities/common/Reply.h"
#include "activities/common/TextFormat.h"
#include "gamedata/RewardText.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/ModuleHandlerTable.h"
#include "session/PlayerFields.h"
#include "session/SessionEvents.h"
#include "session/SessionHooks.h"
#include "session/SettingValue.h"
#include "session/TimerJobTable.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

constexpr const char* kGroup = "other";
constexpr const char* kRemoveTag = "remove";
constexpr const char* kPackArticle = "10202";

}  // namespace

DailyRewards::DailyRewards(ActivityContext context)
    : context_(context), events_(context), mounts_(context) {}

bool DailyRewards::Register(const SessionTables& tables) {
    // Turns a member function into a module callback that holds this. The object must outlive the
    // tables it registers with.
    auto handler = [this](void (DailyRewards::*handle)(const RECVSTRCT&)) {
        return [this, handle](const RECVSTRCT& m) { (this->*handle)(m); };
    };
    // With &= every registration is still tried after one fails. The result is true only if all of
    // them succeed.
    bool ok = tables.Module(module::kMoneyTree, handler(&DailyRewards::HandleMoneyTree));
    ok &= tables.Module(module::kGiftPacks, handler(&DailyRewards::HandleGifts));
    ok &= tables.Module(module::kMail, handler(&DailyRewards::HandleMail));
    ok &= tables.Module(module::kSignIn, handler(&DailyRewards::HandleSignIn));
    ok &= tables.Module(module::kVipWelfare, handler(&DailyRewards::HandleVip));
    ok &= tables.Module(module::kShop, handler(&DailyRewards::HandleShop));
    ok &= tables.Module(module::kDragonPearl, handler(&DailyRewards::HandleDragonBall));
    ok &= tables.Module(module::kMissedRewards, handler(&DailyRewards::HandleMissedRewards));
    ok &= tables.Module(module::kMounts, [this](const RECVSTRCT& m) { mounts_.Handle(m); });
    ok &= tables.Module(module::kEvents, [this](const RECVSTRCT& m) { events_.Handle(m); });

    auto job = [this](void (DailyRewards::*run)()) {
        return [this, run](const std::string&) { (this->*run)(); };
    };
    ok &= tables.Job(timer::kDailyRewards, job(&DailyRewards::CollectHourly));
    ok &= tables.Job(timer::kMoneyTreeDew, job(&DailyRewards::CollectDew));
    ok &= tables.Job(timer::kCopperExchange, job(&DailyRewards::ShakeForSilver));
    ok &= tables.Job(timer::kJadeExchange, job(&DailyRewards::ShakeForJade));
    ok &= tables.Job(timer::kGiftCollection, job(&DailyRewards::CollectGift));
    ok &= tables.Job(timer::kStaminaPurchase, job(&DailyRewards::BuyFireworks));
    ok &= tables.Job(timer::kLuckyDraw, [this](const std::string&) { events_.LuckyHouseJob(); });

    // The treasure bowl is collected once a day, after the day's jobs.
    tables.Hooks().Subscribe<DayJobsArmed>([this] {
        if (On("Zbp")) context_.host.SendRequest("11_13", "", {.delayMs = kTreasureBowlDelayMs});
    });
    // A session reset clears the mount training state.
    tables.Hooks().Subscribe<SessionReset>([this] { mounts_.Reset(); });
    return ok;
}

// Both helpers read settings from group "other" in the account document.
bool DailyRewards::On(const char* key) const {
    return SettingOn(context_.host.Document(), kGroup, key);
}

int32_t DailyRewards::Number(const char* key) const {
    return SettingInt(context_.host.Document(), kGroup, key);
}

void DailyRewards::CollectHourly() {
    ActivityHost& host = context_.host;
    // The timer is re-armed first, so the next hour runs whatever the settings are.
    host.ArmTimer(timer::kDailyRewards, kHourlyPeriodMs);
    // A running delay spaces the requests a second apart.
    int64_t delay = kHourlyFirstDelayMs;
    // next() adds a step before it returns. Without "Report" the mail goes at 5000 ms and the free
    // reward at 6000 ms. With "Report", sign-in goes at 5000 ms and the mail at 6000 ms.
    auto next = [&delay] { return delay += kHourlyStepMs; };
    if (On("Report")) {
        delay = kSignInDelayMs;
        host.SendRequest("18_2", "", {.delayMs = delay});
    }
    const Json::Value& items = host.PlayerSection(section::kItems);
    // If the item list is not an array, it counts as 0 held. Mail is opened only while the held
    // count is below the bag limit.
    const int64_t held = items.isArray() ? int64_t(items.size()) : 0;
    if (On("OpenMail") && held < AsInt64(host.PlayerSection(section::kPackLimit)))
        host.SendRequest("17_1", "", {.delayMs = next()});
    if (On("FreeReward")) host.SendRequest("56_1", "", {.delayMs = next()});
    if (On("ylwq")) host.SendRequest("39_35", R"({"activityId":9065})", {.delayMs = next()});
    if (On("VipReward")) host.SendRequest("24_5", "", {.delayMs = next()});
    // Only one request is sent, even when both settings are on.
    if (On("DiaoYu") || On("getGift")) host.SendRequest("39_1", "", {.delayMs = next()});
}

void DailyRewards::CollectDew() {
    context_.host.ArmTimer(timer::kMoneyTreeDew, kDewPeriodMs);
    if (On("ShenLu")) context_.host.SendRequest("11_29", "", {.delayMs = kDewDelayMs});
}

void DailyRewards::ShakeForSilver() {
    ActivityHost& host = context_.host;
    host.ArmTimer(timer::kCopperExchange, kShakePeriodMs);
    // A shake is sent only while the recorded count is below the limit setting. For example, a
    // count of 4 with a limit of 5 shakes once more. OnShake raises the count when the reply comes
    // back.
    if (On("YaoCopper") && AsInt(host.PlayerField(field::kCopperExchanges)) < Number("YaoCount"))
        host.SendRequest("11_1", "", {.delayMs = kCopperShakeDelayMs});
}

void DailyRewards::ShakeForJade() {
    ActivityHost& host = context_.host;
    host.ArmTimer(timer::kJadeExchange, kShakePeriodMs);
    if (On("YaoJade") && AsInt(host.PlayerField(field::kJadeExchanges)) < Number("YaoCount2"))
        host.SendRequest("11_2", "", {.delayMs = kJadeShakeDelayMs});
}

void DailyRewards::CollectGift() {
    ActivityHost& host = context_.host;
    // While the switch is off, the job checks again every 5 s, so turning it on takes effect soon.
    if (!On("GetGift")) {
        host.ArmTimer(timer::kGiftCollection, kGiftsOffPeriodMs);
        return;
    }
    const Json::Value& gifts = host.PlayerField(field::kGlobalGifts);
    if (gifts.isArray()) {
        for (const Json::Value& gift : gifts) {
            // A gift needs both flags on. The request tag carries the gift's description name, or
            // its plain name if that is null, and HandleGifts logs it from the tag.
            if (!IsOn(MemberOf(gift, "canDraw")) || !IsOn(MemberOf(gift, "canShow"))) continue;
            // The draw's reply asks for the list again, which arms this job.
            const Json::Value& name = MemberOf(MemberOf(gift, "description"), "name");
            host.SendRequest("16_2", "{\"giftId\":" + JsonString(IdOf(MemberOf(gift, "id"))) + "}",
                             {.tag = TextOf(name.isNull() ? MemberOf(gift, "name") : name)});
            return;
        }
    }
    // No gift can be drawn. The list is asked for again in 10 minutes, and the job is armed 6
    // hours ahead; the list reply arms it again 1 s after it arrives.
    host.SendRequest("16_1", "", {.delayMs = kGiftListAfterNoneMs});
    host.ArmTimer(timer::kGiftCollection, kGiftsAgainAfterNoneMs);
}

void DailyRewards::BuyFireworks() {
    ActivityHost& host = context_.host;
    host.ArmTimer(timer::kStaminaPurchase, kShopPeriodMs);
    // Needs both switches and at least 200 gift vouchers.
    if (!On("buyTNLH") || !On("buyTNLH_day") ||
        AsInt64(host.PlayerField(field::kGiftVouchers)) < kCouponsForFireworks)
        return;
    // The daily flag is cleared before sending. Later runs of this 10 s job then skip the purchase
    // until the flag is true again.
    MakePath(host.Document(), {"set", kGroup, "buyTNLH_day"}) = false;
    host.SendRequest("25_2", R"({"amount":2,"id":"10012"})");
}

void DailyRewards::RemoveReadMail() {
    // The tag makes OnMailList delete the drawn mails instead of reading and drawing them.
    context_.host.SendRequest("17_1", "", {.tag = kRemoveTag});
}

void DailyRewards::HandleMoneyTree(const RECVSTRCT& message) {
    const Reply reply = ReadReply(message);
    RewardText& rewards = context_.rewards;
    // Actions 1 and 2 are the silver and jade shakes, 29 is the god dew and 13 is the treasure
    // bowl.
    switch (message.action) {
        case 1:
            OnShake(message, "【摇钱树】【摇钱%d/%d 花费:%s 得到:%s】", field::kCopperExchanges,
                    "YaoCount", timer::kCopperExchange);
            break;
        case 2:
            OnShake(message, "【摇钱树】【摇玉%d/%d 石花费:%s 得到:%s】", field::kJadeExchanges,
                    "YaoCount2", timer::kJadeExchange);
            break;
        case 29:
            context_.host.AddLog(Format("【领取神露 得到:%s】",
                                        rewards.FormatRewards(reply.Content("rewardResults"), true)));
            break;
        case 13:
            context_.host.AddLog(Format("【自动领取聚宝盆】【得到:%s】",
                                        rewards.FormatRewards(reply.Content("rewardResult"), true)));
            break;
        default:
            break;
    }
}

void DailyRewards::OnShake(const RECVSTRCT& message, const char* format, int countField,
                           const char* limitKey, int32_t timerId) {
    ActivityHost& host = context_.host;
    const Reply reply = ReadReply(message);
    // A refused shake (negative code) logs nothing and leaves the count alone, but the timer is
    // still re-armed below.
    if (reply.code >= 0) {
        // The server counts the shakes; its count wins when the reply has it.
        const Json::Value& counted =
            MemberOf(reply.Content("exchange"), countField == field::kCopperExchanges
                                                    ? "copperCount"
                                                    : "jadeCount");
        // Without a server count, the local count goes up by one, for example from 3 to 4.
        host.SetPlayerField(countField, counted.isNull()
                                            ? Json::Value(AsInt(host.PlayerField(countField)) + 1)
                                            : counted);
        const Json::Value& both = reply.Content("costAndReward");
        const std::string costs = context_.rewards.FormatCosts(MemberOf(both, "costs"));
        const std::string gains = context_.rewards.FormatRewards(MemberOf(both, "rewards"), true);
        host.AddLog(Format(format, AsInt(host.PlayerField(countField)), Number(limitKey),
                           costs.c_str(), gains.c_str()));
    }
    host.ArmTimer(timerId, kShakePeriodMs);
}

void DailyRewards::HandleGifts(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    const Reply reply = ReadReply(message);
    switch (message.action) {
        case 1: {
            const Json::Value& globals = reply.Content("globals");
            // The list is stored as "globals" if present, otherwise as the whole content.
            // CollectGift runs a second later against this fresh list.
            host.SetPlayerField(field::kGlobalGifts, globals.isNull() ? reply.Content() : globals);
            host.ArmTimer(timer::kGiftCollection, kGiftsAfterListMs);
            break;
        }
        case 2:
            if (reply.code >= 0)
                host.AddLog(Format("【领取礼包:%s 得到:%s】", message.requestTag,
                                   context_.rewards.FormatRewards(reply.Content(), true)));
            // Also after a refused draw: the list's reply sets the gift
            // collection going again.
            host.SendRequest("16_1", "", {.delayMs = kGiftListAfterDrawMs});
            break;
        case -1: {
            // This is an announcement. A single gift is wrapped into an array so the loop covers
            // both shapes, and at most one list request is sent.
            Json::Value announced = reply.Content();
            if (!announced.isArray()) {
                Json::Value one(Json::arrayValue);
                one.append(announced);
                announced.swap(one);
            }
            for (const Json::Value& gift : announced) {
                if (IsOn(MemberOf(gift, "canShow"))) {
                    host.SendRequest("16_1", "");
                    break;
                }
            }
            break;
        }
        default:
            break;
    }
}

void DailyRewards::HandleMail(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    const Reply reply = ReadReply(message);
    switch (message.action) {
        case 1:
            OnMailList(message);
            break;
        case 4:
            if (reply.code >= 0)
                host.AddLog(Format("【收取邮件附件得到:%s】",
                                   context_.rewards.FormatRewards(reply.Content(), true)));
            break;
        case 7:
            host.AddLog(reply.code >= 0 && reply.Content().isBool() && reply.Content().asBool()
                            ? "【一键删除邮件完成！】"
                            : "【一键删除邮件失败！】 ");
            break;
        default:
            break;
    }
}

void DailyRewards::OnMailList(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    const Reply reply = ReadReply(message);
    const Json::Value& mails = reply.Content("receives");
    if (!mails.isArray()) return;
    // For deletion, the ids of mails whose attachments are drawn go into one "17_7" request. No
    // request is sent if there are none.
    if (message.requestTag == kRemoveTag) {
        Json::Value request(Json::objectValue);
        Json::Value& targets = request["targets"] = Json::Value(Json::arrayValue);
        for (const Json::Value& mail : mails)
            if (IsOn(MemberOf(mail, "drawed"))) targets.append(MemberOf(mail, "id"));
        if (!targets.empty()) host.SendRequest("17_7", JsonCompact(request));
        return;
    }
    // Each unread mail is read, and each mail with attachments still there is drawn. The same
    // codes repeat with different bodies, which is why duplicates are allowed.
    for (const Json::Value& mail : mails) {
        Json::Value request(Json::objectValue);
        request["mailId"] = MemberOf(mail, "id");
        request["target"] = MemberOf(MemberOf(mail, "groupTarget"), "target");
        // Each mail's requests stay beside those of the other mails.
        if (!IsOn(MemberOf(mail, "readed")))
            host.SendRequest("17_6", JsonCompact(request), {.allowDuplicate = true});
        if (!IsOn(MemberOf(mail, "drawed")))
            host.SendRequest("17_4", JsonCompact(request), {.allowDuplicate = true});
    }
}

void DailyRewards::HandleSignIn(const RECVSTRCT& message) {
    const Reply reply = ReadReply(message);
    // The success log needs a code in the reply as well as a code that is not negative.
    if (message.action == 2 && reply.HasCode() && reply.code >= 0)
        context_.host.AddLog("【签到成功】");
}

void DailyRewards::HandleVip(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    const Reply reply = ReadReply(message);
    if (message.action == 5 && reply.code >= 0) {
        host.AddLog(Format("【领取VIP福利:%s】",
                           context_.rewards.FormatRewards(reply.Content(), true)));
    } else if (message.action == 6) {
        // The reply is stored whatever its code.
        MakePath(host.Document(), {"data", "24_6"}) = reply.json;
        // The status block redraws only for the account the window shows.
        if (reply.code >= 0) host.UpdateStatus(field::kVip);
    }
}

void DailyRewards::HandleShop(const RECVSTRCT& message) {
    const Reply reply = ReadReply(message);
    if (reply.code < 0) return;
    // The day's bag expansion is bought with "25_2" too: its reply is named
    // by what was asked for, not logged as fireworks.
    const bool pack = message.action == 6 ||
                      (message.action == 2 && TextOf(MemberOf(ParseJson(message.requestBody), "id")) ==
                                                  kPackArticle);
    if (message.action != 2 && message.action != 6) return;
    const char* title =
        pack ? "【自动花费荣誉购买两个扩充背包道具】" : "【自动使用礼券购买两个天门礼花】";
    const std::string costs = context_.rewards.FormatCosts(reply.Content("costResults"));
    const std::string gains = context_.rewards.FormatRewards(reply.Content("rewardResults"), true);
    context_.host.AddLog(Format("%s【花费:%s 得到:%s】", title, costs.c_str(), gains.c_str()));
}

void DailyRewards::HandleDragonBall(const RECVSTRCT& message) {
    if (message.action == 2 && ReadReply(message).code >= 0)
        context_.host.AddLog("【点亮龙珠成功！】");
}

void DailyRewards::HandleMissedRewards(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    const Reply reply = ReadReply(message);
    // Every name whose count is at least 1 goes into one "56_2" request. For example,
    // {"a":2,"b":0} sends ["a"].
    if (message.action == 1) {
        const Json::Value& counts = reply.Content();
        if (!counts.isObject()) return;
        Json::Value names(Json::arrayValue);
        for (const std::string& name : counts.getMemberNames())
            if (AsInt(counts[name]) >= 1) names.append(name);
        if (!names.empty())
            host.SendRequest("56_2", JsonCompact(names), {.allowDuplicate = true});
    } else if (message.action == 2 && reply.code >= 0) {
        host.AddLog(Format("【一键找回奖励:%s】",
                           context_.rewards.FormatRewards(reply.Content(), true)));
    }
}

}  // namespace wz3
