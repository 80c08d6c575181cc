/*
 * Runs a pane of three slots: two toggle purchase dialogs and the third opens the shop page
 * through the hall. ToggleBuy hides the other purchase dialog before it touches its own. The hover
 * tip works by polling: two timers call TickTip, which compares the cursor with the slot and shows
 * the tip once the cursor has rested there. Frames, buttons and hover test share the geometry of
 * GetSlotRect.
 */
#include "afx/CDC.h"
#include "framework/CGameApp.h"
#include "framework/FrameworkUtil.h"
#include "framework/GameLinks.h"
#include "game/PropsDialogs.h"
#include "res/resource.h"
#include "win/skinpp.h"

// ---- Tip --------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropsTipDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CPropsTipDlg::CPropsTipDlg(CWnd* pParent) : CDialog(IDD_PROPS_TIP, pParent)
{
  m_font.CreateFont(-13, 0, 0, 0, 400, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, "宋体");
}

BOOL CPropsTipDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  m_arrow.Load(GetExeDir() + "skins\\skin1\\PropsArrow.bmp", CXIMAGE_FORMAT_BMP);
  return TRUE;
}

BOOL CPropsTipDlg::OnEraseBkgnd(CDC*) { return TRUE; }

void CPropsTipDlg::OnPaint()
{
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  // The lowest 8 pixels are kept for the arrow; the body and its text use the rest.
  CRect body(client.left, client.top, client.right, client.bottom - 8);
  TileBitmap(&dc, body, skinppGetBitmapRes("PropsTipBK"), PROPS_FALLBACK_COLOR);
  CFont* pOld = dc.SelectObject(&m_font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(0, 0, 0));
  dc.TextOut(8, 3, m_strText);
  dc.SelectObject(pOld);
  // The strip takes the key colour, so that only the arrow remains visible in it.
  dc.FillSolidRect(client.left, client.bottom - 8, client.Width(), 8, PROPS_KEY_COLOR);
  if (m_arrow.IsValid())
    m_arrow.Draw(dc.m_hDC, m_nArrowOffset, client.bottom - 8, 15, 8);
  // The style must be there before the key colour can be set. The alpha of 0 has no effect, since
  // only LWA_COLORKEY is given.
  ModifyStyleEx(0, WS_EX_LAYERED);
  ::SetLayeredWindowAttributes(m_hWnd, PROPS_KEY_COLOR, 0, LWA_COLORKEY);
}

// ---- Props pane -------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CPropsView, CGameFormView)

BEGIN_MESSAGE_MAP(CPropsView, CGameFormView)
  ON_WM_ERASEBKGND()
  ON_WM_TIMER()
  ON_BN_CLICKED(IDC_PROPS_SLOT1, OnSlot1)
  ON_BN_CLICKED(IDC_PROPS_SLOT2, OnSlot2)
  ON_BN_CLICKED(IDC_PROPS_SHOP, OnShop)
END_MESSAGE_MAP()

CPropsView::CPropsView() : CGameFormView(IDD_PROPS_VIEW), m_tip(this), m_result(this) {}

CPropsView::~CPropsView()
{
  for (CPropsBuyDlg* dialog : {m_pBuy1, m_pBuy2}) {
    // The pane owns both dialogs, and a window must be destroyed before the object that handles
    // its messages is deleted.
    if (dialog && dialog->m_hWnd)
      dialog->DestroyWindow();
    delete dialog;
  }
}

// Slots count from 1 and are 78 by 54 with 3 pixels between them: slot 1 spans x 3 to 81, slot 2
// spans 84 to 162.
CRect CPropsView::GetSlotRect(int nSlot) { return CRect(81 * nSlot - 78, 3, 81 * nSlot, 57); }

void CPropsView::OnInitialUpdate()
{
  CGameFormView::OnInitialUpdate();
  // The test keeps a repeated initial update from creating the tip window twice.
  if (!m_tip.m_hWnd)
    m_tip.Create(IDD_PROPS_TIP, this);
  CString root = GetExeDir();
  m_slotFrame.Load(root + "skins\\skin1\\道具底框.bmp", CXIMAGE_FORMAT_BMP);
  m_placeFrame.Load(root + "skins\\skin1\\占位底框.bmp", CXIMAGE_FORMAT_BMP);
  SetTimer(TIMER_PROPS_TIP1, PROPS_TIP_MS, NULL);
  SetTimer(TIMER_PROPS_TIP2, PROPS_TIP_MS, NULL);
  ModifyStyleEx(0, WS_EX_LAYERED);
  ::SetLayeredWindowAttributes(m_hWnd, PROPS_KEY_COLOR, 0, LWA_COLORKEY);
}

void CPropsView::OnDraw(CDC* pDC)
{
  const UINT ids[3] = {IDC_PROPS_SLOT1, IDC_PROPS_SLOT2, IDC_PROPS_SHOP};
  for (int i = 0; i < 3; i++) {
    CRect slot = GetSlotRect(i + 1);
    if (m_slotFrame.IsValid())
      m_slotFrame.Draw(pDC->m_hDC, slot);
    // The buttons are placed here too, so each draw puts them back on their frames, visible and
    // enabled.
    if (CWnd* button = GetDlgItem(ids[i])) {
      button->MoveWindow(slot.left, slot.top, 78, 54);
      button->ShowWindow(SW_SHOW);
      button->EnableWindow(TRUE);
    }
  }
  // The fourth frame is a mere placeholder without a button, drawn only on screens at least 1366
  // pixels wide.
  if (m_placeFrame.IsValid() && ::GetSystemMetrics(SM_CXSCREEN) >= 1366)
    m_placeFrame.Draw(pDC->m_hDC, GetSlotRect(4));
}

BOOL CPropsView::OnEraseBkgnd(CDC* pDC)
{
  CRect client;
  GetClientRect(&client);
  TileBitmap(pDC, client, skinppGetBitmapRes("PropsBK"), PROPS_FALLBACK_COLOR);
  return TRUE;
}

void CPropsView::ToggleBuy(int nType)
{
  // A reference to the member pointer, so the delete and new below change m_pBuy1 or m_pBuy2
  // itself.
  CPropsBuyDlg*& mine = nType == 1 ? m_pBuy1 : m_pBuy2;
  CPropsBuyDlg* other = nType == 1 ? m_pBuy2 : m_pBuy1;
  if (other && other->m_hWnd && other->IsWindowVisible()) {
    other->StopPurchaseWait();
    other->ShowWindow(SW_HIDE);
  }
  // An object whose window is gone cannot be shown again; it is dropped and made anew.
  if (mine && !mine->m_hWnd) {
    delete mine;
    mine = nullptr;
  }
  if (!mine) {
    mine = new CPropsBuyDlg(this, nType);
    // If creation fails, the object stays without a window, and the next click replaces it through
    // the branch above.
    if (mine->Create(IDD_PROPS_BUY, this))
      mine->ShowWindow(SW_SHOW);
    return;
  }
  if (mine->IsWindowVisible()) {
    // Hiding a dialog here goes together with ending its wait for a purchase.
    mine->StopPurchaseWait();
    mine->ShowWindow(SW_HIDE);
  } else {
    mine->ShowWindow(SW_SHOW);
  }
}

void CPropsView::OnSlot1() { ToggleBuy(PROP_CLEAR_NEGATIVE); }
void CPropsView::OnSlot2() { ToggleBuy(PROP_SCORE_TO_30); }

void CPropsView::OnShop()
{
  CString url = GetSiteUrl();
  // All trailing slashes go, so the joined address has exactly one before "props".
  while (!url.IsEmpty() && url[url.GetLength() - 1] == '/')
    url = url.Left(url.GetLength() - 1);
  if (CGameApp* app = GetGameApp())
    app->OpenPageViaHall(url + "/props/", TRUE);
}

void CPropsView::OnTimer(UINT nIDEvent)
{
  if (nIDEvent == TIMER_PROPS_TIP1)
    TickTip(1);
  else if (nIDEvent == TIMER_PROPS_TIP2)
    TickTip(2);
}

BOOL CPropsView::CursorOverOpenDialog(CPoint point)
{
  CWnd* dialogs[3] = {m_pBuy1, m_pBuy2, &m_result};
  for (CWnd* dialog : dialogs) {
    // A dialog never opened is null, and a hidden one must not block the tip.
    if (!dialog || !dialog->m_hWnd || !dialog->IsWindowVisible())
      continue;
    CRect rect;
    dialog->GetWindowRect(&rect);
    if (rect.PtInRect(point))
      return TRUE;
  }
  return FALSE;
}

void CPropsView::TickTip(int nSlot)
{
  // The range check also protects the index into m_bTipShown below.
  if (nSlot < 1 || nSlot > 2 || !m_tip.m_hWnd)
    return;
  CPoint cursor;
  ::GetCursorPos(&cursor);
  DWORD now = ::GetTickCount();
  // Both timers share the last position and time: whichever ticks first after a movement records
  // it, and both measure the rest from there.
  if (cursor != m_lastCursor) {
    m_lastCursor = cursor;
    m_dwLastMove = now;
  }
  CRect slot = GetSlotRect(nSlot);
  ClientToScreen(&slot);
  slot.right = slot.left + 78;
  slot.bottom = slot.top + 54;
  // The comparisons are strict, so a cursor exactly on the border does not bring up the tip.
  BOOL inside = cursor.x > slot.left && cursor.x < slot.right && cursor.y > slot.top && cursor.y < slot.bottom;
  BOOL& shown = m_bTipShown[nSlot - 1];
  // The unsigned difference stays right when the tick count wraps round to 0. The flag keeps a tip
  // already shown from being set up again at each tick.
  if (now - m_dwLastMove > PROPS_TIP_REST_MS && inside && !shown) {
    shown = TRUE;
    // A dialog lying over the slot wins. The flag is taken back so that a later tick can try
    // again.
    if (CursorOverOpenDialog(cursor)) {
      shown = FALSE;
      return;
    }
    m_tip.SetTipText(FindProp(nSlot)->pszName);
    m_tip.SetArrowOffset(nSlot == 1 ? 26 : 34);
    // The tip is 30 high and starts 30 above the slot, so its arrow strip ends at the slot's top
    // edge: a top of 600 gives 570 to 600. It never takes the activation.
    if (nSlot == 1)
      m_tip.SetWindowPos(&CWnd::wndTop, slot.left + 10, slot.top - 30, 70, 30, SWP_NOACTIVATE);
    else
      m_tip.SetWindowPos(&CWnd::wndTop, slot.left, slot.top - 30, 86, 30, SWP_NOACTIVATE);
    m_tip.ShowWindow(SW_SHOWNOACTIVATE);
    m_tip.Invalidate();
    return;
  }
  // PtInRect leaves out the right and bottom edges, so they are added. With the slot's left at
  // 100, a cursor at x 100 is not inside above but counts here, and this slot's tick leaves the
  // tip alone.
  BOOL onEdgeOrInside = slot.PtInRect(cursor) || cursor.x == slot.right || cursor.y == slot.bottom;
  if (now - m_dwLastMove <= PROPS_TIP_REST_MS && !onEdgeOrInside) {
    // Clearing the flag lets the tip come up at the next rest over this slot.
    shown = FALSE;
    if (m_tip.IsWindowVisible())
      m_tip.ShowWindow(SW_HIDE);
  }
}
