/*
 * Lays out the panes of a splitter window and paints its borders and bars by draw mode.
 * RecalcLayout has LayoutRowCol work out the row and column sizes, walks the grid moving each
 * existing pane, then invalidates the window so that the bars are painted again through
 * OnDrawSplitter. Borders are drawn here alone, while a bar is drawn by the base class first and
 * then covered, so a mode or bitmap that draws nothing leaves the base look.
 */
#include "widgets/CSkinSplitter.h"

#include "widgets/TileBitmap.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CSkinSplitter, CSplitterWnd)

CSkinSplitter::CSkinSplitter() : m_clrBar(::GetSysColor(COLOR_BTNSHADOW))
{
  m_cxSplitter = m_cySplitter = 5;
  m_cxSplitterGap = m_cySplitterGap = 5;
  m_cxBorderShare = m_cyBorderShare = 0;
  m_cxBorder = m_cyBorder = 1;
}

CSkinSplitter::~CSkinSplitter() = default;

void CSkinSplitter::RecalcLayout()
{
  // The row and column arrays are needed below, so a call before the splitter has been created
  // does nothing.
  if (m_hWnd == NULL || m_pColInfo == nullptr || m_pRowInfo == nullptr)
    return;
  CRect rectInside;
  GetInsideRect(rectInside);
  LayoutRowCol(m_pColInfo, m_nCols, rectInside.Width(), m_cxSplitterGap);
  LayoutRowCol(m_pRowInfo, m_nRows, rectInside.Height(), m_cySplitterGap);

  int x = rectInside.left;
  for (int col = 0; col < m_nCols; ++col) {
    int cx = m_pColInfo[col].nCurSize;
    int y = rectInside.top;
    for (int row = 0; row < m_nRows; ++row) {
      int cy = m_pRowInfo[row].nCurSize;
      if (CWnd* pPane = GetPane(row, col)) {
        CRect rect(x, y, x + cx, y + cy);
        // A pane's own edge lies under the splitter's border.
        if ((pPane->GetExStyle() & WS_EX_CLIENTEDGE) != 0 || pPane->IsKindOf(RUNTIME_CLASS(CSplitterWnd)))
          rect.InflateRect(1, 1);
        pPane->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
      }
      y += cy + m_cySplitterGap;
    }
    // The step uses the column's own size, not the inflated rectangle: with a gap of 5, a
    // 100-pixel column at x = 0 puts the next at 105.
    x += cx + m_cxSplitterGap;
  }
  Invalidate(TRUE);
}

void CSkinSplitter::TileBitmap(CDC* pDC, HBITMAP hBitmap, const CRect& rect) { TileBitmapAligned(pDC, hBitmap, rect); }

void CSkinSplitter::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect)
{
  // MFC passes a null pDC to have the area invalidated instead of drawn, which the base class
  // does.
  if (pDC == nullptr) {
    CSplitterWnd::OnDrawSplitter(pDC, nType, rect);
    return;
  }
  if (nType == splitBorder) {
    switch (m_nDrawMode) {
    case SPLITTER_DRAW_DEFAULT:
      pDC->Draw3dRect(&rect, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
      break;
    case SPLITTER_DRAW_SOLID:
      pDC->Draw3dRect(&rect, ::GetSysColor(COLOR_GRAYTEXT), ::GetSysColor(COLOR_BTNHIGHLIGHT));
      break;
    case SPLITTER_DRAW_FLAT:
      pDC->Draw3dRect(&rect, m_clrBar, m_clrBar);
      break;
    default:
      break;
    }
    return;
  }
  CSplitterWnd::OnDrawSplitter(pDC, nType, rect);
  if (nType != splitBar)
    return;
  switch (m_nDrawMode) {
  case SPLITTER_DRAW_SOLID:
  case SPLITTER_DRAW_FLAT:
    pDC->FillSolidRect(&rect, m_clrBar);
    break;
  case SPLITTER_DRAW_BITMAP:
  case SPLITTER_DRAW_BITMAP_CORNER:
    // A 300 by 5 bar takes the horizontal bitmap, a square one the vertical. A null bitmap tiles
    // nothing.
    TileBitmap(pDC, rect.Width() > rect.Height() ? m_hHorBarBitmap : m_hVerBarBitmap, rect);
    if (m_nDrawMode == SPLITTER_DRAW_BITMAP_CORNER && m_hCornerBitmap != NULL) {
      BITMAP bm{};
      CDC memDC;
      if (::GetObject(m_hCornerBitmap, sizeof(bm), &bm) != 0 && memDC.CreateCompatibleDC(pDC)) {
        HGDIOBJ hOld = ::SelectObject(memDC.m_hDC, m_hCornerBitmap);
        pDC->BitBlt(rect.left, rect.top, bm.bmWidth, bm.bmHeight, &memDC, 0, 0, SRCCOPY);
        ::SelectObject(memDC.m_hDC, hOld);
      }
    }
    break;
  default:
    break;
  }
}
