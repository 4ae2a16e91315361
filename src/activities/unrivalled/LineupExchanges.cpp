/*
 * Turns profession strings into fighter kinds, defines the cyclic beats relation between the
 * kinds, and plans row swaps for a three-row lineup. LineupExchanges keeps a settled flag per row
 * and scans from row 0. Each unsettled row that does not already face the kind it beats looks for
 * another unsettled row to swap with. After each swap the scan restarts.
 */
#include "activities/unrivalled/LineupExchanges.h"

namespace wz3 {

// Any other text, empty included, maps to Other.
FighterKind FighterKindOf(std::string_view profession) {
    if (profession == "MAJOR_ATTACK") return FighterKind::Attack;
    if (profession == "MAJOR_DEFENSE") return FighterKind::Defence;
    return FighterKind::Other;
}

FighterKind Counters(FighterKind kind) {
    switch (kind) {
        case FighterKind::Attack:
            return FighterKind::Other;
        case FighterKind::Defence:
            return FighterKind::Attack;
        default:
            return FighterKind::Defence;
    }
}

namespace {

// The first unsettled row other than `i` whose opponent satisfies `fits`; -1 when none.
template <typename Fits>
int FindRow(int i, const std::array<bool, 3>& settled, Fits fits) {
    for (int j = 0; j < 3; ++j) {
        if (j != i && !settled[size_t(j)] && fits(j)) return j;
    }
    return -1;
}

}  // namespace

// `own` is taken by value, so the swaps made while planning never touch the caller's array.
std::vector<std::pair<int, int>> LineupExchanges(std::array<FighterKind, 3> own,
                                                 const std::array<FighterKind, 3>& opponents) {
    std::vector<std::pair<int, int>> exchanges;
    std::array<bool, 3> settled{};
    for (int i = 0; i < 3;) {
        const size_t row = size_t(i);
        if (settled[row]) {
            ++i;
            continue;
        }
        // Example: an Attack hero facing Defence beats Other, so the search looks for a row whose
        // opponent is Other.
        const FighterKind beats = Counters(own[row]);
        if (beats == opponents[row]) {
            settled[row] = true;
            ++i;
            continue;
        }
        int j = FindRow(i, settled, [&](int k) { return opponents[size_t(k)] == beats; });
        // The fallback, facing a hero of the opponent's own kind, is tried only when the row does
        // not already have that.
        if (j < 0 && opponents[row] != own[row])
            j = FindRow(i, settled, [&](int k) { return opponents[size_t(k)] == own[row]; });
        // With no partner the row stays unsettled and the scan moves on.
        if (j < 0) {
            ++i;
            continue;
        }
        exchanges.emplace_back(i, j);
        // The hero moved to row j is settled there; the mark goes with the hero.
        settled[size_t(j)] = true;
        std::swap(own[row], own[size_t(j)]);
        std::swap(settled[row], settled[size_t(j)]);
        // Each exchange raises the number of settled flags by exactly one, so the restart from row
        // 0 ends after at most three exchanges.
        i = 0;
    }
    return exchanges;
}

}  // namespace wz3
