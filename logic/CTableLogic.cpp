/*
 * Runs one table's seats, users, turns and status through successive games, and packs that state
 * into flat byte records. Users enter through SeatPlayer or AddLookOn; m_users owns their records,
 * while the chair array and the per-chair watcher maps hold the same pointers. StartGame checks
 * the players, stores the settings and stakes, then draws the first chair and starts its clock.
 * FinishGame picks a chair, runs the after-game step and clears the per-game state with Reset(0),
 * leaving users seated for another StartGame.
 */
#include "logic/CTableLogic.h"

#include <cstdio>
#include <cstring>
#include <set>

#include "logic/GameRecords.h"
#include "logic/RecordIO.h"
#include "net/OskUtil.h"
#include "win/kernel.h"

using namespace recordio;

CTableLogic::CTableLogic(int nRoomID, int nTableNo, int nScoreUnit, int nChairCount, int nOptions, int nReserved,
                         int nCounterLimit)
    : m_nRoomID(nRoomID), m_nTableNo(nTableNo), m_nScoreUnit(nScoreUnit), m_nOptions(nOptions), m_nReserved(nReserved),
      m_nCounterLimit(nCounterLimit)
{
  // The count is clamped to 1..MAX_CHAIRS, so 0 becomes 1 and 12 becomes 8. The per-chair arrays
  // have MAX_CHAIRS entries, and NextChair and PrevChair divide by the count.
  m_nChairCount = nChairCount < 1 ? 1 : (nChairCount > MAX_CHAIRS ? MAX_CHAIRS : nChairCount);
  memset(m_pChairUsers, 0, sizeof(m_pChairUsers));
  m_nLockedValue = 0;
  m_nHostID = m_nHostFlag = 0;
  m_szGameID[0] = 0;
  CTableLogic::Reset(1);
}

// The full reset deletes every user record still in m_users, so pointers obtained from FindPlayer
// or GetChairUser end with the table.
CTableLogic::~CTableLogic() { CTableLogic::Reset(1); }

void CTableLogic::NoOp() {}

// Clears what belongs to a single game and leaves users, seats, settings, stakes and the bout
// number alone. It ends in SetLockedValue, which takes m_lock2; that mutex is not recursive, so no
// caller may already hold it.
void CTableLogic::ClearGameBlocks()
{
  m_szGameID[0] = 0;
  memset(m_nDice, 0, sizeof(m_nDice));
  m_dwStatus = 0;
  m_dwStatusTick = GetTickCount();
  m_nCurrentChair = -1;
  m_dwTurnStartTick = m_dwSecondTurnTick = 0;
  memset(m_nThinkTime, 0, sizeof(m_nThinkTime));
  memset(m_nChairBlock2, 0, sizeof(m_nChairBlock2));
  memset(m_nChairBlock3, 0, sizeof(m_nChairBlock3));
  memset(m_dwChairState, 0, sizeof(m_dwChairState));
  m_nResultFlags = 0;
  memset(m_nTrickPoints, 0, sizeof(m_nTrickPoints));
  memset(m_nFactors, 0, sizeof(m_nFactors));
  memset(m_nCounters, 0, sizeof(m_nCounters));
  m_cachedEnd.clear();
  m_nCachedEndWords[0] = m_nCachedEndWords[1] = 0;
  memset(m_nLossRelief, 0, sizeof(m_nLossRelief));
  SetLockedValue(0);
}

int CTableLogic::Reset(int bFull)
{
  // A full reset also drops the users and the bout history. Reset(0) skips this block, which is
  // how players keep their seats between games.
  if (bFull) {
    // Records are deleted through m_users alone, because the watcher maps and m_pChairUsers point
    // to the same objects; those are just emptied afterwards.
    for (auto& entry : m_users)
      delete entry.second;
    m_users.clear();
    for (auto& map : m_lookOn)
      map.clear();
    memset(m_pChairUsers, 0, sizeof(m_pChairUsers));
    memset(m_nChairWords, 0, sizeof(m_nChairWords));
    memset(m_dwPlayerFlags, 0, sizeof(m_dwPlayerFlags));
    memset(m_dwChairFlags, 0, sizeof(m_dwChairFlags));
    m_nHostID = m_nHostFlag = 0;
    m_bAllFlag2 = m_bAllFlag4 = m_bAllFlag4000 = 0;
    m_nReservedWords[0] = m_nReservedWords[1] = 0;
    m_bGraceSwitch = 0;
    m_nReservedWord4 = 0;
    memset(m_nGameSettings, 0, sizeof(m_nGameSettings));
    m_nScoreStake = m_nSilverStake = 0;
    m_nBoutNumber = 0;
    m_bFirstBout = 0;
    m_nFirstChair = 0;
    for (int& team : m_nTeams)
      team = -1;
    m_nUserIdAnswer = 0;
    memset(m_dwChairTicks, 0, sizeof(m_dwChairTicks));
    memset(m_nUserCache, 0, sizeof(m_nUserCache));
    m_dwResetTick = GetTickCount();
    std::fill(m_resultMatrix.begin(), m_resultMatrix.end(), 0);
  }
  ClearGameBlocks();
  return 1;
}

int CTableLogic::ResetAll() { return Reset(1); }

// Empties one chair without deleting anybody: the records stay in m_users, and RemovePlayer
// decides what becomes of the player's. The bound is MAX_CHAIRS, so chairs beyond the table's own
// count can be cleared too.
void CTableLogic::ResetChair(int nChair)
{
  if (nChair < 0 || nChair >= MAX_CHAIRS)
    return;
  m_pChairUsers[nChair] = nullptr;
  m_lookOn[nChair].clear();
  m_nChairWords[nChair] = 0;
  m_dwPlayerFlags[nChair] = 0;
  m_dwChairFlags[nChair] = 0;
  m_dwChairTicks[nChair] = 0;
  m_nThinkTime[nChair] = 0;
  m_nChairBlock2[nChair] = 0;
  m_nChairBlock3[nChair] = 0;
  m_dwChairState[nChair] = 0;
  m_nTrickPoints[nChair] = 0;
  m_nFactors[nChair] = 0;
  m_nCounters[nChair] = 0;
  m_nLossRelief[nChair] = 0;
  memset(m_nUserCache[nChair], 0, sizeof(m_nUserCache[nChair]));
  m_nTeams[nChair] = -1;
}

// Returns the table to its state before the first bout while users, seats and teams stay. With
// m_nBoutNumber back at 0, IsBeforeFirstBout holds again, IsInGrace can apply, and the next start
// is marked as a first bout.
void CTableLogic::ResetRound()
{
  m_bAllFlag2 = m_bAllFlag4 = m_bAllFlag4000 = 0;
  m_nScoreStake = m_nSilverStake = 0;
  memset(m_nGameSettings, 0, sizeof(m_nGameSettings));
  m_bFirstBout = 0;
  m_nBoutNumber = 0;
  m_nFirstChair = 0;
  m_dwStatus = 0;
  m_dwStatusTick = GetTickCount();
  m_nCurrentChair = -1;
  m_dwTurnStartTick = m_dwSecondTurnTick = 0;
  m_dwGameStartTick = 0;
  m_nResultFlags = 0;
  m_cachedEnd.clear();
  m_dwResetTick = GetTickCount();
  SetLockedValue(0);
}

// Stops a user watching one chair. The record is deleted only when no chair's watcher map still
// holds the id, since one record may serve several chairs.
void CTableLogic::RemoveLookOn(int nUserID, int nChair)
{
  if (nChair >= 0 && nChair < MAX_CHAIRS)
    m_lookOn[nChair].erase(nUserID);
  auto it = m_users.find(nUserID);
  if (it != m_users.end()) {
    CTableUser* pUser = it->second;
    m_users.erase(it);
    bool bStillWatching = false;
    for (auto& map : m_lookOn)
      bStillWatching |= map.count(nUserID) > 0;
    if (!bStillWatching)
      delete pUser;
    else
      m_users[nUserID] = pUser;  // still watching another chair: keep the one record
  }
}

// Takes a user out of every chair's watcher map at once. With bFromUserMap set, the record is
// deleted too, but only if it is marked as a watcher; a seated player with that id is kept.
// Otherwise m_users goes on owning the record.
void CTableLogic::RemoveVisitor(int nUserID, int bFromUserMap)
{
  for (auto& map : m_lookOn)
    map.erase(nUserID);
  if (bFromUserMap) {
    auto it = m_users.find(nUserID);
    if (it != m_users.end() && it->second->m_nLookOn) {
      delete it->second;
      m_users.erase(it);
    }
  }
}

void CTableLogic::HandOverHost(int nUserID)
{
  // Users hosted by the leaving one get the first other seated user of their group as host.
  int nNewHost = 0;
  // Seated users whose host is the leaving user are searched in chair order, and the first one
  // found takes over. For example, if 50 leaves and chairs 1 and 3 hold 61 and 72, both hosted by
  // 50, then 61 becomes host of both, itself included, and of the table.
  for (int c = 0; c < m_nChairCount; c++) {
    CTableUser* p = m_pChairUsers[c];
    if (p && p->m_nUserID != nUserID && p->m_nHostID == nUserID) {
      nNewHost = p->m_nUserID;
      break;
    }
  }
  if (nNewHost) {
    for (auto& entry : m_users) {
      if (entry.second->m_nHostID == nUserID)
        entry.second->m_nHostID = nNewHost;
    }
    m_nHostID = nNewHost;
    m_nHostFlag = 1;
  }
  // Reached with the leaving user still as host only if the search above found no successor. The
  // role then goes to the lowest other id, as std::map iterates in key order, and that may be a
  // watcher.
  if (m_nHostID == nUserID) {
    m_nHostID = 0;
    m_nHostFlag = 0;
    for (auto& entry : m_users) {
      if (entry.first != nUserID) {
        m_nHostID = entry.first;
        m_nHostFlag = 1;
        break;
      }
    }
  }
}

// Returns the chair that was freed, or -1 if the user sat at none. With bDelete 0 the record
// leaves the table undeleted and the caller must take over its ownership.
int CTableLogic::RemovePlayer(int nUserID, int bDelete)
{
  int nChair = -1;
  for (int c = 0; c < m_nChairCount; c++) {
    if (m_pChairUsers[c] && m_pChairUsers[c]->m_nUserID == nUserID) {
      nChair = c;
      ResetChair(c);
      break;
    }
  }
  auto it = m_users.find(nUserID);
  if (it != m_users.end()) {
    CTableUser* pUser = it->second;
    // The handover runs before the erase but after the chair is cleared, so HandOverHost still
    // meets the leaving user in m_users and has to skip that id. With a single user there is
    // nobody to hand over to.
    if (m_users.size() > 1)
      HandOverHost(nUserID);
    m_users.erase(it);
    if (bDelete)
      delete pUser;
  }
  if (m_users.empty()) {
    m_nHostID = 0;
    m_nHostFlag = 0;
  }
  return nChair;
}

// Seated and watching users share m_users, so m_nLookOn in the record tells them apart. SeatPlayer
// clears that mark and AddLookOn sets it.
int CTableLogic::IsPlayer(int nUserID)
{
  auto it = m_users.find(nUserID);
  return it != m_users.end() && !it->second->m_nLookOn;
}

int CTableLogic::IsLookOn(int nUserID)
{
  auto it = m_users.find(nUserID);
  return it != m_users.end() && it->second->m_nLookOn;
}

int CTableLogic::IsValidChair(int nChair) { return nChair >= 0 && nChair < m_nChairCount; }

int CTableLogic::IsPlayerAtChair(int nUserID, int nChair)
{
  return IsValidChair(nChair) && m_pChairUsers[nChair] && m_pChairUsers[nChair]->m_nUserID == nUserID;
}

CTableUser* CTableLogic::FindPlayer(int nUserID)
{
  auto it = m_users.find(nUserID);
  return it != m_users.end() && !it->second->m_nLookOn ? it->second : nullptr;
}

CTableUser* CTableLogic::FindLookOn(int nUserID)
{
  auto it = m_users.find(nUserID);
  return it != m_users.end() && it->second->m_nLookOn ? it->second : nullptr;
}

// StartGame calls this just before GiveFirstTurn, so the chair drawn here replaces the one
// FinishGame left in m_nFirstChair.
void CTableLogic::StartRound() { m_nFirstChair = RandomChair(); }

int CTableLogic::BeforeStart() { return 1; }

// The global function needs the :: prefix, as this member's name hides it. Two calls fill two
// pairs of dice, and the snapshot carries all four values.
void CTableLogic::RollDice()
{
  ::RollDice(&m_nDice[0], &m_nDice[1], 0, m_pRandomSource);
  ::RollDice(&m_nDice[2], &m_nDice[3], 1, m_pRandomSource);
}

// Returns 1 on success with the first chair to play in *pnChair, or a negative START_ERR_ code
// with the offending chair there. A null pSettings means all zeros, which turns off both bout
// limits and the upper score limit.
int CTableLogic::StartGame(int* pnChair, const GameStartSettings* pSettings)
{
  GameStartSettings settings = {};
  if (pSettings)
    settings = *pSettings;
  // Every check runs before anything changes, so that a refused start leaves the table as it was.
  for (int c = 0; c < m_nChairCount; c++) {
    if (!m_pChairUsers[c]) {
      if (pnChair)
        *pnChair = c;
      return START_ERR_EMPTY_CHAIR;
    }
  }
  int bAll2 = AllHaveFlag2(m_dwPlayerFlags, m_nChairCount);
  int bAll4 = AllHaveFlag4(m_dwPlayerFlags, m_nChairCount);
  int bAll4000 = AllHaveFlag4000(m_dwPlayerFlags, m_nChairCount);
  int nSilverStake = 0;
  // The silver stake and the least-silver check apply only if all players carry flag 4 and the
  // table option does not exclude them; otherwise the stake stays 0.
  if (bAll4 && !(m_nOptions & TABLE_OPTION_NO_SILVER_BASE)) {
    int saved[GS_COUNT];
    memcpy(saved, m_nGameSettings, sizeof(saved));
    int s2 = m_bAllFlag2, s4 = m_bAllFlag4;
    // ComputeBase is given only the base, so the new settings and flags are placed in the members
    // for the length of the call. The old ones are put back because a check below can still refuse
    // the start.
    memcpy(m_nGameSettings, settings.nGame, sizeof(m_nGameSettings));
    m_bAllFlag2 = bAll2;
    m_bAllFlag4 = bAll4;
    nSilverStake = ComputeBase(settings.nGame[GS_SILVER_BASE]);
    memcpy(m_nGameSettings, saved, sizeof(saved));
    m_bAllFlag2 = s2;
    m_bAllFlag4 = s4;
    for (int c = 0; c < m_nChairCount; c++) {
      if (m_pChairUsers[c]->m_nSilver < settings.nGame[GS_LEAST_SILVER]) {
        if (pnChair)
          *pnChair = c;
        return START_ERR_SILVER;
      }
    }
  }
  for (int c = 0; c < m_nChairCount; c++) {
    int nScore = m_pChairUsers[c]->m_nScore;
    // A least score of 0 is still a limit and turns away negative scores. The upper limit differs:
    // it applies only when above 0.
    if (nScore < settings.nGame[GS_LEAST_SCORE]) {
      if (pnChair)
        *pnChair = c;
      return START_ERR_SCORE_LOW;
    }
    if (settings.nGame[GS_MOST_SCORE] > 0 && nScore > settings.nGame[GS_MOST_SCORE]) {
      if (pnChair)
        *pnChair = c;
      return START_ERR_SCORE_HIGH;
    }
  }
  for (int c = 0; c < m_nChairCount; c++) {
    // The game about to start is counted in: with a limit of 10, a player with 9 bouts may start
    // and one with 10 may not.
    if (settings.nPlayerBoutLimit > 0 && m_pChairUsers[c]->m_nBouts + 1 > settings.nPlayerBoutLimit) {
      if (pnChair)
        *pnChair = c;
      return START_ERR_PLAYER_BOUTS;
    }
  }
  if (settings.nTableBoutLimit > 0 && m_nBoutNumber >= settings.nTableBoutLimit) {
    if (pnChair)
      *pnChair = -1;
    return START_ERR_TABLE_BOUTS;
  }

  m_bAllFlag2 = bAll2;
  m_bAllFlag4 = bAll4;
  m_bAllFlag4000 = bAll4000;
  memcpy(m_nGameSettings, settings.nGame, sizeof(m_nGameSettings));
  m_nSilverStake = nSilverStake;
  for (int c = 0; c < m_nChairCount; c++)
    m_pChairUsers[c]->m_nBouts++;
  // Must precede MarkFirstBout, which recognises the first bout by the number 1.
  m_nBoutNumber++;
  m_dwGameStartTick = GetTickCount();
  m_nScoreStake = ComputeStake(settings.nScoreStake);
  CachePlayerScores();
  RollDice();
  // StartRound chooses m_nFirstChair and GiveFirstTurn reads it, so these two must keep their
  // order.
  StartRound();
  BeforeStart();
  EnterPlaying();
  GiveFirstTurn();
  InitTeams();
  MarkFirstBout();
  m_szGameID[0] = 0;
  if (!MakeRandomId(m_szGameID)) {
    // Without the system's random bytes the id comes from the generator.
    for (int i = 0; i < 30; i++)
      m_szGameID[i] = "0123456789abcdef"[GameRand() & 15];
    m_szGameID[30] = 0;
  }
  if (pnChair)
    *pnChair = m_nCurrentChair;
  return 1;
}

// Reset(0) comes last because it wipes the status, result flags and points that the steps before
// it may need. m_nFirstChair and m_nUserIdAnswer survive it, and FillSnapshot reports both between
// games.
void CTableLogic::FinishGame(const void* pEndRecord, int nSize)
{
  m_nFirstChair = PickFirstChair();
  Hook40();
  AfterGame(pEndRecord, nSize);
  m_nUserIdAnswer = m_pChairUsers[0] ? GetUserIdOf(m_pChairUsers[0]) : 0;
  Reset(0);
}

int CTableLogic::GetTableStateSize() { return sizeof(TableStateInfo); }

// Writes the short public state at fixed byte offsets. An array of 8 ints takes 32 bytes, so the
// chair states from 20 end where the bout number begins at 52. Returns 0 for a null or empty
// buffer.
int CTableLogic::FillTableState(BYTE* pRecord, int nSize)
{
  if (!pRecord || nSize <= 0)
    return 0;
  memset(pRecord, 0, nSize);
  PutInt(pRecord, nSize, 0, m_nRoomID);
  PutInt(pRecord, nSize, 4, m_nTableNo);
  PutInt(pRecord, nSize, 8, m_nChairCount);
  PutInt(pRecord, nSize, 12, m_nScoreStake);
  PutInt(pRecord, nSize, 16, m_nSilverStake);
  PutInts(pRecord, nSize, 20, (const int*)m_dwChairState, MAX_CHAIRS);
  PutInt(pRecord, nSize, 52, m_nBoutNumber);
  PutInt(pRecord, nSize, 56, 120);
  return 1;
}

void CTableLogic::SetChairFlag2(int nChair)
{
  if (IsValidChair(nChair))
    m_dwChairState[nChair] |= CHAIR_STATE_2;
}

int CTableLogic::GetSnapshotSize() { return SNAPSHOT_SIZE_TABLE; }

int CTableLogic::FillSnapshot(BYTE* pRecord, int nSize, int /*nChair*/, int /*bLookOn*/)
{
  if (!pRecord || nSize <= 0)
    return 0;
  // Zeroing first gives defined contents to bytes that no field below writes, such as 116 to 119.
  memset(pRecord, 0, nSize);
  PutInt(pRecord, nSize, 0, m_nTableNo);
  PutInt(pRecord, nSize, 4, m_nScoreUnit);
  PutInt(pRecord, nSize, 8, m_nChairCount);
  PutInt(pRecord, nSize, 12, m_nOptions);
  PutInt(pRecord, nSize, 16, m_nCounterLimit);
  PutInts(pRecord, nSize, 20, m_nChairWords, MAX_CHAIRS);
  PutInts(pRecord, nSize, 52, (const int*)m_dwPlayerFlags, MAX_CHAIRS);
  PutInt(pRecord, nSize, 84, m_bAllFlag2);
  PutInt(pRecord, nSize, 88, m_bAllFlag4);
  PutInt(pRecord, nSize, 92, m_bAllFlag4000);
  // Only the first five settings are sent; they fill bytes 96 to 115.
  PutInts(pRecord, nSize, 96, m_nGameSettings, 5);
  PutInt(pRecord, nSize, 120, m_bFirstBout);
  PutInt(pRecord, nSize, 124, m_nBoutNumber);
  PutInt(pRecord, nSize, 128, m_nFirstChair);
  PutInts(pRecord, nSize, 132, m_nTeams, MAX_CHAIRS);
  PutInts(pRecord, nSize, 164, m_nDice, 4);
  PutInt(pRecord, nSize, 180, (int)m_dwStatus);
  PutInt(pRecord, nSize, 184, m_nCurrentChair);
  PutInts(pRecord, nSize, 188, m_nThinkTime, MAX_CHAIRS);
  PutInts(pRecord, nSize, 220, m_nChairBlock2, MAX_CHAIRS);
  PutInts(pRecord, nSize, 252, m_nChairBlock3, MAX_CHAIRS);
  PutInts(pRecord, nSize, 284, (const int*)m_dwChairState, MAX_CHAIRS);
  PutInt(pRecord, nSize, 316, m_nScoreStake);
  PutInt(pRecord, nSize, 320, m_nSilverStake);
  PutInt(pRecord, nSize, 324, m_nResultFlags);
  PutInts(pRecord, nSize, 328, m_nTrickPoints, MAX_CHAIRS);
  PutInts(pRecord, nSize, 360, m_nFactors, MAX_CHAIRS);
  PutInts(pRecord, nSize, 392, m_nCounters, MAX_CHAIRS);
  // Elapsed milliseconds are sent instead of the start tick, since GetTickCount values mean
  // nothing on another machine. The field is 0 while no turn runs.
  PutInt(pRecord, nSize, 424,
         m_dwTurnStartTick && m_nCurrentChair >= 0 ? (int)(GetTickCount() - m_dwTurnStartTick) : 0);
  PutInt(pRecord, nSize, 428, m_nUserIdAnswer);
  int bAny1 = 0;
  for (int c = 0; c < MAX_CHAIRS; c++)
    bAny1 |= (m_dwChairState[c] & 1) != 0;
  PutInt(pRecord, nSize, 432, bAny1);
  return 1;
}

// These four answer 0 for size and result, so the base table supplies no table-info or start-info
// record; a derived class can override them.
int CTableLogic::GetTableInfoSize() { return 0; }
int CTableLogic::FillTableInfo(BYTE*, int, int, int) { return 0; }
int CTableLogic::GetStartInfoSize() { return 0; }
int CTableLogic::FillStartInfo(BYTE*, int, int, int) { return 0; }
int CTableLogic::GetEndInfoSize() { return END_INFO_SIZE_TABLE; }
int CTableLogic::GetEndFlagsA() { return 0; }
int CTableLogic::GetEndFlagsB() { return 0; }

int CTableLogic::IsIdle() { return !(m_dwStatus & TS_PLAYING); }

// Counts distinct team numbers among the chairs in use: teams 0, 1, 0, 1 give 2. After a full
// reset every chair has team -1, which counts as one team.
int CTableLogic::CountTeams()
{
  std::set<int> teams;
  for (int c = 0; c < m_nChairCount; c++)
    teams.insert(m_nTeams[c]);
  return (int)teams.size();
}

int CTableLogic::TeamSize(int nTeam)
{
  int n = 0;
  for (int c = 0; c < m_nChairCount; c++)
    n += m_nTeams[c] == nTeam;
  return n;
}

int CTableLogic::OthersCount(int nTeam) { return m_nChairCount - TeamSize(nTeam); }

// Walks in turn order and never returns nChair itself, so -1 means no other chair belongs to the
// team. The loop count bounds the walk even when nChair is not a chair of this table.
int CTableLogic::NextChairOfTeam(int nChair, int nTeam)
{
  int c = nChair;
  for (int i = 0; i < m_nChairCount; i++) {
    c = NextChair(c);
    if (c == nChair)
      break;
    if (m_nTeams[c] == nTeam)
      return c;
  }
  return -1;
}

int CTableLogic::NextChairNotOfTeam(int nChair, int nTeam)
{
  int c = nChair;
  for (int i = 0; i < m_nChairCount; i++) {
    c = NextChair(c);
    if (c == nChair)
      break;
    if (m_nTeams[c] != nTeam)
      return c;
  }
  return -1;
}

// Each chair starts as a team of its own, and chairs beyond the count get -1.
int CTableLogic::InitTeams()
{
  for (int c = 0; c < MAX_CHAIRS; c++)
    m_nTeams[c] = c < m_nChairCount ? c : -1;
  return m_nChairCount;
}

int CTableLogic::Hook40() { return 0; }
int CTableLogic::IsSameChair(int a, int b) { return a == b; }

void CTableLogic::MarkFirstBout()
{
  if (m_nBoutNumber == 1)
    m_bFirstBout = 1;
}

int CTableLogic::AfterGame(const void*, int) { return m_bFirstBout; }

int CTableLogic::GetCurrentChair() { return m_nCurrentChair; }

// Moves the turn and credits the time used to the chair that had it: a turn begun at tick 1000 and
// passed on at 4500 adds 3500 ms. Naming the current chair again changes nothing, so its clock
// runs on.
int CTableLogic::SetCurrentChair(int nChair)
{
  if (nChair == m_nCurrentChair)
    return m_nCurrentChair;
  DWORD now = GetTickCount();
  if (m_nCurrentChair >= 0 && m_nCurrentChair < MAX_CHAIRS && m_dwTurnStartTick)
    m_nThinkTime[m_nCurrentChair] += (int)(now - m_dwTurnStartTick);
  m_nCurrentChair = nChair;
  m_dwTurnStartTick = m_dwSecondTurnTick = now;
  return m_nCurrentChair;
}

// Restarts the turn clock without crediting the time so far, so that time is missing from
// m_nThinkTime.
void CTableLogic::TouchTurnTime() { m_dwTurnStartTick = GetTickCount(); }

// Play passes to the next lower chair: with 4 chairs, 3 goes to 2 and 0 goes to 3. The second
// modulo brings a negative remainder back into range, as C++ keeps the sign of the dividend.
int CTableLogic::NextChair(int nChair)
{
  return ((m_nChairCount + nChair - 1) % m_nChairCount + m_nChairCount) % m_nChairCount;
}

int CTableLogic::PrevChair(int nChair) { return ((nChair + 1) % m_nChairCount + m_nChairCount) % m_nChairCount; }

int CTableLogic::GiveFirstTurn()
{
  SetCurrentChair(m_nFirstChair);
  return m_nCurrentChair;
}

int CTableLogic::RandomChair() { return RandomBelow(m_nChairCount, m_pRandomSource); }

int CTableLogic::PickFirstChair() { return RandomBelow(m_nChairCount, m_pRandomSource); }

// memcpy allows the data to be unaligned, and a null pointer reads as 0.
int CTableLogic::ReadFirstInt(const void* p)
{
  int v = 0;
  if (p)
    memcpy(&v, p, 4);
  return v;
}

int CTableLogic::GetUserIdOf(const CTableUser* pUser) { return pUser ? pUser->m_nUserID : 0; }

// The status tick is renewed even when the bits were already set, so it tells the last status
// call, not the last real change.
DWORD CTableLogic::AddStatus(DWORD dwBits)
{
  m_dwStatus |= dwBits;
  m_dwStatusTick = GetTickCount();
  return m_dwStatus;
}

void CTableLogic::RemoveStatus(DWORD dwBits)
{
  m_dwStatus &= ~dwBits;
  m_dwStatusTick = GetTickCount();
}

void CTableLogic::SetStatus(DWORD dwStatus)
{
  m_dwStatus = dwStatus;
  m_dwStatusTick = GetTickCount();
}

DWORD CTableLogic::EnterPlaying() { return AddStatus(TS_PLAYING); }
DWORD CTableLogic::LeavePlaying() { return AddStatus(0); }
void CTableLogic::SetStatus1000() { AddStatus(TS_MARK_1000); }
void CTableLogic::ClearStatus1000() { RemoveStatus(TS_MARK_1000); }

int CTableLogic::IsPlaying() { return (m_dwStatus & TS_PLAYING) != 0; }

int CTableLogic::IsInGrace(int nChair, int nSeconds)
{
  // Grace exists only before the first bout and between games, and only while the switch is on.
  if (IsPlaying() || m_nBoutNumber != 0 || !m_bGraceSwitch || nChair < 0 || nChair >= MAX_CHAIRS)
    return 0;
  DWORD tick = m_dwChairTicks[nChair];
  // Counts from the moment SeatPlayer put the user on the chair; tick 0 means nobody was seated.
  // Unsigned subtraction stays right when the tick counter wraps.
  return tick != 0 && (GetTickCount() - tick) < (DWORD)nSeconds * 1000u;
}

// Returns the current chair if another chair asks after the turn has outlasted nSeconds; otherwise
// it returns nChair unchanged. With chair 1 to play and a limit of 20, chair 2 gets 2 after 15
// seconds and 1 after 21.
int CTableLogic::CheckTurnTimeout(int nChair, int nSeconds)
{
  if (nChair != m_nCurrentChair && GetTickCount() - m_dwTurnStartTick > (DWORD)nSeconds * 1000u)
    return m_nCurrentChair;
  return nChair;
}

int CTableLogic::FillSeatList(int* pList, int nListSize, const CIdNameMap* pNames)
{
  // The list is all or nothing: one empty chair, or one without state bit 1, refuses it before
  // pList is touched.
  for (int c = 0; c < m_nChairCount; c++) {
    if (!m_pChairUsers[c] || !(m_dwChairState[c] & 1))
      return 0;
  }
  // nListSize counts ints, not bytes. One word for the count and 13 per chair make 53 for 4
  // chairs.
  if (!pList || nListSize < 1 + 13 * m_nChairCount)
    return 0;
  memset(pList, 0, sizeof(int) * nListSize);
  pList[0] = m_nChairCount;
  for (int c = 0; c < m_nChairCount; c++) {
    int* e = pList + 1 + 13 * c;
    CTableUser* u = m_pChairUsers[c];
    e[0] = u->m_nUserID;
    e[1] = c;
    e[2] = u->m_nScore;
    e[3] = u->m_nSilver;
    e[4] = u->m_nNameKey;
    // The name occupies words 5 to 12 of the entry, 32 bytes. Without a name map it stays zero.
    if (pNames)
      FindNameById(*pNames, u->m_nNameKey, (char*)(e + 5), 8 * 4);
  }
  return 1;
}

int CTableLogic::NeedsDepositCheck()
{
  return (m_nOptions & TABLE_OPTION_DEPOSIT_CHECK) || AnyHasFlags(m_dwPlayerFlags, m_nChairCount, 0x100000);
}

int CTableLogic::NotAllFlag4() { return !AllHaveFlag4(m_dwPlayerFlags, m_nChairCount); }

int CTableLogic::AnyAboveLimit(const BYTE* pEndRecord, int nSize)
{
  // A limit of 0 switches the test off.
  if (!(m_nOptions & TABLE_OPTION_RESULT_LIMIT) || m_nGameSettings[GS_LIMIT] == 0)
    return 0;
  for (int c = 0; c < m_nChairCount; c++) {
    // The end record holds one int per chair from byte 320, so chair 3 is read at 332. Reaching
    // the limit exactly counts.
    if (GetInt(pEndRecord, nSize, 320 + 4 * c) >= m_nGameSettings[GS_LIMIT])
      return 1;
  }
  return 0;
}

int CTableLogic::AnyPlayerFlag400() { return AnyHasFlags(m_dwPlayerFlags, m_nChairCount, 0x400); }
int CTableLogic::AnyPlayerFlag80000() { return AnyHasFlags(m_dwPlayerFlags, m_nChairCount, 0x80000); }
int CTableLogic::AnyPlayerFlag200() { return AnyHasFlags(m_dwPlayerFlags, m_nChairCount, 0x200); }
int CTableLogic::AnyChairFlag1() { return AnyHasFlags(m_dwChairFlags, m_nChairCount, 1); }
int CTableLogic::AnyChairFlag8000000() { return AnyHasFlags(m_dwChairFlags, m_nChairCount, 0x8000000); }
int CTableLogic::AnyChairFlag1Again() { return AnyHasFlags(m_dwChairFlags, m_nChairCount, 1) ? 1 : 0; }
int CTableLogic::HasUsers() { return !m_users.empty(); }
int CTableLogic::IsBeforeFirstBout() { return m_nBoutNumber == 0; }
int CTableLogic::Hook111() { return 1; }

// An unknown user gives 0, which cannot be told from a stored 0.
int CTableLogic::GetUserValue(int nUserID)
{
  auto it = m_users.find(nUserID);
  return it == m_users.end() ? 0 : it->second->m_nValue;
}

int CTableLogic::IsWithin(int nSeconds)
{
  return nSeconds > 0 && m_dwGameStartTick && GetTickCount() - m_dwGameStartTick < (DWORD)nSeconds * 1000u;
}

// A seated record with an id of 0 or less is not counted.
int CTableLogic::CountSeated()
{
  int n = 0;
  for (int c = 0; c < m_nChairCount; c++)
    n += m_pChairUsers[c] && m_pChairUsers[c]->m_nUserID > 0;
  return n;
}

// Numbers 0 to 7 pick one of eight marks; any other number gets the dash. snprintf cuts the text
// to nOutSize bytes, terminator included.
void CTableLogic::DefaultPlayerName(int n, char* pOut, int nOutSize)
{
  static const char* const marks[8] = {"【甲】", "【乙】", "【丙】", "【丁】", "【戊】", "【己】", "【庚】", "【辛】"};
  snprintf(pOut, nOutSize, "游戏玩家%s", n >= 0 && n < 8 ? marks[n] : "【-】");
}

int CTableLogic::GetLockedValue()
{
  std::lock_guard<std::mutex> guard(m_lock2);
  return m_nLockedValue;
}

void CTableLogic::SetLockedValue(int nValue)
{
  std::lock_guard<std::mutex> guard(m_lock2);
  m_nLockedValue = nValue;
}

// m_lock2 is held while each user's IsResponding runs, so nothing called from there may use
// GetLockedValue or SetLockedValue.
int CTableLogic::CountResponding()
{
  std::lock_guard<std::mutex> guard(m_lock2);
  int n = 0;
  for (int c = 0; c < m_nChairCount; c++)
    n += m_pChairUsers[c] && m_pChairUsers[c]->IsResponding();
  return n;
}

// Also refuses an id the table already knows, even as a watcher, so a watcher must be removed
// before sitting down. On FALSE the caller still owns pUser.
BOOL CTableLogic::SeatPlayer(int nChair, CTableUser* pUser)
{
  if (!pUser || !IsValidChair(nChair) || m_pChairUsers[nChair] || m_users.count(pUser->m_nUserID))
    return FALSE;
  pUser->m_nLookOn = 0;
  m_users[pUser->m_nUserID] = pUser;
  m_pChairUsers[nChair] = pUser;
  m_dwChairTicks[nChair] = GetTickCount();
  return TRUE;
}

BOOL CTableLogic::AddLookOn(int nChair, CTableUser* pUser)
{
  if (!pUser || !IsValidChair(nChair))
    return FALSE;
  auto it = m_users.find(pUser->m_nUserID);
  // One record may watch several chairs, but a second record with the same id is refused, because
  // m_users keeps one owned record per id. The refused record stays with the caller.
  if (it != m_users.end() && it->second != pUser)
    return FALSE;
  pUser->m_nLookOn = 1;
  m_users[pUser->m_nUserID] = pUser;
  m_lookOn[nChair][pUser->m_nUserID] = pUser;
  return TRUE;
}

CTableUser* CTableLogic::GetChairUser(int nChair) const
{
  return nChair >= 0 && nChair < MAX_CHAIRS ? m_pChairUsers[nChair] : nullptr;
}
