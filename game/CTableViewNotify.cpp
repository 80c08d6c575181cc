// The table pane's side of the server's notifications: what each one reads (within its received
// length, through the bounded reader), changes, draws and plays. Chairs outside 0..3, counts
// outside their lists and card ids outside the deck are refused with a log line.
#include <algorithm>
#include <cstring>

#include "framework/CGameApp.h"
#include "framework/CGameFrameWnd.h"
#include "game/CCardApp.h"
#include "game/CCardConnection.h"
#include "game/CCardNotifyHandler.h"
#include "game/CGameInfoBox.h"
#include "game/CTableView.h"
#include "game/protocol/CardRecords.h"
#include "net/OskLog.h"
#include "plat/reader.h"
#include "res/resource.h"
#include "win/mmsystem.h"

namespace {
// Null when there is no application object or it is of another class; the handlers test for that
// before use.
CCardApp* App() { return dynamic_cast<CCardApp*>(GetGameApp()); }

// A chair read from the server: the seat it maps to, or -1 (logged).
int SeatOfChair(const char* pszWhat, int nChair)
{
  int nSeat = CTableElement::ChairToSeat(nChair);
  if (nSeat < 0)
    OskLogWrite("%s: chair %d refused", pszWhat, nChair);
  return nSeat;
}

// n card ids read at the reader's position into a -1 padded list of 27; FALSE (logged) for a
// count outside 0..27, ids the data does not hold, or ids outside the deck.
BOOL ReadCards(const char* pszWhat, plat::Reader& r, int n, int* pOut)
{
  // Padding comes first, so the slots past n hold -1 after success. On FALSE the list may be
  // partly filled and must not be used.
  std::fill(pOut, pOut + CARD_SLOTS, -1);
  if (n < 0 || n > CARD_SLOTS) {
    OskLogWrite("%s: count %d refused", pszWhat, n);
    return FALSE;
  }
  for (int i = 0; i < n; i++)
    pOut[i] = r.i32();
  // One test after the loop is enough: a read past the data leaves the reader in its failed state.
  if (!r) {
    OskLogWrite("%s: the data hold fewer than %d card ids", pszWhat, n);
    return FALSE;
  }
  for (int i = 0; i < n; i++) {
    if (pOut[i] < 0 || pOut[i] >= CARD_DECK_SIZE) {
      OskLogWrite("%s: card id %d refused", pszWhat, pOut[i]);
      return FALSE;
    }
  }
  return TRUE;
}

// The four chair words from +20 of GN_SEAT_STATES and GN_SEAT_STATUS; FALSE (logged) when short.
BOOL ReadChairWords(const char* pszWhat, const void* pData, int nLength, int* pnWords)
{
  plat::Reader r(pData, nLength);
  // On FALSE the words are not all from the message, so callers must return without using them.
  r.seek(20);
  for (int nChair = 0; nChair < 4; nChair++)
    pnWords[nChair] = r.i32();
  if (!r)
    OskLogWrite("%s: %d bytes, too short", pszWhat, nLength);
  return r.ok();
}

const UINT kSoundReveal = 2005;
// Both pauses go to ::Sleep in the message handlers, which blocks the thread. What the player
// should see meanwhile has to be drawn before the pause.
const int kThrowPauseMs = 300;
const int kRevealPauseMs = 2000;
}  // namespace

// Moves clock, leading state and thrown row on to the next player. A negative nFromSeat leaves the
// old clock alone, and a next chair outside 0..3 stops after the old clock and the follow state
// are cleared.
void CTableView::MoveTurn(int nFromSeat, int nNextChair, BOOL bNextLeads)
{
  if (nFromSeat >= 0)
    m_seatBoard.EraseClock(nFromSeat);
  m_cardBoard.SetFollowUsed(FALSE);
  int nNext = CTableElement::ChairToSeat(nNextChair);
  if (nNext < 0)
    return;  // the game is over
  m_seatBoard.StartClock(nNext);
  m_seatBoard.SetLeading(bNextLeads);
  // Whoever leads has nothing to beat, so the last group is dropped.
  if (bNextLeads)
    m_cardBoard.ClearGroupToBeat();
  m_cardBoard.ClearThrown(nNext);
}

void CTableView::OnGameStart()
{
  CCardApp* pApp = App();
  CGameInfoBox* pBox = GetGameInfoBox();
  if (!pApp || !pBox)
    return;
  // The deal is read from the info box's table record, which must be filled before this call. All
  // ids are checked before anything changes, so a refused deal leaves the table as it was; -1 is
  // accepted as an empty slot.
  const GameStartInfo& start = pBox->GetTableInfo().start;
  for (int id : start.nHand) {
    if (id < -1 || id >= CARD_DECK_SIZE) {
      OskLogWrite("game start: card id %d refused", id);
      return;
    }
  }
  StopStartTimeout();
  if (CWnd* pStart = GetDlgItem(IDC_START))
    pStart->ShowWindow(SW_HIDE);
  // Places of the last game go, also when no result window reset the table.
  std::fill(m_nFinishPlaces, m_nFinishPlaces + 4, 0);
  m_bReadyMarks = FALSE;
  SetWaitAnimation(FALSE);
  Invalidate(FALSE);
  m_seatBoard.OnGameStarting();
  // The old play state has to go before StartDeal puts the new hand in.
  m_cardBoard.ResetPlayState();
  m_cardBoard.StartDeal(start, pApp->IsLookOn());
  Invalidate();
}

void CTableView::OnGameEnd(const void* pData, int nLength)
{
  if (!pData || nLength < (int)sizeof(GameEndInfo)) {
    OskLogWrite("game end: %d bytes, too short", nLength);
    return;
  }
  GameEndInfo info;
  // Works on a local copy, so the message buffer needs no particular alignment, and bytes beyond
  // the record are ignored.
  std::memcpy(&info, pData, sizeof info);
  CCardApp* pApp = App();
  ClearTable();
  m_seatBoard.OnGameEnd(info);
  RedrawTrusteePicture();
  for (int nChair = 0; nChair < 4; nChair++) {
    int nSeat = CTableElement::ChairToSeat(nChair);
    // A first id of -1 means the chair has no cards to show, so its hand is left as it is.
    if (nSeat < 0 || info.nHands[nChair][0] == -1)
      continue;
    m_cardBoard.SetHandSpacing(nSeat, FALSE);
    if (m_cardBoard.SetHandIds(nSeat, info.nHands[nChair], CARD_SLOTS)) {
      m_cardBoard.SortHand(nSeat);
      m_cardBoard.SetFaceDown(nSeat, FALSE);
    }
    // Seat 1's thrown cards are erased under the old row setting and drawn again under the new
    // one; keep these three calls in order.
    if (nSeat == 1) {
      m_cardBoard.EraseThrownArea(1);
      m_cardBoard.SetPartnerRow(TRUE);
      m_cardBoard.DrawThrownNow(1);
    }
    m_cardBoard.RedrawSeat(nSeat);
  }
  if (CheckWelfare() && pApp)
    pApp->GetCardConnection().QueryWelfare(0);
  // Unless the first-second flag is set, the last holder gets fourth place, but only if no place
  // was recorded. With nLastHolder 2 and an entry of 0, chair 2 gets 4; an entry of 3 stays.
  if (!(info.nResultFlags & GAME_RESULT_FIRST_SECOND)) {
    int nLast = info.nLastHolder;
    if (nLast >= 0 && nLast < 4 && m_nFinishPlaces[nLast] == 0)
      m_nFinishPlaces[nLast] = 4;
  }
  Invalidate();
  OskLogWrite("game end: flags 0x%x, silver %d %d %d %d", info.nResultFlags, info.nSilverResults[0],
              info.nSilverResults[1], info.nSilverResults[2], info.nSilverResults[3]);
  if (info.nResultFlags & GAME_RESULT_OVER) {
    PlaySoundFile("clap.mp3");
    if (m_resultDlg.ShowEndInfo(this, &info, sizeof info))
      OskLogWrite("result window: %d %d %d %d", m_resultDlg.GetTotal(0), m_resultDlg.GetTotal(1),
                  m_resultDlg.GetTotal(2), m_resultDlg.GetTotal(3));
  }
}

// Checks the whole message first, then moves the turn, updates the thrower's hand, shows the group
// in the row and finally lets the own seat act. A refused message changes nothing on the table.
void CTableView::OnCardsThrown(const void* pData, int nLength)
{
  plat::Reader r(pData, nLength);
  if (!r.has(0, sizeof(CardsThrownNotify))) {
    OskLogWrite("cards thrown: %d bytes, too short", nLength);
    return;
  }
  r.seek(4);
  int nChair = r.i32(), nNextChair = r.i32(), bNextLeads = r.i32();
  r.seek(20);
  int nCardsLeft = r.i32();
  r.seek(56);
  int nGroupType = r.i32(), bWasLead = r.i32();
  // The count is read last because the card ids follow it directly, and ReadCards continues from
  // the reader's position.
  r.seek(80);
  int nCount = r.i32();
  int nSeat = SeatOfChair("cards thrown", nChair);
  if (nSeat < 0)
    return;
  if (nCount < 1 || nCount > CARD_SLOTS || nCardsLeft < 0 || nCardsLeft > CARD_SLOTS) {
    OskLogWrite("cards thrown: count %d, %d left, refused", nCount, nCardsLeft);
    return;
  }
  int ids[CARD_SLOTS];
  if (!ReadCards("cards thrown", r, nCount, ids))
    return;
  CCardApp* pApp = App();
  ShowPlayButtons(FALSE);
  MoveTurn(nSeat, nNextChair, bNextLeads);
  m_cardBoard.SetGroupToBeat(ids, nCount, nGroupType, nSeat);

  // What the thrower still holds.
  int rest[CARD_SLOTS];
  std::fill(rest, rest + CARD_SLOTS, -1);
  // Only a face-up hand has known ids to take the thrown cards from. A hand of 4, 9, 30, 51 with 9
  // and 30 thrown leaves rest = 4, 51, k = 2 and nGoing = 2.
  BOOL bKnown = m_cardBoard.IsFaceUp(nSeat);
  if (bKnown) {
    int hand[CARD_SLOTS];
    int nHand = m_cardBoard.GetHand(nSeat, hand), k = 0, nGoing = 0;
    for (int i = 0; i < nHand; i++) {
      if (std::find(ids, ids + nCount, hand[i]) == ids + nCount)
        rest[k++] = hand[i];
      else
        nGoing++;
    }
    // nGoing is 0 when none of the thrown cards is in the hand held here; selection and pause are
    // then skipped.
    if (nGoing > 0) {
      // The viewer sees which cards go before they move to the row.
      m_cardBoard.SelectCards(nSeat, ids, nCount);
      m_cardBoard.RedrawSeat(nSeat);
      ::Sleep(kThrowPauseMs);
    }
    if (k != nCardsLeft) {
      // The server's count is the truth: what the client holds for that hand is not.
      OskLogWrite("cards thrown: chair %d holds %d cards here, %d by the server; the table state is fetched", nChair, k,
                  nCardsLeft);
      // The turn and the group to beat have already been updated at this point. The hand, the row,
      // the voice and the finish place are left alone on this path.
      RefreshTableState();
      return;
    }
  } else {
    // For a hidden hand only the number of cards is known. Card id 0 fills the slots as a
    // placeholder, and the hand is set face down below so that it is not shown.
    std::fill(rest, rest + nCardsLeft, 0);
  }
  m_cardBoard.SetHand(nSeat, nCardsLeft, rest);
  if (!bKnown)
    m_cardBoard.SetFaceDown(nSeat, TRUE);
  if (nCardsLeft <= 10)
    m_cardBoard.SetHandSpacing(nSeat, FALSE);
  // The own hand keeps the player's sort mode; the others are sorted as they are shown.
  if (nSeat == 3 && pApp)
    m_cardBoard.SortBy(pApp->GetGameSettings().nSortFlag);
  else
    m_cardBoard.SortHand(nSeat);
  m_cardBoard.RedrawSeat(nSeat);
  // A lead opens a new round, so the other seats' thrown cards are taken off the table.
  if (bWasLead)
    m_cardBoard.ClearOtherThrown(nSeat);
  int shown[CARD_SLOTS];
  // ArrangeThrownGroup works on a copy, because PlayThrowVoice below still needs the ids in the
  // order received.
  std::copy(ids, ids + CARD_SLOTS, shown);
  m_cardBoard.ArrangeThrownGroup(nSeat, shown);
  m_cardBoard.EraseThrownArea(nSeat);
  m_cardBoard.SetThrown(nSeat, nCount, shown);
  m_cardBoard.DrawThrownNow(nSeat);
  PlayThrowVoice(nChair, ids, bWasLead);
  m_seatBoard.RedrawSeat(nSeat);
  SetFinishPlace(nChair, nCardsLeft);
  const SeatRecord* pPlate = m_seatBoard.GetSeat(nSeat);
  OskLogWrite("cards thrown: chair %d, type %d, %d left; seat %d shows \"%s\"", nChair, nGroupType, nCardsLeft, nSeat,
              pPlate ? pPlate->szText : "");
  // Comes last, when turn, hand, row and finish places are up to date.
  OnTurnAtOwnSeat();
}

void CTableView::OnCardsPassed(const void* pData, int nLength)
{
  plat::Reader r(pData, nLength);
  if (!r.has(0, sizeof(CardsPassedNotify))) {
    OskLogWrite("cards passed: %d bytes, too short", nLength);
    return;
  }
  r.seek(4);
  int nChair = r.i32(), nNextChair = r.i32(), bNextLeads = r.i32();
  int nSeat = SeatOfChair("cards passed", nChair);
  if (nSeat < 0)
    return;
  ShowPlayButtons(FALSE);
  PlayPassVoice(nChair);
  // The group to beat stays in force after a pass unless the next player leads, in which case
  // MoveTurn drops it.
  MoveTurn(nSeat, nNextChair, bNextLeads);
  OnTurnAtOwnSeat();
}

void CTableView::OnPlayerStarted(const void* pData, int nLength)
{
  plat::Reader r(pData, nLength);
  r.seek(12);
  int nChair = r.i32();
  if (!r || SeatOfChair("player started", nChair) < 0)
    return;
  // DrawReadyMarks paints no mark while this flag is off, even for seats already marked as
  // started.
  m_bReadyMarks = TRUE;
  m_seatBoard.MarkStarted(nChair);
  CCardApp* pApp = App();
  // Only the player's own start ends the countdown; an onlooker at the same chair does not count.
  if (pApp && !pApp->IsLookOn() && nChair == pApp->GetChairNo())
    StopStartTimeout();
  Invalidate();
}

void CTableView::OnSeatStates(const void* pData, int nLength)
{
  int nWords[4];
  if (!ReadChairWords("seat states", pData, nLength, nWords))
    return;
  for (int nChair = 0; nChair < 4; nChair++)
    if (nWords[nChair] & SEAT_STATE_STARTED)
      m_seatBoard.MarkStarted(nChair);
  Invalidate();
}

void CTableView::OnSeatStatus(const void* pData, int nLength)
{
  int nWords[4];
  if (!ReadChairWords("seat status", pData, nLength, nWords))
    return;
  for (int nChair = 0; nChair < 4; nChair++)
    m_seatBoard.SetGain(CTableElement::ChairToSeat(nChair), nWords[nChair]);
  Invalidate();
}

void CTableView::OnTableReset()
{
  m_bReadyMarks = FALSE;
  Invalidate();
  SetWaitAnimation(TRUE);
}

void CTableView::OnShowCards(const void* pData, int nLength)
{
  plat::Reader r(pData, nLength);
  r.seek(4);
  int nChair = r.i32(), nCount = r.i32();
  if (!r) {
    OskLogWrite("show cards: %d bytes, too short", nLength);
    return;
  }
  int nSeat = SeatOfChair("show cards", nChair);
  int ids[CARD_SLOTS];
  if (nSeat < 0 || !ReadCards("show cards", r, nCount, ids))
    return;
  // The ids may only replace a complete hand of the same size: 12 ids for a hand of 13 are
  // refused, as is anything that arrives during the deal.
  if (IsDealing() || nCount != m_cardBoard.CountCards(nSeat)) {
    OskLogWrite("show cards: %d cards for a hand of %d, refused", nCount, m_cardBoard.CountCards(nSeat));
    return;
  }
  CCardApp* pApp = App();
  if (pApp && pApp->IsLookOn() && pApp->IsHiddenTableRoom() && nCount > 0)
    m_cardBoard.SetPartnerRow(TRUE);
  m_cardBoard.SetHandIds(nSeat, ids, CARD_SLOTS);
  m_cardBoard.SortHand(nSeat);
  m_cardBoard.SetHandSpacing(nSeat, FALSE);
  m_cardBoard.SetFaceDown(nSeat, FALSE);
  m_cardBoard.RedrawSeat(nSeat);
  ShowHandButtons(TRUE);
  PlaySoundFile("koudi.mp3");
}

void CTableView::OnLookCardsAnswer(const void* pData, int nLength)
{
  plat::Reader r(pData, nLength);
  r.seek(16);
  int nUserID = r.i32(), bAllowed = r.i32();
  if (!r) {
    OskLogWrite("look-at-cards answer: %d bytes, too short", nLength);
    return;
  }
  CCardApp* pApp = App();
  // Acts only on a refusal, addressed to this onlooker, while the hand at seat 3 is still face up.
  // A permission also returns here without any change.
  if (!pApp || !pApp->IsLookOn() || nUserID != pApp->GetUserId() || bAllowed || !m_cardBoard.IsFaceUp(3))
    return;
  m_cardBoard.SetFaceDown(3, TRUE);
  // Cards the onlooker sees as selected are put back, so the hidden hand keeps no trace of a
  // selection.
  m_cardBoard.SelectAll(3, FALSE);
  m_cardBoard.RedrawSeat(3);
  PlaySoundFile("koudi.mp3");
  ShowHandButtons(FALSE);
}

void CTableView::OnRevealCards(const void* pData, int nLength)
{
  plat::Reader r(pData, nLength);
  r.seek(4);
  int nChair = r.i32();
  r.seek(80);
  int nCount = r.i32();
  if (!r) {
    OskLogWrite("reveal cards: %d bytes, too short", nLength);
    return;
  }
  int nSeat = SeatOfChair("reveal cards", nChair);
  int ids[CARD_SLOTS];
  if (nSeat < 0 || !ReadCards("reveal cards", r, nCount, ids))
    return;
  m_cardBoard.ClearOtherThrown(nSeat);
  m_cardBoard.EraseThrownArea(nSeat);
  m_cardBoard.SetThrown(nSeat, nCount, ids);
  // Has to draw at once, because no paint message is handled during the pause below. The sound is
  // started asynchronously, so it plays while the thread sleeps.
  m_cardBoard.DrawThrownNow(nSeat);
  if (CCardApp* pApp = App())
    pApp->PlaySoundById(kSoundReveal, SND_ASYNC | SND_MEMORY);
  ::Sleep(kRevealPauseMs);
}
