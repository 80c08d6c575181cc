// The drawing helpers: gradient bands and their pixels, the off-screen context that copies its
// rectangle once at the end, and the skinned splitter's layout, bars from the skin's bitmaps,
// borders and dragged bars.
#include <gtest/gtest.h>

#include <string>

#include "afx/afxwin.h"
#include "plat/display_test.h"
#include "platform/user/PrivateRuntimeDir.h"
#include "widgets/CGradientPainter.h"
#include "widgets/COffscreenDC.h"
#include "widgets/CSkinSplitter.h"
#include "win/skinpp.h"

static testutil::PrivateRuntimeDir g_runtime_dir;

namespace dt = plat::display_test;

namespace {

// Each round empties the message queue and then sleeps a millisecond, so messages that arrive
// shortly afterwards are handled in a later round.
void pump(int rounds = 5)
{
  for (int i = 0; i < rounds; ++i) {
    MSG msg;
    while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    ::Sleep(1);
  }
}

// A memory context over a white 32-bit bitmap of the given size.
class Canvas {
public:
  Canvas(int cx, int cy)
  {
    m_dc.CreateCompatibleDC(nullptr);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = cx;
    // A negative height makes row 0 the top row.
    bmi.bmiHeader.biHeight = -cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    m_bitmap.Attach(::CreateDIBSection(m_dc.m_hDC, &bmi, DIB_RGB_COLORS, &bits, NULL, 0));
    // The previous bitmap is kept so that the destructor can select it back. GDI does not delete a
    // bitmap that is still selected, and m_bitmap is destroyed before m_dc.
    m_old = ::SelectObject(m_dc.m_hDC, m_bitmap.m_hObject);
    m_dc.FillSolidRect(0, 0, cx, cy, RGB(255, 255, 255));
  }
  ~Canvas() { ::SelectObject(m_dc.m_hDC, m_old); }
  CDC* dc() { return &m_dc; }
  COLORREF at(int x, int y) { return m_dc.GetPixel(x, y); }

private:
  CDC m_dc;
  CBitmap m_bitmap;
  HGDIOBJ m_old = NULL;
};

// From C to F red rises by 60, green stays and blue falls by 30, so red sets the number of bands.
const COLORREF C = RGB(40, 80, 120), F = RGB(100, 80, 90);

TEST(GradientPainter, EqualPegsMakeOneBandAndARampAsManyBandsAsItsLargestChannelStep)
{
  CGradientPainter painter;
  painter.SetPegs(3, C, C, F);
  // Three pegs leave two stretches between them, each with half of the extent.
  ASSERT_EQ(painter.m_arrShares.size(), 2u);
  EXPECT_DOUBLE_EQ(painter.m_arrShares[0], 50.0);
  CGradientPainter::BandList bands;
  // An end of -1 means the whole extent, and INT_MAX puts no limit on the number of bands.
  painter.MakeBands(bands, 0, 120, 0, -1, INT_MAX);
  // Rows 0-59: one band of C; rows 60-119: 60 bands (the red step of 60 fits the 60 rows).
  ASSERT_EQ(bands.size(), 61u);
  EXPECT_EQ(bands[0].color, C);
  EXPECT_EQ(bands[0].width, 60);
  int total = 0;
  for (const auto& band : bands)
    total += band.width;
  EXPECT_EQ(total, 120);
  EXPECT_EQ(bands[1].color, C);
  // The last of the 60 bands is 59/60 of the way: red 40 + 59, and blue 120 less 29.5, cut to 29.
  EXPECT_EQ(bands[60].color, RGB(40 + 59, 80, 120 - 29));

  // A red step of 255 over 100 pixels: at most one band per pixel, the colours limited too.
  CGradientPainter ramp;
  ramp.SetPegs(2, RGB(0, 0, 0), RGB(255, 0, 0));
  bands.clear();
  ramp.MakeBands(bands, 0, 100, 0, -1, INT_MAX);
  EXPECT_EQ(bands.size(), 100u);
  bands.clear();
  // The last argument caps the number of bands, here 10 for the 100 pixels.
  ramp.MakeBands(bands, 0, 100, 0, -1, 10);
  ASSERT_EQ(bands.size(), 10u);
  EXPECT_EQ(bands[9].color, RGB(229, 0, 0));  // 9 * 255 / 10
}

TEST(GradientPainter, APartOfTheExtentKeepsTheColoursOfThatPart)
{
  CGradientPainter painter;
  painter.SetPegs(2, RGB(0, 0, 0), RGB(100, 0, 0));
  CGradientPainter::BandList whole, part;
  painter.MakeBands(whole, 0, 100, 0, -1, INT_MAX);
  // The numbers 30 and 50 are a start and an end, giving 20 bands of one pixel. Draw, in contrast,
  // takes a start and a length.
  painter.MakeBands(part, 0, 100, 30, 50, INT_MAX);
  ASSERT_EQ(part.size(), 20u);
  EXPECT_EQ(part.front().color, whole[30].color);
  EXPECT_EQ(part.back().color, whole[49].color);
}

// One direction of the painter with the two pixels that must show the first and the last band.
struct DirectionCase {
  int direction;
  POINT first, last;  // pixels at the start and the end of the extent
};

TEST(GradientPainter, PaintsFromTheFirstPegToTheLastAlongEachDirection)
{
  // In order: left to right, right to left, top to bottom and bottom to top. The rectangle runs
  // from 10 up to but not including 110, so 109 is its last pixel.
  const DirectionCase cases[] = {
      {0, {10, 20}, {109, 20}},
      {1, {109, 20}, {10, 20}},
      {2, {50, 10}, {50, 109}},
      {3, {50, 109}, {50, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.direction);
    Canvas canvas(130, 130);
    CGradientPainter painter;
    painter.SetPegs(2, RGB(0, 0, 255), RGB(200, 0, 55));
    painter.m_nDirection = c.direction;
    // Red and blue both change by 200 over 100 pixels, so there is one band per pixel. The last
    // one has red 200 * 99 / 100 = 198 and blue 255 - 198 = 57.
    painter.Draw(canvas.dc(), 10, 10, 110, 110, 0, -1, 0);
    EXPECT_EQ(canvas.at(c.first.x, c.first.y), RGB(0, 0, 255));
    // 100 bands: the last is 99/100 of the way.
    EXPECT_EQ(canvas.at(c.last.x, c.last.y), RGB(198, 0, 57));
    // Across the direction every band covers the whole rectangle; nothing outside it.
    EXPECT_EQ(canvas.at(9, 9), RGB(255, 255, 255));
    EXPECT_EQ(canvas.at(110, 110), RGB(255, 255, 255));
    // Compares two corners that lie in the same band: the ends of the first column for the
    // horizontal directions, the ends of the first row for the vertical ones.
    EXPECT_EQ(canvas.at(10, 10), canvas.at(c.direction < 2 ? 10 : 109, c.direction < 2 ? 109 : 10));
  }
}

TEST(GradientPainter, DrawsOnlyFromStartOverLength)
{
  Canvas canvas(100, 20);
  CGradientPainter painter;
  painter.SetPegs(2, RGB(0, 0, 0), RGB(100, 100, 100));
  // Start 30 and length 20 paint columns 30 to 49. The colours still belong to the full extent of
  // 100, so column x is grey of value x.
  painter.Draw(canvas.dc(), 0, 0, 100, 20, 30, 20, 0);
  EXPECT_EQ(canvas.at(29, 5), RGB(255, 255, 255));
  EXPECT_EQ(canvas.at(30, 5), RGB(30, 30, 30));
  EXPECT_EQ(canvas.at(49, 5), RGB(49, 49, 49));
  EXPECT_EQ(canvas.at(50, 5), RGB(255, 255, 255));
}

TEST(GradientPainter, AShiftRotatesTheColoursAlongTheExtent)
{
  CGradientPainter painter;
  painter.SetPegs(2, RGB(0, 0, 0), RGB(100, 0, 0));
  CGradientPainter::BandList bands;
  // The shift of 10 moves the colours along and wraps them round: band 0 shows what stood at 90,
  // and the first peg's colour appears at band 10.
  painter.MakeBands(bands, 10, 100, 0, -1, INT_MAX);
  ASSERT_EQ(bands.size(), 100u);
  EXPECT_EQ(bands[0].color, RGB(90, 0, 0));
  EXPECT_EQ(bands[10].color, RGB(0, 0, 0));
}

TEST(OffscreenDC, CollectsTheDrawingAndCopiesItsRectangleOnceAtTheEnd)
{
  Canvas target(80, 60);
  {
    // The inner scope ends this object's life, and that is when the copy to the target happens.
    // Until then the target must stay white.
    COffscreenDC off(target.dc(), CRect(10, 10, 50, 40));
    // Target coordinates; drawing outside the rectangle is lost.
    off.FillSolidRect(0, 0, 80, 60, RGB(0, 0, 200));
    off.FillSolidRect(20, 20, 5, 5, RGB(200, 0, 0));
    EXPECT_EQ(off.GetPixel(22, 22), RGB(200, 0, 0));
    EXPECT_EQ(target.at(22, 22), RGB(255, 255, 255));
    EXPECT_EQ(target.at(15, 15), RGB(255, 255, 255));
  }
  EXPECT_EQ(target.at(22, 22), RGB(200, 0, 0));
  EXPECT_EQ(target.at(10, 10), RGB(0, 0, 200));
  // The rectangle's right and bottom edges are exclusive: (49, 39) is the last pixel copied, and
  // column 50 and row 40 stay white.
  EXPECT_EQ(target.at(49, 39), RGB(0, 0, 200));
  EXPECT_EQ(target.at(9, 10), RGB(255, 255, 255));
  EXPECT_EQ(target.at(50, 39), RGB(255, 255, 255));
  EXPECT_EQ(target.at(49, 40), RGB(255, 255, 255));
}

// The skin's path with backslashes, as a Windows path is written.
std::string default_skin()
{
  std::string path = std::string(VRAK_SOURCE_DIR) + "/skins/skin1/skin.ini";
  for (char& c : path)
    if (c == '/')
      c = '\\';
  return path;
}

// A splitter of two rows and two columns filling a host of 402 x 302. Only the lower right pane
// has a client edge, so that one fixture covers both kinds of pane.
class SkinSplitter : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(
        m_host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 100, 100, 402, 302, NULL, NULL));
    ASSERT_TRUE(m_splitter.CreateStatic(&m_host, 2, 2));
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 2; ++col) {
        DWORD exStyle = (row == 1 && col == 1) ? WS_EX_CLIENTEDGE : 0;
        // The splitter finds its panes by child id, so each id must come from IdFromRowCol, and
        // all four panes must exist before the layout is computed.
        ASSERT_TRUE(m_panes[row][col].CreateEx(
            exStyle, AfxRegisterWndClass(0, NULL, (HBRUSH)::GetStockObject(WHITE_BRUSH)), "", WS_CHILD | WS_VISIBLE,
            CRect(0, 0, 10, 10), &m_splitter, (UINT)m_splitter.IdFromRowCol(row, col)));
      }
    // These calls only store the wanted and the minimum size; RecalcLayout below applies them to
    // the panes.
    m_splitter.SetColumnInfo(0, 200, 10);
    m_splitter.SetRowInfo(0, 100, 10);
    m_splitter.MoveWindow(0, 0, 402, 302);
    m_splitter.RecalcLayout();
    pump();
  }
  void TearDown() override
  {
    m_host.DestroyWindow();
    // Comes after the windows are gone, because the splitter may have been given bitmaps that
    // belong to the skin.
    SkinUnload();
  }
  // The pane's outer rectangle, edges included, in the splitter's client coordinates.
  CRect pane_rect(int row, int col)
  {
    CRect rect;
    m_panes[row][col].GetWindowRect(&rect);
    m_splitter.ScreenToClient(&rect);
    return rect;
  }
  // Forces a full repaint before reading the window, so a draw mode set just before is what the
  // pixels show.
  dt::Pixels pixels()
  {
    m_splitter.Invalidate();
    m_splitter.UpdateWindow();
    pump();
    dt::Pixels px;
    EXPECT_TRUE(dt::window_pixels(m_splitter.m_hWnd, &px));
    return px;
  }

  CWnd m_host;
  CSkinSplitter m_splitter;
  CWnd m_panes[2][2];
};

TEST_F(SkinSplitter, LaysPanesOutInsideAOnePixelBorderWithFivePixelGaps)
{
  EXPECT_EQ(m_splitter.m_cxSplitter, 5);
  EXPECT_EQ(m_splitter.m_cySplitterGap, 5);
  EXPECT_EQ(m_splitter.m_cxBorder, 1);
  // The first column runs from the border at 1 to 201; the gap of 5 puts the second at 206, and it
  // ends at 401, a pixel short of the width of 402. Rows work the same way with 100 and 302.
  EXPECT_EQ(pane_rect(0, 0), CRect(1, 1, 201, 101));
  EXPECT_EQ(pane_rect(0, 1), CRect(206, 1, 401, 101));
  EXPECT_EQ(pane_rect(1, 0), CRect(1, 106, 201, 301));
  // A pane with a client edge grows by a pixel on every side, under the splitter's border.
  EXPECT_EQ(pane_rect(1, 1), CRect(205, 105, 402, 302));
}

TEST_F(SkinSplitter, BarsAreTiledWithTheSkinsBitmapsAlignedToTheWindow)
{
  ASSERT_NE(SkinLoad(default_skin().c_str(), 1), 0);
  HBITMAP ver = skinppGetBitmapRes("SplitterVerBK"), hor = skinppGetBitmapRes("SplitterHorBK");
  ASSERT_NE(ver, nullptr);
  ASSERT_NE(hor, nullptr);
  m_splitter.SetDrawMode(SPLITTER_DRAW_BITMAP);
  m_splitter.SetBarBitmaps(ver, hor);
  dt::Pixels px = pixels();

  // Compares each pixel of a bar with the bitmap pixel at the window position modulo the bitmap's
  // size, so a pattern that started at the bar's own corner would not match. Mismatches are
  // counted to give one failure per bar instead of one per pixel.
  auto check_bar = [&](HBITMAP bitmap, const CRect& bar) {
    BITMAP bm{};
    ASSERT_NE(::GetObject(bitmap, sizeof(bm), &bm), 0);
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(mem.m_hDC, bitmap);
    int mismatches = 0;
    for (int y = bar.top; y < bar.bottom; ++y)
      for (int x = bar.left; x < bar.right; ++x)
        if (px.at(x, y) != mem.GetPixel(x % bm.bmWidth, y % bm.bmHeight))
          ++mismatches;
    ::SelectObject(mem.m_hDC, old);
    EXPECT_EQ(mismatches, 0) << bar.left << "," << bar.top;
  };
  // The vertical bar between the columns, above the horizontal one; the horizontal bar left of it.
  check_bar(ver, CRect(201, 0, 206, 101));
  check_bar(hor, CRect(0, 101, 201, 106));
  // Right of it up to the pane whose client edge lies over the bar's last row.
  check_bar(hor, CRect(206, 101, 400, 105));
}

TEST_F(SkinSplitter, SolidAndFlatModesFillBarsWithTheBarColourAndDrawTheirBorders)
{
  const COLORREF bar = ::GetSysColor(COLOR_BTNSHADOW);
  // The border colours and the bar fill expected of one draw mode. Without a fill, the bar shows
  // the button face colour.
  struct Case {
    int mode;
    COLORREF borderTopLeft, borderBottomRight;
    bool barFilled;
  } cases[] = {
      {SPLITTER_DRAW_DEFAULT, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT), false},
      {SPLITTER_DRAW_SOLID, ::GetSysColor(COLOR_GRAYTEXT), ::GetSysColor(COLOR_BTNHIGHLIGHT), true},
      {SPLITTER_DRAW_FLAT, bar, bar, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    m_splitter.SetDrawMode(c.mode);
    dt::Pixels px = pixels();
    // The border around pane (0, 0): from (0, 0) to (202, 102).
    EXPECT_EQ(px.at(0, 50), c.borderTopLeft);
    EXPECT_EQ(px.at(100, 0), c.borderTopLeft);
    EXPECT_EQ(px.at(100, 101), c.borderBottomRight);
    // Column 203 lies in the middle of the gap from 201 to 206, clear of the pane borders.
    if (c.barFilled)
      EXPECT_EQ(px.at(203, 50), bar);
    else
      EXPECT_EQ(px.at(203, 50), ::GetSysColor(COLOR_BTNFACE));
  }
}

TEST_F(SkinSplitter, ADraggedBarGivesItsColumnTheNewWidth)
{
  CRect window;
  m_splitter.GetWindowRect(&window);
  // HitTest takes client coordinates, while the simulated mouse below takes screen coordinates;
  // hence the added window origin.
  EXPECT_EQ(m_splitter.HitTest(CPoint(203, 50)), CSplitterWnd::vSplitterBar1);
  EXPECT_EQ(m_splitter.HitTest(CPoint(100, 50)), CSplitterWnd::noHit);
  dt::button_down({window.left + 203, window.top + 50});
  pump();
  EXPECT_TRUE(m_splitter.IsTracking());
  dt::mouse_move({window.left + 253, window.top + 50});
  pump();
  dt::button_up({window.left + 253, window.top + 50});
  pump();
  EXPECT_FALSE(m_splitter.IsTracking());
  int cur = 0, min = 0;
  m_splitter.GetColumnInfo(0, cur, min);
  // The pointer moved 50 pixels, so the column grows from 200 to 250 and the next pane starts at 1
  // + 250 + 5 = 256.
  EXPECT_EQ(cur, 250);
  EXPECT_EQ(pane_rect(0, 1).left, 256);
}

}  // namespace

namespace {

// Makes TileBitmap callable from the test, which draws on a canvas and never creates a splitter
// window.
class TileProbe : public CSkinSplitter {
public:
  using CSkinSplitter::TileBitmap;
};

TEST(SkinSplitterTiling, ABarStartsInTheBitmapAtItsOffsetFromTheWindowOrigin)
{
  // 16 x 4, column c in RGB(c, 0, 0).
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = 16;
  bmi.bmiHeader.biHeight = -4;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.Attach(::CreateDIBSection(NULL, &bmi, DIB_RGB_COLORS, &bits, NULL, 0)));
  auto* row = static_cast<DWORD*>(bits);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 16; ++x)
      row[y * 16 + x] = (DWORD)x << 16;
  Canvas target(260, 12);
  TileProbe probe;
  probe.TileBitmap(target.dc(), (HBITMAP)bitmap.m_hObject, CRect(203, 2, 208, 11));
  // Column 203 is 12 * 16 + 11, so the bar starts in the bitmap's column 11 and ends at 207 in
  // column 15.
  EXPECT_EQ(target.at(203, 2), RGB(11, 0, 0));
  EXPECT_EQ(target.at(207, 10), RGB(15, 0, 0));
  EXPECT_EQ(target.at(202, 2), RGB(255, 255, 255));
  EXPECT_EQ(target.at(208, 2), RGB(255, 255, 255));
  // Rows wrap at the bitmap's height: row 4 starts it again.
  EXPECT_EQ(target.at(205, 4), RGB(13, 0, 0));
  // No bitmap, nothing drawn.
  probe.TileBitmap(target.dc(), NULL, CRect(0, 0, 10, 10));
  EXPECT_EQ(target.at(5, 5), RGB(255, 255, 255));
}

}  // namespace
