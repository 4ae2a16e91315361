/*
 * Chooses which wooden-ox card to trade away. OxHand turns the cards' JSON into resource ids,
 * GroupHand folds those into per-resource groups, and WantedIds maps wanted indices to ids.
 * OxCardToExchange then uses Fewest to pick a lone card of some resource other than the wanted
 * one, trying unwanted resources first.
 */
#include "activities/troops/OxCards.h"

#include <algorithm>

#include "protocol/Json.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

// The cards of one resource in a hand: where the first one lies and how many.
struct OxGroup {
    std::string id;
    int pos = 0;
    int count = 0;
};

std::vector<OxGroup> GroupHand(const std::vector<std::string>& hand) {
    std::vector<OxGroup> groups;
    // Groups follow the order of first appearance. For [WOOD, ARMOR, WOOD] the result is WOOD at
    // position 0 with 2 cards, then ARMOR at position 1 with 1 card.
    for (size_t pos = 0; pos < hand.size(); ++pos) {
        auto found = std::find_if(groups.begin(), groups.end(),
                                  [&](const OxGroup& g) { return g.id == hand[pos]; });
        if (found == groups.end()) {
            groups.push_back({hand[pos], int(pos), 1});
        } else {
            ++found->count;
        }
    }
    return groups;
}

// The wanted entries that name a resource, as resource ids, in list order.
std::vector<std::string> WantedIds(const Json::Value& wanted) {
    std::vector<std::string> ids;
    if (!wanted.isArray()) return ids;
    for (const Json::Value& entry : wanted) {
        // Non-numeric entries and indices outside 0 to 5, such as -1 or 6, are skipped.
        if (!entry.isNumeric()) continue;
        const int index = AsInt(entry);
        if (index >= 0 && size_t(index) < kOxResources.size())
            ids.emplace_back(kOxResources[size_t(index)].id);
    }
    return ids;
}

// The group on the fewest cards among those `eligible` lets through, the
// first on a tie; null when none is.
template <typename Eligible>
const OxGroup* Fewest(const std::vector<OxGroup>& groups, Eligible eligible) {
    const OxGroup* fewest = nullptr;
    for (const OxGroup& g : groups) {
        // The strict < keeps the first group on a tie.
        if (eligible(g) && (!fewest || g.count < fewest->count)) fewest = &g;
    }
    return fewest;
}

}  // namespace

std::vector<std::string> OxHand(const Json::Value& cards) {
    std::vector<std::string> hand;
    if (!cards.isArray()) return hand;
    for (const Json::Value& card : cards) hand.push_back(TextOf(MemberOf(card, "name")));
    return hand;
}

std::string OxCardNames(const Json::Value& cards) {
    std::string names;
    for (const std::string& id : OxHand(cards)) {
        for (const OxResource& resource : kOxResources) {
            if (resource.id == id) names.append(resource.name).append(",");
        }
    }
    // Drops the trailing comma. An empty or unknown hand gives an empty string.
    if (!names.empty()) names.pop_back();
    return names;
}

std::optional<int> OxCardToExchange(const std::vector<std::string>& hand,
                                    const Json::Value& wanted, int least) {
    const std::vector<OxGroup> groups = GroupHand(hand);
    const std::vector<std::string> wantedIds = WantedIds(wanted);
    auto isWanted = [&](const std::string& id) {
        return std::find(wantedIds.begin(), wantedIds.end(), id) != wantedIds.end();
    };
    for (const std::string& w : wantedIds) {
        // With least 2, wanted [WOOD] and the hand above, WOOD shows twice. ARMOR, with 1 card, is
        // then given away at position 1.
        const int shown = int(std::count(hand.begin(), hand.end(), w));
        if (shown < least) continue;
        const OxGroup* giveAway =
            Fewest(groups, [&](const OxGroup& g) { return g.id != w && !isWanted(g.id); });
        if (!giveAway) giveAway = Fewest(groups, [&](const OxGroup& g) { return g.id != w; });
        // If the fewest group has two or more cards, this wanted resource gives nothing and the
        // next one is tried.
        if (giveAway && giveAway->count < 2) return giveAway->pos;
    }
    return std::nullopt;
}

}  // namespace wz3
