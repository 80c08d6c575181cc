// CPartnerTableLogic: construction, resets, room settings, teams, turns, trusteeship, turn
// clocks and the records for the clients.
#include "logic/CPartnerTableLogic.h"

#include <cstring>

#include "logic/GameRecords.h"
#include "logic/RecordIO.h"

using namespace recordio;

// Must have 16 entries, because the base constructor copies that many ints.
const int g_nPartnerMinRun[16] = {0, 5, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0, 0, 0, 0, 0};

// Sets up the standard table: two decks with 108 cards, four chairs and no bottom cards, so 108 /
// 4 gives the hand size of 27. The 59 kind slots cover four suits of 14 plus the joker kinds up to
// 4 * 14 + 2 = 58.
CPartnerTableLogic::CPartnerTableLogic()
    : CPartnerTableLogic(nullptr, -1, -1, 1, 4, TABLE_OPTION_NO_2_IN_RUNS, 0, 3, 108, 2, 27, 0, 59, 14, 17,
                         g_nPartnerMinRun, 30, 99999, 2, 400, 0, 100)
{
}

// Uses the default settings when none are passed. The table keeps plain pointers to the observer
// and the settings and does not delete them.
CPartnerTableLogic::CPartnerTableLogic(CTableObserver* pObserver, int nRoomID, int nTableNo, int nScoreUnit,
                                       int nChairCount, int nOptions, int nReserved, int nCounterLimit, int nDeckSize,
                                       int nDecks, int nHandSize, int nBottomCards, int nKindSlots, int nKindsPerSuit,
                                       int nRankSlots, const int* pMinRun, int nSecondThrowTime, int nReserved1,
                                       int nReserved2, int nReserved3, int nReserved4, int nReserved5,
                                       CRulesSettings* pSettings)
    : CThrowTableLogic(nRoomID, nTableNo, nScoreUnit, nChairCount, nOptions, nReserved, nCounterLimit, nDeckSize,
                       nDecks, nHandSize, nBottomCards, nKindSlots, nKindsPerSuit, nRankSlots, pMinRun,
                       nSecondThrowTime, nReserved1, nReserved2, nReserved3, nReserved4, nReserved5),
      m_pObserver(pObserver), m_pSettings(pSettings ? pSettings : CRulesSettings::GetDefault()), m_bBigJokersWild(0),
      m_bAllJokersWild(0), m_nFirstThrowTime(30)
{
  // The observer, the settings and both wild flags have to be initialised before this, because the
  // reset reads them all. The observer already gets its OnReset call here, during construction.
  CPartnerTableLogic::Reset(1);
}

// The final reset reads the settings and calls the observer once more, so both objects must
// outlive the table.
CPartnerTableLogic::~CPartnerTableLogic() { CPartnerTableLogic::Reset(1); }

// A switch counts as on only when its value is exactly 1. The two bout numbers fall back to 2 and
// 5 when the room has no entry.
void CPartnerTableLogic::ReadRoomSettings()
{
  m_bMobileRoom = m_pSettings->GetRoomInt("MobileRoom", m_nRoomID, 0) == 1;
  m_bArrangedDeals = m_pSettings->GetRoomInt("ZuoPaiRoom", m_nRoomID, 0) == 1;
  m_nZuoPaiBout1 = m_pSettings->GetRoomInt("ZuoPaiBout1", m_nRoomID, 2);
  m_nZuoPaiBout2 = m_pSettings->GetRoomInt("ZuoPaiBout2", m_nRoomID, 5);
}

// Turns the wild flags into wild kinds after the base reset. A full reset also wipes the scores
// and rereads the room settings; a partial one keeps the totals for the next game. The result is
// the observer's answer, or 1 without an observer.
int CPartnerTableLogic::Reset(int bFull)
{
  CThrowTableLogic::Reset(bFull);
  if (m_bBigJokersWild) {
    // The kind is listed twice, in line with the two big jokers in a two-deck game.
    const int kinds[2] = {CARD_KIND_BIG_JOKER, CARD_KIND_BIG_JOKER};
    SetWildKinds(kinds, 2);
  } else if (m_bAllJokersWild) {
    const int kinds[4] = {CARD_KIND_SMALL_JOKER, CARD_KIND_SMALL_JOKER, CARD_KIND_BIG_JOKER, CARD_KIND_BIG_JOKER};
    SetWildKinds(kinds, 4);
  } else {
    SetWildKinds(nullptr, 0);
  }
  if (bFull) {
    memset(m_nLastPoints, 0, sizeof(m_nLastPoints));
    memset(m_nRunningTotals, 0, sizeof(m_nRunningTotals));
    memset(m_nBoutResults, 0, sizeof(m_nBoutResults));
    memset(m_nTotals, 0, sizeof(m_nTotals));
    memset(m_nReserved64, 0, sizeof(m_nReserved64));
    ReadRoomSettings();
  }
  memset(m_nBombCounters, 0, sizeof(m_nBombCounters));
  m_nRevealCardGame = -1;
  // Multipliers start at 1, the neutral value for a product, while bonuses start at 0.
  for (int& m : m_nMultipliers)
    m = 1;
  memset(m_nBombBonus, 0, sizeof(m_nBombBonus));
  return m_pObserver ? m_pObserver->OnReset(this) : 1;
}

// Clears the scores that a full Reset clears, apart from m_nReserved64, and forgets the carried
// deal-start and first-lead chairs.
void CPartnerTableLogic::ResetRound()
{
  CThrowTableLogic::ResetRound();
  m_nDealStartChair = -1;
  m_nFirstLeadChair = -1;
  memset(m_nLastPoints, 0, sizeof(m_nLastPoints));
  memset(m_nRunningTotals, 0, sizeof(m_nRunningTotals));
  memset(m_nBoutResults, 0, sizeof(m_nBoutResults));
  memset(m_nTotals, 0, sizeof(m_nTotals));
  for (int& m : m_nMultipliers)
    m = 1;
  memset(m_nBombBonus, 0, sizeof(m_nBombBonus));
  ReadRoomSettings();
}

// Ignores its argument and chooses big jokers. The flags must be set before the reset, which turns
// them into wild kinds; being a full reset, it also erases the running scores.
void CPartnerTableLogic::SelectWildRule(int)
{
  m_bAllJokersWild = 0;
  m_bBigJokersWild = 1;
  Reset(1);
}

void CPartnerTableLogic::SelectAllJokersWildForTest()
{
  m_bAllJokersWild = 1;
  m_bBigJokersWild = 0;
  Reset(1);
}

void CPartnerTableLogic::SetWinStreakPath(const char* pszPath) { m_winStreakPath = pszPath ? pszPath : ""; }

// Seats opposite each other play together: chairs 0 and 2 form team 0, chairs 1 and 3 team 1.
// Unused seats get -1.
int CPartnerTableLogic::InitTeams()
{
  for (int c = 0; c < MAX_CHAIRS; c++)
    m_nTeams[c] = c < m_nChairCount ? c % 2 : -1;
  return 2;
}

// The base call comes first because the timer message is built from the stored m_nCurrentChair.
int CPartnerTableLogic::SetCurrentChair(int nChair)
{
  CThrowTableLogic::SetCurrentChair(nChair);
  NotifyTurnTimer();
  return m_nCurrentChair;
}

// The first-lead chair must have been chosen before this call; after a full reset it is -1.
int CPartnerTableLogic::GiveFirstTurn() { return SetCurrentChair(m_nFirstLeadChair); }

int CPartnerTableLogic::CollectTrickPoints() { return CThrowTableLogic::CollectTrickPoints(); }

// Scores nChair for a charge of nValue against nReference. If reference chair 0 is charged 3 and
// the other team finished first, h is -2: chair 0 gets -5, its partner -2 and each opponent +2.
int CPartnerTableLogic::ScoreSign(int nChair, int nReference, int nValue)
{
  int h = 0;
  // Until someone has finished, h stays 0 and the charge hits the reference chair alone.
  if (m_nFinishedCount > 0 && IsValidChair(nReference)) {
    int nFirst = m_nFinishOrder[0];
    h = GetTeam(nFirst) == GetTeam(nReference) ? 1 : -2;
  }
  int nInHands = 0;
  for (int c = 0; c < m_nChairCount; c++)
    nInHands += CardsInHand(c);
  // The charge doubles once more than 54 cards have left the hands and nobody has finished. With
  // 50 of 108 cards still held, 58 are out, so a value of 3 becomes 6.
  if (m_nDeckSize - nInHands > 54 && m_nFinishedCount == 0)
    nValue *= 2;
  if (nChair == nReference)
    return h - nValue;
  if (nChair == PartnerOf(nReference))
    return h;
  return -h;
}

int CPartnerTableLogic::PrepareAutoThrow(int, BYTE*, int) { return 1; }

// Replaces the one-suit default of the base class with the shared card model. The hand counts and
// kind numbers of the base class follow this mapping.
int CPartnerTableLogic::CardSuit(int nCardID) { return ::CardSuit(nCardID); }
int CPartnerTableLogic::CardRank(int nCardID) { return ::CardRank(nCardID); }
int CPartnerTableLogic::Hook198() { return 1; }
// Replaces the clock comparison of the base class, so a turn counts as overdue whatever time has
// passed.
int CPartnerTableLogic::IsTurnOverdue() { return 1; }
int CPartnerTableLogic::IsTurnOverdue2() { return 1; }

int CPartnerTableLogic::IsTrustee(int nChair)
{
  return nChair >= 0 && nChair < MAX_CHAIRS && (m_dwChairState[nChair] & CHAIR_STATE_TRUSTEE) != 0;
}

// An out-of-range chair is ignored. Setting the state a chair already has causes no notification.
void CPartnerTableLogic::SetTrustee(int nChair, int bOn)
{
  if (nChair < 0 || nChair >= MAX_CHAIRS)
    return;
  // The observer is told before the bit changes, so IsTrustee still gives the old state inside the
  // callback.
  if (m_pObserver && (IsTrustee(nChair) != 0) != (bOn != 0))
    m_pObserver->OnTrusteeChanged(this, nChair, bOn);
  if (bOn)
    m_dwChairState[nChair] |= CHAIR_STATE_TRUSTEE;
  else
    m_dwChairState[nChair] &= ~(DWORD)CHAIR_STATE_TRUSTEE;
}

// Without TS_THROWING nothing is sent, so the status has to be set before the turn is given if the
// clock is to start. The 256 passed on is the 0x100 bit that GetTurnTimeout tests.
void CPartnerTableLogic::NotifyTurnTimer()
{
  if ((m_dwStatus & TS_THROWING) && IsValidChair(m_nCurrentChair) && m_pObserver)
    m_pObserver->OnTimer(this, 256, GetTurnTimeout(m_nCurrentChair, 256));
}

// A trustee gets 0, that is, no waiting time. While every hand is still full, the first throw time
// plus 5 applies, 35 with the initial 30; once any chair is below m_nHandSize, the second throw
// time takes over.
int CPartnerTableLogic::GetTurnTimeout(int nChair, int nFlags)
{
  if (IsTrustee(nChair) || !(nFlags & 0x100))
    return 0;
  for (int c = 0; c < m_nChairCount; c++) {
    if (CardsInHand(c) < m_nHandSize)
      return m_nSecondThrowTime;
  }
  return m_nFirstThrowTime + 5;
}

int CPartnerTableLogic::GetStartInfoSize() { return sizeof(GameStartInfo); }

// The whole buffer is zeroed first, so bytes that no field covers do not carry old memory to the
// client.
int CPartnerTableLogic::FillStartInfo(BYTE* pRecord, int nSize, int nChair, int bLookOn)
{
  if (!pRecord || nSize <= 0)
    return 0;
  memset(pRecord, 0, nSize);
  PutInt(pRecord, nSize, offsetof(GameStartInfo, nBoutNumber), m_nBoutNumber);
  PutInt(pRecord, nSize, offsetof(GameStartInfo, nSilverStake), m_nSilverStake);
  PutInt(pRecord, nSize, offsetof(GameStartInfo, nScoreStake), m_nScoreStake);
  PutInt(pRecord, nSize, offsetof(GameStartInfo, nCurrentChair), m_nCurrentChair);
  PutInt(pRecord, nSize, offsetof(GameStartInfo, nDealStartChair), m_nDealStartChair);
  PutInt(pRecord, nSize, offsetof(GameStartInfo, nFirstLeadChair), m_nFirstLeadChair);
  PutInt(pRecord, nSize, offsetof(GameStartInfo, nFirstChair), m_nFirstChair);
  PutInt(pRecord, nSize, offsetof(GameStartInfo, nFirstThrowTime), m_nFirstThrowTime);
  PutInt(pRecord, nSize, offsetof(GameStartInfo, nSecondThrowTime), m_nSecondThrowTime);
  PutInt(pRecord, nSize, offsetof(GameStartInfo, nAnyFlag4000), AnyHasFlags(m_dwPlayerFlags, m_nChairCount, 0x4000));
  int hand[27];
  FillEmpty(hand, 27);
  // A looker-on or an invalid chair receives an empty hand.
  if (!bLookOn && IsValidChair(nChair))
    GetHandCards(nChair, hand, 27);
  PutInts(pRecord, nSize, offsetof(GameStartInfo, nHand), hand, 27);
  PutInt(pRecord, nSize, offsetof(GameStartInfo, nRevealCard), m_nRevealCardGame);
  return 1;
}

int CPartnerTableLogic::GetTableInfoSize() { return sizeof(GameTableInfo); }

// Not a pure read: it can end a chair's trusteeship and so notify the observer.
int CPartnerTableLogic::FillTableInfo(BYTE* pRecord, int nSize, int nChair, int bLookOn)
{
  if (!pRecord || nSize <= 0)
    return 0;
  // A player who asks for the table state takes control back.
  if (!bLookOn && IsValidChair(nChair))
    SetTrustee(nChair, 0);
  memset(pRecord, 0, nSize);
  // The start info forms the front of this record. Its length is capped because FillStartInfo
  // zeroes all the bytes it is told about.
  FillStartInfo(pRecord, nSize < (int)sizeof(GameStartInfo) ? nSize : (int)sizeof(GameStartInfo), nChair, bLookOn);
  PutInt(pRecord, nSize, offsetof(GameTableInfo, nStatus), (int)m_dwStatus);
  PutInt(pRecord, nSize, offsetof(GameTableInfo, nObserverValue),
         m_pObserver ? m_pObserver->TableInfoValue(this, nChair, bLookOn) : 0);
  PutInt(pRecord, nSize, offsetof(GameTableInfo, nThrowCount), m_nThrowCount);
  PutInt(pRecord, nSize, offsetof(GameTableInfo, nLastThrower), m_nLastThrower);
  PutInt(pRecord, nSize, offsetof(GameTableInfo, nLastType), m_nLastType);
  int last[27];
  FillEmpty(last, 27);
  // Closes gaps in the last throw, so 5, -1, 9 is sent as 5, 9. The limit of CARD_HAND_SIZE keeps
  // the longer list within the output.
  for (int i = 0, k = 0; i < CARD_LIST_SIZE && k < CARD_HAND_SIZE; i++) {
    if (m_nLastCards[i] >= 0)
      last[k++] = m_nLastCards[i];
  }
  PutInts(pRecord, nSize, offsetof(GameTableInfo, nLastCards), last, 27);
  for (int c = 0; c < 4; c++)
    PutInt(pRecord, nSize, offsetof(GameTableInfo, nCardsLeft) + 4 * c, CardsInHand(c));
  int partner[27];
  FillEmpty(partner, 27);
  // A player who is out of cards may see the partner's hand while the partner still plays. Before
  // that the list stays empty, as it does for lookers-on.
  if (!bLookOn && IsValidChair(nChair) && CardsInHand(nChair) == 0 && CardsInHand(PartnerOf(nChair)) > 0)
    GetHandCards(PartnerOf(nChair), partner, 27);
  PutInts(pRecord, nSize, offsetof(GameTableInfo, nPartnerCards), partner, 27);
  PutInt(pRecord, nSize, offsetof(GameTableInfo, nFinishedCount), m_nFinishedCount);
  PutInts(pRecord, nSize, offsetof(GameTableInfo, nFinishOrder), m_nFinishOrder, 4);
  // The results go out as one flat run of 400 ints, so the two-dimensional array must hold at
  // least that many.
  PutInts(pRecord, nSize, offsetof(GameTableInfo, nBoutResults), &m_nBoutResults[0][0], 400);
  PutInts(pRecord, nSize, offsetof(GameTableInfo, nTotals), m_nTotals, 4);
  PutInts(pRecord, nSize, offsetof(GameTableInfo, nMultipliers), m_nMultipliers, 4);
  PutInts(pRecord, nSize, offsetof(GameTableInfo, nBombBonus), m_nBombBonus, 4);
  PutInts(pRecord, nSize, offsetof(GameTableInfo, nLastPoints), m_nLastPoints, 4);
  PutInts(pRecord, nSize, offsetof(GameTableInfo, nRunningTotals), m_nRunningTotals, 4);
  return 1;
}

int CPartnerTableLogic::GetEndInfoSize() { return END_INFO_SIZE_GAME; }

// At the end every hand is sent, whoever receives the record. Each takes 27 ints, hence the step
// of 108 bytes per chair. The base class fills its own part last and supplies the result.
int CPartnerTableLogic::FillEndInfo(BYTE* pRecord, int nSize, int a, int b)
{
  if (!pRecord)
    return 0;
  for (int c = 0; c < 4; c++) {
    int hand[27];
    FillEmpty(hand, 27);
    GetHandCards(c, hand, 27);
    PutInts(pRecord, nSize, offsetof(GameEndInfo, nHands) + 108 * c, hand, 27);
  }
  PutInts(pRecord, nSize, offsetof(GameEndInfo, nBombBonus), m_nBombBonus, 4);
  PutInts(pRecord, nSize, offsetof(GameEndInfo, nLastPoints), m_nLastPoints, 4);
  PutInts(pRecord, nSize, offsetof(GameEndInfo, nRunningTotals), m_nRunningTotals, 4);
  return CThrowTableLogic::FillEndInfo(pRecord, nSize, a, b);
}
