// Device contexts, objects, pens, brushes and shapes.
#include <gtest/gtest.h>

#include <cstring>

#include "Canvas.h"
#include "plat/gdi_surface.h"

using testutil::Canvas;

// Drives device contexts through the GDI calls and checks handles, return values and pixels read
// back from the target bitmap. The tests are independent and each builds its own contexts. Where
// one draws, it selects objects into a context, calls a shape or fill function, then reads pixels
// through Canvas or, for a surface, straight from the bitmap memory. A selected object belongs to
// its context until another of its kind replaces it, so most tests put a stock or earlier object
// back before deleting their own. The later tests turn to bitmaps: accepted depths, row widths,
// raw bits and which context may hold one.
TEST(GdiDc, SelectObjectAnswersThePreviousObjectOfEachKind)
{
  Canvas c(4, 4);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
  // SelectObject works per kind: a pen replaces only the pen, so this answers the old pen and the
  // next call answers the old brush.
  HGDIOBJ old_pen = SelectObject(c.dc, pen);
  EXPECT_EQ(old_pen, GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(c.dc, brush), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), pen);
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BITMAP), c.bitmap);
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
  // Putting the old pen back answers the one it replaces and frees that pen for deletion below.
  EXPECT_EQ(SelectObject(c.dc, old_pen), pen);
  EXPECT_EQ(GetObjectType(c.dc), DWORD(OBJ_MEMDC));
  EXPECT_EQ(GetObjectType(brush), DWORD(OBJ_BRUSH));
  LOGBRUSH lb;
  EXPECT_EQ(GetObject(brush, sizeof lb, &lb), int(sizeof lb));
  EXPECT_EQ(lb.lbColor, RGB(4, 5, 6));
  EXPECT_EQ(SelectObject(c.dc, nullptr), nullptr);
  EXPECT_TRUE(DeleteObject(pen));
  // The handle died with the first delete, so a second one must fail. Nothing is created in
  // between that could reuse the handle.
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));  // stock objects survive
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), DWORD(OBJ_BRUSH));
  // The brush is still selected here; the stock brush takes its place so that the delete that
  // follows acts on an unselected object.
  SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);
}

// DeleteObject answers success for a bitmap that is still selected, yet its pixels must stay
// usable until the context lets it go.
TEST(GdiDc, ABitmapDeletedWhileSelectedStaysDrawable)
{
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateCompatibleBitmap(nullptr, 3, 3);
  HGDIOBJ old = SelectObject(dc, bm);
  EXPECT_TRUE(DeleteObject(bm));
  // SetPixel answers the colour it really stored, which at 32 bits per pixel is the colour asked
  // for.
  EXPECT_EQ(SetPixel(dc, 1, 1, RGB(9, 9, 9)), RGB(9, 9, 9));
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(9, 9, 9));
  SelectObject(dc, old);
  DeleteDC(dc);
}

// A new memory DC holds a one-bit stock bitmap, so a bitmap compatible with it has one bit per
// pixel. A null DC stands for the screen and gives 32.
TEST(GdiDc, CompatibleBitmapsOfAFreshMemoryDcAreMonochrome)
{
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP mono = CreateCompatibleBitmap(dc, 8, 2), colour = CreateCompatibleBitmap(nullptr, 8, 2);
  BITMAP bm;
  ASSERT_EQ(GetObject(mono, sizeof bm, &bm), int(sizeof bm));
  EXPECT_EQ(bm.bmBitsPixel, 1);
  // Eight one-bit pixels need one byte, and rows are padded to 16-bit words, hence 2.
  EXPECT_EQ(bm.bmWidthBytes, 2);
  ASSERT_EQ(GetObject(colour, sizeof bm, &bm), int(sizeof bm));
  EXPECT_EQ(bm.bmBitsPixel, 32);
  EXPECT_EQ(bm.bmWidth, 8);
  EXPECT_EQ(bm.bmHeight, 2);
  DeleteObject(mono);
  DeleteObject(colour);
  DeleteDC(dc);
}

// The canvas is a single pixel, so 1280 by 720 can only come from the screen settings and not from
// the selected bitmap.
TEST(GdiDc, DeviceCapsComeFromTheScreenSetting)
{
  Canvas c(1, 1);
  EXPECT_EQ(GetDeviceCaps(c.dc, HORZRES), 1280);  // VRAK_SCREEN of this test
  EXPECT_EQ(GetDeviceCaps(c.dc, VERTRES), 720);
  EXPECT_EQ(GetDeviceCaps(c.dc, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(c.dc, BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(c.dc, RASTERCAPS) & RC_PALETTE, 0);
}

// The first save captures text colour 1 and viewport origin 1. What changes afterwards, namely
// pen, text colour and window origin, must be undone by the restore.
TEST(GdiDc, SaveAndRestoreBringBackColoursOriginsAndObjects)
{
  Canvas c(4, 4);
  SetTextColor(c.dc, RGB(1, 1, 1));
  SetViewportOrgEx(c.dc, 1, 1, nullptr);
  int first = SaveDC(c.dc);
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  SelectObject(c.dc, pen);
  SetTextColor(c.dc, RGB(2, 2, 2));
  SetWindowOrgEx(c.dc, 5, 5, nullptr);
  // Levels count upwards by one, so the second save is one above the first.
  EXPECT_EQ(SaveDC(c.dc), first + 1);
  // Going back to the first level also discards the level above it. That leaves the stack empty,
  // which is why the relative restore with -1 fails further down.
  EXPECT_TRUE(RestoreDC(c.dc, first));
  EXPECT_EQ(GetTextColor(c.dc), RGB(1, 1, 1));
  POINT p;
  GetWindowOrgEx(c.dc, &p);
  EXPECT_EQ(p.x, 0);
  GetViewportOrgEx(c.dc, &p);
  EXPECT_EQ(p.x, 1);
  // The restore reselects the pen of the saved state, which also takes the new pen out of the
  // context before it is deleted.
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_FALSE(RestoreDC(c.dc, -1));
  DeleteObject(pen);
}

// A device coordinate is the logical one minus the window origin plus the viewport origin. For
// logical (0, 0), x is 0 - 1 + 4 = 3 and y is 0 - 0 + 2 = 2.
TEST(GdiDc, OriginsMoveDrawing)
{
  Canvas c(10, 10);
  SetViewportOrgEx(c.dc, 4, 0, nullptr);
  SetWindowOrgEx(c.dc, 1, 0, nullptr);
  OffsetViewportOrgEx(c.dc, 0, 2, nullptr);
  SetPixel(c.dc, 0, 0, RGB(1, 2, 3));  // device (3, 2)
  EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(1, 2, 3));
  // With both origins back at zero, logical and device coordinates agree, so (3, 2) names the
  // pixel that was drawn.
  SetViewportOrgEx(c.dc, 0, 0, nullptr);
  SetWindowOrgEx(c.dc, 0, 0, nullptr);
  EXPECT_EQ(c.at(3, 2), RGB(1, 2, 3));
  // Column 10 is one past the last column of a canvas 10 wide, and reading outside the bitmap
  // answers CLR_INVALID.
  EXPECT_EQ(GetPixel(c.dc, 10, 0), CLR_INVALID);
}

TEST(GdiDc, ARectangleWithAPenOutlinesItsBoxAndANullPenShrinksIt)
{
  Canvas c(10, 10);
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  SelectObject(c.dc, red);
  SelectObject(c.dc, blue);
  // Right and bottom are exclusive: the box covers columns 1 to 5 and rows 1 to 4, so (5, 4) is
  // its last outline pixel and column 6 stays white.
  Rectangle(c.dc, 1, 1, 6, 5);
  EXPECT_EQ(c.at(1, 1), RGB(255, 0, 0));
  EXPECT_EQ(c.at(5, 4), RGB(255, 0, 0));
  EXPECT_EQ(c.at(6, 4), RGB(255, 255, 255));
  EXPECT_EQ(c.at(2, 2), RGB(0, 0, 255));
  EXPECT_EQ(c.at(4, 3), RGB(0, 0, 255));
  c.clear(RGB(255, 255, 255));
  SelectObject(c.dc, GetStockObject(NULL_PEN));
  Rectangle(c.dc, 1, 1, 6, 5);
  // Without an outline the box also loses its last column and row, so 5 by 4 becomes 4 by 3, which
  // is 12 filled pixels.
  EXPECT_EQ(c.count_not(RGB(255, 255, 255)), 4 * 3);
  EXPECT_EQ(c.at(1, 1), RGB(0, 0, 255));
  c.clear(RGB(255, 255, 255));
  SelectObject(c.dc, GetStockObject(NULL_BRUSH));
  SelectObject(c.dc, red);
  // The null brush leaves the middle white. The outline touches the left edge halfway down and
  // misses the corner of its bounding box.
  Ellipse(c.dc, 0, 0, 10, 10);
  EXPECT_EQ(c.at(5, 5), RGB(255, 255, 255));
  EXPECT_EQ(c.at(0, 5), RGB(255, 0, 0));
  EXPECT_EQ(c.at(0, 0), RGB(255, 255, 255));
  SelectObject(c.dc, GetStockObject(BLACK_PEN));
  SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
  DeleteObject(blue);
}

// A line to x = 5 paints columns 0 to 4 but still moves the current position to 5, so a following
// LineTo starts on the pixel left out.
TEST(GdiDc, LinesLeaveOutTheirEndPointAndDotsAlternate)
{
  Canvas c(30, 3);
  MoveToEx(c.dc, 0, 0, nullptr);
  LineTo(c.dc, 5, 0);
  EXPECT_EQ(c.at(4, 0), RGB(0, 0, 0));
  EXPECT_EQ(c.at(5, 0), RGB(255, 255, 255));
  POINT cur;
  GetCurrentPositionEx(c.dc, &cur);
  EXPECT_EQ(cur.x, 5);
  HPEN dot = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  SelectObject(c.dc, dot);
  // Transparent mode leaves the gaps of a dotted line untouched; opaque mode would paint them in
  // the background colour.
  SetBkMode(c.dc, TRANSPARENT);
  MoveToEx(c.dc, 0, 2, nullptr);
  LineTo(c.dc, 12, 2);
  // Three pixels on and three off repeat every six columns. Twelve columns hold two full periods,
  // and the end point at 12 is not drawn.
  const char* want = "***   ***   ";
  for (int x = 0; x < 12; ++x)
    EXPECT_EQ(c.at(x, 2) == RGB(0, 0, 0), want[x] == '*') << x;
  SelectObject(c.dc, GetStockObject(BLACK_PEN));
  DeleteObject(dot);
}

// XOR with white flips each colour bit: 10 becomes 245, and a second pass turns 245 back into 10.
// The second Polyline flips the same pixels as often as the first, even where the wide segments
// overlap at (8, 8).
TEST(GdiDc, XorPenDrawsTwiceToNothing)
{
  Canvas c(10, 10, RGB(10, 20, 30));
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(255, 255, 255));
  SelectObject(c.dc, pen);
  SetROP2(c.dc, R2_XORPEN);
  POINT pts[] = {{1, 1}, {8, 8}, {1, 8}};
  Polyline(c.dc, pts, 3);
  // Proves that the first pass drew something; otherwise the zero count below would also hold for
  // a Polyline that does nothing.
  EXPECT_GT(c.count_not(RGB(10, 20, 30)), 10);
  Polyline(c.dc, pts, 3);
  EXPECT_EQ(c.count_not(RGB(10, 20, 30)), 0);
  SelectObject(c.dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

TEST(GdiDc, PatternAndHatchBrushesTileFromTheBrushOrigin)
{
  HBITMAP pat = CreateCompatibleBitmap(nullptr, 2, 1);
  HDC pdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(pdc, pat);
  SetPixel(pdc, 0, 0, RGB(1, 1, 1));
  SetPixel(pdc, 1, 0, RGB(2, 2, 2));
  // The pattern bitmap leaves its context before a brush is made from it.
  SelectObject(pdc, old);
  DeleteDC(pdc);
  HBRUSH brush = CreatePatternBrush(pat);
  DeleteObject(pat);  // the brush keeps its own copy
  Canvas c(4, 1);
  RECT r{0, 0, 4, 1};
  FillRect(c.dc, &r, brush);
  EXPECT_EQ(c.at(0, 0), RGB(1, 1, 1));
  // The pattern is two pixels wide, so column 3 shows pattern column 3 mod 2 = 1.
  EXPECT_EQ(c.at(3, 0), RGB(2, 2, 2));
  SetBrushOrgEx(c.dc, 1, 0, nullptr);
  FillRect(c.dc, &r, brush);
  // With the origin at 1, column 0 lies at -1 in the pattern, which must wrap round to pattern
  // column 1.
  EXPECT_EQ(c.at(0, 0), RGB(2, 2, 2));
  DeleteObject(brush);

  HBRUSH hatch = CreateHatchBrush(HS_VERTICAL, RGB(255, 0, 0));
  Canvas h(8, 2, RGB(0, 255, 0));
  SetBkMode(h.dc, TRANSPARENT);
  RECT hr{0, 0, 8, 2};
  FillRect(h.dc, &hr, hatch);
  // The vertical hatch has one line in eight columns, and two rows make two pixels. Transparent
  // mode keeps the green elsewhere.
  EXPECT_EQ(h.count_not(RGB(0, 255, 0)), 2);
  SetBkMode(h.dc, OPAQUE);
  SetBkColor(h.dc, RGB(0, 0, 255));
  FillRect(h.dc, &hr, hatch);
  // Column 0 is a gap in the hatch, so in opaque mode it takes the background colour.
  EXPECT_EQ(h.at(0, 0), RGB(0, 0, 255));
  DeleteObject(hatch);
}

TEST(GdiDc, FrameInvertAndSystemColourBrushes)
{
  Canvas c(6, 6);
  RECT r{1, 1, 5, 5};
  FrameRect(c.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // The rectangle covers 4 by 4 pixels, and a one-pixel frame leaves the inner 2 by 2 alone: 16 -
  // 4 = 12.
  EXPECT_EQ(c.count_not(RGB(255, 255, 255)), 12);
  // Inverting swaps the two colours inside the rectangle: the black frame turns white and the
  // white middle black.
  InvertRect(c.dc, &r);
  EXPECT_EQ(c.at(1, 1), RGB(255, 255, 255));
  EXPECT_EQ(c.at(2, 2), RGB(0, 0, 0));
  FillRect(c.dc, &r, reinterpret_cast<HBRUSH>(intptr_t(15 + 1)));  // COLOR_BTNFACE + 1
  EXPECT_EQ(c.at(2, 2), plat::system_colour(15));
  RECT e{0, 0, 6, 6};
  // An etched edge is two pixels thick, so the top edge fills row 0 with one system colour and row
  // 1 with another.
  DrawEdge(c.dc, &e, EDGE_ETCHED, BF_TOP);
  EXPECT_EQ(c.at(3, 0), plat::system_colour(16));
  EXPECT_EQ(c.at(3, 1), plat::system_colour(20));
}

// The region is given relative to the DC origin. With origin (10, 2) and a 5 by 5 region, the
// oversized fill may reach only surface columns 10 to 14 and rows 2 to 6.
TEST(GdiDc, SurfaceDcDrawsAtItsOriginInsideItsVisibleRegion)
{
  HBITMAP surface = plat::create_surface_bitmap(20, 10);
  HRGN visible = CreateRectRgn(0, 0, 5, 5);  // device coordinates of the child
  HDC dc = plat::create_surface_dc(surface, POINT{10, 2}, visible);
  ASSERT_NE(dc, nullptr);
  RECT all{-100, -100, 100, 100};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  plat::BitmapPixels px;
  ASSERT_TRUE(plat::bitmap_pixels(surface, &px));
  // Reads the surface memory directly, in surface coordinates, so the DC's origin and clipping
  // play no part. The mask drops the top byte and keeps the three colour bytes.
  auto at = [&](int x, int y) { return reinterpret_cast<uint32_t*>(px.bits + y * px.pitch)[x] & 0xFFFFFF; };
  EXPECT_EQ(at(10, 2), 0xFFFFFFu);
  EXPECT_EQ(at(14, 6), 0xFFFFFFu);
  EXPECT_EQ(at(15, 6), 0u);
  EXPECT_EQ(at(9, 2), 0u);
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  // The clip box comes back in the DC's own coordinates, so the right edge is 5 and not 15.
  EXPECT_EQ(box.right, 5);
  // A null region lifts the restriction, and with the origin at zero the box grows to the full
  // surface width of 20.
  ASSERT_TRUE(plat::set_surface_dc_visible(dc, POINT{0, 0}, nullptr));
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 20);
  plat::set_dc_window(dc, reinterpret_cast<HWND>(intptr_t(0x1234)));
  EXPECT_EQ(plat::dc_window(dc), reinterpret_cast<HWND>(intptr_t(0x1234)));
  // The context goes first, so neither the region nor the surface is deleted while the DC still
  // exists.
  DeleteDC(dc);
  DeleteObject(visible);
  DeleteObject(surface);
}

// A requested depth is raised to the next of 1, 4, 8, 16, 24 and 32, with 0 taken as 1 and 33
// refused. The row is then rounded up to 16-bit words: five pixels at 4 bits are 20 bits, so 4
// bytes, and at 24 bits 15 bytes, so 16.
TEST(GdiDc, BitmapDepthsRoundUpAndReportTheirOwnRowWidth)
{
  struct Case {
    UINT asked;
    int depth;         // 0: refused
    LONG width_bytes;  // for a 5-pixel-wide bitmap, rows word aligned
  } cases[] = {{0, 1, 2},    {1, 1, 2},    {2, 4, 4},    {4, 4, 4},    {5, 8, 6},    {8, 8, 6}, {9, 16, 10},
               {16, 16, 10}, {17, 24, 16}, {24, 24, 16}, {25, 32, 20}, {32, 32, 20}, {33, 0, 0}};
  for (const auto& c : cases) {
    HBITMAP b = CreateBitmap(5, 3, 1, c.asked, nullptr);
    EXPECT_EQ(b != nullptr, c.depth != 0) << c.asked;
    // A refused depth gives no bitmap, so there is nothing to query or delete.
    if (!b)
      continue;
    BITMAP info{};
    ASSERT_EQ(GetObject(b, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmBitsPixel, c.depth) << c.asked;
    EXPECT_EQ(info.bmWidthBytes, c.width_bytes) << c.asked;
    DeleteObject(b);
  }
}

TEST(GdiDc, TwentyFourBitBitsGoInAndComeOutAsTriples)
{
  // Three pixels of three bytes, and a byte that word-aligns the row.
  const BYTE rows[2][10] = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 0}, {11, 12, 13, 14, 15, 16, 17, 18, 19, 0}};
  HBITMAP b = CreateBitmap(3, 2, 1, 24, rows);
  ASSERT_NE(b, nullptr);
  BYTE back[20] = {};
  EXPECT_EQ(GetBitmapBits(b, sizeof back, back), 20);
  // The comparison includes the padding byte at the end of each row, so that byte has to survive
  // the trip too.
  EXPECT_EQ(0, std::memcmp(back, rows, sizeof back));
  // A partial write keeps the rest of the row.
  const BYTE first[3] = {0xAA, 0xBB, 0xCC};
  // Three bytes replace exactly the first pixel. Byte 3 starts the second pixel and must still
  // hold 4.
  EXPECT_EQ(SetBitmapBits(b, sizeof first, first), 3);
  EXPECT_EQ(GetBitmapBits(b, sizeof back, back), 20);
  EXPECT_EQ(back[0], 0xAA);
  EXPECT_EQ(back[3], 4);
  DeleteObject(b);
}

// A memory DC takes one-bit bitmaps and those of the screen's depth. A DIB section is accepted
// even at 24 bits, while a plain 24-bit bitmap is refused.
TEST(GdiDc, OnlyBitmapsThatFitTheDcCanBeSelected)
{
  struct Case {
    const char* what;
    HBITMAP bitmap;
    bool fits;
  };
  BITMAPINFO dib{};
  dib.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  Case cases[] = {
      {"monochrome", CreateBitmap(4, 4, 1, 1, nullptr), true},
      {"the screen's depth", CreateBitmap(4, 4, 1, 32, nullptr), true},
      {"compatible with the screen", CreateCompatibleBitmap(nullptr, 4, 4), true},
      {"a DIB section of another depth", CreateDIBSection(nullptr, &dib, DIB_RGB_COLORS, &bits, nullptr, 0), true},
      {"24 bits", CreateBitmap(4, 4, 1, 24, nullptr), false},
      {"8 bits", CreateBitmap(4, 4, 1, 8, nullptr), false},
      {"16 bits", CreateBitmap(4, 4, 1, 16, nullptr), false},
  };
  for (auto& c : cases) {
    ASSERT_NE(c.bitmap, nullptr) << c.what;
    // A new DC for each case keeps an earlier selection from influencing the answer.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, c.bitmap);
    EXPECT_EQ(old != nullptr, c.fits) << c.what;
    if (old)
      SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(c.bitmap);
  }
}

TEST(GdiDc, ABitmapIsInOneDcAtATime)
{
  HBITMAP b = CreateCompatibleBitmap(nullptr, 4, 4);
  HDC first = CreateCompatibleDC(nullptr), second = CreateCompatibleDC(nullptr);
  HGDIOBJ first_old = SelectObject(first, b);
  ASSERT_NE(first_old, nullptr);
  EXPECT_EQ(SelectObject(second, b), nullptr);
  EXPECT_EQ(SelectObject(first, b), b);  // again into its own DC is fine
  // Once the first DC lets it go, the second may take it; the stock bitmap is everywhere.
  EXPECT_EQ(SelectObject(first, first_old), b);
  HGDIOBJ second_old = SelectObject(second, b);
  // Both contexts started with the same stock bitmap, so the second now hands back the same handle
  // as the first did.
  EXPECT_EQ(second_old, first_old);
  EXPECT_NE(SelectObject(first, second_old), nullptr);
  // The stock bitmap is exempt from the one-DC rule: the first DC holds it already, and the second
  // takes it too, which releases b.
  SelectObject(second, second_old);
  DeleteDC(first);
  DeleteDC(second);
  // A DC that is gone holds nothing.
  HDC third = CreateCompatibleDC(nullptr), fourth = CreateCompatibleDC(nullptr);
  SelectObject(third, b);
  // The bitmap is still selected in the third DC. Deleting the DC has to end that hold, or the
  // fourth could not take the bitmap.
  DeleteDC(third);
  HGDIOBJ fourth_old = SelectObject(fourth, b);
  EXPECT_NE(fourth_old, nullptr);
  SelectObject(fourth, fourth_old);
  DeleteDC(fourth);
  DeleteObject(b);
}
