// CGradientPainter: fills a rectangle with a gradient of solid bands between peg colours. The
// band list is built anew for every Draw; only the palette (for palette displays, which the
// client never asks for) is kept. The notice popup paints its background with one.
#pragma once

#include <vector>

#include "afx/afxwin.h"

class CGradientPainter {
public:
  // One band: its colour and its width in pixels along the direction.
  struct Band {
    COLORREF color;
    int width;
  };
  using BandList = std::vector<Band>;

  enum Direction { LeftToRight = 0, RightToLeft = 1, TopToBottom = 2, BottomToTop = 3 };

  CGradientPainter() = default;
  virtual ~CGradientPainter();
  CGradientPainter(const CGradientPainter&) = delete;
  CGradientPainter& operator=(const CGradientPainter&) = delete;

  // nCount colours follow as COLORREF arguments; every segment gets an equal share.
  void SetPegs(int nCount, ...);

  // Paints the bands from offset nStart over nLength (-1: the whole extent) along the direction;
  // nShift rotates the colours along the extent.
  virtual void Draw(CDC* pDC, int left, int top, int right, int bottom, int nStart, int nLength, int nShift);
  virtual void MakeBands(BandList& list, int nShift, int nSpan, int nStart, int nEnd, int nMaxColors);
  virtual void MakeSegmentBands(BandList& list, int nSpan, int nStart, int nEnd, int nMaxColors);
  virtual void MakeLinearBands(BandList& list, COLORREF clr1, COLORREF clr2, int nLength, int nStart, int nEnd,
                               int nMaxColors);

  std::vector<COLORREF> m_arrPegs;
  BOOL m_bUsePalette = FALSE;
  HPALETTE m_hPalette = NULL;
  std::vector<double> m_arrShares;
  int m_nDirection = LeftToRight;
  float m_fQuantFactor = 1.0f;

protected:
  void DropPalette();
  void BuildPalette(int nMaxColors);
  // The band rectangle from nFrom over nWidth along the direction.
  CRect BandRect(const CRect& rect, int nFrom, int nWidth) const;
};
