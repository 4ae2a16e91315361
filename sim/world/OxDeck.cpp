/*
 * Maps resource ids to card indices and draws wooden-ox cards. Stacked cards are used up from the
 * front first, and after that the draw comes from a deterministic mix of the seed and the count of
 * random draws.
 */
#include "world/OxDeck.h"

#include <algorithm>

namespace wz3::sim {

int OxResourceIndex(std::string_view id) {
    const auto found = std::find(kOxResourceIds.begin(), kOxResourceIds.end(), id);
    return found == kOxResourceIds.end() ? -1 : int(found - kOxResourceIds.begin());
}

int DrawOxCard(SimWoodenOx& game) {
    if (!game.stacked.empty()) {
        const int card = game.stacked.front();
        // A stacked draw leaves `drawn` alone, so the random sequence resumes where it stopped.
        game.stacked.erase(game.stacked.begin());
        return card;
    }
    // A splitmix step over the seed and the draw's number.
    uint64_t z = (uint64_t(game.seed) << 32) + game.drawn++ + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    // The result always lies in 0..5, an index into kOxResourceIds.
    return int(z % kOxResourceIds.size());
}

}  // namespace wz3::sim
