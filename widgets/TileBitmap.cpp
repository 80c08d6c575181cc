/*
 * Copies a bitmap block by block from a memory context, row after row, cutting the blocks at the
 * rectangle's edges to fit.
 */
#include "widgets/TileBitmap.h"

#include <algorithm>

BOOL TileBitmapAligned(CDC* pDC, HBITMAP hBitmap, const CRect& rect)
{
  BITMAP bm{};
  if (!pDC || hBitmap == NULL || ::GetObject(hBitmap, sizeof(bm), &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight <= 0)
    return FALSE;
  CDC memDC;
  if (!memDC.CreateCompatibleDC(pDC))
    return FALSE;
  HGDIOBJ hOld = ::SelectObject(memDC.m_hDC, hBitmap);
  // Adding the height keeps the offset from going negative: for height 16 and top -3 it is -3 + 16
  // = 13, so the first strip is 3 high.
  int srcTop = ((rect.top % bm.bmHeight) + bm.bmHeight) % bm.bmHeight;
  for (int y = rect.top; y < rect.bottom;) {
    int cy = std::min<int>(bm.bmHeight - srcTop, rect.bottom - y);
    int srcLeft = ((rect.left % bm.bmWidth) + bm.bmWidth) % bm.bmWidth;
    for (int x = rect.left; x < rect.right;) {
      int cx = std::min<int>(bm.bmWidth - srcLeft, rect.right - x);
      pDC->BitBlt(x, y, cx, cy, &memDC, srcLeft, srcTop, SRCCOPY);
      x += cx;
      srcLeft = 0;
    }
    y += cy;
    srcTop = 0;
  }
  ::SelectObject(memDC.m_hDC, hOld);
  return TRUE;
}
