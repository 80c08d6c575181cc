// CThrowTableLogic: the generic wild-card operations: wild kinds, the missing-rank list, the wild
// try operations and the search that places wild cards into missing ranks.
#include <climits>
#include <cstring>

#include "logic/CThrowTableLogic.h"

// Recognises groups in which wild cards stand in for other ranks. Each wild try operation takes
// the wild kinds out of a copy of the counts and judges the cards that are left. Groups of equal
// cards are settled by counting, while runs go through ListMissingRanks and FillWild to
// SearchWild, which tries placements and keeps the highest key that IsValidRun accepts. All of it
// relies on m_nWildKinds and m_nWildCount; with a count of 0 the wild try operations answer 0 at
// once.
int CThrowTableLogic::IsWildKind(int nKind)
{
  for (int i = 0; i < m_nWildCount; i++) {
    if (m_nWildKinds[i] == nKind)
      return 1;
  }
  return 0;
}

int CThrowTableLogic::CountWild(const int* pKinds)
{
  int n = 0;
  for (int k = 0; k < m_nKindSlots && k < CARD_COUNTS_SIZE; k++) {
    if (pKinds[k] && IsWildKind(k))
      n += pKinds[k];
  }
  return n;
}

// Changes pKinds in place, so a caller that still needs the full counts passes a copy, as
// SplitWild does.
int CThrowTableLogic::RemoveWild(int* pKinds)
{
  int n = 0;
  for (int k = 0; k < m_nKindSlots && k < CARD_COUNTS_SIZE; k++) {
    if (pKinds[k] && IsWildKind(k)) {
      n += pKinds[k];
      pKinds[k] = 0;
    }
  }
  return n;
}

// Lists a rank once for each card it lacks to reach k: with k 2, one card at rank 5 and none at 6
// give 5, 6, 6. Ranks stop at 13, so a wild card is not placed as a joker. pOut needs
// MISSING_LIST_MAX entries.
int CThrowTableLogic::ListMissingRanks(const int* pRanks, int k, int* pOut)
{
  int n = 0;
  for (int r = 1; r <= 13; r++) {
    for (int i = pRanks[r]; i < k && n < MISSING_LIST_MAX; i++)
      pOut[n++] = r;
  }
  return n;
}

// Wild try steps: a copy of the kinds without the wild cards, folded into rank counts.
struct WildSplit {
  // Counts the wild cards too, so size checks see the whole group, while ranks holds only the
  // others.
  int nCards = 0;
  int nWild = 0;
  int ranks[CARD_COUNTS_SIZE] = {0};
};

static bool SplitWild(CThrowTableLogic* pLogic, const int* pKinds, WildSplit& split)
{
  int copy[CARD_COUNTS_SIZE];
  memcpy(copy, pKinds, sizeof(copy));
  // Must come before RemoveWild, which zeroes the wild entries. The sum is added to split.nCards,
  // so split has to be fresh.
  for (int k = 0; k < CARD_COUNTS_SIZE; k++)
    split.nCards += copy[k];
  split.nWild = pLogic->RemoveWild(copy);
  pLogic->KindsToRanks(copy, split.ranks);
  // False without a wild card, which leaves such cards to the plain try operations.
  return split.nWild > 0;
}

// nWild is a mark that wild cards took part, not their number. The key is passed in because the
// wild cards are missing from the rank counts.
static int SetWildGroup(CardGroup* pGroup, int nType, int nKey)
{
  memset(pGroup, 0, sizeof(*pGroup));
  pGroup->nType = nType;
  pGroup->nWild = 1;
  pGroup->nKeyRank = nKey;
  return nType;
}

// True when the rest holds cards of one rank only.
static bool OneRank(const int* pRanks)
{
  // Wild cards alone leave no rank, so the answer is false and they form neither a wild triple nor
  // a wild bomb.
  int n = 0;
  for (int r = 1; r < CARD_RANK_SLOTS; r++)
    n += pRanks[r] != 0;
  return n == 1;
}

int CThrowTableLogic::TryWildPair(const int* pKinds, CardGroup* pGroup)
{
  if (m_nWildCount == 0)
    return 0;
  WildSplit s;
  if (!SplitWild(this, pKinds, s) || s.nCards != 2)
    return 0;
  // Exactly one ordinary card must remain; two wild cards do not make a pair.
  if (TotalOf(s.ranks) != 1)
    return 0;
  return SetWildGroup(pGroup, CG_PAIR, LowestRank(s.ranks));
}

int CThrowTableLogic::TryWildTriple(const int* pKinds, CardGroup* pGroup)
{
  if (m_nWildCount == 0)
    return 0;
  WildSplit s;
  if (!SplitWild(this, pKinds, s) || s.nCards != 3)
    return 0;
  if (!OneRank(s.ranks))
    return 0;
  return SetWildGroup(pGroup, CG_TRIPLE, LowestRank(s.ranks));
}

// The least count covers the wild cards: three cards of one rank and one wild card reach 4.
int CThrowTableLogic::TryWildBomb(const int* pKinds, CardGroup* pGroup, int nLeastCount)
{
  if (m_nWildCount == 0)
    return 0;
  WildSplit s;
  if (!SplitWild(this, pKinds, s) || s.nCards < nLeastCount)
    return 0;
  if (!OneRank(s.ranks))
    return 0;
  return SetWildGroup(pGroup, CG_BOMB, LowestRank(s.ranks));
}

int CThrowTableLogic::TryWildFullHouse(const int* pKinds, CardGroup* pGroup)
{
  if (m_nWildCount == 0)
    return 0;
  WildSplit s;
  if (!SplitWild(this, pKinds, s) || s.nCards != 5)
    return 0;
  int nPresent = 0;
  for (int r = 1; r < CARD_RANK_SLOTS; r++) {
    // Four cards of one rank cannot be split into a triple and a pair.
    if (s.ranks[r] >= 4)
      return 0;
    nPresent += s.ranks[r] != 0;
  }
  if (nPresent > 2)
    return 0;
  if (s.nWild == 1) {
    // With 3 and 1 the wild card completes the pair and the triple gives the key; with 2 and 2 it
    // turns a pair into the triple.
    if (int r = HighestRankWithCount(s.ranks, 3))
      return SetWildGroup(pGroup, CG_FULL_HOUSE, r);
    if (int r = LowestRankWithCount(s.ranks, 2))
      return SetWildGroup(pGroup, CG_FULL_HOUSE, r);
    return 0;
  }
  if (s.nWild == 2) {
    // A pair and a single are left. Whichever is higher can become the triple: pair 5 and single 9
    // give 9 both wild cards, pair 9 and single 5 give one to each, so the key is 9 either way.
    if (HighestRankWithCount(s.ranks, 3) == 0 && LowestRankWithCount(s.ranks, 2) != 0)
      return SetWildGroup(pGroup, CG_FULL_HOUSE, HighestRank(s.ranks));
  }
  return 0;
}

static bool NoRankAbove(const int* pRanks, int k)
{
  for (int r = 1; r < CARD_RANK_SLOTS; r++) {
    if (pRanks[r] > k)
      return false;
  }
  return true;
}

int CThrowTableLogic::TryWildStraight(const int* pKinds, CardGroup* pGroup, int nLeastLength)
{
  if (m_nWildCount == 0)
    return 0;
  WildSplit s;
  // Wild cards only add to a rank, so one already above k can never fit the run.
  if (!SplitWild(this, pKinds, s) || s.nCards < nLeastLength || !NoRankAbove(s.ranks, 1))
    return 0;
  int missing[MISSING_LIST_MAX];
  int nMissing = ListMissingRanks(s.ranks, 1, missing);
  int nKey = 0;
  if (nMissing < s.nWild || !FillWild(s.nWild, 1, s.ranks, missing, nMissing, &nKey))
    return 0;
  return SetWildGroup(pGroup, CG_STRAIGHT, nKey);
}

int CThrowTableLogic::TryWildPairStraight(const int* pKinds, CardGroup* pGroup, int nLeastLength)
{
  if (m_nWildCount == 0)
    return 0;
  WildSplit s;
  // The cards must fill whole pairs, and nLeastLength counts ranks, so 3 asks for 6 cards.
  if (!SplitWild(this, pKinds, s) || s.nCards % 2 || s.nCards < 2 * nLeastLength || !NoRankAbove(s.ranks, 2))
    return 0;
  int missing[MISSING_LIST_MAX];
  int nMissing = ListMissingRanks(s.ranks, 2, missing);
  int nKey = 0;
  if (nMissing < s.nWild || !FillWild(s.nWild, 2, s.ranks, missing, nMissing, &nKey))
    return 0;
  return SetWildGroup(pGroup, CG_PAIR_STRAIGHT, nKey);
}

int CThrowTableLogic::TryWildTripleStraight(const int* pKinds, CardGroup* pGroup, int nLeastLength)
{
  if (m_nWildCount == 0)
    return 0;
  WildSplit s;
  if (!SplitWild(this, pKinds, s) || s.nCards % 3 || s.nCards < 3 * nLeastLength || !NoRankAbove(s.ranks, 3))
    return 0;
  int missing[MISSING_LIST_MAX];
  int nMissing = ListMissingRanks(s.ranks, 3, missing);
  int nKey = 0;
  if (nMissing < s.nWild || !FillWild(s.nWild, 3, s.ranks, missing, nMissing, &nKey))
    return 0;
  return SetWildGroup(pGroup, CG_TRIPLE_STRAIGHT, nKey);
}

// Handles one to four wild cards; any other number answers 0.
int CThrowTableLogic::FillWild(int w, int k, int* pRanks, const int* pMissing, int nMissing, int* pnKey)
{
  switch (w) {
  case 1:
    return FillWild1(k, pRanks, pMissing, nMissing, pnKey);
  case 2:
    return FillWild2(k, pRanks, pMissing, nMissing, pnKey);
  case 3:
    return FillWild3(k, pRanks, pMissing, nMissing, pnKey);
  case 4:
    return FillWild4(k, pRanks, pMissing, nMissing, pnKey);
  default:
    return 0;
  }
}

int CThrowTableLogic::SearchWild(int w, int k, int* pRanks, const int* pMissing, int nMissing, int* pnKey,
                                 bool bAnyFits)
{
  if (w < 1 || w > 4 || nMissing < w)
    return 0;
  // Holds ascending positions in the missing list, not ranks. A rank listed twice can therefore
  // take two wild cards, but never more than it lacks.
  int pos[4];
  for (int i = 0; i < w; i++)
    pos[i] = i;
  bool bFound = false;
  int nBest = INT_MIN;
  int nLast = 0;
  for (;;) {
    for (int i = 0; i < w; i++)
      pRanks[pMissing[pos[i]]]++;
    int nKey = 0;
    nLast = IsValidRun(k, pRanks, &nKey);
    // bFound is kept apart from the key because low runs have negative keys. With ranks 5 to 8 and
    // one wild card, rank 4 gives key 4 and rank 9 gives key 5, so 5 is kept if both runs are
    // allowed.
    if (nLast && (!bFound || nKey > nBest)) {
      nBest = nKey;
      bFound = true;
    }
    // Taken back before the next combination, so pRanks leaves the search unchanged.
    for (int i = 0; i < w; i++)
      pRanks[pMissing[pos[i]]]--;
    // Next combination i < j < ... in list order.
    int i = w - 1;
    // Finds the rightmost position that can still move. With 5 entries and 2 wild cards, 0,4 is
    // followed by 1,2 and the search ends after 3,4.
    while (i >= 0 && pos[i] == nMissing - w + i)
      i--;
    if (i < 0)
      break;
    pos[i]++;
    for (int j = i + 1; j < w; j++)
      pos[j] = pos[j - 1] + 1;
  }
  // pnKey is not written when no combination fits.
  if (bFound && pnKey)
    *pnKey = nBest;
  return bAnyFits ? (bFound ? 1 : 0) : nLast;
}

int CThrowTableLogic::FillWild1(int k, int* pRanks, const int* pMissing, int nMissing, int* pnKey)
{
  return SearchWild(1, k, pRanks, pMissing, nMissing, pnKey, false);
}

int CThrowTableLogic::FillWild2(int k, int* pRanks, const int* pMissing, int nMissing, int* pnKey)
{
  return SearchWild(2, k, pRanks, pMissing, nMissing, pnKey, false);
}

int CThrowTableLogic::FillWild3(int k, int* pRanks, const int* pMissing, int nMissing, int* pnKey)
{
  return SearchWild(3, k, pRanks, pMissing, nMissing, pnKey, false);
}

int CThrowTableLogic::FillWild4(int k, int* pRanks, const int* pMissing, int nMissing, int* pnKey)
{
  return SearchWild(4, k, pRanks, pMissing, nMissing, pnKey, false);
}

// k is the number of cards per rank and selects both the predicate and its least length in
// m_nMinRun. From 4 up it is a bomb run; the index stops at 15, while k itself is passed on in
// full.
int CThrowTableLogic::IsValidRun(int k, const int* pRanks, int* pnKey)
{
  int nType = 0;
  if (k == 1)
    nType = IsStraight(pRanks, m_nMinRun[1]);
  else if (k == 2)
    nType = IsPairStraight(pRanks, m_nMinRun[2]);
  else if (k == 3)
    nType = IsTripleStraight(pRanks, m_nMinRun[3]);
  else if (k >= 4)
    nType = IsBombStraight(pRanks, m_nMinRun[k < 16 ? k : 15], k);
  if (!nType)
    return 0;
  // May be -1 or -2 for a run that starts below the 3.
  if (pnKey)
    *pnKey = GroupKeyRank(nType, pRanks);
  return 1;
}
