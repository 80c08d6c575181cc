// CThrowTableLogic: the table on top of the deal: the last throw, turns, finishing, validation,
// comparison and the records of this level.
#include "logic/CThrowTableLogic.h"

#include <cstring>

#include "logic/GameRecords.h"
#include "logic/RecordIO.h"
#include "win/kernel.h"

using namespace recordio;

// Keeps the state of the trick on top of the dealt table: who threw last, what was thrown, who has
// emptied their hand and which kinds are wild. ValidateThrow checks a proposed group against the
// last one, RecordThrow stores it, NextTurn finds who acts next and OnChairFinished extends the
// finishing order. m_nLastThrower ties these together: it ends a round of passes and receives the
// trick points, so CollectTrickPoints has to run before ClearLastThrow. The TS_WAITING bit decides
// whether a throw must beat the last one.
CThrowTableLogic::CThrowTableLogic(int nRoomID, int nTableNo, int nScoreUnit, int nChairCount, int nOptions,
                                   int nReserved, int nCounterLimit, int nDeckSize, int nDecks, int nHandSize,
                                   int nBottomCards, int nKindSlots, int nKindsPerSuit, int nRankSlots,
                                   const int* pMinRun, int nSecondThrowTime, int nReserved1, int nReserved2,
                                   int nLeastWinningBid, int nMostBid, int nDefaultBid)
    : CCardTableLogic(nRoomID, nTableNo, nScoreUnit, nChairCount, nOptions, nReserved, nCounterLimit, nDeckSize, nDecks,
                      nHandSize, nBottomCards, nKindSlots, nKindsPerSuit, nRankSlots, pMinRun, nSecondThrowTime,
                      nReserved1, nReserved2, nLeastWinningBid, nMostBid, nDefaultBid)
{
  // A virtual call from a constructor does not reach a derived override, so a subclass with state
  // of its own must reset that itself.
  CThrowTableLogic::Reset(1);
}

CThrowTableLogic::~CThrowTableLogic() = default;

int CThrowTableLogic::Reset(int bFull)
{
  CCardTableLogic::Reset(bFull);
  memset(m_nWildKinds, 0, sizeof(m_nWildKinds));
  m_nWildCount = 0;
  // -1 stands for nobody, because 0 is a real chair.
  m_nLastThrower = -1;
  m_nLastType = 0;
  FillEmpty(m_nLastCards, CARD_LIST_SIZE);
  for (int& c : m_nFinishOrder)
    c = -1;
  m_nFinishedCount = 0;
  return 1;
}

int CThrowTableLogic::GetSnapshotSize() { return SNAPSHOT_SIZE_THROW; }

int CThrowTableLogic::FillSnapshot(BYTE* pRecord, int nSize, int nChair, int bLookOn)
{
  if (!CCardTableLogic::FillSnapshot(pRecord, nSize, nChair, bLookOn))
    return 0;
  // Fixed layout: 5772 to 6028 leaves 256 bytes, or 64 four-byte ints, for the cards, and 6028 to
  // 6060 leaves room for 8 chairs. A larger CARD_LIST_SIZE or MAX_CHAIRS would make the blocks
  // overlap.
  PutInt(pRecord, nSize, 5764, m_nLastThrower);
  PutInt(pRecord, nSize, 5768, m_nLastType);
  PutInts(pRecord, nSize, 5772, m_nLastCards, CARD_LIST_SIZE);
  PutInts(pRecord, nSize, 6028, m_nFinishOrder, MAX_CHAIRS);
  PutInt(pRecord, nSize, 6060, m_nFinishedCount);
  return 1;
}

int CThrowTableLogic::GetEndInfoSize() { return END_INFO_SIZE_THROW; }

int CThrowTableLogic::FillEndInfo(BYTE* pRecord, int nSize, int a, int b)
{
  PutInt(pRecord, nSize, offsetof(GameEndInfo, nFirstFinisher), m_nFinishedCount > 0 ? m_nFinishOrder[0] : -1);
  int nLastHolder = -1;
  // The last holder is settled only once a single chair can be left, with 4 chairs after 3 have
  // finished. Until then, or when no hand holds cards, it stays -1.
  if (m_nFinishedCount >= m_nChairCount - 1) {
    for (int c = 0; c < m_nChairCount; c++) {
      if (CardsInHand(c) > 0) {
        nLastHolder = c;
        break;
      }
    }
  }
  PutInt(pRecord, nSize, offsetof(GameEndInfo, nLastHolder), nLastHolder);
  return CCardTableLogic::FillEndInfo(pRecord, nSize, a, b);
}

DWORD CThrowTableLogic::EnterPlaying() { return AddStatus(TS_PLAYING | TS_THROWING); }

DWORD CThrowTableLogic::LeavePlaying()
{
  RemoveStatus(TS_THROWING | TS_WAITING);
  ClearLastThrow();
  return m_dwStatus;
}

int CThrowTableLogic::CollectTrickPoints()
{
  // Without a valid last thrower the points go to nobody, but the table is still cleared.
  if (IsValidChair(m_nLastThrower))
    m_nTrickPoints[m_nLastThrower] += m_nTablePoints;
  m_nTablePoints = 0;
  return 1;
}

int CThrowTableLogic::PrepareAutoThrow(int nChair, BYTE* pBody, int nSize)
{
  // The list is emptied before the card goes into its first slot at 104, so the other 26 slots
  // stay -1.
  for (int i = 0; i < 27; i++)
    PutInt(pBody, nSize, 104 + 4 * i, -1);
  PutInt(pBody, nSize, 80, CG_SINGLE);
  PutInt(pBody, nSize, 100, 1);
  PutInt(pBody, nSize, 104, FirstCardOf(nChair));
  return 1;
}

int CThrowTableLogic::IsSequenceCards(const int* pIDs, int n, int nLength, int k)
{
  int kinds[CARD_COUNTS_SIZE] = {0}, ranks[CARD_COUNTS_SIZE] = {0};
  CardsToKinds(pIDs, n, kinds);
  KindsToRanks(kinds, ranks);
  int nStart;
  return IsConsecutive(ranks, nLength, k, &nStart);
}

DWORD CThrowTableLogic::BeginThrowing() { return AddStatus(TS_THROWING | TS_WAITING); }

int CThrowTableLogic::AdvanceTurn() { return CCardTableLogic::AdvanceTurn(); }

// pIDs must have CARD_LIST_SIZE entries however few cards were thrown, because the whole array is
// copied. The list that ValidateThrow fills has that size.
int CThrowTableLogic::RecordThrow(int nChair, const int* pIDs, int nType)
{
  m_nLastThrower = nChair;
  m_nLastType = nType;
  memcpy(m_nLastCards, pIDs, sizeof(m_nLastCards));
  m_nThrowCount++;
  return 1;
}

int CThrowTableLogic::ClearLastThrow()
{
  m_nLastThrower = -1;
  m_nLastType = 0;
  FillEmpty(m_nLastCards, CARD_LIST_SIZE);
  return 1;
}

// A chair is listed once and only with an empty hand, so repeated calls add no duplicates and
// entry 0 remains the first finisher.
int CThrowTableLogic::OnChairFinished(int nChair)
{
  m_nResultFlags = 0;
  if (IsValidChair(nChair) && CardsInHand(nChair) == 0 && m_nFinishedCount < MAX_CHAIRS) {
    bool bListed = false;
    for (int i = 0; i < m_nFinishedCount; i++)
      bListed |= m_nFinishOrder[i] == nChair;
    if (!bListed)
      m_nFinishOrder[m_nFinishedCount++] = nChair;
  }
  return m_nResultFlags;
}

int CThrowTableLogic::IsTurnOverdue()
{
  // Unsigned subtraction keeps the elapsed time right when the tick counter wraps. With a throw
  // time of 20 the turn is overdue after more than 22000 ms.
  return GetTickCount() - m_dwTurnStartTick > (DWORD)m_nSecondThrowTime * 1000u + 2000u;
}

int CThrowTableLogic::IsTurnOverdue2() { return IsTurnOverdue(); }

int CThrowTableLogic::ValidateThrow(int, const int* pCards, int nCount, int nClaimedType, int* pOut)
{
  // Emptied first, so that a refusal leaves the caller an empty list.
  FillEmpty(pOut, CARD_LIST_SIZE);
  CardGroup group;
  // Reads CARD_LIST_SIZE entries whatever nCount says, so pCards must be a full-length list.
  if (ClassifyGroup(CARD_LIST_SIZE, pCards, &group) != nClaimedType || nClaimedType == 0)
    return 0;
  if (nCount < 0 || nCount > CARD_LIST_SIZE || !HasNoDuplicates(pCards, nCount))
    return 0;
  if (m_dwStatus & TS_WAITING) {
    CardGroup last;
    ClassifyGroup(CARD_LIST_SIZE, m_nLastCards, &last);
    // Only a strictly greater group passes: an equal key (0), a weaker group (-1) and an
    // incomparable one (-2) are refused.
    if (CompareGroups(CARD_LIST_SIZE, pCards, &group, m_nLastCards, &last) <= 0)
      return 0;
  }
  memcpy(pOut, pCards, sizeof(int) * CARD_LIST_SIZE);
  return 1;
}

// Walks on from the current chair and skips empty hands. Reaching m_nLastThrower means nobody is
// left to answer, so all have passed and the lead returns to the thrower. Without a last thrower
// the walk can come full circle to the current chair. The recorded throw and TS_WAITING are left
// for the caller to clear.
int CThrowTableLogic::NextTurn(int* pbAllPassed)
{
  if (pbAllPassed)
    *pbAllPassed = 0;
  int c = m_nCurrentChair;
  for (int i = 0; i < m_nChairCount; i++) {
    c = NextChair(c);
    if (c == m_nLastThrower)
      break;
    if (CardsInHand(c) > 0) {
      SetCurrentChair(c);
      return m_nCurrentChair;
    }
  }
  if (pbAllPassed)
    *pbAllPassed = 1;
  if (IsValidChair(m_nLastThrower) && CardsInHand(m_nLastThrower) > 0)
    SetCurrentChair(m_nLastThrower);
  else {
    // A thrower whose hand is now empty cannot lead, so the next chair with cards does. If there
    // is none, the turn stays where it is.
    int nNext = NextChairWithCards(IsValidChair(m_nLastThrower) ? m_nLastThrower : m_nCurrentChair);
    if (nNext >= 0)
      SetCurrentChair(nNext);
  }
  return m_nCurrentChair;
}

void CThrowTableLogic::StopWaiting() { RemoveStatus(TS_WAITING); }

int CThrowTableLogic::CollectTrickPointsEx()
{
  // Read first, because the collection sets it to zero.
  int n = m_nTablePoints;
  CollectTrickPoints();
  return n;
}

int CThrowTableLogic::Hook204() { return 0; }

void CThrowTableLogic::ClearThrowState()
{
  ClearLastThrow();
  m_nThrowCount = 0;
}

// Without the :: the method would call itself.
int CThrowTableLogic::KindsToRanks(const int* pKinds, int* pRanks) { return ::KindsToRanks(pKinds, pRanks); }

// Negative slots are skipped, equal cards keep the first one found, and a list without cards gives
// -1.
int CThrowTableLogic::HighestCard(const int* pIDs, int n)
{
  int nBest = -1;
  for (int i = 0; i < n; i++) {
    if (pIDs[i] < 0)
      continue;
    if (nBest < 0 || CompareCards(pIDs[i], nBest) > 0)
      nBest = pIDs[i];
  }
  return nBest;
}

int CThrowTableLogic::BeatsHighest(int nCardID, const int* pIDs, int n)
{
  return CompareCards(nCardID, HighestCard(pIDs, n)) >= 0;
}

int CThrowTableLogic::CompareValues(int a, int b) { return a > b ? 1 : (a < b ? -1 : 0); }

int CThrowTableLogic::CompareCards(int a, int b)
{
  CardGroup g1, g2;
  ClassifyGroup(1, &a, &g1);
  ClassifyGroup(1, &b, &g2);
  return CompareGroups(1, &a, &g1, &b, &g2);
}

// Answers 1, 0 or -1 for stronger, equal or weaker, and -2 when the groups cannot be compared, as
// with a pair against a triple.
int CThrowTableLogic::CompareGroups(int n, const int* pCards1, const CardGroup* pGroup1, const int* pCards2,
                                    const CardGroup* pGroup2)
{
  int k1[CARD_COUNTS_SIZE] = {0}, k2[CARD_COUNTS_SIZE] = {0}, r1[CARD_COUNTS_SIZE] = {0}, r2[CARD_COUNTS_SIZE] = {0};
  CardsToKinds(pCards1, n, k1);
  CardsToKinds(pCards2, n, k2);
  int c1 = KindsToRanks(k1, r1);
  int c2 = KindsToRanks(k2, r2);
  int t1 = pGroup1->nType, t2 = pGroup2->nType;
  if (!IsBombTypeValue(t1) && !IsBombTypeValue(t2) && t1 != t2)
    return -2;
  if (t1 == CG_BOMB) {
    if (t2 == CG_JOKER_BOMB)
      return -1;
    if (t2 != CG_BOMB)
      return 1;
    // Size goes before rank: five cards of a low rank beat four of a high one.
    if (c1 != c2)
      return c1 > c2 ? 1 : -1;
  } else if (t1 == CG_JOKER_BOMB) {
    // A joker bomb takes the jokers of all decks, so one deal cannot hold a second one to compare
    // with.
    return 1;
  } else if (t2 == CG_BOMB || t2 == CG_JOKER_BOMB) {
    return -1;
  }
  // Outside the bombs the sizes must match: a six-card straight does not answer a five-card one.
  if (c1 != c2)
    return -2;
  return CompareValues(pGroup1->nKeyRank, pGroup2->nKeyRank);
}

int CThrowTableLogic::PrepareCompare(int n, const int* pCards1, const int* pCards2)
{
  int k1[CARD_COUNTS_SIZE] = {0}, k2[CARD_COUNTS_SIZE] = {0}, r1[CARD_COUNTS_SIZE] = {0}, r2[CARD_COUNTS_SIZE] = {0};
  CardsToKinds(pCards1, n, k1);
  CardsToKinds(pCards2, n, k2);
  KindsToRanks(k1, r1);
  KindsToRanks(k2, r2);
  return 0;
}

int CThrowTableLogic::SetWildKinds(const int* pKinds, int nCount)
{
  memset(m_nWildKinds, 0, sizeof(m_nWildKinds));
  // Clamped so that the copy below stays inside m_nWildKinds.
  m_nWildCount = nCount < 0 ? 0 : (nCount > CARD_COUNTS_SIZE ? CARD_COUNTS_SIZE : nCount);
  if (pKinds)
    memcpy(m_nWildKinds, pKinds, sizeof(int) * m_nWildCount);
  return 1;
}
