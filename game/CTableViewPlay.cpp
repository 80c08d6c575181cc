// The table pane's play at the own chair: throwing and passing with the server's answers, the
// turn clock and its time-out, trusteeship, the automatic pass, the start button and its
// time-out, entering a table, the end of dealing, and the reset between games.
#include <algorithm>
#include <cstring>

#include "framework/CGameApp.h"
#include "framework/CGameFrameWnd.h"
#include "framework/CGameMsgBox.h"
#include "framework/GameLinks.h"
#include "game/CCardApp.h"
#include "game/CCardConnection.h"
#include "game/CCardNotifyHandler.h"
#include "game/CGameInfoBox.h"
#include "game/CTableView.h"
#include "game/protocol/CardRecords.h"
#include "net/OskLog.h"
#include "res/resource.h"
#include "win/mmsystem.h"
#include "win/skinpp.h"

namespace {
// Gives null when the application object is absent or is no CCardApp, so a caller tests the result
// before using it.
CCardApp* App() { return dynamic_cast<CCardApp*>(GetGameApp()); }

// Counts the filled slots of a card array: empty slots hold -1, and id 0 is a card and counts.
int CountIds(const int* pIDs, int nSize)
{
  return (int)std::count_if(pIDs, pIDs + nSize, [](int id) { return id >= 0; });
}

// "12 34 56" for the log.
void FormatIds(const int* pIDs, int n, char* pszOut, size_t nSize)
{
  size_t at = 0;
  pszOut[0] = 0;
  // The test keeps room for a space, three digits and the end mark. A buffer of CARD_SLOTS * 4 + 1
  // holds a full array of ids of up to three digits: with n slots, at is at most 4n - 5 before the
  // last id, and 4n is still below 4n + 1.
  for (int i = 0; i < n && at + 5 < nSize; i++)
    at += snprintf(pszOut + at, nSize - at, i ? " %d" : "%d", pIDs[i]);
}

// IDC_THROW is treated apart from the other two, which are hidden while the own seat leads.
const int kPlayButtons[3] = {IDC_THROW, IDC_PASS, IDC_HINT};
// These six show and hide together. The two sort direction buttons are not listed, since
// ShowHandButtons shows only one of them at a time.
const int kHandButtons[6] = {IDC_SELECT_SINGLES, IDC_SELECT_PAIRS, IDC_SELECT_TRIPLES,
                             IDC_SELECT_BOMBS,   IDC_SORT_COUNT,   IDC_TRUSTEE};
// Built-in sounds.
const UINT kSoundReselect = 2005;
// The seconds left are added to this base: 3 seconds left plays sound 29003, and 0 plays 29000.
const UINT kSoundClockBase = 29000;
}  // namespace

// Also FALSE when there is no application object, so callers can use it as their only test before
// showing controls.
BOOL CTableView::IsPlayer()
{
  CCardApp* pApp = App();
  return pApp && !pApp->IsLookOn();
}

// ---- Buttons ------------------------------------------------------------------------------------

void CTableView::ShowPlayButtons(BOOL bShow)
{
  BOOL bPlayer = IsPlayer();
  BOOL bLeading = m_seatBoard.IsLeading();
  for (int nId : kPlayButtons) {
    CWnd* pButton = GetDlgItem(nId);
    if (!pButton || !pButton->GetSafeHwnd())
      continue;
    // Pass and hint make no sense for the seat that leads, so only the throw button is shown then.
    BOOL bOn = bShow && bPlayer && (nId == IDC_THROW || !bLeading);
    if (!bOn) {
      if (pButton->IsWindowVisible())
        SkinBeforeHide(pButton->GetSafeHwnd());
      pButton->ShowWindow(SW_HIDE);
      continue;
    }
    // The throw button sits near the middle when it stands alone and moves right to make room for
    // pass and hint. In a view 1000 wide its left edge is at 468 when leading and at 559 when
    // following. GetWindowRect answers in screen coordinates, while MoveWindow wants those of the
    // view, hence the conversion.
    if (nId == IDC_THROW) {
      CRect r;
      pButton->GetWindowRect(&r);
      ScreenToClient(&r);
      int W = GetViewWidth();
      pButton->MoveWindow(bLeading ? W / 2 - 32 : W / 2 + 59, r.top, r.Width(), r.Height());
    }
    pButton->ShowWindow(SW_SHOW);
  }
}

// Must be called after each change of the selection, the clock seat or the leading flag, since the
// button does not follow them by itself. Whether it is visible is up to ShowPlayButtons.
void CTableView::UpdateThrowButton()
{
  if (CWnd* pButton = GetDlgItem(IDC_THROW))
    pButton->EnableWindow(CanThrowSelection());
}

// The hint button follows the same rule as pass because a hint that finds nothing passes the turn,
// see OnHintButton.
void CTableView::UpdatePassButtons()
{
  BOOL bPass = CanPass();
  for (int nId : {IDC_PASS, IDC_HINT})
    if (CWnd* pButton = GetDlgItem(nId))
      pButton->EnableWindow(bPass);
}

void CTableView::ShowHandButtons(BOOL bShow)
{
  CCardApp* pApp = App();
  BOOL bOn = bShow && IsPlayer();
  int nSortFlag = pApp ? pApp->GetGameSettings().nSortFlag : 0;
  auto show = [&](int nId, BOOL bVisible) {
    CWnd* pButton = GetDlgItem(nId);
    if (!pButton || !pButton->GetSafeHwnd())
      return;
    if (!bVisible && pButton->IsWindowVisible())
      SkinBeforeHide(pButton->GetSafeHwnd());
    pButton->ShowWindow(bVisible ? SW_SHOW : SW_HIDE);
  };
  for (int nId : kHandButtons)
    show(nId, bOn);
  // The two sort buttons exclude each other: the left one shows while the setting is SORT_RIGHT,
  // the right one for every other setting.
  show(IDC_SORT_LEFT, bOn && nSortFlag == SORT_RIGHT);
  show(IDC_SORT_RIGHT, bOn && nSortFlag != SORT_RIGHT);
}

// Checks the turn before the cards: the game must be in its throwing phase and the clock must be
// shown at seat 3, the own seat. The throw button, ThrowSelected and the trustee play all depend
// on this one answer.
BOOL CTableView::CanThrowSelection()
{
  CGameInfoBox* pBox = GetGameInfoBox();
  if (!pBox || !pBox->IsThrowing() || m_seatBoard.GetClockSeat() != 3 || !m_seatBoard.IsClockShown())
    return FALSE;
  return m_cardBoard.CanThrow(m_seatBoard.GetClockSeat(), m_seatBoard.IsLeading());
}

// The leader has to play something. Only the leading flag is looked at here; PassTurn itself
// checks whose turn it is.
BOOL CTableView::CanPass() { return !m_seatBoard.IsLeading(); }

// ---- Throw and pass -----------------------------------------------------------------------------

void CTableView::ThrowSelected()
{
  CCardApp* pApp = App();
  if (!pApp || !IsPlayer())
    return;
  for (int nResend = 0;; nResend++) {
    // On the first round an unplayable selection is simply ignored. After a resend the selection
    // came from the server, so failing here means that the local table is out of step.
    if (!CanThrowSelection()) {
      if (nResend > 0) {
        OskLogWrite("throw: the cards the server named are no play here; the table state is fetched");
        RefreshTableState();
      }
      return;
    }
    int ids[CARD_SLOTS];
    int n = m_cardBoard.GetSelected(3, ids);
    if (n == 0)
      return;
    std::sort(ids, ids + n, [](int a, int b) { return CCardBoard::CompareCards(a, b) > 0; });
    // Kept from before the send: ApplyOwnThrow needs to know whether this throw led, and it
    // overwrites the board's flag with that of the next seat.
    BOOL bLed = m_seatBoard.IsLeading();
    int out[CARD_SLOTS];
    // Filled with -1 so that CountIds below counts only the slots the server has written.
    std::fill(out, out + CARD_SLOTS, -1);
    int nNext = -1, bNextLeads = 0;
    BOOL bOk = pApp->GetCardConnection().SendThrow(ids, out, &nNext, &bNextLeads);
    int nResult = pApp->GetCardConnection().GetLastResult();
    char szIds[CARD_SLOTS * 4 + 1];
    FormatIds(ids, n, szIds, sizeof szIds);
    OskLogWrite("throw: %d cards (%s), type %d: result %d", n, szIds, pApp->GetCardConnection().GetLastThrowType(),
                nResult);
    if (bOk) {
      ApplyOwnThrow(ids, n, bLed, nNext, bNextLeads);
      return;
    }
    // Once the session has ended, a refused throw is dropped without asking for the table state.
    if (m_bSessionEnded)
      return;
    int nNamed = CountIds(out, CARD_SLOTS);
    if (nResult != GR_RESULT_THROW_RESELECT || nNamed == 0) {
      RefreshTableState();
      return;
    }
    // nResend is 0 for the player's own throw, so at most THROW_RESELECT_LIMIT + 1 sends are made
    // before the loop gives up.
    if (nResend >= THROW_RESELECT_LIMIT) {
      OskLogWrite("throw: the server named the cards again %d times; the table state is fetched", nResend);
      RefreshTableState();
      return;
    }
    m_cardBoard.SelectCards(3, out, CARD_SLOTS);
    int check[CARD_SLOTS];
    // Compares what is now selected with what was named. If the server names 5 cards and the hand
    // holds 4 of them, sending would offer a different play, so the state is fetched instead.
    if (m_cardBoard.GetSelected(3, check) != nNamed) {
      OskLogWrite("throw: the server named %d cards, the hand holds %d of them; the table state is fetched", nNamed,
                  m_cardBoard.GetSelected(3, check));
      RefreshTableState();
      return;
    }
    m_cardBoard.RedrawSeat(3);
    pApp->PlaySoundById(kSoundReselect, SND_MEMORY);
  }
}

// Brings the table up to date after the server has accepted the throw. The thrown cards must still
// be selected on entry, because the remaining hand is taken from the unselected ones. bLed is the
// leading flag from before the throw, bNextLeads the one for the seat that plays next.
void CTableView::ApplyOwnThrow(int* pIDs, int n, BOOL bLed, int nNextChair, BOOL bNextLeads)
{
  CCardApp* pApp = App();
  ShowPlayButtons(FALSE);
  int rest[CARD_SLOTS];
  // r is the number of cards left; further down it decides the finishing place and whether the
  // hand buttons go.
  int r = m_cardBoard.GetUnselected(3, rest);
  m_cardBoard.SetHand(3, r, rest);
  // The throw can change how many cards of a kind remain, so an order by count has to be made
  // again.
  if (pApp && pApp->GetGameSettings().nSortFlag == SORT_BY_COUNT)
    m_cardBoard.SortByCount(3);
  m_cardBoard.RedrawSeat(3);
  m_seatBoard.RedrawSeat(3);
  // A leading throw opens a new round, so the cards the other seats threw in the last one are
  // cleared away.
  if (bLed)
    m_cardBoard.ClearOtherThrown(3);
  m_cardBoard.SetLastThrower(3);
  m_cardBoard.SetFollowUsed(FALSE);
  m_seatBoard.EraseClock(3);
  int shown[CARD_SLOTS];
  // The unused slots are set to -1, since the arranging and the voice get the array without a
  // count.
  std::fill(shown, shown + CARD_SLOTS, -1);
  std::copy(pIDs, pIDs + n, shown);
  m_cardBoard.ArrangeThrownGroup(3, shown);
  m_cardBoard.EraseThrownArea(3);
  m_cardBoard.SetThrown(3, n, shown);
  m_cardBoard.DrawThrownNow(3);
  PlayThrowVoice(pApp ? pApp->GetChairNo() : 0, shown, bLed);
  m_seatBoard.RedrawSeat(3);
  // The server speaks of chairs, the boards of seats, where the own seat is 3. With a negative
  // seat the clock and the leading flag stay as they are.
  int nNext = CTableElement::ChairToSeat(nNextChair);
  if (nNext >= 0) {
    m_seatBoard.StartClock(nNext);
    m_seatBoard.SetLeading(bNextLeads);
    m_cardBoard.ClearThrown(nNext);
  }
  // Called after every throw; it does nothing while cards are left.
  if (pApp)
    SetFinishPlace(pApp->GetChairNo(), r);
  if (r == 0)
    ShowHandButtons(FALSE);
}

// Sends a pass for the own seat and moves the clock to the seat the server names. It is reached
// from the automatic pass, the time-out, the hint button and the trustee play, so it checks the
// turn itself and returns quietly when that has gone by.
void CTableView::PassTurn()
{
  CCardApp* pApp = App();
  // Stopped before any test, so that an automatic pass still pending cannot pass a second time
  // after a pass made by hand.
  KillTimer(TIMER_AUTO_PASS);
  m_cardBoard.SetAutoPassTimer(0);
  CGameInfoBox* pBox = GetGameInfoBox();
  if (!pApp || !pBox || !pBox->IsThrowing() || !IsPlayer() || m_seatBoard.GetClockSeat() != 3 ||
      m_seatBoard.IsLeading())
    return;
  int nNext = -1, bNextLeads = 0;
  BOOL bOk = pApp->GetCardConnection().SendPass(&nNext, &bNextLeads);
  OskLogWrite("pass: result %d", pApp->GetCardConnection().GetLastResult());
  if (!bOk) {
    if (!m_bSessionEnded)
      RefreshTableState();
    return;
  }
  ShowPlayButtons(FALSE);
  m_cardBoard.SetFollowUsed(FALSE);
  m_seatBoard.EraseClock(3);
  int nSeat = CTableElement::ChairToSeat(nNext);
  if (nSeat >= 0) {
    m_seatBoard.StartClock(nSeat);
    m_seatBoard.SetLeading(bNextLeads);
    m_cardBoard.ClearThrown(nSeat);
  }
  // The server may hand the turn straight back to the own seat. The buttons are then shown again,
  // after SetLeading, because the choice of buttons depends on the new flag. In trusteeship the
  // timer plays instead and the buttons are hidden again.
  if (m_seatBoard.GetClockSeat() == 3) {
    ShowPlayButtons(TRUE);
    UpdateThrowButton();
    UpdatePassButtons();
    if (m_seatBoard.IsTrustee()) {
      StartTrusteeTimer();
      ShowPlayButtons(FALSE);
      return;
    }
  }
  PlayPassVoice(pApp->GetChairNo());
}

// Replaces the local picture of the game with the server's. The table is cleared first, so that no
// timer or running deal from the old state acts on the new one.
void CTableView::RefreshTableState()
{
  CCardApp* pApp = App();
  if (!pApp)
    return;
  ClearTable();
  if (pApp->GetCardConnection().RequestTableInfo()) {
    OskLogWrite("table state: fetched again");
    LoadFromTableInfo();
    m_seatBoard.LoadCodeNames();
    Invalidate();
    return;
  }
  // Without the table's state the client cannot go on: it starts itself again.
  OskLogWrite("table state: the request failed; the client starts again");
  // WM_CLOSE is posted rather than sent, so that callers such as ThrowSelected can return before
  // the window closes.
  pApp->SetRelaunchOnExit(TRUE);
  pApp->CloseConnection();
  if (CWnd* pMain = AfxGetMainWnd())
    pMain->PostMessage(WM_CLOSE);
}

// Rebuilds the table from the info box, for a player coming back, a looker-on or a refresh. An
// idle table needs only the cards; a table that has dealt but not thrown is completed by
// FinishDeal; in the throwing phase the clock is set at the current chair and the own turn is
// resumed.
void CTableView::LoadFromTableInfo()
{
  CGameInfoBox* pBox = GetGameInfoBox();
  CCardApp* pApp = App();
  if (!pBox || !pApp)
    return;
  BOOL bLookOn = pApp->IsLookOn();
  m_cardBoard.LoadFromTableInfo(*pBox, bLookOn);
  if (pBox->IsIdle())
    return;
  StopStartTimeout();
  if (CWnd* pStart = GetDlgItem(IDC_START))
    pStart->ShowWindow(SW_HIDE);
  // FinishDeal starts the clock and shows the hand buttons itself, hence the early return.
  if (pBox->IsDealtNotThrowing()) {
    FinishDeal();
    return;
  }
  if (pBox->IsThrowing()) {
    int nSeat = CTableElement::ChairToSeat(pBox->GetCurrentChair());
    if (nSeat >= 0) {
      m_seatBoard.SetClock(nSeat, pBox->GetTableInfo().nObserverValue, pBox->IsFirstThrow());
      CGameTableView::StartClockTimer();
      if (nSeat == 3 && !bLookOn) {
        ShowPlayButtons(TRUE);
        UpdateThrowButton();
        UpdatePassButtons();
        // ClearTable has stopped this timer during a refresh, so a trustee turn would stand still
        // without a new start.
        if (m_seatBoard.IsTrustee())
          StartTrusteeTimer();
      }
    } else {
      OskLogWrite("table state: current chair %d refused", pBox->GetCurrentChair());
    }
  }
  if (!bLookOn)
    ShowHandButtons(TRUE);
}

// Stops what is running and hides the buttons. The trustee flag on the seat board is left alone,
// which lets LoadFromTableInfo resume the trustee play after a refresh.
void CTableView::ClearTable()
{
  CGameTableView::StopClockTimer();
  // A deal still running would go on dealing into a cleared table, and the plays parked for its
  // end belong to the game that is gone.
  if (IsDealing())
    if (CCardApp* pApp = App())
      pApp->GetCardNotifyHandler().GetQueue().RemoveAll();
  // Comes after the IsDealing test above, which has to see the deal while it is still running.
  m_cardBoard.StopDeal();
  KillTimer(TIMER_TRUSTEE_PLAY);
  m_nTrusteeTimer = 0;
  KillTimer(TIMER_AUTO_PASS);
  m_cardBoard.SetAutoPassTimer(0);
  ShowPlayButtons(FALSE);
  ShowHandButtons(FALSE);
  std::fill(m_bSelectToggles, m_bSelectToggles + 4, FALSE);
  // The time-outs counted so far are forgotten, so the limit in CancelTrusteeship starts again
  // from zero.
  m_nTrusteeCount = 0;
  m_bPassTip = FALSE;
}

// Gives a chair its place when its last card is gone; 0 in the array means not finished.
void CTableView::SetFinishPlace(int nChair, int nCardsLeft)
{
  if (nChair < 0 || nChair > 3 || nCardsLeft != 0 || m_nFinishPlaces[nChair] != 0)
    return;  // a chair finishes once
  // The place follows from how many chairs already have one: with chairs 2 and 0 placed, chair 1
  // gets 3.
  int nPlaced = (int)std::count_if(m_nFinishPlaces, m_nFinishPlaces + 4, [](int p) { return p != 0; });
  m_nFinishPlaces[nChair] = std::min(nPlaced + 1, 4);
  OskLogWrite("finish: chair %d place %d", nChair, m_nFinishPlaces[nChair]);
  Invalidate(FALSE);
}

// ---- Turns --------------------------------------------------------------------------------------

void CTableView::OnTurnAtOwnSeat()
{
  if (m_seatBoard.GetClockSeat() != 3 || !IsPlayer())
    return;
  ShowPlayButtons(TRUE);
  UpdateThrowButton();
  UpdatePassButtons();
  if (!m_seatBoard.IsLeading()) {
    // A result of 1 only shows the tip; 2 shows it and also starts the timer that passes for the
    // player. A leader is not checked, since it cannot pass.
    int nCheck = m_cardBoard.AutoPassCheck();
    if (nCheck >= 1) {
      ShowPassTip(TRUE);
      SetTimer(TIMER_PASS_TIP, PASS_TIP_MS, nullptr);
    }
    if (nCheck == 2)
      m_cardBoard.SetAutoPassTimer(SetTimer(TIMER_AUTO_PASS, AUTO_PASS_MS, nullptr));
  }
  if (m_seatBoard.IsTrustee())
    StartTrusteeTimer();
}

// Delays the trustee play by TRUSTEE_PLAY_MS. Calling it twice does not start two timers, because
// SetTimer with the same id replaces the running one.
void CTableView::StartTrusteeTimer()
{
  m_nTrusteeTimer = SetTimer(TIMER_TRUSTEE_PLAY, TRUSTEE_PLAY_MS, nullptr);
  if (CGameInfoBox* pBox = GetGameInfoBox())
    m_seatBoard.SetSeconds(pBox->GetThrowTime(FALSE));
}

void CTableView::OnTurnTimeout()
{
  CCardApp* pApp = App();
  CGameInfoBox* pBox = GetGameInfoBox();
  if (!pApp || !pBox || !IsPlayer() || !pApp->IsPlaying() || !pBox->IsThrowing() || m_seatBoard.GetClockSeat() != 3)
    return;
  // A leader may not pass, so its last card is thrown; a follower passes.
  if (m_seatBoard.IsLeading()) {
    m_cardBoard.SelectLastCard(3);
    ThrowSelected();
  } else {
    PassTurn();
  }
  // A player who lets the time run out is put into trusteeship. Only this path raises the count;
  // switching it on with the button does not.
  if (!m_seatBoard.IsTrustee()) {
    m_nTrusteeCount++;
    SetTrusteeOn();
    // Warns at the third time-out that the next trusteeship cannot be cancelled; CancelTrusteeship
    // refuses from a count of 4 on.
    if (m_nTrusteeCount == 3)
      AppendChatText("系统：您已第三次托管，本盘若再次托管，不可取消\n");
  }
}

// Only sets the state and the picture. Playing a turn that is already open is up to the caller,
// and the button stays disabled until CancelTrusteeship.
void CTableView::SetTrusteeOn()
{
  m_seatBoard.SetTrustee(TRUE);
  RedrawTrusteePicture();
  if (CWnd* pButton = GetDlgItem(IDC_TRUSTEE))
    pButton->EnableWindow(FALSE);
}

void CTableView::RedrawTrusteePicture()
{
  int W = GetViewWidth(), H = GetViewHeight();
  // A strip of 250 by 35 around the middle: in a view of 1000 by 700 it runs from 375, 333 to 625,
  // 368.
  CRect rect(W / 2 - 125, H / 2 - 17, W / 2 + 125, H / 2 + 18);
  InvalidateRect(&rect, FALSE);
}

void CTableView::OnTrusteeButton()
{
  if (!IsPlayer() || m_seatBoard.IsTrustee())
    return;
  SetTrusteeOn();
  // A turn already open is played at once. If another seat has the clock, OnTurnAtOwnSeat starts
  // the timer when the turn comes.
  if (m_seatBoard.GetClockSeat() == 3)
    TrusteePlay();
}

// Plays one turn for the player. Each attempt selects cards and asks CanThrowSelection before it
// sends, so the trustee keeps to the same rules as a throw by hand.
void CTableView::TrusteePlay()
{
  CGameInfoBox* pBox = GetGameInfoBox();
  if (!pBox || !pBox->IsThrowing() || !IsPlayer() || m_seatBoard.GetClockSeat() != 3)
    return;
  // 1. The whole hand, when it is one play.
  m_cardBoard.SelectAll(3, TRUE);
  if (CanThrowSelection()) {
    ThrowSelected();
    return;
  }
  // The trial selection is taken back so that the choices below start from an unselected hand.
  m_cardBoard.SelectAll(3, FALSE);
  int choice[CARD_SLOTS];
  if (m_seatBoard.IsLeading()) {
    // 2. Leading: the lowest group, else the last card.
    m_cardBoard.LeadChoice(choice);
    m_cardBoard.SelectCards(3, choice, CARD_SLOTS);
    if (!CanThrowSelection())
      m_cardBoard.SelectLastCard(3);
    ThrowSelected();
    return;
  }
  // 3. Following: never over the partner; else the robot's answer or a pass.
  if (m_cardBoard.GetLastThrower() == 1) {
    PassTurn();
    if (m_seatBoard.GetClockSeat() != 3)
      return;
  }
  if (m_cardBoard.RobotAnswer(choice) > 0) {
    m_cardBoard.SelectCards(3, choice, CARD_SLOTS);
    if (CanThrowSelection()) {
      ThrowSelected();
      return;
    }
  }
  // Cards of an answer that proved unplayable must not stay raised after the pass.
  m_cardBoard.SelectAll(3, FALSE);
  PassTurn();
}

// Returns FALSE only when the trusteeship is locked, that is after four counted time-outs while
// the game is in its throwing phase. Having nothing to cancel counts as success.
BOOL CTableView::CancelTrusteeship()
{
  CGameInfoBox* pBox = GetGameInfoBox();
  if (m_nTrusteeCount >= 4 && pBox && pBox->IsThrowing())
    return FALSE;
  if (!m_seatBoard.IsTrustee())
    return TRUE;
  m_seatBoard.SetTrustee(FALSE);
  // Without this the pending timer would still play a card after the player has taken over again.
  KillTimer(TIMER_TRUSTEE_PLAY);
  m_nTrusteeTimer = 0;
  RedrawTrusteePicture();
  if (m_seatBoard.GetClockSeat() == 3) {
    ShowPlayButtons(TRUE);
    UpdatePassButtons();
  }
  if (CWnd* pButton = GetDlgItem(IDC_TRUSTEE))
    pButton->EnableWindow(TRUE);
  return TRUE;
}

void CTableView::OnHintButton()
{
  if (m_seatBoard.IsLeading() || m_seatBoard.GetClockSeat() != 3)
    return;
  CWnd* pThrow = GetDlgItem(IDC_THROW);
  BOOL bThrowEnabled = pThrow && pThrow->IsWindowEnabled() && CanThrowSelection();
  // Hint learns whether the present selection could be thrown. When it has nothing to offer,
  // pressing the button passes the turn.
  if (m_cardBoard.Hint(bThrowEnabled)) {
    UpdateThrowButton();
    PlaySoundFile("hit.mp3");
  } else {
    PassTurn();
  }
}

// ---- Timers -------------------------------------------------------------------------------------

BOOL CTableView::OnPlayTimer(UINT_PTR nIDEvent)
{
  CCardApp* pApp = App();
  switch (nIDEvent) {
  case TIMER_CLOCK:
    // Seconds already at 0 skip the block, so the time-out runs once, on the tick that reaches 0,
    // and is not repeated on later ticks.
    if (m_seatBoard.IsClockRunning() && m_seatBoard.GetSeconds() > 0) {
      m_seatBoard.CountDown();
      m_seatBoard.RedrawClock();
      int nSeconds = m_seatBoard.GetSeconds();
      if (pApp && m_seatBoard.GetClockSeat() == 3 && IsPlayer() && m_seatBoard.IsWarn() && nSeconds < 4)
        pApp->PlaySoundById(kSoundClockBase + std::max(nSeconds, 0), SND_ASYNC);
      if (nSeconds <= 0)
        OnTurnTimeout();
    }
    return TRUE;
  case TIMER_DEAL:
    if (m_cardBoard.DealStep())
      FinishDeal();
    return TRUE;
  case TIMER_TRUSTEE_PLAY:
    // Windows timers repeat, so this one is stopped by hand. That has to happen before
    // TrusteePlay, which may start it again for a following turn; stopping it afterwards would
    // kill the new one.
    KillTimer(TIMER_TRUSTEE_PLAY);
    m_nTrusteeTimer = 0;
    TrusteePlay();
    return TRUE;
  case TIMER_AUTO_PASS:
    KillTimer(TIMER_AUTO_PASS);
    m_cardBoard.SetAutoPassTimer(0);
    if (pApp && pApp->IsPlaying())
      PassTurn();
    return TRUE;
  case TIMER_PASS_TIP:
    KillTimer(TIMER_PASS_TIP);
    ShowPassTip(FALSE);
    return TRUE;
  case TIMER_START_TIMEOUT:
    // A player who does not start within the time leaves the table.
    StopStartTimeout();
    OskLogWrite("start: not pressed in time; the client closes");
    if (CWnd* pMain = AfxGetMainWnd())
      pMain->PostMessage(WM_CLOSE);
    return TRUE;
  default:
    return FALSE;
  }
}

// ---- Start, entering, dealing and the next game -------------------------------------------------

void CTableView::StartStartTimeout() { m_nStartTimeout = SetTimer(TIMER_START_TIMEOUT, START_TIMEOUT_MS, nullptr); }

// An id of 0 means that no timer runs, so calling this again does no harm.
void CTableView::StopStartTimeout()
{
  if (m_nStartTimeout)
    KillTimer(TIMER_START_TIMEOUT);
  m_nStartTimeout = 0;
}

void CTableView::ShowStartButton()
{
  CCardApp* pApp = App();
  if (!pApp || pApp->IsLookOn())
    return;
  if (CWnd* pStart = GetDlgItem(IDC_START))
    pApp->ShowPaneForPlayer(pStart, TRUE);
  StartStartTimeout();
  // Automatic play presses the button through the message queue, so the start runs after this
  // method has returned and the button is on show.
  if (pApp->IsAutoPlay())
    PostMessage(WM_COMMAND, IDC_START, 0);
}

// Asks the server to start. On a refusal the button stays visible for another try; on success it
// is hidden and the start is announced locally.
void CTableView::OnStartButton()
{
  CCardApp* pApp = App();
  CWnd* pButton = GetDlgItem(IDC_START);
  // The visibility test drops a press that arrives after the button has been hidden, such as a
  // second queued command.
  if (!pApp || pApp->IsLookOn() || m_bSessionEnded || !pButton || !pButton->IsWindowVisible())
    return;
  m_seatBoard.RedrawSeat(3);
  CString strError;
  int nResult = 0, nCarried = 0, nLimit = 0;
  if (!pApp->GetCardConnection().SendStartGame(strError, &nResult, &nCarried, &nLimit)) {
    OskLogWrite("start: result %d %s", nResult, (LPCTSTR)strError);
    if (nResult == GR_RESULT_TOO_LITTLE_SILVER)
      OnLowSilver(nCarried, nLimit);
    else if (nResult == GR_RESULT_TOO_MUCH_SILVER)
      pApp->ShowNoticeBox("您的牌技已超过房间内绝大部分玩家，请选择更高级房间！", 10, 48);
    else if (nResult == GR_RESULT_SERVER_TEXT)
      pApp->ShowNoticeBox(strError, 10, 48);
    return;
  }
  PlaySoundFile("hit.mp3");
  SkinBeforeHide(pButton->GetSafeHwnd());
  pButton->ShowWindow(SW_HIDE);
  // The own start is packed as a notification and sent through the notify handler, so it is
  // handled like one that arrives from the server.
  PlayerStartedNotify started = {};
  started.head.nUserID = pApp->GetUserId();
  started.head.nRoomID = pApp->GetRoomId();
  started.head.nTableNo = pApp->GetTableNo();
  started.head.nChair = pApp->GetChairNo();
  pApp->GetCardNotifyHandler().DispatchGameNotify(GN_PLAYER_STARTED, &started, sizeof started);
}

// Sets up the table on entering. A game in progress or a looker-on loads the running state;
// otherwise the deck is shown and the player either waits to be matched or gets the start button.
LRESULT CTableView::OnGameEntered(WPARAM, LPARAM)
{
  CCardApp* pApp = App();
  CGameInfoBox* pBox = GetGameInfoBox();
  m_nStartTimeout = 0;
  m_seatBoard.TakeNames();
  for (int s = 0; s < 4; s++) {
    const SeatRecord* pSeat = m_seatBoard.GetSeat(s);
    // A seat counts as taken when its record has a name that is not empty.
    m_seatBoard.SetSeated(s, pSeat && pSeat->szName[0], pSeat ? pSeat->szName : "");
  }
  if (!pApp || !pBox)
    return 0;
  if (pBox->IsIdle())
    pApp->GetCardConnection().QuerySeatStates();
  if (pApp->HasGameInProgress() || pApp->IsLookOn()) {
    LoadFromTableInfo();
    m_seatBoard.LoadCodeNames();
    const GameTableInfo& info = pBox->GetTableInfo();
    // The count comes from the server and is limited to the four chairs before it is used for
    // indexing.
    int nFinished = std::clamp(info.nFinishedCount, 0, 4);
    for (int i = 0; i < nFinished; i++) {
      int nChair = info.nFinishOrder[i];
      // The position in the finishing order gives the place: an order of 2, 0 makes chair 2 first
      // and chair 0 second. Places already known are kept.
      if (nChair >= 0 && nChair < 4 && m_nFinishPlaces[nChair] == 0)
        m_nFinishPlaces[nChair] = i + 1;
    }
  } else {
    m_cardBoard.InitDeckLayout();
    m_cardBoard.ShowDeck();
    // In an automatic match room the player waits for the match without a start button, except
    // after a relaunch of the client.
    if (pApp->IsAutoMatchRoom() && !pApp->IsRelaunched()) {
      SetWaitAnimation(TRUE);
    } else {
      SetWaitAnimation(FALSE);
      ShowStartButton();
    }
  }
  if (pApp->IsLookOn() && !pApp->IsHiddenTableRoom())
    if (CWnd* pAsk = GetDlgItem(IDC_ASK_LOOK))
      pAsk->ShowWindow(SW_SHOW);
  Invalidate();
  return 0;
}

// Ends the dealing and opens the throwing phase. It is reached from the last deal step and from
// LoadFromTableInfo when the cards were already out.
void CTableView::FinishDeal()
{
  CCardApp* pApp = App();
  CGameInfoBox* pBox = GetGameInfoBox();
  if (!pApp || !pBox)
    return;
  m_cardBoard.FinishDeal(pApp->GetGameSettings().nSortFlag);
  PlaySoundFile("open.mp3");
  m_seatBoard.StartFirstClock();
  // Must come before UpdateThrowButton, because CanThrowSelection refuses as long as the box is
  // not throwing.
  pBox->SetThrowing();
  if (IsPlayer()) {
    ShowHandButtons(TRUE);
    if (CWnd* pTrustee = GetDlgItem(IDC_TRUSTEE)) {
      pTrustee->ShowWindow(SW_SHOW);
      pTrustee->EnableWindow(TRUE);
    }
    if (pApp->IsAutoPlay())
      SetTrusteeOn();
    if (pBox->GetCurrentChair() == pApp->GetChairNo()) {
      ShowPlayButtons(TRUE);
      UpdateThrowButton();
      UpdatePassButtons();
      if (m_seatBoard.IsTrustee())
        StartTrusteeTimer();
    }
  }
  char szHand[CARD_SLOTS * 4 + 1];
  int own[CARD_SLOTS];
  int nHand = m_cardBoard.GetHand(3, own);
  FormatIds(own, nHand, szHand, sizeof szHand);
  OskLogWrite("deal: %d cards in the own hand: %s", nHand, szHand);
  Invalidate();
  // Plays that arrived during the dealing were parked. They are replayed last, when hand, clock
  // and phase are ready for them.
  pApp->GetCardNotifyHandler().ReplayQueued();
}

// Clears the boards after a game and offers the start button again, which also starts its
// time-out.
void CTableView::ResetForNextGame()
{
  CCardApp* pApp = App();
  if (pApp && pApp->IsPlaying())
    return;  // a new game began while the result was shown
  m_cardBoard.ResetPlayState();
  m_cardBoard.InitThrownLayout();
  m_cardBoard.InitHandLayout();
  m_cardBoard.InitDeckLayout();
  m_cardBoard.ShowDeck();
  if (CGameInfoBox* pBox = GetGameInfoBox()) {
    // Reset would lose the silver stake, so it is saved and put back; a stake of 0 or less is not
    // restored.
    int nStake = pBox->GetSilverStake();
    pBox->Reset();
    if (nStake > 0)
      pBox->SetSilverStake(nStake);
    pBox->ClearStatus();
  }
  m_seatBoard.StopClock();
  m_seatBoard.ClearSeats();
  for (int s = 0; s < 4; s++)
    m_seatBoard.RedrawSeat(s);
  std::fill(m_nFinishPlaces, m_nFinishPlaces + 4, 0);
  Invalidate();
  OskLogWrite("table: ready for the next game");
  ShowStartButton();
}

// ---- Mouse --------------------------------------------------------------------------------------

BOOL CTableView::ClicksIgnored()
{
  CGameInfoBox* pBox = GetGameInfoBox();
  return !IsPlayer() || IsDealing() || (m_nTrusteeCount >= 4 && pBox && pBox->IsThrowing());
}

// Turns a point of the view into one relative to the hand: with the hand at left 200, x 260
// becomes 60. The slot is -1 when the point misses the hand.
BOOL CTableView::HitOwnSlot(CPoint point, int* pnSlot)
{
  CRect hand = m_cardBoard.GetHandRect(3);
  *pnSlot = hand.PtInRect(point) ? m_cardBoard.HitTest(point.x - hand.left, point.y - hand.top) : -1;
  return *pnSlot >= 0;
}

void CTableView::OnLButtonDown(UINT nFlags, CPoint point)
{
  if (m_memberDlg.GetSafeHwnd() && m_memberDlg.IsWindowVisible())
    m_memberDlg.ShowWindow(SW_HIDE);
  // Any left click takes the player out of trusteeship, before the click is tried on a card. If it
  // is locked, the cancel fails and ClicksIgnored stops the rest.
  if (IsPlayer() && m_seatBoard.IsTrustee())
    CancelTrusteeship();
  int nSlot = -1;
  if (!ClicksIgnored() && HitOwnSlot(point, &nSlot) && m_cardBoard.ClickSlot(nSlot, m_seatBoard.IsLeading())) {
    PlaySoundFile("hit.mp3");
    m_cardBoard.RedrawSeat(3);
    UpdateThrowButton();
  }
  CGameTableView::OnLButtonDown(nFlags, point);
}

void CTableView::OnLButtonDblClk(UINT nFlags, CPoint point)
{
  int nSlot = -1;
  if (!ClicksIgnored() && HitOwnSlot(point, &nSlot) && m_cardBoard.DoubleClickSlot(nSlot)) {
    PlaySoundFile("hit.mp3");
    m_cardBoard.RedrawSeat(3);
    UpdateThrowButton();
  }
  CGameTableView::OnLButtonDblClk(nFlags, point);
}

void CTableView::ClearSelection()
{
  int ids[CARD_SLOTS];
  if (m_cardBoard.GetSelected(3, ids) > 0) {
    m_cardBoard.SelectAll(3, FALSE);
    PlaySoundFile("hit.mp3");
    m_cardBoard.RedrawSeat(3);
  }
  // An empty selection is no play, so the button is disabled without asking the card board.
  if (CWnd* pThrow = GetDlgItem(IDC_THROW))
    pThrow->EnableWindow(FALSE);
  m_cardBoard.SetFollowUsed(FALSE);
  std::fill(m_bSelectToggles, m_bSelectToggles + 4, FALSE);
}

// A right click on the own cards throws the selection; anywhere else it clears it.
void CTableView::OnRButtonDown(UINT nFlags, CPoint point)
{
  CGameInfoBox* pBox = GetGameInfoBox();
  BOOL bLocked = m_nTrusteeCount >= 4 && pBox && pBox->IsThrowing();
  if (IsPlayer() && !bLocked && !IsDealing()) {
    CancelTrusteeship();
    int nSlot = -1;
    if (!HitOwnSlot(point, &nSlot)) {
      ClearSelection();
    } else {
      CWnd* pThrow = GetDlgItem(IDC_THROW);
      // The button stands for the state of the turn here; ThrowSelected checks the selection again
      // itself.
      if (pThrow && pThrow->IsWindowVisible() && pThrow->IsWindowEnabled())
        ThrowSelected();
    }
  }
  CGameTableView::OnRButtonDown(nFlags, point);
}
