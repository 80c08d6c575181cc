// libqrencode as the game uses it: a URL in 8-bit mode at the lowest correction level. The symbol
// is checked from the module grid alone: its size, the three finder patterns and the format
// information, decoded and checked with its own error-correcting code.
#include <gtest/gtest.h>

#include <qrencode.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct QrFree {
  void operator()(QRcode* code) const { QRcode_free(code); }
};
using Symbol = std::unique_ptr<QRcode, QrFree>;

Symbol encode(const char* text) { return Symbol(QRcode_encodeString(text, 0, QR_ECLEVEL_L, QR_MODE_8, 1)); }

bool dark(const QRcode& code, int row, int column) { return code.data[row * code.width + column] & 1; }

// A 7x7 finder at (row, column): a dark ring, a light ring and a dark 3x3 core.
bool finder_at(const QRcode& code, int row, int column)
{
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 7; ++c) {
      int ring = std::max(std::abs(r - 3), std::abs(c - 3));
      if (dark(code, row + r, column + c) != (ring != 2))
        return false;
    }
  return true;
}

// The 15 format bits beside the top-left finder, bit 0 first down column 8, bits 8 to 14
// leftwards along row 8 (the timing row and column are stepped over).
unsigned format_bits(const QRcode& code)
{
  const int down[8] = {0, 1, 2, 3, 4, 5, 7, 8};
  const int left[7] = {7, 5, 4, 3, 2, 1, 0};
  unsigned bits = 0;
  for (int i = 0; i < 8; ++i)
    bits |= unsigned(dark(code, down[i], 8)) << i;
  for (int i = 0; i < 7; ++i)
    bits |= unsigned(dark(code, 8, left[i])) << (8 + i);
  return bits;
}

// The remainder of the format's five data bits under the BCH(15,5) generator.
unsigned bch_remainder(unsigned data)
{
  unsigned value = data << 10;
  for (int bit = 14; bit >= 10; --bit)
    if (value & (1u << bit))
      value ^= 0x537u << (bit - 10);
  return value;
}

TEST(QrEncoder, EncodesAUrlAtLevelLAsAVersionTwoSymbol)
{
  const char* url = "https://m.example.cn/d?ch=Vrak7";  // 31 bytes: above version 1's 17 at level L
  Symbol code = encode(url);
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->version, 2);
  EXPECT_EQ(code->width, 25);  // 17 + 4 * version

  EXPECT_TRUE(finder_at(*code, 0, 0));
  EXPECT_TRUE(finder_at(*code, 0, code->width - 7));
  EXPECT_TRUE(finder_at(*code, code->width - 7, 0));
  EXPECT_FALSE(finder_at(*code, code->width - 7, code->width - 7));

  unsigned format = format_bits(*code) ^ 0x5412;  // the fixed mask of the format bits
  unsigned data = format >> 10;
  EXPECT_EQ(format & 0x3FF, bch_remainder(data));
  EXPECT_EQ(data >> 3, 1u);  // correction level L
}

TEST(QrEncoder, KeepsTheCaseOfTheTextAndGrowsWithIt)
{
  Symbol lower = encode("https://m.example.cn/d?ch=vrak7");
  Symbol upper = encode("https://m.example.cn/d?ch=Vrak7");
  ASSERT_NE(lower, nullptr);
  ASSERT_NE(upper, nullptr);
  EXPECT_NE(std::memcmp(lower->data, upper->data, size_t(lower->width) * lower->width), 0);

  Symbol small = encode("http://a.cn/");
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->version, 1);
  EXPECT_EQ(small->width, 21);
}

}  // namespace
