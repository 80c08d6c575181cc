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

IMPLEMENT_DYNCREATE(CTableView, CGameTableView)

BEGIN_MESSAGE_MAP(CTableView, CGameTableView)
  ON_MESSAGE(WM_GAME_ENTERED, OnGameEntered)
  ON_WM_TIMER()
  ON_WM_LBUTTONDOWN()
  ON_WM_ERASEBKGND()
  ON_COMMAND(IDC_START, OnStartButton)
  ON_WM_SIZE()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

namespace {
CCardApp* App() { return dynamic_cast<CCardApp*>(GetGameApp()); }

}  // namespace

CTableView::CTableView() : CGameTableView(IDD_TABLE_VIEW) {}

CTableView::~CTableView() = default;

void CTableView::OnInitialUpdate()
{
  CGameTableView::OnInitialUpdate();
  m_cardBoard.InitHandLayout();
  m_cardBoard.InitThrownLayout();
  m_seatBoard.StopClock();
  LoadSkinImages();
  m_resultDlg.Prepare();
  m_memberDlg.CreatePopup(this);
  m_memberDlg.SetOwnerPane(this);
  // The play and tool buttons belong to the play flow, which shows them when they apply.
  for (HWND hChild = ::GetWindow(GetSafeHwnd(), GW_CHILD); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT))
    if (::GetDlgCtrlID(hChild) != IDC_START)
      ::ShowWindow(hChild, SW_HIDE);
}

BOOL CTableView::OnSize(UINT nType, int cx, int cy)
{
  if (!CGameTableView::OnSize(nType, cx, cy))
    return FALSE;
  CWnd* pStart = GetDlgItem(IDC_START);
  if (pStart && pStart->GetSafeHwnd()) {
    CRect hand = m_cardBoard.GetHandRect(3, CARD_SLOTS);
    int y = std::min(std::max(cy - 230, 450), (hand.top + hand.bottom) / 2 - 15);
    pStart->MoveWindow(cx / 2 - 35, y, 76, 30);
  }
  return TRUE;
}

void CTableView::LoadSkinImages()
{
  CCardApp* pApp = App();
  COLORREF crTable = pApp ? pApp->GetCardSkin().ReadColor("CommColors", "TableColor", 0x4000) : 0x4000;
  SetBackgroundColor(crTable);
  // The pane keeps a bitmap of its own; the skin's stays the skin's.
  HBITMAP hCloth = skinppGetBitmapRes("TableCloth");
  CSize size = GetBitmapSize(hCloth);
  if (hCloth && size.cx > 0 && size.cy > 0) {
    CClientDC screen(nullptr);
    CDC src, dst;
    src.CreateCompatibleDC(&screen);
    dst.CreateCompatibleDC(&screen);
    CBitmap copy;
    copy.CreateCompatibleBitmap(&screen, size.cx, size.cy);
    HGDIOBJ hOldSrc = src.SelectObject((HGDIOBJ)hCloth);
    CBitmap* pOldDst = dst.SelectObject(&copy);
    dst.BitBlt(0, 0, size.cx, size.cy, &src, 0, 0, SRCCOPY);
    src.SelectObject(hOldSrc);
    dst.SelectObject(pOldDst);
    SetBackgroundBitmap((HBITMAP)copy.Detach());
  }
  m_seatBoard.LoadImages();
  if (CGameInfoBox* pBox = GetGameInfoBox())
    pBox->LoadImages();
}

void CTableView::DrawExtras(CDC* pDC, const CRect& rect)
{
  DrawBackground(pDC, rect);
  CGameTableView::DrawExtras(pDC, rect);
}

BOOL CTableView::OnEraseBkgnd(CDC*) { return TRUE; }

void CTableView::OnDraw(CDC* pDC)
{
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty())
    return;
  CDC memDC;
  memDC.CreateCompatibleDC(pDC);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(pDC, client.Width(), client.Height());
  CBitmap* pOld = memDC.SelectObject(&bitmap);
  DrawExtras(&memDC, client);
  if (CGameInfoBox* pBox = GetGameInfoBox())
    pBox->Draw(&memDC);
  m_cardBoard.DrawDeck(&memDC);
  for (int s = 0; s < 4; s++)
    m_seatBoard.DrawSeat(&memDC, s);
  for (int s = 0; s < 4; s++)
    m_cardBoard.DrawHand(&memDC, s);
  for (int s = 0; s < 4; s++)
    m_cardBoard.DrawThrown(&memDC, s);
  m_seatBoard.DrawClock(&memDC);
  pDC->BitBlt(0, 0, client.Width(), client.Height(), &memDC, 0, 0, SRCCOPY);
  memDC.SelectObject(pOld);
}

void CTableView::OnPlayerEnterTable(const UserRecord* pRecord)
{
  int nSeat = pRecord ? CTableElement::ChairToSeat(pRecord->nChair) : -1;
  if (nSeat < 0)
    return;
  m_seatBoard.SetSeated(nSeat, TRUE, pRecord->szName);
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
  m_seatBoard.SetAllSeated();
  CCardApp* pApp = App();
  if (pApp) {
    CString strIni = pApp->GetGameIniPath();
    for (int s = 0; s < 4; s++) {
      char szKey[4], szValue[16];
      snprintf(szKey, sizeof szKey, "%d", s);
      snprintf(szValue, sizeof szValue, "%d", m_seatBoard.GetCodeNameIndex(s));
      ::WritePrivateProfileStringA("NEWNAMEID", szKey, szValue, strIni);
    }
  }
  Invalidate();
}

// The inner web popup of the membership shop is not part of the pane yet.
void CTableView::OpenMembershipPage() { OskLogWrite("table: the membership page has no popup yet"); }

void CTableView::OnTimer(UINT nIDEvent)
{
  if (OnPlayTimer(nIDEvent))
    return;
  CGameTableView::OnTimer(nIDEvent);
}
