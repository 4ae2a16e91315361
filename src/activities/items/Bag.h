#pragma once

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <string>

#include "activities/common/ActivityContext.h"
#include "session/SessionRecords.h"

namespace wz3 {

// One of the goods the bag is kept from filling with: the settings key of its
// switch ("autoSell".<key>, the keep count under <key>"_count") and its item
// name.
struct SoldGood {
    const char* key;
    const char* name;
};
inline constexpr SoldGood kSoldGoods[] = {
    {"sl", "神露"}, {"wssp", "无双碎片"}, {"rjs", "云精石"}, {"zbsp", "装备碎片"}};

// The bag (game module 12): using and selling items by hand, the automatic
// use of the items listed in "item"."autolist" (timer 39), and the selling of
// the four common goods down to their keep counts ("autoSell", timer 68).
class Bag final {
  public:
    static constexpr int64_t kUsedAgainMs = 10000;
    static constexpr int64_t kNothingToUseMs = 30000;
    static constexpr int64_t kSoldAgainMs = 3000;
    static constexpr int64_t kNothingToSellMs = 5000;

    // `equipSpareWeapons` runs after every use or sale that went through.
    Bag(ActivityContext context, std::function<void()> equipSpareWeapons);

    // Timer 39: uses the first cached item whose base id is listed, whole.
    void AutoUse();
    // Timer 68: sells one of the goods above its keep count.
    void AutoSell();
    // Module 12: the sale (3) and use (7) replies.
    void Handle(const RECVSTRCT& message);

  private:
    void OnReply(const RECVSTRCT& message, const char* verb, const char* failure);
    // A failed use takes the item's base id off the automatic-use list.
    void ForgetAutoUse(const std::string& requestBody);

    ActivityContext context_;
    std::function<void()> equipSpareWeapons_;
};

// Whether a settings list of config ids ("item"."autolist", "baowu"."list")
// holds `id`, ids compared as text (10011 and "10011" are the same id).
bool ListsId(const Json::Value& list, const Json::Value& id);
// The item name of a cached item.
std::string ItemNameOf(const GameConfig& config, const Json::Value& item);

}  // namespace wz3
