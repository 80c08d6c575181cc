/*
 * Checks Windows-style runtime and string functions against fixed inputs and answers. Several
 * cases use GBK text, where the second byte of a character may equal a backslash or an ASCII
 * letter, so scanning byte by byte would go wrong. The expected lengths require the Chinese
 * literals to be compiled as GBK, two bytes a character. The tests share no state.
 */
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "win/crt.h"
#include "win/kernel.h"

namespace {

TEST(Crt, SplitPathSplitsDriveFolderNameAndExtension)
{
  struct Row {
    const char* path;
    const char* drive;
    const char* dir;
    const char* fname;
    const char* ext;
  };
  const Row rows[] = {
      {"C:\\game\\vrak.exe", "C:", "\\game\\", "vrak", ".exe"},
      {"\\home\\me\\vrak", "", "\\home\\me\\", "vrak", ""},
      {"a.b.c", "", "", "a.b", ".c"},
      {"dir.x/file", "", "dir.x/", "file", ""},
      {"誠\\框.png", "", "誠\\", "框", ".png"},
      {"\xD5\x5C.png", "", "", "\xD5\x5C", ".png"},  // 誠 alone: its trail byte is no separator
      {"", "", "", "", ""},
  };
  for (const Row& row : rows) {
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(row.path, drive, dir, fname, ext);
    EXPECT_STREQ(drive, row.drive) << row.path;
    EXPECT_STREQ(dir, row.dir) << row.path;
    EXPECT_STREQ(fname, row.fname) << row.path;
    EXPECT_STREQ(ext, row.ext) << row.path;
    char joined[_MAX_PATH];
    // The folder keeps its last separator and the extension its dot, so joining the parts must
    // restore the path exactly.
    _makepath(joined, row.drive, row.dir, row.fname, row.ext);
    EXPECT_STREQ(joined, row.path);
  }
  char joined[_MAX_PATH];
  // Here colon, backslash and dot are missing and must be supplied.
  _makepath(joined, "D", "x", "y", "txt");
  EXPECT_STREQ(joined, "D:x\\y.txt");
}

TEST(Crt, SnprintfReportsACutAndStillTerminates)
{
  char buffer[6];
  EXPECT_EQ(_snprintf(buffer, sizeof buffer, "%d", 12345), 5);
  EXPECT_STREQ(buffer, "12345");
  // Six characters and the terminator need 7 bytes; five are kept and -1 reports the cut.
  EXPECT_EQ(_snprintf(buffer, sizeof buffer, "%s", "123456"), -1);
  EXPECT_STREQ(buffer, "12345");
  EXPECT_EQ(_snprintf(buffer, sizeof buffer, "%s", "1234567890"), -1);
  EXPECT_STREQ(buffer, "12345");
}

TEST(Crt, NumbersAndCaseHelpers)
{
  char buffer[40];
  EXPECT_STREQ(_itoa(-42, buffer, 10), "-42");
  EXPECT_STREQ(_itoa(-1, buffer, 16), "ffffffff");
  EXPECT_STREQ(_itoa(5, buffer, 2), "101");
  EXPECT_STREQ(_ltoa(2147483647L, buffer, 10), "2147483647");
  EXPECT_STREQ(_i64toa(-9000000000LL, buffer, 10), "-9000000000");
  EXPECT_EQ(_atoi64(" -9000000000x"), -9000000000LL);
  EXPECT_EQ(_stricmp("Skin.INI", "skin.ini"), 0);
  EXPECT_LT(_stricmp("a", "B"), 0);
  EXPECT_EQ(_strnicmp("HTTP://x", "http://y", 7), 0);
  // 誠 ends in 0x5C and "乗" in GBK is 81 5C; the upper-casing leaves both bytes alone.
  char mixed[] = "Ab\xD5\x5C\x81\x41z";
  EXPECT_STREQ(_strupr(mixed), "AB\xD5\x5C\x81\x41Z");
  // The trail byte 0x41 is also the code of 'A'; lowering it to 0x61 would change the character.
  EXPECT_STREQ(_strlwr(mixed), "ab\xD5\x5C\x81\x41z");
}

TEST(Strings, CodePageConversionsAndKernelHelpers)
{
  WCHAR wide[8];
  // A length of -1 includes the terminator, so the count is 3; the explicit 3 bytes below give 2.
  int n = MultiByteToWideChar(CP_ACP, 0, "框a", -1, wide, 8);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(wide[0], WCHAR(0x6846));
  EXPECT_EQ(wide[1], WCHAR('a'));
  EXPECT_EQ(wide[2], WCHAR(0));
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "框a", 3, NULL, 0), 2);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "框a", -1, wide, 2), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  char back[8] = {};
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, -1, back, sizeof back, NULL, NULL), 4);
  EXPECT_STREQ(back, "框a");
  // One unit without a terminator gives three bytes, hence memcmp.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, 1, back, sizeof back, NULL, NULL), 3);
  EXPECT_EQ(memcmp(back, "\xE6\xA1\x86", 3), 0);

  EXPECT_TRUE(IsDBCSLeadByte(0xBF));
  EXPECT_FALSE(IsDBCSLeadByte('\\'));
  char copy[4];
  lstrcpynA(copy, "abcdef", sizeof copy);
  EXPECT_STREQ(copy, "abc");
  EXPECT_EQ(lstrcmpiA("RichEdit20A", "richedit20a"), 0);
  EXPECT_EQ(MulDiv(9, 96, 72), 12);
  // -2.5 rounds away from zero.
  EXPECT_EQ(MulDiv(-5, 1, 2), -3);
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

}  // namespace
