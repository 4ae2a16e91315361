#pragma once

#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace wz3 {

// What a lineup row's first hero fights as in the unrivalled campaign, by its
// profession: attackers beat the third kind, defenders beat attackers, and
// the third kind beats defenders.
enum class FighterKind { Attack = 0, Defence = 1, Other = 2 };

FighterKind FighterKindOf(std::string_view profession);
// The kind `kind` beats.
FighterKind Counters(FighterKind kind);

// The exchanges of the account's rows (each a pair of row indexes, in the
// order they are to be made) that put, as far as it goes, a hero in front of
// every opponent it beats, or else one of the opponent's own kind. Each
// exchange settles the hero it brings forward, so there are at most three.
std::vector<std::pair<int, int>> LineupExchanges(std::array<FighterKind, 3> own,
                                                 const std::array<FighterKind, 3>& opponents);

}  // namespace wz3
