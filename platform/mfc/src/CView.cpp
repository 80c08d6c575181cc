/*
 * Implements views, the child windows that show a document, in three layers: plain, scrolling and
 * built from a dialog template. A view joins its document while being created, gives up the
 * frame's active place when destroyed, and then deletes itself, so it must live on the heap.
 * Painting runs through OnPrepareDC, where the scrolling layer shifts the origin, and then OnDraw.
 * Messages from the window's own scroll bars and updates of those bars both end in
 * ScrollToPosition, which keeps the position within range.
 */
#include "AfxState.h"
#include "afx/afxwin.h"
#include "plat/scrollbar.h"

IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CScrollView, CView)
IMPLEMENT_DYNAMIC(CFormView, CScrollView)

// ---- CView ----

BEGIN_MESSAGE_MAP(CView, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_MOUSEACTIVATE()
  ON_MESSAGE_VOID(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::~CView()
{
  if (m_pDocument != nullptr)
    m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
  if (cs.lpszClass == NULL) {
    if (!plat::afx::register_library_class(AFX_FRAME_CLASS, CS_DBLCLKS))
      return FALSE;
    cs.lpszClass = AFX_FRAME_CLASS;
  }
  cs.style |= WS_CLIPSIBLINGS;
  return TRUE;
}

void CView::join_context(CCreateContext* pContext)
{
  // CFormView::Create calls this itself and then sends WM_CREATE, whose handler calls it again;
  // the m_pDocument test keeps the view from being added twice.
  if (pContext != nullptr && pContext->m_pCurrentDoc != nullptr && m_pDocument == nullptr)
    pContext->m_pCurrentDoc->AddView(this);
}

int CView::OnCreate(LPCREATESTRUCT lpcs)
{
  if (CWnd::OnCreate(lpcs) == -1)
    return -1;
  join_context(static_cast<CCreateContext*>(lpcs->lpCreateParams));
  return 0;
}

void CView::OnDestroy()
{
  CFrameWnd* pFrame = GetParentFrame();
  // The frame would otherwise keep a pointer to a view that PostNcDestroy is about to delete.
  if (pFrame != nullptr && pFrame->GetActiveView() == this)
    pFrame->SetActiveView(nullptr, FALSE);
  CWnd::OnDestroy();
}

void CView::PostNcDestroy() { delete this; }

void CView::OnPaint()
{
  CPaintDC dc(this);
  OnPrepareDC(&dc);
  OnDraw(&dc);
}

void CView::OnPrepareDC(CDC*, CPrintInfo*) {}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
  int nResult = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
  // A click makes the view its frame's active view.
  CFrameWnd* pFrame = GetParentFrame();
  if (pFrame != nullptr && pFrame->GetActiveView() != this)
    pFrame->SetActiveView(this);
  return nResult;
}

void CView::OnInitialUpdateMessage() { OnInitialUpdate(); }
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*)
{
  if (bActivate && pActivateView == this) {
    // Focus on the view or one of its children is left alone, so activating a form does not pull
    // the focus out of the control the user is in.
    HWND focus = ::GetFocus();
    if (focus != m_hWnd && !::IsChild(m_hWnd, focus))
      SetFocus();
  }
}

void CView::OnActivateFrame(UINT, CFrameWnd*) {}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
    return TRUE;
  return m_pDocument != nullptr && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- CScrollView ----

const SIZE CScrollView::sizeDefault = {0, 0};

BEGIN_MESSAGE_MAP(CScrollView, CView)
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
END_MESSAGE_MAP()

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine)
{
  m_nMapMode = nMapMode;
  m_totalLog = CSize(sizeTotal.cx < 0 ? 0 : sizeTotal.cx, sizeTotal.cy < 0 ? 0 : sizeTotal.cy);
  // A zero page or line falls back to a tenth of the next larger size: a total width of 1000 with
  // both zero gives a page of 100 and a line of 10.
  m_pageDev = CSize(sizePage.cx ? sizePage.cx : m_totalLog.cx / 10, sizePage.cy ? sizePage.cy : m_totalLog.cy / 10);
  m_lineDev = CSize(sizeLine.cx ? sizeLine.cx : m_pageDev.cx / 10, sizeLine.cy ? sizeLine.cy : m_pageDev.cy / 10);
  if (m_hWnd != NULL)
    UpdateBars();
}

CPoint CScrollView::GetScrollPosition() const { return m_ptScroll; }

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
  CView::OnPrepareDC(pDC, pInfo);
  // Moving the origin by the negated position lets OnDraw use document coordinates: at scroll
  // position 50, a point at x 60 appears at x 10 of the client area.
  pDC->SetViewportOrg(-m_ptScroll.x, -m_ptScroll.y);
}

void CScrollView::ScrollToPosition(POINT pt)
{
  CRect client;
  GetClientRect(&client);
  // The furthest position leaves the last part of the total filling the client area: a total of
  // 500 in a client width of 200 allows 0 to 300.
  int maxX = m_totalLog.cx > client.Width() ? m_totalLog.cx - client.Width() : 0;
  int maxY = m_totalLog.cy > client.Height() ? m_totalLog.cy - client.Height() : 0;
  CPoint target(pt.x < 0 ? 0 : (pt.x > maxX ? maxX : pt.x), pt.y < 0 ? 0 : (pt.y > maxY ? maxY : pt.y));
  int dx = m_ptScroll.x - target.x, dy = m_ptScroll.y - target.y;
  m_ptScroll = target;
  if (dx != 0 || dy != 0) {
    ScrollWindow(dx, dy);
    if (GetStyle() & WS_HSCROLL)
      SetScrollPos(SB_HORZ, m_ptScroll.x);
    if (GetStyle() & WS_VSCROLL)
      SetScrollPos(SB_VERT, m_ptScroll.y);
  }
}

void CScrollView::UpdateBars()
{
  // Showing or hiding a bar resizes the client area and can bring WM_SIZE back here through
  // OnSize; the flag stops that recursion.
  if (m_bInsideUpdate || m_hWnd == NULL)
    return;
  m_bInsideUpdate = TRUE;
  // The needs are judged on the client area without the bars: a bar shows while the total
  // size exceeds it that way, and takes room from the other direction, which may then need
  // its bar too.
  CRect client;
  GetClientRect(&client);
  DWORD style = GetStyle();
  int cxBar = ::GetSystemMetrics(SM_CXVSCROLL), cyBar = ::GetSystemMetrics(SM_CYHSCROLL);
  int cx = client.Width() + ((style & WS_VSCROLL) ? cxBar : 0);
  int cy = client.Height() + ((style & WS_HSCROLL) ? cyBar : 0);
  BOOL bHorz = m_totalLog.cx > cx;
  BOOL bVert = m_totalLog.cy > cy;
  if (bHorz && !bVert)
    bVert = m_totalLog.cy > cy - cyBar;
  // With room for 200 by 100, bars 17 wide and a total of 190 by 150, the vertical bar is needed
  // first; it leaves 183 across, so the horizontal bar is needed too.
  if (bVert && !bHorz)
    bHorz = m_totalLog.cx > cx - cxBar;
  ShowScrollBar(SB_HORZ, bHorz);
  ShowScrollBar(SB_VERT, bVert);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  if (bHorz) {
    // The range is inclusive and the bar stops at nMax - nPage + 1: a total of 500 with a page of
    // 200 gives 499 - 200 + 1 = 300, the same limit as in ScrollToPosition.
    info.nMax = m_totalLog.cx - 1;
    info.nPage = (UINT)(cx - (bVert ? cxBar : 0));
    info.nPos = m_ptScroll.x;
    SetScrollInfo(SB_HORZ, &info, TRUE);
  }
  if (bVert) {
    info.nMax = m_totalLog.cy - 1;
    info.nPage = (UINT)(cy - (bHorz ? cyBar : 0));
    info.nPos = m_ptScroll.y;
    SetScrollInfo(SB_VERT, &info, TRUE);
  }
  // A larger client area lowers the furthest position, so the old one is clamped again: with a
  // total of 500, growing from 200 to 400 pulls 250 back to 100.
  ScrollToPosition(m_ptScroll);
  m_bInsideUpdate = FALSE;
}

void CScrollView::OnSize(UINT nType, int cx, int cy)
{
  CView::OnSize(nType, cx, cy);
  if (nType != SIZE_MINIMIZED && m_nMapMode != 0)
    UpdateBars();
}

void CScrollView::scroll(int nBar, UINT nSBCode)
{
  CRect client;
  GetClientRect(&client);
  CPoint pt = m_ptScroll;
  int& pos = nBar == SB_HORZ ? pt.x : pt.y;
  int page = nBar == SB_HORZ ? m_pageDev.cx : m_pageDev.cy;
  int line = nBar == SB_HORZ ? m_lineDev.cx : m_lineDev.cy;
  int total = nBar == SB_HORZ ? m_totalLog.cx : m_totalLog.cy;
  pos = plat::scrollbar::scroll_target(m_hWnd, nBar, nSBCode, pos, line, page, total);
  ScrollToPosition(pt);
}

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
  // A non-null pScrollBar means the message came from a scroll bar control, not from the window's
  // own bar, so the view does not scroll.
  if (pScrollBar != nullptr) {
    CView::OnHScroll(nSBCode, nPos, pScrollBar);
    return;
  }
  scroll(SB_HORZ, nSBCode);
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
  if (pScrollBar != nullptr) {
    CView::OnVScroll(nSBCode, nPos, pScrollBar);
    return;
  }
  scroll(SB_VERT, nSBCode);
}

// ---- CFormView ----

BEGIN_MESSAGE_MAP(CFormView, CScrollView)
  ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CFormView::CFormView(LPCTSTR lpszTemplateName) : m_lpszTemplateName(lpszTemplateName) {}
CFormView::CFormView(UINT nIDTemplate) : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)) {}

BOOL CFormView::Create(LPCTSTR, LPCTSTR, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                       CCreateContext* pContext)
{
  if (dwStyle == 0)
    dwStyle = AFX_WS_DEFAULT_VIEW;
  // 1. The template's window as a hidden control-parent child of the parent.
  const void* bytes = nullptr;
  size_t size = 0;
  if (pParentWnd == nullptr || !AfxFindDialogTemplate(m_lpszTemplateName, &bytes, &size) ||
      !AfxCreateDlgIndirect(this, bytes, size, pParentWnd, TRUE)) {
    // With no window to be destroyed, nothing else would delete the object; after FALSE the caller
    // must not touch or delete it.
    PostNcDestroy();
    return FALSE;
  }
  // 2. What WM_CREATE does for other views: join the context's document. The template's window
  // sent its WM_CREATE before this object was attached; the object is told now, as the class
  // library's creation hook lets it be on Windows, and -1 fails the creation.
  join_context(pContext);
  SetDlgCtrlID((int)nID);
  CREATESTRUCTA cs = {};
  cs.lpCreateParams = pContext;
  cs.hwndParent = pParentWnd->GetSafeHwnd();
  cs.style = (LONG)GetStyle();
  if (SendMessage(WM_CREATE, 0, (LPARAM)&cs) == -1) {
    // Destroying the window leads to PostNcDestroy, which deletes the view here too.
    DestroyWindow();
    return FALSE;
  }
  // 3. The border as the caller asked; the template's size is the scroll size.
  ModifyStyle(WS_BORDER | WS_CAPTION, dwStyle & WS_BORDER);
  CRect rectTemplate;
  // Measured before SetWindowPos below, while the window still has its template's size.
  GetWindowRect(&rectTemplate);
  SetScrollSizes(1 /* MM_TEXT */, rectTemplate.Size());
  // 4. The size requested, then visible when asked.
  SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  if (dwStyle & WS_VISIBLE)
    ShowWindow(SW_SHOWNORMAL);
  return TRUE;
}

void CFormView::OnInitialUpdate()
{
  // Data goes from the object to the controls before OnUpdate runs, so an override of OnUpdate
  // finds them filled.
  UpdateData(FALSE);
  CScrollView::OnInitialUpdate();
}

void CFormView::OnDraw(CDC*) {}

BOOL CFormView::PreTranslateMessage(MSG* pMsg)
{
  // The frames' accelerators come before the dialog manager, which would take their keys.
  for (CFrameWnd* pFrame = GetParentFrame(); pFrame != nullptr; pFrame = pFrame->GetParentFrame())
    if (pFrame->PreTranslateMessage(pMsg))
      return TRUE;
  if (m_hWnd == NULL || !(pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)))
    return FALSE;
  if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST)
    return FALSE;
  return ::IsDialogMessageA(m_hWnd, pMsg);
}

void CFormView::OnSetFocus(CWnd* pOldWnd)
{
  // The focus goes on to the first tab stop, as in a dialog.
  HWND first = ::GetNextDlgTabItem(m_hWnd, NULL, FALSE);
  if (first != NULL) {
    ::SetFocus(first);
    return;
  }
  CScrollView::OnSetFocus(pOldWnd);
}
