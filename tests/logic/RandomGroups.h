// Random groups for the property tests and the benchmarks: mostly shapes the game knows (runs,
// bombs, full-house runs, jokers), some of them spoiled by a card more or less, with up to two
// big jokers standing in, drawn from what is left of a two-deck pack.
#pragma once

#include <random>
#include <vector>

namespace testutil {

// What is left of the pack by rank index (1..13 up to 8, 15 and 16 up to 2).
struct Pack {
  int left[17];
  Pack();
};

// Rank counts (64 entries) of a random group of 1..nMax cards taken from the pack.
std::vector<int> RandomGroupCounts(std::mt19937& rng, Pack& pack, int nMax = 27);
// A card list (64 entries, -1 padded) for rank counts, copies taken in order from copy nFirst.
std::vector<int> CardsFromCounts(const std::vector<int>& counts, int nFirst = 0);

}  // namespace testutil
