/*
 * Divides a window into a fixed grid of panes separated by bars that the user can drag.
 * CreateStatic comes first, then CreateView for the cells, and RecalcLayout turns ideal sizes into
 * current sizes and moves the panes. Painting, hit testing and dragging read those current sizes,
 * so they agree only after a layout. A drag runs from OnLButtonDown through OnMouseMove to
 * StopTracking, which writes a new ideal size and lays out again.
 */
#include <climits>

#include "afx/afxwin.h"

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_SETCURSOR()
  ON_WM_CANCELMODE()
  ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

CSplitterWnd::CSplitterWnd()
{
  // The 3-D look: 7-pixel bars and gaps, 2-pixel borders around each pane.
  m_cxSplitter = m_cySplitter = 3 + 2 + 2;
  // With a share of 0 a bar starts right at the pane's edge and fills the 7-pixel gap exactly.
  m_cxBorderShare = m_cyBorderShare = 0;
  m_cxSplitterGap = m_cySplitterGap = 3 + 2 + 2;
  m_cxBorder = m_cyBorder = 2;
}

CSplitterWnd::~CSplitterWnd()
{
  delete[] m_pRowInfo;
  delete[] m_pColInfo;
}

// Sets up the grid and creates the window with no panes in it. The limit of 16 comes from the pane
// IDs, which give each row 16 numbers. A repeated call after a failure is fine, since the old
// arrays are freed first.
BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID)
{
  ASSERT(m_hWnd == NULL);
  if (pParentWnd == nullptr || nRows < 1 || nRows > 16 || nCols < 1 || nCols > 16)
    return FALSE;
  m_nRows = m_nMaxRows = nRows;
  m_nCols = m_nMaxCols = nCols;
  delete[] m_pRowInfo;
  delete[] m_pColInfo;
  m_pRowInfo = new CRowColInfo[nRows];
  m_pColInfo = new CRowColInfo[nCols];
  for (int i = 0; i < nRows; ++i)
    m_pRowInfo[i] = {0, 0, -1};
  for (int i = 0; i < nCols; ++i)
    m_pColInfo[i] = {0, 0, -1};
  LPCTSTR lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(NULL, IDC_ARROW), NULL, NULL);
  CRect rect(0, 0, 0, 0);
  // WS_CLIPCHILDREN keeps the bar painting off the panes.
  return CreateEx(0, lpszClass, NULL, dwStyle | WS_CHILD | WS_CLIPCHILDREN, rect, pParentWnd, nID);
}

// Fills one empty cell and refuses an occupied one. pViewClass must derive from CWnd, as the
// created object is cast without a check. sizeInit becomes the ideal size of the whole row and
// column, so the last view created in a column decides its width.
BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext)
{
  if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols || pViewClass == nullptr || GetPane(row, col) != nullptr)
    return FALSE;
  m_pColInfo[col].nIdealSize = sizeInit.cx;
  m_pRowInfo[row].nIdealSize = sizeInit.cy;

  // Without a context the new view shows the document of the active pane.
  BOOL bSendInitialUpdate = FALSE;
  CCreateContext contextT;
  if (pContext == nullptr) {
    CWnd* pOld = GetActivePane();
    if (pOld != nullptr && pOld->IsKindOf(RUNTIME_CLASS(CView))) {
      auto* pOldView = static_cast<CView*>(pOld);
      contextT.m_pLastView = pOldView;
      contextT.m_pCurrentDoc = pOldView->GetDocument();
      if (contextT.m_pCurrentDoc != nullptr)
        contextT.m_pNewDocTemplate = contextT.m_pCurrentDoc->GetDocTemplate();
    }
    pContext = &contextT;
    // A caller that passes its own context also has to send WM_INITIALUPDATE itself.
    bSendInitialUpdate = TRUE;
  }
  CObject* object = pViewClass->CreateObject();
  if (object == nullptr)
    return FALSE;
  auto* pWnd = static_cast<CWnd*>(object);
  CRect rect(CPoint(0, 0), sizeInit);
  // A pane that fails has deleted itself.
  if (!pWnd->Create(NULL, NULL, AFX_WS_DEFAULT_VIEW & ~WS_BORDER, rect, this, (UINT)IdFromRowCol(row, col), pContext))
    return FALSE;
  if (bSendInitialUpdate)
    pWnd->SendMessage(WM_INITIALUPDATE);
  return TRUE;
}

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const
{
  ASSERT(row >= 0 && row < m_nMaxRows);
  cyCur = m_pRowInfo[row].nCurSize;
  cyMin = m_pRowInfo[row].nMinSize;
}

// Changes only the wishes. The panes move at the next RecalcLayout.
void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin)
{
  ASSERT(row >= 0 && row < m_nMaxRows && cyIdeal >= 0 && cyMin >= 0);
  m_pRowInfo[row].nIdealSize = cyIdeal;
  m_pRowInfo[row].nMinSize = cyMin;
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const
{
  ASSERT(col >= 0 && col < m_nMaxCols);
  cxCur = m_pColInfo[col].nCurSize;
  cxMin = m_pColInfo[col].nMinSize;
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin)
{
  ASSERT(col >= 0 && col < m_nMaxCols && cxIdeal >= 0 && cxMin >= 0);
  m_pColInfo[col].nIdealSize = cxIdeal;
  m_pColInfo[col].nMinSize = cxMin;
}

// Finds the pane by its control ID, so no table of panes has to be kept. An empty cell gives
// nullptr.
CWnd* CSplitterWnd::GetPane(int row, int col) const
{
  HWND hWnd = ::GetDlgItem(m_hWnd, IdFromRowCol(row, col));
  return hWnd ? CWnd::FromHandle(hWnd) : nullptr;
}

// Decodes the ID: offset 18 is row 1, column 2. Only direct children count, so a control inside a
// pane is not a pane. The outputs stay untouched on FALSE.
BOOL CSplitterWnd::IsChildPane(CWnd* pWnd, int* pRow, int* pCol)
{
  if (pWnd == nullptr || ::GetParent(pWnd->m_hWnd) != m_hWnd)
    return FALSE;
  int id = pWnd->GetDlgCtrlID() - AFX_IDW_PANE_FIRST;
  if (id < 0 || id / 16 >= m_nRows || id % 16 >= m_nCols)
    return FALSE;
  if (pRow)
    *pRow = id / 16;
  if (pCol)
    *pCol = id % 16;
  return TRUE;
}

// The frame's active view comes first, and the focus window is asked only if there is none. An
// active view outside this splitter gives nullptr.
CWnd* CSplitterWnd::GetActivePane(int* pRow, int* pCol)
{
  CWnd* pView = nullptr;
  if (CFrameWnd* pFrame = GetParentFrame())
    pView = pFrame->GetActiveView();
  if (pView == nullptr)
    pView = CWnd::GetFocus();
  if (pView != nullptr && !IsChildPane(pView, pRow, pCol))
    pView = nullptr;
  return pView;
}

void CSplitterWnd::SetActivePane(int row, int col, CWnd* pWnd)
{
  CWnd* pPane = pWnd ? pWnd : GetPane(row, col);
  if (pPane == nullptr)
    return;
  CFrameWnd* pFrame = GetParentFrame();
  // A view is activated through the frame, so that GetActivePane finds it there again. Other
  // windows just get the focus.
  if (pFrame != nullptr && pPane->IsKindOf(RUNTIME_CLASS(CView)))
    pFrame->SetActiveView(static_cast<CView*>(pPane));
  else
    pPane->SetFocus();
}

// Shares nSize among the entries and the gaps between them. With nSize 207, a gap of 7 and a first
// ideal size of 100, the first gets 100, the gap takes 7 and the last gets the remaining 100.
void CSplitterWnd::LayoutRowCol(CRowColInfo* pInfoArray, int nMax, int nSize, int nSizeSplitter)
{
  if (nSize < 0)
    nSize = 0;
  // 1. Every one but the last wants its ideal size (none below its minimum); the last the rest.
  for (int i = 0; i < nMax - 1; ++i) {
    // This overwrites the ideal size itself, so such an entry stays closed even when the window
    // grows. One dropped in step 2 keeps its ideal size and can return.
    if (pInfoArray[i].nIdealSize < pInfoArray[i].nMinSize)
      pInfoArray[i].nIdealSize = 0;
    pInfoArray[i].nCurSize = pInfoArray[i].nIdealSize;
  }
  // Larger than any window, so the clamp in step 2 cuts it to whatever is left.
  pInfoArray[nMax - 1].nCurSize = INT_MAX;
  // 2. In order, each takes what it wants of what is left; one that would fall below its
  //    minimum disappears and its predecessor takes the space.
  for (int i = 0; i < nMax; ++i) {
    CRowColInfo& info = pInfoArray[i];
    if (nSize == 0) {
      info.nCurSize = 0;
      continue;
    }
    // The first entry has no predecessor and keeps the space however small. For the last one the
    // gap before it is given back too: an ideal size of 170 out of 207 leaves 30 after the gap,
    // and with a minimum of 50 the first entry ends at 170 + 30 + 7 = 207.
    if (nSize < info.nMinSize && i != 0) {
      info.nCurSize = 0;
      pInfoArray[i - 1].nCurSize += nSize + (i == nMax - 1 ? nSizeSplitter : 0);
      nSize = 0;
      continue;
    }
    if (info.nCurSize >= nSize)
      info.nCurSize = nSize;
    nSize -= info.nCurSize;
    if (i == nMax - 1)
      break;
    // The gap after it, when anything is left for the next one.
    if (nSize <= nSizeSplitter) {
      // With 5 pixels left and a gap of 7 nothing could follow the gap, so this entry absorbs the
      // 5 and the later ones get 0.
      info.nCurSize += nSize;
      nSize = 0;
    } else {
      nSize -= nSizeSplitter;
    }
  }
}

void CSplitterWnd::GetInsideRect(CRect& rect) const
{
  GetClientRect(&rect);
  rect.InflateRect(-m_cxBorder, -m_cyBorder);
}

void CSplitterWnd::RecalcLayout()
{
  // Nothing to lay out before CreateStatic has made the window and the arrays.
  if (m_hWnd == NULL || m_pColInfo == nullptr)
    return;
  CRect rectInside;
  GetInsideRect(rectInside);
  LayoutRowCol(m_pColInfo, m_nCols, rectInside.Width(), m_cxSplitterGap);
  LayoutRowCol(m_pRowInfo, m_nRows, rectInside.Height(), m_cySplitterGap);

  // Each pane at its cell; a cell of size 0 hides nothing but gets no room.
  int x = rectInside.left;
  for (int col = 0; col < m_nCols; ++col) {
    int cx = m_pColInfo[col].nCurSize;
    int y = rectInside.top;
    for (int row = 0; row < m_nRows; ++row) {
      int cy = m_pRowInfo[row].nCurSize;
      if (CWnd* pPane = GetPane(row, col))
        pPane->SetWindowPos(nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
      y += cy + m_cySplitterGap;
    }
    x += cx + m_cxSplitterGap;
  }
  // The bars are painted by this window, not by the panes, and must be redrawn at their new
  // places.
  Invalidate(TRUE);
}

void CSplitterWnd::OnSize(UINT nType, int cx, int cy)
{
  // A minimized or empty window is skipped, which preserves the current sizes.
  if (nType != SIZE_MINIMIZED && cx > 0 && cy > 0)
    RecalcLayout();
  Default();
}

void CSplitterWnd::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rectArg)
{
  // Without a DC the area is only invalidated, and the drawing follows in OnPaint.
  if (pDC == nullptr) {
    RedrawWindow(&rectArg, NULL, RDW_INVALIDATE | RDW_NOCHILDREN);
    return;
  }
  CRect rect = rectArg;
  COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
  COLORREF hilite = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  COLORREF frame = ::GetSysColor(COLOR_WINDOWFRAME);
  switch (nType) {
  case splitBorder:
    pDC->Draw3dRect(&rect, shadow, hilite);
    rect.InflateRect(-1, -1);
    pDC->Draw3dRect(&rect, frame, face);
    // Returns before the fill, because the inside of a border belongs to the pane. The two nested
    // frames make up the 2-pixel border.
    return;
  case splitIntersection:
  case splitBar:
    break;
  case splitBox:
    pDC->Draw3dRect(&rect, face, frame);
    rect.InflateRect(-1, -1);
    pDC->Draw3dRect(&rect, hilite, shadow);
    rect.InflateRect(-1, -1);
    break;
  }
  pDC->FillSolidRect(&rect, face);
}

// Draws the bars first and the borders over their edges. In a 7-pixel gap each neighbour's border
// covers 2 pixels, which leaves 3 pixels of plain bar. cxInside and cyInside are the right and
// bottom limits beyond which no bar is started.
void CSplitterWnd::DrawAllSplitBars(CDC* pDC, int cxInside, int cyInside)
{
  // 1. The bars between columns, then between rows.
  CRect rect;
  GetClientRect(&rect);
  rect.left += m_cxBorder;
  for (int col = 0; col < m_nCols - 1; ++col) {
    rect.left += m_pColInfo[col].nCurSize + m_cxBorderShare;
    rect.right = rect.left + m_cxSplitter;
    if (rect.left > cxInside)
      break;
    OnDrawSplitter(pDC, splitBar, rect);
    rect.left = rect.right + m_cxBorderShare;
  }
  GetClientRect(&rect);
  rect.top += m_cyBorder;
  for (int row = 0; row < m_nRows - 1; ++row) {
    rect.top += m_pRowInfo[row].nCurSize + m_cyBorderShare;
    rect.bottom = rect.top + m_cySplitter;
    if (rect.top > cyInside)
      break;
    OnDrawSplitter(pDC, splitBar, rect);
    rect.top = rect.bottom + m_cyBorderShare;
  }
  // 2. The borders around the panes.
  GetClientRect(&rect);
  int x = rect.left;
  for (int col = 0; col < m_nCols; ++col) {
    int cx = m_pColInfo[col].nCurSize + 2 * m_cxBorder;
    int y = rect.top;
    for (int row = 0; row < m_nRows; ++row) {
      int cy = m_pRowInfo[row].nCurSize + 2 * m_cyBorder;
      OnDrawSplitter(pDC, splitBorder, CRect(x, y, x + cx, y + cy));
      // Steps from one border to the next. A pane 100 high has a border from 0 to 104, and the
      // next begins at 104 + 7 - 4 = 107, 2 pixels before its pane at 109.
      y += cy + m_cySplitterGap - 2 * m_cyBorder;
    }
    x += cx + m_cxSplitterGap - 2 * m_cxBorder;
  }
}

void CSplitterWnd::OnPaint()
{
  CPaintDC dc(this);
  CRect rectInside;
  GetInsideRect(rectInside);
  DrawAllSplitBars(&dc, rectInside.right, rectInside.bottom);
}

// Returns a code for the bar under the point. A loop that finds no bar ends with its index at the
// last column or row, and the tests below read that as "not hit". Hits in both directions mean a
// crossing, coded as 15 to a row.
int CSplitterWnd::HitTest(CPoint pt) const
{
  CRect rectClient;
  GetClientRect(&rectClient);
  rectClient.InflateRect(-m_cxBorder, -m_cyBorder);
  // A bar counts with the gap around it.
  CRect rect = rectClient;
  int col;
  for (col = 0; col < m_nCols - 1; ++col) {
    rect.left += m_pColInfo[col].nCurSize;
    rect.right = rect.left + m_cxSplitterGap;
    if (rect.PtInRect(pt))
      break;
    rect.left = rect.right;
  }
  // The column loop has narrowed the rectangle, so the row search starts again from the full area.
  rect = rectClient;
  int row;
  for (row = 0; row < m_nRows - 1; ++row) {
    rect.top += m_pRowInfo[row].nCurSize;
    rect.bottom = rect.top + m_cySplitterGap;
    if (rect.PtInRect(pt))
      break;
    rect.top = rect.bottom;
  }
  if (col != m_nCols - 1) {
    if (row != m_nRows - 1)
      return splitterIntersection1 + row * 15 + col;
    return vSplitterBar1 + col;
  }
  if (row != m_nRows - 1)
    return hSplitterBar1 + row;
  return noHit;
}

// The inverse of HitTest: turns a code into the bar's rectangle. With columns of 100 and 80, the
// second bar starts at 2 + 100 + 7 + 80 = 189 and ends at 196. The gap is added only for earlier
// columns, because the bar lies in the gap after its own.
void CSplitterWnd::GetHitRect(int ht, CRect& rectHit)
{
  CRect rectClient;
  GetClientRect(&rectClient);
  rectClient.InflateRect(-m_cxBorder, -m_cyBorder);
  int x = rectClient.left, y = rectClient.top, cx = rectClient.Width(), cy = rectClient.Height();
  if (ht >= vSplitterBar1 && ht <= vSplitterBar15) {
    int col = ht - vSplitterBar1;
    x = rectClient.left;
    for (int i = 0; i <= col; ++i)
      x += m_pColInfo[i].nCurSize + (i < col ? m_cxSplitterGap : 0);
    cx = m_cxSplitterGap;
  } else if (ht >= hSplitterBar1 && ht <= hSplitterBar15) {
    int row = ht - hSplitterBar1;
    y = rectClient.top;
    for (int i = 0; i <= row; ++i)
      y += m_pRowInfo[i].nCurSize + (i < row ? m_cySplitterGap : 0);
    cy = m_cySplitterGap;
  } else if (ht >= splitterIntersection1 && ht <= splitterIntersection225) {
    int row = (ht - splitterIntersection1) / 15, col = (ht - splitterIntersection1) % 15;
    for (int i = 0; i <= col; ++i)
      x += m_pColInfo[i].nCurSize + (i < col ? m_cxSplitterGap : 0);
    for (int i = 0; i <= row; ++i)
      y += m_pRowInfo[i].nCurSize + (i < row ? m_cySplitterGap : 0);
    cx = m_cxSplitterGap;
    cy = m_cySplitterGap;
  }
  rectHit = CRect(x, y, x + cx, y + cy);
}

// Inverting the same rectangle twice restores the screen, so each call that shows the tracker
// needs one that removes it.
void CSplitterWnd::OnInvertTracker(const CRect& rect)
{
  CClientDC dc(this);
  dc.InvertRect(&rect);
}

void CSplitterWnd::StartTracking(int ht)
{
  if (ht == noHit || m_bTracking)
    return;
  // Only bars between rows or between columns are dragged here.
  if (!((ht >= vSplitterBar1 && ht <= vSplitterBar15) || (ht >= hSplitterBar1 && ht <= hSplitterBar15)))
    return;
  GetHitRect(ht, m_rectTracker);
  GetInsideRect(m_rectLimit);
  // Tells column bars from row bars by one comparison, which relies on the column codes lying
  // below the row codes.
  if (ht <= vSplitterBar15) {
    int col = ht - vSplitterBar1;
    int left = m_rectLimit.left;
    for (int i = 0; i < col; ++i)
      left += m_pColInfo[i].nCurSize + m_cxSplitterGap;
    m_rectLimit.left = left;
    // The bar can travel over its two neighbours only. With two columns of 100 it starts at 102 to
    // 109 and is confined to 2 to 209.
    m_rectLimit.right = m_rectTracker.right + m_pColInfo[col + 1].nCurSize;
  } else {
    int row = ht - hSplitterBar1;
    int top = m_rectLimit.top;
    for (int i = 0; i < row; ++i)
      top += m_pRowInfo[i].nCurSize + m_cySplitterGap;
    m_rectLimit.top = top;
    m_rectLimit.bottom = m_rectTracker.bottom + m_pRowInfo[row + 1].nCurSize;
  }
  m_htTrack = ht;
  m_bTracking = TRUE;
  SetCapture();
  OnInvertTracker(m_rectTracker);
}

// Ends a drag and applies the new size only if bAccept is set. A call when no drag is running does
// nothing.
void CSplitterWnd::StopTracking(BOOL bAccept)
{
  if (!m_bTracking)
    return;
  // Must come before ReleaseCapture, which sends WM_CAPTURECHANGED back here. With the flag still
  // set, OnCaptureChanged would stop the drag again and invert the tracker a second time.
  m_bTracking = FALSE;
  OnInvertTracker(m_rectTracker);
  if (::GetCapture() == m_hWnd)
    ::ReleaseCapture();
  if (!bAccept)
    return;
  if (m_htTrack >= vSplitterBar1 && m_htTrack <= vSplitterBar15)
    TrackColumnSize(m_rectTracker.left, m_htTrack - vSplitterBar1);
  else if (m_htTrack >= hSplitterBar1 && m_htTrack <= hSplitterBar15)
    TrackRowSize(m_rectTracker.top, m_htTrack - hSplitterBar1);
  RecalcLayout();
}

// Stores only the ideal size, so RecalcLayout has to follow. A bar dropped at 152 after the first
// column gives 152 - 2 = 150. A width below the minimum closes the column.
void CSplitterWnd::TrackColumnSize(int x, int col)
{
  // The new width is from the column's left edge to the bar.
  int left = m_cxBorder;
  for (int i = 0; i < col; ++i)
    left += m_pColInfo[i].nCurSize + m_cxSplitterGap;
  int width = x - left;
  m_pColInfo[col].nIdealSize = width < m_pColInfo[col].nMinSize ? 0 : width;
}

void CSplitterWnd::TrackRowSize(int y, int row)
{
  int top = m_cyBorder;
  for (int i = 0; i < row; ++i)
    top += m_pRowInfo[i].nCurSize + m_cySplitterGap;
  int height = y - top;
  m_pRowInfo[row].nIdealSize = height < m_pRowInfo[row].nMinSize ? 0 : height;
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint point)
{
  if (m_bTracking)
    return;
  int ht = HitTest(point);
  if (ht == noHit)
    return;
  CRect rect;
  GetHitRect(ht, rect);
  // Remembers where inside the bar it was grabbed, so the bar does not jump to the cursor on the
  // first move.
  m_ptTrackOffset = CPoint(point.x - rect.left, point.y - rect.top);
  StartTracking(ht);
}

// Moves the tracker along one axis within m_rectLimit. A bar at 102 grabbed at 105 has an offset
// of 3, so a cursor at 155 puts it at 152.
void CSplitterWnd::OnMouseMove(UINT, CPoint point)
{
  if (!m_bTracking)
    return;
  CRect rect = m_rectTracker;
  if (m_htTrack <= vSplitterBar15) {
    int x = point.x - m_ptTrackOffset.x;
    if (x < m_rectLimit.left)
      x = m_rectLimit.left;
    if (x + rect.Width() > m_rectLimit.right)
      x = m_rectLimit.right - rect.Width();
    rect.OffsetRect(x - rect.left, 0);
  } else {
    int y = point.y - m_ptTrackOffset.y;
    if (y < m_rectLimit.top)
      y = m_rectLimit.top;
    if (y + rect.Height() > m_rectLimit.bottom)
      y = m_rectLimit.bottom - rect.Height();
    rect.OffsetRect(0, y - rect.top);
  }
  // Skips moves that change nothing, which avoids flicker. The old rectangle is inverted before it
  // is overwritten, as its position is needed to erase it.
  if (rect != m_rectTracker) {
    OnInvertTracker(m_rectTracker);
    m_rectTracker = rect;
    OnInvertTracker(m_rectTracker);
  }
}

void CSplitterWnd::OnLButtonUp(UINT, CPoint) { StopTracking(TRUE); }

void CSplitterWnd::OnCancelMode() { StopTracking(FALSE); }

void CSplitterWnd::OnCaptureChanged(CWnd* pWnd)
{
  // Losing the capture to another window cancels the drag. A change to this window itself is
  // ignored.
  if (m_bTracking && (pWnd == nullptr || pWnd->m_hWnd != m_hWnd))
    StopTracking(FALSE);
}

BOOL CSplitterWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
  // Panes pass this message to their parent as well, so only the splitter's own area is handled
  // here.
  if (nHitTest == HTCLIENT && pWnd != nullptr && pWnd->m_hWnd == m_hWnd) {
    POINT pt;
    ::GetCursorPos(&pt);
    ::ScreenToClient(m_hWnd, &pt);
    // During a drag the cursor may leave the bar, so the shape follows the dragged bar. Crossings
    // get no special cursor.
    int ht = m_bTracking ? m_htTrack : HitTest(CPoint(pt.x, pt.y));
    if (ht >= vSplitterBar1 && ht <= vSplitterBar15) {
      ::SetCursor(::LoadCursorA(NULL, IDC_SIZEWE));
      return TRUE;
    }
    if (ht >= hSplitterBar1 && ht <= hSplitterBar15) {
      ::SetCursor(::LoadCursorA(NULL, IDC_SIZENS));
      return TRUE;
    }
  }
  return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

BOOL CSplitterWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
  if (CWnd::OnCommand(wParam, lParam))
    return TRUE;
  // Commands the splitter does not take go to its parent.
  HWND parent = ::GetParent(m_hWnd);
  // Reports the command as handled only if the parent returned nonzero.
  return parent != NULL && ::SendMessageA(parent, WM_COMMAND, wParam, lParam) != 0;
}

BOOL CSplitterWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  if (CWnd::OnNotify(wParam, lParam, pResult))
    return TRUE;
  HWND parent = ::GetParent(m_hWnd);
  if (parent == NULL)
    return FALSE;
  LRESULT result = ::SendMessageA(parent, WM_NOTIFY, wParam, lParam);
  if (pResult)
    *pResult = result;
  // TRUE even for a zero reply, because the parent's answer travels in pResult.
  return TRUE;
}
