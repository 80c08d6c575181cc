// Geometry values of the class library: CPoint, CSize and CRect over the Windows records, with
// the in-place operations (OffsetRect, InflateRect …) and operators that return copies. A
// rectangle holds the points with left <= x < right and top <= y < bottom.
#pragma once

#include "win/base.h"

// Three value types that lay functions over the plain Windows records and add no data of their
// own, so a CRect passes wherever a RECT or a pointer to one is wanted. Sizes and points convert
// into each other field by field. The rectangle's operators go through a few primitives (SetRect,
// InflateRect, OffsetRect, IntersectRect, UnionRect): compound operators change the object and
// return nothing, so they cannot be chained, while binary ones return a new value. Edges are kept
// as given: a rectangle with left > right is legal, counts as empty, and stays so until
// NormalizeRect is called.
class CSize : public SIZE {
public:
  CSize() { cx = cy = 0; }
  CSize(int initCX, int initCY)
  {
    cx = initCX;
    cy = initCY;
  }
  CSize(SIZE initSize) : SIZE(initSize) {}
  CSize(POINT initPt)
  {
    cx = initPt.x;
    cy = initPt.y;
  }
  bool operator==(SIZE size) const { return cx == size.cx && cy == size.cy; }
  bool operator!=(SIZE size) const { return !(*this == size); }
  void operator+=(SIZE size)
  {
    cx += size.cx;
    cy += size.cy;
  }
  void operator-=(SIZE size)
  {
    cx -= size.cx;
    cy -= size.cy;
  }
  CSize operator+(SIZE size) const { return CSize(cx + size.cx, cy + size.cy); }
  CSize operator-(SIZE size) const { return CSize(cx - size.cx, cy - size.cy); }
  CSize operator-() const { return CSize(-cx, -cy); }
};

// may_alias: a rectangle's TopLeft and BottomRight are CPoint views of its record.
class __attribute__((may_alias)) CPoint : public POINT {
public:
  CPoint() { x = y = 0; }
  CPoint(int initX, int initY)
  {
    x = initX;
    y = initY;
  }
  CPoint(POINT initPt) : POINT(initPt) {}
  CPoint(SIZE initSize)
  {
    x = initSize.cx;
    y = initSize.cy;
  }
  // The low word is x and the high word y, both signed.
  explicit CPoint(LPARAM dwPoint)
  {
    // The casts to SHORT restore the sign: a low word of 0xFFFB becomes -5, not 65531. Mouse
    // positions need this on a monitor left of or above the primary one.
    x = SHORT(LOWORD(dwPoint));
    y = SHORT(HIWORD(dwPoint));
  }
  void Offset(int xOffset, int yOffset)
  {
    x += xOffset;
    y += yOffset;
  }
  void Offset(POINT point) { Offset(point.x, point.y); }
  void Offset(SIZE size) { Offset(size.cx, size.cy); }
  void SetPoint(int X, int Y)
  {
    x = X;
    y = Y;
  }
  bool operator==(POINT point) const { return x == point.x && y == point.y; }
  bool operator!=(POINT point) const { return !(*this == point); }
  void operator+=(SIZE size) { Offset(size); }
  void operator-=(SIZE size) { Offset(-size.cx, -size.cy); }
  void operator+=(POINT point) { Offset(point); }
  void operator-=(POINT point) { Offset(-point.x, -point.y); }
  CPoint operator+(SIZE size) const { return CPoint(x + size.cx, y + size.cy); }
  CPoint operator-(SIZE size) const { return CPoint(x - size.cx, y - size.cy); }
  CPoint operator+(POINT point) const { return CPoint(x + point.x, y + point.y); }
  // The type depends on the operand: a point less a point is a distance, so (10, 10) - (4, 7)
  // gives CSize(6, 3), while a point less a size is again a point.
  CSize operator-(POINT point) const { return CSize(x - point.x, y - point.y); }
  CPoint operator-() const { return CPoint(-x, -y); }
};

class CRect : public RECT {
public:
  CRect() { left = top = right = bottom = 0; }
  CRect(int l, int t, int r, int b) { SetRect(l, t, r, b); }
  CRect(const RECT& srcRect) : RECT(srcRect) {}
  CRect(LPCRECT lpSrcRect) : RECT(*lpSrcRect) {}
  // The far edges lie just outside the area: point (10, 20) with size (30, 40) gives right 40 and
  // bottom 60, and Width() answers 30 again.
  CRect(POINT point, SIZE size) { SetRect(point.x, point.y, point.x + size.cx, point.y + size.cy); }
  CRect(POINT topLeft, POINT bottomRight) { SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y); }

  // Negative when the edges are swapped; Height and Size behave the same way.
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  // A view of left and top in place, which relies on the two fields lying next to each other as x
  // and y do in a POINT. Writing through it moves this corner only, so the size changes;
  // OffsetRect moves the whole rectangle.
  CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
  CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
  const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
  const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
  // The division truncates toward zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

  // The pointer refers to this object, so a function that fills an LPRECT writes straight into it,
  // and the pointer is good only as long as the object lives.
  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }

  // Zero width or height is enough, and so are swapped edges. (5, 5, 5, 5) is empty, yet
  // IsRectNull answers FALSE for it because that asks for four zeros.
  BOOL IsRectEmpty() const { return left >= right || top >= bottom; }
  BOOL IsRectNull() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
  // The right and bottom edges are outside, so of two rectangles that share an edge just one
  // claims a point on it. A rectangle with swapped edges contains no point.
  BOOL PtInRect(POINT point) const { return point.x >= left && point.x < right && point.y >= top && point.y < bottom; }

  void SetRect(int x1, int y1, int x2, int y2)
  {
    left = x1;
    top = y1;
    right = x2;
    bottom = y2;
  }
  void SetRect(POINT topLeft, POINT bottomRight) { SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y); }
  void SetRectEmpty() { SetRect(0, 0, 0, 0); }
  void CopyRect(LPCRECT lpSrcRect) { *static_cast<RECT*>(this) = *lpSrcRect; }
  BOOL EqualRect(LPCRECT lpRect) const
  {
    return left == lpRect->left && top == lpRect->top && right == lpRect->right && bottom == lpRect->bottom;
  }

  void InflateRect(int x, int y)
  {
    // Both sides move, so the width grows by 2 * x: (10, 10, 20, 20) inflated by (2, 3) becomes
    // (8, 7, 22, 23). Negative amounts shrink it and can push the edges past each other.
    left -= x;
    top -= y;
    right += x;
    bottom += y;
  }
  void InflateRect(SIZE size) { InflateRect(size.cx, size.cy); }
  void InflateRect(LPCRECT lpRect)
  {
    // The four fields of lpRect are margins for the matching sides here, not a position.
    left -= lpRect->left;
    top -= lpRect->top;
    right += lpRect->right;
    bottom += lpRect->bottom;
  }
  void InflateRect(int l, int t, int r, int b)
  {
    left -= l;
    top -= t;
    right += r;
    bottom += b;
  }
  void DeflateRect(int x, int y) { InflateRect(-x, -y); }
  void DeflateRect(SIZE size) { InflateRect(-size.cx, -size.cy); }
  void DeflateRect(LPCRECT lpRect)
  {
    left += lpRect->left;
    top += lpRect->top;
    right -= lpRect->right;
    bottom -= lpRect->bottom;
  }
  void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }

  void OffsetRect(int x, int y)
  {
    left += x;
    right += x;
    top += y;
    bottom += y;
  }
  void OffsetRect(POINT point) { OffsetRect(point.x, point.y); }
  void OffsetRect(SIZE size) { OffsetRect(size.cx, size.cy); }
  void MoveToX(int x)
  {
    // right has to move first, while left still holds the old position: with left 10, right 30 and
    // x 15 it becomes 35 and the width stays 20. With left set first, the difference would be 0
    // and the width would change.
    right += x - left;
    left = x;
  }
  void MoveToY(int y)
  {
    // Same order as in MoveToX: bottom needs the old top.
    bottom += y - top;
    top = y;
  }
  void MoveToXY(int x, int y)
  {
    MoveToX(x);
    MoveToY(y);
  }
  void NormalizeRect()
  {
    // Each axis is swapped on its own. A rectangle dragged from its lower right to its upper left
    // needs this before PtInRect or IsRectEmpty can give a useful answer.
    if (left > right) {
      LONG t = left;
      left = right;
      right = t;
    }
    if (top > bottom) {
      LONG t = top;
      top = bottom;
      bottom = t;
    }
  }

  // The overlap of the two; an empty result is all zeros and answers FALSE.
  BOOL IntersectRect(LPCRECT lpRect1, LPCRECT lpRect2)
  {
    // Built in a local, because operator&= passes this object as a source. The larger of the near
    // edges and the smaller of the far ones remain: 0..10 with 5..20 gives 5..10, while 0..10 with
    // 10..20 gives 10..10, which is empty.
    CRect r(lpRect1->left > lpRect2->left ? lpRect1->left : lpRect2->left,
            lpRect1->top > lpRect2->top ? lpRect1->top : lpRect2->top,
            lpRect1->right < lpRect2->right ? lpRect1->right : lpRect2->right,
            lpRect1->bottom < lpRect2->bottom ? lpRect1->bottom : lpRect2->bottom);
    if (r.IsRectEmpty()) {
      SetRectEmpty();
      return FALSE;
    }
    CopyRect(&r);
    return TRUE;
  }
  // The smallest rectangle holding both; empty rectangles are left out, and two empty ones give
  // all zeros and FALSE.
  BOOL UnionRect(LPCRECT lpRect1, LPCRECT lpRect2)
  {
    // Copies, so either source may be this object, as in operator|=.
    CRect a(lpRect1), b(lpRect2);
    // Without the checks for empty input, an all-zero rectangle would stretch the union to the
    // origin: (0, 0, 0, 0) with (50, 50, 60, 60) has to give the second one unchanged.
    if (a.IsRectEmpty()) {
      if (b.IsRectEmpty()) {
        SetRectEmpty();
        return FALSE;
      }
      CopyRect(&b);
      return TRUE;
    }
    if (b.IsRectEmpty()) {
      CopyRect(&a);
      return TRUE;
    }
    SetRect(a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top, a.right > b.right ? a.right : b.right,
            a.bottom > b.bottom ? a.bottom : b.bottom);
    return TRUE;
  }
  // This rectangle without lpRect2, when that is a rectangle; else a copy of lpRectSrc1.
  BOOL SubtractRect(LPCRECT lpRectSrc1, LPCRECT lpRectSrc2);

  // Compares the edges and not the area, so two empty rectangles at different places are unequal.
  bool operator==(const RECT& rect) const { return EqualRect(&rect); }
  bool operator!=(const RECT& rect) const { return !EqualRect(&rect); }
  void operator+=(POINT point) { OffsetRect(point); }
  void operator+=(SIZE size) { OffsetRect(size); }
  void operator-=(POINT point) { OffsetRect(-point.x, -point.y); }
  void operator-=(SIZE size) { OffsetRect(-size.cx, -size.cy); }
  // The BOOL of IntersectRect is dropped; a caller that cares whether anything was left asks
  // IsRectEmpty afterwards.
  void operator&=(const RECT& rect) { IntersectRect(this, &rect); }
  void operator|=(const RECT& rect) { UnionRect(this, &rect); }
  CRect operator+(POINT point) const
  {
    CRect r(*this);
    r.OffsetRect(point);
    return r;
  }
  CRect operator-(POINT point) const
  {
    CRect r(*this);
    r.OffsetRect(-point.x, -point.y);
    return r;
  }
  CRect operator+(SIZE size) const
  {
    CRect r(*this);
    r.OffsetRect(size);
    return r;
  }
  CRect operator-(SIZE size) const
  {
    CRect r(*this);
    r.OffsetRect(-size.cx, -size.cy);
    return r;
  }
  CRect operator&(const RECT& rect2) const
  {
    CRect r;
    r.IntersectRect(this, &rect2);
    return r;
  }
  CRect operator|(const RECT& rect2) const
  {
    CRect r;
    r.UnionRect(this, &rect2);
    return r;
  }
};

// Copies that leave the original alone.
inline CRect offset_copy(const RECT& rect, int x, int y)
{
  CRect r(rect);
  r.OffsetRect(x, y);
  return r;
}
inline CRect inflate_copy(const RECT& rect, int x, int y)
{
  CRect r(rect);
  r.InflateRect(x, y);
  return r;
}
