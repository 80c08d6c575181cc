// CThrowTableLogic: the engine's shape predicates over rank counts, the try operations, the
// default classification order and the key ranks.
#include <cstring>

#include "logic/CThrowTableLogic.h"

// Decides which group a set of cards forms and how high it ranks. ClassifyGroup turns the cards
// into kind counts and offers them to the try operations in a fixed order; each folds the kinds
// into rank counts, asks its predicate and on a match lets SetGroup store the type and the key
// rank. The run predicates share one path, from IsConsecutive through CheckRunFromLowRanks and
// CheckRun to HasRunAt, where the table options and m_nRankSlots take effect. The first match
// wins, so the order of the tests is itself a rule.
int CThrowTableLogic::TotalOf(const int* pRanks)
{
  int n = 0;
  for (int r = 0; r < CARD_RANK_SLOTS; r++)
    n += pRanks[r];
  return n;
}

// The counts must already have passed the predicate for nType, since GroupKeyRank only derives a
// key and does not confirm the type. Returning nType lets the try operations hand it on as their
// nonzero answer.
int CThrowTableLogic::SetGroup(CardGroup* pGroup, int nType, const int* pRanks, int nWild)
{
  memset(pGroup, 0, sizeof(*pGroup));
  pGroup->nType = nType;
  pGroup->nWild = nWild;
  pGroup->nKeyRank = GroupKeyRank(nType, pRanks);
  return nType;
}

// True when exactly n ranks are present and each holds exactly k cards. Two cards each at ranks 4,
// 5 and 6 pass with n 3 and k 2; one extra card at rank 9 makes it fail.
int CThrowTableLogic::OnlyRanksWithCount(const int* pRanks, int n, int k)
{
  int nRanks = 0;
  for (int r = 1; r <= 16; r++) {
    if (pRanks[r] == 0)
      continue;
    if (pRanks[r] != k)
      return 0;
    nRanks++;
  }
  return nRanks == n;
}

int CThrowTableLogic::IsConsecutive(const int* pRanks, int nLength, int k, int* pnStart)
{
  int copy[CARD_COUNTS_SIZE];
  // The low-run step removes ranks, so it works on a copy and the caller's counts survive for the
  // key rank.
  memcpy(copy, pRanks, sizeof(copy));
  // HasRunAt looks at one stretch only; this test guarantees that no other cards lie outside it.
  if (!OnlyRanksWithCount(copy, nLength, k))
    return 0;
  return CheckRunFromLowRanks(copy, nLength, k, pnStart);
}

// With TABLE_OPTION_LOW_RUNS the 2 and then the A may stand below the 3: they leave the rank counts and the
// run is checked as starting at -1 or -2.
int CThrowTableLogic::CheckRunFromLowRanks(int* copy, int nLength, int k, int* pnStart)
{
  // Example for A-2-3-4-5 with the option on: the 2 and the A leave, nLength falls from 5 to 3,
  // nLow becomes -2 and the 3, 4 and 5 remain to be checked. The A leaves only together with a 2,
  // so in 10-J-Q-K-A it stays at the top.
  int nLow = 0;
  if ((m_nOptions & TABLE_OPTION_LOW_RUNS) && copy[CARD_RANK_2] > 0) {
    copy[CARD_RANK_2] = 0;
    nLow = -1;
    nLength -= 1;
    if (copy[CARD_RANK_A] > 0) {
      copy[CARD_RANK_A] = 0;
      nLow = -2;
      nLength -= 1;
    }
  }
  int nStart = 0;
  if (!CheckRun(copy, nLength, k, nLow, &nStart))
    return 0;
  if (pnStart)
    *pnStart = nLow ? nLow : nStart;
  return 1;
}

int CThrowTableLogic::CheckRun(const int* pRanks, int nLength, int k, int nLow, int* pnStart)
{
  // With low runs enabled the 2 has already left the counts at this point, so this option then
  // finds nothing to refuse.
  if ((m_nOptions & TABLE_OPTION_NO_2_IN_RUNS) && pRanks[CARD_RANK_2] > 0)
    return 0;
  // The part above the 2 must begin at rank 1; otherwise 2-4-5-6 would pass with a gap.
  if (nLow && pRanks[1] != k)
    return 0;
  return HasRunAt(pRanks, nLength, k, 1, pnStart);
}

// Finds the first rank from nStart that holds exactly k cards and requires the following nLength -
// 1 ranks to hold k as well. The start goes out only on success.
int CThrowTableLogic::HasRunAt(const int* pRanks, int nLength, int k, int nStart, int* pnStart)
{
  if (nLength < 1)
    return 0;
  int r = nStart < 0 ? 0 : nStart;
  while (r < m_nRankSlots && pRanks[r] != k)
    r++;
  // Also catches the case where no rank was found, as r then equals m_nRankSlots. With 13 slots a
  // run of 5 may start at rank 8 and cover 8 to 12, but not at 9.
  if (r + nLength > m_nRankSlots)
    return 0;
  for (int i = 1; i < nLength; i++) {
    if (pRanks[r + i] != k)
      return 0;
  }
  if (pnStart)
    *pnStart = r;
  return 1;
}

int CThrowTableLogic::IsSingle(const int* pRanks) { return TotalOf(pRanks) == 1 ? CG_SINGLE : 0; }

// A small and a big joker have separate ranks and so make no pair.
int CThrowTableLogic::IsPair(const int* pRanks)
{
  if (TotalOf(pRanks) != 2)
    return 0;
  for (int r = 1; r < CARD_RANK_SLOTS; r++) {
    if (pRanks[r] == 2)
      return CG_PAIR;
  }
  return 0;
}

int CThrowTableLogic::IsTriple(const int* pRanks)
{
  if (TotalOf(pRanks) != 3)
    return 0;
  for (int r = 1; r < CARD_RANK_SLOTS; r++) {
    if (pRanks[r] == 3)
      return CG_TRIPLE;
  }
  return 0;
}

// Each rank of a straight holds one card, so the card total serves as the run length. The n > 0
// test keeps an empty set out when nLeastLength is 0.
int CThrowTableLogic::IsStraight(const int* pRanks, int nLeastLength)
{
  int n = TotalOf(pRanks);
  return n >= nLeastLength && n > 0 && IsConsecutive(pRanks, n, 1, nullptr) ? CG_STRAIGHT : 0;
}

// nLeastLength counts ranks, not cards: a least length of 3 asks for 6 cards.
int CThrowTableLogic::IsPairStraight(const int* pRanks, int nLeastLength)
{
  int n = TotalOf(pRanks);
  return n > 0 && n % 2 == 0 && n >= 2 * nLeastLength && IsConsecutive(pRanks, n / 2, 2, nullptr) ? CG_PAIR_STRAIGHT
                                                                                                  : 0;
}

int CThrowTableLogic::IsTripleStraight(const int* pRanks, int nLeastLength)
{
  int n = TotalOf(pRanks);
  return n > 0 && n % 3 == 0 && n >= 3 * nLeastLength && IsConsecutive(pRanks, n / 3, 3, nullptr) ? CG_TRIPLE_STRAIGHT
                                                                                                  : 0;
}

// The first rank with at least nLeastCount cards decides. With a least count of 4, five cards of
// rank 7 are a bomb; four of rank 7 plus one other card are a bomb only under
// TABLE_OPTION_BOMB_PLUS_ONE. pnRank is written only on success.
int CThrowTableLogic::IsBomb(const int* pRanks, int nLeastCount, int* pnRank)
{
  int n = TotalOf(pRanks);
  if (n < nLeastCount || nLeastCount < 1)
    return 0;
  for (int r = 1; r < CARD_RANK_SLOTS; r++) {
    if (pRanks[r] < nLeastCount)
      continue;
    int nRest = n - pRanks[r];
    if (nRest == 0 || ((m_nOptions & TABLE_OPTION_BOMB_PLUS_ONE) && nRest == 1)) {
      if (pnRank)
        *pnRank = r;
      return CG_BOMB;
    }
    // For a least count of 2 or more no later rank can do better, because the cards of this rank
    // would then be its surplus.
    return 0;
  }
  return 0;
}

// Skips single cards so that the extra card of a bomb is not taken for the bomb. With one card at
// rank 2 and five at rank 7 it answers 5, and GroupKeyRank uses that to find rank 7.
int CThrowTableLogic::BombCardsPerRank(const int* pRanks)
{
  for (int r = 1; r < CARD_RANK_SLOTS; r++) {
    if (pRanks[r] > 1)
      return pRanks[r];
  }
  return 4;
}

// The ranks present must share one count d, which then gives the run length: 12 cards with d 4 are
// 3 ranks.
int CThrowTableLogic::IsBombStraight(const int* pRanks, int nLeastRanks, int nLeastPerRank)
{
  int n = TotalOf(pRanks);
  if (n < nLeastRanks * nLeastPerRank || n == 0)
    return 0;
  int d = 0;
  for (int r = 1; r < CARD_RANK_SLOTS; r++) {
    if (pRanks[r] == 0)
      continue;
    if (d == 0)
      d = pRanks[r];
    else if (pRanks[r] != d)
      return 0;
  }
  // The least number of ranks holds too: two ranks of eight are no bomb run.
  if (d < nLeastPerRank || n / d < nLeastRanks)
    return 0;
  return IsConsecutive(pRanks, n / d, d, nullptr) ? CG_BOMB_STRAIGHT : 0;
}

// In a bomb run the ranks hold equal counts, so the lowest one gives the k that RunStartRank
// needs. Empty counts give 0, which RunStartRank does not divide by.
int CThrowTableLogic::CountAtKeyRank(const int* pRanks)
{
  int r = LowestRank(pRanks);
  return r > 0 ? pRanks[r] : 0;
}

// Needs the jokers of all decks and nothing else: with 2 decks, two small and two big ones.
int CThrowTableLogic::IsJokerBomb(const int* pRanks)
{
  return TotalOf(pRanks) == 2 * m_nDecks && pRanks[CARD_RANK_SMALL_JOKER] == m_nDecks &&
                 pRanks[CARD_RANK_BIG_JOKER] == m_nDecks
             ? CG_JOKER_BOMB
             : 0;
}

// Splits counts into the ranks holding 2 and those holding 3; false for any other count.
static bool SplitPairsAndTriples(const int* pRanks, int* pPairs, int* pTriples)
{
  memset(pPairs, 0, sizeof(int) * CARD_COUNTS_SIZE);
  memset(pTriples, 0, sizeof(int) * CARD_COUNTS_SIZE);
  for (int r = 1; r < CARD_RANK_SLOTS; r++) {
    if (pRanks[r] == 0)
      continue;
    if (pRanks[r] == 2)
      pPairs[r] = 2;
    else if (pRanks[r] == 3)
      pTriples[r] = 3;
    else
      return false;
  }
  return true;
}

int CThrowTableLogic::IsFullHouse(const int* pRanks)
{
  if (TotalOf(pRanks) != 5)
    return 0;
  int pairs[CARD_COUNTS_SIZE], triples[CARD_COUNTS_SIZE];
  if (!SplitPairsAndTriples(pRanks, pairs, triples))
    return 0;
  // The qualified calls keep overrides of IsPair and IsTriple out of this test.
  return CThrowTableLogic::IsPair(pairs) && CThrowTableLogic::IsTriple(triples) ? CG_FULL_HOUSE : 0;
}

int CThrowTableLogic::IsFullHouseStraight(const int* pRanks, int nLeastLength)
{
  int n = TotalOf(pRanks);
  if (n == 0 || n % 5 != 0 || n < 5 * nLeastLength)
    return 0;
  int pairs[CARD_COUNTS_SIZE], triples[CARD_COUNTS_SIZE];
  if (!SplitPairsAndTriples(pRanks, pairs, triples))
    return 0;
  // The pairs and the triples are checked as two separate runs, which may lie apart: pairs at
  // ranks 4 and 5 with triples at 8 and 9 pass with a least length of 2.
  return IsPairStraight(pairs, nLeastLength) && IsTripleStraight(triples, nLeastLength) ? CG_FULL_HOUSE_STRAIGHT : 0;
}

// Goes through the virtual KindsToRanks, so an override of the folding reaches the try operations
// here.
CardCounts CThrowTableLogic::FoldRanks(const int* pKinds)
{
  CardCounts ranks{};
  KindsToRanks(pKinds, ranks.data());
  return ranks;
}

// Like the other try operations below, answers the type or 0 and leaves pGroup untouched when the
// predicate fails. The stored wild count of 0 marks a group found without substitution.
int CThrowTableLogic::TrySingle(const int* pKinds, CardGroup* pGroup, int)
{
  const CardCounts ranks = FoldRanks(pKinds);
  return IsSingle(ranks.data()) ? SetGroup(pGroup, CG_SINGLE, ranks.data(), 0) : 0;
}

int CThrowTableLogic::TryPair(const int* pKinds, CardGroup* pGroup, int)
{
  const CardCounts ranks = FoldRanks(pKinds);
  return IsPair(ranks.data()) ? SetGroup(pGroup, CG_PAIR, ranks.data(), 0) : 0;
}

int CThrowTableLogic::TryTriple(const int* pKinds, CardGroup* pGroup, int)
{
  const CardCounts ranks = FoldRanks(pKinds);
  return IsTriple(ranks.data()) ? SetGroup(pGroup, CG_TRIPLE, ranks.data(), 0) : 0;
}

int CThrowTableLogic::TryStraight(const int* pKinds, CardGroup* pGroup, int nLeastLength)
{
  const CardCounts ranks = FoldRanks(pKinds);
  return IsStraight(ranks.data(), nLeastLength) ? SetGroup(pGroup, CG_STRAIGHT, ranks.data(), 0) : 0;
}

int CThrowTableLogic::TryPairStraight(const int* pKinds, CardGroup* pGroup, int nLeastLength)
{
  const CardCounts ranks = FoldRanks(pKinds);
  return IsPairStraight(ranks.data(), nLeastLength) ? SetGroup(pGroup, CG_PAIR_STRAIGHT, ranks.data(), 0) : 0;
}

int CThrowTableLogic::TryTripleStraight(const int* pKinds, CardGroup* pGroup, int nLeastLength)
{
  const CardCounts ranks = FoldRanks(pKinds);
  return IsTripleStraight(ranks.data(), nLeastLength) ? SetGroup(pGroup, CG_TRIPLE_STRAIGHT, ranks.data(), 0) : 0;
}

int CThrowTableLogic::TryBomb(const int* pKinds, CardGroup* pGroup, int nLeastCount)
{
  const CardCounts ranks = FoldRanks(pKinds);
  return IsBomb(ranks.data(), nLeastCount, nullptr) ? SetGroup(pGroup, CG_BOMB, ranks.data(), 0) : 0;
}

int CThrowTableLogic::TryBombStraight(const int* pKinds, CardGroup* pGroup, int nLeastRanks, int nLeastPerRank)
{
  const CardCounts ranks = FoldRanks(pKinds);
  return IsBombStraight(ranks.data(), nLeastRanks, nLeastPerRank) ? SetGroup(pGroup, CG_BOMB_STRAIGHT, ranks.data(), 0)
                                                                  : 0;
}

int CThrowTableLogic::TryJokerBomb(const int* pKinds, CardGroup* pGroup, int)
{
  const CardCounts ranks = FoldRanks(pKinds);
  return IsJokerBomb(ranks.data()) ? SetGroup(pGroup, CG_JOKER_BOMB, ranks.data(), 0) : 0;
}

int CThrowTableLogic::TryFullHouse(const int* pKinds, CardGroup* pGroup, int)
{
  const CardCounts ranks = FoldRanks(pKinds);
  return IsFullHouse(ranks.data()) ? SetGroup(pGroup, CG_FULL_HOUSE, ranks.data(), 0) : 0;
}

int CThrowTableLogic::TryFullHouseStraight(const int* pKinds, CardGroup* pGroup, int nLeastLength)
{
  const CardCounts ranks = FoldRanks(pKinds);
  return IsFullHouseStraight(ranks.data(), nLeastLength) ? SetGroup(pGroup, CG_FULL_HOUSE_STRAIGHT, ranks.data(), 0)
                                                         : 0;
}

// A card that forms no group gives 0, because ClassifyGroup clears the group on failure.
int CThrowTableLogic::CardValue(int nCardID)
{
  CardGroup g;
  ClassifyGroup(1, &nCardID, &g);
  return g.nKeyRank;
}

int CThrowTableLogic::ClassifyGroup(int n, const int* pCards, CardGroup* pGroup)
{
  memset(pGroup, 0, sizeof(*pGroup));
  int kinds[CARD_COUNTS_SIZE] = {0};
  CardsToKinds(pCards, n, kinds);
  // Order matters where cards fit several types: three cards of one rank with two wild cards are
  // taken as a bomb before the full house is tried. Plain forms go before their wild forms. The
  // limits are 4 cards for a bomb, 5 for a straight, 3 ranks for pairs and 2 for triples.
  if (TryJokerBomb(kinds, pGroup, 0) || TryBomb(kinds, pGroup, 4) || TryWildBomb(kinds, pGroup, 4) ||
      TrySingle(kinds, pGroup, 0) || TryPair(kinds, pGroup, 0) || TryWildPair(kinds, pGroup) ||
      TryTriple(kinds, pGroup, 0) || TryWildTriple(kinds, pGroup) || TryStraight(kinds, pGroup, 5) ||
      TryWildStraight(kinds, pGroup, 5) || TryPairStraight(kinds, pGroup, 3) || TryWildPairStraight(kinds, pGroup, 3) ||
      TryTripleStraight(kinds, pGroup, 2) || TryWildTripleStraight(kinds, pGroup, 2) ||
      TryFullHouse(kinds, pGroup, 0) || TryWildFullHouse(kinds, pGroup) || TryFullHouseStraight(kinds, pGroup, 2))
    return pGroup->nType;
  memset(pGroup, 0, sizeof(*pGroup));
  return 0;
}

int CThrowTableLogic::WildGroupKey(const int* pKinds)
{
  const CardCounts ranks = FoldRanks(pKinds);
  return LowestRank(ranks.data());
}

// Scans from 1, so the answer 0 is free to mean that no rank is present.
int CThrowTableLogic::LowestRank(const int* pRanks)
{
  for (int r = 1; r < CARD_RANK_SLOTS; r++) {
    if (pRanks[r])
      return r;
  }
  return 0;
}

int CThrowTableLogic::HighestRank(const int* pRanks)
{
  for (int r = CARD_RANK_SLOTS - 1; r >= 1; r--) {
    if (pRanks[r])
      return r;
  }
  return 0;
}

// The count must be exactly k; a rank with more cards is passed over.
int CThrowTableLogic::HighestRankWithCount(const int* pRanks, int k)
{
  for (int r = CARD_RANK_SLOTS - 1; r >= 1; r--) {
    if (pRanks[r] == k)
      return r;
  }
  return 0;
}

int CThrowTableLogic::LowestRankWithCount(const int* pRanks, int k)
{
  for (int r = 1; r < CARD_RANK_SLOTS; r++) {
    if (pRanks[r] == k)
      return r;
  }
  return 0;
}

// Gives the rank by which CompareGroups orders two groups of the same type and size.
int CThrowTableLogic::GroupKeyRank(int nType, const int* pRanks)
{
  switch (nType) {
  case CG_SINGLE:
  case CG_PAIR:
  case CG_TRIPLE:
    return LowestRank(pRanks);
  case CG_STRAIGHT:
    return RunStartRank(pRanks, 1);
  case CG_PAIR_STRAIGHT:
    return RunStartRank(pRanks, 2);
  case CG_TRIPLE_STRAIGHT:
    return RunStartRank(pRanks, 3);
  case CG_BOMB: {
    int r = 0;
    // The count found by BombCardsPerRank becomes the least count, so a single extra card of a
    // lower rank cannot become the key.
    IsBomb(pRanks, BombCardsPerRank(pRanks), &r);
    return r;
  }
  case CG_BOMB_STRAIGHT:
    return RunStartRank(pRanks, CountAtKeyRank(pRanks));
  case CG_JOKER_BOMB:
    // One past the last rank that HasRunAt examines, so above the start of a run.
    return m_nRankSlots;
  case CG_FULL_HOUSE:
  case CG_FULL_HOUSE_STRAIGHT:
    // The triple ranks a full house; the pair has no say.
    return HighestRankWithCount(pRanks, 3);
  default:
    return 0;
  }
}

// Only a run starting below the 3 needs its computed start. A-2-3-4-5 has 1 as its lowest rank,
// just like 3-4-5-6-7, and the two would tie; with the start the first gets -2 and loses. Counts
// that form no run also fall back to the lowest rank.
int CThrowTableLogic::RunStartRank(const int* pRanks, int k)
{
  int n = TotalOf(pRanks);
  int nStart = 0;
  if (k > 0 && n % k == 0 && IsConsecutive(pRanks, n / k, k, &nStart) && nStart < 0)
    return nStart;
  return LowestRank(pRanks);
}
