#include "BruteForceReferee.h"

#include <algorithm>
#include <vector>

#include "logic/CardModel.h"

namespace testutil {
namespace {

// Ranks after substitution, offset so that -1 and 0 (below the 3) are indexable.
constexpr int kOff = 2;
struct Sub {
  int c[19] = {0};  // index rank + kOff, ranks -1..16
  int at(int r) const { return r + kOff >= 0 && r + kOff < 19 ? c[r + kOff] : 0; }
};

int Total(const int* counts)
{
  int n = 0;
  for (int r = 1; r <= 16; r++)
    n += counts[r];
  return n;
}

int LowestPresent(const int* counts)
{
  for (int r = 1; r <= 16; r++) {
    if (counts[r])
      return r;
  }
  return 0;
}

// Every way of placing w big jokers: each keeps rank 16 or takes one of the listed ranks.
std::vector<Sub> Substitutions(const int* counts)
{
  static const int kTargets[] = {16, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15};
  Sub base;
  for (int r = 1; r <= 15; r++)
    base.c[r + kOff] = counts[r];
  std::vector<Sub> out;
  int w = counts[16];
  if (w == 0) {
    out.push_back(base);
    return out;
  }
  for (int a : kTargets) {
    if (w == 1) {
      Sub s = base;
      s.c[a + kOff]++;
      out.push_back(s);
      continue;
    }
    for (int b : kTargets) {
      Sub s = base;
      s.c[a + kOff]++;
      s.c[b + kOff]++;
      out.push_back(s);
    }
  }
  return out;
}

// All cards on one real rank (1..13) or, for pairs and triples, any one rank.
bool OneRank(const Sub& s, int n, bool bAnyRank)
{
  for (int r = bAnyRank ? -1 : 1; r <= (bAnyRank ? 16 : 13); r++) {
    if (s.at(r) == n)
      return true;
  }
  return false;
}

// Exactly k cards on each of L consecutive ranks ending at the A at the highest (the 2 and the
// jokers never join a run); answers the run's first rank through pStart.
bool ExactRun(const Sub& s, int n, int k, int nLeastRanks, int* pStart)
{
  if (k < 1 || n % k)
    return false;
  int L = n / k;
  if (L < nLeastRanks)
    return false;
  for (int start = 12 - L + 1; start >= -1; start--) {
    int nIn = 0;
    bool bOk = true;
    for (int r = start; r < start + L && bOk; r++) {
      bOk = s.at(r) == k;
      nIn += s.at(r);
    }
    if (bOk && nIn == n) {
      *pStart = start;
      return true;
    }
  }
  return false;
}

}  // namespace

std::string CountsText(const int* counts)
{
  static const char* names[] = {"?", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A", "2", "?", "sj", "BJ"};
  std::string s;
  for (int r = 1; r <= 16; r++) {
    for (int i = 0; i < counts[r]; i++)
      s += std::string(names[r]) + " ";
  }
  return s;
}

RefereeAnswer ReferenceClassify(const int* counts)
{
  RefereeAnswer a;
  int n = Total(counts);
  if (n == 0)
    return a;
  int nLow = LowestPresent(counts);
  std::vector<Sub> subs = Substitutions(counts);
  auto any = [&](auto pred) {
    for (const Sub& s : subs) {
      if (pred(s))
        return true;
    }
    return false;
  };
  // Bombs: bomb runs (4 or more a rank, 3 ranks or more), then bombs of 5 to 12, three jokers,
  // four jokers, bombs of 4. A small joker never stands in a bomb.
  for (int e = 8; e >= 4; e--) {
    int nStart;
    if (n >= 3 * e && any([&](const Sub& s) { return s.at(15) == 0 && ExactRun(s, n, e, 3, &nStart); }))
      return {CG_BOMB_STRAIGHT, nLow};
  }
  if (n >= 5 && n <= 12 && any([&](const Sub& s) { return OneRank(s, n, false); }))
    return {CG_BOMB, nLow};
  if (n == 3 && counts[15] + counts[16] == 3)
    return {CG_JOKER_BOMB, 16};
  if (n == 4 && counts[15] == 2 && counts[16] == 2)
    return {CG_JOKER_BOMB, 17};
  if (n == 4 && any([&](const Sub& s) { return OneRank(s, n, false); }))
    return {CG_BOMB, nLow};
  if (n == 1)
    return {CG_SINGLE, nLow};
  if (n == 2 && any([&](const Sub& s) { return OneRank(s, 2, true) && s.at(-1) + s.at(0) == 0; }))
    return {CG_PAIR, nLow};
  if (n == 3 && any([&](const Sub& s) { return OneRank(s, 3, true) && s.at(-1) + s.at(0) == 0; }))
    return {CG_TRIPLE, nLow};
  // Runs: the highest start any substitution reaches is the key.
  const int kRuns[3][3] = {{CG_STRAIGHT, 1, 5}, {CG_PAIR_STRAIGHT, 2, 3}, {CG_TRIPLE_STRAIGHT, 3, 3}};
  for (const auto& run : kRuns) {
    bool bFound = false;
    int nBest = -99;
    for (const Sub& s : subs) {
      int nStart;
      if (s.at(15) == 0 && ExactRun(s, n, run[1], run[2], &nStart)) {
        bFound = true;
        nBest = std::max(nBest, nStart);
      }
    }
    if (bFound)
      return {run[0], nBest};
  }
  // Full-house run: three triples and three pairs in two blocks of three ranks; the lower block
  // starts at the lowest card, the upper at the next card after it; the lower block is the
  // triples whenever the jokers can make it so.
  if (n == 15) {
    int r1 = nLow, r2 = 0;
    for (int r = r1 + 3; r <= 13; r++) {
      if (counts[r]) {
        r2 = r;
        break;
      }
    }
    if (r1 >= 1 && r1 <= 13 && r2 && r2 + 2 <= 12) {
      int c1 = counts[r1] + counts[r1 + 1] + counts[r1 + 2];
      bool bLowerTriples = counts[16] >= 9 - c1;
      for (const Sub& s : subs) {
        bool bOk = s.at(15) == 0 && s.at(16) == 0 && s.at(-1) == 0 && s.at(0) == 0;
        for (int r = 1; r <= 13 && bOk; r++) {
          int want = 0;
          if (r >= r1 && r <= r1 + 2)
            want = bLowerTriples ? 3 : 2;
          else if (r >= r2 && r <= r2 + 2)
            want = bLowerTriples ? 2 : 3;
          bOk = s.at(r) == want;
        }
        if (bOk)
          return {CG_FULL_HOUSE_STRAIGHT, bLowerTriples ? r1 : r2};
      }
    }
  }
  return a;
}

}  // namespace testutil
