/*
 * Exercises the block cipher that wraps hall messages. EncodeHallData and DecodeHallData must undo
 * each other, write just the n bytes asked for, agree with AES-128 in ECB mode and refuse lengths
 * that are not a positive multiple of 16. The key depends on an environment variable shared by the
 * whole process, so the test that sets it also clears it before it ends; the comparison with
 * kDefaultHallKey needs it unset.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/protocol/HallCipher.h"

namespace {

// BYTE() keeps the low eight bits: index 37 gives 37 * 7 + 3 = 262, stored as 6. The sequence
// repeats only after 256 bytes, so the two blocks of a 32-byte input differ.
std::vector<BYTE> Pattern(int n)
{
  std::vector<BYTE> v(static_cast<size_t>(n));
  for (int i = 0; i < n; i++)
    v[size_t(i)] = BYTE(i * 7 + 3);
  return v;
}

TEST(HallCipher, RoundTripsTheBlockSizesAndWritesExactlyTheirLength)
{
  for (int n : {16, 160, 544}) {
    std::vector<BYTE> plain = Pattern(n);
    // Guard bytes after the output show that the cipher's filler block stays out of it.
    std::vector<BYTE> coded(size_t(n) + 32, 0xEE), back(size_t(n) + 32, 0xEE);
    ASSERT_TRUE(EncodeHallData(n, plain.data(), coded.data())) << n;
    EXPECT_NE(std::memcmp(coded.data(), plain.data(), size_t(n)), 0);
    for (size_t i = size_t(n); i < coded.size(); i++)
      ASSERT_EQ(coded[i], 0xEE) << n;
    ASSERT_TRUE(DecodeHallData(n, back.data(), coded.data())) << n;
    EXPECT_EQ(std::memcmp(back.data(), plain.data(), size_t(n)), 0) << n;
    for (size_t i = size_t(n); i < back.size(); i++)
      ASSERT_EQ(back[i], 0xEE) << n;
  }
}

TEST(HallCipher, IsAesEcbUnderTheDefaultKey)
{
  std::vector<BYTE> plain = Pattern(32), coded(32), reference(COskCipher::OutputLength(32));
  ASSERT_TRUE(EncodeHallData(32, plain.data(), coded.data()));
  // Process takes the buffer's capacity through this variable. OutputLength may exceed 32, so only
  // the first 32 bytes are compared.
  int produced = int(reference.size());
  ASSERT_TRUE(COskCipher::Process(kDefaultHallKey, 128, plain.data(), 32, reference.data(), &produced,
                                  OSK_CIPHER_AES | OSK_CODEC_ENCODE));
  EXPECT_EQ(std::memcmp(coded.data(), reference.data(), 32), 0);
  // ECB: equal blocks give equal output, each block alone.
  std::vector<BYTE> first(16);
  ASSERT_TRUE(EncodeHallData(16, plain.data(), first.data()));
  EXPECT_EQ(std::memcmp(first.data(), coded.data(), 16), 0);
}

TEST(HallCipher, RefusesLengthsThatAreNotWholeBlocks)
{
  std::vector<BYTE> plain = Pattern(48), out(48, 0xEE);
  // Zero is a multiple of 16 and still refused.
  for (int n : {0, -16, 15, 17, 47}) {
    EXPECT_FALSE(EncodeHallData(n, plain.data(), out.data())) << n;
    EXPECT_FALSE(DecodeHallData(n, out.data(), plain.data())) << n;
  }
  EXPECT_EQ(out[0], 0xEE);
}

TEST(HallCipher, TheKeySettingReplacesTheDefaultAndAMalformedOneIsIgnored)
{
  std::vector<BYTE> plain = Pattern(16), byDefault(16), bySetting(16), byMalformed(16);
  ASSERT_TRUE(EncodeHallData(16, plain.data(), byDefault.data()));
  setenv(VRAK_HALL_KEY_ENV, "00112233445566778899aabbccddeeff", 1);
  BYTE key[VRAK_HALL_KEY_BYTES];
  EXPECT_TRUE(LoadHallKey(key));
  EXPECT_EQ(key[15], 0xff);
  ASSERT_TRUE(EncodeHallData(16, plain.data(), bySetting.data()));
  setenv(VRAK_HALL_KEY_ENV, "not-a-key", 1);
  // A FALSE return still leaves a usable key: the default is copied in.
  EXPECT_FALSE(LoadHallKey(key));
  EXPECT_EQ(std::memcmp(key, kDefaultHallKey, sizeof key), 0);
  ASSERT_TRUE(EncodeHallData(16, plain.data(), byMalformed.data()));
  unsetenv(VRAK_HALL_KEY_ENV);
  EXPECT_NE(bySetting, byDefault);
  EXPECT_EQ(byMalformed, byDefault);
}

}  // namespace
