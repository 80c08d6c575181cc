// Drawing onto a device context: key colours, transparent indices and alpha over a known
// background, stretching, clipping, and the exchange with GDI bitmaps.
#include <png.h>

#include <cstring>

#include <gtest/gtest.h>

#include "Encoders.h"
#include "image/CxImage.h"
#include "plat/gdi_surface.h"
#include "plat/image_draw_cache.h"
#include "win/gdi.h"

using testutil::Bytes;

namespace {

// A memory DC with a top-down 32-bit DIB section of w x h filled with one colour.
class Canvas {
public:
  Canvas(int w, int h, COLORREF fill) : m_w(w), m_h(h)
  {
    BITMAPINFO bmi;
    std::memset(&bmi, 0, sizeof(bmi));
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    // A negative height puts the top row first in memory, so at() can find row y without turning
    // it over.
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    m_dc = CreateCompatibleDC(NULL);
    void* bits = NULL;
    m_bitmap = CreateDIBSection(m_dc, &bmi, DIB_RGB_COLORS, &bits, NULL, 0);
    m_bits = static_cast<BYTE*>(bits);
    m_old = SelectObject(m_dc, m_bitmap);
    // A 32-bit BI_RGB pixel lies in memory as blue, green, red and a spare byte. Rows of whole
    // four-byte pixels need no padding, so one run over w * h pixels fills the section.
    for (int i = 0; i < w * h; ++i) {
      m_bits[i * 4] = GetBValue(fill);
      m_bits[i * 4 + 1] = GetGValue(fill);
      m_bits[i * 4 + 2] = GetRValue(fill);
      m_bits[i * 4 + 3] = 0;
    }
  }
  ~Canvas()
  {
    // The bitmap must leave the DC first, because GDI does not delete a bitmap that is still
    // selected.
    SelectObject(m_dc, m_old);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
  }
  HDC dc() const { return m_dc; }
  COLORREF at(int x, int y) const
  {
    // On a canvas 5 wide, (3, 1) is pixel 1 * 5 + 3 = 8 and starts at byte 32. The caller keeps x
    // and y inside the canvas.
    const BYTE* p = m_bits + (size_t(y) * m_w + x) * 4;
    return RGB(p[2], p[1], p[0]);
  }

private:
  int m_w, m_h;
  HDC m_dc;
  HBITMAP m_bitmap;
  HGDIOBJ m_old;
  BYTE* m_bits;
};

// A true-colour picture from rows of colours, top row first (a 24-bit BMP made by hand).
CxImage picture(const std::vector<std::vector<COLORREF>>& rows)
{
  // The first row sets the width, so there must be at least one row and the others must be as
  // long.
  const int w = int(rows[0].size()), h = int(rows.size());
  // BMP rows are padded to a multiple of four bytes: three pixels take 9 bytes and a stride of 12.
  const int stride = (w * 3 + 3) & ~3;
  Bytes b = {'B', 'M'};
  testutil::put32(b, DWORD(54 + stride * h));
  testutil::put32(b, 0);
  testutil::put32(b, 54);
  testutil::put32(b, 40);
  testutil::put32(b, DWORD(w));
  testutil::put32(b, DWORD(-h));
  testutil::put16(b, 1);
  testutil::put16(b, 24);
  // The fields so far end at byte 30; zeros up to 54 fill the rest of the info header, where a
  // compression of 0 means BI_RGB.
  b.resize(54, 0);
  for (const auto& row : rows) {
    for (COLORREF c : row)
      b.insert(b.end(), {GetBValue(c), GetGValue(c), GetRValue(c)});
    b.resize(b.size() + size_t(stride - w * 3), 0);
  }
  CxImage img;
  // ASSERT_TRUE returns without a value, so it cannot be used in a function that returns a
  // picture.
  EXPECT_TRUE(img.Decode(b.data(), DWORD(b.size()), CXIMAGE_FORMAT_BMP));
  return img;
}

const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0), kMagenta = RGB(255, 0, 255);

TEST(CxImageDraw, KeyColourPixelsLeaveTheBackground)
{
  CxImage img = picture({{kRed, kMagenta, kBlue}});
  img.SetTransColor(kMagenta);
  Canvas c(5, 3, kGreen);
  ASSERT_TRUE(img.Draw(c.dc(), 1, 1));
  EXPECT_EQ(c.at(0, 1), kGreen);
  EXPECT_EQ(c.at(1, 1), kRed);
  EXPECT_EQ(c.at(2, 1), kGreen);
  EXPECT_EQ(c.at(3, 1), kBlue);
  EXPECT_EQ(c.at(1, 0), kGreen);
}

TEST(CxImageDraw, OpaquePicturesCopyEveryPixel)
{
  CxImage img = picture({{kRed, kMagenta}, {kBlue, kRed}});
  Canvas c(2, 2, kGreen);
  ASSERT_TRUE(img.Draw(c.dc(), 0, 0));
  EXPECT_EQ(c.at(1, 0), kMagenta);
  EXPECT_EQ(c.at(0, 1), kBlue);
}

TEST(CxImageDraw, AlphaBlendsOverTheBackground)
{
  testutil::PngSpec s;
  s.width = 3, s.height = 1, s.colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
  s.rows = {{255, 0, 0, 255, 255, 0, 0, 128, 255, 0, 0, 0}};
  Bytes b = encode_png(s);
  CxImage img;
  ASSERT_TRUE(img.Decode(b.data(), DWORD(b.size())));
  Canvas c(3, 1, kBlue);
  ASSERT_TRUE(img.Draw(c.dc(), 0, 0));
  EXPECT_EQ(c.at(0, 0), kRed);
  COLORREF half = c.at(1, 0);
  // Alpha 128 gives red 255 * 128 / 255 = 128 and leaves 127 of the blue below; the tolerance of 2
  // admits other ways of rounding.
  EXPECT_NEAR(GetRValue(half), 128, 2);
  EXPECT_NEAR(GetBValue(half), 127, 2);
  EXPECT_EQ(c.at(2, 0), kBlue);
}

TEST(CxImageDraw, TransparentIndexOfAPalettisedPicture)
{
  testutil::GifFrame f;
  f.width = 2, f.height = 1, f.transparent = 0, f.indices = {0, 1};
  Bytes b = testutil::encode_gif(2, 1, {RGB(0, 0, 0), kRed}, {f});
  CxImage img;
  ASSERT_TRUE(img.Decode(b.data(), DWORD(b.size())));
  Canvas c(2, 1, kGreen);
  ASSERT_TRUE(img.Draw(c.dc(), 0, 0));
  EXPECT_EQ(c.at(0, 0), kGreen);
  EXPECT_EQ(c.at(1, 0), kRed);
}

TEST(CxImageDraw, StretchesByNearestPixelsAndHonoursTheClip)
{
  CxImage img = picture({{kRed, kBlue}});
  Canvas c(6, 3, kGreen);
  RECT dest = {0, 0, 4, 2};
  // Each source column covers two of the four target columns: 0 and 1 are red, 2 and 3 blue. The
  // right and bottom edges of the RECT are exclusive, so column 4 and row 2 stay green.
  ASSERT_TRUE(img.Draw(c.dc(), dest));
  EXPECT_EQ(c.at(0, 0), kRed);
  EXPECT_EQ(c.at(1, 1), kRed);
  EXPECT_EQ(c.at(2, 0), kBlue);
  EXPECT_EQ(c.at(3, 1), kBlue);
  EXPECT_EQ(c.at(4, 0), kGreen);
  EXPECT_EQ(c.at(0, 2), kGreen);

  Canvas clipped(6, 3, kGreen);
  // The clip cuts the stretched picture without moving or rescaling it: of red, red, blue, blue,
  // columns 1 and 2 remain, and in row 0 alone.
  RECT clip = {1, 0, 3, 1};
  ASSERT_TRUE(img.Draw(clipped.dc(), dest, &clip));
  EXPECT_EQ(clipped.at(0, 0), kGreen);
  EXPECT_EQ(clipped.at(1, 0), kRed);
  EXPECT_EQ(clipped.at(2, 0), kBlue);
  EXPECT_EQ(clipped.at(3, 0), kGreen);
  EXPECT_EQ(clipped.at(1, 1), kGreen);
}

TEST(CxImageDraw, NaturalSizeDrawIsClipped)
{
  CxImage img = picture({{kRed, kBlue, kRed}});
  Canvas c(3, 1, kGreen);
  RECT clip = {0, 0, 2, 1};
  // With -1 for both sizes the picture keeps its own 3 x 1, and the clip drops column 2.
  ASSERT_TRUE(img.Draw(c.dc(), 0, 0, -1, -1, &clip));
  EXPECT_EQ(c.at(1, 0), kBlue);
  EXPECT_EQ(c.at(2, 0), kGreen);
}

TEST(CxImageDraw, TurnedPictureDrawsTurned)
{
  CxImage img = picture({{kRed, kBlue}});
  ASSERT_TRUE(img.RotateRight());
  Canvas c(1, 2, kGreen);
  ASSERT_TRUE(img.Draw(c.dc(), 0, 0));
  EXPECT_EQ(c.at(0, 0), kRed);
  EXPECT_EQ(c.at(0, 1), kBlue);
}

// A picture holds one GDI object for drawing from its first draw until it goes or changes, and the
// count of those tells a long run's growth from a leak.
TEST(CxImageDraw, APictureHoldsOneDrawCacheFromItsFirstDrawUntilItGoesOrChanges)
{
  Canvas c(8, 8, kGreen);
  // Taken after the canvas exists, so its own GDI objects are in the baseline and the differences
  // below come from the pictures.
  size_t caches = plat::image_draw_cache_count(), objects = plat::gdi_object_count();
  {
    CxImage img = picture({{kRed, kBlue}});
    EXPECT_EQ(plat::image_draw_cache_count(), caches) << "nothing before the first draw";
    ASSERT_TRUE(img.Draw(c.dc(), 0, 0));
    ASSERT_TRUE(img.Draw(c.dc(), 2, 2));
    ASSERT_TRUE(img.Draw(c.dc(), 0, 0, 4, 2));  // stretched: a passing section besides
    EXPECT_EQ(plat::image_draw_cache_count(), caches + 1);
    // One more object after three draws: the second draw reuses the first one's cache, and the
    // stretched draw leaves nothing behind.
    EXPECT_EQ(plat::gdi_object_count(), objects + 1);
    CxImage copy = img;
    ASSERT_TRUE(copy.Draw(c.dc(), 0, 0));
    EXPECT_EQ(plat::image_draw_cache_count(), caches + 2);
    img.SetTransColor(kRed);  // new pixels for drawing: the cache goes until the next draw
    EXPECT_EQ(plat::image_draw_cache_count(), caches + 1);
  }
  EXPECT_EQ(plat::image_draw_cache_count(), caches);
  EXPECT_EQ(plat::gdi_object_count(), objects);
}

TEST(CxImageBitmap, CreatedFromABitmapKeepsItsPixelsAndRowOrder)
{
  Canvas c(2, 2, kGreen);
  SetPixel(c.dc(), 0, 0, kRed);
  SetPixel(c.dc(), 1, 1, kBlue);
  HBITMAP bitmap = static_cast<HBITMAP>(GetCurrentObject(c.dc(), OBJ_BITMAP));
  CxImage img;
  ASSERT_TRUE(img.CreateFromHBITMAP(bitmap));
  EXPECT_EQ(img.GetWidth(), 2u);
  EXPECT_EQ(img.GetPixelColor(0, 1), kRed);  // top-left: rows count from the bottom
  EXPECT_EQ(img.GetPixelColor(1, 0), kBlue);
  EXPECT_EQ(img.GetPixelColor(1, 1), kGreen);
  // The canvas fills the fourth byte of its pixels with 0; read as alpha, that would make the
  // picture wholly transparent.
  EXPECT_FALSE(img.HasAlpha());
  EXPECT_FALSE(img.CreateFromHBITMAP(NULL));
}

TEST(CxImageBitmap, MadeBitmapShowsThePicture)
{
  CxImage img = picture({{kRed, kBlue}});
  // The bitmap belongs to the caller, hence the DeleteObject below.
  HBITMAP bitmap = img.MakeBitmap();
  ASSERT_NE(bitmap, nullptr);
  BITMAP bm;
  ASSERT_NE(GetObject(bitmap, sizeof(bm), &bm), 0);
  EXPECT_EQ(bm.bmWidth, 2);
  EXPECT_EQ(bm.bmHeight, 1);
  Canvas c(2, 1, kGreen);
  // Copying through a second DC lets at() read the result whatever depth or row order the bitmap
  // has.
  HDC mem = CreateCompatibleDC(c.dc());
  HGDIOBJ old = SelectObject(mem, bitmap);
  BitBlt(c.dc(), 0, 0, 2, 1, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bitmap);
  EXPECT_EQ(c.at(0, 0), kRed);
  EXPECT_EQ(c.at(1, 0), kBlue);
}

}  // namespace
