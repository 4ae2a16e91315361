#pragma once

#include <json/value.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wz3 {

// The six resources of the wooden-ox cards, by index: the id a card's
// "name" carries and the name the log and the page show.
struct OxResource {
    std::string_view id;
    std::string_view name;
};
inline constexpr std::array<OxResource, 6> kOxResources = {{{"FORAGE", "兵粮"},
                                                            {"HORSES", "马匹"},
                                                            {"WOOD", "木材"},
                                                            {"WEAPONS", "兵器"},
                                                            {"ARMOR", "盔甲"},
                                                            {"DRUGS", "药物"}}};

// The resource ids of a hand's cards ("name" of each), in order.
std::vector<std::string> OxHand(const Json::Value& cards);

// The display names of a hand, each followed by "," with the last one
// removed; a card of an unknown resource adds nothing.
std::string OxCardNames(const Json::Value& cards);

// The card to give away, by 0-based position, or nothing. For each wanted
// resource (indices into kOxResources, in `wanted` order; others skipped)
// that shows on at least `least` cards, the resource on the fewest cards is
// looked for among the unwanted ones first and then among all others but the
// wanted one (the first met on a tie); its first card is given away when it
// shows on a single card. A pair is never broken up.
std::optional<int> OxCardToExchange(const std::vector<std::string>& hand,
                                    const Json::Value& wanted, int least);

}  // namespace wz3
