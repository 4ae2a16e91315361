/*
 * Drives the corps' timed work. Register binds the module 34 message handler and three timer jobs:
 * donation, summon and cage end. Each job reads the account's settings document and sends its
 * requests through the host. Donate re-arms itself every 10 s until the day's donated total
 * reaches the wanted one, giving silver in multiples of 1000. SummonWhenDue re-arms every 10 s
 * while auto summon is on, and summons once the set hour has come, the account is idle and no
 * beast has started today. EndCage clears the cage state that the reply handlers build up.
 * Distribute, Members and Warehouse serve the page from the same document.
 */
#include "activities/corps/Corps.h"

#include <algorithm>
#include <ctime>

#include "activities/common/GameTime.h"
#include "activities/common/PlayerData.h"
#include "activities/common/TextFormat.h"
#include "activities/formation/Formations.h"
#include "gamedata/GameConfig.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/ModuleHandlerTable.h"
#include "session/SettingValue.h"
#include "session/TimerJobTable.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

// Settings group of the beast cage, read here for the summon hour, the beast, its star, the
// distribution lists and the cage formation.
constexpr const char* kGroup = "xsll";

}  // namespace

Corps::Corps(ActivityContext context, Formations& formations)
    : context_(context), formations_(formations) {}

bool Corps::Register(const SessionTables& tables) {
    // `&=` lets every registration run even after one fails, and Register returns false if any of
    // them failed.
    bool ok = tables.Module(module::kCorps, [this](const RECVSTRCT& m) { Handle(m); });
    ok &= tables.Job(timer::kCopperDonation, [this](const std::string&) { Donate(); });
    ok &= tables.Job(timer::kCorpsBoss, [this](const std::string&) { SummonWhenDue(); });
    ok &= tables.Job(timer::kBeastCageEnd, [this](const std::string&) { EndCage(); });
    return ok;
}

void Corps::Donate() {
    ActivityHost& host = context_.host;
    const Json::Value& document = host.Document();
    // Returning here, and when the wanted total is reached, leaves the job unarmed, so it stays
    // idle until something arms it again.
    if (!SettingOn(document, "other", "JX")) return;
    const int64_t wanted = SettingInt(document, "other", "JxCount");
    const int64_t given = SettingInt(document, "other", "JxCount_ed");
    // The day's donation is made: the day rollover arms the job again.
    if (given >= wanted) return;
    // Re-armed before the silver check, so an account short of silver still tries again 10 s
    // later.
    host.ArmTimer(timer::kCopperDonation, kDonationPeriodMs);
    const int64_t silver = AsInt64(FindPath(PlayerContent(host), {"wallet", "copper"}));
    if (silver < kDonationStep) return;
    // Rounds the rest down to whole steps but never gives less than one step. Example: wanted
    // 5000, given 1200, silver 8700 gives min(3800, 8700) = 3800, rounded down to 3000. With only
    // 400 left and 2000 silver, the rounding gives 0 and the max raises it to 1000.
    const int64_t amount =
        std::max(kDonationStep, std::min(wanted - given, silver) / kDonationStep * kDonationStep);
    host.SendRequest("34_18",
                     Format(R"({"amount":%lld,"type":{"name":"COPPER","ordinal":0}})",
                            static_cast<long long>(amount)));
}

bool Corps::SummonedToday() const {
    // Only the day of the month of the beast's start is compared with today's, both in server
    // local time. The result is false when the time is missing or cannot be converted.
    const Json::Value& time =
        FindPath(PlayerContent(context_.host), {"corps", "bossStartDate", "time"});
    if (!time.isNumeric()) return false;
    const ServerClock& server = context_.host.Server();
    const std::optional<std::tm> started = LocalTimeOfGameMs(server.clock(), time.asDouble());
    return started && started->tm_mday == server.ServerLocalTime().tm_mday;
}

void Corps::SummonWhenDue() {
    ActivityHost& host = context_.host;
    const Json::Value& document = host.Document();
    if (!SettingOn(document, kGroup, "auto")) return;
    host.ArmTimer(timer::kCorpsBoss, kSummonPeriodMs);
    const std::tm now = host.Server().ServerLocalTime();
    // Returns when the server time reads a year of -1, or the current hour is still before the
    // "attime" setting.
    if (now.tm_year == -1 || now.tm_hour < SettingInt(document, kGroup, "attime")) return;
    // Summons only while no other activity is running and no beast has started today.
    if (host.CurrentActivity() != ActivityKind::Idle || SummonedToday()) return;
    SummonBeast();
}

std::string Corps::ChosenModel() const {
    // The page keeps the beast's name; the game wants its model.
    const std::string chosen = SettingText(context_.host.Document(), kGroup, "select");
    // Looks up the "modelId" of the "corps.BossLimit" row whose "name" matches the setting. When
    // nothing is found, the setting is sent unchanged.
    const std::string model = context_.config.ConfigText("corps.BossLimit", chosen, "name",
                                                         "modelId");
    return model.empty() ? chosen : model;
}

int32_t Corps::ChosenStar() const {
    // "posStar" indexes the "starMap" of the last stored cage state ("34_30"). An array is indexed
    // directly, and an object by its n-th member name.
    const int32_t position = SettingInt(context_.host.Document(), kGroup, "posStar");
    const Json::Value& stars =
        FindPath(context_.host.Document(), {"data", "34_30", "content", "starMap"});
    if (position >= 0) {
        if (stars.isArray() && Json::ArrayIndex(position) < stars.size())
            return AsInt(stars[Json::ArrayIndex(position)]);
        if (stars.isObject()) {
            const Json::Value::Members names = stars.getMemberNames();
            if (size_t(position) < names.size()) return AsInt(stars[names[size_t(position)]]);
        }
    }
    // With no usable star map the position itself is turned into a star. Example: posStar 2 gives
    // star 3, and -1 gives 0.
    return position + 1;
}

void Corps::SummonBeast() {
    context_.host.SendRequest(
        "34_34", Format(R"({"modelId":%s,"star":%d})", JsonString(ChosenModel()), ChosenStar()));
}

void Corps::EndCage() {
    ActivityHost& host = context_.host;
    host.AddLog("【凶兽牢笼】【结束！】");
    // Drops any still-queued state, enter, attack and summon requests of the corps module, so
    // nothing of the cage loop fires after the end.
    for (int32_t action : {30, 31, 33, 34}) host.DropQueuedRequests(module::kCorps, action);
    cageRunning_ = false;
    // A null beast makes CageStatus return an empty string.
    cageBoss_ = Json::Value();
}

bool Corps::Distribute() {
    ActivityHost& host = context_.host;
    const Json::Value& items = Setting(host.Document(), kGroup, "ilist");
    const Json::Value& members = Setting(host.Document(), kGroup, "clist");
    // Both the "ilist" and "clist" settings must be non-empty arrays. Otherwise nothing is sent
    // and the page gets false.
    if (!items.isArray() || items.empty() || !members.isArray() || members.empty()) return false;
    Json::Value body(Json::objectValue);
    std::string text = "【分配:<";
    for (const Json::Value& item : items) {
        const Json::Value& article = MemberOf(item, "articleId");
        const int32_t quantity = AsInt(MemberOf(item, "quantity"));
        // The readable item names and quantities go only into the tag text. The body carries the
        // raw article ids.
        text += Format("%s(%d),", context_.config.ItemName(IdOf(article)), quantity);
        Json::Value entry(Json::objectValue);
        entry["articleId"] = article;
        entry["quantity"] = quantity;
        body["articles"].append(entry);
    }
    text += ">给<";
    for (const Json::Value& member : members) {
        text += TextOf(MemberOf(member, "name")) + ",";
        body["playerIds"].append(Json::Int64(NumberOf(MemberOf(member, "id"))));
    }
    text += ">】";
    // All articles and all player ids go in one request. The tag text comes back to
    // OnDistribution, which logs it after its result.
    host.SendRequest("34_17", JsonCompact(body), {.tag = text, .allowDuplicate = true});
    return true;
}

void Corps::SwitchToCageFormation() {
    // Switches to the formation saved under the cage's settings group.
    formations_.CheckFormation(kGroup);
}

Json::Value Corps::Members() const {
    const Json::Value& members = FindPath(context_.host.Document(), {"data", "34_20", "content"});
    // Returns a copy, or an empty array until a member list reply has been stored.
    return members.isArray() ? members : Json::Value(Json::arrayValue);
}

Json::Value Corps::Warehouse() const {
    const Json::Value& articles =
        FindPath(context_.host.Document(), {"data", "34_21", "content", "articles"});
    return articles.isArray() ? articles : Json::Value(Json::arrayValue);
}

}  // namespace wz3
