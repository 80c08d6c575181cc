// CRect geometry as one table of operations and expected rectangles.
#include <gtest/gtest.h>

#include "afx/CRect.h"

namespace {
// One table line: op builds its own input and returns the result to compare with want. It is a
// plain function pointer, so the lambdas can't capture anything.
struct Row {
  const char* name;
  CRect (*op)();
  CRect want;
};
}  // namespace

TEST(CRect, GeometryTable)
{
  const Row rows[] = {
      {"offset",
       [] {
         CRect r(0, 0, 10, 5);
         r.OffsetRect(3, -2);
         return r;
       },
       CRect(3, -2, 13, 3)},
      {"offset by size",
       [] {
         CRect r(0, 0, 10, 5);
         r.OffsetRect(CSize(1, 1));
         return r;
       },
       CRect(1, 1, 11, 6)},
      {"inflate",
       [] {
         // Both edges of an axis move outward: 10 - 2 and 20 + 2 across, 10 - 3 and 20 + 3 down,
         // so the width grows by 4 and the height by 6.
         CRect r(10, 10, 20, 20);
         r.InflateRect(2, 3);
         return r;
       },
       CRect(8, 7, 22, 23)},
      {"inflate sides",
       [] {
         // Four arguments give each side its own amount, in the order left, top, right, bottom.
         CRect r(10, 10, 20, 20);
         r.InflateRect(1, 2, 3, 4);
         return r;
       },
       CRect(9, 8, 23, 24)},
      {"deflate",
       [] {
         CRect r(10, 10, 20, 20);
         r.DeflateRect(2, 3);
         return r;
       },
       CRect(12, 13, 18, 17)},
      {"deflate by rect",
       [] {
         CRect r(10, 10, 20, 20);
         // Here the rectangle holds four margins, not a place: the edges become 10 + 1, 10 + 2, 20
         // - 3 and 20 - 4.
         CRect d(1, 2, 3, 4);
         r.DeflateRect(&d);
         return r;
       },
       CRect(11, 12, 17, 16)},
      {"intersect",
       [] {
         CRect r;
         r.IntersectRect(CRect(0, 0, 10, 10), CRect(5, 5, 15, 15));
         return r;
       },
       CRect(5, 5, 10, 10)},
      {"intersect touching is empty",
       [] {
         // The target starts non-empty to show that a failed intersection overwrites it with
         // zeros. Right edges are exclusive, so rectangles that meet at x = 5 share nothing.
         CRect r(1, 1, 2, 2);
         r.IntersectRect(CRect(0, 0, 5, 5), CRect(5, 0, 9, 5));
         return r;
       },
       CRect(0, 0, 0, 0)},
      {"union",
       [] {
         CRect r;
         r.UnionRect(CRect(0, 0, 2, 2), CRect(5, 6, 7, 8));
         return r;
       },
       CRect(0, 0, 7, 8)},
      {"union leaves out empty",
       [] {
         CRect r;
         // The first rectangle is 50 high but has no width, which makes it empty; counting it
         // would pull the union out to -50.
         r.UnionRect(CRect(-50, -50, -50, 0), CRect(5, 6, 7, 8));
         return r;
       },
       CRect(5, 6, 7, 8)},
      {"normalize",
       [] {
         // Left exceeds right and top exceeds bottom, so both pairs are swapped.
         CRect r(10, 20, 0, 5);
         r.NormalizeRect();
         return r;
       },
       CRect(0, 5, 10, 20)},
      {"subtract a covering strip",
       [] {
         CRect r;
         // The second rectangle spans the full width, -1 to 11, and reaches below the bottom, so
         // what remains is the rectangle above y = 6.
         r.SubtractRect(CRect(0, 0, 10, 10), CRect(-1, 6, 11, 12));
         return r;
       },
       CRect(0, 0, 10, 6)},
      {"subtract a hole leaves it",
       [] {
         CRect r;
         // What is left around a hole is not a rectangle, so the source comes back whole.
         r.SubtractRect(CRect(0, 0, 10, 10), CRect(2, 2, 4, 4));
         return r;
       },
       CRect(0, 0, 10, 10)},
      {"operator &", [] { return CRect(0, 0, 4, 4) & CRect(2, 2, 8, 8); }, CRect(2, 2, 4, 4)},
      {"operator |", [] { return CRect(0, 0, 4, 4) | CRect(2, 2, 8, 8); }, CRect(0, 0, 8, 8)},
      {"plus point", [] { return CRect(0, 0, 4, 4) + CPoint(1, 2); }, CRect(1, 2, 5, 6)},
      {"top left assignment",
       [] {
         CRect r(0, 0, 4, 4);
         // TopLeft and BottomRight give references to the corners inside r, so assigning to or
         // offsetting them changes r itself.
         r.TopLeft() = CPoint(1, 1);
         r.BottomRight().Offset(1, 1);
         return r;
       },
       CRect(1, 1, 5, 5)},
      {"move to",
       [] {
         CRect r(1, 2, 4, 6);
         // The move keeps the size of 3 by 4, giving 10 + 3 and 20 + 4.
         r.MoveToXY(10, 20);
         return r;
       },
       CRect(10, 20, 13, 24)},
  };
  for (const Row& row : rows) {
    CRect got = row.op();
    EXPECT_TRUE(got == row.want) << row.name << ": got " << got.left << "," << got.top << "," << got.right << ","
                                 << got.bottom;
  }
}

TEST(CRect, MeasuresAndTests)
{
  CRect r(10, 20, 40, 60);
  EXPECT_EQ(r.Width(), 30);
  EXPECT_EQ(r.Height(), 40);
  EXPECT_TRUE(r.Size() == CSize(30, 40));
  EXPECT_TRUE(r.CenterPoint() == CPoint(25, 40));
  // The left and top edges belong to the rectangle, the right and bottom edges do not.
  EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
  EXPECT_FALSE(r.PtInRect(CPoint(40, 20)));
  EXPECT_FALSE(r.PtInRect(CPoint(10, 60)));
  EXPECT_FALSE(r.IsRectEmpty());
  EXPECT_TRUE(CRect(5, 5, 5, 9).IsRectEmpty());
  // A right edge left of the left edge counts as empty too, not just equal edges.
  EXPECT_TRUE(CRect(5, 5, 4, 9).IsRectEmpty());
  EXPECT_TRUE(CRect().IsRectNull());
  CRect a, b(0, 0, 0, 0);
  // The union of two empty rectangles is empty, and that is reported as FALSE.
  EXPECT_FALSE(a.UnionRect(&b, &b));
  EXPECT_FALSE(a.IntersectRect(CRect(0, 0, 1, 1), CRect(2, 2, 3, 3)));
  r.SetRect(1, 2, 3, 4);
  EXPECT_TRUE(r == CRect(1, 2, 3, 4));
  EXPECT_TRUE(CPoint(3, 4) - CPoint(1, 1) == CSize(2, 3));
  // The packed value holds x in the low word and y in the high word. The words must be read as
  // signed, or -5 would come out as 65531.
  EXPECT_TRUE(CPoint(MAKELPARAM(-5, 7)) == CPoint(-5, 7));
}
