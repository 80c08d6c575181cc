// CTableLogic: one table of a card game on the game server, with its chairs, the users seated on
// them and watching them, the status word, turns and turn clocks, dice, teams, the game-start
// checks, the game's life from start to finish and the settlement of a finished game. It knows no
// cards; CCardTableLogic adds them. The client builds the rules classes on the stack only for
// their card rules, so the seat machinery serves the stand-in server.
//
// The object belongs to one thread at a time; lock 2 guards only the locked value and the count
// of responding users. User records added to the table are owned by it.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "logic/CRandomSource.h"
#include "logic/CTableUser.h"
#include "logic/GameHelpers.h"
#include "win/base.h"

enum { MAX_CHAIRS = 8 };

// Option bits of a table (the construction value `nOptions`). The game passes
// TABLE_OPTION_NO_2_IN_RUNS only; the others are variants of the same engine.
enum {
  TABLE_OPTION_BOMB_PLUS_ONE = 0x2,              // a bomb may carry one card more
  TABLE_OPTION_LOW_RUNS = 0x4,                   // an A and a 2 may stand below the 3 at a run's start
  TABLE_OPTION_NO_2_IN_RUNS = 0x8,               // a 2 never stands in a run
  TABLE_OPTION_BIDS_END_AFTER_ROUND = 0x100000,  // one bid from every chair ends the bidding
  TABLE_OPTION_LOWEST_BID_WINS = 0x200000,
  TABLE_OPTION_NO_SILVER_BASE = 0x400000,  // a silver game stakes no base
  TABLE_OPTION_DEPOSIT_CHECK = 0x1000000,
  TABLE_OPTION_RESULT_LIMIT = 0x2000000,        // a silver result at or above the limit setting is reported
  TABLE_OPTION_CAP_AT_OWN_HOLDING = 0x4000000,  // a loser loses at most what it holds
};

// Status word bits.
enum {
  TS_PLAYING = 0x1,
  TS_BIDDING = 0x2,
  TS_THROWING = 0x100,
  TS_WAITING = 0x200,  // a group lies on the table
  TS_MARK_1000 = 0x1000,
};

// Chair state word bits.
enum {
  CHAIR_STATE_2 = 0x2,
  CHAIR_STATE_TRUSTEE = 0x800,
};

// Game-start failures.
enum {
  START_ERR_EMPTY_CHAIR = -10010,
  START_ERR_SILVER = -10001,
  START_ERR_SCORE_LOW = -10100,
  START_ERR_SCORE_HIGH = -10200,
  START_ERR_PLAYER_BOUTS = -10300,
  START_ERR_TABLE_BOUTS = -10400,
};

// The words of the game settings that StartGame stores.
enum {
  GS_SILVER_BASE = 0,
  GS_LEAST_SILVER,
  GS_FEE_RATE,
  GS_SECOND_CAP,
  GS_LOSS_PERCENT,
  GS_LIMIT,
  GS_SETTLE_MODE,
  GS_FIXED_FEE,
  GS_CAP,
  GS_LONGEST_GAME,
  GS_LEAST_SCORE,
  GS_MOST_SCORE,
  GS_FEE_PER_10000,
  GS_FEE_THRESHOLD,
  GS_COUNT
};

// The 17 words given to StartGame: the 14 game settings, the score stake setting and the two
// bout limits (0 or less: no limit).
struct GameStartSettings {
  int nGame[GS_COUNT];
  int nScoreStake;
  int nPlayerBoutLimit;
  int nTableBoutLimit;
};
static_assert(sizeof(GameStartSettings) == 17 * 4);

// One chair's entry of the per-player results (29 words).
struct PlayerResultEntry {
  int nUserID, nRoomID, nTableNo, nChair, nValue;
  int nScoreStake, nSilverStake, nScoreBefore, nSilverBefore;
  int nPlayMinutes, nPlaySeconds, nOne, nZero;
  int nWin, nLoss, nDraw;
  int nScoreResult, nSilverResult, nLevelAfter;
  char szLevelName[16];
  int nFee;
  int nMore[5];
};
static_assert(sizeof(PlayerResultEntry) == 29 * 4);

struct PlayerResultHeader {
  int nChairCount, nRoomID, nValue, nResetTick, nFlags;
};

// A placeholder player made for an empty seat of a random-seat table.
struct PlaceholderPlayer {
  int nFlagWord;  // > 0: the entry is to be filled
  int nMember;
  int nSex;
  int nPortrait;
  int nNumber;
  int nClothing;
  char szName[32];
  char szName2[16];
  int nWord1000;
  int nWord100;
  int nLevel;
  int nMore[3];
};

struct ReliefTable {
  int nChance;
  int nWeights[4];
  int nPercents[4];
};

class CTableLogic {
public:
  CTableLogic(int nRoomID, int nTableNo, int nScoreUnit, int nChairCount, int nOptions, int nReserved,
              int nCounterLimit);
  virtual ~CTableLogic();
  CTableLogic(const CTableLogic&) = delete;
  CTableLogic& operator=(const CTableLogic&) = delete;

  virtual void NoOp();
  virtual int Reset(int bFull);
  virtual int ResetAll();
  virtual void ResetChair(int nChair);
  virtual void ResetRound();
  virtual void RemoveLookOn(int nUserID, int nChair);
  virtual void RemoveVisitor(int nUserID, int bFromUserMap);
  virtual int RemovePlayer(int nUserID, int bDelete);
  virtual int IsPlayer(int nUserID);
  virtual int IsLookOn(int nUserID);
  virtual int IsValidChair(int nChair);
  virtual int IsPlayerAtChair(int nUserID, int nChair);
  virtual CTableUser* FindPlayer(int nUserID);
  virtual CTableUser* FindLookOn(int nUserID);
  virtual void StartRound();
  virtual int BeforeStart();
  virtual void RollDice();
  virtual int StartGame(int* pnChair, const GameStartSettings* pSettings);
  virtual void FinishGame(const void* pEndRecord, int nSize);
  virtual int GetTableStateSize();
  virtual int FillTableState(BYTE* pRecord, int nSize);
  virtual void SetChairFlag2(int nChair);
  virtual int GetSnapshotSize();
  virtual int FillSnapshot(BYTE* pRecord, int nSize, int nChair, int bLookOn);
  virtual int GetTableInfoSize();
  virtual int FillTableInfo(BYTE* pRecord, int nSize, int nChair, int bLookOn);
  virtual int GetStartInfoSize();
  virtual int FillStartInfo(BYTE* pRecord, int nSize, int nChair, int bLookOn);
  virtual int GetEndInfoSize();
  virtual int FillEndInfo(BYTE* pRecord, int nSize, int a, int b);
  virtual int GetEndFlagsA();
  virtual int GetEndFlagsB();
  virtual int IsIdle();
  virtual int CountTeams();
  virtual int TeamSize(int nTeam);
  virtual int OthersCount(int nTeam);
  virtual int NextChairOfTeam(int nChair, int nTeam);
  virtual int NextChairNotOfTeam(int nChair, int nTeam);
  virtual int InitTeams();
  virtual int Hook40();
  virtual int IsSameChair(int a, int b);
  virtual void MarkFirstBout();
  virtual int AfterGame(const void* pEndRecord, int nSize);
  virtual int GetCurrentChair();
  virtual int SetCurrentChair(int nChair);
  virtual void TouchTurnTime();
  virtual int NextChair(int nChair);
  virtual int PrevChair(int nChair);
  virtual int GiveFirstTurn();
  virtual int RandomChair();
  virtual int PickFirstChair();
  virtual int ReadFirstInt(const void* p);
  virtual int GetUserIdOf(const CTableUser* pUser);
  virtual DWORD AddStatus(DWORD dwBits);
  virtual void RemoveStatus(DWORD dwBits);
  virtual void SetStatus(DWORD dwStatus);
  virtual DWORD EnterPlaying();
  virtual DWORD LeavePlaying();
  virtual void SetStatus1000();
  virtual void ClearStatus1000();

  // Settlement, first run.
  virtual int Hook61();
  virtual int IsOnWinningSide(const BYTE* pRecord, int nSize, int nChair);
  virtual int IncChairCounter(int nChair);
  virtual void SetOtherSideResult(int x, int bFlag);
  virtual void SetResult2();
  virtual int ComputeStake(int nValue);
  virtual int ComputeBase(int nBase);

  virtual int IsPlaying();
  virtual int IsInGrace(int nChair, int nSeconds);
  virtual int CheckTurnTimeout(int nChair, int nSeconds);

  // Settlement, second run.
  virtual int LevelOf(int nScore, int nUnit);
  virtual void ComputeLevels(const int* pBefore, const int* pResults, int* pOut);
  virtual int ValueByMinLevel(const int* pValues);
  virtual int StakeFactor(const int* pValues, int a);
  virtual void FillNames(BYTE* pRecord, int nSize, const CIdNameMap* pNames);
  virtual void StoreBase(BYTE* pRecord, int nSize);
  virtual int SumValues(const int* pValues);
  virtual int CapLosses(const int* pHoldings, int* pResults);
  virtual int TakeFee(int* pResults, int* pFees);
  virtual int ComputeFee(const int* pHoldings, int* pCapped, int* pResults, int* pFees);
  virtual int GetFeeUnit();
  virtual int ZeroIfNoGain(int* pResults, int* pFees, int nTotalFee);

  virtual int FillSeatList(int* pList, int nListSize, const CIdNameMap* pNames);
  virtual int NeedsDepositCheck();
  virtual int NotAllFlag4();
  virtual int AnyAboveLimit(const BYTE* pEndRecord, int nSize);
  virtual int AnyPlayerFlag400();
  virtual int AnyPlayerFlag80000();
  virtual int AnyPlayerFlag200();
  virtual int AnyChairFlag1();
  virtual int AnyChairFlag8000000();
  virtual int AnyChairFlag1Again();
  virtual int HasUsers();
  virtual int IsBeforeFirstBout();
  virtual int Hook111();

  // Settlement, third run.
  virtual void ApplyResultsToPlayers(const BYTE* pRecord, int nSize);
  virtual void ClearPlayerResults(BYTE* pRecord, int nSize);
  virtual int FillPlayerResults(const BYTE* pRecord, int nSize, PlayerResultEntry* pEntries);
  virtual void GetPlayTime(int* pSeconds, int* pMinutes);
  virtual int ComputeGameEndScores(BYTE* pRecord, int nUnused, int* pScores, int* pSilver);
  virtual void Hook87(int* pSilver);
  virtual void AddResults(int a, int b, int* pScores, int* pSilver);
  virtual void CopyPlayerScores(BYTE* pRecord, int nSize);
  virtual void CachePlayerScores();
  virtual void CachePlayerScore(int nChair);
  virtual int ScoreSign(int a, int b, int nValue);
  virtual int Negate(int a);
  virtual int ComputeLoss(int nChair, int nUnits, int* pOut);
  virtual void ShareOf(int* pAmounts, int nFrom, int nChair, int nTotal);
  virtual int BuildGameEnd(BYTE* pRecord, int nSize, int c, int bKeepScores, const CIdNameMap* pNames);
  virtual int FillEndHeader(const BYTE* pRecord, int nSize, int x, int nValue, PlayerResultHeader* pHeader,
                            PlayerResultEntry* pEntries);
  virtual void AddTotals(const PlayerResultEntry* pEntries);
  virtual int ApplyCachedEnd(const PlayerResultEntry* pEntries, const CIdNameMap* pNames);

  virtual int GetUserValue(int nUserID);
  virtual int IsWithin(int nSeconds);
  virtual int CountSeated();

  // Settlement, fourth run.
  virtual int Hook119();
  virtual void ApplyLossRelief(int x, int y, const int* pResults);
  virtual int RandomLossRelief(int nLoss);
  virtual const ReliefTable* GetReliefTable();
  virtual int CollectFlagged(int* pIDs, int* pAmounts);
  virtual int GetResultMatrixSize();
  virtual void FillPlaceholderPlayers(PlaceholderPlayer* pPlayers, int nCount, int nOwn);
  virtual void StoreResultRow(const PlaceholderPlayer* pPlayers, int nCount, int nRow);
  virtual int FillResultRecord(BYTE* pRecord, int nSize, int a, int b);

  virtual void DefaultPlayerName(int n, char* pOut, int nOutSize);
  virtual int GetLockedValue();
  virtual int CountResponding();

  // Non-virtual.
  void SetLockedValue(int nValue);
  // Seats a user (the table takes ownership); FALSE when the chair is not valid or taken.
  BOOL SeatPlayer(int nChair, CTableUser* pUser);
  // Adds a looker-on of a chair (the table takes ownership); FALSE for an invalid chair.
  BOOL AddLookOn(int nChair, CTableUser* pUser);
  CTableUser* GetChairUser(int nChair) const;
  // Where the random helpers take their seed; null: the clock. Not owned.
  void SetRandomSource(CRandomSource* pSource) { m_pRandomSource = pSource; }
  CRandomSource* GetRandomSource() const { return m_pRandomSource; }
  int GetChairCount() const { return m_nChairCount; }
  int GetRoomID() const { return m_nRoomID; }
  DWORD GetStatus() const { return m_dwStatus; }
  int GetBoutNumber() const { return m_nBoutNumber; }
  int GetFirstChair() const { return m_nFirstChair; }
  int GetTeam(int nChair) const { return nChair >= 0 && nChair < MAX_CHAIRS ? m_nTeams[nChair] : -1; }
  int GetScoreStake() const { return m_nScoreStake; }
  int GetSilverStake() const { return m_nSilverStake; }
  int GetResultFlags() const { return m_nResultFlags; }
  const char* GetGameID() const { return m_szGameID; }
  DWORD GetPlayerFlags(int nChair) const { return m_dwPlayerFlags[nChair]; }
  void SetPlayerFlags(int nChair, DWORD dw) { m_dwPlayerFlags[nChair] = dw; }
  void SetChairFlags(int nChair, DWORD dw) { m_dwChairFlags[nChair] = dw; }
  DWORD GetChairState(int nChair) const { return m_dwChairState[nChair]; }
  int GetThinkTime(int nChair) const { return m_nThinkTime[nChair]; }

protected:
  void HandOverHost(int nUserID);
  void ClearGameBlocks();
  int SeatedUsers(int* pValues, int (*pick)(const CTableUser*));

  int m_nRoomID;
  std::mutex m_lock1;
  int m_nTableNo;
  int m_nScoreUnit;
  int m_nChairCount;
  int m_nOptions;
  int m_nReserved;
  int m_nCounterLimit;
  std::map<int, CTableUser*> m_users;
  std::map<int, CTableUser*> m_lookOn[MAX_CHAIRS];
  CTableUser* m_pChairUsers[MAX_CHAIRS];
  int m_nChairWords[MAX_CHAIRS];
  DWORD m_dwPlayerFlags[MAX_CHAIRS];
  DWORD m_dwChairFlags[MAX_CHAIRS];
  int m_bAllFlag2, m_bAllFlag4, m_bAllFlag4000;
  int m_nReservedWords[2];
  int m_bGraceSwitch;
  int m_nReservedWord4;
  int m_nGameSettings[GS_COUNT];
  int m_nLossRelief[MAX_CHAIRS];
  int m_bFirstBout;
  int m_nBoutNumber;
  int m_nFirstChair;
  int m_nTeams[MAX_CHAIRS];
  int m_nUserIdAnswer;
  DWORD m_dwChairTicks[MAX_CHAIRS];
  char m_szGameID[32];
  int m_nDice[4];
  DWORD m_dwStatus;
  DWORD m_dwStatusTick;
  int m_nCurrentChair;
  DWORD m_dwTurnStartTick, m_dwSecondTurnTick;
  DWORD m_dwGameStartTick;
  int m_nThinkTime[MAX_CHAIRS];
  int m_nChairBlock2[MAX_CHAIRS];
  int m_nChairBlock3[MAX_CHAIRS];
  DWORD m_dwChairState[MAX_CHAIRS];
  int m_nScoreStake, m_nSilverStake;
  int m_nResultFlags;
  int m_nTrickPoints[MAX_CHAIRS];
  int m_nFactors[MAX_CHAIRS];
  int m_nCounters[MAX_CHAIRS];
  DWORD m_dwResetTick;
  std::vector<BYTE> m_cachedEnd;
  int m_nCachedEndWords[2];
  int m_nUserCache[MAX_CHAIRS][17];
  std::vector<BYTE> m_resultMatrix;
  std::mutex m_lock2;
  int m_nLockedValue;
  int m_nHostID, m_nHostFlag;
  std::string m_text;
  CRandomSource* m_pRandomSource = nullptr;
};
