// CThrowTableLogic: what a climbing game needs on top of a dealt table: the group on the table,
// the finishing order, turns that pass until everybody but the last thrower has passed, and the
// engine's group tests: shape predicates over rank counts, try operations that fill a CardGroup,
// the default classification order, comparison of groups and cards, validation of a throw, and
// the generic wild-card search. The game's rules class replaces the classification, the
// comparison, the validation and several predicates.
//
// Rank-count arrays have CARD_COUNTS_SIZE entries indexed by rank index (1..13, 15 small joker,
// 16 big joker); kind-count arrays as many entries indexed by kind. Predicates answer their type value or 0.
#pragma once

#include "logic/CCardTableLogic.h"

enum { MISSING_LIST_MAX = 128 };

class CThrowTableLogic : public CCardTableLogic {
public:
  CThrowTableLogic(int nRoomID, int nTableNo, int nScoreUnit, int nChairCount, int nOptions, int nReserved,
                   int nCounterLimit, int nDeckSize, int nDecks, int nHandSize, int nBottomCards, int nKindSlots,
                   int nKindsPerSuit, int nRankSlots, const int* pMinRun, int nSecondThrowTime, int nReserved1,
                   int nReserved2, int nLeastWinningBid, int nMostBid, int nDefaultBid);
  ~CThrowTableLogic() override;

  int Reset(int bFull) override;
  int GetSnapshotSize() override;
  int FillSnapshot(BYTE* pRecord, int nSize, int nChair, int bLookOn) override;
  int GetEndInfoSize() override;
  int FillEndInfo(BYTE* pRecord, int nSize, int a, int b) override;
  DWORD EnterPlaying() override;
  DWORD LeavePlaying() override;
  int CollectTrickPoints() override;
  int PrepareAutoThrow(int nChair, BYTE* pBody, int nSize) override;
  int IsSequenceCards(const int* pIDs, int n, int nLength, int k) override;
  DWORD BeginThrowing() override;
  int AdvanceTurn() override;
  int RecordThrow(int nChair, const int* pIDs, int nType) override;
  int ClearLastThrow() override;
  int OnChairFinished(int nChair) override;
  int IsTurnOverdue() override;
  int IsTurnOverdue2() override;
  int ValidateThrow(int nChair, const int* pCards, int nCount, int nClaimedType, int* pOut) override;

  virtual int NextTurn(int* pbAllPassed);
  virtual void StopWaiting();
  virtual int CollectTrickPointsEx();
  virtual int Hook204();
  virtual void ClearThrowState();
  virtual int KindsToRanks(const int* pKinds, int* pRanks);
  virtual int HighestCard(const int* pIDs, int n);
  virtual int BeatsHighest(int nCardID, const int* pIDs, int n);
  virtual int CompareValues(int a, int b);
  virtual int CompareCards(int a, int b);
  virtual int CompareGroups(int n, const int* pCards1, const CardGroup* pGroup1, const int* pCards2,
                            const CardGroup* pGroup2);
  virtual int PrepareCompare(int n, const int* pCards1, const int* pCards2);
  virtual int SetWildKinds(const int* pKinds, int nCount);
  virtual int OnlyRanksWithCount(const int* pRanks, int n, int k);
  // Runs answer 1 or 0; the run's first rank (or -1/-2 for a run started below the 3) goes out.
  virtual int IsConsecutive(const int* pRanks, int nLength, int k, int* pnStart);
  virtual int CheckRun(const int* pRanks, int nLength, int k, int nLow, int* pnStart);
  int CheckRunFromLowRanks(int* copy, int nLength, int k, int* pnStart);
  virtual int HasRunAt(const int* pRanks, int nLength, int k, int nStart, int* pnStart);
  virtual int IsSingle(const int* pRanks);
  virtual int IsPair(const int* pRanks);
  virtual int IsTriple(const int* pRanks);
  virtual int IsStraight(const int* pRanks, int nLeastLength);
  virtual int IsPairStraight(const int* pRanks, int nLeastLength);
  virtual int IsTripleStraight(const int* pRanks, int nLeastLength);
  virtual int IsBomb(const int* pRanks, int nLeastCount, int* pnRank);
  virtual int BombCardsPerRank(const int* pRanks);
  virtual int IsBombStraight(const int* pRanks, int nLeastRanks, int nLeastPerRank);
  virtual int CountAtKeyRank(const int* pRanks);
  virtual int IsJokerBomb(const int* pRanks);
  virtual int IsFullHouse(const int* pRanks);
  virtual int IsFullHouseStraight(const int* pRanks, int nLeastLength);
  virtual int TrySingle(const int* pKinds, CardGroup* pGroup, int nBound);
  virtual int TryPair(const int* pKinds, CardGroup* pGroup, int nBound);
  virtual int TryTriple(const int* pKinds, CardGroup* pGroup, int nBound);
  virtual int TryStraight(const int* pKinds, CardGroup* pGroup, int nLeastLength);
  virtual int TryPairStraight(const int* pKinds, CardGroup* pGroup, int nLeastLength);
  virtual int TryTripleStraight(const int* pKinds, CardGroup* pGroup, int nLeastLength);
  virtual int TryBomb(const int* pKinds, CardGroup* pGroup, int nLeastCount);
  virtual int TryBombStraight(const int* pKinds, CardGroup* pGroup, int nLeastRanks, int nLeastPerRank);
  virtual int TryJokerBomb(const int* pKinds, CardGroup* pGroup, int nBound);
  virtual int TryFullHouse(const int* pKinds, CardGroup* pGroup, int nBound);
  virtual int TryFullHouseStraight(const int* pKinds, CardGroup* pGroup, int nLeastLength);
  virtual int CardValue(int nCardID);
  virtual int ClassifyGroup(int n, const int* pCards, CardGroup* pGroup);
  virtual int WildGroupKey(const int* pKinds);
  virtual int LowestRank(const int* pRanks);
  virtual int HighestRank(const int* pRanks);
  virtual int HighestRankWithCount(const int* pRanks, int k);
  virtual int LowestRankWithCount(const int* pRanks, int k);
  virtual int GroupKeyRank(int nType, const int* pRanks);
  virtual int RunStartRank(const int* pRanks, int k);
  virtual int IsWildKind(int nKind);
  virtual int CountWild(const int* pKinds);
  virtual int RemoveWild(int* pKinds);
  virtual int ListMissingRanks(const int* pRanks, int k, int* pOut);
  virtual int TryWildPair(const int* pKinds, CardGroup* pGroup);
  virtual int TryWildTriple(const int* pKinds, CardGroup* pGroup);
  virtual int TryWildBomb(const int* pKinds, CardGroup* pGroup, int nLeastCount);
  virtual int TryWildFullHouse(const int* pKinds, CardGroup* pGroup);
  virtual int TryWildStraight(const int* pKinds, CardGroup* pGroup, int nLeastLength);
  virtual int TryWildPairStraight(const int* pKinds, CardGroup* pGroup, int nLeastLength);
  virtual int TryWildTripleStraight(const int* pKinds, CardGroup* pGroup, int nLeastLength);
  virtual int FillWild(int w, int k, int* pRanks, const int* pMissing, int nMissing, int* pnKey);
  virtual int FillWild1(int k, int* pRanks, const int* pMissing, int nMissing, int* pnKey);
  virtual int FillWild2(int k, int* pRanks, const int* pMissing, int nMissing, int* pnKey);
  virtual int FillWild3(int k, int* pRanks, const int* pMissing, int nMissing, int* pnKey);
  virtual int FillWild4(int k, int* pRanks, const int* pMissing, int nMissing, int* pnKey);
  virtual int IsValidRun(int k, const int* pRanks, int* pnKey);

  // Non-virtual access.
  int GetLastThrower() const { return m_nLastThrower; }
  int GetLastType() const { return m_nLastType; }
  const int* GetLastCards() const { return m_nLastCards; }
  int GetFinishedCount() const { return m_nFinishedCount; }
  const int* GetFinishOrder() const { return m_nFinishOrder; }
  int GetWildCount() const { return m_nWildCount; }
  const int* GetWildKinds() const { return m_nWildKinds; }

protected:
  // Total cards of a rank-count array (rank indices 0..16).
  static int TotalOf(const int* pRanks);
  // The rank counts of a kind-count array, folded by KindsToRanks.
  CardCounts FoldRanks(const int* pKinds);
  // Fills a group from a type and the rank counts it was found in.
  int SetGroup(CardGroup* pGroup, int nType, const int* pRanks, int nWild);
  // Combination search shared by FillWild1..4: every set of w distinct positions of the missing
  // list. bAnyFits: answer whether any combination fit (else the last combination's result).
  int SearchWild(int w, int k, int* pRanks, const int* pMissing, int nMissing, int* pnKey, bool bAnyFits);

  int m_nWildKinds[CARD_COUNTS_SIZE];
  int m_nWildCount;
  int m_nLastThrower;
  int m_nLastType;
  int m_nLastCards[CARD_LIST_SIZE];
  int m_nFinishOrder[MAX_CHAIRS];
  int m_nFinishedCount;
};
