#include "afx/CRect.h"

// Windows' rule: the difference is taken only when the second rectangle covers the first along
// one side completely, so that what remains is still a rectangle.
BOOL CRect::SubtractRect(LPCRECT lpRectSrc1, LPCRECT lpRectSrc2)
{
  CRect r(lpRectSrc1);
  if (r.IsRectEmpty()) {
    SetRectEmpty();
    return FALSE;
  }
  CRect overlap;
  if (!overlap.IntersectRect(lpRectSrc1, lpRectSrc2)) {
    CopyRect(lpRectSrc1);
    return TRUE;
  }
  if (overlap.left <= r.left && overlap.right >= r.right) {
    if (overlap.top <= r.top)
      r.top = overlap.bottom;
    else if (overlap.bottom >= r.bottom)
      r.bottom = overlap.top;
  } else if (overlap.top <= r.top && overlap.bottom >= r.bottom) {
    if (overlap.left <= r.left)
      r.left = overlap.right;
    else if (overlap.right >= r.right)
      r.right = overlap.left;
  }
  if (r.IsRectEmpty()) {
    SetRectEmpty();
    return FALSE;
  }
  CopyRect(&r);
  return TRUE;
}
