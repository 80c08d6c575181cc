// CPartnerTableLogic: this game's rules. Four chairs in two partnerships (a chair and the chair
// opposite), two decks with four jokers, 27 cards a hand, the big jokers wild, bombs, bomb runs
// and joker bombs ranked by strength, the first lead decided by a revealed card, arranged deals
// for new players in marked rooms, bomb bonuses and multipliers, win streaks, per-room throw
// time-outs, trusteeship and the time-out play that builds the throw or pass request of a chair.
//
// The stand-in server keeps one per table (with an observer); the client builds one on the stack
// for each decision (classify, compare, validate, hint, play for the user) and throws it away,
// so construction is cheap: the room settings come from a CRulesSettings source that keeps what
// it has read. Callers use the big jokers wild: SelectWildRule right after construction.
#pragma once

#include "logic/CRulesSettings.h"
#include "logic/CThrowTableLogic.h"
#include "logic/CTableObserver.h"

// The values every user of this system builds the class with.
extern const int g_nPartnerMinRun[16];

class CPartnerTableLogic : public CThrowTableLogic {
public:
  // The common construction: no observer, room -1, the game's fixed table values.
  CPartnerTableLogic();
  CPartnerTableLogic(CTableObserver* pObserver, int nRoomID, int nTableNo, int nScoreUnit, int nChairCount,
                     int nOptions, int nReserved, int nCounterLimit, int nDeckSize, int nDecks, int nHandSize,
                     int nBottomCards, int nKindSlots, int nKindsPerSuit, int nRankSlots, const int* pMinRun,
                     int nSecondThrowTime, int nReserved1, int nReserved2, int nReserved3, int nReserved4,
                     int nReserved5, CRulesSettings* pSettings = nullptr);
  ~CPartnerTableLogic() override;

  // Request codes and sizes of the bodies that the time-out play builds.
  enum {
    REQ_THROW_CARDS = 221080,
    REQ_PASS_CARDS = 223000,
    PASS_BODY_SIZE = 96,
    THROW_BODY_HEAD = 104,
    THROW_BODY_MAX = 104 + 4 * 27,
  };

  int Reset(int bFull) override;
  void ResetRound() override;
  void StartRound() override;
  int GetTableInfoSize() override;
  int FillTableInfo(BYTE* pRecord, int nSize, int nChair, int bLookOn) override;
  int GetStartInfoSize() override;
  int FillStartInfo(BYTE* pRecord, int nSize, int nChair, int bLookOn) override;
  int GetEndInfoSize() override;
  int FillEndInfo(BYTE* pRecord, int nSize, int a, int b) override;
  int InitTeams() override;
  int SetCurrentChair(int nChair) override;
  int GiveFirstTurn() override;
  int CollectTrickPoints() override;
  int ComputeGameEndScores(BYTE* pRecord, int nUnused, int* pScores, int* pSilver) override;
  int ScoreSign(int nChair, int nReference, int nValue) override;
  int PrepareAutoThrow(int nChair, BYTE* pBody, int nSize) override;
  int ChooseDealStartChair() override;
  int ChooseFirstLeadChair() override;
  int NextDealStartChair() override;
  int NextFirstLeadChair() override;
  void DealCards() override;
  int CardSuit(int nCardID) override;
  int CardRank(int nCardID) override;
  int RecordThrow(int nChair, const int* pIDs, int nType) override;
  int OnChairFinished(int nChair) override;
  int Hook198() override;
  int IsTurnOverdue() override;
  int IsTurnOverdue2() override;
  int ValidateThrow(int nChair, const int* pCards, int nCount, int nClaimedType, int* pOut) override;
  int NextTurn(int* pbAllPassed) override;
  int CompareGroups(int n, const int* pCards1, const CardGroup* pGroup1, const int* pCards2,
                    const CardGroup* pGroup2) override;
  int IsConsecutive(const int* pRanks, int nLength, int k, int* pnStart) override;
  int HasRunAt(const int* pRanks, int nLength, int k, int nStart, int* pnStart) override;
  int IsPair(const int* pRanks) override;
  int IsTriple(const int* pRanks) override;
  int IsBomb(const int* pRanks, int nLeastCount, int* pnRank) override;
  int IsBombStraight(const int* pRanks, int nLeastRanks, int nLeastPerRank) override;
  int IsFullHouseStraight(const int* pRanks, int nLeastLength) override;
  int GroupKeyRank(int nType, const int* pRanks) override;
  int RunStartRank(const int* pRanks, int k) override;
  int ClassifyGroup(int n, const int* pCards, CardGroup* pGroup) override;
  int FillWild1(int k, int* pRanks, const int* pMissing, int nMissing, int* pnKey) override;
  int FillWild2(int k, int* pRanks, const int* pMissing, int nMissing, int* pnKey) override;
  int FillWild3(int k, int* pRanks, const int* pMissing, int nMissing, int* pnKey) override;
  int FillWild4(int k, int* pRanks, const int* pMissing, int nMissing, int* pnKey) override;

  virtual int IsTrustee(int nChair);
  virtual void SetTrustee(int nChair, int bOn);
  virtual void NotifyTurnTimer();
  virtual int GetTurnTimeout(int nChair, int nFlags);
  // Builds the throw or pass request of the chair whose turn ran out: *pnCode the request code,
  // *pnSize the body size (at most THROW_BODY_MAX bytes are written to pBody). Answers 1 when a
  // request was built.
  virtual int OnGameTimer(int* pnCode, int* pnSize, BYTE* pBody);

  // Non-virtual.
  void SelectWildRule(int nIgnored = 0);
  // The wild-aware spelling that the game's callers use.
  int ValidatThrow(int nChair, const int* pCards, int nCount, int nClaimedType, int* pOut)
  {
    return ValidateThrow(nChair, pCards, nCount, nClaimedType, pOut);
  }
  static int BombStrength(int nType, int nCardCount);
  static int IsBombType(int nType) { return IsBombTypeValue(nType); }
  // [Record<id/1000>] <id> of vrakRecord.ini beside the program (or the path set for tests).
  int UpdateWinStreak(int nUserID, BOOL bWon);
  void ArrangedDeal(std::vector<int>& deck);
  int AutoPlayChoice(int nChair, int* pOut);
  int RobotPlay(int nChair, const int* pHand, int* pOut);
  static void LogCardArray(const char* pszLabel, const int* pIDs, int n);
  int ApplyBombBonus(int nChair, const int* pCards, int nType);
  int TryWildBombStraight(const int* pKinds, CardGroup* pGroup, int nLeastRanks, int nPerRank);
  int TryThreeJokers(const int* pKinds, CardGroup* pGroup);
  // The game's classification on rank counts (suits do not matter to it).
  int ClassifyRanks(const int* pRanks, CardGroup* pGroup);
  // The bomb-run search on rank counts.
  int WildBombStraightOnRanks(const int* pRanks, CardGroup* pGroup, int nLeastRanks, int nPerRank);

  int IsBigJokersWild() const { return m_bBigJokersWild; }
  int IsAllJokersWild() const { return m_bAllJokersWild; }
  // For tests of the unused variant: turns on all jokers wild (and off the big jokers).
  void SelectAllJokersWildForTest();
  int IsWildOn() const { return m_bBigJokersWild || m_bAllJokersWild; }
  int GetFirstThrowTime() const { return m_nFirstThrowTime; }
  int GetMultiplier(int nChair) const { return m_nMultipliers[nChair]; }
  int GetBombBonus(int nChair) const { return m_nBombBonus[nChair]; }
  int GetLastPoints(int nChair) const { return m_nLastPoints[nChair]; }
  int GetRunningTotal(int nChair) const { return m_nRunningTotals[nChair]; }
  int GetBombCounter(int nChair, int i) const { return m_nBombCounters[nChair][i]; }
  int GetRevealCardOfGame() const { return m_nRevealCardGame; }
  int IsMobileRoom() const { return m_bMobileRoom; }
  int IsArrangedDealRoom() const { return m_bArrangedDeals; }
  // Where the win-streak file lives; null: vrakRecord.ini beside the program.
  void SetWinStreakPath(const char* pszPath);
  // Bout counts below which the arranged deal gives three, two, one bombs.
  int GetZuoPaiBout1() const { return m_nZuoPaiBout1; }
  int GetZuoPaiBout2() const { return m_nZuoPaiBout2; }

protected:
  // The number of wild cards among rank counts, and whether a rank index holds wild cards.
  int JokersAvailable(const int* pRanks) const;
  bool IsWildRank(int r) const;
  void ReadRoomSettings();
  int BombCounterFactor(int nChair, bool bForBonus) const;
  int PartnerOf(int nChair) const { return (nChair + 2) % 4; }

  CTableObserver* m_pObserver;
  CRulesSettings* m_pSettings;
  int m_bBigJokersWild;
  int m_bAllJokersWild;
  int m_nFirstThrowTime;
  int m_nLastPoints[4];
  int m_nRunningTotals[4];
  int m_nBombCounters[4][8];  // joker bombs, bomb runs, spare, bombs of 4, 5, 6, 7, 8+
  int m_nRevealCardGame;
  int m_nBoutResults[4][100];
  int m_nTotals[4];
  int m_nMultipliers[4];
  int m_nBombBonus[4];
  int m_bMobileRoom;
  int m_bArrangedDeals;
  int m_nZuoPaiBout1, m_nZuoPaiBout2;
  int m_nReserved64[64];
  std::string m_winStreakPath;
};
