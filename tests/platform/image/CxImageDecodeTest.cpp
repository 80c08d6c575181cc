// Decoding: pixels, palette, transparency, alpha, row order and frames of small pictures that
// the tests write with the format libraries or by hand.
#include <gif_lib.h>
#include <png.h>
#include <tiffio.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "Encoders.h"
#include "image/CxImage.h"
#include "plat/image_limits.h"

using testutil::Bytes;
using testutil::put16;
using testutil::put32;

namespace {

// The kit counts rows from the bottom; tests state pictures top row first.
COLORREF top_colour(const CxImage& img, long x, long r) { return img.GetPixelColor(x, long(img.GetHeight()) - 1 - r); }
// Row r counts from the top, so it is flipped before the call: in a picture 2 rows high, r = 0
// asks the kit for row 1.
BYTE top_alpha(const CxImage& img, long x, long r) { return img.GetAlpha(x, long(img.GetHeight()) - 1 - r); }
BYTE top_index(const CxImage& img, long x, long r) { return img.GetPixelIndex(x, long(img.GetHeight()) - 1 - r); }

// Leaving out the format passes CXIMAGE_FORMAT_UNKNOWN, which makes Decode find the format from
// the bytes. Tests that name a format therefore check one decoder, and tests that leave it out
// check the probing as well.
BOOL decode(CxImage& img, const Bytes& b, DWORD format = CXIMAGE_FORMAT_UNKNOWN)
{
  return img.Decode(b.data(), DWORD(b.size()), format);
}

// ---- PNG ------------------------------------------------------------------------------------

Bytes png_rgba_2x2()
{
  // The ICO, probe and file tests reuse this picture and rely on its 2 x 2 size and on alpha 128
  // at the top right, so a change here reaches beyond the PNG tests.
  testutil::PngSpec s;
  s.width = 2, s.height = 2, s.colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
  // Four bytes a pixel, top row first: opaque red and half-clear green, then fully clear blue and
  // an opaque dark colour. All four differ, so a swapped row or column shows up.
  s.rows = {{255, 0, 0, 255, 0, 255, 0, 128}, {0, 0, 255, 0, 10, 20, 30, 255}};
  return encode_png(s);
}

TEST(CxImagePng, TrueColourWithAlphaKeepsColoursAlphaAndRowOrder)
{
  CxImage img;
  ASSERT_TRUE(decode(img, png_rgba_2x2(), CXIMAGE_FORMAT_PNG));
  EXPECT_EQ(img.GetWidth(), 2u);
  EXPECT_EQ(img.GetPaletteSize(), 0u);
  EXPECT_TRUE(img.HasAlpha());
  EXPECT_EQ(top_colour(img, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(top_colour(img, 1, 0), RGB(0, 255, 0));
  EXPECT_EQ(top_alpha(img, 1, 0), 128);
  EXPECT_EQ(top_colour(img, 1, 1), RGB(10, 20, 30));
  EXPECT_EQ(top_alpha(img, 0, 1), 0);
  // Row 0 of the kit is the bottom row.
  EXPECT_EQ(img.GetPixelColor(0, 0), RGB(0, 0, 255));
}

// One row of the PNG table. The expectations look at the two ends of the top row, which are the
// same pixel when the picture is one pixel wide.
struct PngCase {
  const char* name;
  // Builds the spec when the test loop reaches the case, so the table itself holds no encoded
  // files.
  std::function<testutil::PngSpec()> make;
  // Four bytes per entry: 12 means three colours, 1024 a full table of 256, and 0 a true-colour
  // result.
  DWORD palette_bytes;
  // Expected HasAlpha. It stays false when transparency is carried by a key index or key colour
  // alone.
  bool alpha;
  long trans_index;  // -2: true colour with a key colour
  COLORREF top_left, top_right;
  // A pixel that matches the key index or key colour still reports 255 here, because the key is
  // kept apart from the alpha values.
  BYTE alpha_top_right;
};

// Rows are packed PNG row bytes, not pixels: two 4-bit pixels take one byte, while two 16-bit grey
// pixels take four.
testutil::PngSpec spec(int w, int h, int type, int depth, std::vector<Bytes> rows)
{
  testutil::PngSpec s;
  s.width = w, s.height = h, s.colour_type = type, s.depth = depth, s.rows = std::move(rows);
  return s;
}

// Grey pictures are expected as a 256-entry palette, with samples below 8 bits stretched to the
// full range. In the 2-bit case 0x70 is 01 11 in its top bits, so the samples 1 and 3 become 1 *
// 85 = 85 and 3 * 85 = 255.
const PngCase kPngCases[] = {
    {"palette 4-bit, one clear entry",
     [] {
       // The high nibble is the left pixel, so 0x12 gives index 1 and then index 2.
       auto s = spec(2, 1, PNG_COLOR_TYPE_PALETTE, 4, {{0x12}});
       s.palette = {RGB(1, 2, 3), RGB(200, 0, 0), RGB(0, 0, 200)};
       // Just one entry is clear and the rest are opaque, which a single transparent index can
       // express. The case therefore expects index 2 and no alpha.
       s.trns_alpha = {255, 255, 0};
       return s;
     },
     12, false, 2, RGB(200, 0, 0), RGB(0, 0, 200), 255},
    {"palette 8-bit, partial alpha",
     [] {
       auto s = spec(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {{0, 1}});
       s.palette = {RGB(9, 9, 9), RGB(50, 60, 70)};
       // An alpha of 100 is neither clear nor opaque, so a transparent index cannot hold it. The
       // case expects real alpha values and index -1.
       s.trns_alpha = {255, 100};
       return s;
     },
     8, true, -1, RGB(9, 9, 9), RGB(50, 60, 70), 100},
    {"grey 8-bit",
     [] {
       return spec(2, 1, PNG_COLOR_TYPE_GRAY, 8, {{0, 77}});
     },
     1024, false, -1, RGB(0, 0, 0), RGB(77, 77, 77), 255},
    {"grey 2-bit scaled", [] { return spec(2, 1, PNG_COLOR_TYPE_GRAY, 2, {{0x70}}); }, 1024, false, -1, RGB(85, 85, 85),
     RGB(255, 255, 255), 255},
    {"grey 16-bit keeps the high byte",
     [] {
       // PNG stores 16-bit samples high byte first: 0x12 0x34 is one sample and comes out as 0x12.
       return spec(2, 1, PNG_COLOR_TYPE_GRAY, 16, {{0x12, 0x34, 0xFE, 0x01}});
     },
     1024, false, -1, RGB(0x12, 0x12, 0x12), RGB(0xFE, 0xFE, 0xFE), 255},
    {"grey with key value",
     [] {
       auto s = spec(2, 1, PNG_COLOR_TYPE_GRAY, 8, {{5, 9}});
       // In the grey palette the index equals the grey level, so key value 9 is expected as
       // transparent index 9.
       s.trns_colour = true, s.trns_grey = 9;
       return s;
     },
     1024, false, 9, RGB(5, 5, 5), RGB(9, 9, 9), 255},
    {"grey and alpha",
     [] {
       // Grey and alpha bytes alternate, so the right pixel is grey 20 with alpha 40.
       return spec(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{10, 255, 20, 40}});
     },
     1024, true, -1, RGB(10, 10, 10), RGB(20, 20, 20), 40},
    {"RGB 16-bit",
     [] {
       // The low bytes 1, 2 and 3 must not reach the colour; a decoder that took the wrong half of
       // each sample would give nearly black.
       return spec(1, 1, PNG_COLOR_TYPE_RGB, 16, {{0xAB, 1, 0xCD, 2, 0xEF, 3}});
     },
     0, false, -1, RGB(0xAB, 0xCD, 0xEF), RGB(0xAB, 0xCD, 0xEF), 255},
    {"RGB with key colour",
     [] {
       auto s = spec(2, 1, PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3, 255, 0, 255}});
       // The key equals the right pixel. With trans_index at -2 the loop compares GetTransColor
       // with top_right, so the two have to stay the same colour.
       s.trns_colour = true, s.trns_r = 255, s.trns_g = 0, s.trns_b = 255;
       return s;
     },
     0, false, -2, RGB(1, 2, 3), RGB(255, 0, 255), 255},
};

TEST(CxImagePng, DecodesEveryColourTypeAsTheTableSays)
{
  for (const PngCase& c : kPngCases) {
    SCOPED_TRACE(c.name);
    CxImage img;
    // No format is given, so each variant must also be recognised as a PNG before it is decoded.
    ASSERT_TRUE(decode(img, encode_png(c.make())));
    EXPECT_EQ(img.GetFormat(), DWORD(CXIMAGE_FORMAT_PNG));
    EXPECT_EQ(img.GetPaletteSize(), c.palette_bytes);
    EXPECT_EQ(bool(img.HasAlpha()), c.alpha);
    // A true-colour picture has no index to report, so the key is checked by its colour instead.
    if (c.trans_index == -2) {
      EXPECT_TRUE(img.IsTransparent());
      EXPECT_EQ(img.GetTransColor(), c.top_right);
    } else {
      EXPECT_EQ(img.GetTransIndex(), c.trans_index);
      // Index 0 is a valid key; a negative index alone means that there is none.
      EXPECT_EQ(bool(img.IsTransparent()), c.trans_index >= 0);
    }
    EXPECT_EQ(top_colour(img, 0, 0), c.top_left);
    EXPECT_EQ(top_colour(img, long(img.GetWidth()) - 1, 0), c.top_right);
    EXPECT_EQ(top_alpha(img, long(img.GetWidth()) - 1, 0), c.alpha_top_right);
  }
}

TEST(CxImagePng, InterlacedPictureComesOutWhole)
{
  // PNG interlacing works on 8 x 8 blocks, so a side of 9 leaves partial blocks at the right and
  // bottom edges, where some passes have very few pixels.
  testutil::PngSpec s = spec(9, 9, PNG_COLOR_TYPE_GRAY, 8, {});
  for (int r = 0; r < 9; ++r) {
    Bytes row;
    for (int x = 0; x < 9; ++x)
      row.push_back(BYTE(r * 9 + x));
    // The pixels hold r * 9 + x, which runs from 0 to 80 without repeats, so a pixel put in the
    // wrong place by one of the passes cannot go unnoticed.
    s.rows.push_back(row);
  }
  s.interlaced = true;
  CxImage img;
  ASSERT_TRUE(decode(img, encode_png(s)));
  for (int r = 0; r < 9; ++r)
    for (int x = 0; x < 9; ++x)
      ASSERT_EQ(top_index(img, x, r), r * 9 + x);
}

// ---- JPEG -----------------------------------------------------------------------------------

bool near(COLORREF a, COLORREF b, int tolerance)
{
  // The channels are compared as ints, so a difference may be negative before std::abs. A
  // difference equal to the tolerance still passes.
  return std::abs(int(GetRValue(a)) - GetRValue(b)) <= tolerance &&
         std::abs(int(GetGValue(a)) - GetGValue(b)) <= tolerance &&
         std::abs(int(GetBValue(a)) - GetBValue(b)) <= tolerance;
}

Bytes jpeg_two_halves()
{
  // 16 x 16: the top half red, the bottom half blue.
  Bytes px;
  // The colour changes between rows 7 and 8. The test samples rows 2 and 13, well away from that
  // edge, where lossy coding could mix the two colours.
  for (int r = 0; r < 16; ++r)
    for (int x = 0; x < 16; ++x) {
      px.push_back(r < 8 ? 220 : 0);
      px.push_back(0);
      px.push_back(r < 8 ? 0 : 220);
    }
  return testutil::encode_jpeg(16, 16, 3, px, 100);
}

TEST(CxImageJpeg, ColourPictureIsTrueColourTopRowFirst)
{
  CxImage img;
  ASSERT_TRUE(decode(img, jpeg_two_halves()));
  EXPECT_EQ(img.GetFormat(), DWORD(CXIMAGE_FORMAT_JPG));
  EXPECT_EQ(img.GetPaletteSize(), 0u);
  EXPECT_FALSE(img.HasAlpha());
  // JPEG is lossy, so colours are compared within 12. Red against blue is far outside that, so a
  // flipped picture or swapped channels still fail.
  EXPECT_TRUE(near(top_colour(img, 3, 2), RGB(220, 0, 0), 12)) << std::hex << top_colour(img, 3, 2);
  EXPECT_TRUE(near(top_colour(img, 3, 13), RGB(0, 0, 220), 12)) << std::hex << top_colour(img, 3, 13);
}

TEST(CxImageJpeg, GreyPictureIsPalettisedGrey)
{
  // Parentheses matter here: they ask for 64 bytes of value 100, where braces would make a list of
  // two values.
  Bytes px(8 * 8, 100);
  CxImage img;
  ASSERT_TRUE(decode(img, testutil::encode_jpeg(8, 8, 1, px, 100), CXIMAGE_FORMAT_JPG));
  EXPECT_EQ(img.GetPaletteSize(), 1024u);
  // The index itself is compared with the grey level, which holds when entry n of the palette is
  // grey n.
  EXPECT_NEAR(top_index(img, 4, 4), 100, 2);
}

TEST(CxImageJpeg, RefusesAFileCutBeforeItsEnd)
{
  Bytes b = jpeg_two_halves();
  // libjpeg's stock data sources answer a cut file with a made-up end marker and a mere warning,
  // so a decoder that ignores warnings would return a half-filled picture. Here the decode must
  // fail and leave the image invalid.
  b.resize(b.size() / 2);
  CxImage img;
  EXPECT_FALSE(decode(img, b, CXIMAGE_FORMAT_JPG));
  EXPECT_FALSE(img.IsValid());
}

// ---- TIFF -----------------------------------------------------------------------------------

Bytes tiff_pixels(int w, int h, int channels)
{
  // Samples are interleaved with the top row first, and colours follow r * 16 + x * 8 + c * 60,
  // cut to a byte. Pixel x = 2, r = 1 has 16 + 16 + 60 = 92 in channel 1. Steps differ by row,
  // column and channel, so mixing these up changes the values. The JPEG-2000 tests use the same
  // pattern.
  Bytes px;
  for (int r = 0; r < h; ++r)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < channels; ++c)
        px.push_back(BYTE(c == 3 ? 255 - 10 * x : (r * 16 + x * 8 + c * 60) & 0xFF));
  return px;
}

TEST(CxImageTiff, StripsTilesAndCodecsGiveTheSamePixels)
{
  struct Case {
    const char* name;
    int compression;
    bool tiled;
  } cases[] = {{"plain strips", COMPRESSION_NONE, false},
               {"LZW strips", COMPRESSION_LZW, false},
               {"deflate tiles", COMPRESSION_ADOBE_DEFLATE, true},
               {"packbits tiles", COMPRESSION_PACKBITS, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testutil::TiffSpec s;
    // TIFF tile sides are multiples of 16, and neither 20 nor 18 is one, so the tiles at the right
    // and bottom reach past the picture and their padding must be dropped.
    s.width = 20, s.height = 18, s.compression = c.compression, s.tiled = c.tiled;
    s.pixels = tiff_pixels(20, 18, 3);
    CxImage img;
    ASSERT_TRUE(decode(img, testutil::encode_tiff(s)));
    EXPECT_EQ(img.GetFormat(), DWORD(CXIMAGE_FORMAT_TIF));
    ASSERT_EQ(img.GetWidth(), 20u);
    ASSERT_EQ(img.GetHeight(), 18u);
    for (int r = 0; r < 18; ++r)
      for (int x = 0; x < 20; ++x) {
        // The expected pixel comes straight from the input bytes: (r * 20 + x) * 3 is where its
        // red sample lies. All these codecs are lossless, so the match is exact.
        const BYTE* p = &s.pixels[(size_t(r) * 20 + x) * 3];
        ASSERT_EQ(top_colour(img, x, r), RGB(p[0], p[1], p[2])) << x << "," << r;
      }
  }
}

TEST(CxImageTiff, JpegInsideTiffDecodes)
{
  testutil::TiffSpec s;
  // The file stores YCbCr while the expected colour is RGB, so the decoder has to convert. One
  // flat colour keeps reduced chroma resolution from mattering.
  s.width = 16, s.height = 16, s.compression = COMPRESSION_JPEG, s.photometric = PHOTOMETRIC_YCBCR;
  for (int i = 0; i < 256; ++i)
    s.pixels.insert(s.pixels.end(), {30, 160, 90});
  CxImage img;
  ASSERT_TRUE(decode(img, testutil::encode_tiff(s), CXIMAGE_FORMAT_TIF));
  EXPECT_TRUE(near(top_colour(img, 8, 8), RGB(30, 160, 90), 8)) << std::hex << top_colour(img, 8, 8);
}

TEST(CxImageTiff, UnassociatedAlphaComesBackUnpremultiplied)
{
  testutil::TiffSpec s;
  s.width = 4, s.height = 2, s.channels = 4, s.unassociated_alpha = true;
  // Premultiplied by alpha 128, the second pixel would read about 100, 50, 25. The test expects
  // 200, 100, 50 within 2, which leaves room for rounding: 200 scaled down is 100, and scaled back
  // it is 199.
  s.pixels = {200, 100, 50, 255, 200, 100, 50, 128, 200, 100, 50, 0,   0, 0, 0, 255,
              1,   2,   3,  255, 1,   2,   3,  255, 1,   2,   3,  255, 1, 2, 3, 255};
  CxImage img;
  ASSERT_TRUE(decode(img, testutil::encode_tiff(s)));
  EXPECT_TRUE(img.HasAlpha());
  EXPECT_EQ(top_alpha(img, 1, 0), 128);
  // Only the alpha of this pixel is checked: once a colour has been multiplied by zero it cannot
  // be recovered.
  EXPECT_EQ(top_alpha(img, 2, 0), 0);
  EXPECT_TRUE(near(top_colour(img, 1, 0), RGB(200, 100, 50), 2)) << std::hex << top_colour(img, 1, 0);
  // The second row is opaque, so its colour has to match exactly.
  EXPECT_EQ(top_colour(img, 0, 1), RGB(1, 2, 3));
}

TEST(CxImageTiff, PaletteTiffGivesItsColours)
{
  testutil::TiffSpec s;
  s.width = 3, s.height = 1, s.channels = 1, s.photometric = PHOTOMETRIC_PALETTE;
  s.palette = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
  // The indices run backwards through the palette, so the left pixel is blue. A decoder that took
  // colours by position would give red there.
  s.pixels = {2, 1, 0};
  CxImage img;
  ASSERT_TRUE(decode(img, testutil::encode_tiff(s)));
  EXPECT_EQ(top_colour(img, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(top_colour(img, 2, 0), RGB(255, 0, 0));
}

// ---- GIF ------------------------------------------------------------------------------------

const std::vector<COLORREF> kGifColours = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};

// Makes a frame filled with one colour index, placed at (l, t) on the canvas. A transparent value
// of -1 means that the frame has no clear index.
testutil::GifFrame gif_frame(int l, int t, int w, int h, BYTE index, int delay, int transparent = -1)
{
  testutil::GifFrame f;
  f.left = l, f.top = t, f.width = w, f.height = h, f.delay = delay, f.transparent = transparent;
  f.indices.assign(size_t(w) * h, index);
  return f;
}

Bytes gif_three_frames()
{
  // Frame 0 covers the whole canvas in red, frame 1 puts green on columns and rows 1 to 2, and
  // frame 2 puts one blue pixel at the top left. Both frame tests and the copy test depend on
  // these positions and delays.
  std::vector<testutil::GifFrame> frames = {gif_frame(0, 0, 4, 4, 1, 10, 0), gif_frame(1, 1, 2, 2, 2, 20),
                                            gif_frame(0, 0, 1, 1, 3, 30)};
  frames[0].indices[0] = 0;  // the top-left pixel stays transparent
  return testutil::encode_gif(4, 4, kGifColours, frames);
}

TEST(CxImageGif, FirstFrameByDefaultWithFrameCountAndTransparentIndex)
{
  CxImage img;
  ASSERT_TRUE(decode(img, gif_three_frames()));
  EXPECT_EQ(img.GetFormat(), DWORD(CXIMAGE_FORMAT_GIF));
  EXPECT_EQ(img.GetFrameCount(), 3);
  // Four colours at four bytes each.
  EXPECT_EQ(img.GetPaletteSize(), 16u);
  EXPECT_EQ(img.GetTransIndex(), 0);
  EXPECT_TRUE(img.IsTransparent());
  EXPECT_EQ(top_index(img, 0, 0), 0);
  // Frame 1 would turn this pixel green, so red proves that later frames were counted but not
  // drawn.
  EXPECT_EQ(top_colour(img, 2, 2), RGB(255, 0, 0));
  EXPECT_EQ(img.GetFrameDelay(), 10u);
  // Without KeepAllFrames the separate frames are not kept, even for the frame that is shown.
  EXPECT_EQ(img.GetFrame(0), nullptr);
}

TEST(CxImageGif, KeptFramesAreComposedWithTheirDelays)
{
  CxImage img;
  // Both settings go in before decoding. With the defaults the image would show frame 0 and
  // GetFrame would return null, as the test above checks.
  img.KeepAllFrames(TRUE);
  img.SelectFrame(2);
  ASSERT_TRUE(decode(img, gif_three_frames()));
  ASSERT_NE(img.GetFrame(2), nullptr);
  EXPECT_EQ(img.GetFrame(3), nullptr);
  const DWORD delays[3] = {10, 20, 30};
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(img.GetFrame(k)->GetFrameDelay(), delays[k]);
  // Frame 1 draws green over the middle of frame 0; frame 2 blue over the top-left.
  const CxImage& f1 = *img.GetFrame(1);
  EXPECT_EQ(top_colour(f1, 1, 1), RGB(0, 255, 0));
  EXPECT_EQ(top_colour(f1, 0, 3), RGB(255, 0, 0));
  // Frame 1 does not reach this corner, so the clear pixel of frame 0 must survive the
  // composition.
  EXPECT_EQ(top_index(f1, 0, 0), 0);
  EXPECT_EQ(top_colour(*img.GetFrame(2), 0, 0), RGB(0, 0, 255));
  // The image itself shows the selected frame.
  EXPECT_EQ(top_colour(img, 0, 0), RGB(0, 0, 255));
  // Frame 2 is a single pixel, so the rest of the selected image still shows what frames 0 and 1
  // left behind.
  EXPECT_EQ(top_colour(img, 2, 2), RGB(0, 255, 0));
}

TEST(CxImageGif, LocalColourTablesTurnTheFramesIntoTrueColour)
{
  std::vector<testutil::GifFrame> frames = {gif_frame(0, 0, 2, 2, 1, 5), gif_frame(0, 0, 1, 1, 1, 5)};
  // Index 1 is red in the shared table but 10, 20, 30 in this one. Both colours appear in the
  // composed frame 1, so the shared palette no longer serves and a palette size of 0 is expected.
  frames[1].local = {RGB(0, 0, 0), RGB(10, 20, 30)};
  CxImage img;
  img.KeepAllFrames(TRUE);
  ASSERT_TRUE(decode(img, testutil::encode_gif(2, 2, kGifColours, frames)));
  EXPECT_EQ(img.GetPaletteSize(), 0u);
  EXPECT_EQ(top_colour(*img.GetFrame(1), 0, 0), RGB(10, 20, 30));
  EXPECT_EQ(top_colour(*img.GetFrame(1), 1, 1), RGB(255, 0, 0));
}

TEST(CxImageGif, DisposalToBackgroundClearsTheFrameRectangle)
{
  std::vector<testutil::GifFrame> frames = {gif_frame(0, 0, 2, 2, 1, 5, 0), gif_frame(0, 0, 1, 1, 2, 5)};
  frames[0].indices[0] = 0;
  // The rectangle of frame 0 is cleared before frame 1 is drawn. Without this, pixel (1, 1) would
  // keep red, index 1, because frame 1 covers just the top-left pixel.
  frames[0].disposal = DISPOSE_BACKGROUND;
  CxImage img;
  img.SelectFrame(1);
  ASSERT_TRUE(decode(img, testutil::encode_gif(2, 2, kGifColours, frames)));
  EXPECT_EQ(top_colour(img, 0, 0), RGB(0, 255, 0));
  EXPECT_EQ(top_index(img, 1, 1), 0);  // back to the transparent background
}

// ---- JPEG-2000 ------------------------------------------------------------------------------

TEST(CxImageJp2, FilesAndCodeStreamsDecodeLosslessPictures)
{
  Bytes rgb = tiff_pixels(8, 6, 3);
  Bytes grey = tiff_pixels(8, 6, 1);
  for (bool code_stream : {false, true}) {
    SCOPED_TRACE(code_stream ? "code stream" : "JP2 file");
    CxImage img;
    // The three-channel picture goes through probing and the grey one below names its format, so
    // both ways in are tried for files and for bare code streams.
    ASSERT_TRUE(decode(img, testutil::encode_jp2(8, 6, 3, rgb, code_stream)));
    EXPECT_EQ(img.GetFormat(), DWORD(CXIMAGE_FORMAT_JP2));
    for (int r = 0; r < 6; ++r)
      for (int x = 0; x < 8; ++x) {
        const BYTE* p = &rgb[(size_t(r) * 8 + x) * 3];
        ASSERT_EQ(top_colour(img, x, r), RGB(p[0], p[1], p[2]));
      }
    CxImage g;
    ASSERT_TRUE(decode(g, testutil::encode_jp2(8, 6, 1, grey, code_stream), CXIMAGE_FORMAT_JP2));
    EXPECT_EQ(g.GetPaletteSize(), 1024u);
    // Column 5 of row 4 holds 4 * 16 + 5 * 8 = 104. Lossless coding and a grey palette make the
    // index equal to that value.
    EXPECT_EQ(top_index(g, 5, 4), grey[4 * 8 + 5]);
  }
}

TEST(CxImageJp2, RefusesATruncatedCodeStream)
{
  Bytes b = testutil::encode_jp2(8, 6, 3, tiff_pixels(8, 6, 3), true);
  // A third of the stream is missing. The decoder must report failure rather than hand back
  // whatever part it managed to decode.
  b.resize(b.size() * 2 / 3);
  CxImage img;
  EXPECT_FALSE(decode(img, b, CXIMAGE_FORMAT_JP2));
}

// ---- BMP ------------------------------------------------------------------------------------

// A BMP file: file header, a 40-byte (or 12-byte core) info header, extra header bytes
// (masks), colour table, pixels.
Bytes bmp(LONG w, LONG h, WORD bpp, DWORD compression, const std::vector<COLORREF>& table, const Bytes& pixels,
          const std::vector<DWORD>& masks = {}, bool core = false)
{
  Bytes info;
  if (core) {
    // The core header has 16-bit sizes and no compression field, so the compression and masks
    // arguments have no effect in this branch.
    put32(info, 12);
    put16(info, unsigned(w));
    put16(info, unsigned(h));
    put16(info, 1);
    put16(info, bpp);
  } else {
    // Four masks lie inside a 108-byte header, at offset 40. Three masks instead follow a 40-byte
    // header as extra bytes, and the size field stays 40.
    put32(info, masks.size() == 4 ? 108 : 40);
    put32(info, DWORD(w));
    // A negative height means that the top row comes first in the file; the cast keeps its two's
    // complement bits.
    put32(info, DWORD(h));
    put16(info, 1);
    put16(info, bpp);
    put32(info, compression);
    put32(info, DWORD(pixels.size()));
    put32(info, 2835);
    put32(info, 2835);
    // Stating the count allows a table shorter than the depth permits, such as four colours at 8
    // bits.
    put32(info, DWORD(table.size()));
    put32(info, 0);
    for (DWORD m : masks)
      put32(info, m);
    // 40 bytes and four masks make 56; zeros fill the header up to the size it declared.
    if (masks.size() == 4)
      info.resize(108, 0);
  }
  // Colours are stored blue, green, red. The 40-byte and 108-byte headers use a fourth, zero byte
  // per entry, the core header does not.
  for (COLORREF c : table) {
    info.push_back(GetBValue(c));
    info.push_back(GetGValue(c));
    info.push_back(GetRValue(c));
    if (!core)
      info.push_back(0);
  }
  Bytes out = {'B', 'M'};
  put32(out, DWORD(14 + info.size() + pixels.size()));
  put32(out, 0);
  // Pixels start after the 14-byte file header and everything gathered in info. An 8-bit file with
  // four colours has them at 14 + 40 + 16 = 70.
  put32(out, DWORD(14 + info.size()));
  out.insert(out.end(), info.begin(), info.end());
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

// Unlike the PNG table, this one also checks the bottom-left pixel, since BMP rows may run in
// either direction.
struct BmpCase {
  const char* name;
  Bytes file;
  bool palettised;
  COLORREF top_left, top_right, bottom_left;
  BYTE alpha_top_left;
};

std::vector<BmpCase> bmp_cases()
{
  const std::vector<COLORREF> two = {RGB(0, 0, 0), RGB(255, 255, 255)};
  const std::vector<COLORREF> four = {RGB(1, 1, 1), RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200)};
  // Rows are padded to four bytes. In the 1-bit case 0xA0 is 101 and 0x60 is 011. The 555 pixel is
  // 0x7C1F, red and blue at 31, which must widen to 255. In the RLE8 case the top row's absolute
  // run gives three of its four pixels, followed by a padding byte; the fourth is expected to be
  // index 0.
  return {
      // 3 x 2, bottom row first in the file: bottom = 1 0 1, top = 0 1 1.
      {"1-bit", bmp(3, 2, 1, 0, two, {0xA0, 0, 0, 0, 0x60, 0, 0, 0}), true, RGB(0, 0, 0), RGB(255, 255, 255),
       RGB(255, 255, 255), 255},
      {"4-bit", bmp(2, 2, 4, 0, four, {0x33, 0, 0, 0, 0x12, 0, 0, 0}), true, RGB(200, 0, 0), RGB(0, 200, 0),
       RGB(0, 0, 200), 255},
      {"8-bit top-down", bmp(2, -2, 8, 0, four, {1, 2, 0, 0, 3, 3, 0, 0}), true, RGB(200, 0, 0), RGB(0, 200, 0),
       RGB(0, 0, 200), 255},
      {"core header 24-bit", bmp(1, 2, 24, 0, {}, {1, 2, 3, 0, 4, 5, 6, 0}, {}, true), false, RGB(6, 5, 4),
       RGB(6, 5, 4), RGB(3, 2, 1), 255},
      {"16-bit 555", bmp(1, 1, 16, 0, {}, {0x1F, 0x7C, 0, 0}), false, RGB(255, 0, 255), RGB(255, 0, 255),
       RGB(255, 0, 255), 255},
      {"16-bit 565 bit fields", bmp(1, 1, 16, 3, {}, {0xE0, 0x07, 0, 0}, {0xF800, 0x07E0, 0x001F}), false,
       RGB(0, 255, 0), RGB(0, 255, 0), RGB(0, 255, 0), 255},
      {"24-bit bottom-up", bmp(2, 2, 24, 0, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}), false,
       RGB(9, 8, 7), RGB(12, 11, 10), RGB(3, 2, 1), 255},
      {"32-bit plain ignores the fourth byte", bmp(1, 1, 32, 0, {}, {1, 2, 3, 0}), false, RGB(3, 2, 1), RGB(3, 2, 1),
       RGB(3, 2, 1), 255},
      {"32-bit with an alpha mask", bmp(1, 1, 32, 3, {}, {1, 2, 3, 77}, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}), false,
       RGB(3, 2, 1), RGB(3, 2, 1), RGB(3, 2, 1), 77},
      // RLE8 4 x 2: bottom row a run of three 1s and a 2; top row absolute 3 0 1.
      {"RLE8", bmp(4, 2, 8, 1, four, {3, 1, 1, 2, 0, 0, 0, 3, 3, 0, 1, 0, 0, 1}), true, RGB(0, 0, 200), RGB(1, 1, 1),
       RGB(200, 0, 0), 255},
      // RLE4 4 x 1: a run of four alternating 1 and 2.
      {"RLE4", bmp(4, 1, 4, 2, four, {4, 0x12, 0, 1}), true, RGB(200, 0, 0), RGB(0, 200, 0), RGB(200, 0, 0), 255},
  };
}

TEST(CxImageBmp, DecodesEveryDepthAndLayout)
{
  for (const BmpCase& c : bmp_cases()) {
    SCOPED_TRACE(c.name);
    CxImage img;
    ASSERT_TRUE(decode(img, c.file));
    EXPECT_EQ(img.GetFormat(), DWORD(CXIMAGE_FORMAT_BMP));
    EXPECT_EQ(img.GetPaletteSize() > 0, c.palettised);
    long w = long(img.GetWidth());
    EXPECT_EQ(top_colour(img, 0, 0), c.top_left) << std::hex << top_colour(img, 0, 0);
    EXPECT_EQ(top_colour(img, w - 1, 0), c.top_right) << std::hex << top_colour(img, w - 1, 0);
    // Asks the kit directly for its row 0, the bottom row, without the flip done in top_colour.
    EXPECT_EQ(img.GetPixelColor(0, 0), c.bottom_left) << std::hex << img.GetPixelColor(0, 0);
    EXPECT_EQ(top_alpha(img, 0, 0), c.alpha_top_left);
  }
}

TEST(CxImageBmp, RefusesPixelsShorterThanTheHeaderClaims)
{
  Bytes b = bmp(4, 4, 24, 0, {}, Bytes(48, 7));
  // Four rows of 12 bytes make 48, so cutting 10 leaves the last stored row incomplete while the
  // header still claims all of it.
  b.resize(b.size() - 10);
  CxImage img;
  EXPECT_FALSE(decode(img, b));
}

TEST(CxImageBmp, RefusesAnRleStreamThatRunsOutBeforeItsEnd)
{
  CxImage img;
  // The stream fills one row of four pixels and ends the line, then stops without the 0, 1 pair
  // that closes the bitmap.
  EXPECT_FALSE(decode(img, bmp(4, 4, 8, 1, {RGB(0, 0, 0)}, {4, 0, 0, 0})));
}

TEST(CxImageBmp, RleRunsPastTheRowAndDeltasPastTheEndStayInside)
{
  // A run of 255 on a 2-pixel row, a delta far outside, then the end.
  CxImage img;
  // Unlike a stream that runs out, this one is closed properly, so decoding must succeed: the run
  // is clipped to its row and the jump of 200 by 200 writes nothing.
  ASSERT_TRUE(decode(img, bmp(2, 2, 8, 1, {RGB(0, 0, 0), RGB(9, 9, 9)}, {255, 1, 0, 2, 200, 200, 0, 1})));
  EXPECT_EQ(img.GetPixelColor(1, 0), RGB(9, 9, 9));
}

// ---- ICO ------------------------------------------------------------------------------------

Bytes ico(const Bytes& entry)
{
  Bytes out;
  put16(out, 0);
  put16(out, 1);
  put16(out, 1);
  // The directory states 2 x 2 here and 32 bits below, whatever the entry holds. The 8-bit icon
  // test therefore passes only if the depth is taken from the entry's own header.
  out.insert(out.end(), {2, 2, 0, 0});
  put16(out, 1);
  put16(out, 32);
  put32(out, DWORD(entry.size()));
  // The image starts after the 6-byte icon header and one 16-byte directory entry: 6 + 16 = 22.
  put32(out, 22);
  out.insert(out.end(), entry.begin(), entry.end());
  return out;
}

Bytes dib(LONG w, LONG h, WORD bpp, const std::vector<COLORREF>& table, const Bytes& bits)
{
  Bytes b = bmp(w, h, bpp, 0, table, bits);
  // An icon entry has no BMP file header, so its 14 bytes are dropped. Callers pass twice the
  // picture height, because an icon counts the colour rows and the mask rows together.
  return Bytes(b.begin() + 14, b.end());
}

TEST(CxImageIco, AndMaskMakesTransparentPixels)
{
  // 2 x 2, 8-bit: colour rows (4 bytes each), then mask rows (4 bytes each), bottom first.
  Bytes bits = {1, 2, 0, 0, 3, 1, 0, 0, 0x40, 0, 0, 0, 0x80, 0, 0, 0};
  // The first mask row, 0x40, clears the right pixel of the bottom row; the second, 0x80, clears
  // the left pixel of the top row.
  CxImage img;
  ASSERT_TRUE(decode(img, ico(dib(2, 4, 8, {RGB(0, 0, 0), RGB(10, 0, 0), RGB(0, 10, 0), RGB(0, 0, 10)}, bits))));
  EXPECT_EQ(img.GetFormat(), DWORD(CXIMAGE_FORMAT_ICO));
  // The header says 4 rows, of which half are the mask.
  ASSERT_EQ(img.GetHeight(), 2u);
  EXPECT_TRUE(img.HasAlpha());
  EXPECT_EQ(top_alpha(img, 0, 0), 0);
  EXPECT_EQ(top_alpha(img, 1, 0), 255);
  EXPECT_EQ(img.GetAlpha(1, 0), 0);
  // A masked pixel becomes clear but keeps its colour, here index 3.
  EXPECT_EQ(top_colour(img, 0, 0), RGB(0, 0, 10));
}

TEST(CxImageIco, ThirtyTwoBitIconKeepsItsAlpha)
{
  // Pixels are blue, green, red, alpha with the bottom row first, so 200 and 0 belong to the
  // bottom row.
  Bytes bits = {1, 2, 3, 200, 4, 5, 6, 0, 7, 8, 9, 255, 0, 0, 0, 10};
  bits.resize(bits.size() + 8, 0);  // the mask, unused
  CxImage img;
  ASSERT_TRUE(decode(img, ico(dib(2, 4, 32, {}, bits))));
  EXPECT_TRUE(img.HasAlpha());
  EXPECT_EQ(img.GetAlpha(0, 0), 200);
  EXPECT_EQ(img.GetAlpha(1, 0), 0);
  EXPECT_EQ(top_colour(img, 0, 0), RGB(9, 8, 7));
}

TEST(CxImageIco, EmbeddedPngDecodes)
{
  CxImage img;
  ASSERT_TRUE(decode(img, ico(png_rgba_2x2()), CXIMAGE_FORMAT_ICO));
  EXPECT_EQ(top_alpha(img, 1, 0), 128);
}

// ---- TGA ------------------------------------------------------------------------------------

Bytes tga(BYTE type, WORD w, WORD h, BYTE bpp, BYTE descriptor, const Bytes& body, const Bytes& map = {},
          WORD map_length = 0)
{
  // An 18-byte header with no identification text. A map length of zero also switches off the
  // colour map flag and its 24-bit entry size.
  Bytes out = {0, BYTE(map_length ? 1 : 0), type};
  put16(out, 0);
  put16(out, map_length);
  out.push_back(map_length ? 24 : 0);
  put16(out, 0);
  put16(out, 0);
  put16(out, w);
  put16(out, h);
  out.push_back(bpp);
  // Bit 0x20 puts the top row first, and the low four bits count the alpha bits: 0x28 means top
  // row first with 8 bits of alpha.
  out.push_back(descriptor);
  out.insert(out.end(), map.begin(), map.end());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

TEST(CxImageTga, DecodesTheTableOfLayouts)
{
  // In the run-length cases a packet byte with its high bit set is a run and one without it is
  // literal, both holding the count less one: 0x81 repeats the next pixel twice and 0x00 copies
  // one. The colour map is stored blue, green, red, so entry 0 is red and entry 1 blue.
  struct Case {
    const char* name;
    Bytes file;
    COLORREF top_left, top_right;
    BYTE alpha_top_right;
  } cases[] = {
      {"24-bit bottom-left origin", tga(2, 2, 2, 24, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), RGB(9, 8, 7),
       RGB(12, 11, 10), 255},
      {"32-bit top-left origin with alpha", tga(2, 2, 1, 32, 0x28, {1, 2, 3, 255, 4, 5, 6, 9}), RGB(3, 2, 1),
       RGB(6, 5, 4), 9},
      {"16-bit", tga(2, 1, 1, 16, 0, {0x1F, 0x00}), RGB(0, 0, 255), RGB(0, 0, 255), 255},
      {"run-length 24-bit", tga(10, 3, 1, 24, 0x20, {0x81, 1, 2, 3, 0x00, 7, 8, 9}), RGB(3, 2, 1), RGB(9, 8, 7), 255},
      {"colour-mapped", tga(1, 2, 1, 8, 0x20, {1, 0}, {0, 0, 255, 255, 0, 0}, 2), RGB(0, 0, 255), RGB(255, 0, 0), 255},
      {"run-length grey", tga(11, 2, 1, 8, 0x20, {0x81, 80}), RGB(80, 80, 80), RGB(80, 80, 80), 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CxImage img;
    ASSERT_TRUE(decode(img, c.file, CXIMAGE_FORMAT_TGA));
    long w = long(img.GetWidth());
    EXPECT_EQ(top_colour(img, 0, 0), c.top_left) << std::hex << top_colour(img, 0, 0);
    EXPECT_EQ(top_colour(img, w - 1, 0), c.top_right) << std::hex << top_colour(img, w - 1, 0);
    EXPECT_EQ(top_alpha(img, w - 1, 0), c.alpha_top_right);
  }
}

TEST(CxImageTga, RefusesARunLengthStreamThatEndsEarly)
{
  CxImage img;
  // 0x83 is a run of four pixels, enough for one row of the four.
  EXPECT_FALSE(decode(img, tga(10, 4, 4, 24, 0, {0x83, 1, 2, 3}), CXIMAGE_FORMAT_TGA));
}

// ---- WBMP -----------------------------------------------------------------------------------

TEST(CxImageWbmp, OneBitRowsTopFirst)
{
  // 10 x 2: the top row starts white, black; the bottom row is all black but the last pixel.
  Bytes b = {0, 0, 10, 2, 0x80, 0x00, 0x00, 0x40};
  // Ten pixels take two bytes a row, high bit first, and a set bit is white. In the bottom row the
  // 0x40 of the second byte is column 9.
  CxImage img;
  ASSERT_TRUE(decode(img, b, CXIMAGE_FORMAT_WBMP));
  EXPECT_EQ(img.GetPaletteSize(), 8u);
  EXPECT_EQ(top_colour(img, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(top_colour(img, 1, 0), RGB(0, 0, 0));
  EXPECT_EQ(top_colour(img, 9, 1), RGB(255, 255, 255));
}

// ---- Probing, formats without a decoder, files ---------------------------------------------

TEST(CxImageProbe, FormatZeroFindsEveryBuiltInDecoder)
{
  // TGA and WBMP have no signature, so a probe can judge them just by whether their fields make
  // sense. The other files must not be mistaken for them, and an icon that holds a PNG must still
  // be reported as an icon.
  struct Case {
    Bytes file;
    DWORD format;
  } cases[] = {
      {png_rgba_2x2(), CXIMAGE_FORMAT_PNG},
      {jpeg_two_halves(), CXIMAGE_FORMAT_JPG},
      {gif_three_frames(), CXIMAGE_FORMAT_GIF},
      {bmp_cases()[0].file, CXIMAGE_FORMAT_BMP},
      {ico(png_rgba_2x2()), CXIMAGE_FORMAT_ICO},
      {testutil::encode_tiff({4, 4, 3, COMPRESSION_NONE, PHOTOMETRIC_RGB, false, false, {}, Bytes(48, 1)}),
       CXIMAGE_FORMAT_TIF},
      {testutil::encode_jp2(4, 4, 3, Bytes(48, 1), false), CXIMAGE_FORMAT_JP2},
      {tga(2, 2, 2, 24, 0, Bytes(12, 1)), CXIMAGE_FORMAT_TGA},
      {Bytes{0, 0, 8, 1, 0xFF}, CXIMAGE_FORMAT_WBMP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    CxImage img;
    ASSERT_TRUE(decode(img, c.file));
    EXPECT_EQ(img.GetFormat(), c.format);
  }
}

TEST(CxImageProbe, AGivenFormatDecodesOnlyThatFormat)
{
  CxImage img;
  // The bytes are a good PNG, so success here would mean that a named format falls back to
  // probing.
  EXPECT_FALSE(decode(img, png_rgba_2x2(), CXIMAGE_FORMAT_BMP));
  EXPECT_FALSE(img.IsValid());
}

TEST(CxImageProbe, PcxWmfAndMngComeOutEmptyWithoutFrames)
{
  for (DWORD format : {CXIMAGE_FORMAT_PCX, CXIMAGE_FORMAT_WMF, CXIMAGE_FORMAT_MNG}) {
    CxImage img;
    // The same bytes decode as a PNG elsewhere, so the failure comes from the requested format and
    // not from damaged input.
    EXPECT_FALSE(decode(img, png_rgba_2x2(), format));
    EXPECT_EQ(img.GetWidth(), 0u);
    EXPECT_EQ(img.GetHeight(), 0u);
    EXPECT_EQ(img.GetFrameCount(), 0);
  }
}

TEST(CxImageFile, LoadsAWindowsStylePath)
{
  // This has to be a writable array, since mkdtemp replaces the X characters in place.
  char dir[] = "/tmp/vrak-image-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/card.png";
  Bytes b = png_rgba_2x2();
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(b.data(), 1, b.size(), f);
  // Closing flushes the buffered bytes; loading before this could find a short or empty file.
  std::fclose(f);
  // On Linux a backslash is an ordinary character in a file name, so this path opens only if Load
  // turns it into a slash.
  std::string windows = std::string(dir) + "\\card.png";
  CxImage img;
  EXPECT_TRUE(img.Load(windows.c_str(), CXIMAGE_FORMAT_PNG));
  EXPECT_EQ(img.GetWidth(), 2u);
  CxImage missing;
  EXPECT_FALSE(missing.Load((std::string(dir) + "/none.png").c_str()));
  std::remove(path.c_str());

  // A GBK name in the program, stored as UTF-8 on disk, in another case.
  std::string utf8 = std::string(dir) + "/\xe6\xa1\x86Right.png";
  f = std::fopen(utf8.c_str(), "wb");
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
  CxImage frame;
  // The disk name has a capital R and the requested one does not. Where file names are
  // case-sensitive, a plain open would miss it, so Load has to match the name without regard to
  // case.
  EXPECT_TRUE(frame.Load((std::string(dir) + "\\框right.png").c_str(), CXIMAGE_FORMAT_PNG));
  std::remove(utf8.c_str());
  // rmdir removes empty directories only, so both pictures have to be deleted first.
  rmdir(dir);
}

// ---- Copies ---------------------------------------------------------------------------------

TEST(CxImageCopy, CopiesAreDeepAndKeepFrames)
{
  CxImage img;
  // Without this there would be no separate frames for the copy to take over.
  img.KeepAllFrames(TRUE);
  ASSERT_TRUE(decode(img, gif_three_frames()));
  CxImage copy(img);
  // Destroying the source before the checks shows that the copy owns its frames; shared ones would
  // be gone by now.
  img.Destroy();
  EXPECT_EQ(copy.GetFrameCount(), 3);
  ASSERT_NE(copy.GetFrame(1), nullptr);
  EXPECT_EQ(top_colour(*copy.GetFrame(1), 1, 1), RGB(0, 255, 0));
  EXPECT_EQ(copy.GetTransIndex(), 0);
}

}  // namespace
