/*
 * Automates item use and sale in the bag and reports the results. AutoUse and AutoSell each send
 * at most one request per tick, based on the cached items section. Each re-arms its own timer
 * sooner after sending than when nothing qualified. Replies come back through Handle to OnReply,
 * which logs costs and gains and then runs the spare-weapon callback. A failed use takes the
 * item's base id off the automatic-use list, so later ticks do not pick it again.
 */
#include "activities/items/Bag.h"

#include "activities/common/PlayerData.h"
#include "activities/common/Reply.h"
#include "activities/common/TextFormat.h"
#include "gamedata/GameConfig.h"
#include "gamedata/ItemUse.h"
#include "gamedata/RewardText.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/PlayerFields.h"
#include "session/SettingValue.h"
#include "session/TimerJobTable.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

// Module-12 reply actions that Handle recognizes; any other action is ignored.
constexpr int32_t kSell = 3;
constexpr int32_t kUse = 7;

}  // namespace

bool ListsId(const Json::Value& list, const Json::Value& id) {
    const std::string text = IdOf(id);
    // A non-array list or an id with empty text yields false.
    if (!list.isArray() || text.empty()) return false;
    for (const Json::Value& entry : list)
        if (IdOf(entry) == text) return true;
    return false;
}

std::string ItemNameOf(const GameConfig& config, const Json::Value& item) {
    return config.ItemName(IdOf(MemberOf(item, "baseId")));
}

Bag::Bag(ActivityContext context, std::function<void()> equipSpareWeapons)
    : context_(context), equipSpareWeapons_(std::move(equipSpareWeapons)) {}

void Bag::AutoUse() {
    ActivityHost& host = context_.host;
    const Json::Value& list = Setting(host.Document(), "item", "autolist");
    const Json::Value& items = host.PlayerSection(section::kItems);
    if (list.isArray() && !list.empty() && items.isArray()) {
        for (const Json::Value& item : items) {
            // Items whose base id is not listed are passed over; when UseItem reports nothing
            // sent, the loop tries the next item.
            if (!ListsId(list, MemberOf(item, "baseId"))) continue;
            const Json::Value& id = MemberOf(item, "id");
            if (id.isNumeric() && UseItem(host, id.asDouble(), -1)) {
                host.ArmTimer(timer::kItemUse, kUsedAgainMs);
                return;
            }
        }
    }
    host.ArmTimer(timer::kItemUse, kNothingToUseMs);
}

void Bag::AutoSell() {
    ActivityHost& host = context_.host;
    const Json::Value& document = host.Document();
    const Json::Value& items = host.PlayerSection(section::kItems);
    if (items.isArray()) {
        for (const Json::Value& item : items) {
            const std::string name = ItemNameOf(context_.config, item);
            for (const SoldGood& good : kSoldGoods) {
                // Each item name is checked against the four goods, and only goods whose switch is
                // on count.
                if (name != good.name || !SettingOn(document, "autoSell", good.key)) continue;
                const int32_t keep =
                    SettingInt(document, "autoSell", std::string(good.key) + "_count");
                const int32_t amount = AsInt(MemberOf(item, "amount"));
                const Json::Value& id = MemberOf(item, "id");
                // Sells down to the keep count: 250 held with a keep of 100 sells 150; at or below
                // the keep count the good is skipped.
                if (amount <= keep || !id.isNumeric()) continue;
                SellItem(host, id.asDouble(), amount - keep);
                // One sale per tick; the next tick runs 3 s later against the items cached by
                // then.
                host.ArmTimer(timer::kAutoSell, kSoldAgainMs);
                return;
            }
        }
    }
    host.ArmTimer(timer::kAutoSell, kNothingToSellMs);
}

void Bag::Handle(const RECVSTRCT& message) {
    // Both checks run, but a message matches at most one action.
    if (message.action == kSell) OnReply(message, "【出售", "【出售物品失败!】");
    if (message.action == kUse) OnReply(message, "【使用", "【使用物品失败!】");
}

void Bag::OnReply(const RECVSTRCT& message, const char* verb, const char* failure) {
    ActivityHost& host = context_.host;
    const Reply reply = ReadReply(message);
    if (reply.code < 0) {
        host.AddLog(failure);
        // Only a failed use edits the list; the item id is taken from the request body that was
        // sent.
        if (message.action == kUse) ForgetAutoUse(message.requestBody);
        return;
    }
    const std::string costs = context_.rewards.FormatCosts(reply.Content("costs"));
    const std::string rewards = context_.rewards.FormatRewards(reply.Content("rewards"), true);
    host.AddLog(verb + costs + "】【得到:" + rewards + "】");
    // Runs after each successful use or sale, never after a failure.
    if (equipSpareWeapons_) equipSpareWeapons_();
}

void Bag::ForgetAutoUse(const std::string& requestBody) {
    ActivityHost& host = context_.host;
    const Json::Value body = ParseJson(requestBody);
    const Json::Value& itemId = MemberOf(body, "itemId");
    const Json::Value& items = host.PlayerSection(section::kItems);
    if (!Setting(host.Document(), "item", "autolist").isArray() || !items.isArray() ||
        !itemId.isNumeric())
        return;
    for (const Json::Value& item : items) {
        const Json::Value& id = MemberOf(item, "id");
        // The cached item with the request's id supplies the base id, since the list holds base
        // ids.
        if (!id.isNumeric() || id.asDouble() != itemId.asDouble()) continue;
        Json::Value& list = MakePath(host.Document(), {"set", "item", "autolist"});
        const std::string baseId = IdOf(MemberOf(item, "baseId"));
        // Every list entry with that base id text is removed.
        RemoveElements(list, [&](const Json::Value& entry) { return IdOf(entry) == baseId; });
        return;
    }
}

}  // namespace wz3
