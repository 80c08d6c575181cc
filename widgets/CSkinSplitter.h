// CSkinSplitter: the main frame's splitter with 5-pixel bars and gaps, 1-pixel borders and bars
// that can be filled with a colour or tiled with the skin's bitmaps. The bitmaps stay the skin's:
// the splitter never frees them, and they must outlive its drawing.
#pragma once

#include "afx/afxwin.h"

enum {
  SPLITTER_DRAW_DEFAULT = 0,
  SPLITTER_DRAW_SOLID = 1,
  SPLITTER_DRAW_BITMAP = 2,
  SPLITTER_DRAW_BITMAP_CORNER = 3,
  SPLITTER_DRAW_FLAT = 4,
};

class CSkinSplitter : public CSplitterWnd {
  DECLARE_DYNAMIC(CSkinSplitter)

public:
  CSkinSplitter();
  ~CSkinSplitter() override;

  void SetDrawMode(int nMode) { m_nDrawMode = nMode; }
  int GetDrawMode() const { return m_nDrawMode; }
  // Vertical bars take the first, horizontal bars (wider than tall) the second.
  void SetBarBitmaps(HBITMAP hVerBar, HBITMAP hHorBar)
  {
    m_hVerBarBitmap = hVerBar;
    m_hHorBarBitmap = hHorBar;
  }

  void RecalcLayout() override;
  void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) override;

protected:
  // Repeats the bitmap over the rectangle, aligned to the window's origin.
  void TileBitmap(CDC* pDC, HBITMAP hBitmap, const CRect& rect);

  int m_nDrawMode = SPLITTER_DRAW_DEFAULT;
  COLORREF m_clrBar;
  HBITMAP m_hVerBarBitmap = NULL;
  HBITMAP m_hHorBarBitmap = NULL;
  HBITMAP m_hCornerBitmap = NULL;
};
