/*
 * Builds PPS image files in memory, decodes them and compares pixels, sizes, palettes, delays and
 * trailers with what went in. PpsFile and PackFrame produce the bytes, and Decoded runs DecodePps
 * on them and frees the image when the test ends. The run-length decoders are also checked
 * directly on hand-written codes. The last tests feed damaged files, which must either be refused
 * with the image fields left as they were or be decoded as far as the data goes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/Pps.h"
#include "engine/PpsWriter.h"

using testutil::Bytes;
using testutil::PackFrame;
using testutil::PpsFile;
using testutil::PpsFrame;

namespace {

// The file may be a temporary, as the tests pass it: the image has to stay valid after those bytes
// are gone, until the destructor frees it. nResult is the number of pixel bytes, or 0 for a
// refused file.
struct Decoded {
  EngineImage image{};
  DWORD nResult = 0;
  explicit Decoded(const Bytes& file) { nResult = DecodePps(file.data(), (DWORD)file.size(), &image); }
  ~Decoded() { FreeEngineImage(&image); }
  Bytes Pixels() const { return image.pPixels ? Bytes(image.pPixels, image.pPixels + image.nPixelBytes) : Bytes(); }
};

// Pixels with short runs, a long run (>= 64), short literals and a long literal (>= 64).
Bytes MixedPixels(size_t nPixels, size_t nPer)
{
  // The position decides the pattern: pixels 3 to 79 are a run of 77, and the long literal starts
  // at 90, so it reaches 64 pixels only from 154 on. A smaller picture gets just the front part.
  // In the long run bytes differ within a pixel, so with three bytes per pixel it repeats only as
  // whole pixels.
  Bytes out;
  for (size_t k = 0; k < nPixels; ++k) {
    for (size_t b = 0; b < nPer; ++b) {
      BYTE v;
      if (k < 3)
        v = 7;  // short run
      else if (k < 80)
        v = 0x20 + (BYTE)b;  // long run
      else if (k < 83)
        v = (BYTE)(k * 13 + b);  // short literal
      else if (k < 90)
        v = 9;
      else
        v = (BYTE)(k * 7 + b * 3 + 1);  // long literal
      out.push_back(v);
    }
  }
  return out;
}

}  // namespace

TEST(PpsRunLength, DecodesTheFourByteCodeOperations)
{
  struct Case {
    Bytes data;
    Bytes expected;
  };
  const Bytes x64(64, 0xAB);
  // In the code byte, bit 0 selects a literal, bit 1 says that another byte adds its value times
  // 64 to the count, and the upper six bits are the count. So 0x0C is a run of 3, and 0x09 a
  // literal of 2.
  const Case cases[] = {
      {{0x04, 0x7F}, {0x7F}},                    // short run of one
      {{0x05, 0x33}, {0x33}},                    // short literal of one
      {{0x02, 0x01, 0xAB}, x64},                 // long run: 0 + 1 * 64
      {{0x0B, 0x00, 1, 2}, {1, 2}},              // long literal of two
      {{0x0C, 5, 0x09, 8, 9}, {5, 5, 5, 8, 9}},  // run of three, then a literal of two
      {{0x09, 1}, {}},                           // a literal cut off by the end: nothing
  };
  for (const Case& c : cases) {
    Bytes out(100, 0xEE);
    const DWORD n = UnpackByteRle(c.data.data(), (DWORD)c.data.size(), out.data(), (DWORD)out.size());
    // Only the first n bytes are compared; the output is larger than each case needs, so here the
    // end of the data stops the decoder.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + n), c.expected);
  }
}

TEST(PpsRunLength, StopsAtTheEndOfThePlane)
{
  // 0x10 * 64 = 1024 copies are asked for, but the return value is the 10 bytes that fit.
  const Bytes data = {0x02, 0x10, 0x55};  // 1024 copies
  Bytes out(10, 0);
  EXPECT_EQ(UnpackByteRle(data.data(), (DWORD)data.size(), out.data(), 10), 10u);
  const Bytes rgb = {0x0C, 1, 2, 3};  // three pixels, room for two and a half
  Bytes out3(8, 0);
  // Nine bytes are wanted and eight fit. Only whole pixels are written, so the result is 6 and the
  // last two bytes keep their zeros.
  EXPECT_EQ(UnpackRgbRle(rgb.data(), (DWORD)rgb.size(), out3.data(), 8), 6u);
  EXPECT_EQ(out3, (Bytes{1, 2, 3, 1, 2, 3, 0, 0}));
}

TEST(Pps, CopiesAMethodOneFrameUnchanged)
{
  const Bytes pixels = MixedPixels(12, 4);
  PpsFile file;
  file.nMethod = 1;
  file.nWidth = 4;
  file.nHeight = 3;
  file.nKey = 0x123456;
  file.frames = {PackFrame(1, 0, pixels)};
  Decoded d(file.Build());
  // 4 * 3 pixels at four bytes each, since the frame has neither an index nor an alpha flag.
  ASSERT_EQ(d.nResult, 48u);
  EXPECT_EQ(d.Pixels(), pixels);
  EXPECT_EQ(d.image.nWidth, 4);
  EXPECT_EQ(d.image.nHeight, 3);
  EXPECT_EQ(d.image.nFrames, 1);
  EXPECT_EQ(d.image.nKeyColour, 0x123456u);
}

TEST(Pps, RoundTripsEveryPackingMethodAndPlaneLayout)
{
  struct Case {
    int nMethod;
    WORD nFrameFlags;
  };
  const Case cases[] = {
      {3, PPS_FRAME_INDEX},
      {3, PPS_FRAME_INDEX | PPS_FRAME_ALPHA},
      {3, PPS_FRAME_ALPHA},
      {3, 0},
      {4, PPS_FRAME_INDEX},
      {4, PPS_FRAME_INDEX | PPS_FRAME_ALPHA},
      {4, PPS_FRAME_ALPHA},
      {4, 0},
      {5, PPS_FRAME_INDEX},
      {5, PPS_FRAME_INDEX | PPS_FRAME_ALPHA},
      {5, PPS_FRAME_ALPHA},
      {5, 0},
      {6, PPS_FRAME_INDEX},
      {6, PPS_FRAME_INDEX | PPS_FRAME_ALPHA},
      {6, PPS_FRAME_ALPHA},
      {6, 0},
      {6, PPS_FRAME_ZLIB | PPS_FRAME_INDEX},
      {6, PPS_FRAME_ZLIB | PPS_FRAME_ALPHA},
      {6, PPS_FRAME_ZLIB},
  };
  const WORD nWidth = 20, nHeight = 8;  // 160 pixels: the mixed pattern needs more than 150
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "method " << c.nMethod << " frame flags " << c.nFrameFlags);
    const bool bIndex = c.nFrameFlags & PPS_FRAME_INDEX, bAlpha = c.nFrameFlags & PPS_FRAME_ALPHA;
    // An indexed pixel takes one byte, or two with alpha. Otherwise it takes four, even without an
    // alpha plane.
    const size_t nPer = bIndex ? (bAlpha ? 2 : 1) : 4;
    Bytes pixels = MixedPixels((size_t)nWidth * nHeight, nPer);
    if (nPer == 4 && !bAlpha) {
      // Alpha is the fourth byte of each pixel. Without an alpha plane it is not stored, so the
      // expected pixels must already hold what the decoder fills in.
      for (size_t k = 3; k < pixels.size(); k += 4)
        pixels[k] = 0xFF;  // without an alpha plane every alpha is 255
    }
    PpsFile file;
    file.nMethod = c.nMethod;
    file.nWidth = nWidth;
    file.nHeight = nHeight;
    file.frames = {PackFrame(c.nMethod, c.nFrameFlags, pixels)};
    Decoded d(file.Build());
    ASSERT_EQ(d.nResult, pixels.size());
    EXPECT_EQ(d.Pixels(), pixels);
  }
}

TEST(Pps, TheEncoderReachesTheLongFormsOfBothCodes)
{
  // Uses the same pattern and pixel count as the round trip, to prove that the round trip really
  // meets all four operations; a shorter pattern could pass there without the long forms.
  const Bytes index = MixedPixels(160, 1);
  const Bytes rgb = MixedPixels(160, 3);
  bool bSeen[2][4] = {};
  for (int code = 0; code < 2; ++code) {
    const Bytes enc = testutil::EncodeRle(code == 0 ? index : rgb, code == 0 ? 1 : 3);
    const size_t nUnit = code == 0 ? 1 : 3;
    for (size_t i = 0; i < enc.size();) {
      const BYTE c = enc[i];
      bSeen[code][c & 3] = true;
      // Walks from code to code. A run is followed by one unit, a literal by nCount units: 0x0C 5
      // advances by 2 bytes, 0x09 8 9 by 3.
      const size_t nCount = (c >> 2) + ((c & 2) ? enc[i + 1] * 64 : 0);
      i += ((c & 2) ? 2 : 1) + ((c & 1) ? nCount * nUnit : nUnit);
    }
    for (int op = 0; op < 4; ++op)
      EXPECT_TRUE(bSeen[code][op]) << "code " << code << " operation " << op;
  }
}

TEST(Pps, StoresTwoFramesOneAfterTheOtherWithTheirDelays)
{
  const Bytes a = MixedPixels(6, 4), b(24, 0x5A);
  PpsFile file;
  file.nMethod = 4;
  file.nFlags = ENGINE_IMAGE_FRAMES;
  file.nWidth = 3;
  file.nHeight = 2;
  file.frames = {PackFrame(4, PPS_FRAME_ALPHA, a, 40), PackFrame(4, PPS_FRAME_ALPHA, b, 90)};
  Decoded d(file.Build());
  // Each frame is 3 * 2 * 4 = 24 bytes, and the result covers both. Frame two starts directly at
  // byte 24.
  ASSERT_EQ(d.nResult, 48u);
  Bytes both = a;
  both.insert(both.end(), b.begin(), b.end());
  EXPECT_EQ(d.Pixels(), both);
  EXPECT_EQ(d.image.nFrames, 2);
  ASSERT_NE(d.image.pDelays, nullptr);
  EXPECT_EQ(d.image.pDelays[0], 40);
  EXPECT_EQ(d.image.pDelays[1], 90);
}

TEST(Pps, ReadsTheTrailerHighHalfFirst)
{
  PpsFile file;
  file.nMethod = 1;
  file.nFlags = ENGINE_IMAGE_TRAILER;
  file.nWidth = file.nHeight = 1;
  file.frames = {PackFrame(1, 0, Bytes(4, 1))};
  file.nTrailer = 0x00020001;  // bytes 01 00 02 00
  Bytes bytes = file.Build();
  // Confirms that the trailer is the last four bytes in little-endian order, so the swap checked
  // below comes from the decoder: the high half, 2, lands in nTrailer1.
  ASSERT_EQ(Bytes(bytes.end() - 4, bytes.end()), (Bytes{1, 0, 2, 0}));
  Decoded d(bytes);
  ASSERT_NE(d.nResult, 0u);
  EXPECT_EQ(d.image.nTrailer1, 2);
  EXPECT_EQ(d.image.nTrailer2, 1);
}

TEST(Pps, MethodTwoAndUnknownMethodsGiveZeroedPixels)
{
  for (int nMethod : {2, 0, 7, 255}) {
    PpsFile file;
    file.nMethod = nMethod;
    file.nWidth = file.nHeight = 2;
    PpsFrame f;
    f.nDecoded = 16;
    // The fill differs from zero, so stored data that was copied anyway would show. The file is
    // still accepted with its full size of 2 * 2 * 4 bytes.
    f.first = Bytes(16, 0xCC);
    file.frames = {f};
    Decoded d(file.Build());
    ASSERT_EQ(d.nResult, 16u) << nMethod;
    EXPECT_EQ(d.Pixels(), Bytes(16, 0)) << nMethod;
  }
}

TEST(Pps, KeepsAnInlinePaletteAndItsKey)
{
  PpsFile file;
  file.nMethod = 1;
  file.nFlags = ENGINE_IMAGE_OWN_PALETTE;
  file.nPaletteCount = 2;
  // Three bytes per entry, so two entries take six bytes. For indexed pixels the key is an index
  // into them.
  file.palette = {255, 0, 0, 0, 0, 255};
  file.nKey = 1;
  file.nWidth = file.nHeight = 2;
  file.frames = {PackFrame(1, PPS_FRAME_INDEX, Bytes{0, 1, 1, 0})};
  Decoded d(file.Build());
  ASSERT_EQ(d.nResult, 4u);
  EXPECT_EQ(d.image.nPaletteCount, 2);
  EXPECT_EQ(Bytes(d.image.pPalette, d.image.pPalette + 6), file.palette);
  EXPECT_EQ(d.image.nKeyColour, 1u);
}

TEST(Pps, ANamedPaletteWithoutTransparencyHasNoTransparentIndex)
{
  const int kFlags[] = {ENGINE_IMAGE_NAMED_PALETTE, ENGINE_IMAGE_NAMED_PALETTE | ENGINE_IMAGE_OWN_PALETTE,
                        ENGINE_IMAGE_NAMED_PALETTE | ENGINE_IMAGE_TRANSPARENT};
  for (int nFlags : kFlags) {
    PpsFile file;
    file.nMethod = 1;
    file.nFlags = (DWORD)nFlags;
    file.paletteName = "desert";
    file.nKey = 3;
    file.nWidth = file.nHeight = 1;
    file.frames = {PackFrame(1, PPS_FRAME_INDEX, Bytes{3})};
    Decoded d(file.Build());
    ASSERT_EQ(d.nResult, 1u);
    EXPECT_STREQ((const char*)d.image.pPalette, "desert");
    // 256 lies outside the range of a one-byte index, so no pixel can match it. The stored key 3
    // counts only when the transparent flag is set.
    EXPECT_EQ(d.image.nKeyColour, (nFlags & ENGINE_IMAGE_TRANSPARENT) ? 3u : 256u);
  }
}

// Hostile and broken files: each is refused whole (or, for a run-length code cut short, read as
// far as it goes) without reading or writing outside its buffers.
TEST(PpsHostile, RefusesFilesWhoseSizesDoNotFitTheData)
{
  auto good = [] {
    PpsFile file;
    file.nMethod = 3;
    file.nWidth = 4;
    file.nHeight = 4;
    file.frames = {PackFrame(3, PPS_FRAME_ALPHA, MixedPixels(16, 4))};
    return file;
  };
  // The unaltered file must decode, otherwise the refusals below could come from a fault in the
  // base file instead of the change made in each case.
  ASSERT_NE(Decoded(good().Build()).nResult, 0u);

  std::vector<std::pair<const char*, Bytes>> cases;
  Bytes bytes = good().Build();
  cases.push_back({"a header cut short", Bytes(bytes.begin(), bytes.begin() + 31)});
  cases.push_back({"a frame header cut short", Bytes(bytes.begin(), bytes.begin() + 40)});
  cases.push_back({"a data part cut short", Bytes(bytes.begin(), bytes.end() - 1)});
  {
    PpsFile f = good();
    f.nFrameCount = 2;
    // 128 is room for two frames of 64 bytes, so the sizes agree and only the second frame's data
    // is absent.
    f.nPixelBytes = 128;
    cases.push_back({"more frames than stored", f.Build()});
  }
  {
    PpsFile f = good();
    // Half of the 4 * 4 * 4 = 64 bytes that the frame decodes to.
    f.nPixelBytes = 32;
    cases.push_back({"a frame larger than the pixel buffer", f.Build()});
  }
  {
    PpsFile f = good();
    // 100 * 4 pixels need 1600 bytes, while the frame still decodes to 64.
    f.nWidth = 100;
    cases.push_back({"a picture larger than its frame", f.Build()});
  }
  {
    PpsFile f = good();
    f.nPixelBytes = 0;
    cases.push_back({"no pixel buffer", f.Build()});
    f.nPixelBytes = -64;
    cases.push_back({"a negative pixel buffer", f.Build()});
    // One byte past the limit, the smallest size that has to be refused for it.
    f.nPixelBytes = (LONG)kMaxPpsPixelBytes + 1;
    cases.push_back({"a pixel buffer beyond the limit", f.Build()});
  }
  {
    PpsFile f = good();
    f.nFrameCount = 0;
    f.frames.clear();
    f.nPixelBytes = 64;
    cases.push_back({"no frames", f.Build()});
  }
  {
    PpsFile f = good();
    f.nFlags = ENGINE_IMAGE_OWN_PALETTE;
    // 60000 entries would take 180000 bytes, far more than the file holds.
    f.nPaletteCount = 60000;
    cases.push_back({"a palette larger than the file", f.Build()});
  }
  {
    Bytes b = good().Build();
    // Sets the flag in the finished bytes, then cuts the file before the name's field is complete.
    b[4] = ENGINE_IMAGE_NAMED_PALETTE;
    b.resize(40);
    cases.push_back({"a palette name cut short", b});
  }
  {
    PpsFile f = good();
    f.nFlags = ENGINE_IMAGE_TRAILER;
    Bytes b = f.Build();
    b.resize(b.size() - 2);
    cases.push_back({"a trailer cut short", b});
  }
  {
    PpsFile f = good();
    f.frames[0].nDecoded = 0x7FFFFFF0;
    // Keeps the buffer at its true size, so the frame's claim of nearly 2 GB is checked against 64
    // bytes.
    f.nPixelBytes = 64;
    cases.push_back({"a decoded size beyond everything", f.Build()});
  }
  {
    PpsFile f = good();
    f.frames[0].second.assign(f.frames[0].second.size(), 0);  // method 3's alpha is run-length: fine
    f.nMethod = 4;                                            // method 4's alpha is zlib: broken
    cases.push_back({"an alpha stream that does not inflate", f.Build()});
  }
  {
    PpsFile f;
    f.nMethod = 5;
    f.nWidth = f.nHeight = 2;
    f.frames = {PackFrame(5, PPS_FRAME_INDEX, Bytes(40, 1))};
    f.frames[0].nDecoded = 4;  // the stream holds ten times the plane
    cases.push_back({"a stream larger than its plane", f.Build()});
  }
  {
    PpsFile f;
    f.nMethod = 1;
    f.nWidth = f.nHeight = 2;
    f.frames = {PackFrame(1, 0, Bytes(16, 1))};
    f.frames[0].first.resize(8);
    cases.push_back({"a stored frame shorter than its decoded size", f.Build()});
  }
  {
    Bytes b = good().Build();
    b[0] = 'P';
    cases.push_back({"a wrong magic", b});
  }

  for (const auto& [what, file] : cases) {
    EngineImage image{};
    // Marks the fields with values a decoder would not leave by chance. They must survive a
    // refusal, so a caller can keep using its image description after a failed load.
    image.nId = 77;
    image.nKeyColour = 0xFF00FF;
    image.nFlags = 1;
    // A copy of exactly the file's size, so that the sanitizer sees any read past its end.
    std::unique_ptr<BYTE[]> exact(new BYTE[file.size() + (file.empty() ? 1 : 0)]);
    std::memcpy(exact.get(), file.data(), file.size());
    EXPECT_EQ(DecodePps(exact.get(), (DWORD)file.size(), &image), 0u) << what;
    EXPECT_EQ(image.nId, 77u) << what;
    EXPECT_EQ(image.nKeyColour, 0xFF00FFu) << what;
    EXPECT_EQ(image.pPixels, nullptr) << what;
    EXPECT_EQ(image.pPalette, nullptr) << what;
  }
}

TEST(PpsHostile, ReadsARunLengthPlaneCutShortAsFarAsItGoes)
{
  PpsFile file;
  file.nMethod = 3;
  file.nWidth = 4;
  file.nHeight = 1;
  PpsFrame f;
  f.nFlags = PPS_FRAME_INDEX;
  f.nDecoded = 4;
  // 0x08 is a run of 2 and 0x0D a literal of 3. The incomplete literal is dropped whole, including
  // the byte that is there, so the last two pixels stay zero and the file is still accepted.
  f.first = {0x08, 9, 0x0D, 1};  // two 9s, then a literal of three with one byte there
  file.frames = {f};
  Decoded d(file.Build());
  ASSERT_EQ(d.nResult, 4u);
  EXPECT_EQ(d.Pixels(), (Bytes{9, 9, 0, 0}));
}

TEST(PpsHostile, ANameAndAnInlinePaletteFlagFreesOnlyTheName)
{
  PpsFile file;
  file.nMethod = 1;
  file.nFlags = ENGINE_IMAGE_NAMED_PALETTE | ENGINE_IMAGE_OWN_PALETTE;
  file.paletteName = std::string(40, 'n');  // longer than its field: cut to 32 and terminated
  file.nPaletteCount = 4;
  file.nWidth = file.nHeight = 1;
  file.frames = {PackFrame(1, PPS_FRAME_INDEX, Bytes{0})};
  Decoded d(file.Build());
  ASSERT_EQ(d.nResult, 1u);
  // The length of 32 shows that a terminator follows the full field. With both flags set, pPalette
  // holds the name, and Decoded frees it at the end of the test.
  EXPECT_EQ(std::strlen((const char*)d.image.pPalette), 32u);
  EXPECT_TRUE(d.image.bPaletteOwned);
}
