#include "gamedata/ItemUse.h"

#include <cstdio>

#include "gamedata/ConfigQueries.h"
#include "gamedata/GameConfig.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"

namespace wz3 {

namespace {

// Item sections as the player data holds them.
constexpr int kItemsSection = 1;

// Sends `code` for `count` of the cached item with that id (the whole stack
// when count is -1 or above what it holds).
bool SendForItem(ActivityHost& host, const char* code, double itemId, int32_t count) {
    const Json::Value& items = host.PlayerSection(kItemsSection);
    if (!items.isArray()) return false;
    for (const Json::Value& item : items) {
        const Json::Value& id = query::Member(item, "id");
        if (!id.isNumeric() || id.asDouble() != itemId) continue;
        const int32_t amount = AsInt(query::Member(item, "amount"));
        const int32_t used = count == -1 || count > amount ? amount : count;
        char body[96];
        std::snprintf(body, sizeof body, "{\"amount\":%d,\"itemId\":%2.0f}", used, itemId);
        // Each use or sale is an action of its own: a second one queued
        // before the first is sent must not replace it.
        host.SendRequest(code, body, {.allowDuplicate = true});
        return true;
    }
    return false;
}

}  // namespace

bool UseItem(ActivityHost& host, double itemId, int32_t count) {
    return SendForItem(host, "12_7", itemId, count);
}

bool SellItem(ActivityHost& host, double itemId, int32_t count) {
    return SendForItem(host, "12_3", itemId, count);
}

bool UseItemByName(ActivityHost& host, const GameConfig& config, std::string_view name,
                   int32_t count) {
    const Json::Value& items = host.PlayerSection(kItemsSection);
    if (!items.isArray()) return false;
    for (const Json::Value& item : items) {
        if (config.ItemName(query::IdText(query::Member(item, "baseId"))) != name) continue;
        const Json::Value& id = query::Member(item, "id");
        return id.isNumeric() && UseItem(host, id.asDouble(), count);
    }
    return false;
}

}  // namespace wz3
