// The bounded reader: little-endian fields, records, texts cut on character boundaries, and the
// sticky first failure that hostile lengths and offsets run into.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "plat/reader.h"

namespace {

struct Pair {
  int32_t a;
  int32_t b;
};

TEST(Reader, ReadsLittleEndianFieldsInSequenceAndAtOffsets)
{
  const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0x34, 0x12};
  plat::Reader r(bytes, sizeof bytes);
  EXPECT_EQ(r.u32(), 0x04030201u);
  EXPECT_EQ(r.i32(), -1);
  EXPECT_EQ(r.u16(), 0x1234);
  EXPECT_EQ(r.remaining(), 0u);
  EXPECT_EQ(r.u32_at(4), 0xFFFFFFFFu);
  EXPECT_EQ(r.u16_at(8), 0x1234);
  EXPECT_TRUE(r.ok());
}

TEST(Reader, TheFirstReadPastTheEndFailsItAndEveryLaterReadGivesZero)
{
  const uint8_t bytes[] = {1, 0, 0, 0, 2, 0};
  plat::Reader r(bytes, sizeof bytes);
  EXPECT_EQ(r.i32(), 1);
  EXPECT_EQ(r.i32(), 0);  // only two bytes remain
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.position(), 4u);
  EXPECT_EQ(r.u16(), 0);  // would fit, but the reader has failed
  Pair p{7, 7};
  EXPECT_FALSE(r.record(p));
  EXPECT_EQ(p.a, 0);
}

TEST(Reader, HostileOffsetsAndLengthsFailWithoutWrapping)
{
  const uint8_t bytes[16] = {};
  struct Case {
    size_t offset;
    size_t n;
  };
  for (Case c : {Case{SIZE_MAX, 4}, Case{4, SIZE_MAX}, Case{SIZE_MAX - 2, 4}, Case{13, 4}, Case{17, 0}}) {
    plat::Reader r(bytes, sizeof bytes);
    EXPECT_FALSE(r.has(c.offset, c.n)) << c.offset << " " << c.n;
    if (r.seek(c.offset)) {
      EXPECT_EQ(r.take(c.n), nullptr);
    }
    EXPECT_FALSE(r.ok());
  }
  plat::Reader negative(bytes, -5);
  EXPECT_EQ(negative.size(), 0u);
  EXPECT_EQ(negative.i32(), 0);
  EXPECT_FALSE(negative.ok());
}

TEST(Reader, ARecordPrefixTakesWhatArrivedAndZeroesTheRest)
{
  const uint8_t bytes[] = {5, 0, 0, 0, 9, 0};
  plat::Reader r(bytes, sizeof bytes);
  Pair p{1, 1};
  EXPECT_EQ(r.record_prefix(p), sizeof bytes);
  EXPECT_EQ(p.a, 5);
  EXPECT_EQ(p.b, 9);
  EXPECT_TRUE(r.ok());

  // A body of no bytes may come without storage (a notification without data).
  plat::Reader none(nullptr, 0);
  Pair q{1, 1};
  EXPECT_EQ(none.record_prefix(q), 0u);
  EXPECT_EQ(q.a, 0);
  EXPECT_EQ(q.b, 0);
}

TEST(Reader, TextsStopAtTheirZeroTheirFieldOrBeforeACutDoubleByteCharacter)
{
  struct Case {
    const char* field;
    size_t field_size;
    size_t out_size;
    const char* expected;
  };
  const Case cases[] = {
      {"abc\0zz", 6, 16, "abc"},          {"abcdef", 4, 16, "abcd"},  // no terminator inside the field
      {"ab\xC4\xE3", 4, 4, "ab"},  // the character would need bytes 3 and 4 of a 4-byte buffer
      {"ab\xC4\xE3", 4, 5, "ab\xC4\xE3"}, {"a\xC4", 2, 8, "a"},  // a lead byte without its trail
  };
  for (const Case& c : cases) {
    plat::Reader r(c.field, c.field_size);
    char out[16];
    memset(out, 'X', sizeof out);
    EXPECT_TRUE(r.text(c.field_size, out, c.out_size));
    EXPECT_STREQ(out, c.expected);
    EXPECT_EQ(r.position(), c.field_size);
  }
}

TEST(Reader, VariableLengthIntegersEndOnAByteWithoutTheHighBitWithinFiveBytes)
{
  struct Case {
    std::vector<uint8_t> bytes;
    uint32_t value;
    bool ok;
  };
  const Case cases[] = {
      {{0x00}, 0, true},
      {{0x7F}, 0x7F, true},
      {{0x81, 0x00}, 0x80, true},
      {{0x8F, 0xFF, 0xFF, 0xFF, 0x7F}, 0xFFFFFFFFu, true},
      {{0x81}, 0, false},                                // ends inside the number
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, 0, false},  // longer than five bytes
  };
  for (const Case& c : cases) {
    plat::Reader r(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(r.uintvar(), c.value);
    EXPECT_EQ(r.ok(), c.ok);
  }
}

TEST(Reader, WideTextsEndAtTheirZeroUnitAndAlignmentMayRunIntoTheEnd)
{
  const uint8_t bytes[] = {'O', 0, 'K', 0, 0, 0, 0xAA, 0xBB, 'A', 0, 0, 0, 0x01, 0x02};
  plat::Reader r(bytes, sizeof bytes);
  EXPECT_EQ(r.wide_text(), u"OK");
  EXPECT_EQ(r.position(), 6u);
  r.align(4);
  EXPECT_EQ(r.position(), 8u);
  r.align(4);
  EXPECT_EQ(r.position(), 8u);
  EXPECT_EQ(r.wide_text(), u"A");
  EXPECT_EQ(r.u16(), 0x0201);
  r.align(4);  // the padding after the last item is missing
  EXPECT_EQ(r.position(), sizeof bytes);
  EXPECT_TRUE(r.ok());
  plat::Reader unterminated(bytes + 8, 2);
  EXPECT_EQ(unterminated.wide_text(), u"");
  EXPECT_FALSE(unterminated.ok());
}

TEST(Reader, ASubReaderIsBoundedByItsOwnLength)
{
  const uint8_t bytes[] = {2, 0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0};
  plat::Reader r(bytes, sizeof bytes);
  plat::Reader inner = r.sub(r.u32() * 4 - 4);
  EXPECT_EQ(inner.i32(), 7);
  EXPECT_EQ(inner.i32(), 0);
  EXPECT_FALSE(inner.ok());
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.i32(), 8);
  plat::Reader tooLong = r.sub(1);
  EXPECT_FALSE(tooLong.ok());
  EXPECT_FALSE(r.ok());
}

}  // namespace
