// The text, path and integer helpers: the '|' splitter and the path splitter over GBK text whose
// trail bytes look like '|' and '\' ("亅" is 0x81 0x7C, "乗" is 0x81 0x5C).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/OskUtil.h"

// The count limits the fields, not the cuts looked for: what follows the last allowed field comes
// back unsplit in rest, as "b|c|d" does for a count of 1. When the text ends within the count,
// rest is NULL. Empty text still gives one empty field, and a bar at the end gives an empty last
// one.
TEST(SplitByBar, FieldsAndRestTable)
{
  struct {
    const char* text;
    int count;
    std::vector<std::string> fields;
    const char* rest;  // NULL: no rest
  } rows[] = {
      {"", 5, {""}, NULL},
      {"a", 5, {"a"}, NULL},
      {"a|b|", 10, {"a", "b", ""}, NULL},
      {"1|2|3", 10, {"1", "2", "3"}, NULL},
      {"a|b|c", 2, {"a", "b"}, "c"},
      {"a|b|c|d", 1, {"a"}, "b|c|d"},
      {"a|b", 2, {"a", "b"}, NULL},
      {"||", 5, {"", "", ""}, NULL},
      {"亅|乗", 5, {"亅", "乗"}, NULL},
      {"亅亅|x亅", 1, {"亅亅"}, "x亅"},
  };
  for (const auto& row : rows) {
    std::string text = row.text;
    // The splitter takes a non-const buffer, so each row gets a fresh writable copy, with the
    // terminator added by hand.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    char* fields[16] = {};
    // A marker pointer that is not null, so a null rest afterwards proves that the splitter stored
    // it.
    char* rest = reinterpret_cast<char*>(1);
    int n = SplitByBar(buffer.data(), fields, row.count, &rest);
    // This must stop the test on a mismatch, because the loop below uses n to index the expected
    // fields.
    ASSERT_EQ(n, int(row.fields.size())) << row.text;
    for (int i = 0; i < n; ++i)
      EXPECT_EQ(fields[i], row.fields[size_t(i)]) << row.text << " field " << i;
    if (row.rest) {
      EXPECT_STREQ(rest, row.rest) << row.text;
    } else {
      EXPECT_EQ(rest, nullptr) << row.text;
    }
  }
}

TEST(SplitByBar, NullTextGivesNothing)
{
  char* fields[2];
  char* rest = reinterpret_cast<char*>(1);
  EXPECT_EQ(SplitByBar(nullptr, fields, 2, &rest), 0);
  EXPECT_EQ(rest, nullptr);
  char text[] = "a|b";
  // With no room for fields the text must stay whole, its bar included.
  EXPECT_EQ(SplitByBar(text, fields, 0, &rest), 0);
  EXPECT_STREQ(text, "a|b");
}

// The chosen parts are joined in path order with nothing put between them, so drive and name give
// "C:Game.log". The extension starts at the last dot, which leaves "Game.log" as the name.
TEST(SplitPathParts, FlagsSelectTheParts)
{
  const char* path = "C:\\Games\\vrak\\Game.log.bak";
  struct {
    int flags;
    const char* want;
  } rows[] = {{SPP_DRIVE, "C:"},
              {SPP_DIR, "\\Games\\vrak\\"},
              {SPP_NAME, "Game.log"},
              {SPP_EXT, ".bak"},
              {SPP_DRIVE | SPP_DIR, "C:\\Games\\vrak\\"},
              {SPP_NAME | SPP_EXT, "Game.log.bak"},
              {SPP_DRIVE | SPP_NAME, "C:Game.log"},
              {15, "C:\\Games\\vrak\\Game.log.bak"},
              {0, ""}};
  for (const auto& row : rows) {
    char out[MAX_PATH];
    SplitPathParts(path, row.flags, out);
    EXPECT_STREQ(out, row.want) << "flags " << row.flags;
  }
}

// A search byte by byte would take the 0x5C inside 乗 for a backslash and cut the folder or the
// name in the middle of a character.
TEST(SplitPathParts, TrailBytesAreNoSeparators)
{
  char out[MAX_PATH];
  // The folder name ends in 乗 (trail 0x5C) and the file name holds one.
  SplitPathParts("D:\\牌乗\\乗x.ini", SPP_DIR, out);
  EXPECT_STREQ(out, "\\牌乗\\");
  SplitPathParts("D:\\牌乗\\乗x.ini", SPP_NAME, out);
  EXPECT_STREQ(out, "乗x");
  SplitPathParts("乗", SPP_NAME, out);
  EXPECT_STREQ(out, "乗");
  SplitPathParts("dir/name", SPP_NAME, out);
  EXPECT_STREQ(out, "name");
}

TEST(SplitPathParts, LongPathsAreCutInsideTheBuffer)
{
  std::string path = "C:\\" + std::string(400, 'a') + ".txt";
  char out[MAX_PATH];
  SplitPathParts(path.c_str(), 15, out);
  // MAX_PATH is 260, which leaves 259 characters and the terminator.
  EXPECT_EQ(strlen(out), 259u);
  // A cut that would split a double-byte character leaves the whole character out.
  std::string gbk = "C:\\" + std::string(255, 'b') + "乗乗";
  SplitPathParts(gbk.c_str(), 15, out);
  // The prefix takes 3 + 255 = 258 bytes. One byte is still free, but 乗 needs two, so the text
  // ends after the last 'b' at index 257.
  EXPECT_EQ(strlen(out), 258u);
  EXPECT_EQ(out[257], 'b');
}

TEST(CopyString, BoundedAndWholeCopies)
{
  char target[8];
  memset(target, 'X', sizeof target);
  CopyString(target, "abcdef", 3);
  EXPECT_EQ(std::string(target, 4), "abcX");  // no terminator when the source is longer
  CopyString(target, "ab", 5);
  // A shorter source is filled up with zeros to the count: five bytes are written and the 'X' at
  // index 5 stays.
  EXPECT_EQ(std::string(target, 6), std::string("ab\0\0\0X", 6));
  // A count of -1 copies the whole text with its terminator, so the target must be large enough. A
  // null on either side leaves the target as it is.
  CopyString(target, "whole", -1);
  EXPECT_STREQ(target, "whole");
  CopyString(nullptr, "x", -1);
  CopyString(target, nullptr, -1);
  EXPECT_STREQ(target, "whole");
}

TEST(BytesToHex, AppendsLowerCaseDigits)
{
  CString s("id=");
  const BYTE bytes[] = {0x00, 0x0f, 0xa0, 0xff};
  // The digits are added behind the text already there, two per byte, so 0x0f gives "0f". A count
  // of zero or less adds nothing.
  BytesToHex(bytes, 4, s);
  EXPECT_STREQ(s, "id=000fa0ff");
  BytesToHex(bytes, 0, s);
  BytesToHex(bytes, -1, s);
  EXPECT_STREQ(s, "id=000fa0ff");
}

// The logarithm is rounded down, so 1023 gives 9 and 1024 gives 10, and it is 0 for zero and
// negative input. The power is 1 for negative input.
TEST(IntegerHelpers, LogAndPowerTable)
{
  struct {
    int n, log2, pow2;
  } rows[] = {{-5, 0, 1}, {0, 0, 1}, {1, 0, 2}, {2, 1, 4}, {3, 1, 8}, {1023, 9, 0}, {1024, 10, 0}, {30, 4, 1 << 30}};
  for (const auto& r : rows) {
    EXPECT_EQ(IntLog2(r.n), r.log2) << r.n;
    // The pow2 column of the larger rows is only a filler and is not compared.
    if (r.n <= 30) {
      EXPECT_EQ(PowerOfTwo(r.n), r.pow2) << r.n;
    }
  }
  // Bit 31 is the sign bit, so the result is negative as an int; exponents beyond the width give
  // 0.
  EXPECT_EQ(PowerOfTwo(31), int(0x80000000u));
  EXPECT_EQ(PowerOfTwo(40), 0);
}
