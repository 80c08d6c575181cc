/*
 * Paints a gradient as a run of solid bands. Draw measures the extent along the direction and asks
 * MakeBands for the list; that rotates the colours when a shift is given, and otherwise leaves the
 * work to MakeSegmentBands, which splits the span among neighbouring pegs and has MakeLinearBands
 * step from one to the next. A band holds no position, only a width, so the order of the list
 * places it. Without pegs Draw paints nothing.
 */
#include "widgets/CGradientPainter.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdlib>

CGradientPainter::~CGradientPainter() { DropPalette(); }

void CGradientPainter::DropPalette()
{
  if (m_hPalette != NULL) {
    ::DeleteObject(m_hPalette);
    m_hPalette = NULL;
  }
}

// The arguments are read back as COLORREF, so nCount must match their number. Three pegs give two
// shares of 50.0; a single peg gives none, so the division never meets zero.
void CGradientPainter::SetPegs(int nCount, ...)
{
  m_arrPegs.clear();
  m_arrShares.clear();
  va_list args;
  va_start(args, nCount);
  for (int i = 0; i < nCount; ++i)
    m_arrPegs.push_back(va_arg(args, COLORREF));
  va_end(args);
  for (int i = 0; i + 1 < nCount; ++i)
    m_arrShares.push_back(100.0 / (nCount - 1));
  DropPalette();
}

// nFrom counts from the edge where the gradient starts: RightToLeft with right at 100, nFrom 10
// and nWidth 5 covers x from 85 to 90.
CRect CGradientPainter::BandRect(const CRect& rect, int nFrom, int nWidth) const
{
  switch (m_nDirection) {
  case RightToLeft:
    return CRect(rect.right - nFrom - nWidth, rect.top, rect.right - nFrom, rect.bottom);
  case TopToBottom:
    return CRect(rect.left, rect.top + nFrom, rect.right, rect.top + nFrom + nWidth);
  case BottomToTop:
    return CRect(rect.left, rect.bottom - nFrom - nWidth, rect.right, rect.bottom - nFrom);
  default:
    return CRect(rect.left + nFrom, rect.top, rect.left + nFrom + nWidth, rect.bottom);
  }
}

void CGradientPainter::BuildPalette(int nMaxColors)
{
  // Only palette displays come here; the colours of one full band list, 236 at most.
  BandList bands;
  // The shift is left out because rotation only reorders the colours.
  MakeSegmentBands(bands, 256, 0, -1, std::min(nMaxColors, 236));
  int count = std::min<int>((int)bands.size(), 236);
  if (count <= 0)
    return;
  std::vector<BYTE> buffer(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * count);
  auto* log = reinterpret_cast<LOGPALETTE*>(buffer.data());
  log->palVersion = 0x300;
  log->palNumEntries = (WORD)count;
  for (int i = 0; i < count; ++i) {
    log->palPalEntry[i].peRed = GetRValue(bands[i].color);
    log->palPalEntry[i].peGreen = GetGValue(bands[i].color);
    log->palPalEntry[i].peBlue = GetBValue(bands[i].color);
    log->palPalEntry[i].peFlags = 0;
  }
  m_hPalette = ::CreatePalette(log);
}

void CGradientPainter::Draw(CDC* pDC, int left, int top, int right, int bottom, int nStart, int nLength, int nShift)
{
  if (pDC == nullptr || m_arrPegs.empty())
    return;
  CRect rect(left, top, right, bottom);
  BOOL bPaletteDisplay = (pDC->GetDeviceCaps(RASTERCAPS) & RC_PALETTE) != 0;
  int extent = (m_nDirection == TopToBottom || m_nDirection == BottomToTop) ? rect.Height() : rect.Width();
  int whole = nLength < 0 ? extent - nStart : nLength;

  // 1. Too few colours for a gradient: the first colour over the whole range.
  if (!bPaletteDisplay && pDC->GetDeviceCaps(BITSPIXEL) * pDC->GetDeviceCaps(PLANES) < 8) {
    CRect all = BandRect(rect, nStart, whole);
    pDC->FillSolidRect(&all, m_arrPegs[0]);
    return;
  }
  // 2. and 3. The bands over the extent.
  int nMaxColors = bPaletteDisplay ? 236 : INT_MAX;
  int span = (int)(extent * m_fQuantFactor);
  BandList bands;
  MakeBands(bands, nShift, span, nStart, nLength < 0 ? -1 : nStart + nLength, nMaxColors);

  // 4. A palette of the gradient's colours, only when asked for on a palette display.
  HPALETTE hOldPalette = NULL;
  if (m_bUsePalette && bPaletteDisplay) {
    if (m_hPalette == NULL)
      BuildPalette(nMaxColors);
    if (m_hPalette != NULL) {
      // The old palette is kept to be selected back after painting, since a palette must not be
      // deleted while a DC still has it selected.
      hOldPalette = ::SelectPalette(pDC->m_hDC, m_hPalette, FALSE);
      ::RealizePalette(pDC->m_hDC);
    }
  }
  // 5. Each band in turn.
  int at = nStart;
  for (const Band& band : bands) {
    CRect bandRect = BandRect(rect, at, band.width);
    if (bPaletteDisplay) {
      CBrush brush(PALETTERGB(GetRValue(band.color), GetGValue(band.color), GetBValue(band.color)));
      pDC->FillRect(&bandRect, &brush);
    } else {
      pDC->FillSolidRect(&bandRect, band.color);
    }
    at += band.width;
  }
  if (hOldPalette != NULL)
    ::SelectPalette(pDC->m_hDC, hOldPalette, FALSE);
}

void CGradientPainter::MakeBands(BandList& list, int nShift, int nSpan, int nStart, int nEnd, int nMaxColors)
{
  // One colour looks the same however it is rotated, and a span of 0 must not reach the modulo
  // below.
  if (nShift == 0 || m_arrPegs.size() == 1 || nSpan <= 0) {
    MakeSegmentBands(list, nSpan, nStart, nEnd, nMaxColors);
    return;
  }
  if (nEnd < 0 || nEnd > nSpan)
    nEnd = nSpan;
  BandList full;
  MakeSegmentBands(full, nSpan, 0, -1, nMaxColors);
  // The colours move nShift pixels along: the last nShift pixels come first.
  int shift = ((nShift % nSpan) + nSpan) % nSpan;
  BandList rotated;
  // Span 100 and shift 30 give cut 70: pixels 70 to 100 come first, then 0 to 70. A shift of -30
  // becomes 70 and cuts at 30. A band from 60 to 80 across cut 70 is split, 10 pixels going to the
  // front and 10 to the end.
  int cut = nSpan - shift, at = 0;
  for (const Band& band : full) {
    int from = at, to = at + band.width;
    if (to > cut)
      rotated.push_back({band.color, to - std::max(from, cut)});
    at = to;
  }
  at = 0;
  for (const Band& band : full) {
    int from = at, to = std::min(at + band.width, cut);
    if (to > from)
      rotated.push_back({band.color, to - from});
    at += band.width;
  }
  // Keep start..end.
  at = 0;
  for (const Band& band : rotated) {
    int from = std::max(at, nStart), to = std::min(at + band.width, nEnd);
    if (to > from)
      list.push_back({band.color, to - from});
    at += band.width;
  }
}

void CGradientPainter::MakeSegmentBands(BandList& list, int nSpan, int nStart, int nEnd, int nMaxColors)
{
  if (nEnd < 0)
    nEnd = nSpan;
  // 1. No pegs, or a single colour.
  if (m_arrPegs.empty())
    return;
  if (m_arrPegs.size() == 1) {
    if (nEnd > nStart)
      list.push_back({m_arrPegs[0], nEnd - nStart});
    return;
  }
  // 2. The segments, each ending at its running share of the span.
  int segments = (int)m_arrPegs.size() - 1;
  // 236 colours over 3 segments allow 78 each.
  int perSegment = std::max(1, nMaxColors / segments);
  double sum = 0;
  int segStart = 0;
  for (int i = 0; i < segments && segStart < nEnd; ++i) {
    sum += i < (int)m_arrShares.size() ? m_arrShares[i] : 0.0;
    // The last segment ends at nSpan itself, so rounding leaves no gap: four pegs with equal
    // shares over 100 pixels end at 33, 66 and 100.
    int segEnd = i == segments - 1 ? nSpan : (int)(sum * nSpan * 0.01);
    if (segEnd > nStart && segEnd > segStart) {
      int length = segEnd - segStart;
      // Offsets count from the segment's own start: with nStart 40, the segment from 33 to 66
      // begins at 7. The full length is still passed, so clipping does not change the colours.
      MakeLinearBands(list, m_arrPegs[i], m_arrPegs[i + 1], length, std::max(0, nStart - segStart),
                      std::min(nEnd, segEnd) - segStart, perSegment);
    }
    segStart = std::max(segStart, segEnd);
  }
}

void CGradientPainter::MakeLinearBands(BandList& list, COLORREF clr1, COLORREF clr2, int nLength, int nStart, int nEnd,
                                       int nMaxColors)
{
  int dr = (int)GetRValue(clr2) - (int)GetRValue(clr1);
  int dg = (int)GetGValue(clr2) - (int)GetGValue(clr1);
  int db = (int)GetBValue(clr2) - (int)GetBValue(clr1);
  // 1. One band per colour step, no more than the colours allowed or the pixels there are.
  int steps = std::max({std::abs(dr), std::abs(dg), std::abs(db)});
  steps = std::min(steps, nMaxColors);
  steps = std::min(steps, nLength);
  // Equal colours give 0 steps, which would divide by zero below; they become one band of clr1.
  steps = std::max(steps, 1);
  // 2. and 3. Band u, clipped to start..end.
  for (int u = 0; u < steps; ++u) {
    // Each band ends where the next begins: 10 pixels in 3 steps give 0 to 3, 3 to 6 and 6 to 10.
    // The 64-bit product cannot overflow.
    int from = (int)((long long)u * nLength / steps);
    int to = u == steps - 1 ? nLength : (int)((long long)(u + 1) * nLength / steps);
    if (to <= nStart)
      continue;
    if (from >= nEnd)
      break;
    from = std::max(from, nStart);
    to = std::min(to, nEnd);
    if (to <= from)
      continue;
    // Red from 0 to 10 in 5 steps gives 0, 2, 4, 6, 8; clr2 itself is left to the next segment's
    // first band.
    COLORREF color =
        RGB(GetRValue(clr1) + u * dr / steps, GetGValue(clr1) + u * dg / steps, GetBValue(clr1) + u * db / steps);
    list.push_back({color, to - from});
  }
}
