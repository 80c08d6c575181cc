// Regions: shapes, hit tests, combination answers, and clipping of drawing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Canvas.h"
#include "win/kernel.h"

using testutil::Canvas;

namespace {

// Checks region handles by hit tests, bounding boxes and type answers, and then by the pixels that
// clipped or region-based drawing leaves on a Canvas. Rgn owns a handle and deletes it at the end
// of its scope, so a wrapped region is not deleted by hand. CombineRgn writes into a region that
// already exists, which is why results start out as empty rectangles. The last tests turn regions
// into data blocks and back, and compare the last error after refusals. Rectangles leave out their
// right and bottom edges throughout, and many expected values rest on that.
struct Rgn {
  HRGN h;
  explicit Rgn(HRGN r) : h(r) {}
  ~Rgn() { DeleteObject(h); }
};

}  // namespace

// Both loops run the same way round, so the inner square has winding number 2: inside for WINDING,
// but an even crossing count and so outside for ALTERNATE. The closing edge from (10, 10) to (0,
// 0) retraces the link between the loops, which therefore encloses nothing.
TEST(GdiRegion, PolygonFillModesDecideTheInnerLoop)
{
  // A square loop drawn twice around the middle: the inner square is crossed twice.
  POINT pts[] = {{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 0}, {10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}};
  Rgn alt(CreatePolygonRgn(pts, 10, ALTERNATE)), wind(CreatePolygonRgn(pts, 10, WINDING));
  struct Case {
    // The chosen points include edges: x = 30 is just past the right side, and (10, 15) is the
    // first column of the inner square.
    int x, y;
    bool in_alternate, in_winding;
  } cases[] = {{5, 5, true, true}, {15, 15, false, true}, {29, 29, true, true}, {30, 15, false, false},
               {0, 0, true, true}, {10, 15, false, true}, {-1, 5, false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(PtInRegion(alt.h, c.x, c.y) != 0, c.in_alternate) << c.x << "," << c.y;
    EXPECT_EQ(PtInRegion(wind.h, c.x, c.y) != 0, c.in_winding) << c.x << "," << c.y;
  }
  RECT box;
  // With the middle filled the shape is one rectangle. The ring left by the other mode needs
  // several, which makes it complex.
  EXPECT_EQ(GetRgnBox(wind.h, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 30);
  EXPECT_EQ(GetRgnBox(alt.h, &box), COMPLEXREGION);
}

// A pixel belongs to the region when its centre does, which here means x + 0.5 + y + 0.5 < 10. (8,
// 0) gives 9 and is in, (9, 1) gives 11 and is out, and (0, 9) gives exactly 10 and is out.
TEST(GdiRegion, TriangleHitTestsFollowPixelCentres)
{
  POINT tri[] = {{0, 0}, {10, 0}, {0, 10}};
  Rgn r(CreatePolygonRgn(tri, 3, ALTERNATE));
  EXPECT_TRUE(PtInRegion(r.h, 0, 0));
  EXPECT_TRUE(PtInRegion(r.h, 8, 0));
  EXPECT_FALSE(PtInRegion(r.h, 9, 1));
  EXPECT_TRUE(PtInRegion(r.h, 0, 8));
  EXPECT_FALSE(PtInRegion(r.h, 0, 9));  // its centre lies on the hypotenuse
  EXPECT_FALSE(PtInRegion(r.h, 5, 5));
  // The first rectangle is the single pixel (3, 3), well within the triangle. The second begins at
  // (8, 8), beyond the slanted side.
  RECT inside{3, 3, 4, 4}, outside{8, 8, 12, 12};
  EXPECT_TRUE(RectInRegion(r.h, &inside));
  EXPECT_FALSE(RectInRegion(r.h, &outside));
}

TEST(GdiRegion, CombineAnswersTheResultType)
{
  // Two source rectangles, the mode, and the expected type and bounding box. Rectangles that share
  // a full edge, such as 0 to 10 and 10 to 20, must merge into a simple region. An empty result
  // has a box of zeros, and RGN_COPY ignores the second source.
  struct Case {
    RECT a, b;
    int mode;
    int type;
    RECT box;
  } cases[] = {
      {{0, 0, 10, 10}, {5, 5, 15, 15}, RGN_AND, SIMPLEREGION, {5, 5, 10, 10}},
      {{0, 0, 10, 10}, {20, 20, 30, 30}, RGN_AND, NULLREGION, {0, 0, 0, 0}},
      {{0, 0, 10, 10}, {5, 5, 15, 15}, RGN_OR, COMPLEXREGION, {0, 0, 15, 15}},
      {{0, 0, 10, 10}, {10, 0, 20, 10}, RGN_OR, SIMPLEREGION, {0, 0, 20, 10}},
      {{0, 0, 10, 10}, {0, 10, 10, 20}, RGN_OR, SIMPLEREGION, {0, 0, 10, 20}},
      {{0, 0, 10, 10}, {5, 5, 15, 15}, RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}},
      {{0, 0, 10, 10}, {0, 0, 10, 10}, RGN_XOR, NULLREGION, {0, 0, 0, 0}},
      {{0, 0, 10, 10}, {0, 0, 5, 10}, RGN_DIFF, SIMPLEREGION, {5, 0, 10, 10}},
      {{0, 0, 10, 10}, {3, 3, 6, 6}, RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}},
      {{0, 0, 10, 10}, {-5, -5, 50, 50}, RGN_DIFF, NULLREGION, {0, 0, 0, 0}},
      {{2, 3, 4, 5}, {0, 0, 0, 0}, RGN_COPY, SIMPLEREGION, {2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    Rgn a(CreateRectRgnIndirect(&c.a)), b(CreateRectRgnIndirect(&c.b)), d(CreateRectRgn(0, 0, 0, 0));
    EXPECT_EQ(CombineRgn(d.h, a.h, b.h, c.mode), c.type) << c.mode;
    RECT box;
    // The stored region must report the same type as the combine call answered.
    EXPECT_EQ(GetRgnBox(d.h, &box), c.type);
    EXPECT_TRUE(box.left == c.box.left && box.top == c.box.top && box.right == c.box.right &&
                box.bottom == c.box.bottom)
        << c.mode << ": " << box.left << "," << box.top << "," << box.right << "," << box.bottom;
  }
  Rgn a(CreateRectRgn(0, 0, 1, 1));
  // Only RGN_COPY can do without a second source, so a union with null is an error.
  EXPECT_EQ(CombineRgn(a.h, a.h, nullptr, RGN_OR), ERROR);
  // An unknown mode is refused even though the region handles are valid.
  EXPECT_EQ(CombineRgn(a.h, a.h, a.h, 99), ERROR);
}

// Cutting a hole and filling it again must give back one rectangle, not the pieces the ring was
// made of. Both the SIMPLEREGION answer and EqualRgn depend on that merging.
TEST(GdiRegion, DifferenceAndUnionCancelOutAndCompareEqual)
{
  Rgn a(CreateRectRgn(0, 0, 10, 10)), hole(CreateRectRgn(3, 3, 6, 6)), ring(CreateRectRgn(0, 0, 0, 0)),
      back(CreateRectRgn(0, 0, 0, 0));
  CombineRgn(ring.h, a.h, hole.h, RGN_DIFF);
  EXPECT_FALSE(PtInRegion(ring.h, 4, 4));
  EXPECT_TRUE(PtInRegion(ring.h, 2, 4));
  EXPECT_EQ(CombineRgn(back.h, ring.h, hole.h, RGN_OR), SIMPLEREGION);
  EXPECT_TRUE(EqualRgn(back.h, a.h));
  EXPECT_FALSE(EqualRgn(ring.h, a.h));
  // Moves the square to columns 5 to 14 and rows -5 to 4, so (14, 4) is its last pixel and row 5
  // lies outside.
  EXPECT_EQ(OffsetRgn(back.h, 5, -5), SIMPLEREGION);
  EXPECT_TRUE(PtInRegion(back.h, 14, 4));
  EXPECT_FALSE(PtInRegion(back.h, 14, 5));
  // SetRectRgn replaces the contents of an existing region, and the handle stays the same.
  SetRectRgn(back.h, 1, 1, 2, 2);
  EXPECT_TRUE(PtInRegion(back.h, 1, 1));
  EXPECT_FALSE(PtInRegion(back.h, 2, 1));
}

TEST(GdiRegion, RegionDataRoundTripsThroughExtCreateRegion)
{
  Rgn a(CreateEllipticRgn(0, 0, 20, 12));
  // A null buffer asks only for the number of bytes needed.
  DWORD size = GetRegionData(a.h, 0, nullptr);
  ASSERT_GT(size, sizeof(RGNDATAHEADER));
  std::vector<BYTE> buf(size);
  auto* data = reinterpret_cast<RGNDATA*>(buf.data());
  // One byte too few makes the call fail with 0 instead of writing part of the data.
  EXPECT_EQ(GetRegionData(a.h, size - 1, data), 0u);
  ASSERT_EQ(GetRegionData(a.h, size, data), size);
  Rgn b(ExtCreateRegion(nullptr, size, data));
  EXPECT_TRUE(EqualRgn(a.h, b.h));
  // This spoils the buffer, so it has to come after the good copy has been made from it.
  data->rdh.nCount += 1000;  // a count beyond the buffer is refused
  EXPECT_EQ(ExtCreateRegion(nullptr, size, data), nullptr);
  // Ellipse: symmetric, corners out, centre in.
  EXPECT_TRUE(PtInRegion(a.h, 10, 6));
  EXPECT_FALSE(PtInRegion(a.h, 0, 0));
  // On a 20 by 12 box, half a turn maps (x, y) to (19 - x, 11 - y), and both pixels must give the
  // same answer.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x)
      EXPECT_EQ(PtInRegion(a.h, x, y), PtInRegion(a.h, 19 - x, 11 - y)) << x << "," << y;
}

TEST(GdiRegion, DrawingStaysInsideTheClipRegion)
{
  Canvas c(20, 20);
  Rgn clip(CreateRectRgn(5, 5, 10, 10)), extra(CreateRectRgn(12, 0, 14, 20));
  // The destination may also be a source. The two rectangles have a gap between columns 10 and 12,
  // so the union is complex.
  CombineRgn(clip.h, clip.h, extra.h, RGN_OR);
  EXPECT_EQ(SelectClipRgn(c.dc, clip.h), COMPLEXREGION);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RECT all{0, 0, 20, 20};
  FillRect(c.dc, &all, black);
  // The square gives 5 × 5 = 25 pixels and the strip 2 × 20 = 40.
  EXPECT_EQ(c.count_not(RGB(255, 255, 255)), 25 + 40);
  EXPECT_EQ(c.at(7, 7), RGB(0, 0, 0));
  EXPECT_EQ(c.at(4, 7), RGB(255, 255, 255));
  RECT box;
  EXPECT_EQ(GetClipBox(c.dc, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.right, 14);
  // The clip region is in device coordinates: a moved origin moves drawing, not the clip.
  c.clear(RGB(255, 255, 255));
  SetViewportOrgEx(c.dc, 3, 0, nullptr);
  EXPECT_EQ(GetClipBox(c.dc, &box), COMPLEXREGION);
  // The box is reported in logical units: device column 5 minus the viewport origin 3 is 2.
  EXPECT_EQ(box.left, 2);  // logical
  RECT r{0, 0, 4, 20};
  FillRect(c.dc, &r, black);  // device 3..7
  // The fill covers device columns 3 to 6. Only columns 5 and 6 lie in the clip, over its five
  // rows, which makes 10 pixels.
  EXPECT_EQ(c.count_not(RGB(255, 255, 255)), 2 * 5);
  SetViewportOrgEx(c.dc, 0, 0, nullptr);
  // A null region removes the clipping, and the box is the whole canvas again.
  SelectClipRgn(c.dc, nullptr);
  EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 20);
}

TEST(GdiRegion, ClipRectanglesNarrowAndExclude)
{
  Canvas c(10, 10);
  EXPECT_EQ(IntersectClipRect(c.dc, 2, 2, 8, 8), SIMPLEREGION);
  EXPECT_EQ(ExcludeClipRect(c.dc, 4, 4, 6, 6), COMPLEXREGION);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RECT all{0, 0, 10, 10};
  FillRect(c.dc, &all, black);
  // The 6 by 6 area has 36 pixels, and the excluded middle takes away 2 × 2.
  EXPECT_EQ(c.count_not(RGB(255, 255, 255)), 36 - 4);
  EXPECT_EQ(c.at(5, 5), RGB(255, 255, 255));
  // Saves the clip with its hole, because the next intersection leaves nothing to draw on and
  // could not be undone by further narrowing.
  int saved = SaveDC(c.dc);
  EXPECT_EQ(IntersectClipRect(c.dc, 20, 20, 30, 30), NULLREGION);
  RestoreDC(c.dc, saved);
  RECT box;
  EXPECT_EQ(GetClipBox(c.dc, &box), COMPLEXREGION);
}

TEST(GdiRegion, FillAndFrameRegionsPaintTheirPixels)
{
  Canvas c(12, 12);
  Rgn r(CreateRectRgn(2, 2, 10, 10));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // The frame is 2 wide along the vertical sides and 1 high along the horizontal ones, so columns
  // 2 and 3 turn red but only row 2 at the top.
  ASSERT_TRUE(FrameRgn(c.dc, r.h, red, 2, 1));
  EXPECT_EQ(c.at(2, 5), RGB(255, 0, 0));
  EXPECT_EQ(c.at(3, 5), RGB(255, 0, 0));
  EXPECT_EQ(c.at(4, 5), RGB(255, 255, 255));
  EXPECT_EQ(c.at(5, 2), RGB(255, 0, 0));
  EXPECT_EQ(c.at(5, 3), RGB(255, 255, 255));
  ASSERT_TRUE(FillRgn(c.dc, r.h, red));
  // The region is 8 by 8, and the fill covers the frame drawn before in the same colour.
  EXPECT_EQ(c.count_not(RGB(255, 255, 255)), 64);
  DeleteObject(red);
}

namespace {

// A region data block: header and rectangles, laid out as ExtCreateRegion reads it.
std::vector<BYTE> region_data(std::vector<RECT> rects, DWORD header_size = sizeof(RGNDATAHEADER),
                              DWORD type = RDH_RECTANGLES)
{
  // The vector starts zeroed, and the rectangles follow at header_size. That size must be at least
  // sizeof(RGNDATAHEADER), since the whole header is copied in below.
  std::vector<BYTE> bytes(header_size + rects.size() * sizeof(RECT));
  // The bounding rectangle is left at zero, so the cases also show that ExtCreateRegion makes its
  // regions without a filled-in one.
  RGNDATAHEADER header{header_size, type, DWORD(rects.size()), DWORD(rects.size() * sizeof(RECT)), {}};
  std::memcpy(bytes.data(), &header, sizeof header);
  if (!rects.empty())
    std::memcpy(bytes.data() + header_size, rects.data(), rects.size() * sizeof(RECT));
  return bytes;
}

}  // namespace

// Each case passes a block and a size, then checks either the type of the region made or the last
// error. The table's refusals leave the last error alone, whereas a null block sets it.
TEST(GdiRegion, ExtCreateRegionMakesEmptyRegionsAndRefusesBadDataAsWindowsDoes)
{
  struct Case {
    const char* what;
    std::vector<BYTE> data;
    DWORD size;  // 0: the data's own size
    bool made;
    int type;     // of the region made
    DWORD error;  // the last error after a refusal (0xDEAD: left as it was)
  };
  // Kept by name because one case uses it whole and another needs its length minus one, which cuts
  // into the last rectangle.
  const std::vector<BYTE> one = region_data({{1, 2, 5, 6}});
  Case cases[] = {
      {"no rectangles is an empty region", region_data({}), 0, true, NULLREGION, 0},
      {"one rectangle is simple", one, 0, true, SIMPLEREGION, 0},
      {"two apart are complex", region_data({{0, 0, 2, 2}, {5, 5, 8, 8}}), 0, true, COMPLEXREGION, 0},
      {"a size short of the rectangles is refused", one, DWORD(one.size() - 1), false, 0, 0xDEAD},
      {"a header of another type is refused", region_data({{1, 2, 5, 6}}, sizeof(RGNDATAHEADER), 2), 0, false, 0,
       0xDEAD},
      {"a header larger than the data is refused", region_data({}, sizeof(RGNDATAHEADER)), 8, false, 0, 0xDEAD},
  };
  for (auto& c : cases) {
    // A marker value: if it is still there after a refusal, the call did not touch the last error.
    SetLastError(0xDEAD);
    DWORD size = c.size ? c.size : DWORD(c.data.size());
    HRGN made = ExtCreateRegion(nullptr, size, reinterpret_cast<const RGNDATA*>(c.data.data()));
    EXPECT_EQ(made != nullptr, c.made) << c.what;
    if (made) {
      RECT box;
      EXPECT_EQ(GetRgnBox(made, &box), c.type) << c.what;
      DeleteObject(made);
    } else {
      EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
  }
  SetLastError(0);
  // A null block is the refusal that does report an error, so the last error is cleared first.
  EXPECT_EQ(ExtCreateRegion(nullptr, 64, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(GdiRegion, GetRegionDataAnswersItsSizeAndSaysWhyItFails)
{
  Rgn region(CreateRectRgn(0, 0, 4, 4));
  DWORD need = GetRegionData(region.h, 0, nullptr);
  // One rectangle needs a 32-byte header and 16 bytes of coordinates, 48 in all.
  ASSERT_EQ(need, sizeof(RGNDATAHEADER) + sizeof(RECT));
  std::vector<BYTE> buffer(need + 16);
  // The buffer has 16 bytes to spare, but the answer is the size of the data and not of the
  // buffer.
  EXPECT_EQ(GetRegionData(region.h, DWORD(buffer.size()), reinterpret_cast<RGNDATA*>(buffer.data())), need);
  SetLastError(0);
  EXPECT_EQ(GetRegionData(region.h, need - 1, reinterpret_cast<RGNDATA*>(buffer.data())), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  HRGN gone = CreateRectRgn(0, 0, 1, 1);
  // Deleting the region leaves a dead handle. The failed query answers 0 like the short buffer
  // does, and only the last error tells the two apart.
  DeleteObject(gone);
  SetLastError(0);
  EXPECT_EQ(GetRegionData(gone, 0, nullptr), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  // What it gives back makes the same region again.
  HRGN again = ExtCreateRegion(nullptr, need, reinterpret_cast<const RGNDATA*>(buffer.data()));
  EXPECT_TRUE(EqualRgn(again, region.h));
  DeleteObject(again);
}
