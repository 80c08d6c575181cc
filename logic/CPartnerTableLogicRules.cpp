// CPartnerTableLogic: the game's group rules: the wild-aware shape tests, key ranks, the
// classification order, bomb strengths and the comparison of groups.
#include <algorithm>
#include <cstring>

#include "logic/CPartnerTableLogic.h"

namespace {
int SumRange(const int* pRanks, int from, int to)
{
  int n = 0;
  for (int r = from; r <= to; r++) {
    if (r >= 1 && r < CARD_RANK_SLOTS)
      n += pRanks[r];
  }
  return n;
}
}  // namespace

int CPartnerTableLogic::JokersAvailable(const int* pRanks) const
{
  if (m_bBigJokersWild)
    return pRanks[CARD_RANK_BIG_JOKER];
  if (m_bAllJokersWild)
    return pRanks[CARD_RANK_SMALL_JOKER] + pRanks[CARD_RANK_BIG_JOKER];
  return 0;
}

bool CPartnerTableLogic::IsWildRank(int r) const
{
  if (m_bBigJokersWild)
    return r == CARD_RANK_BIG_JOKER;
  if (m_bAllJokersWild)
    return r == CARD_RANK_SMALL_JOKER || r == CARD_RANK_BIG_JOKER;
  return false;
}

int CPartnerTableLogic::BombStrength(int nType, int nCardCount)
{
  if (nType & CG_JOKER_BOMB)
    return nCardCount == 4 ? 7 : 6;
  if (nType & CG_BOMB)
    return nCardCount;
  if (nType & CG_BOMB_STRAIGHT) {
    // By total cards only, 4 per rank first: 20 cards is 9 whichever way they are split.
    static const int table[3][3][2] = {
        {{12, 7}, {16, 8}, {20, 9}}, {{15, 8}, {20, 9}, {25, 10}}, {{18, 9}, {24, 10}, {30, 11}}};
    for (const auto& row : table) {
      for (const auto& entry : row) {
        if (entry[0] == nCardCount)
          return entry[1];
      }
    }
    return 8;
  }
  return 0;
}

int CPartnerTableLogic::IsPair(const int* pRanks)
{
  if (!IsWildOn())
    return CThrowTableLogic::IsPair(pRanks);
  if (TotalOf(pRanks) != 2)
    return 0;
  for (int r = 1; r < CARD_RANK_SLOTS; r++) {
    if (pRanks[r] == 2)
      return CG_PAIR;
  }
  if (m_bAllJokersWild)
    return pRanks[CARD_RANK_SMALL_JOKER] + pRanks[CARD_RANK_BIG_JOKER] >= 1 ? CG_PAIR : 0;
  // Big jokers wild: any single card with one big joker (a small joker too).
  return pRanks[CARD_RANK_BIG_JOKER] == 1 ? CG_PAIR : 0;
}

int CPartnerTableLogic::IsTriple(const int* pRanks)
{
  if (!IsWildOn())
    return CThrowTableLogic::IsTriple(pRanks);
  if (TotalOf(pRanks) != 3)
    return 0;
  int w = JokersAvailable(pRanks);
  for (int r = 1; r < CARD_RANK_SLOTS; r++) {
    if (pRanks[r] == 3 || (pRanks[r] == 2 && w >= 1) || (pRanks[r] == 1 && w >= 2))
      return CG_TRIPLE;
  }
  return 0;
}

int CPartnerTableLogic::IsBomb(const int* pRanks, int nLeastCount, int* pnRank)
{
  if (!IsWildOn())
    return CThrowTableLogic::IsBomb(pRanks, nLeastCount, pnRank);
  int n = TotalOf(pRanks);
  if (n < nLeastCount || nLeastCount < 1)
    return 0;
  int r = LowestRank(pRanks);
  if (r == 0)
    return 0;
  // Only the wild cards of the rule in force fill a rank: a small joker never pads a bomb.
  int nReal = n - JokersAvailable(pRanks);
  if (nReal > 0 && (IsWildRank(r) || pRanks[r] != nReal))
    return 0;
  if (pnRank)
    *pnRank = r;
  return CG_BOMB;
}

int CPartnerTableLogic::IsBombStraight(const int* pRanks, int nLeastRanks, int nLeastPerRank)
{
  if (!IsWildOn())
    return CThrowTableLogic::IsBombStraight(pRanks, nLeastRanks, nLeastPerRank);
  int n = TotalOf(pRanks);
  if (n < nLeastRanks * nLeastPerRank || n == 0)
    return 0;
  int nLargest = 0;
  for (int r = 1; r < CARD_RANK_SLOTS; r++) {
    if (pRanks[r] == 0 || IsWildRank(r))
      continue;
    if (pRanks[r] < nLeastPerRank - 2)
      return 0;
    nLargest = std::max(nLargest, pRanks[r]);
  }
  int e = std::max(nLargest, nLeastPerRank);
  if (e <= 0 || n % e != 0 || n / e < nLeastRanks)
    return 0;
  return IsConsecutive(pRanks, n / e, e, nullptr) ? CG_BOMB_STRAIGHT : 0;
}

int CPartnerTableLogic::IsFullHouseStraight(const int* pRanks, int nLeastLength)
{
  if (!IsWildOn())
    return CThrowTableLogic::IsFullHouseStraight(pRanks, nLeastLength);
  int n = TotalOf(pRanks);
  if (n == 0 || n % 5 != 0 || n < 5 * nLeastLength)
    return 0;
  int w = JokersAvailable(pRanks);
  int r1 = LowestRank(pRanks);
  if (r1 == 0 || r1 >= 8)
    return 0;
  int r2 = 0;
  for (int r = r1 + 3; r < CARD_RANK_SLOTS; r++) {
    if (pRanks[r]) {
      r2 = r;
      break;
    }
  }
  if (r2 == 0 || r2 >= 11)
    return 0;
  for (int r = 1; r < CARD_RANK_SLOTS; r++) {
    bool bInBlocks = (r >= r1 && r <= r1 + 2) || (r >= r2 && r <= r2 + 2);
    if (pRanks[r] && !bInBlocks && !IsWildRank(r))
      return 0;
  }
  int c1 = SumRange(pRanks, r1, r1 + 2);
  int c2 = SumRange(pRanks, r2, r2 + 2);
  // A block of three ranks holding k each once j jokers have filled it exactly.
  auto blockFills = [&](int r, int c, int k, int j) {
    for (int i = 0; i < 3; i++) {
      if (pRanks[r + i] > k)
        return false;
    }
    return j >= 0 && c + j == 3 * k;
  };
  int t = 3 * n / 5 - c1;
  if (t >= 0 && w >= t) {
    if (blockFills(r1, c1, 3, t) && blockFills(r2, c2, 2, w - t))
      return CG_FULL_HOUSE_STRAIGHT;
    return 0;
  }
  int j1 = 2 * n / 5 - c1;
  if (j1 < 0 || j1 > w)
    return 0;
  return blockFills(r1, c1, 2, j1) && blockFills(r2, c2, 3, w - j1) ? CG_FULL_HOUSE_STRAIGHT : 0;
}

int CPartnerTableLogic::IsConsecutive(const int* pRanks, int nLength, int k, int* pnStart)
{
  if (!IsWildOn())
    return CThrowTableLogic::IsConsecutive(pRanks, nLength, k, pnStart);
  int copy[CARD_COUNTS_SIZE];
  memcpy(copy, pRanks, sizeof(copy));
  return CheckRunFromLowRanks(copy, nLength, k, pnStart);
}

int CPartnerTableLogic::HasRunAt(const int* pRanks, int nLength, int k, int nStart, int* pnStart)
{
  if (!IsWildOn())
    return CThrowTableLogic::HasRunAt(pRanks, nLength, k, nStart, pnStart);
  if (nLength < 1)
    return 0;
  int s = 0;
  for (int r = std::max(nStart, 1); r < CARD_RANK_SLOTS; r++) {
    if (pRanks[r]) {
      s = r;
      break;
    }
  }
  if (s == 0)
    return 0;
  // A run never ends above the A, so wild cards extend it downwards; ranks below the 3 that
  // this places in the run hold no cards.
  s = std::min(s, 13 - nLength);
  int nJokers = JokersAvailable(pRanks);
  int nNeed = 0;
  for (int r = s; r < s + nLength; r++) {
    int c = r >= 1 && r < CARD_RANK_SLOTS ? pRanks[r] : 0;
    if (c > k)
      return 0;
    nNeed += k - c;
    if (nNeed > nJokers)
      return 0;
  }
  if (pnStart)
    *pnStart = s;
  return 1;
}

int CPartnerTableLogic::RunStartRank(const int* pRanks, int k)
{
  if (!IsWildOn())
    return CThrowTableLogic::RunStartRank(pRanks, k);
  int n = TotalOf(pRanks);
  int nLength = k > 0 ? n / k : 0;
  return std::min(LowestRank(pRanks), 13 - nLength);
}

int CPartnerTableLogic::GroupKeyRank(int nType, const int* pRanks)
{
  switch (nType) {
  case CG_SINGLE:
  case CG_TRIPLE:
  case CG_BOMB:
  case CG_BOMB_STRAIGHT:
    return LowestRank(pRanks);
  case CG_PAIR: {
    int r = LowestRank(pRanks);
    if (m_bAllJokersWild && pRanks[CARD_RANK_SMALL_JOKER] == 1 && pRanks[CARD_RANK_BIG_JOKER] == 1)
      r++;
    return r;
  }
  case CG_STRAIGHT:
    return RunStartRank(pRanks, 1);
  case CG_PAIR_STRAIGHT:
    return RunStartRank(pRanks, 2);
  case CG_TRIPLE_STRAIGHT:
    return RunStartRank(pRanks, 3);
  case CG_JOKER_BOMB:
    return TotalOf(pRanks) == 4 ? 17 : 16;
  case CG_FULL_HOUSE_STRAIGHT: {
    // Walk three-rank blocks from the lowest rank: the first holding more than 2/5 of the
    // cards holds the triples, else the last block visited.
    int nThreshold = 2 * TotalOf(pRanks) / 5;
    int r = LowestRank(pRanks);
    int nLast = r;
    while (r >= 1 && r <= 13) {
      nLast = r;
      if (SumRange(pRanks, r, std::min(r + 2, 13)) > nThreshold)
        return r;
      int nNext = 0;
      for (int q = r + 3; q <= 13; q++) {
        if (pRanks[q]) {
          nNext = q;
          break;
        }
      }
      r = nNext;
    }
    return nLast;
  }
  default:
    return 0;
  }
}

int CPartnerTableLogic::TryThreeJokers(const int* pKinds, CardGroup* pGroup)
{
  int ranks[CARD_COUNTS_SIZE] = {0};
  KindsToRanks(pKinds, ranks);
  if (TotalOf(ranks) != 3 || ranks[CARD_RANK_SMALL_JOKER] + ranks[CARD_RANK_BIG_JOKER] != 3)
    return 0;
  memset(pGroup, 0, sizeof(*pGroup));
  pGroup->nType = CG_JOKER_BOMB;
  pGroup->nKeyRank = 16;
  return CG_JOKER_BOMB;
}

int CPartnerTableLogic::WildBombStraightOnRanks(const int* pRanks, CardGroup* pGroup, int nLeastRanks, int nPerRank)
{
  if (m_nWildCount == 0 || nPerRank < 1)
    return 0;
  int n = TotalOf(pRanks);
  if (n < nLeastRanks * nPerRank || n % nPerRank != 0)
    return 0;
  int rest[CARD_COUNTS_SIZE];
  memcpy(rest, pRanks, sizeof(rest));
  int w = 0;
  for (int r = 1; r < CARD_RANK_SLOTS; r++) {
    if (IsWildRank(r)) {
      w += rest[r];
      rest[r] = 0;
    }
  }
  if (w == 0)
    return 0;
  for (int r = 1; r < CARD_RANK_SLOTS; r++) {
    if (rest[r] > nPerRank)
      return 0;
  }
  int missing[MISSING_LIST_MAX];
  int nMissing = ListMissingRanks(rest, nPerRank, missing);
  if (nMissing < w)
    return 0;
  // A combination can form a run only when some window of n / b ranks (ending at the A at the
  // highest) holds every other card and lacks exactly the wild cards; without such a window
  // the search, which may try thousands of combinations, cannot succeed.
  if (!(m_nOptions & TABLE_OPTION_LOW_RUNS)) {
    int L = n / nPerRank;
    int nRest = n - w;
    bool bWindow = false;
    for (int st = 1; st + L - 1 <= 12 && !bWindow; st++) {
      int nIn = 0;
      for (int r = st; r < st + L; r++)
        nIn += rest[r];
      bWindow = nIn == nRest && L * nPerRank - nIn == w;
    }
    if (!bWindow)
      return 0;
  }
  int nKey = 0;
  if (!FillWild(w, nPerRank, rest, missing, nMissing, &nKey))
    return 0;
  memset(pGroup, 0, sizeof(*pGroup));
  pGroup->nType = CG_BOMB_STRAIGHT;
  pGroup->nWild = 1;
  pGroup->nKeyRank = nKey;
  return CG_BOMB_STRAIGHT;
}

int CPartnerTableLogic::TryWildBombStraight(const int* pKinds, CardGroup* pGroup, int nLeastRanks, int nPerRank)
{
  int ranks[CARD_COUNTS_SIZE] = {0};
  KindsToRanks(pKinds, ranks);
  return WildBombStraightOnRanks(ranks, pGroup, nLeastRanks, nPerRank);
}

int CPartnerTableLogic::ClassifyRanks(const int* pRanks, CardGroup* pGroup)
{
  memset(pGroup, 0, sizeof(*pGroup));
  int n = TotalOf(pRanks);
  if (n == 0)
    return 0;
  // Facts that every shape needs, gathered once: a shape whose need fails is not asked. They
  // are necessary conditions of the tests below, so the answers stay those of the tests.
  int nDistinct = 0, nMost = 0;
  for (int r = 1; r < CARD_RANK_SLOTS; r++) {
    if (pRanks[r] == 0 || IsWildRank(r))
      continue;
    nDistinct++;
    nMost = std::max(nMost, pRanks[r]);
  }
  const bool bWild = IsWildOn() != 0;
  const bool bMayBomb = nDistinct <= 1 || (!bWild && (m_nOptions & TABLE_OPTION_BOMB_PLUS_ONE));
  const bool bMayBombRun = nDistinct >= 2 && n >= 12;
  auto found = [&](int nType) { return SetGroup(pGroup, nType, pRanks, 0); };
  // 1. The wild bombs, strongest shapes first.
  if (bWild) {
    for (int b = 8; b >= 4 && bMayBombRun; b--) {
      if (n < 3 * b)
        continue;
      if (IsBombStraight(pRanks, 3, b))
        return found(CG_BOMB_STRAIGHT);
      if (WildBombStraightOnRanks(pRanks, pGroup, 3, b))
        return CG_BOMB_STRAIGHT;
    }
    for (int c = 12; c >= 5 && bMayBomb; c--) {
      if (n >= c && IsBomb(pRanks, c, nullptr))
        return found(CG_BOMB);
    }
    if (n == 3 && pRanks[CARD_RANK_SMALL_JOKER] + pRanks[CARD_RANK_BIG_JOKER] == 3) {
      pGroup->nType = CG_JOKER_BOMB;
      pGroup->nKeyRank = 16;
      return CG_JOKER_BOMB;
    }
  }
  // 2. The four jokers.
  if (n == 2 * m_nDecks && IsJokerBomb(pRanks))
    return found(CG_JOKER_BOMB);
  // 3. Bomb runs (again, for the object without wild cards).
  for (int b = 8; b >= 4 && bMayBombRun; b--) {
    if (n >= 3 * b && IsBombStraight(pRanks, 3, b))
      return found(CG_BOMB_STRAIGHT);
  }
  // 4. The rest, in the game's order.
  if (bMayBomb && n >= 4 && IsBomb(pRanks, 4, nullptr))
    return found(CG_BOMB);
  if (n == 1 && IsSingle(pRanks))
    return found(CG_SINGLE);
  if (n == 2 && IsPair(pRanks))
    return found(CG_PAIR);
  if (n == 3 && IsTriple(pRanks))
    return found(CG_TRIPLE);
  if (n >= 5 && nMost <= 1 && IsStraight(pRanks, 5))
    return found(CG_STRAIGHT);
  if (n >= 6 && n % 2 == 0 && nMost <= 2 && IsPairStraight(pRanks, 3))
    return found(CG_PAIR_STRAIGHT);
  if (n >= 9 && n % 3 == 0 && nMost <= 3 && IsTripleStraight(pRanks, 3))
    return found(CG_TRIPLE_STRAIGHT);
  if (n >= 15 && n % 5 == 0 && nMost <= 3 && IsFullHouseStraight(pRanks, 3))
    return found(CG_FULL_HOUSE_STRAIGHT);
  memset(pGroup, 0, sizeof(*pGroup));
  return 0;
}

int CPartnerTableLogic::ClassifyGroup(int n, const int* pCards, CardGroup* pGroup)
{
  // The game's suits and ranks are the card model's, so the rank counts come straight from the
  // ids (the same fold as kind counts, without the detour).
  int ranks[CARD_COUNTS_SIZE] = {0};
  for (int i = 0; i < n; i++) {
    int id = pCards[i];
    if (id >= 0 && id < CARD_DECK_SIZE)
      ranks[GetRankIndex(id)]++;
  }
  return ClassifyRanks(ranks, pGroup);
}

int CPartnerTableLogic::FillWild1(int k, int* pRanks, const int* pMissing, int nMissing, int* pnKey)
{
  return SearchWild(1, k, pRanks, pMissing, nMissing, pnKey, true);
}

int CPartnerTableLogic::FillWild2(int k, int* pRanks, const int* pMissing, int nMissing, int* pnKey)
{
  return SearchWild(2, k, pRanks, pMissing, nMissing, pnKey, true);
}

int CPartnerTableLogic::FillWild3(int k, int* pRanks, const int* pMissing, int nMissing, int* pnKey)
{
  return SearchWild(3, k, pRanks, pMissing, nMissing, pnKey, true);
}

int CPartnerTableLogic::FillWild4(int k, int* pRanks, const int* pMissing, int nMissing, int* pnKey)
{
  return SearchWild(4, k, pRanks, pMissing, nMissing, pnKey, true);
}

int CPartnerTableLogic::CompareGroups(int n, const int* pCards1, const CardGroup* pGroup1, const int* pCards2,
                                      const CardGroup* pGroup2)
{
  int c1 = 0, c2 = 0;
  for (int i = 0; i < n; i++) {
    c1 += pCards1[i] >= 0 && pCards1[i] < CARD_DECK_SIZE;
    c2 += pCards2[i] >= 0 && pCards2[i] < CARD_DECK_SIZE;
  }
  int t1 = pGroup1->nType, t2 = pGroup2->nType;
  int k1 = pGroup1->nKeyRank, k2 = pGroup2->nKeyRank;
  bool b1 = IsBombType(t1), b2 = IsBombType(t2);
  if (IsWildOn()) {
    if (!b1 && !b2)
      return t1 == t2 && c1 == c2 ? CompareValues(k1, k2) : -2;
    if (b1 != b2)
      return b1 ? 1 : -1;
    int s1 = BombStrength(t1, c1), s2 = BombStrength(t2, c2);
    if (s1 != s2)
      return s1 > s2 ? 1 : -1;
    if (t1 != CG_JOKER_BOMB && t2 != CG_JOKER_BOMB && c1 != c2)
      return c1 < c2 ? 1 : -1;
    if (s1 == 6 || s1 == 7) {
      if (t1 == CG_JOKER_BOMB)
        return -1;
      if (t2 == CG_JOKER_BOMB)
        return 1;
    }
    if (t1 != t2)
      return 1;
    return CompareValues(k1, k2);
  }
  // Without wild cards: joker bomb > bomb run > bomb > everything else.
  auto level = [](int t) { return t == CG_JOKER_BOMB ? 3 : (t == CG_BOMB_STRAIGHT ? 2 : (t == CG_BOMB ? 1 : 0)); };
  int l1 = level(t1), l2 = level(t2);
  if (l1 != l2)
    return l1 > l2 ? 1 : -1;
  if (l1 == 3)
    return CompareValues(k1, k2);
  if (l1 > 0) {
    if (c1 != c2)
      return c1 > c2 ? 1 : -1;
    return CompareValues(k1, k2);
  }
  return t1 == t2 && c1 == c2 ? CompareValues(k1, k2) : -2;
}
