/*
 * Runs the table pane from set-up to tear-down and keeps the seat plates in step with who sits at
 * the table. OnInitialUpdate prepares fonts, boards, images, popups and sound; OnDestroy stops the
 * clock and detaches the skin background while the window still exists, and the destructor frees
 * the popups and sound. Seat changes go to the seat board first and are then repainted.
 */
#include "game/CTableView.h"

#include <algorithm>
#include <cstring>

#include "framework/CGameApp.h"
#include "framework/CGameFrameWnd.h"
#include "game/CCardApp.h"
#include "game/CCardConnection.h"
#include "game/CCardNotifyHandler.h"
#include "game/CGameInfoBox.h"
#include "game/protocol/CardRecords.h"
#include "net/OskLog.h"
#include "plat/reader.h"
#include "res/resource.h"
#include "win/skinpp.h"

// Each ON_COMMAND_RANGE entry takes every ID between its two ends, so the button IDs inside a
// range must stay consecutive and free of other commands.
IMPLEMENT_DYNCREATE(CTableView, CGameTableView)

BEGIN_MESSAGE_MAP(CTableView, CGameTableView)
  ON_MESSAGE(WM_GAME_ENTERED, OnGameEntered)
  ON_WM_TIMER()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_ERASEBKGND()
  ON_WM_CTLCOLOR()
  ON_WM_DESTROY()
  ON_COMMAND(IDC_START, OnStartButton)
  ON_COMMAND(IDC_THROW, ThrowSelected)
  ON_COMMAND(IDC_PASS, PassTurn)
  ON_COMMAND(IDC_HINT, OnHintButton)
  ON_COMMAND(IDC_TRUSTEE, OnTrusteeButton)
  ON_COMMAND(IDC_ASK_LOOK, OnAskLookButton)
  ON_COMMAND_RANGE(IDC_SELECT_SINGLES, IDC_SELECT_BOMBS, OnSelectButton)
  ON_COMMAND_RANGE(IDC_SORT_RIGHT, IDC_SORT_COUNT, OnSortButton)
  ON_COMMAND(IDC_PHONE, OnPhoneButton)
  ON_COMMAND(IDC_APP_PAGE, OnAppPageButton)
  ON_COMMAND(IDC_PHONE_CLOSE, OnPhoneCloseButton)
  ON_COMMAND(IDC_MEMBERSHIP, OnMembershipButton)
  ON_COMMAND(IDC_QUICK_CHAT, OnQuickChatButton)
  ON_COMMAND(IDC_EXCHANGE, OnExchangeButton)
  ON_WM_SIZE()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

namespace {
CCardApp* App() { return dynamic_cast<CCardApp*>(GetGameApp()); }

}  // namespace

CTableView::CTableView()
    : CGameTableView(IDD_TABLE_VIEW), m_recommend0(nullptr, PROP_CLEAR_NEGATIVE),
      m_recommend1(nullptr, PROP_SCORE_TO_30)
{
}

CTableView::~CTableView()
{
  FreeVoucherPictures();
  if (m_pExchangeDlg) {
    // The window goes before the object, because a CWnd destructor that has to destroy its own
    // window no longer reaches the derived class's overrides.
    if (m_pExchangeDlg->GetSafeHwnd())
      m_pExchangeDlg->DestroyWindow();
    delete m_pExchangeDlg;
    m_pExchangeDlg = nullptr;
  }
  if (m_innerWebDlg.GetSafeHwnd())
    m_innerWebDlg.DestroyWindow();
  // m_memBitmap is destroyed before m_memDC, and GDI does not delete a bitmap that is still
  // selected, so the former one is put back first.
  if (m_hOldMemBitmap && m_memDC.GetSafeHdc())
    m_memDC.SelectObject(m_hOldMemBitmap);
  m_soundPlayer.Uninit();
}

void CTableView::OnInitialUpdate()
{
  CGameTableView::OnInitialUpdate();
  // SetFont hands over only a handle, so m_boldFont must exist before the buttons take it and must
  // outlive their use of it.
  CreateFonts();
  for (CButton* pButton : {&m_btnStart, &m_btnThrow, &m_btnPass, &m_btnAskLook, &m_btnHint})
    if (pButton->GetSafeHwnd())
      pButton->SetFont(&m_boldFont);
  m_cardBoard.InitHandLayout();
  m_cardBoard.InitThrownLayout();
  m_seatBoard.StopClock();
  LoadSkinImages();
  m_resultDlg.Prepare();
  m_quickChatDlg.Prepare();
  m_soundPlayer.Init();
  if (m_toolTip.Create(this)) {
    struct Tip {
      CButton* pButton;
      const char* pszText;
    } const tips[] = {
        {&m_btnSortCount, "张数排序"}, {&m_btnSingles, "单张"},     {&m_btnPairs, "对子"}, {&m_btnTriples, "三张"},
        {&m_btnSortLeft, "左排序"},    {&m_btnSortRight, "右排序"}, {&m_btnBombs, "炸弹"},
    };
    for (const Tip& tip : tips)
      if (tip.pButton->GetSafeHwnd())
        m_toolTip.AddTool(tip.pButton, tip.pszText);
    m_toolTip.Activate(TRUE);
  }
  // The play and tool buttons belong to the play flow, which shows them when they apply.
  for (HWND hChild = ::GetWindow(GetSafeHwnd(), GW_CHILD); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
    int nID = ::GetDlgCtrlID(hChild);
    if (nID != IDC_START && nID != IDC_QUICK_CHAT && hChild != m_toolTip.GetSafeHwnd())
      ::ShowWindow(hChild, SW_HIDE);
  }
  for (CButton* pButton : {&m_btnPhone, &m_btnAppPage, &m_btnPhoneClose})
    if (pButton->GetSafeHwnd())
      pButton->SetFont(&m_boldFont);
  // Created after the loop above, which would otherwise hide any of these windows that is a child
  // of the pane.
  m_rollBarDlg.CreateBar(this);
  m_memberDlg.CreatePopup(this);
  m_memberDlg.SetOwnerPane(this);
}

void CTableView::OnDestroy()
{
  StopClockTimer();
  // The library paints from m_memDC, so that context is withdrawn before the window and, later,
  // the DC itself are gone.
  skinppSetBackgroundDC(GetSafeHwnd(), NULL);
  CGameTableView::OnDestroy();
}

void CTableView::OnPlayerEnterTable(const UserRecord* pRecord)
{
  int nSeat = pRecord ? CTableElement::ChairToSeat(pRecord->nChair) : -1;
  if (nSeat < 0)
    return;
  // The record's name may fill its field without an end.
  char szName[sizeof pRecord->szName + 1];
  plat::Reader::copy_text(pRecord->szName, sizeof pRecord->szName, szName, sizeof szName);
  m_seatBoard.SetSeated(nSeat, TRUE, szName);
  m_seatBoard.RedrawSeat(nSeat);
}

void CTableView::OnPlayerLeaveTable(const UserRecord* pRecord)
{
  int nSeat = pRecord ? CTableElement::ChairToSeat(pRecord->nChair) : -1;
  if (nSeat < 0)
    return;
  m_seatBoard.SetSeated(nSeat, FALSE, nullptr);
  m_seatBoard.RedrawSeat(nSeat);
  Invalidate();
}

void CTableView::OnRandomSeat()
{
  SetWaitAnimation(FALSE);
  m_seatBoard.TakeNames();
  // This chooses the code names anew, so it has to run before the loop below saves their indices.
  m_seatBoard.SetAllSeated();
  CCardApp* pApp = App();
  if (pApp) {
    CString strIni = pApp->GetGameIniPath();
    for (int s = 0; s < 4; s++) {
      char szKey[4], szValue[16];
      // The keys are screen seats, not chairs: with own chair 2, key 0 holds the index for chair
      // 3.
      snprintf(szKey, sizeof szKey, "%d", s);
      snprintf(szValue, sizeof szValue, "%d", m_seatBoard.GetCodeNameIndex(s));
      ::WritePrivateProfileStringA("NEWNAMEID", szKey, szValue, strIni);
    }
  }
  Invalidate();
}

void CTableView::OnTimer(UINT nIDEvent)
{
  // A handler that returns TRUE ends the tick, and OnPlayTimer is not asked once OnCommandTimer
  // has taken it. IDs that neither claims reach the base class.
  if (OnCommandTimer(nIDEvent) || OnPlayTimer(nIDEvent))
    return;
  CGameTableView::OnTimer(nIDEvent);
}
