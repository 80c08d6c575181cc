/*
 * Holds a table's deck, hands and bidding. A round turns shuffled card IDs into records, deals
 * them from a start chair, then reads a reveal card by position. A hand is stored twice, as state
 * and owner on the records and as kind counts per chair, so code that changes one must change the
 * other. Lookups of particular cards scan the records, while hand sizes come from the counts. Suit
 * and rank come from overridable methods, and kind numbers are computed from them. Bidding settles
 * the bid value and the first chair, which decides the banker's team.
 */
#include "logic/CCardTableLogic.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "logic/GameRecords.h"
#include "logic/RecordIO.h"
#include "logic/RulesFiles.h"
#include "net/OskUtil.h"
#include "win/kernel.h"

using namespace recordio;

// The bottom count is clamped to 0..BOTTOM_CARDS_MAX because it later bounds writes into the fixed
// array m_nBottom. A count of 40 becomes 32, and -1 becomes 0.
CCardTableLogic::CCardTableLogic(int nRoomID, int nTableNo, int nScoreUnit, int nChairCount, int nOptions,
                                 int nReserved, int nCounterLimit, int nDeckSize, int nDecks, int nHandSize,
                                 int nBottomCards, int nKindSlots, int nKindsPerSuit, int nRankSlots,
                                 const int* pMinRun, int nSecondThrowTime, int nReserved1, int nReserved2,
                                 int nLeastWinningBid, int nMostBid, int nDefaultBid)
    : CTableLogic(nRoomID, nTableNo, nScoreUnit, nChairCount, nOptions, nReserved, nCounterLimit),
      m_nDeckSize(nDeckSize), m_nDecks(nDecks), m_nHandSize(nHandSize),
      m_nBottomCards(nBottomCards < 0 ? 0 : (nBottomCards > BOTTOM_CARDS_MAX ? BOTTOM_CARDS_MAX : nBottomCards)),
      m_nKindSlots(nKindSlots), m_nKindsPerSuit(nKindsPerSuit), m_nRankSlots(nRankSlots),
      m_nSecondThrowTime(nSecondThrowTime), m_nReserved1(nReserved1), m_nReserved2(nReserved2),
      m_nLeastWinningBid(nLeastWinningBid), m_nMostBid(nMostBid), m_nDefaultBid(nDefaultBid)
{
  memset(m_nMinRun, 0, sizeof(m_nMinRun));
  // A caller that passes pMinRun must supply a full 16 ints, since the whole array is copied. With
  // null the table stays all zero.
  if (pMinRun)
    memcpy(m_nMinRun, pMinRun, sizeof(m_nMinRun));
  m_nDealStartChair = m_nFirstLeadChair = -1;
  CCardTableLogic::Reset(1);
}

CCardTableLogic::~CCardTableLogic() = default;

// Empties the deck and zeroes the kind counts together, which keeps the two views of a hand in
// step. DealCards adds to the counts without clearing them, so a reset has to come between two
// deals.
int CCardTableLogic::Reset(int bFull)
{
  CTableLogic::Reset(bFull);
  // The deal-start and first-lead chairs carry over from one game to the next (FinishGame sets
  // them just before its reset); everything else about the cards belongs to one game.
  if (bFull) {
    m_nDealStartChair = -1;
    m_nFirstLeadChair = -1;
  }
  m_cards.clear();
  memset(m_nChairKinds, 0, sizeof(m_nChairKinds));
  for (int& id : m_nBottom)
    id = -1;
  m_nBidCount = 0;
  memset(m_bids, 0, sizeof(m_bids));
  // This is also the mark that bids are compared with when a bidding round is evaluated in
  // HandleBid.
  m_nBidValue = 100;
  m_nDealOffset = 0;
  m_nRevealPos = m_nRevealCard = -1;
  m_nTablePoints = 0;
  memset(m_reserved, 0, sizeof(m_reserved));
  m_dwLastRemovalTick = 0;
  m_nThrowCount = 0;
  return 1;
}

// The order matters. Dealing needs the shuffled records, the offset and the start chair;
// GetRevealCard reads the position stored just before it; and ChooseFirstLeadChair returns the
// m_nFirstChair drawn near the top.
void CCardTableLogic::StartRound()
{
  ShuffleDeck();
  m_nFirstChair = RandomChair();
  m_nDealOffset = GetDealOffset();
  m_nDealStartChair = ChooseDealStartChair();
  DealCards();
  m_nRevealPos = GetRevealIndex();
  m_nRevealCard = GetRevealCard();
  m_nFirstLeadChair = ChooseFirstLeadChair();
}

void CCardTableLogic::FinishGame(const void* pEndRecord, int nSize)
{
  // Both chairs are picked before the base class finishes the game. In this class StartRound
  // chooses them afresh, so the carried values matter to a subclass whose Choose methods read
  // them.
  m_nDealStartChair = NextDealStartChair();
  m_nFirstLeadChair = NextFirstLeadChair();
  CTableLogic::FinishGame(pEndRecord, nSize);
}

int CCardTableLogic::GetSnapshotSize() { return SNAPSHOT_SIZE_CARD; }

// Writes the card section at fixed byte offsets behind the base section. Offsets and field sizes
// must agree: seven ints at 444 end at 472, where the 16 run lengths begin, and those end at 536.
int CCardTableLogic::FillSnapshot(BYTE* pRecord, int nSize, int nChair, int bLookOn)
{
  if (!CTableLogic::FillSnapshot(pRecord, nSize, nChair, bLookOn))
    return 0;
  const int values[7] = {m_nDeckSize,  m_nDecks,        m_nHandSize, m_nBottomCards,
                         m_nKindSlots, m_nKindsPerSuit, m_nRankSlots};
  PutInts(pRecord, nSize, 444, values, 7);
  PutInts(pRecord, nSize, 472, m_nMinRun, 16);
  PutInt(pRecord, nSize, 536, m_nSecondThrowTime);
  const int reserved[5] = {m_nReserved1, m_nReserved2, m_nLeastWinningBid, m_nMostBid, m_nDefaultBid};
  PutInts(pRecord, nSize, 540, reserved, 5);
  PutInt(pRecord, nSize, 560, m_nDealStartChair);
  PutInt(pRecord, nSize, 564, m_nFirstLeadChair);
  for (int i = 0; i < BOTTOM_CARDS_MAX; i++)
    PutInt(pRecord, nSize, 568 + 4 * i, nChair == m_nFirstChair ? m_nBottom[i] : -1);
  for (int c = 0; c < MAX_CHAIRS; c++) {
    int hand[CARD_LIST_SIZE];
    FillEmpty(hand, CARD_LIST_SIZE);
    // The other hands, and the hand shown to a looker-on, go out as empty lists, so the record
    // does not reveal them.
    if (c == nChair && !bLookOn)
      GetHandCards(c, hand, CARD_LIST_SIZE);
    PutInts(pRecord, nSize, 696 + 256 * c, hand, CARD_LIST_SIZE);
  }
  PutInt(pRecord, nSize, 2744, m_nBidCount);
  // The bids are copied as raw structs: 32 records of 28 bytes take 896 bytes, and 2748 + 896
  // gives the next offset, 3644.
  PutBytes(pRecord, nSize, 2748, m_bids, sizeof(m_bids));
  PutInt(pRecord, nSize, 3644, m_nBidValue);
  PutInt(pRecord, nSize, 3648, m_nDealOffset);
  PutInt(pRecord, nSize, 3652, m_nRevealPos);
  PutInt(pRecord, nSize, 3656, m_nRevealCard);
  PutInt(pRecord, nSize, 3660, m_nTablePoints);
  PutBytes(pRecord, nSize, 3664, m_reserved, sizeof(m_reserved));
  PutInt(pRecord, nSize, 5744, m_nThrowCount);
  return 1;
}

int CCardTableLogic::GetEndInfoSize() { return END_INFO_SIZE_CARD; }

int CCardTableLogic::FillEndInfo(BYTE* pRecord, int nSize, int a, int b)
{
  return CTableLogic::FillEndInfo(pRecord, nSize, a, b);
}

// Adds the int at index 140 of the end record, bytes 560 to 563, to m_bFirstBout. That needs at
// least 564 bytes; with a null or shorter record the value added is 0.
int CCardTableLogic::AfterGame(const void* pEndRecord, int nSize)
{
  int nWord = 0;
  if (pEndRecord && nSize >= 141 * 4)
    memcpy(&nWord, (const BYTE*)pEndRecord + 140 * 4, 4);
  m_bFirstBout += nWord;
  return m_bFirstBout;
}

int CCardTableLogic::PrepareAutoThrow(int, BYTE*, int) { return 1; }

// Puts m_nFirstChair alone in team 0 and the other seats in use in team 1, with -1 for seats
// beyond the chair count. Run it after the first chair is final, because a later change does not
// update the teams.
int CCardTableLogic::InitTeamsBankerVsRest()
{
  for (int c = 0; c < MAX_CHAIRS; c++)
    m_nTeams[c] = c >= m_nChairCount ? -1 : (c == m_nFirstChair ? 0 : 1);
  return 2;
}

int CCardTableLogic::GetDealOffset() { return 0; }
// Picks the middle of the deck, index 54 for 108 cards. The card there may have been dealt
// already, since revealing does not take it out of a hand.
int CCardTableLogic::GetRevealIndex() { return m_nDeckSize / 2; }

int CCardTableLogic::GetRevealCard() { return CardAt(m_nRevealPos); }

int CCardTableLogic::ChooseDealStartChair() { return RandomBelow(m_nChairCount, m_pRandomSource); }
int CCardTableLogic::NextDealStartChair() { return RandomBelow(m_nChairCount, m_pRandomSource); }
int CCardTableLogic::ChooseFirstLeadChair() { return m_nFirstChair; }
int CCardTableLogic::NextFirstLeadChair() { return m_nFirstChair; }

int CCardTableLogic::IsNotWaiting() { return !(m_dwStatus & TS_WAITING); }

// Walks on from nChair and returns the first other chair that holds cards. It gives -1 when nobody
// else has any, even if nChair itself still does.
int CCardTableLogic::NextChairWithCards(int nChair)
{
  int c = nChair;
  for (int i = 0; i < m_nChairCount; i++) {
    c = NextChair(c);
    if (c == nChair)
      break;
    if (CardsInHand(c) > 0)
      return c;
  }
  return -1;
}

void CCardTableLogic::ShuffleDeck()
{
  int nSalt = 0;
  // The salt mixes in the user at chair 0 and is 0 when that seat is empty. DWORD arithmetic lets
  // a large user ID wrap instead of overflowing a signed int.
  if (m_pChairUsers[0])
    nSalt = (int)((DWORD)m_pChairUsers[0]->m_nUserID + 10u * (DWORD)m_pChairUsers[0]->m_nLookOn);
  std::vector<int> ids;
  RandomPermutation(ids, m_nDeckSize, nSalt, m_pRandomSource);
  m_cards.clear();
  BuildCardList(ids.data(), (int)ids.size());
}

// Appends one record per ID, so a record's index is its deck position; CardAt and DealCards depend
// on that. Suit and rank are stored here, so later kind lookups on records reuse them.
void CCardTableLogic::BuildCardList(const int* pIDs, int n)
{
  for (int i = 0; i < n; i++) {
    CardRecord r = {pIDs[i], CardSuit(pIDs[i]), CardRank(pIDs[i]), CARD_STATE_DECK, -1, -1, 0};
    m_cards.push_back(r);
  }
}

// The Made key in the test ini selects the direction. Zero writes the current order to Total as
// IDs separated by bars; any other value loads Total over pIDs. Setting Made after a run therefore
// replays that deal.
void CCardTableLogic::ApplyTestDeal(int* pIDs)
{
  char szPath[MAX_PATH];
  GetTestIniPath(szPath, sizeof(szPath));
  if (GetPrivateProfileIntA("Card", "Made", 0, szPath) != 0) {
    std::string text(4096, '\0');
    GetPrivateProfileStringA("Card", "Total", "", text.data(), 4096, szPath);
    char* fields[514];
    char* pRest = nullptr;
    int n = SplitByBar(text.data(), fields, 514, &pRest);
    for (int i = 0; i < m_nDeckSize && i < n; i++) {
      // A short list replaces just the front of the deck, and the IDs after it keep the values
      // passed in.
      if (!fields[i] || !fields[i][0])
        break;
      pIDs[i] = atoi(fields[i]);
    }
  } else {
    std::string text;
    for (int i = 0; i < m_nDeckSize; i++)
      text += std::to_string(pIDs[i]) + "|";
    WritePrivateProfileStringA("Card", "Total", text.c_str(), szPath);
  }
}

// Uses the same Made switch for a single number. While Made is set, a missing key yields 0, not
// nValue.
int CCardTableLogic::TestIniValue(const char* pszKey, int nValue)
{
  char szPath[MAX_PATH];
  GetTestIniPath(szPath, sizeof(szPath));
  if (GetPrivateProfileIntA("Card", "Made", 0, szPath) != 0)
    return (int)GetPrivateProfileIntA("Card", pszKey, 0, szPath);
  char szValue[16];
  snprintf(szValue, sizeof(szValue), "%d", nValue);
  WritePrivateProfileStringA("Card", pszKey, szValue, szPath);
  return nValue;
}

// Integer division, so a remainder stays undealt: 54 cards with 3 bottom cards and 3 chairs give
// 17 each. The chair count must not be zero.
int CCardTableLogic::CardsPerChair() { return (m_nDeckSize - m_nBottomCards) / m_nChairCount; }

// Deals one card at a time, round by round. With four chairs and offset 0, the start chair gets
// positions 0, 4, 8 and so on. An invalid start chair falls back to 0.
void CCardTableLogic::DealCards()
{
  int nDeck = (int)m_cards.size();
  if (nDeck == 0)
    return;
  int pos = m_nDealOffset;
  int nStart = IsValidChair(m_nDealStartChair) ? m_nDealStartChair : 0;
  for (int round = 0; round < CardsPerChair(); round++) {
    int c = nStart;
    for (int i = 0; i < m_nChairCount; i++) {
      // Adding nDeck before the second modulo keeps the index valid for a negative offset:
      // position -1 in a deck of 108 becomes 107.
      CardRecord& r = m_cards[((pos % nDeck) + nDeck) % nDeck];
      pos++;
      r.nState = CARD_STATE_HAND;
      r.nOwner = c;
      IncKindOfCard(c, r.nCardID);
      c = NextChair(c);
    }
  }
  // The bottom follows straight after the dealt cards. These records keep the deck state and have
  // no kind count, so they belong to no hand.
  for (int i = 0; i < m_nBottomCards; i++)
    m_nBottom[i] = m_cards[((pos++ % nDeck) + nDeck) % nDeck].nCardID;
}

// Checks that every real kind occurs once per deck. With 59 slots, 14 kinds per suit and 2 decks,
// five slots are skipped and the other 54 must each count 2, which makes 108 cards.
int CCardTableLogic::IsDeckComplete()
{
  int kinds[CARD_COUNTS_SIZE] = {0};
  for (const CardRecord& r : m_cards) {
    int id = r.nCardID;
    ::CardsToKinds(&id, 1, kinds);
  }
  for (int k = 0; k < m_nKindSlots && k < CARD_COUNTS_SIZE; k++) {
    // Ranks start at 1, so the first slot of a suit stands for no card.
    if (k % m_nKindsPerSuit == 0)
      continue;
    if (k / 14 == 4 && k % 14 > 2)  // only two joker kinds exist
      continue;
    if (kinds[k] != m_nDecks)
      return 0;
  }
  return 1;
}

int CCardTableLogic::IndexOfCard(int nCardID)
{
  for (size_t i = 0; i < m_cards.size(); i++) {
    if (m_cards[i].nCardID == nCardID)
      return (int)i;
  }
  return -1;
}

int CCardTableLogic::CardAt(int nPosition)
{
  if (nPosition < 0 || nPosition >= (int)m_cards.size())
    return -1;
  return m_cards[nPosition].nCardID;
}

// Sums the kind counts instead of scanning records. It is right only while each change to a hand
// also goes through the Inc and Dec methods.
int CCardTableLogic::CardsInHand(int nChair)
{
  if (nChair < 0 || nChair >= MAX_CHAIRS)
    return 0;
  return SumInts(m_nChairKinds[nChair], CARD_COUNTS_SIZE);
}

int CCardTableLogic::IsCardInHand(int nChair, int nCardID)
{
  for (const CardRecord& r : m_cards) {
    if (r.nCardID == nCardID && r.nState == CARD_STATE_HAND && r.nOwner == nChair)
      return 1;
  }
  return 0;
}

int CCardTableLogic::HasAllCards(int nChair, const int* pIDs) { return HasCards(nChair, pIDs, CARD_LIST_SIZE); }

// True when every listed card is in the chair's hand, with -1 entries skipped. A list without
// valid cards fails.
int CCardTableLogic::HasCards(int nChair, const int* pIDs, int n)
{
  // Duplicates must be refused here, because the loop below would find the same physical card
  // twice and accept both.
  if (CountValid(pIDs, n) == 0 || !HasNoDuplicates(pIDs, n))
    return 0;
  for (int i = 0; i < n; i++) {
    if (pIDs[i] != -1 && !IsCardInHand(nChair, pIDs[i]))
      return 0;
  }
  return 1;
}

// Returns cards in deck order, not sorted, and stops at n. The result is the number written; the
// slots after it keep the empty filler.
int CCardTableLogic::GetHandCards(int nChair, int* pOut, int n)
{
  FillEmpty(pOut, n);
  int k = 0;
  for (const CardRecord& r : m_cards) {
    if (k >= n)
      break;
    if (r.nState == CARD_STATE_HAND && r.nOwner == nChair)
      pOut[k++] = r.nCardID;
  }
  return k;
}

int CCardTableLogic::FirstCardOf(int nChair)
{
  for (const CardRecord& r : m_cards) {
    if (r.nState == CARD_STATE_HAND && r.nOwner == nChair)
      return r.nCardID;
  }
  return -1;
}

// A played card keeps its last owner, since RemoveFromHand changes just the state. Check CardState
// too before treating the card as held.
int CCardTableLogic::OwnerOfCard(int nCardID)
{
  int i = IndexOfCard(nCardID);
  return i < 0 ? -1 : m_cards[i].nOwner;
}

int CCardTableLogic::CardState(int nCardID)
{
  int i = IndexOfCard(nCardID);
  return i < 0 ? -999999 : m_cards[i].nState;
}

// Changes the record alone and leaves the kind counts as they are. A caller that moves a card into
// or out of a hand must adjust those itself, as RemoveFromHand does. The result is the old state,
// or -999999 for an unknown card.
int CCardTableLogic::SetCardState(int nCardID, int nState)
{
  int nOld = -999999;
  for (CardRecord& r : m_cards) {
    if (r.nCardID == nCardID) {
      nOld = r.nState;
      r.nState = nState;
    }
  }
  return nOld;
}

int CCardTableLogic::SetCardOwner(int nCardID, int nOwner)
{
  int nOld = -999999;
  for (CardRecord& r : m_cards) {
    if (r.nCardID == nCardID) {
      nOld = r.nOwner;
      r.nOwner = nOwner;
    }
  }
  return nOld;
}

// Passes a held card to another chair and updates both views. It returns 0 and changes nothing for
// an unknown card, a bad chair, a card outside any hand, or a card the chair already has.
int CCardTableLogic::MoveCard(int nCardID, int nChair)
{
  int i = IndexOfCard(nCardID);
  if (i < 0 || !IsValidChair(nChair))
    return 0;
  CardRecord& r = m_cards[i];
  if (r.nState != CARD_STATE_HAND || r.nOwner == nChair)
    return 0;
  // The old owner's count has to drop before nOwner is overwritten, because the record is the
  // source for that chair.
  DecKindOfCard(r.nOwner, nCardID);
  IncKindOfCard(nChair, nCardID);
  r.nOwner = nChair;
  return 1;
}

// Reads CARD_LIST_SIZE entries, so a shorter list must be padded with -1. Ownership is not checked
// here; use HasCards first, or the counts of nChair will no longer match the records.
void CCardTableLogic::RemoveFromHand(int nChair, const int* pIDs)
{
  for (int i = 0; i < CARD_LIST_SIZE; i++) {
    int id = pIDs[i];
    if (id < 0 || id >= CARD_DECK_SIZE)
      continue;
    SetCardState(id, CARD_STATE_PLAYED);
    DecKindOfCard(nChair, id);
  }
  m_dwLastRemovalTick = GetTickCount();
}

void CCardTableLogic::DecKindOfCard(int nChair, int nCardID)
{
  if (nCardID >= 0 && nCardID < CARD_DECK_SIZE)
    DecKind(nChair, KindOfCard(nCardID));
}

void CCardTableLogic::IncKindOfCard(int nChair, int nCardID)
{
  if (nCardID >= 0 && nCardID < CARD_DECK_SIZE)
    IncKind(nChair, KindOfCard(nCardID));
}

void CCardTableLogic::DecKind(int nChair, int nKind)
{
  if (nChair < 0 || nChair >= MAX_CHAIRS || nKind < 0 || nKind >= CARD_COUNTS_SIZE)
    return;
  if (m_nChairKinds[nChair][nKind] > 0)
    m_nChairKinds[nChair][nKind]--;
}

void CCardTableLogic::IncKind(int nChair, int nKind)
{
  if (nChair < 0 || nChair >= MAX_CHAIRS || nKind < 0 || nKind >= CARD_COUNTS_SIZE)
    return;
  m_nChairKinds[nChair][nKind]++;
}

// Compares suit and rank, not the ID, so with a real card mapping the copy from another deck
// matches too. Without a reveal card nothing matches.
int CCardTableLogic::IsRevealCardKind(int nCardID)
{
  return m_nRevealCard >= 0 && nCardID >= 0 && CardSuit(nCardID) == CardSuit(m_nRevealCard) &&
         CardRank(nCardID) == CardRank(m_nRevealCard);
}

// Adds to pKinds without clearing it, so several lists can be summed; start from zeroed counts for
// a single one. Invalid IDs are skipped and do not count in the result.
int CCardTableLogic::CardsToKinds(const int* pCards, int n, int* pKinds)
{
  int nAdded = 0;
  for (int i = 0; i < n; i++) {
    int id = pCards[i];
    if (id < 0 || id >= CARD_DECK_SIZE)
      continue;
    int kind = KindOfCard(id);
    if (kind < 0 || kind >= CARD_COUNTS_SIZE)
      continue;
    pKinds[kind]++;
    nAdded++;
  }
  return nAdded;
}

// Here pKinds works as a filter, not a quantity: a count of 1 still selects both cards if pIDs
// holds two of that kind. Output is grouped by rising kind number.
int CCardTableLogic::SelectCardsOfKinds(const int* pKinds, const int* pIDs, int n, int* pOut)
{
  FillEmpty(pOut, n);
  int k = 0;
  for (int kind = 0; kind < m_nKindSlots && kind < CARD_COUNTS_SIZE; kind++) {
    if (pKinds[kind] == 0)
      continue;
    for (int i = 0; i < n && k < n; i++) {
      if (pIDs[i] >= 0 && pIDs[i] < CARD_DECK_SIZE && KindOfCard(pIDs[i]) == kind)
        pOut[k++] = pIDs[i];
    }
  }
  return k;
}

// Finds concrete cards for the requested counts. If the hand runs short of a kind, it moves on to
// the next, so compare the result with the requested total to detect a gap.
int CCardTableLogic::PickCardsForKinds(const int* pKinds, int* pOut, int nChair)
{
  FillEmpty(pOut, CARD_LIST_SIZE);
  // Picking marks records as taken, so that a second request for the same kind finds a different
  // card. The copy keeps those marks off the real table.
  std::vector<CardRecord> copy = m_cards;
  int k = 0;
  for (int kind = 0; kind < m_nKindSlots && kind < CARD_COUNTS_SIZE; kind++) {
    for (int j = 0; j < pKinds[kind] && k < CARD_LIST_SIZE; j++) {
      int id = TakeCardOfKind(copy, nChair, kind);
      if (id < 0)
        break;
      pOut[k++] = id;
    }
  }
  return k;
}

int CCardTableLogic::TakeCardOfKind(std::vector<CardRecord>& records, int nChair, int nKind)
{
  for (CardRecord& r : records) {
    if (r.nOwner == nChair && r.nState == CARD_STATE_HAND && r.nSuit * m_nKindsPerSuit + r.nRank == nKind) {
      r.nState = CARD_STATE_PICKED;
      return r.nCardID;
    }
  }
  return -1;
}

// Ignores owner and state, so the card may be in a hand, in the deck or already played.
int CCardTableLogic::AnyCardOfKind(int nKind)
{
  for (const CardRecord& r : m_cards) {
    if (r.nSuit * m_nKindsPerSuit + r.nRank == nKind)
      return r.nCardID;
  }
  return -1;
}

// Numbers kinds suit by suit: suit 2, rank 5 with 14 kinds per suit gives 2 * 14 + 5 = 33.
int CCardTableLogic::KindOfCard(int nCardID) { return CardSuit(nCardID) * m_nKindsPerSuit + CardRank(nCardID); }

// Counts the different kinds present, while SumKinds counts cards. For counts 2, 0, 1 this gives 2
// and SumKinds gives 3.
int CCardTableLogic::CountKinds(const int* pKinds)
{
  int n = 0;
  for (int i = 0; i < m_nKindSlots && i < CARD_COUNTS_SIZE; i++)
    n += pKinds[i] != 0;
  return n;
}

int CCardTableLogic::CountRanks(const int* pRanks)
{
  int n = 0;
  for (int i = 0; i < m_nRankSlots && i < CARD_COUNTS_SIZE; i++)
    n += pRanks[i] != 0;
  return n;
}

int CCardTableLogic::SumKinds(const int* pKinds)
{
  return SumInts(pKinds, m_nKindSlots < CARD_COUNTS_SIZE ? m_nKindSlots : CARD_COUNTS_SIZE);
}
int CCardTableLogic::SumRanks(const int* pRanks)
{
  return SumInts(pRanks, m_nRankSlots < CARD_COUNTS_SIZE ? m_nRankSlots : CARD_COUNTS_SIZE);
}

int CCardTableLogic::FirstKind(const int* pKinds)
{
  for (int i = 0; i < m_nKindSlots && i < CARD_COUNTS_SIZE; i++) {
    if (pKinds[i])
      return i;
  }
  return -1;
}

int CCardTableLogic::FirstRank(const int* pRanks)
{
  for (int i = 0; i < m_nRankSlots && i < CARD_COUNTS_SIZE; i++) {
    if (pRanks[i])
      return i;
  }
  return -1;
}

// Default mapping: a single suit, with rank ID + 1, so every card is its own kind. A game with
// real suits overrides this and CardRank together.
int CCardTableLogic::CardSuit(int) { return 0; }
int CCardTableLogic::CardRank(int nCardID) { return nCardID + 1; }
int CCardTableLogic::Hook183() { return -1; }
// Bits set in dwMask are ignored: 0x13 and 0x11 are the same under mask 0x2.
int CCardTableLogic::SameExceptBits(DWORD a, DWORD b, DWORD dwMask) { return (a & ~dwMask) == (b & ~dwMask); }
int CCardTableLogic::IsSequenceCards(const int*, int, int, int) { return 1; }
int CCardTableLogic::Hook186() { return 1; }
int CCardTableLogic::Hook187() { return 1; }
int CCardTableLogic::RecordThrow(int, const int*, int) { return 1; }
int CCardTableLogic::ClearLastThrow() { return 1; }

DWORD CCardTableLogic::BeginThrowing() { return AddStatus(TS_THROWING); }

// Passes the turn to the next chair that still has cards. If no chair has any, the turn goes to
// the chair reached by the last step.
int CCardTableLogic::AdvanceTurn()
{
  int c = m_nCurrentChair;
  for (int i = 0; i < m_nChairCount; i++) {
    c = NextChair(c);
    if (CardsInHand(c) > 0)
      break;
  }
  SetCurrentChair(c);
  return m_nCurrentChair;
}

int CCardTableLogic::CountPoints(const int* pIDs)
{
  int n = 0;
  for (int i = 0; i < CARD_LIST_SIZE; i++) {
    if (pIDs[i] >= 0)
      n += CardPoints(pIDs[i]);
  }
  return n;
}

int CCardTableLogic::CollectTrickPoints() { return 0; }
int CCardTableLogic::IsTurnOverdue2() { return 0; }
int CCardTableLogic::Hook198() { return 0; }

int CCardTableLogic::AddPoints(const int* pIDs)
{
  m_nTablePoints += CountPoints(pIDs);
  return 0;
}

// Ranks 4, 9 and 12 are the ones that score: a trick with one of each is worth 5 + 10 + 10 = 25.
int CCardTableLogic::CardPoints(int nCardID)
{
  int r = CardRank(nCardID);
  if (r == 4)
    return 5;
  if (r == 9 || r == 12)
    return 10;
  return 0;
}

int CCardTableLogic::OnChairFinished(int)
{
  m_nResultFlags = 0;
  return 0;
}

// Stores the bid, then either ends the bidding or passes the turn. The result says whether the bid
// was accepted; *pbOver says whether bidding has ended.
int CCardTableLogic::HandleBid(const BidRecord* pBid, int* pbOver)
{
  if (pbOver)
    *pbOver = 0;
  // One bidding holds at most MAX_BIDS bids; a further bid is refused and changes nothing.
  if (!pBid || m_nBidCount >= MAX_BIDS)
    return 0;
  m_bids[m_nBidCount++] = *pBid;
  bool bLowestWins = (m_nOptions & TABLE_OPTION_LOWEST_BID_WINS) != 0;
  // A bid that reaches the limit wins at once, without waiting for the other chairs. With the
  // lowest-wins option the limit is m_nMostBid and the test is reversed.
  if (!pBid->nPass && (bLowestWins ? pBid->nValue <= m_nMostBid : pBid->nValue >= m_nLeastWinningBid)) {
    m_nBidValue = pBid->nValue;
    m_nFirstChair = pBid->nChair;
    if (pbOver)
      *pbOver = 1;
    return 1;
  }
  if ((m_nOptions & TABLE_OPTION_BIDS_END_AFTER_ROUND) && m_nBidCount >= m_nChairCount) {
    bool bAllPassed = true;
    for (int i = 0; i < m_nChairCount; i++) {
      const BidRecord& b = m_bids[i];
      if (b.nPass)
        continue;
      bAllPassed = false;
      // Equal bids go to the later one. Where the highest wins, starting from 100, bids of 110,
      // pass, 120, 120 end with the fourth bidder at 120.
      if (bLowestWins ? b.nValue <= m_nBidValue : b.nValue >= m_nBidValue) {
        m_nBidValue = b.nValue;
        m_nFirstChair = b.nChair;
      }
    }
    // When all pass, the default value applies and the first chair stays as it was.
    if (bAllPassed)
      m_nBidValue = m_nDefaultBid;
    if (pbOver)
      *pbOver = 1;
    return 1;
  }
  SetCurrentChair(NextChair(m_nCurrentChair));
  return 1;
}

// Call this once bidding is over: both the turn and the teams are taken from the m_nFirstChair the
// bidding left behind.
void CCardTableLogic::StartAfterBid()
{
  RemoveStatus(TS_BIDDING);
  SetCurrentChair(m_nFirstChair);
  InitTeamsBankerVsRest();
}

int CCardTableLogic::IsTurnOverdue()
{
  // Unsigned subtraction stays correct when the tick counter wraps. A 30 second limit gives 30 *
  // 1000 + 2000, so the turn is overdue after 32 seconds.
  return GetTickCount() - m_dwTurnStartTick > (DWORD)m_nSecondThrowTime * 1000u + 2000u;
}

// The default accepts the cards as claimed. Both arrays must have CARD_LIST_SIZE entries and must
// not overlap.
int CCardTableLogic::ValidateThrow(int, const int* pCards, int, int, int* pOut)
{
  memcpy(pOut, pCards, sizeof(int) * CARD_LIST_SIZE);
  return 1;
}
