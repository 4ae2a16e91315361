#include "activities/dragonhall/LadderPick.h"

#include <algorithm>

#include "protocol/Json.h"
#include "session/SettingValue.h"

namespace wz3 {

namespace {

constexpr int64_t kFirstFour = 3;

int64_t OwnSlot(const Json::Value& list) {
    const int32_t reference = AsInt(MemberOf(list[list.size() - 1], "number"));
    int64_t slot = 0;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        if (AsInt(MemberOf(list[i], "number")) > reference) break;
        slot = i;
    }
    return slot;
}

}  // namespace

std::optional<Json::ArrayIndex> PickLadderIndex(const Json::Value& list, int32_t pos) {
    if (!list.isArray() || list.empty()) return std::nullopt;
    const int64_t last = int64_t(list.size()) - 1;
    int64_t index = 0;
    if (pos == 5) {
        index = last - 1;
    } else if (pos == 4) {
        index = 0;
    } else {
        index = OwnSlot(list);
        if (pos == 3) index += 1;
        if (pos == 1) index -= 1;
        if (pos == 0) index -= 2;
        index = std::clamp<int64_t>(index, 0, kFirstFour);
    }
    // A short list has fewer entries than the rule counts on.
    return Json::ArrayIndex(std::clamp<int64_t>(index, 0, last));
}

}  // namespace wz3
