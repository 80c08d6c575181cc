// Hostile input: truncated, oversized and malformed files fail cleanly, never crash, hang or
// allocate what a header merely claims.
#include <png.h>

#include <random>

#include <gtest/gtest.h>

#include "Encoders.h"
#include "image/CxImage.h"
#include "plat/image_limits.h"

using testutil::Bytes;
using testutil::put16;
using testutil::put32;

namespace {

// With the default format, Decode has to tell the kind of file from its bytes.
BOOL decode(CxImage& img, const Bytes& b, DWORD format = CXIMAGE_FORMAT_UNKNOWN)
{
  return img.Decode(b.data(), DWORD(b.size()), format);
}

// Lowers the limits for one test.
class Limits {
public:
  // The old limits are saved in the initialiser, before the body replaces them. The limits are
  // shared by the whole process, so the destructor puts them back even when an ASSERT leaves the
  // test early.
  explicit Limits(const plat::ImageLimits& l) : m_saved(plat::image_limits()) { plat::set_image_limits(l); }
  ~Limits() { plat::set_image_limits(m_saved); }

private:
  plat::ImageLimits m_saved;
};

Bytes sample_png(int w, int h)
{
  testutil::PngSpec s;
  s.width = w, s.height = h, s.colour_type = PNG_COLOR_TYPE_RGB;
  s.rows.assign(size_t(h), Bytes(size_t(w) * 3, 0x55));
  return encode_png(s);
}

std::vector<Bytes> samples()
{
  Bytes px(16 * 16 * 3, 0x40);
  std::vector<testutil::GifFrame> frames(2);
  for (auto& f : frames) {
    f.width = f.height = 4;
    f.delay = 5;
    f.indices.assign(16, 1);
  }
  return {
      sample_png(16, 16),
      testutil::encode_jpeg(16, 16, 3, px, 90),
      testutil::encode_gif(4, 4, {RGB(0, 0, 0), RGB(1, 2, 3)}, frames),
      testutil::encode_tiff({16, 16, 3, 5 /* LZW */, 2, false, false, {}, px}),
      testutil::encode_jp2(16, 16, 3, px, false),
      testutil::encode_jp2(16, 16, 3, px, true),
  };
}

TEST(CxImageHostile, EveryPrefixOfEveryFormatFailsOrDecodesWithoutCrashing)
{
  for (const Bytes& full : samples()) {
    // Lengths 1 to 64 are tried one by one, as signatures and headers lie there; after that the
    // steps are 71, 78 and so on. The full length is left out.
    for (size_t n = 1; n < full.size(); n += (n < 64 ? 1 : 7)) {
      // The prefix gets a vector of its own, so the bytes after the cut are not there to be read
      // by mistake.
      Bytes cut(full.begin(), full.begin() + long(n));
      CxImage img;
      BOOL ok = decode(img, cut);
      // Past the middle a decoder may accept a partly filled picture, so a refusal is demanded for
      // shorter prefixes alone.
      if (n < full.size() / 2) {
        EXPECT_FALSE(ok) << "prefix " << n << " of " << full.size();
      }
      EXPECT_EQ(bool(ok), bool(img.IsValid()));
    }
  }
}

TEST(CxImageHostile, RandomBytesBehindEachSignatureAreRefusedOrDecoded)
{
  const Bytes heads[] = {{'B', 'M'},
                         {0, 0, 1, 0, 1, 0},
                         {'G', 'I', 'F', '8', '9', 'a'},
                         {'I', 'I', 42, 0},
                         {0xFF, 0xD8, 0xFF},
                         {0x89, 'P', 'N', 'G', 13, 10, 26, 10},
                         {0xFF, 0x4F, 0xFF, 0x51},
                         {0, 0, 2},
                         {0, 0}};
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (const Bytes& head : heads)
    for (int i = 0; i < 300; ++i) {
      Bytes b = head;
      size_t n = rng() % 200;
      for (size_t k = 0; k < n; ++k)
        b.push_back(BYTE(rng()));
      CxImage img;
      // The result is ignored, since either answer will do; what counts is that the call returns.
      decode(img, b);
    }
}

TEST(CxImageHostile, HeadersClaimingHugePicturesAreRefusedBeforeAllocating)
{
  // BMP of 20000 x 20000 with no pixels.
  Bytes bmp = {'B', 'M'};
  // At 24 bits this claims 60000 bytes a row, 1.2 billion in all, from a file of 54.
  put32(bmp, 54);
  put32(bmp, 0);
  put32(bmp, 54);
  put32(bmp, 40);
  put32(bmp, 20000);
  put32(bmp, 20000);
  put16(bmp, 1);
  put16(bmp, 24);
  bmp.resize(54, 0);
  // TGA run-length of 16000 x 16000 from a few bytes.
  Bytes tga = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3E, 0x80, 0x3E, 24, 0, 0xFF, 1, 2, 3};
  // GIF whose screen and frame are 65535 x 65535.
  Bytes gif = {'G', 'I', 'F', '8',  '9',  'a',  0xFF, 0xFF, 0xFF, 0xFF, 0,    0,    0, 0x2C, 0,
               0,   0,   0,   0xFF, 0xFF, 0xFF, 0xFF, 0,    2,    2,    0x4C, 0x01, 0, 0x3B};
  // WBMP of 2^28 x 2^28.
  Bytes wbmp = {0, 0, 0x81, 0x80, 0x80, 0x80, 0, 0x81, 0x80, 0x80, 0x80, 0, 0};
  for (const Bytes& b : {bmp, tga, gif, wbmp}) {
    CxImage img;
    EXPECT_FALSE(decode(img, b));
    EXPECT_FALSE(img.IsValid());
  }
  CxImage wide;
  // This PNG is well formed and its pixels take just 51000 bytes, so it is the width that must
  // cause the refusal.
  EXPECT_FALSE(decode(wide, sample_png(17000, 1)));
}

TEST(CxImageHostile, LimitsLoweredAtRunTimeAreHonoured)
{
  plat::ImageLimits l;
  // One byte less than 32 x 32 pixels of four bytes, 4096, while 16 x 16 needs 1024 and still
  // fits.
  l.max_pixel_bytes = 32 * 32 * 4 - 1;
  l.max_frames = 1;
  Limits hold(l);
  CxImage img;
  EXPECT_FALSE(decode(img, sample_png(32, 32)));
  EXPECT_TRUE(decode(img, sample_png(16, 16)));
  std::vector<testutil::GifFrame> frames(2);
  for (auto& f : frames) {
    f.width = f.height = 1;
    f.indices = {1};
  }
  // Two frames of one pixel stay far below the byte limit, so the frame limit has to refuse them.
  EXPECT_FALSE(decode(img, testutil::encode_gif(1, 1, {RGB(0, 0, 0), RGB(1, 1, 1)}, frames)));
}

TEST(CxImageHostile, IconEntryPointingOutsideTheFileIsRefused)
{
  Bytes ico;
  put16(ico, 0);
  put16(ico, 1);
  put16(ico, 1);
  ico.insert(ico.end(), {16, 16, 0, 0});
  put16(ico, 1);
  put16(ico, 32);
  // The entry claims 1000 bytes at offset 5000, but the file ends with this entry, at byte 22.
  put32(ico, 1000);
  put32(ico, 5000);
  CxImage img;
  EXPECT_FALSE(decode(img, ico, CXIMAGE_FORMAT_ICO));
}

TEST(CxImageHostile, BitmapColourTableLargerThanTheFileIsRefused)
{
  Bytes bmp = {'B', 'M'};
  put32(bmp, 0);
  put32(bmp, 0);
  put32(bmp, 0);
  put32(bmp, 40);
  put32(bmp, 1);
  put32(bmp, 1);
  put16(bmp, 1);
  put16(bmp, 8);
  put32(bmp, 0);
  put32(bmp, 0);
  put32(bmp, 0);
  put32(bmp, 0);
  // At four bytes an entry the table size wraps in 32 bits to 0xFFFFFFC0, or -64 when signed, so a
  // check on the wrapped product could be misled.
  put32(bmp, 0xFFFFFFF0u);  // colours used
  put32(bmp, 0);
  bmp.resize(bmp.size() + 8, 0);
  CxImage img;
  EXPECT_FALSE(decode(img, bmp));
}

TEST(CxImageHostile, EmptyAndNullBuffersFail)
{
  CxImage img;
  // A null pointer with a length and a valid pointer without one must each fail.
  EXPECT_FALSE(img.Decode(nullptr, 10));
  BYTE one = 0;
  EXPECT_FALSE(img.Decode(&one, 0));
  EXPECT_FALSE(img.Load(nullptr));
  EXPECT_FALSE(img.Load(""));
}

}  // namespace
