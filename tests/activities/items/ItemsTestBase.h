#pragma once

#include <string>

#include "activities/ActivityFixture.h"
#include "activities/items/ItemsGroup.h"
#include "protocol/Format.h"
#include "session/TimerJobTable.h"

namespace wz3::test {

// Items of the small game data by their fixed ids.
inline constexpr const char* kShenLu = "10011";     // 神露
inline constexpr const char* kYunJingShi = "10013";  // 云精石
inline constexpr const char* kZbsp = "10014";        // 装备碎片
inline constexpr const char* kHorn = "10008";        // 小号角
inline constexpr const char* kSword = "10202";       // 青铜剑, an equipment row

class ItemsTest : public ActivityTest {
  protected:
    ItemsGroup& Items() { return *session->FindActivity<ItemsGroup>(); }

    void AddItem(double id, const char* baseId, int amount, const char* type = "ITEM") {
        Json::Value item(Json::objectValue);
        item["id"] = id;
        item["baseId"] = baseId;
        item["amount"] = amount;
        item["type"] = type;
        Content()["items"].append(item);
    }
    int AmountOf(double id) {
        for (const Json::Value& item : Content()["items"])
            if (item["id"].asDouble() == id) return item["amount"].asInt();
        return 0;
    }
    // A sale or use reply: the stack's cost entry (what is left of it, or
    // gone) and silver gained.
    static std::string ItemReply(double id, const char* baseId, int spent, int left,
                                 int silver) {
        const char* change = left > 0 ? "UPDATE" : "REMOVE";
        return Format(
            R"({"code":0,"content":{"costs":[{"type":"ITEM","code":%s,"amount":%d,)"
            R"("contents":[{"type":{"name":"%s"},"id":%.0f,"amount":%d}]}],)"
            R"("rewards":[{"type":"CURRENCY","code":0,"amount":%d}]}})",
            baseId, spent, change, id, left, silver);
    }
    // Runs the pump for `ms` of stepped time.
    void Run(int64_t ms) {
        for (int64_t t = 0; t < ms; t += 10) {
            clock.Advance(10);
            session->PumpPass();
        }
    }
};

}  // namespace wz3::test
