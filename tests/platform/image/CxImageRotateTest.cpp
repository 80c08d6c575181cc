// Quarter turns: lossless, in place, right is clockwise.
#include <png.h>

#include <gtest/gtest.h>

#include "Encoders.h"
#include "image/CxImage.h"

using testutil::Bytes;

namespace {

// 3 x 2, top row first: A B C / D E F, each a distinct colour and alpha.
CxImage three_by_two(bool palettised)
{
  testutil::PngSpec s;
  s.width = 3, s.height = 2;
  if (palettised) {
    s.colour_type = PNG_COLOR_TYPE_PALETTE;
    for (int i = 0; i < 6; ++i)
      s.palette.push_back(RGB(10 * i, 20 * i, 30 * i));
    s.trns_alpha = {255, 205, 155, 105, 55, 5};
    s.rows = {{0, 1, 2}, {3, 4, 5}};
  } else {
    s.colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
    s.rows.resize(2);
    for (int i = 0; i < 6; ++i)
      s.rows[i / 3].insert(s.rows[i / 3].end(), {BYTE(10 * i), BYTE(20 * i), BYTE(30 * i), BYTE(255 - 50 * i)});
  }
  Bytes b = encode_png(s);
  CxImage img;
  EXPECT_TRUE(img.Decode(b.data(), DWORD(b.size())));
  return img;
}

// The picture top row first as (colour, alpha) pairs.
std::vector<std::pair<COLORREF, BYTE>> pixels(const CxImage& img)
{
  std::vector<std::pair<COLORREF, BYTE>> out;
  for (long r = 0; r < long(img.GetHeight()); ++r)
    for (long x = 0; x < long(img.GetWidth()); ++x) {
      long y = long(img.GetHeight()) - 1 - r;
      out.push_back({img.GetPixelColor(x, y), img.GetAlpha(x, y)});
    }
  return out;
}

COLORREF letter(int i) { return RGB(10 * i, 20 * i, 30 * i); }

TEST(CxImageRotate, RightIsClockwise)
{
  for (bool palettised : {false, true}) {
    SCOPED_TRACE(palettised ? "palettised" : "true colour");
    CxImage img = three_by_two(palettised);
    ASSERT_TRUE(img.RotateRight());
    ASSERT_EQ(img.GetWidth(), 2u);
    ASSERT_EQ(img.GetHeight(), 3u);
    // A B C / D E F turned clockwise: D A / E B / F C.
    const int expected[6] = {3, 0, 4, 1, 5, 2};
    auto p = pixels(img);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(p[i].first, letter(expected[i])) << i;
      EXPECT_EQ(p[i].second, 255 - 50 * expected[i]);
    }
  }
}

TEST(CxImageRotate, LeftIsCounterClockwise)
{
  CxImage img = three_by_two(false);
  ASSERT_TRUE(img.RotateLeft());
  // A B C / D E F turned counter-clockwise: C F / B E / A D.
  const int expected[6] = {2, 5, 1, 4, 0, 3};
  auto p = pixels(img);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(p[i].first, letter(expected[i])) << i;
}

TEST(CxImageRotate, TurnsUndoEachOther)
{
  struct Case {
    const char* name;
    bool (*turn)(CxImage&);
  } cases[] = {
      {"right then left", [](CxImage& i) { return i.RotateRight() && i.RotateLeft(); }},
      {"left then right", [](CxImage& i) { return i.RotateLeft() && i.RotateRight(); }},
      {"180 twice", [](CxImage& i) { return i.Rotate180() && i.Rotate180(); }},
      {"right four times",
       [](CxImage& i) { return i.RotateRight() && i.RotateRight() && i.RotateRight() && i.RotateRight(); }},
  };
  for (bool palettised : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      CxImage img = three_by_two(palettised);
      auto before = pixels(img);
      ASSERT_TRUE(c.turn(img));
      EXPECT_EQ(img.GetWidth(), 3u);
      EXPECT_EQ(pixels(img), before);
    }
}

TEST(CxImageRotate, HalfTurnEqualsTwoQuarterTurns)
{
  CxImage a = three_by_two(false), b = three_by_two(false);
  ASSERT_TRUE(a.Rotate180());
  ASSERT_TRUE(b.RotateRight() && b.RotateRight());
  EXPECT_EQ(pixels(a), pixels(b));
}

TEST(CxImageRotate, AnEmptyImageDoesNotTurn)
{
  CxImage img;
  EXPECT_FALSE(img.RotateRight());
  EXPECT_FALSE(img.Rotate180());
}

}  // namespace
