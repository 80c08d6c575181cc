// The settlement half of CTableLogic: stakes, the table level's part of the end record (scores,
// capped losses, fees by settlement mode, levels), the users' records, per-player result entries,
// loss relief and placeholder players.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "logic/CTableLogic.h"
#include "logic/GameRecords.h"
#include "logic/RecordIO.h"
#include "win/kernel.h"

using namespace recordio;

namespace {
// Saturates instead of wrapping: callers compute in LONGLONG, and a sum such as 2,000,000,000 +
// 500,000,000 ends at INT_MAX rather than turning negative.
int ClampInt(LONGLONG v) { return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : (int)v); }
}  // namespace

int CTableLogic::Hook61() { return 0; }

// Bit 1 of the result flags puts the first chair's team on the winning side, bits 4 and 8 the
// other team. Bit 1 is tested first. With only flag 2 set, or with an invalid chair, the answer is
// 0 for both sides.
int CTableLogic::IsOnWinningSide(const BYTE*, int, int nChair)
{
  if (!IsValidChair(nChair) || !IsValidChair(m_nFirstChair))
    return 0;
  bool bSameTeam = m_nTeams[nChair] == m_nTeams[m_nFirstChair];
  if (m_nResultFlags & 1)
    return bSameTeam;
  if (m_nResultFlags & (4 | 8))
    return !bSameTeam;
  return 0;
}

// Returns 1 only when the counter was really raised. Once it reaches m_nCounterLimit it stays
// there and further calls return 0.
int CTableLogic::IncChairCounter(int nChair)
{
  if (nChair < 0 || nChair >= MAX_CHAIRS || m_nCounters[nChair] >= m_nCounterLimit)
    return 0;
  m_nCounters[nChair]++;
  return 1;
}

void CTableLogic::SetOtherSideResult(int, int bFlag) { m_nResultFlags = bFlag ? 8 : 4; }
void CTableLogic::SetResult2() { m_nResultFlags = 2; }

// Packs the picked values without gaps, so an index in pValues is not a chair number: with chairs
// 0 and 2 seated, the values land at 0 and 1. The array needs room for m_nChairCount values, and
// callers must handle a return of 0.
int CTableLogic::SeatedUsers(int* pValues, int (*pick)(const CTableUser*))
{
  int n = 0;
  for (int c = 0; c < m_nChairCount; c++) {
    if (m_pChairUsers[c])
      pValues[n++] = pick(m_pChairUsers[c]);
  }
  return n;
}

// A positive nValue is taken as the stake unchanged. Otherwise the stake is derived from the
// scores of the seated users, and an empty table falls back to the first level value, so
// LevelValue is not called with an empty list.
int CTableLogic::ComputeStake(int nValue)
{
  if (nValue > 0)
    return nValue;
  int scores[MAX_CHAIRS];
  int n = SeatedUsers(scores, [](const CTableUser* u) { return u->m_nScore; });
  if (n == 0)
    return g_nLevelValues[0];
  return LevelValue(scores, n, m_nScoreUnit);
}

// Multiplies nBase by a factor drawn from the silver the seated users hold at this moment, so the
// result depends on whether it runs before or after ApplyResultsToPlayers. The table number goes
// into the factor unless all players carry flag 2, in which case 0 is passed.
int CTableLogic::ComputeBase(int nBase)
{
  int silver[MAX_CHAIRS];
  int n = SeatedUsers(silver, [](const CTableUser* u) { return u->m_nSilver; });
  int a = AllHaveFlag2(m_dwPlayerFlags, m_nChairCount) ? 0 : m_nTableNo;
  int nResult = ClampInt((LONGLONG)nBase * StakeMultiplier(silver, n, a));
  int nMode = m_nGameSettings[GS_SETTLE_MODE];
  int nCap = m_nGameSettings[GS_CAP];
  // In modes 0 and 1 the cap is a plain upper limit, and a cap of 0 or less means no limit.
  if ((nMode == 0 || nMode == 1) && nCap > 0 && nResult > nCap)
    nResult = nCap;
  // In modes 7 to 9 the cap replaces the stake, upwards or downwards, once even the poorest seated
  // user can cover it. With a cap of 1000 and silver of 1500 and 3000 the result is 1000, whatever
  // the multiplier gave. The test n > 0 keeps min_element from being dereferenced on an empty
  // range.
  if (nMode >= 7 && nMode <= 9 && nCap > 0 && n > 0) {
    int nPoorest = *std::min_element(silver, silver + n);
    if (nPoorest >= nCap)
      nResult = nCap;
  }
  return nResult;
}

int CTableLogic::LevelOf(int nScore, int nUnit) { return LevelFromScore(nScore, nUnit); }

// Levels follow from the score after the game, meaning the score before plus the result, clamped
// so that the sum cannot overflow.
void CTableLogic::ComputeLevels(const int* pBefore, const int* pResults, int* pOut)
{
  for (int c = 0; c < m_nChairCount; c++)
    pOut[c] = LevelOf(ClampInt((LONGLONG)pBefore[c] + pResults[c]), m_nScoreUnit);
}

int CTableLogic::ValueByMinLevel(const int* pValues) { return LevelValue(pValues, m_nChairCount, m_nScoreUnit); }

int CTableLogic::StakeFactor(const int* pValues, int a) { return StakeMultiplier(pValues, m_nChairCount, a); }

// Looks names up by the level IDs already in the record, so nLevels must be written first. Does
// nothing without a names map or when AnyChairFlag1 answers true.
void CTableLogic::FillNames(BYTE* pRecord, int nSize, const CIdNameMap* pNames)
{
  if (!pNames || AnyChairFlag1())
    return;
  for (int c = 0; c < m_nChairCount; c++) {
    int nOffset = offsetof(GameEndInfo, szLevelNames) + 16 * c;
    // A record too short for this chair's 16 bytes is too short for the later chairs as well,
    // hence break and not continue.
    if (nOffset + 16 > nSize)
      break;
    char szName[16];
    // The buffer starts with the name already in the record, so that text is written back if the
    // lookup leaves the buffer alone. The forced zero keeps it a terminated string.
    memcpy(szName, pRecord + nOffset, 16);
    szName[15] = 0;
    FindNameById(*pNames, GetInt(pRecord, nSize, offsetof(GameEndInfo, nLevels) + 4 * c), szName, 16);
    PutBytes(pRecord, nSize, nOffset, szName, 16);
  }
}

void CTableLogic::StoreBase(BYTE* pRecord, int nSize)
{
  PutInt(pRecord, nSize, offsetof(GameEndInfo, nBaseStake), ComputeBase(m_nGameSettings[GS_SILVER_BASE]));
}

int CTableLogic::SumValues(const int* pValues) { return SumInts(pValues, m_nChairCount); }

// Limits each loss to what can be paid and takes the uncollectable part back from the winners in
// proportion to their gains. Changes pResults in place and returns the new sum.
int CTableLogic::CapLosses(const int* pHoldings, int* pResults)
{
  // Shares are weighed by the gains as they stood at the start. Using the shrinking pResults would
  // make the split depend on the order in which losers are handled.
  int nOriginal[MAX_CHAIRS];
  memcpy(nOriginal, pResults, sizeof(int) * m_nChairCount);
  LONGLONG nWinnings = 0;
  for (int c = 0; c < m_nChairCount; c++)
    nWinnings += std::max(0, nOriginal[c]);
  int nSmallest = pHoldings[0];
  for (int c = 1; c < m_nChairCount; c++)
    nSmallest = std::min(nSmallest, pHoldings[c]);
  for (int c = 0; c < m_nChairCount; c++) {
    // With the option set a player can lose up to their own holding; otherwise the smallest
    // holding at the table limits everyone. The smallest is taken over all chairs, so a holding of
    // 0 on one chair brings every loss down to 0.
    int nLimit = (m_nOptions & TABLE_OPTION_CAP_AT_OWN_HOLDING) ? pHoldings[c] : nSmallest;
    nLimit = std::max(nLimit, 0);
    if (pResults[c] >= 0 || -(LONGLONG)pResults[c] <= nLimit)
      continue;
    LONGLONG e = -(LONGLONG)pResults[c] - nLimit;
    pResults[c] = -nLimit;
    if (nWinnings <= 0)
      continue;
    for (int w = 0; w < m_nChairCount; w++) {
      if (nOriginal[w] <= 0)
        continue;
      // Rounds each share up so that winners never keep silver that no loser pays. With results
      // -300, 100, 200 and a limit of 100, the excess is 200: the winners give up 67 and 134 and
      // end with 33 and 66, leaving a sum of -1.
      LONGLONG share = (e * nOriginal[w] + nWinnings - 1) / nWinnings;
      pResults[w] = ClampInt(std::max<LONGLONG>(0, pResults[w] - share));
    }
  }
  return SumInts(pResults, m_nChairCount);
}

// Takes fees out of results that CapLosses has already limited, adds them to pFees and returns the
// total. Only modes 6 and 1 charge here; in other modes nothing changes and the total is 0.
int CTableLogic::TakeFee(int* pResults, int* pFees)
{
  int nMode = m_nGameSettings[GS_SETTLE_MODE];
  LONGLONG nTotal = 0;
  if (nMode == 6) {
    for (int c = 0; c < m_nChairCount; c++) {
      int r = pResults[c];
      if (r <= 0)
        continue;
      // Only gains above 100 pay, by whole hundreds. A gain of 25000 at rate 2 gives 2 * 250 =
      // 500, doubled by the factor ceil(1.25) = 2 to 1000, which is below the ceiling of 5 * 250 =
      // 1250 set by GetFeeUnit.
      LONGLONG fee = r > 100 ? (LONGLONG)m_nGameSettings[GS_FEE_RATE] * (r / 100) : 0;
      if (r > 10000 && r <= 100000)
        fee *= (LONGLONG)std::ceil(r * 0.00005);
      else if (r > 100000)
        fee *= 5;
      fee = std::min<LONGLONG>(fee, (LONGLONG)GetFeeUnit() * (r / 100));
      fee = std::max<LONGLONG>(fee, 0);
      pResults[c] -= (int)fee;
      pFees[c] += (int)fee;
      nTotal += fee;
    }
  } else if (nMode == 1) {
    LONGLONG nShortfall = 0;
    int nFixed = m_nGameSettings[GS_FIXED_FEE];
    for (int c = 0; c < m_nChairCount; c++) {
      if (!m_pChairUsers[c])
        continue;
      // What a player can pay is the silver held before the game plus the result. This relies on
      // m_nSilver not yet being updated, so fees must be taken before ApplyResultsToPlayers.
      // Holding 100 after a loss of 80, a player pays only 20 of a fixed fee of 50, and the other
      // 30 goes into the shortfall.
      LONGLONG nCanPay = std::max<LONGLONG>(0, (LONGLONG)pResults[c] + m_pChairUsers[c]->m_nSilver);
      LONGLONG pay = std::min<LONGLONG>(nFixed, nCanPay);
      pResults[c] = ClampInt(pResults[c] - pay);
      pFees[c] += (int)pay;
      nTotal += pay;
      nShortfall += nFixed - pay;
    }
    // Winners make up the shortfall in chair order, each giving at most the gain left to them. If
    // the gains run out, the table collects less than the full fee.
    for (int c = 0; c < m_nChairCount && nShortfall > 0; c++) {
      if (pResults[c] <= 0)
        continue;
      LONGLONG take = std::min<LONGLONG>(pResults[c], nShortfall);
      pResults[c] -= (int)take;
      pFees[c] += (int)take;
      nTotal += take;
      nShortfall -= take;
    }
  }
  return ClampInt(nTotal);
}

// Fees for modes 7 to 9, charged on holdings rather than on gains. pCapped receives the holdings
// less the fee, which the caller uses as the loss limit so that loss and fee together stay within
// the holding. pResults is left alone; the caller subtracts the fees.
int CTableLogic::ComputeFee(const int* pHoldings, int* pCapped, int* pResults, int* pFees)
{
  (void)pResults;
  int nMode = m_nGameSettings[GS_SETTLE_MODE];
  int nRate = m_nGameSettings[GS_FEE_PER_10000];
  int nThreshold = m_nGameSettings[GS_FEE_THRESHOLD];
  memcpy(pCapped, pHoldings, sizeof(int) * m_nChairCount);
  LONGLONG nTotal = 0;
  int nPoorest = INT_MAX;
  for (int c = 0; c < m_nChairCount; c++) {
    // Chairs holding nothing are left out, since an empty chair has 0 and would otherwise count as
    // the poorest. INT_MAX remains if no chair holds silver.
    if (pHoldings[c] > 0)
      nPoorest = std::min(nPoorest, pHoldings[c]);
  }
  for (int c = 0; c < m_nChairCount; c++) {
    LONGLONG pay = 0;
    // Mode 7 charges a fixed fee, mode 8 a rate on the poorest holding for all chairs, and mode 9
    // a rate on each chair's own holding. Fractions round up: rate 50 on 2010 is 10.05, so 11 is
    // charged.
    if (nMode == 7)
      pay = m_nGameSettings[GS_FIXED_FEE];
    else if (nMode == 8 && nPoorest != INT_MAX && nPoorest >= nThreshold)
      pay = (LONGLONG)std::ceil((double)nRate * nPoorest * 0.0001);
    else if (nMode == 9 && pHoldings[c] >= nThreshold)
      pay = (LONGLONG)std::ceil((double)nRate * pHoldings[c] * 0.0001);
    // No one pays more than they hold, and a negative fee or holding gives 0.
    pay = std::max<LONGLONG>(0, std::min<LONGLONG>(pay, std::max(0, pHoldings[c])));
    pCapped[c] -= (int)pay;
    pFees[c] += (int)pay;
    nTotal += pay;
  }
  return ClampInt(nTotal);
}

int CTableLogic::GetFeeUnit() { return 5; }

// Checks that the table hands out no more silver than it takes in: results and fees together must
// not exceed 0. Results of -100 and 90 with a fee of 10 add up to 0 and stand. With a positive sum
// both arrays are wiped and 0 is returned.
int CTableLogic::ZeroIfNoGain(int* pResults, int* pFees, int nTotalFee)
{
  if ((LONGLONG)nTotalFee + SumInts(pResults, m_nChairCount) > 0) {
    memset(pResults, 0, sizeof(int) * m_nChairCount);
    memset(pFees, 0, sizeof(int) * m_nChairCount);
    return 0;
  }
  return 1;
}

// Writes the table level's part of the end record without touching the users, whose scores and
// silver change later in ApplyResultsToPlayers. Returns 0 only for a null record.
int CTableLogic::FillEndInfo(BYTE* pRecord, int nSize, int a, int b)
{
  if (!pRecord)
    return 0;
  const int n = m_nChairCount;
  PutInt(pRecord, nSize, offsetof(GameEndInfo, nResultFlags), m_nResultFlags);
  PutInt(pRecord, nSize, offsetof(GameEndInfo, nChairCount), n);
  PutInt(pRecord, nSize, offsetof(GameEndInfo, nBoutNumber), m_nBoutNumber);
  PutInt(pRecord, nSize, offsetof(GameEndInfo, nFirstChair), m_nFirstChair);
  PutInts(pRecord, nSize, offsetof(GameEndInfo, nTeams), m_nTeams, MAX_CHAIRS);
  PutInts(pRecord, nSize, offsetof(GameEndInfo, nTrickPoints), m_nTrickPoints, MAX_CHAIRS);
  PutInts(pRecord, nSize, offsetof(GameEndInfo, nFactors), m_nFactors, MAX_CHAIRS);
  PutInt(pRecord, nSize, offsetof(GameEndInfo, nScoreStake), m_nScoreStake);
  PutInt(pRecord, nSize, offsetof(GameEndInfo, nSilverStake), m_nSilverStake);
  // Must come before the GetInts calls below, which read the scores and holdings of before the
  // game back out of the record.
  CopyPlayerScores(pRecord, nSize);
  for (int c = 0; c < MAX_CHAIRS; c++) {
    PutInt(pRecord, nSize, offsetof(GameEndInfo, nScoreStakes) + 4 * c,
           ClampInt((LONGLONG)m_nScoreStake * m_nFactors[c]));
    PutInt(pRecord, nSize, offsetof(GameEndInfo, nSilverStakes) + 4 * c,
           ClampInt((LONGLONG)m_nFactors[c] * m_nSilverStake));
  }

  int scores[MAX_CHAIRS] = {0}, silver[MAX_CHAIRS] = {0}, fees[MAX_CHAIRS] = {0}, levels[MAX_CHAIRS] = {0};
  int before[MAX_CHAIRS], holdings[MAX_CHAIRS];
  GetInts(pRecord, nSize, offsetof(GameEndInfo, nScoreBefore), before, MAX_CHAIRS);
  GetInts(pRecord, nSize, offsetof(GameEndInfo, nSilverBefore), holdings, MAX_CHAIRS);
  AddResults(a, b, scores, silver);
  Hook61();
  // The first chair is compared with its own team here, so the stored value is 1 only when bit 1
  // of the result flags is set and the chair is valid.
  PutInt(pRecord, nSize, offsetof(GameEndInfo, nWinningSide), IsOnWinningSide(pRecord, nSize, m_nFirstChair));
  ComputeGameEndScores(pRecord, 0, scores, silver);
  // Runs ahead of the caps and fees, so any relief is worked out from the uncapped losses.
  Hook87(silver);
  // Silver is settled only when every player has flag 4 and there is a silver stake. Otherwise
  // fees stay 0.
  if (m_bAllFlag4 && m_nSilverStake > 0) {
    int nMode = m_nGameSettings[GS_SETTLE_MODE];
    int nTotalFee;
    if (nMode >= 7 && nMode <= 9) {
      int capped[MAX_CHAIRS];
      // In these modes the fee comes first and the loss is limited to what remains. A player
      // holding 1000 with a fee of 30 can lose 970, and subtracting the fee then gives exactly
      // -1000.
      nTotalFee = ComputeFee(holdings, capped, silver, fees);
      CapLosses(capped, silver);
      for (int c = 0; c < n; c++)
        silver[c] -= fees[c];
    } else {
      CapLosses(holdings, silver);
      nTotalFee = TakeFee(silver, fees);
    }
    ZeroIfNoGain(silver, fees, nTotalFee);
  }
  ComputeLevels(before, scores, levels);
  PutInts(pRecord, nSize, offsetof(GameEndInfo, nScoreResults), scores, MAX_CHAIRS);
  PutInts(pRecord, nSize, offsetof(GameEndInfo, nSilverResults), silver, MAX_CHAIRS);
  PutInts(pRecord, nSize, offsetof(GameEndInfo, nFees), fees, MAX_CHAIRS);
  PutInts(pRecord, nSize, offsetof(GameEndInfo, nLevels), levels, MAX_CHAIRS);
  PutInt(pRecord, nSize, offsetof(GameEndInfo, nEndFlags), GetEndFlagsA() | GetEndFlagsB());
  return 1;
}

// Sets each user's score and silver from the before values in the record plus the result, not by
// adding to the current ones, so applying the same record twice does not count a game twice.
// Silver cannot fall below 0.
void CTableLogic::ApplyResultsToPlayers(const BYTE* pRecord, int nSize)
{
  for (int c = 0; c < m_nChairCount; c++) {
    CTableUser* u = m_pChairUsers[c];
    if (!u)
      continue;
    u->m_nScore = ClampInt((LONGLONG)GetInt(pRecord, nSize, offsetof(GameEndInfo, nScoreBefore) + 4 * c) +
                           GetInt(pRecord, nSize, offsetof(GameEndInfo, nScoreResults) + 4 * c));
    u->m_nLevel = GetInt(pRecord, nSize, offsetof(GameEndInfo, nLevels) + 4 * c);
    if (m_bAllFlag4 && m_nSilverStake > 0) {
      LONGLONG s = (LONGLONG)GetInt(pRecord, nSize, offsetof(GameEndInfo, nSilverBefore) + 4 * c) +
                   GetInt(pRecord, nSize, offsetof(GameEndInfo, nSilverResults) + 4 * c);
      u->m_nSilver = ClampInt(std::max<LONGLONG>(0, s));
    }
  }
}

// For a game that must not count: seated users' results become 0 and the level shown is the one
// they already have. Users themselves are not changed.
void CTableLogic::ClearPlayerResults(BYTE* pRecord, int nSize)
{
  for (int c = 0; c < m_nChairCount; c++) {
    if (!m_pChairUsers[c])
      continue;
    PutInt(pRecord, nSize, offsetof(GameEndInfo, nScoreResults) + 4 * c, 0);
    PutInt(pRecord, nSize, offsetof(GameEndInfo, nSilverResults) + 4 * c, 0);
    PutInt(pRecord, nSize, offsetof(GameEndInfo, nLevels) + 4 * c, m_pChairUsers[c]->m_nLevel);
  }
}

// Writes one entry per occupied chair, packed, so e.nChair and not the index tells the seat. An
// empty chair still gets an entry, under its cached user ID, if it carries flag 0x8000000.
// pEntries needs room for m_nChairCount entries; the number written is returned.
int CTableLogic::FillPlayerResults(const BYTE* pRecord, int nSize, PlayerResultEntry* pEntries)
{
  int nSeconds = 0, nMinutes = 0;
  GetPlayTime(&nSeconds, &nMinutes);
  bool bCached = AnyChairFlag8000000();
  int n = 0;
  for (int c = 0; c < m_nChairCount; c++) {
    if (!m_pChairUsers[c] && !(bCached && (m_dwChairFlags[c] & 0x8000000)))
      continue;
    PlayerResultEntry& e = pEntries[n++];
    memset(&e, 0, sizeof(e));
    e.nUserID = m_pChairUsers[c] ? m_pChairUsers[c]->m_nUserID : m_nUserCache[c][0];
    e.nRoomID = m_nRoomID;
    e.nTableNo = m_nTableNo;
    e.nChair = c;
    e.nScoreStake = m_nScoreStake;
    e.nSilverStake = m_nSilverStake;
    e.nScoreBefore = GetInt(pRecord, nSize, offsetof(GameEndInfo, nScoreBefore) + 4 * c);
    e.nSilverBefore = GetInt(pRecord, nSize, offsetof(GameEndInfo, nSilverBefore) + 4 * c);
    e.nPlayMinutes = nMinutes;
    e.nPlaySeconds = nSeconds;
    e.nOne = 1;
    e.nScoreResult = GetInt(pRecord, nSize, offsetof(GameEndInfo, nScoreResults) + 4 * c);
    e.nSilverResult = GetInt(pRecord, nSize, offsetof(GameEndInfo, nSilverResults) + 4 * c);
    // Win, loss and draw follow the score result alone, so exactly one of the three is 1 whatever
    // happened to the silver.
    e.nWin = e.nScoreResult > 0;
    e.nLoss = e.nScoreResult < 0;
    e.nDraw = e.nScoreResult == 0;
    e.nLevelAfter = GetInt(pRecord, nSize, offsetof(GameEndInfo, nLevels) + 4 * c);
    int nNameOffset = offsetof(GameEndInfo, szLevelNames) + 16 * c;
    if (nNameOffset + 16 <= nSize) {
      memcpy(e.szLevelName, pRecord + nNameOffset, 16);
      e.szLevelName[15] = 0;
    }
    e.nFee = GetInt(pRecord, nSize, offsetof(GameEndInfo, nFees) + 4 * c);
  }
  return n;
}

void CTableLogic::GetPlayTime(int* pSeconds, int* pMinutes)
{
  int nCap = m_nGameSettings[GS_LONGEST_GAME] > 0 ? m_nGameSettings[GS_LONGEST_GAME] : 60000;
  ElapsedSince(m_dwGameStartTick, pSeconds, pMinutes, nCap);
}

// Leaves both arrays alone, so here the end scores consist only of what AddResults put in.
int CTableLogic::ComputeGameEndScores(BYTE*, int, int*, int*) { return 0; }

void CTableLogic::Hook87(int* pSilver)
{
  if (Hook119())
    ApplyLossRelief(0, 0, pSilver);
}

void CTableLogic::AddResults(int a, int b, int* pScores, int* pSilver)
{
  for (int c = 0; c < m_nChairCount; c++) {
    pScores[c] += a;
    if (m_bAllFlag4 && m_nSilverStake > 0)
      pSilver[c] += b;
  }
}

// If any chair has flag 0x8000000, all chairs are read from the cache, seated ones included, so
// the cache must have been filled by CachePlayerScores beforehand. Without the flag, an empty
// chair is written as 0.
void CTableLogic::CopyPlayerScores(BYTE* pRecord, int nSize)
{
  bool bCached = AnyChairFlag8000000();
  for (int c = 0; c < m_nChairCount; c++) {
    int nScore = 0, nSilver = 0;
    if (bCached) {
      nScore = m_nUserCache[c][1];
      nSilver = m_nUserCache[c][2];
    } else if (m_pChairUsers[c]) {
      nScore = m_pChairUsers[c]->m_nScore;
      nSilver = m_pChairUsers[c]->m_nSilver;
    }
    PutInt(pRecord, nSize, offsetof(GameEndInfo, nScoreBefore) + 4 * c, nScore);
    PutInt(pRecord, nSize, offsetof(GameEndInfo, nSilverBefore) + 4 * c, nSilver);
  }
}

// Empty chairs are skipped rather than cleared, so the entry of a user no longer on the chair
// survives for CopyPlayerScores and FillPlayerResults. Slots 0, 1 and 2, holding the ID, score and
// silver, are read there by number, so their order must stay.
void CTableLogic::CachePlayerScores()
{
  if (!AnyChairFlag8000000())
    return;
  for (int c = 0; c < m_nChairCount; c++) {
    CTableUser* u = m_pChairUsers[c];
    if (!u)
      continue;
    memset(m_nUserCache[c], 0, sizeof(m_nUserCache[c]));
    m_nUserCache[c][0] = u->m_nUserID;
    m_nUserCache[c][1] = u->m_nScore;
    m_nUserCache[c][2] = u->m_nSilver;
    m_nUserCache[c][3] = u->m_nLevel;
    m_nUserCache[c][4] = u->m_nBouts;
    m_nUserCache[c][5] = u->m_nNameKey;
  }
}

// Refreshes only score and silver, and does so whatever the chair flags say. The cached ID and
// other slots keep their values.
void CTableLogic::CachePlayerScore(int nChair)
{
  if (nChair < 0 || nChair >= MAX_CHAIRS || !m_pChairUsers[nChair])
    return;
  m_nUserCache[nChair][1] = m_pChairUsers[nChair]->m_nScore;
  m_nUserCache[nChair][2] = m_pChairUsers[nChair]->m_nSilver;
}

int CTableLogic::ScoreSign(int a, int b, int nValue)
{
  if (a == b)
    return -nValue;
  return GetTeam(a) != GetTeam(b) ? 1 : 0;
}

// INT_MIN has no positive counterpart in an int, so it becomes INT_MAX instead of overflowing.
int CTableLogic::Negate(int a) { return a == INT_MIN ? INT_MAX : -a; }

// Returns the loss as a positive amount, limited by the silver held and, if set, by the second
// cap. pOut receives a percentage of it with the sign turned: 3 units at a stake of 100 with 250
// silver give 250, and at 40 percent *pOut is -100.
int CTableLogic::ComputeLoss(int nChair, int nUnits, int* pOut)
{
  if (!IsValidChair(nChair) || !m_pChairUsers[nChair])
    return 0;
  LONGLONG loss = (LONGLONG)nUnits * m_nSilverStake;
  loss = std::min<LONGLONG>(loss, m_pChairUsers[nChair]->m_nSilver);
  if (m_nGameSettings[GS_SECOND_CAP] > 0)
    loss = std::min<LONGLONG>(loss, m_nGameSettings[GS_SECOND_CAP]);
  if (pOut)
    *pOut = ClampInt(loss * m_nGameSettings[GS_LOSS_PERCENT] / -100);
  return ClampInt(loss);
}

// Adds nTotal to the chairs of other teams in equal parts, so that the parts sum exactly to
// nTotal. Chairs on nChair's own team get nothing, and without opponents nothing is added.
void CTableLogic::ShareOf(int* pAmounts, int, int nChair, int nTotal)
{
  int nOthers = 0;
  for (int c = 0; c < m_nChairCount; c++)
    nOthers += GetTeam(c) != GetTeam(nChair);
  if (nOthers == 0)
    return;
  int nShare = nTotal / nOthers;
  int nRest = nTotal - nShare * nOthers;
  for (int c = 0; c < m_nChairCount; c++) {
    if (GetTeam(c) != GetTeam(nChair))
      pAmounts[c] += nShare;
  }
  // The remainder of the division goes to the first opponent after nChair in NextChair order. For
  // 100 among three opponents, each gets 33 and that one gets 34.
  int c = nChair;
  for (int i = 0; i < m_nChairCount; i++) {
    c = NextChair(c);
    if (GetTeam(c) != GetTeam(nChair)) {
      pAmounts[c] += nRest;
      break;
    }
  }
}

// Fills the record, applies or clears the results, then adds names and base stake. The order
// matters: names need the final levels, and StoreBase reads the users' silver, which
// ApplyResultsToPlayers has just updated.
int CTableLogic::BuildGameEnd(BYTE* pRecord, int nSize, int, int bKeepScores, const CIdNameMap* pNames)
{
  FillEndInfo(pRecord, nSize, 0, 0);
  if (bKeepScores)
    ClearPlayerResults(pRecord, nSize);
  else
    ApplyResultsToPlayers(pRecord, nSize);
  FillNames(pRecord, nSize, pNames);
  StoreBase(pRecord, nSize);
  return 1;
}

int CTableLogic::FillEndHeader(const BYTE* pRecord, int nSize, int, int nValue, PlayerResultHeader* pHeader,
                               PlayerResultEntry* pEntries)
{
  pHeader->nChairCount = m_nChairCount;
  pHeader->nRoomID = m_nRoomID;
  pHeader->nValue = nValue;
  pHeader->nResetTick = (int)m_dwResetTick;
  pHeader->nFlags = (NotAllFlag4() ? 1 : 0) | (AnyAboveLimit(pRecord, nSize) ? 2 : 0);
  int n = FillPlayerResults(pRecord, nSize, pEntries);
  for (int i = 0; i < n; i++) {
    pEntries[i].nRoomID = m_nRoomID;
    pEntries[i].nValue = nValue;
  }
  return n;
}

void CTableLogic::AddTotals(const PlayerResultEntry* pEntries)
{
  for (int i = 0; i < m_nChairCount; i++) {
    auto it = m_users.find(pEntries[i].nUserID);
    if (it != m_users.end())
      it->second->m_nTotalMinutes += pEntries[i].nPlayMinutes;
  }
}

// Overwrites the cached record with the given results and applies them to the users. Entry c is
// read as chair c, so the entries must be one per chair in chair order. A short cache or a
// different chair count returns 0 before anything is changed.
int CTableLogic::ApplyCachedEnd(const PlayerResultEntry* pEntries, const CIdNameMap* pNames)
{
  if (m_cachedEnd.size() < END_INFO_SIZE_TABLE)
    return 0;
  BYTE* p = m_cachedEnd.data();
  int nSize = (int)m_cachedEnd.size();
  if (GetInt(p, nSize, offsetof(GameEndInfo, nChairCount)) != m_nChairCount)
    return 0;
  for (int c = 0; c < m_nChairCount; c++) {
    const PlayerResultEntry& e = pEntries[c];
    PutInt(p, nSize, offsetof(GameEndInfo, nScoreBefore) + 4 * c, e.nScoreBefore);
    PutInt(p, nSize, offsetof(GameEndInfo, nSilverBefore) + 4 * c, e.nSilverBefore);
    PutInt(p, nSize, offsetof(GameEndInfo, nScoreResults) + 4 * c, e.nScoreResult);
    PutInt(p, nSize, offsetof(GameEndInfo, nSilverResults) + 4 * c, e.nSilverResult);
    PutInt(p, nSize, offsetof(GameEndInfo, nFees) + 4 * c, e.nFee);
    PutInt(p, nSize, offsetof(GameEndInfo, nLevels) + 4 * c, e.nLevelAfter);
  }
  ApplyResultsToPlayers(p, nSize);
  PutInt(p, nSize, offsetof(GameEndInfo, nEndFlags), GetEndFlagsA() | GetEndFlagsB());
  StoreBase(p, nSize);
  int before[MAX_CHAIRS], results[MAX_CHAIRS], levels[MAX_CHAIRS];
  GetInts(p, nSize, offsetof(GameEndInfo, nScoreBefore), before, MAX_CHAIRS);
  GetInts(p, nSize, offsetof(GameEndInfo, nScoreResults), results, MAX_CHAIRS);
  // Levels are worked out again from the scores now in the record and replace those copied from
  // the entries. This has to precede FillNames, which looks names up by level.
  ComputeLevels(before, results, levels);
  PutInts(p, nSize, offsetof(GameEndInfo, nLevels), levels, m_nChairCount);
  FillNames(p, nSize, pNames);
  return 1;
}

int CTableLogic::Hook119() { return 0; }

// Stores relief as the positive amount by which a loss shrinks: -1000 reduced to -900 is kept as
// 100. pResults is not changed. Only losers with USER_FLAG_RELIEF get any; the rest are reset to
// 0.
void CTableLogic::ApplyLossRelief(int, int, const int* pResults)
{
  memset(m_nLossRelief, 0, sizeof(m_nLossRelief));
  GameSrand(GetTickCount());
  for (int c = 0; c < m_nChairCount; c++) {
    CTableUser* u = m_pChairUsers[c];
    if (!u || pResults[c] >= 0 || !(u->m_nFlags & USER_FLAG_RELIEF))
      continue;
    m_nLossRelief[c] = RandomLossRelief(pResults[c]) - pResults[c];
  }
}

// Takes a negative result and returns it unchanged or moved towards 0. With the table's chance of
// 55, draws 0 to 55 go on to the relief step.
int CTableLogic::RandomLossRelief(int nLoss)
{
  const ReliefTable* t = GetReliefTable();
  if (GameRand() % 100 > t->nChance)
    return nLoss;
  int x = GameRand() % 100;
  int nPercent = 0, nBound = 0;
  for (int i = 0; i < 4; i++) {
    // The weights are added up into bounds: draws below 84 give 10 percent, 84 to 95 give 50, and
    // 96 to 99 give 100.
    nBound += t->nWeights[i];
    if (x < nBound) {
      nPercent = t->nPercents[i];
      break;
    }
  }
  // At least 1 is forgiven even when the percentage rounds down to 0: a loss of 5 at 10 percent
  // becomes -4.
  LONGLONG shrink = std::max<LONGLONG>(1, -(LONGLONG)nLoss * nPercent / 100);
  return ClampInt(nLoss + shrink);
}

const ReliefTable* CTableLogic::GetReliefTable()
{
  static const ReliefTable table = {55, {84, 12, 4, 0}, {10, 50, 100, 0}};
  return &table;
}

int CTableLogic::CollectFlagged(int*, int*)
{
  return 0;  // only with Hook119, which never answers true here
}

// One row and one column per chair, with 32 bytes, or eight ints, for each cell. StoreResultRow
// and FillResultRecord index with the same 32, so the three must change together.
int CTableLogic::GetResultMatrixSize() { return m_nChairCount * m_nChairCount * 32; }

// Makes up players for the slots with a positive nFlagWord, leaving nOwn's own slot as it is, and
// then keeps the outcome as row nOwn of the result matrix.
void CTableLogic::FillPlaceholderPlayers(PlaceholderPlayer* pPlayers, int nCount, int nOwn)
{
  for (int i = 0; i < nCount; i++) {
    PlaceholderPlayer& p = pPlayers[i];
    if (i == nOwn || p.nFlagWord <= 0)
      continue;
    p.nMember = GameRand() % 100 > 89;
    p.nSex = GameRand() & 1;
    p.nPortrait = GameRand() % 107;
    p.nNumber = GameRand() % 91 + 10;
    p.nClothing = GameRand() % 186;
    // Clothing 0 is not allowed when nSex is 1, so it is moved to 1.
    if (p.nSex == 1 && p.nClothing < 1)
      p.nClothing = 1;
    DefaultPlayerName(i, p.szName, sizeof(p.szName));
    p.szName2[0] = 0;
    p.nWord1000 = 1000;
    p.nWord100 = 100;
    p.nLevel = LevelOf(100, m_nScoreUnit);
    memset(p.nMore, 0, sizeof(p.nMore));
  }
  StoreResultRow(pPlayers, nCount, nOwn);
}

void CTableLogic::StoreResultRow(const PlaceholderPlayer* pPlayers, int nCount, int nRow)
{
  if (nRow < 0 || nRow >= m_nChairCount)
    return;
  // The matrix is allocated on first use, and FillResultRecord takes an empty one to mean that
  // there is nothing to report.
  if (m_resultMatrix.empty())
    m_resultMatrix.assign(GetResultMatrixSize(), 0);
  int* row = (int*)(m_resultMatrix.data() + nRow * m_nChairCount * 32);
  memset(row, 0, m_nChairCount * 32);
  for (int i = 0; i < nCount && i < m_nChairCount; i++) {
    row[i * 8 + 0] = pPlayers[i].nMember;
    row[i * 8 + 1] = pPlayers[i].nSex;
    row[i * 8 + 2] = pPlayers[i].nPortrait;
  }
}

int CTableLogic::FillResultRecord(BYTE* pRecord, int nSize, int a, int b)
{
  if (m_resultMatrix.empty() || !pRecord)
    return 0;
  int nOffset = 0;
  PutInt(pRecord, nSize, nOffset, a);
  PutInt(pRecord, nSize, nOffset + 4, b);
  PutInt(pRecord, nSize, nOffset + 8, CountSeated());
  PutInts(pRecord, nSize, nOffset + 12, (const int*)m_dwChairState, MAX_CHAIRS);
  // The 44 bytes are the three ints above plus eight chair states, so this figure is tied to
  // MAX_CHAIRS.
  nOffset += 11 * 4;
  for (int c = 0; c < m_nChairCount; c++) {
    if (!m_pChairUsers[c])
      continue;
    PlaceholderPlayer p = {};
    // Row c, column c is the chair's own slot, the one FillPlaceholderPlayers left untouched. Only
    // three values are kept in the matrix; the number is drawn anew and the name filled in again.
    const int* row = (const int*)(m_resultMatrix.data() + c * m_nChairCount * 32);
    p.nFlagWord = 1;
    p.nMember = row[c * 8 + 0];
    p.nSex = row[c * 8 + 1];
    p.nPortrait = row[c * 8 + 2];
    p.nNumber = GameRand() % 91 + 10;
    DefaultPlayerName(c, p.szName, sizeof(p.szName));
    PutBytes(pRecord, nSize, nOffset, &p, sizeof(p));
    nOffset += sizeof(p);
  }
  int nInfo = GetTableInfoSize();
  // The table information is written only if it fits whole. The return value counts its size
  // either way, so it can be larger than nSize.
  if (nInfo > 0 && nOffset + nInfo <= nSize)
    FillTableInfo(pRecord + nOffset, nInfo, -1, 1);
  return nOffset + nInfo;
}
