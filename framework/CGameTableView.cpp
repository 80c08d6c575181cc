/*
 * Gives a game's table pane its timers, cursor, background and server requests, while the game's
 * own drawing and play belong in the derived pane. The clock runs on this window and the idle
 * timer on the main window, so each must be stopped through the window that started it.
 * InitIdleSeconds has to come before StartIdleTimer, which starts nothing while the seconds are 0.
 * The allowance and reward requests wait for their answer with a wait text up, which is taken down
 * before the outcome is reported.
 */
#include "framework/CGameTableView.h"

#include "framework/CGameApp.h"
#include "framework/CGameConnection.h"
#include "framework/FrameworkUtil.h"

IMPLEMENT_DYNAMIC(CGameTableView, CGameFormView)

BEGIN_MESSAGE_MAP(CGameTableView, CGameFormView)
  ON_WM_SETCURSOR()
  ON_WM_SIZE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CGameTableView::CGameTableView(UINT nIDTemplate) : CGameFormView(nIDTemplate)
{
  m_hCursorHand = ::LoadCursor(NULL, IDC_HAND);
  m_hCursorArrow = ::LoadCursor(NULL, IDC_ARROW);
  m_hCursorSizeAll = ::LoadCursor(NULL, IDC_SIZEALL);
}

CGameTableView::~CGameTableView()
{
  ::DestroyCursor(m_hCursorHand);
  ::DestroyCursor(m_hCursorArrow);
  ::DestroyCursor(m_hCursorSizeAll);
  if (m_hBackground)
    ::DeleteObject(m_hBackground);
}

void CGameTableView::DoDataExchange(CDataExchange* pDX) { CGameFormView::DoDataExchange(pDX); }

void CGameTableView::OnInitialUpdate()
{
  CGameFormView::OnInitialUpdate();
  // A total size of nothing: the pane never shows scroll bars.
  SetScrollSizes(MM_TEXT, CSize(0, 0));
}

void CGameTableView::SetBackgroundBitmap(HBITMAP hBitmap)
{
  // Setting the same handle again must not delete the bitmap still in use. Nothing is repainted
  // here; the caller invalidates the pane.
  if (m_hBackground && m_hBackground != hBitmap)
    ::DeleteObject(m_hBackground);
  m_hBackground = hBitmap;
}

UINT_PTR CGameTableView::StartClockTimer()
{
  StopClockTimer();
  // SetTimer answers 0 on failure, which is also the mark for no clock running.
  m_nClockTimerID = SetTimer(TIMER_CLOCK, CLOCK_PERIOD_MS, NULL);
  return m_nClockTimerID;
}

void CGameTableView::StopClockTimer()
{
  if (m_nClockTimerID != 0) {
    KillTimer(m_nClockTimerID);
    m_nClockTimerID = 0;
  }
}

// The hooks are empty rather than pure, so a derived pane overrides just those its game needs.
void CGameTableView::OnPlayerEnterTable(const UserRecord*) {}
void CGameTableView::OnPlayerLeaveTable(const UserRecord*) {}
void CGameTableView::OnRandomSeat() {}
void CGameTableView::OnTableChanged(const void*, int) {}
void CGameTableView::OnMemberSkill(const void*, int) {}
void CGameTableView::OnSilverChange(const void*, int) {}
void CGameTableView::OnNamesChanged() {}
void CGameTableView::OnTableEvent(const void*, int) {}
void CGameTableView::OnNewClothes(const void*, int) {}
void CGameTableView::OnMemberChange(const void*, int) {}
void CGameTableView::OnLotteryState(const void*, int) {}
void CGameTableView::OnLotteryState2(const void*, int) {}
void CGameTableView::OnLotteryWin(const void*, int) {}
void CGameTableView::OnLotteryBroadcast(const void*, int) {}
void CGameTableView::OnServerText(const void*, int) {}
void CGameTableView::ClearTable() {}
void CGameTableView::DrawExtras(CDC*, const CRect&) {}

void CGameTableView::ChangeTable()
{
  CGameApp* pApp = GetApp();
  if (!pApp || !pApp->GetConnection())
    return;
  // A change of table needs random seats together with idle kicking; auto-match rooms go through
  // RequestAutoMatch instead.
  if (!pApp->IsRandomSeatRoom() || !pApp->IsIdleKickRoom() || pApp->IsAutoMatchRoom())
    return;
  // The connection shows its own notices; a failure is not shown again here.
  CString strError;
  // Only a successful change gives the player a fresh idle period; after a failure the running
  // timer counts on.
  if (pApp->GetConnection()->ChangeTable(strError))
    RestartIdleTimer();
}

void CGameTableView::RequestAutoMatch()
{
  CGameApp* pApp = GetApp();
  if (!pApp || !pApp->GetConnection() || !pApp->IsAutoMatchRoom())
    return;
  CString strError;
  pApp->GetConnection()->AutoMatch(strError);
}

// Starting is enough, as StartIdleTimer kills a running timer first.
void CGameTableView::RestartIdleTimer() { StartIdleTimer(); }

void CGameTableView::InitIdleSeconds()
{
  CGameApp* pApp = GetApp();
  // In other rooms the seconds keep their value, initially 0, which StartIdleTimer takes as no
  // timer.
  if (pApp && pApp->IsRandomSeatRoom() && pApp->IsIdleKickRoom())
    m_nIdleSeconds = IDLE_KICK_SECONDS;
}

UINT_PTR CGameTableView::StartIdleTimer()
{
  // Stopped before the conditions are tested, so an old timer does not survive when they no longer
  // hold.
  StopIdleTimer();
  CGameApp* pApp = GetApp();
  CWnd* pMain = AfxGetMainWnd();
  if (!pApp || !pMain || !pApp->IsRandomSeatRoom() || !pApp->IsIdleKickRoom() || m_nIdleSeconds < 1)
    return 0;
  // 120 seconds become 120000 ms. The timer repeats until it is killed.
  m_nIdleTimerID = pMain->SetTimer(TIMER_IDLE_KICK, UINT(m_nIdleSeconds) * 1000, NULL);
  return m_nIdleTimerID;
}

void CGameTableView::StopIdleTimer()
{
  if (m_nIdleTimerID > 0) {
    // A window's timers end with it, so without a main window only the id is cleared.
    if (CWnd* pMain = AfxGetMainWnd())
      pMain->KillTimer(m_nIdleTimerID);
    m_nIdleTimerID = 0;
  }
}

void CGameTableView::RequestLowAllowanceConfig(int nValue)
{
  CGameApp* pApp = GetApp();
  if (!pApp || !pApp->GetConnection())
    return;
  const char* pszWait = "正在获取低保配置，请稍等......";
  ShowWaitText(pszWait, TRUE);
  CString strError;
  // Zeroed, because the application gets the record even when the query fails.
  AllowanceConfig config{};
  BOOL bOk = pApp->GetConnection()->QueryAllowanceConfig(strError, nValue, &config);
  ShowWaitText(pszWait, FALSE);
  pApp->OnAllowanceConfigResult(bOk, strError, nValue, &config);
}

void CGameTableView::Claim(BOOL bSecond, int nValue, int nKind)
{
  CGameApp* pApp = GetApp();
  if (!pApp || !pApp->GetConnection())
    return;
  const char* pszWait = "正在领取低保，请稍等......";
  ShowWaitText(pszWait, TRUE);
  CString strError;
  // Stays 0 if a failed claim writes no amount; the application is handed it either way.
  int nAmount = 0;
  CGameConnection* pConnection = pApp->GetConnection();
  // Both kinds of claim report through the same application call, which isn't told which one ran.
  BOOL bOk = bSecond ? pConnection->ClaimAllowance2(strError, nValue, nKind, &nAmount)
                     : pConnection->ClaimAllowance(strError, nValue, nKind, &nAmount);
  ShowWaitText(pszWait, FALSE);
  pApp->OnSilverRewardResult(bOk, strError, nValue, nKind, nAmount);
}

void CGameTableView::ClaimLowAllowance(int nValue, int nKind) { Claim(FALSE, nValue, nKind); }
void CGameTableView::ClaimLowAllowance2(int nValue, int nKind) { Claim(TRUE, nValue, nKind); }

void CGameTableView::ClaimSilverReward(int nRewardIndex)
{
  CGameApp* pApp = GetApp();
  if (!pApp || !pApp->GetConnection())
    return;
  const char* pszWait = "正在领取银子奖励，请稍等......";
  ShowWaitText(pszWait, TRUE);
  CString strError;
  BOOL bOk = pApp->GetConnection()->ClaimSilverReward(strError, nRewardIndex);
  ShowWaitText(pszWait, FALSE);
  // Lets the wait dialog go before the box comes up.
  ::Sleep(100);
  // Unlike the allowance claims, the outcome doesn't go to the application: success stays silent
  // and a failure is shown here under the room's name.
  if (!bOk)
    MessageBox(strError, pApp->GetRoomName(), MB_ICONINFORMATION);
}

void CGameTableView::DrawBackground(CDC* pDC, const CRect& rect)
{
  TileBitmap(pDC, rect, m_hBackground, m_crBackground);
}

BOOL CGameTableView::OnSize(UINT nType, int cx, int cy)
{
  if (!CGameFormView::OnSize(nType, cx, cy))
    return FALSE;
  CRect rect(0, 0, cx, cy);
  // The whole pane is invalidated, since positions laid out from the size can change everywhere
  // and not just in the newly uncovered strip.
  InvalidateRect(&rect, TRUE);
  return TRUE;
}

void CGameTableView::OnDestroy() { CGameFormView::OnDestroy(); }

BOOL CGameTableView::OnSetCursor(CWnd*, UINT, UINT)
{
  switch (m_nCursorMode) {
  case TABLE_CURSOR_ARROW:
    ::SetCursor(m_hCursorArrow);
    break;
  case TABLE_CURSOR_HAND:
    ::SetCursor(m_hCursorHand);
    break;
  case TABLE_CURSOR_SIZEALL:
    ::SetCursor(m_hCursorSizeAll);
    break;
  // An unknown mode leaves the cursor as it was last set.
  default:
    break;
  }
  // TRUE ends the handling, so Windows doesn't put the window class's cursor back.
  return TRUE;
}
