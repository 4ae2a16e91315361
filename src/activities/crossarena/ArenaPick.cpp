/*
 * Picks the next contest opponent from the free-fighter list. The list is scanned once per group,
 * in group order, keeping the strongest open entry above the account's power and the strongest
 * open entry at or below it, and returns from the first group where either exists.
 */
#include "activities/crossarena/ArenaPick.h"

#include "protocol/Json.h"
#include "session/SettingValue.h"

namespace wz3 {

namespace {

constexpr int32_t kGroups = 5;

int64_t Power(const Json::Value& entry) {
    return AsInt64(MemberOf(entry, "fighter"));
}

bool Open(const Json::Value& entry, int32_t group) {
    // An entry is open when it is free, not yet beaten ("ko") and belongs to the group.
    return SettingOn(MemberOf(entry, "free")) && !SettingOn(MemberOf(entry, "ko")) &&
           AsInt(MemberOf(entry, "index")) == group;
}

}  // namespace

std::optional<ArenaPick> PickArenaOpponent(const Json::Value& freeFighters, int64_t ownPower,
                                           bool preferStronger, bool backwards) {
    if (!freeFighters.isArray()) return std::nullopt;
    for (int32_t step = 0; step < kGroups; ++step) {
        // Example: backwards, step 0 gives group 5 and step 4 gives group 1; forwards gives 1 to
        // 5.
        const int32_t group = backwards ? kGroups - step : step + 1;
        const Json::Value* stronger = nullptr;
        const Json::Value* weaker = nullptr;
        for (const Json::Value& entry : freeFighters) {
            if (!Open(entry, group)) continue;
            const int64_t power = Power(entry);
            if (power > ownPower) {
                if (!stronger || power > Power(*stronger)) stronger = &entry;
            } else if (power > 0 && (!weaker || power > Power(*weaker))) {
                weaker = &entry;
            }
        }
        const Json::Value* chosen = preferStronger ? (stronger ? stronger : weaker)
                                                   : (weaker ? weaker : stronger);
        if (chosen) return ArenaPick{*chosen, group};
    }
    return std::nullopt;
}

}  // namespace wz3
