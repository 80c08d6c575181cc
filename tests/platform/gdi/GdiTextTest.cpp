// Text: fonts, metrics, GBK glyphs, rotation, alignment and DrawText layout.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Canvas.h"

using testutil::Canvas;

namespace {

// Draws text on white canvases and judges it by measured extents, by the box around the non-white
// pixels and by comparing snapshots. FontScope keeps a font selected for the length of a block,
// and extent measures with whatever font is selected, so the scope has to be open before
// measuring. Expected sizes are mostly worked out from such measurements, which ties them to the
// font in use. Byte counts passed to the text calls take two bytes for each Chinese character, so
// the string literals must reach the compiled test as GBK.
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Creates a font, selects it, and undoes both at the end of the scope. Declare it after its
// Canvas, because the destructor still uses the DC and locals are destroyed in reverse order.
struct FontScope {
  HDC dc;
  HFONT font;
  // Must stay declared after font: members are initialised in declaration order, and the select
  // needs the finished font.
  HGDIOBJ old;
  // A negative height asks for a character height and a positive one for a cell height. The
  // escapement is in tenths of a degree and is passed as the glyph orientation too, so the letters
  // turn along with the line.
  FontScope(HDC d, int height, const char* face, int escapement = 0, int weight = FW_NORMAL)
      : dc(d), font(CreateFont(height, 0, escapement, escapement, weight, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, face)),
        old(SelectObject(d, font))
  {
  }
  ~FontScope()
  {
    // The old font goes back first, so the font is no longer selected when it is deleted.
    SelectObject(dc, old);
    DeleteObject(font);
  }
};

// Width and height of a string in the selected font. The length is counted in bytes, so a Chinese
// character counts twice.
SIZE extent(HDC dc, const char* s)
{
  SIZE sz{};
  GetTextExtentPoint32(dc, s, int(std::strlen(s)), &sz);
  return sz;
}

}  // namespace

TEST(GdiText, HeightsFollowGdiAndMetricsAddUp)
{
  Canvas c(10, 10);
  {
    FontScope f(c.dc, -16, "宋体");
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(c.dc, &tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    // Taking the internal leading off the cell height leaves the character height, which is the 16
    // asked for with -16.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 16) << "negative height = character height";
    EXPECT_GT(tm.tmAveCharWidth, 3);
    EXPECT_GE(tm.tmMaxCharWidth, 14);
    // The height of an extent is that of the font's cell, whatever the character looks like.
    EXPECT_EQ(extent(c.dc, "中").cy, tm.tmHeight);
  }
  {
    FontScope f(c.dc, 20, "Arial");
    TEXTMETRIC tm;
    GetTextMetrics(c.dc, &tm);
    EXPECT_NEAR(tm.tmHeight, 20, 1) << "positive height = cell height";
  }
  LOGFONT lf;
  ASSERT_EQ(GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf), int(sizeof lf));
  EXPECT_STREQ(lf.lfFaceName, "宋体");
  EXPECT_EQ(lf.lfHeight, -12);
}

TEST(GdiText, ChineseCharactersRenderDistinctGlyphs)
{
  // Two different characters give different, non-empty coverage (no missing-glyph boxes).
  std::string shots[2];
  const char* chars[2] = {"牌", "桌"};
  for (int i = 0; i < 2; ++i) {
    Canvas c(24, 24);
    FontScope f(c.dc, -16, "宋体");
    SetBkMode(c.dc, TRANSPARENT);
    // The length of 2 is in bytes and stands for a single character.
    TextOut(c.dc, 2, 2, chars[i], 2);
    EXPECT_GT(c.count_not(kWhite), 20);
    shots[i] = c.snapshot();
  }
  // If both characters fell back to the same placeholder box, the two snapshots would be equal.
  EXPECT_NE(shots[0], shots[1]);
  Canvas box(24, 24);
  FontScope f(box.dc, -16, "宋体");
  SetBkMode(box.dc, TRANSPARENT);
  TextOut(box.dc, 2, 2, "\xFF", 1);  // an invalid GBK byte draws a placeholder, never a crash
  EXPECT_NE(box.snapshot(), shots[0]);
}

TEST(GdiText, TextStaysInsideItsCellAndFollowsAlignment)
{
  Canvas c(120, 40);
  FontScope f(c.dc, -16, "宋体");
  SetBkMode(c.dc, TRANSPARENT);
  SIZE sz = extent(c.dc, "游戏ab");
  TextOut(c.dc, 10, 5, "游戏ab", 6);
  RECT ink = c.ink_box(kWhite);
  EXPECT_GE(ink.left, 10);
  EXPECT_GE(ink.top, 5);
  // One pixel of slack on the right allows for a glyph edge that slightly overshoots its advance
  // width.
  EXPECT_LE(ink.right, 10 + sz.cx + 1);
  EXPECT_LE(ink.bottom, 5 + sz.cy);
  c.clear(kWhite);
  // The reference point now means the bottom right corner, so the text should span from 110 - cx
  // to 110 and end above row 35.
  SetTextAlign(c.dc, TA_RIGHT | TA_BOTTOM);
  TextOut(c.dc, 110, 35, "游戏ab", 6);
  ink = c.ink_box(kWhite);
  EXPECT_LE(ink.right, 111);
  EXPECT_GE(ink.left, 110 - sz.cx - 1);
  EXPECT_LE(ink.bottom, 35);
  SetTextAlign(c.dc, TA_LEFT | TA_TOP);
  // An opaque background fills the whole cell.
  c.clear(kWhite);
  SetBkMode(c.dc, OPAQUE);
  SetBkColor(c.dc, RGB(0, 0, 255));
  TextOut(c.dc, 0, 0, "ab", 2);
  SIZE ab = extent(c.dc, "ab");
  // The cell starts at (0, 0), so the right and bottom ends of the painted box equal the extent
  // itself.
  EXPECT_EQ(c.ink_box(kWhite).right, ab.cx);
  EXPECT_EQ(c.ink_box(kWhite).bottom, ab.cy);
}

TEST(GdiText, EscapementTurnsTheTextAndItsReferencePoint)
{
  struct Case {
    int escapement;
    // Where the ink must lie relative to the reference point (rx, ry) for text of extent (cx, cy).
    RECT (*box)(int rx, int ry, int cx, int cy);
  } cases[] = {
      {0,
       [](int rx, int ry, int cx, int cy) {
         return RECT{rx, ry, rx + cx, ry + cy};
       }},
      {900,
       [](int rx, int ry, int cx, int cy) {
         // A quarter turn anticlockwise: the line runs upwards from the reference point, and its
         // height extends to the right.
         return RECT{rx, ry - cx, rx + cy, ry};
       }},
      {2700,
       [](int rx, int ry, int cx, int cy) {
         // Three quarter turns: the line runs downwards, and its height extends to the left.
         return RECT{rx - cy, ry, rx, ry + cx};
       }},
  };
  for (const auto& k : cases) {
    Canvas c(120, 120);
    FontScope f(c.dc, -16, "宋体", k.escapement);
    SetBkMode(c.dc, TRANSPARENT);
    SIZE sz = extent(c.dc, "玩家名字");  // the extent is along the baseline, whatever the turn
    TextOut(c.dc, 60, 60, "玩家名字", 8);
    RECT want = k.box(60, 60, sz.cx, sz.cy), ink = c.ink_box(kWhite);
    EXPECT_GE(ink.left, want.left - 1) << k.escapement;
    EXPECT_GE(ink.top, want.top - 1) << k.escapement;
    EXPECT_LE(ink.right, want.right + 1) << k.escapement;
    EXPECT_LE(ink.bottom, want.bottom + 1) << k.escapement;
    // Turned text is long vertically, so the side to measure depends on the escapement.
    int long_side = k.escapement ? ink.bottom - ink.top : ink.right - ink.left;
    // The box checks alone would pass for very little ink; this asks for at least three quarters
    // of the text length.
    EXPECT_GT(long_side, sz.cx * 3 / 4) << k.escapement;
  }
  // The seat plate recipe: text turned by 900 centred on (mx, my) from (mx - cy/2, my + cx/2).
  Canvas c(100, 200);
  FontScope f(c.dc, -16, "宋体", 900);
  SetBkMode(c.dc, TRANSPARENT);
  SIZE sz = extent(c.dc, "东家(27)");
  // The turned box reaches cy to the right and cx upwards from this point. Its columns run from 50
  // - cy/2 to 50 + cy/2 and its rows from 100 - cx/2 to 100 + cx/2, which centres it on (50, 100).
  TextOut(c.dc, 50 - sz.cy / 2, 100 + sz.cx / 2, "东家(27)", 8);
  RECT ink = c.ink_box(kWhite);
  EXPECT_NEAR((ink.top + ink.bottom) / 2, 100, 3);
  EXPECT_NEAR((ink.left + ink.right) / 2, 50, 3);
}

TEST(GdiText, UnderlineAndBoldChangeTheDrawing)
{
  Canvas plain(60, 30), bold(60, 30), under(60, 30);
  {
    FontScope f(plain.dc, -16, "Arial");
    TextOut(plain.dc, 0, 0, "Hi", 2);
  }
  {
    FontScope f(bold.dc, -16, "Arial", 0, FW_BOLD);
    TextOut(bold.dc, 0, 0, "Hi", 2);
  }
  {
    // FontScope has no underline argument, so this font is made, selected and released by hand in
    // the same order.
    HFONT u = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, TRUE, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(under.dc, u);
    TextOut(under.dc, 0, 0, "Hi", 2);
    SelectObject(under.dc, old);
    DeleteObject(u);
  }
  EXPECT_GT(bold.count_not(kWhite), plain.count_not(kWhite));
  EXPECT_GT(under.count_not(kWhite), plain.count_not(kWhite));
}

// The CJK face has no bold or italic file: both are made from the regular face.
TEST(GdiText, BoldAndItalicChineseAreDrawnBoldAndSlanted)
{
  struct Drawn {
    int ink = 0;
    double top_x = 0, bottom_x = 0;  // mean ink column of the upper and the lower third
    SIZE extent{};
  };
  // Draws the same two characters in one style on a canvas of its own and returns the
  // measurements, so the styles differ only in weight and italic.
  auto draw = [](int weight, BOOL italic) {
    Canvas c(120, 40);
    HFONT font = CreateFont(-24, 0, 0, 0, weight, italic, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
    HGDIOBJ old = SelectObject(c.dc, font);
    TextOut(c.dc, 4, 4, "中国", 4);
    Drawn d;
    // The extent has to be taken while the font is still selected.
    GetTextExtentPoint32(c.dc, "中国", 4, &d.extent);
    SelectObject(c.dc, old);
    DeleteObject(font);
    RECT box = c.ink_box(kWhite);
    int third = (box.bottom - box.top) / 3;
    // Averages the column of the inked pixels in rows y0 up to but not including y1, and answers 0
    // when there are none, which avoids dividing by zero.
    auto mean_x = [&](int y0, int y1) {
      double sum = 0;
      int n = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = 0; x < c.width; ++x)
          if (c.at(x, y) != kWhite) {
            sum += x;
            ++n;
          }
      return n ? sum / n : 0.0;
    };
    d.ink = c.count_not(kWhite);
    d.top_x = mean_x(box.top, box.top + third);
    d.bottom_x = mean_x(box.bottom - third, box.bottom);
    return d;
  };
  Drawn regular = draw(FW_NORMAL, FALSE), bold = draw(FW_BOLD, FALSE), italic = draw(FW_NORMAL, TRUE);
  ASSERT_GT(regular.ink, 100);
  // Bold must have over 20 percent more ink than regular.
  EXPECT_GT(bold.ink, regular.ink * 6 / 5);      // more ink
  EXPECT_GT(bold.extent.cx, regular.extent.cx);  // and the extent grows with the strokes
  EXPECT_EQ(bold.extent.cy, regular.extent.cy);
  // Slanted: the upper third sits further right than the lower, more than upright text.
  EXPECT_GT((italic.top_x - italic.bottom_x) - (regular.top_x - regular.bottom_x), 2.0);
  // The slant shifts pixels within the glyph but leaves the advance width unchanged.
  EXPECT_EQ(italic.extent.cx, regular.extent.cx);
}

TEST(GdiText, DrawTextLaysOutAsATable)
{
  Canvas c(200, 200);
  FontScope f(c.dc, -12, "宋体");
  TEXTMETRIC tm;
  GetTextMetrics(c.dc, &tm);
  const int lh = tm.tmHeight;
  // Widths are measured in the same font as the layout, so the table needs no fixed pixel numbers.
  const int w_zhong = extent(c.dc, "中").cx, w_word = extent(c.dc, "hello").cx, w_sp = extent(c.dc, " ").cx;
  // Each row gives a text, a rectangle width and a format, then the lines and width to expect. In
  // the second row only one word fits, and the space at the break does not count towards the
  // width. Five Chinese characters at two per line need three lines. A single & is not measured,
  // while && counts as one.
  struct Case {
    const char* text;
    int width;  // of the rectangle
    UINT format;
    int want_lines;
    int want_width;  // DT_CALCRECT's width, -1 = not checked
  } cases[] = {
      {"hello", 100, DT_SINGLELINE, 1, w_word},
      {"hello hello", w_word + 2, DT_WORDBREAK, 2, w_word},
      {"hello hello", 2 * w_word + w_sp, DT_WORDBREAK, 1, 2 * w_word + w_sp},
      {"中文中文中文", 2 * w_zhong, DT_WORDBREAK, 3, 2 * w_zhong},  // breaks between Chinese characters
      {"中文中文中", 2 * w_zhong + 1, DT_WORDBREAK, 3, 2 * w_zhong},
      {"hellohello", w_word, DT_WORDBREAK, 1, 2 * w_word},  // a long word stays whole and widens
      {"a\r\nb\nc", 100, 0, 3, -1},
      {"a\r\nb", 100, DT_SINGLELINE, 1, -1},
      {"&File", 100, DT_SINGLELINE, 1, extent(c.dc, "File").cx},
      {"&File", 100, DT_SINGLELINE | DT_NOPREFIX, 1, extent(c.dc, "&File").cx},
      {"a&&b", 100, DT_SINGLELINE, 1, extent(c.dc, "a&b").cx},
  };
  for (const auto& k : cases) {
    RECT r{10, 10, 10 + k.width, 15};
    // DT_CALCRECT only measures: it rewrites the rectangle, here just 5 pixels high at first, and
    // draws nothing. The length -1 means up to the terminating zero.
    int h = DrawText(c.dc, k.text, -1, &r, k.format | DT_CALCRECT);
    EXPECT_EQ(h, k.want_lines * lh) << k.text << " in " << k.width;
    EXPECT_EQ(r.bottom - r.top, k.want_lines * lh) << k.text;
    // Measuring moves the right and bottom edges and leaves the left one in place.
    EXPECT_EQ(r.left, 10);
    if (k.want_width >= 0) {
      EXPECT_EQ(r.right - r.left, k.want_width) << k.text << " in " << k.width;
    }
  }
}

TEST(GdiText, DrawTextPlacesLinesByAlignment)
{
  Canvas c(200, 60);
  FontScope f(c.dc, -12, "宋体");
  SetBkMode(c.dc, TRANSPARENT);
  SIZE sz = extent(c.dc, "居中");
  RECT r{0, 0, 200, 60};
  int h = DrawText(c.dc, "居中", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // With vertical centring the answer includes the space above the text: a text 12 high would
  // start at (60 - 12) / 2 = 24 and give 36.
  EXPECT_EQ(h, (60 - sz.cy) / 2 + sz.cy) << "offset from the top to the text's bottom";
  RECT ink = c.ink_box(kWhite);
  EXPECT_NEAR((ink.left + ink.right) / 2, 100, 2);
  EXPECT_NEAR((ink.top + ink.bottom) / 2, 30, 3);
  c.clear(kWhite);
  DrawText(c.dc, "右", -1, &r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  ink = c.ink_box(kWhite);
  EXPECT_LE(ink.right, 200);
  EXPECT_GE(ink.left, 200 - extent(c.dc, "右").cx);
  EXPECT_GE(ink.top, 60 - sz.cy);
}

TEST(GdiText, DrawTextClipsUnlessToldNotTo)
{
  Canvas c(100, 40);
  FontScope f(c.dc, -16, "宋体");
  SetBkMode(c.dc, TRANSPARENT);
  // Five characters of about 16 pixels each are far wider than this rectangle, so the clipping is
  // bound to show.
  RECT r{0, 0, 20, 40};
  DrawText(c.dc, "一二三四五", -1, &r, DT_SINGLELINE);
  EXPECT_LE(c.ink_box(kWhite).right, 20);
  c.clear(kWhite);
  DrawText(c.dc, "一二三四五", -1, &r, DT_SINGLELINE | DT_NOCLIP);
  // With DT_NOCLIP the same call runs on past the edge of the rectangle.
  EXPECT_GT(c.ink_box(kWhite).right, 40);
}

TEST(GdiText, EndEllipsisCutsTheTextAndShowsDots)
{
  Canvas a(200, 60), b(200, 60);
  FontScope fa(a.dc, -12, "宋体"), fb(b.dc, -12, "宋体");
  SetBkMode(a.dc, TRANSPARENT);
  SetBkMode(b.dc, TRANSPARENT);
  // Single line: "abcdefghij" in the width of "abcde..." shows exactly that.
  int w = extent(a.dc, "abcde...").cx;
  RECT r{0, 0, w, 20};
  DrawText(a.dc, "abcdefghij", -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS);
  TextOut(b.dc, 0, 0, "abcde...", 8);
  // Equal snapshots require the same canvas size, font and background mode on both sides.
  EXPECT_EQ(a.snapshot(), b.snapshot());
  // Word-broken lines that run past the bottom end the last whole line with dots.
  a.clear(kWhite);
  b.clear(kWhite);
  TEXTMETRIC tm;
  GetTextMetrics(a.dc, &tm);
  int zw = extent(a.dc, "中文中").cx;
  // Three characters wide and two lines high, plus 3 pixels that are too few for a third line.
  RECT box{0, 0, zw, 2 * tm.tmHeight + 3};
  DrawText(a.dc, "中文中文中文中文中文", -1, &box, DT_WORDBREAK | DT_END_ELLIPSIS);
  RECT first{0, 0, zw, tm.tmHeight};
  DrawText(b.dc, "中文中", -1, &first, DT_SINGLELINE);
  RECT second{0, tm.tmHeight, zw, 2 * tm.tmHeight};
  // The second line starts at the fourth character. The text only has to be wider than the line
  // for the cut and the dots to fall in the same place.
  DrawText(b.dc, "文中文中文中", -1, &second, DT_SINGLELINE | DT_END_ELLIPSIS);
  EXPECT_EQ(a.snapshot(), b.snapshot());
  // The 3 spare pixels must stay empty, so no part of a third line is drawn.
  EXPECT_EQ(a.ink_box(kWhite).bottom <= 2 * tm.tmHeight, true);
}

TEST(GdiText, PrefixUnderlinesTheMarkedCharacter)
{
  Canvas a(100, 30), b(100, 30);
  FontScope fa(a.dc, -12, "Arial"), fb(b.dc, -12, "Arial");
  RECT r{0, 0, 100, 30};
  DrawText(a.dc, "&File", -1, &r, DT_SINGLELINE);
  DrawText(b.dc, "File", -1, &r, DT_SINGLELINE);
  // The marker itself is not drawn, so the additional ink is the line under the F.
  EXPECT_GT(a.count_not(kWhite), b.count_not(kWhite));
  a.clear(kWhite);
  // DT_HIDEPREFIX still removes the & but leaves out the underline, which makes the picture the
  // same as the plain text.
  DrawText(a.dc, "&File", -1, &r, DT_SINGLELINE | DT_HIDEPREFIX);
  EXPECT_EQ(a.snapshot(), b.snapshot());
}

TEST(GdiText, ExtTextOutFillsAndClipsItsRectangle)
{
  Canvas c(60, 30);
  FontScope f(c.dc, -16, "宋体");
  SetBkColor(c.dc, RGB(0, 255, 0));
  RECT r{5, 5, 25, 25};
  // ETO_OPAQUE fills the rectangle with the background colour, and ETO_CLIPPED cuts off the four
  // characters, which are wider than its 20 pixels. The non-white box therefore matches the
  // rectangle exactly.
  ExtTextOut(c.dc, 5, 5, ETO_OPAQUE | ETO_CLIPPED, &r, "测试文字", 8, nullptr);
  RECT ink = c.ink_box(kWhite);
  EXPECT_EQ(ink.left, 5);
  EXPECT_EQ(ink.top, 5);
  EXPECT_EQ(ink.right, 25);
  EXPECT_EQ(ink.bottom, 25);
  EXPECT_EQ(c.at(6, 24), RGB(0, 255, 0));
}
