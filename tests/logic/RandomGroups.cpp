/*
 * Draws random rank counts from a pack and turns rank counts into card ids. A group starts as one
 * of several shapes, may be altered by jokers or a card more or less, is cut to nMax and is then
 * taken off the pack, so a second draw sees only the rest.
 */
#include "RandomGroups.h"

#include <algorithm>

#include "LogicTestUtil.h"

namespace testutil {

Pack::Pack()
{
  for (int r = 0; r < 17; r++)
    left[r] = r >= 1 && r <= 13 ? 8 : (r >= 15 ? 2 : 0);
}

std::vector<int> RandomGroupCounts(std::mt19937& rng, Pack& pack, int nMax)
{
  auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<int> c(64, 0);
  // Adds no more than the pack still has, so a shape may come out incomplete.
  auto add = [&](int r, int n) {
    int k = std::min(n, pack.left[r] - c[r]);
    if (k > 0)
      c[r] += k;
  };
  int shape = rnd(0, 9);
  if (shape <= 3) {  // a run of k per rank
    int k = std::vector<int>{1, 1, 2, 2, 3, 4, 5, 6}[rnd(0, 7)];
    int L = rnd(k == 1 ? 4 : 2, std::max(3, std::min(12, nMax / k)));
    // A run ends at s + L - 1, at most 12, so rank 13 stays out: L = 12 allows only s = 1.
    int s = rnd(1, std::max(1, 13 - L));
    for (int r = s; r < s + L && r <= 13; r++)
      add(r, k);
  } else if (shape <= 5) {  // one rank
    add(rnd(1, 13), rnd(1, 8));
  } else if (shape == 6) {  // a full-house run
    int t = rnd(1, 10), p = rnd(1, 10);
    for (int i = 0; i < 3; i++) {
      add(t + i, 3);
      if (p + i != t && p + i != t + 1 && p + i != t + 2)
        add(p + i, 2);
    }
  } else if (shape == 7) {  // jokers
    add(15, rnd(0, 2));
    add(16, rnd(0, 2));
  } else {  // anything
    int n = rnd(1, nMax);
    for (int i = 0; i < n; i++) {
      int r = rnd(1, 15);
      // Rank 14 has no cards, so its draw becomes a big joker.
      add(r == 14 ? 16 : r, 1);
    }
  }
  // Spoil or stand in: replace up to two cards by big jokers, add or drop a card.
  int nReplace = rnd(0, 3) == 0 ? rnd(1, 2) : 0;
  for (int i = 0; i < nReplace; i++) {
    std::vector<int> held;
    for (int r = 1; r <= 15; r++) {
      if (c[r])
        held.push_back(r);
    }
    if (held.empty() || c[16] >= pack.left[16])
      break;
    c[held[rnd(0, (int)held.size() - 1)]]--;
    c[16]++;
  }
  if (rnd(0, 5) == 0) {
    int r = rnd(1, 16);
    if (r != 14)
      add(r, 1);
  }
  if (rnd(0, 5) == 0) {
    int r = rnd(1, 16);
    if (c[r])
      c[r]--;
  }
  int n = 0;
  for (int r = 1; r <= 16; r++)
    n += c[r];
  // Takes one card per held rank and sweep, from the top down, until nMax is met.
  while (n > nMax) {
    for (int r = 16; r >= 1 && n > nMax; r--) {
      if (c[r]) {
        c[r]--;
        n--;
      }
    }
  }
  if (n == 0)
    c[rnd(1, 13)] = 1;
  for (int r = 1; r <= 16; r++)
    pack.left[r] -= c[r];
  return c;
}

// Copies wrap around: with nFirst 6, three cards of a rank are copies 6, 7 and 0. Jokers have two
// copies and wrap at 2.
std::vector<int> CardsFromCounts(const std::vector<int>& counts, int nFirst)
{
  std::vector<int> ids;
  for (int r = 1; r <= 13; r++) {
    for (int i = 0; i < counts[r]; i++)
      ids.push_back(CardOf(r, (nFirst + i) % 8));
  }
  for (int i = 0; i < counts[15]; i++)
    ids.push_back(104 + 2 * ((nFirst + i) % 2));
  for (int i = 0; i < counts[16]; i++)
    ids.push_back(105 + 2 * ((nFirst + i) % 2));
  ids.resize(64, -1);
  return ids;
}

}  // namespace testutil
