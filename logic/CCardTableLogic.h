// CCardTableLogic: the cards of a table on top of CTableLogic: the deck as card records,
// shuffling and dealing, bottom cards, the reveal card, each chair's hand as kind counts,
// card-state bookkeeping, card points, bidding, and the count operations over kind and rank
// arrays that the throw layer builds on. The game's class replaces the deal and the chairs.
#pragma once

#include <vector>

#include "logic/CTableLogic.h"
#include "logic/CardModel.h"

// One bid or pass as a chair made it. When nPass is set, nValue is not looked at in the
// evaluation.
struct BidRecord {
  int nChair;
  int nPass;
  int nValue;
  int nMore[4];
};
// The size is part of the snapshot layout, since the bid array is copied there byte for byte.
// Seven ints of 4 bytes make 28.
static_assert(sizeof(BidRecord) == 28);

// Both limits fix sizes in the snapshot as well as in memory, so changing one shifts every field
// behind it.
enum { MAX_BIDS = 32, BOTTOM_CARDS_MAX = 32 };

// Most steps are virtual and call each other through the object, so an override of CardSuit,
// CardRank or a Choose method also changes dealing, counting and scoring here. Overrides that
// change hands must keep m_cards and m_nChairKinds in agreement.
class CCardTableLogic : public CTableLogic {
public:
  CCardTableLogic(int nRoomID, int nTableNo, int nScoreUnit, int nChairCount, int nOptions, int nReserved,
                  int nCounterLimit, int nDeckSize, int nDecks, int nHandSize, int nBottomCards, int nKindSlots,
                  int nKindsPerSuit, int nRankSlots, const int* pMinRun, int nSecondThrowTime, int nReserved1,
                  int nReserved2, int nLeastWinningBid, int nMostBid, int nDefaultBid);
  ~CCardTableLogic() override;

  int Reset(int bFull) override;
  void StartRound() override;
  void FinishGame(const void* pEndRecord, int nSize) override;
  int GetSnapshotSize() override;
  int FillSnapshot(BYTE* pRecord, int nSize, int nChair, int bLookOn) override;
  int GetEndInfoSize() override;
  int FillEndInfo(BYTE* pRecord, int nSize, int a, int b) override;
  int AfterGame(const void* pEndRecord, int nSize) override;

  virtual int PrepareAutoThrow(int nChair, BYTE* pBody, int nSize);
  virtual int InitTeamsBankerVsRest();
  virtual int GetDealOffset();
  virtual int GetRevealIndex();
  virtual int GetRevealCard();
  virtual int ChooseDealStartChair();
  virtual int NextDealStartChair();
  virtual int ChooseFirstLeadChair();
  virtual int NextFirstLeadChair();
  virtual int IsNotWaiting();
  virtual int NextChairWithCards(int nChair);
  virtual void ShuffleDeck();
  virtual void BuildCardList(const int* pIDs, int n);
  virtual void ApplyTestDeal(int* pIDs);
  virtual int TestIniValue(const char* pszKey, int nValue);
  virtual int CardsPerChair();
  virtual void DealCards();
  virtual int IsDeckComplete();
  virtual int IndexOfCard(int nCardID);
  virtual int CardAt(int nPosition);
  virtual int CardsInHand(int nChair);
  virtual int IsCardInHand(int nChair, int nCardID);
  virtual int HasAllCards(int nChair, const int* pIDs);
  virtual int HasCards(int nChair, const int* pIDs, int n);
  virtual int GetHandCards(int nChair, int* pOut, int n);
  virtual int FirstCardOf(int nChair);
  virtual int OwnerOfCard(int nCardID);
  virtual int CardState(int nCardID);
  virtual int SetCardState(int nCardID, int nState);
  virtual int SetCardOwner(int nCardID, int nOwner);
  virtual int MoveCard(int nCardID, int nChair);
  virtual void RemoveFromHand(int nChair, const int* pIDs);
  virtual void DecKindOfCard(int nChair, int nCardID);
  virtual void IncKindOfCard(int nChair, int nCardID);
  virtual void DecKind(int nChair, int nKind);
  virtual void IncKind(int nChair, int nKind);
  virtual int IsRevealCardKind(int nCardID);
  virtual int CardsToKinds(const int* pCards, int n, int* pKinds);
  virtual int SelectCardsOfKinds(const int* pKinds, const int* pIDs, int n, int* pOut);
  virtual int PickCardsForKinds(const int* pKinds, int* pOut, int nChair);
  // Marks the card it finds as picked in the vector it is given, so pass a copy unless the table
  // itself is meant to change.
  virtual int TakeCardOfKind(std::vector<CardRecord>& records, int nChair, int nKind);
  virtual int AnyCardOfKind(int nKind);
  virtual int KindOfCard(int nCardID);
  virtual int CountKinds(const int* pKinds);
  virtual int CountRanks(const int* pRanks);
  virtual int SumKinds(const int* pKinds);
  virtual int SumRanks(const int* pRanks);
  virtual int FirstKind(const int* pKinds);
  virtual int FirstRank(const int* pRanks);
  virtual int CardSuit(int nCardID);
  virtual int CardRank(int nCardID);
  virtual int Hook183();
  virtual int SameExceptBits(DWORD a, DWORD b, DWORD dwMask);
  virtual int IsSequenceCards(const int* pIDs, int n, int nLength, int k);
  virtual int Hook186();
  virtual int Hook187();
  virtual int RecordThrow(int nChair, const int* pIDs, int nType);
  virtual int ClearLastThrow();
  virtual DWORD BeginThrowing();
  virtual int AdvanceTurn();
  virtual int CountPoints(const int* pIDs);
  virtual int CollectTrickPoints();
  virtual int IsTurnOverdue2();
  virtual int Hook198();
  virtual int AddPoints(const int* pIDs);
  virtual int CardPoints(int nCardID);
  virtual int OnChairFinished(int nChair);
  virtual int HandleBid(const BidRecord* pBid, int* pbOver);
  virtual void StartAfterBid();
  virtual int IsTurnOverdue();
  virtual int ValidateThrow(int nChair, const int* pCards, int nCount, int nClaimedType, int* pOut);

  // Non-virtual access for the server and tests.
  const std::vector<CardRecord>& GetCardRecords() const { return m_cards; }
  // Does no range check, so nChair must be a valid index. The pointer leads to the live counts,
  // which change with later deals and throws.
  const int* GetChairKinds(int nChair) const { return m_nChairKinds[nChair]; }
  int GetDealStartChair() const { return m_nDealStartChair; }
  int GetFirstLeadChair() const { return m_nFirstLeadChair; }
  int GetThrowCount() const { return m_nThrowCount; }
  int GetTablePoints() const { return m_nTablePoints; }
  int GetSecondThrowTime() const { return m_nSecondThrowTime; }
  int GetBidValue() const { return m_nBidValue; }
  int GetBidCount() const { return m_nBidCount; }

protected:
  // Kind arrays are walked up to m_nKindSlots and rank arrays up to m_nRankSlots, both capped at
  // CARD_COUNTS_SIZE. m_nKindsPerSuit is a divisor and must not be zero.
  int m_nDeckSize, m_nDecks, m_nHandSize, m_nBottomCards, m_nKindSlots, m_nKindsPerSuit, m_nRankSlots;
  int m_nMinRun[16];
  int m_nSecondThrowTime;
  int m_nReserved1, m_nReserved2, m_nLeastWinningBid, m_nMostBid, m_nDefaultBid;
  // -1 means not chosen yet. A reset with bFull 0 keeps this and m_nFirstLeadChair for the next
  // game.
  int m_nDealStartChair;
  int m_nFirstLeadChair;
  // Kept in deck order for the whole game: dealing and playing change a record's state and owner
  // but not its place.
  std::vector<CardRecord> m_cards;
  // Number of cards of each kind that a chair holds. DecKind stops at zero, so a count does not go
  // negative.
  int m_nChairKinds[MAX_CHAIRS][CARD_COUNTS_SIZE];
  // The first m_nBottomCards entries are card IDs after a deal; the rest stay -1.
  int m_nBottom[BOTTOM_CARDS_MAX];
  // Entries of m_bids below this count are valid. Passes are stored and counted too, which is how
  // a completed round is recognised.
  int m_nBidCount;
  BidRecord m_bids[MAX_BIDS];
  int m_nBidValue;
  // Deck position of the first card dealt. It may be negative or past the end, because DealCards
  // wraps it.
  int m_nDealOffset;
  // Position and ID of the reveal card, both -1 until a round starts.
  int m_nRevealPos, m_nRevealCard;
  int m_nTablePoints;
  BYTE m_reserved[2048 + 32];
  // Tick of the latest RemoveFromHand call, or 0 if there has been none since the last reset.
  DWORD m_dwLastRemovalTick;
  int m_nThrowCount;
};
