/*
 * Maps card ids to suits and ranks, counts a card list by kind, and folds those counts into counts
 * by rank. Both counting functions add to what the arrays already hold, so a fresh count needs
 * zeroed arrays.
 */
#include "logic/CardModel.h"

int CardSuit(int nCardID)
{
  if (nCardID < 0 || nCardID >= CARD_DECK_SIZE)
    return -1;
  return nCardID / 26;
}

int CardRank(int nCardID)
{
  if (nCardID < 0 || nCardID >= CARD_DECK_SIZE)
    return 0;
  if (nCardID < 104)
    return nCardID % 13 + 1;
  return nCardID % 2 + 1;
}

int GetRankIndex(int nCardID)
{
  if (nCardID < 0 || nCardID >= CARD_DECK_SIZE)
    return 0;
  if (nCardID < 104)
    return nCardID % 13 + 1;
  // The offset keeps jokers clear of the suited ranks: id 105 gives 105 % 2 + 1 + 14 = 16.
  return nCardID % 2 + 1 + 14;
}

int CardsToKinds(const int* pCards, int n, int* pKinds)
{
  int nAdded = 0;
  for (int i = 0; i < n; i++) {
    int id = pCards[i];
    if (id < 0 || id >= CARD_DECK_SIZE)
      continue;  // an id outside the deck is skipped, never written
    pKinds[CardSuit(id) * CARD_KINDS_PER_SUIT + CardRank(id)]++;
    nAdded++;
  }
  return nAdded;
}

int KindsToRanks(const int* pKinds, int* pRanks)
{
  int nFolded = 0;
  for (int kind = 0; kind < CARD_KIND_SLOTS; kind++) {
    int r = kind % CARD_KINDS_PER_SUIT;
    // Ranks start at 1, so slot 0 of each suit holds no card.
    if (r == 0 || pKinds[kind] == 0)
      continue;
    int index = kind / CARD_KINDS_PER_SUIT == 4 ? r + 14 : r;
    if (kind / CARD_KINDS_PER_SUIT == 4 && r > 2)
      continue;
    pRanks[index] += pKinds[kind];
    nFolded += pKinds[kind];
  }
  return nFolded;
}
