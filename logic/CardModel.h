// The card vocabulary that the rules classes, the robot and the game client share: card ids,
// their suit and rank, the count arrays the rules work on, the group types and CardGroup.
// Everything is plain integer data; nothing here owns memory.
//
// Card id 0..103: suit id / 26, rank value id % 13 + 1 (1..13 = 3 4 5 6 7 8 9 10 J Q K A 2);
// 104/106 small joker, 105/107 big joker; -1 is an empty slot of a card list.
// Rank index: the rank value for suits 0..3, rank value + 14 for the jokers (15 small, 16 big).
// Kind index: suit * 14 + rank value (57 small joker, 58 big joker).
#pragma once

#include <array>

#include "win/base.h"

enum {
  CARD_DECK_SIZE = 108,
  CARD_HAND_SIZE = 27,
  CARD_LIST_SIZE = 64,    // entries of a card list (ids, -1 for an empty slot)
  CARD_COUNTS_SIZE = 64,  // entries of every kind-count and rank-count array
  CARD_KIND_SLOTS = 59,
  CARD_KINDS_PER_SUIT = 14,
  CARD_RANK_SLOTS = 17,
  CARD_RANK_A = 12,
  CARD_RANK_2 = 13,
  CARD_RANK_SMALL_JOKER = 15,
  CARD_RANK_BIG_JOKER = 16,
  CARD_KIND_SMALL_JOKER = 57,
  CARD_KIND_BIG_JOKER = 58,
  CARD_ID_SMALL_JOKER = 104,
  CARD_ID_BIG_JOKER = 105,
};

// A kind-count or rank-count array as a value.
using CardCounts = std::array<int, CARD_COUNTS_SIZE>;

// Group types; a classification answers exactly one of them, or 0.
enum {
  CG_SINGLE = 1,
  CG_PAIR = 2,
  CG_TRIPLE = 4,
  CG_STRAIGHT = 16,
  CG_PAIR_STRAIGHT = 32,
  CG_TRIPLE_STRAIGHT = 64,
  CG_BOMB = 256,
  CG_BOMB_STRAIGHT = 512,
  CG_JOKER_BOMB = 1024,
  CG_FULL_HOUSE = 4096,
  CG_FULL_HOUSE_STRAIGHT = 8192,
};

// The result of classifying a set of cards.
struct CardGroup {
  int nType;     // a CG_ value, 0 for no group
  int nWild;     // 1 when wild cards were needed to form the group
  int nKeyRank;  // decides comparisons between groups of one type
  int nReserved[4];
};
static_assert(sizeof(CardGroup) == 28);

// One card of the deck as the card layer keeps it.
struct CardRecord {
  int nCardID;
  int nSuit;
  int nRank;
  int nState;  // 0 in the deck, 1 in a hand, -1 played, -2 taken by a pick on a copy
  int nOwner;  // chair, -1 none
  int nExtra1;
  int nExtra2;
};
static_assert(sizeof(CardRecord) == 28);

enum {
  CARD_STATE_DECK = 0,
  CARD_STATE_HAND = 1,
  CARD_STATE_PLAYED = -1,
  CARD_STATE_PICKED = -2,
};

int CardSuit(int nCardID);
int CardRank(int nCardID);
int GetRankIndex(int nCardID);
// Adds the n cards of the list (entries >= 0 of the deck) to kinds[suit * 14 + rank].
int CardsToKinds(const int* pCards, int n, int* pKinds);
// Folds CARD_COUNTS_SIZE kind counts into rank counts by rank index; answers the number of cards folded.
int KindsToRanks(const int* pKinds, int* pRanks);
// True for CG_BOMB, CG_BOMB_STRAIGHT and CG_JOKER_BOMB (any of their bits).
inline bool IsBombTypeValue(int nType) { return (nType & (CG_BOMB | CG_BOMB_STRAIGHT | CG_JOKER_BOMB)) != 0; }
