// Blits: raster operations, monochrome conversions, masked drawing, stretching, alpha, gradients.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Canvas.h"
#include "win/kernel.h"

using testutil::Canvas;

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);

// The masked copy the table pane uses: mask from the key colour, key pixels blackened, then AND
// of the mask and OR (or XOR) of the image onto the destination; optionally stretched.
void masked_copy(HDC dst, int x, int y, int w, int h, HDC src, int sw, int sh, COLORREF key, DWORD image_rop)
{
  HDC colour_dc = CreateCompatibleDC(dst), mask_dc = CreateCompatibleDC(dst);
  HBITMAP colour = CreateCompatibleBitmap(dst, w, h), mask = CreateBitmap(w, h, 1, 1, nullptr);
  HGDIOBJ old_colour = SelectObject(colour_dc, colour), old_mask = SelectObject(mask_dc, mask);
  if (w == sw && h == sh)
    BitBlt(colour_dc, 0, 0, w, h, src, 0, 0, SRCCOPY);
  else
    StretchBlt(colour_dc, 0, 0, w, h, src, 0, 0, sw, sh, SRCCOPY);
  // Copying colour to monochrome sets a bit to 1 where the source pixel equals the source DC's
  // background colour, else to 0. With the key as background the mask is 1 on key pixels and 0 on
  // the picture.
  SetBkColor(colour_dc, key);
  BitBlt(mask_dc, 0, 0, w, h, colour_dc, 0, 0, SRCCOPY);
  // Copying monochrome to colour turns 1 into the destination's background colour and 0 into its
  // text colour. Black for 1 and white for 0 make the AND blacken key pixels and keep the picture.
  // This must wait until the mask is taken, which needs the key as background.
  SetBkColor(colour_dc, RGB(0, 0, 0));
  SetTextColor(colour_dc, RGB(255, 255, 255));
  BitBlt(colour_dc, 0, 0, w, h, mask_dc, 0, 0, SRCAND);
  // The opposite pair on the destination: 1 becomes white and keeps what lies under a key pixel, 0
  // becomes black and clears the place of the picture.
  SetBkColor(dst, RGB(255, 255, 255));
  SetTextColor(dst, RGB(0, 0, 0));
  BitBlt(dst, x, y, w, h, mask_dc, 0, 0, SRCAND);
  // The destination is now black where the picture goes, and the image is black where the key was.
  // So OR and XOR both give the picture in one place (c | 0 = c) and the old destination in the
  // other (0 | d = d).
  BitBlt(dst, x, y, w, h, colour_dc, 0, 0, image_rop);
  // The bitmaps leave their DCs first, as GDI does not delete a bitmap that is still selected.
  SelectObject(colour_dc, old_colour);
  SelectObject(mask_dc, old_mask);
  DeleteObject(colour);
  DeleteObject(mask);
  DeleteDC(colour_dc);
  DeleteDC(mask_dc);
}

// A 4x4 picture: magenta border columns 0 and 3, red and blue inside.
void paint_card(Canvas& c)
{
  c.clear(kMagenta);
  for (int y = 0; y < 4; ++y) {
    SetPixel(c.dc, 1, y, RGB(200, 0, 0));
    SetPixel(c.dc, 2, y, RGB(0, 0, 200));
  }
}

}  // namespace

TEST(GdiBlit, MaskedCopyLeavesKeyPixelsUntouched)
{
  for (DWORD rop : {SRCPAINT, SRCINVERT}) {
    Canvas card(4, 4);
    paint_card(card);
    Canvas table(8, 8, RGB(10, 120, 30));
    masked_copy(table.dc, 2, 2, 4, 4, card.dc, 4, 4, kMagenta, rop);
    for (int y = 2; y < 6; ++y) {
      EXPECT_EQ(table.at(2, y), RGB(10, 120, 30)) << "key column stays the table";
      EXPECT_EQ(table.at(3, y), RGB(200, 0, 0));
      EXPECT_EQ(table.at(4, y), RGB(0, 0, 200));
      EXPECT_EQ(table.at(5, y), RGB(10, 120, 30));
    }
    EXPECT_EQ(table.at(1, 1), RGB(10, 120, 30));
  }
}

TEST(GdiBlit, StretchedMaskedCopyKeysAfterTheStretch)
{
  Canvas card(4, 4);
  paint_card(card);
  Canvas table(8, 8, RGB(10, 120, 30));
  masked_copy(table.dc, 0, 0, 8, 8, card.dc, 4, 4, kMagenta, SRCPAINT);
  for (int x = 0; x < 8; ++x) {
    // Each card column doubles: magenta on x 0-1, red on 2-3, blue on 4-5, magenta on 6-7. The key
    // is compared after the stretch, so a stretch that mixed neighbours would leave edge pixels
    // that no longer equal the key.
    COLORREF want = x < 2 || x >= 6 ? RGB(10, 120, 30) : x < 4 ? RGB(200, 0, 0) : RGB(0, 0, 200);
    EXPECT_EQ(table.at(x, 5), want) << x;
  }
}

TEST(GdiBlit, ColourToMonoMarksTheSourceBackgroundAndMonoToColourUsesTheDestinationColours)
{
  Canvas src(3, 1);
  SetPixel(src.dc, 0, 0, RGB(1, 2, 3));
  SetPixel(src.dc, 1, 0, RGB(9, 9, 9));
  SetPixel(src.dc, 2, 0, RGB(1, 2, 3));
  HDC mono_dc = CreateCompatibleDC(nullptr);
  HBITMAP mono = CreateBitmap(3, 1, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(mono_dc, mono);
  // The source's background colour picks the 1 bits, so the three pixels give 1, 0, 1.
  SetBkColor(src.dc, RGB(1, 2, 3));
  BitBlt(mono_dc, 0, 0, 3, 1, src.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mono_dc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(mono_dc, 1, 0), RGB(0, 0, 0));

  Canvas dst(3, 1);
  SetTextColor(dst.dc, RGB(10, 20, 30));  // for 0
  SetBkColor(dst.dc, RGB(40, 50, 60));    // for 1
  // Only the destination's colours count here: bits 1, 0, 1 become background, text, background.
  BitBlt(dst.dc, 0, 0, 3, 1, mono_dc, 0, 0, SRCCOPY);
  EXPECT_EQ(dst.at(0, 0), RGB(40, 50, 60));
  EXPECT_EQ(dst.at(1, 0), RGB(10, 20, 30));
  SelectObject(mono_dc, old);
  DeleteObject(mono);
  DeleteDC(mono_dc);
}

TEST(GdiBlit, ColourToMonoRunsOfEveryOffsetAndWidthSetTheirBitsAndLeaveTheOthers)
{
  Canvas src(40, 1);
  const COLORREF key = RGB(1, 2, 3);
  // 7x mod 3 equals x mod 3, so the key stands in columns 0, 3, 6 and so on.
  for (int x = 0; x < 40; ++x)
    SetPixel(src.dc, x, 0, (x * 7) % 3 == 0 ? key : RGB(200, 0, 0));
  SetBkColor(src.dc, key);
  HDC mono_dc = CreateCompatibleDC(nullptr);
  HBITMAP mono = CreateBitmap(40, 1, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(mono_dc, mono);
  // These runs start and end at every bit position of a byte. The furthest ends at column 32 (9 +
  // 24 - 1), so there are always columns to its right that must stay black.
  for (int offset = 0; offset < 10; ++offset)
    for (int width = 1; width <= 24; ++width) {
      PatBlt(mono_dc, 0, 0, 40, 1, BLACKNESS);
      BitBlt(mono_dc, offset, 0, width, 1, src.dc, offset, 0, SRCCOPY);
      for (int x = 0; x < 40; ++x) {
        bool inside = x >= offset && x < offset + width;
        COLORREF want = inside && (x * 7) % 3 == 0 ? RGB(255, 255, 255) : RGB(0, 0, 0);
        ASSERT_EQ(GetPixel(mono_dc, x, 0), want) << "offset " << offset << " width " << width << " at " << x;
      }
    }
  SelectObject(mono_dc, old);
  DeleteObject(mono);
  DeleteDC(mono_dc);
}

TEST(GdiBlit, RasterOperationsCombinePatternSourceAndDestination)
{
  // In the red channel 0xF0, 0xCC and 0xAA line up so that the eight bit positions hold all eight
  // combinations of pattern, source and destination bits. Red alone therefore checks the whole
  // truth table: MERGEPAINT gives ~0xCC | 0xAA = 0xBB.
  const COLORREF P = RGB(0xF0, 0x0F, 0x55), S = RGB(0xCC, 0x33, 0x0F), D = RGB(0xAA, 0x66, 0xF0);
  struct Case {
    DWORD rop;
    // The expected colour, worked out on all channels at once. Complements are cut to 24 bits
    // because Canvas::at returns a zero top byte.
    COLORREF (*want)(COLORREF p, COLORREF s, COLORREF d);
  } cases[] = {
      {SRCCOPY, [](COLORREF, COLORREF s, COLORREF) { return s; }},
      {SRCAND, [](COLORREF, COLORREF s, COLORREF d) { return s & d; }},
      {SRCPAINT, [](COLORREF, COLORREF s, COLORREF d) { return s | d; }},
      {SRCINVERT, [](COLORREF, COLORREF s, COLORREF d) { return s ^ d; }},
      {SRCERASE, [](COLORREF, COLORREF s, COLORREF d) { return s & (~d & 0xFFFFFF); }},
      {NOTSRCCOPY, [](COLORREF, COLORREF s, COLORREF) { return ~s & 0xFFFFFF; }},
      {NOTSRCERASE, [](COLORREF, COLORREF s, COLORREF d) { return ~(s | d) & 0xFFFFFF; }},
      {MERGECOPY, [](COLORREF p, COLORREF s, COLORREF) { return p & s; }},
      {MERGEPAINT, [](COLORREF, COLORREF s, COLORREF d) { return (~s & 0xFFFFFF) | d; }},
      {PATCOPY, [](COLORREF p, COLORREF, COLORREF) { return p; }},
      {PATINVERT, [](COLORREF p, COLORREF, COLORREF d) { return p ^ d; }},
      {PATPAINT, [](COLORREF p, COLORREF s, COLORREF d) { return p | (~s & 0xFFFFFF) | d; }},
      {DSTINVERT, [](COLORREF, COLORREF, COLORREF d) { return ~d & 0xFFFFFF; }},
      {BLACKNESS, [](COLORREF, COLORREF, COLORREF) { return COLORREF(0); }},
      {WHITENESS, [](COLORREF, COLORREF, COLORREF) { return COLORREF(0xFFFFFF); }},
  };
  Canvas src(1, 1, S);
  HBRUSH brush = CreateSolidBrush(P);
  for (const auto& c : cases) {
    Canvas dst(1, 1, D);
    HGDIOBJ old = SelectObject(dst.dc, brush);
    BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, c.rop);
    EXPECT_EQ(dst.at(0, 0), c.want(P, S, D)) << std::hex << c.rop;
    SelectObject(dst.dc, old);
  }
  DeleteObject(brush);
}

TEST(GdiBlit, StretchBltTakesNearestPixelsByDefault)
{
  Canvas src(4, 1);
  const COLORREF cols[4] = {RGB(1, 0, 0), RGB(2, 0, 0), RGB(3, 0, 0), RGB(4, 0, 0)};
  for (int x = 0; x < 4; ++x)
    SetPixel(src.dc, x, 0, cols[x]);
  // For a positive dw, destination pixel i takes source column sx + floor(i * sw / dw). From 4 to
  // 3 pixels that is 0, 1.33 and 2.67, so columns 0, 1, 2; from 4 to 2 it is 0 and 2.
  struct Case {
    int sx, sw, dw;
    std::vector<int> want;  // source column of each destination pixel
  } cases[] = {
      {0, 4, 8, {0, 0, 1, 1, 2, 2, 3, 3}},
      {0, 4, 2, {0, 2}},
      {0, 4, 3, {0, 1, 2}},
      {1, 2, 4, {1, 1, 2, 2}},
      {0, 4, -4, {3, 2, 1, 0}},  // mirrored
  };
  for (const auto& c : cases) {
    int n = c.dw < 0 ? -c.dw : c.dw;
    Canvas dst(n, 1, RGB(0, 0, 0));
    int x0 = c.dw < 0 ? n - 1 : 0;  // a negative extent includes its origin
    ASSERT_TRUE(StretchBlt(dst.dc, x0, 0, c.dw, 1, src.dc, c.sx, 0, c.sw, 1, SRCCOPY));
    for (int i = 0; i < n; ++i)
      EXPECT_EQ(dst.at(i, 0), cols[c.want[size_t(i)]]) << "dw " << c.dw << " at " << i;
  }
}

TEST(GdiBlit, ANegativeExtentMirrorsOntoThePixelsUpToItsOrigin)
{
  // x, width: a negative width covers x + width + 1 .. x, its origin included.
  Canvas src(3, 1);
  const COLORREF cols[3] = {RGB(10, 0, 0), RGB(20, 0, 0), RGB(30, 0, 0)};
  for (int x = 0; x < 3; ++x)
    SetPixel(src.dc, x, 0, cols[x]);
  // In the second row the destination runs over 3, 2, 1 and takes source columns 0, 1, 2 in that
  // order, so column 2 ends up at 1.
  struct Case {
    int xd, wd, xs, ws;
    std::vector<int> want;  // source column at destination 0..4, -1 untouched
  } cases[] = {
      {1, 3, 0, 3, {-1, 0, 1, 2, -1}},    // plain
      {3, -3, 0, 3, {-1, 2, 1, 0, -1}},   // mirrored onto the same pixels
      {1, 3, 2, -3, {-1, 2, 1, 0, -1}},   // a negative source extent mirrors too
      {3, -3, 2, -3, {-1, 0, 1, 2, -1}},  // both negative: no mirror
  };
  for (const auto& c : cases) {
    // Black is none of the source colours, so an untouched pixel can be told from a copied one.
    Canvas dst(5, 1, RGB(0, 0, 0));
    ASSERT_TRUE(StretchBlt(dst.dc, c.xd, 0, c.wd, 1, src.dc, c.xs, 0, c.ws, 1, SRCCOPY));
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(dst.at(i, 0), c.want[size_t(i)] < 0 ? RGB(0, 0, 0) : cols[c.want[size_t(i)]])
          << c.xd << "," << c.wd << " from " << c.xs << "," << c.ws << " at " << i;
  }
}

TEST(GdiBlit, HalftoneAveragesTheSourceBox)
{
  Canvas src(2, 2);
  SetPixel(src.dc, 0, 0, RGB(0, 0, 0));
  SetPixel(src.dc, 1, 0, RGB(100, 200, 40));
  SetPixel(src.dc, 0, 1, RGB(100, 0, 40));
  SetPixel(src.dc, 1, 1, RGB(200, 200, 0));
  Canvas dst(1, 1);
  SetStretchBltMode(dst.dc, HALFTONE);
  StretchBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 2, 2, SRCCOPY);
  // Each channel is the mean of the four pixels: red (0 + 100 + 100 + 200) / 4 = 100, green 400 /
  // 4 = 100, blue 80 / 4 = 20.
  EXPECT_EQ(dst.at(0, 0), RGB(100, 100, 20));
  EXPECT_EQ(GetStretchBltMode(dst.dc), HALFTONE);
}

TEST(GdiBlit, TransparentBltSkipsTheKeyColourAndStretches)
{
  Canvas src(2, 1);
  SetPixel(src.dc, 0, 0, kMagenta);
  SetPixel(src.dc, 1, 0, RGB(7, 8, 9));
  Canvas dst(4, 2, RGB(50, 50, 50));
  ASSERT_TRUE(TransparentBlt(dst.dc, 0, 0, 4, 2, src.dc, 0, 0, 2, 1, kMagenta));
  EXPECT_EQ(dst.at(0, 0), RGB(50, 50, 50));
  EXPECT_EQ(dst.at(1, 1), RGB(50, 50, 50));
  EXPECT_EQ(dst.at(2, 0), RGB(7, 8, 9));
  EXPECT_EQ(dst.at(3, 1), RGB(7, 8, 9));
  // Unlike StretchBlt, a negative width is refused and does not mirror.
  EXPECT_FALSE(TransparentBlt(dst.dc, 0, 0, -4, 2, src.dc, 0, 0, 2, 1, kMagenta));
}

TEST(GdiBlit, AlphaBlendMixesPremultipliedAndConstantAlpha)
{
  BITMAPINFO bi{};
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, -1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  uint32_t* px = static_cast<uint32_t*>(bits);
  px[0] = 0x80800000;  // premultiplied red at alpha 128: (128, 0, 0, 128)
  px[1] = 0x00000000;  // fully transparent
  HDC src = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(src, dib);
  {
    Canvas dst(2, 1, RGB(255, 255, 255));
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 2, 1, src, 0, 0, 2, 1, bf));
    EXPECT_EQ(dst.at(0, 0), RGB(255, 127, 127));  // 128 + 255 * 127 / 255
    EXPECT_EQ(dst.at(1, 0), RGB(255, 255, 255));
  }
  {
    Canvas dst(2, 1, RGB(0, 0, 200));
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 64, 0};  // constant alpha only: 64/255 of the source
    ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 2, 1, src, 0, 0, 2, 1, bf));
    // The products are rounded to nearest: 128 * 64 / 255 = 32.1 gives 32, and 200 * 191 / 255 =
    // 149.8 gives 150, where cutting off would give 149. The pixel's own alpha of 128 plays no
    // part.
    EXPECT_EQ(dst.at(0, 0), RGB(32, 0, 150));  // red 128*64/255, blue 200*191/255
  }
  {
    Canvas dst(2, 1);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // Columns 1 and 2 are asked of a bitmap that has only 0 and 1; the call must fail, not clip to
    // the source.
    EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 2, 1, src, 1, 0, 2, 1, bf)) << "source outside its bitmap";
  }
  SelectObject(src, old);
  DeleteObject(dib);
  DeleteDC(src);
}

namespace {

// Gives the pixel's whole 32-bit word in the bitmap's own memory, to read or write. Canvas::at
// drops the top byte, so checks of the alpha byte need this. The coordinates are not checked.
uint32_t& word(Canvas& c, int x, int y)
{
  plat::BitmapPixels px;
  plat::bitmap_pixels(c.bitmap, &px);
  return reinterpret_cast<uint32_t*>(px.bits + y * px.pitch)[x];
}

// Windows' formula one channel at a time: with per-pixel alpha each term is rounded and the sum
// clamped, with constant alpha alone the whole is rounded once.
uint32_t reference_blend(uint32_t sp, uint32_t dp, BLENDFUNCTION bf)
{
  // Division by 255 rounded to nearest in whole numbers. For x = 128 * 64 = 8192 it is 16639 /
  // 510, so 32.
  auto div255 = [](uint32_t x) { return (x * 2 + 255) / 510; };
  const uint32_t sca = bf.SourceConstantAlpha;
  const bool per_pixel = bf.AlphaFormat & AC_SRC_ALPHA;
  // The constant scales the pixel's own alpha: 128 with a constant of 128 gives 64. This product
  // weighs only the destination, as premultiplied source colours already hold their alpha.
  uint32_t a = per_pixel ? div255((sp >> 24) * sca) : sca, out = 0;
  // The loop runs to bit 24, so the alpha byte is blended by the same rule as the colours.
  for (int c = 0; c < 32; c += 8) {
    uint32_t s = (sp >> c) & 0xFF, d = (dp >> c) & 0xFF;
    uint32_t v = per_pixel ? div255(s * sca) + div255(d * (255 - a)) : div255(s * sca + d * (255 - sca));
    // A colour above its alpha can pass 255: source 255 with alpha 0 over 255 sums to 510.
    // Unclamped it would spill into the next channel.
    out |= std::min<uint32_t>(v, 255) << c;
  }
  return out;
}

// Source words on the edges of the fast paths: alpha 0, 1, 128, 254, 255, premultiplied or not
// (colour above alpha, a transparent word with colour), and the destination's own alpha.
void fill_edge_words(Canvas& src, Canvas& dst)
{
  const uint32_t alphas[] = {0, 255, 1, 254, 128, 255, 0};
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < src.width; ++x) {
      uint32_t a = alphas[(x + 2 * y) % 7];
      uint32_t c = (x * 37 + y * 11) % 256;
      if ((x + y) % 3 == 0)
        c = std::min(c, a);  // premultiplied
      word(src, x, y) = (a << 24) | (c << 16) | (((c * 3) % 256) << 8) | (255 - c);
    }
  // On the canvases used below red differs in every column and green in every row, so blending at
  // a shifted place shows. Blue at 255 lets sums go over the clamp.
  for (int y = 0; y < dst.height; ++y)
    for (int x = 0; x < dst.width; ++x)
      word(dst, x, y) = (uint32_t((x * 53 + y * 29) % 256) << 24) | (uint32_t(x * 17 % 256) << 16) |
                        (uint32_t(y * 41 % 256) << 8) | 0xFF;
}

}  // namespace

TEST(GdiBlit, AlphaBlendGivesTheReferenceFormulaOnEdgeValuesClippedAtTheDcEdges)
{
  // w and h serve source and destination alike, so nothing is stretched. The destination may hang
  // over its edges, but the source rectangle stays within its 16x8 bitmap in each case.
  struct Case {
    const char* what;
    int xd, yd, w, h, xs, ys;
    BYTE sca, format;
    RECT clip;  // a clip rectangle, or empty for none
  };
  const BYTE per = AC_SRC_ALPHA;
  const Case cases[] = {
      {"per pixel, constant 255", 1, 1, 12, 6, 2, 1, 255, per, {}},
      {"per pixel, constant 254", 1, 1, 12, 6, 2, 1, 254, per, {}},
      {"per pixel, constant 128", 0, 0, 14, 8, 0, 0, 128, per, {}},
      {"per pixel, constant 1", 0, 0, 14, 8, 0, 0, 1, per, {}},
      {"per pixel, constant 0", 0, 0, 14, 8, 0, 0, 0, per, {}},
      {"constant 255 alone", 2, 1, 10, 6, 1, 0, 255, 0, {}},
      {"constant 254 alone", 2, 1, 10, 6, 1, 0, 254, 0, {}},
      {"constant 1 alone", 2, 1, 10, 6, 1, 0, 1, 0, {}},
      {"constant 0 alone", 2, 1, 10, 6, 1, 0, 0, 0, {}},
      {"cut at the left and top edges", -5, -3, 14, 8, 0, 0, 255, per, {}},
      {"cut at the right and bottom edges", 6, 3, 14, 8, 0, 0, 255, per, {}},
      {"cut at every edge, constant 200", -2, -1, 16, 8, 0, 0, 200, per, {}},
      {"cut at every edge, constant alone", -2, -1, 16, 8, 0, 0, 90, 0, {}},
      {"inside a clip rectangle", 0, 0, 14, 8, 1, 0, 255, per, {3, 2, 9, 5}},
      {"inside a clip rectangle, constant 77", 0, 0, 14, 8, 1, 0, 77, per, {3, 2, 9, 5}},
  };
  for (const Case& c : cases) {
    Canvas src(16, 8), dst(12, 6);
    fill_edge_words(src, dst);
    std::vector<uint32_t> before;
    for (int y = 0; y < dst.height; ++y)
      for (int x = 0; x < dst.width; ++x)
        before.push_back(word(dst, x, y));
    // An empty RECT has right equal to left and sets no clip.
    if (c.clip.right > c.clip.left)
      IntersectClipRect(dst.dc, c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, c.sca, c.format};
    ASSERT_TRUE(AlphaBlend(dst.dc, c.xd, c.yd, c.w, c.h, src.dc, c.xs, c.ys, c.w, c.h, bf)) << c.what;
    int differing = 0;
    for (int y = 0; y < dst.height; ++y)
      for (int x = 0; x < dst.width; ++x) {
        uint32_t want = before[size_t(y * dst.width + x)];
        bool clipped = c.clip.right > c.clip.left &&
                       (x < c.clip.left || x >= c.clip.right || y < c.clip.top || y >= c.clip.bottom);
        // A cut at the left or top shifts the source with it: with xd -5 and yd -3, destination
        // (0, 0) takes source (5, 3). A pixel outside the blend or the clip must keep its whole
        // word.
        if (x >= c.xd && x < c.xd + c.w && y >= c.yd && y < c.yd + c.h && !clipped)
          want = reference_blend(word(src, c.xs + x - c.xd, c.ys + y - c.yd), want, bf);
        // Counts the wrong pixels but reports at most three for each case.
        if (word(dst, x, y) != want && differing++ < 3)
          ADD_FAILURE() << c.what << " at " << x << "," << y << ": " << std::hex << word(dst, x, y) << " for " << want;
      }
  }
}

TEST(GdiBlit, AlphaBlendOntoAnOverlappingPartOfItsOwnBitmapFailsAndAnotherPartBlends)
{
  Canvas c(16, 4), other(16, 4);
  fill_edge_words(c, other);
  std::vector<uint32_t> before;
  for (int x = 0; x < 16; ++x)
    before.push_back(word(c, x, 0));
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // Cleared so that the error read below comes from this call.
  SetLastError(0);
  // Source columns 0-7 and destination columns 2-9 of row 0 share 2-7.
  EXPECT_FALSE(AlphaBlend(c.dc, 2, 0, 8, 1, c.dc, 0, 0, 8, 1, bf));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  for (int x = 0; x < 16; ++x)
    EXPECT_EQ(word(c, x, 0), before[size_t(x)]) << x;
  // A second DC on another bitmap overlapping in coordinates only is no overlap.
  EXPECT_TRUE(AlphaBlend(other.dc, 2, 0, 8, 1, c.dc, 0, 0, 8, 1, bf));
  // Beside each other in one bitmap they blend.
  std::vector<uint32_t> under;
  // The next blend writes columns 8-15 of rows 2 and 3 and reads columns 0-7 of rows 0 and 1. Only
  // the destination has to be saved; the source can still be read from the bitmap afterwards.
  for (int y = 2; y < 4; ++y)
    for (int x = 8; x < 16; ++x)
      under.push_back(word(c, x, y));
  ASSERT_TRUE(AlphaBlend(c.dc, 8, 2, 8, 2, c.dc, 0, 0, 8, 2, bf));
  for (int y = 2; y < 4; ++y)
    for (int x = 8; x < 16; ++x)
      EXPECT_EQ(word(c, x, y), reference_blend(word(c, x - 8, y - 2), under[size_t((y - 2) * 8 + x - 8)], bf))
          << x << "," << y;
}

TEST(GdiBlit, GradientFillInterpolatesRectanglesAcrossAndDown)
{
  Canvas c(256, 4);
  // Vertex colours have 16 bits a channel with the 8-bit value in the high byte: 0xFF00 is 255,
  // 0x8000 is 128.
  TRIVERTEX v[2] = {{0, 0, 0x0000, 0x0000, 0xFF00, 0}, {256, 4, 0xFF00, 0x8000, 0x0000, 0}};
  GRADIENT_RECT r{0, 1};
  ASSERT_TRUE(GradientFill(c.dc, v, 2, &r, 1, GRADIENT_FILL_RECT_H));
  EXPECT_EQ(c.at(0, 0), RGB(0, 0, 255));
  // Halfway, at 128 of 256, red and blue are 127.5 and green is 64; the fraction is cut off.
  EXPECT_EQ(c.at(128, 2), RGB(127, 64, 127));
  // The right edge is exclusive, so the last column is 255/256 of the way: red 254.0, green 127.5
  // and blue 0.996 become 254, 127 and 0.
  EXPECT_EQ(c.at(255, 3), RGB(254, 127, 0));
  Canvas d(2, 100);
  TRIVERTEX w[2] = {{0, 0, 0, 0, 0, 0}, {2, 100, 0xC800, 0, 0, 0}};
  ASSERT_TRUE(GradientFill(d.dc, w, 2, &r, 1, GRADIENT_FILL_RECT_V));
  EXPECT_EQ(d.at(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(d.at(1, 50), RGB(100, 0, 0));
  // Only vertices 0 and 1 are passed, so index 5 must make the call fail.
  GRADIENT_RECT bad{0, 5};
  EXPECT_FALSE(GradientFill(d.dc, w, 2, &bad, 1, GRADIENT_FILL_RECT_V));
}

TEST(GdiBlit, DibsInEveryDepthDrawTheSamePicture)
{
  // A 3x2 picture: top row red, green, blue; bottom row white, black, grey.
  const COLORREF want[2][3] = {{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)},
                               {RGB(255, 255, 255), RGB(0, 0, 0), RGB(128, 128, 128)}};
  // BITMAPINFO itself declares a single palette entry; this has the same start with room for the
  // 256 an 8-bit DIB can use, and is cast to BITMAPINFO for the calls.
  struct Info {
    BITMAPINFOHEADER h;
    RGBQUAD colors[256];
  };
  for (int bpp : {4, 8, 24, 32}) {
    for (bool top_down : {false, true}) {
      Info info{};
      info.h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 3, top_down ? -2 : 2, 1, WORD(bpp), BI_RGB, 0, 0, 0, 0, 0};
      // The palette holds the six pixels in reading order, so a pixel's index is row * 3 + x.
      // RGBQUAD starts with blue, the reverse of COLORREF's order.
      for (int i = 0; i < 6; ++i) {
        COLORREF c = want[i / 3][i % 3];
        info.colors[i] = RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
      }
      std::vector<BYTE> bits(64, 0);
      // DIB rows are padded to 4 bytes: 3 pixels take 12 bits at 4 bpp and fill 4 bytes, 72 bits
      // at 24 bpp fill 12.
      int stride = ((3 * bpp + 31) / 32) * 4;
      for (int row = 0; row < 2; ++row) {
        int line = top_down ? row : 1 - row;  // memory order
        BYTE* p = bits.data() + line * stride;
        for (int x = 0; x < 3; ++x) {
          int idx = row * 3 + x;
          COLORREF c = want[row][x];
          // Two pixels share a byte, the left one in the high half: the top row's indices 0, 1, 2
          // are stored as 0x01, 0x20.
          if (bpp == 4)
            p[x / 2] |= BYTE(x % 2 ? idx : idx << 4);
          if (bpp == 8)
            p[x] = BYTE(idx);
          if (bpp >= 24) {
            p[x * (bpp / 8)] = GetBValue(c);
            p[x * (bpp / 8) + 1] = GetGValue(c);
            p[x * (bpp / 8) + 2] = GetRValue(c);
          }
        }
      }
      Canvas a(3, 2), b(3, 2), s(6, 4);
      ASSERT_EQ(SetDIBitsToDevice(a.dc, 0, 0, 3, 2, 0, 0, 0, 2, bits.data(), reinterpret_cast<BITMAPINFO*>(&info),
                                  DIB_RGB_COLORS),
                2);
      ASSERT_EQ(StretchDIBits(b.dc, 0, 0, 3, 2, 0, 0, 3, 2, bits.data(), reinterpret_cast<BITMAPINFO*>(&info),
                              DIB_RGB_COLORS, SRCCOPY),
                2);
      // The result counts source lines, so it is 2 even though four rows are drawn.
      ASSERT_EQ(StretchDIBits(s.dc, 0, 0, 6, 4, 0, 0, 3, 2, bits.data(), reinterpret_cast<BITMAPINFO*>(&info),
                              DIB_RGB_COLORS, SRCCOPY),
                2);
      void* dib_bits = nullptr;
      HBITMAP dib =
          CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &dib_bits, nullptr, 0);
      ASSERT_NE(dib, nullptr);
      // The section pads its rows the same way and keeps the header's row order, so the bytes can
      // be copied in one piece.
      std::memcpy(dib_bits, bits.data(), size_t(stride) * 2);
      HDC ddc = CreateCompatibleDC(nullptr);
      HGDIOBJ old = SelectObject(ddc, dib);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
          EXPECT_EQ(a.at(x, y), want[y][x]) << bpp << " " << top_down;
          EXPECT_EQ(b.at(x, y), want[y][x]) << bpp << " " << top_down;
          EXPECT_EQ(s.at(2 * x + 1, 2 * y + 1), want[y][x]) << bpp << " " << top_down;
          EXPECT_EQ(GetPixel(ddc, x, y), want[y][x]) << bpp << " " << top_down;
        }
      // A bottom-up DIB's source y counts from its bottom edge: row 0 of (0, 0, 3, 1) is the bottom row.
      Canvas one(3, 1);
      StretchDIBits(one.dc, 0, 0, 3, 1, 0, 0, 3, 1, bits.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                    SRCCOPY);
      EXPECT_EQ(one.at(0, 0), top_down ? want[0][0] : want[1][0]) << bpp;
      SelectObject(ddc, old);
      DeleteObject(dib);
      DeleteDC(ddc);
    }
  }
}

TEST(GdiBlit, GetDIBitsReadsBackBottomUpAndTopDown)
{
  Canvas c(2, 2);
  SetPixel(c.dc, 0, 0, RGB(1, 2, 3));
  SetPixel(c.dc, 1, 1, RGB(4, 5, 6));
  SelectObject(c.dc, c.old);  // GetDIBits wants the bitmap out of the DC, as on Windows
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  // With no buffer and biBitCount 0 the call only fills in the header, which the later calls then
  // reuse.
  ASSERT_NE(GetDIBits(c.dc, c.bitmap, 0, 0, nullptr, &bi, DIB_RGB_COLORS), 0);
  EXPECT_EQ(bi.bmiHeader.biWidth, 2);
  EXPECT_EQ(bi.bmiHeader.biBitCount, 32);
  uint32_t px[4];
  bi.bmiHeader.biHeight = 2;  // bottom-up: the first line in memory is the bottom row
  ASSERT_EQ(GetDIBits(c.dc, c.bitmap, 0, 2, px, &bi, DIB_RGB_COLORS), 2);
  // px[0] and px[1] are the bottom row, px[2] and px[3] the top, so (1, 1) is px[1] and (0, 0) is
  // px[2]. The mask drops the top byte, which holds no colour.
  EXPECT_EQ(px[1] & 0xFFFFFF, 0x040506u);
  EXPECT_EQ(px[2] & 0xFFFFFF, 0x010203u);
  bi.bmiHeader.biHeight = -2;
  ASSERT_EQ(GetDIBits(c.dc, c.bitmap, 0, 2, px, &bi, DIB_RGB_COLORS), 2);
  EXPECT_EQ(px[0] & 0xFFFFFF, 0x010203u);
  // Selected again, as the canvas's constructor left it and its drawing methods need it.
  SelectObject(c.dc, c.bitmap);
}

TEST(GdiBlit, HostileDibHeadersAreRefused)
{
  BITMAPINFO bi{};
  // 100000 x 100000 pixels of 4 bytes are 40,000,000,000 bytes, more than 32 bits can count.
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 100000, 100000, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  // Not null beforehand, so the check below shows that the failing call clears it.
  void* bits = reinterpret_cast<void*>(1);
  EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 4, 4, 1, 13, BI_RGB, 0, 0, 0, 0, 0};
  EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  // Depth and size are valid here, but a DIB section cannot hold RLE-compressed bits.
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 4, 4, 1, 8, BI_RLE8, 0, 0, 0, 0, 0};
  EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}
