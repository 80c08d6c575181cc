// CString: GBK-aware scanning and cutting, formatting, buffers and comparisons. "乗" is the GBK
// pair 0x81 0x5C and "亅" the pair 0x81 0x7C: their trail bytes look like '\' and '|'.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "afx/CString.h"
#include "plat/afx_resources.h"

namespace {

// Checks CString on GBK text, where the second byte of a character can equal an ASCII character
// such as a backslash. Scanning, cutting and editing are driven by a table: each row names an
// operation, its input and the expected result, and one loop turns the row into a call and
// compares text, number or both. The separate tests after it cover formatting, direct buffer
// access, operators, resource strings and moves, where the risk lies in aliasing and in length
// bookkeeping rather than in character boundaries.
enum class Op {
  Find,
  FindFrom,
  FindSub,
  ReverseFind,
  Mid,
  Left,
  Right,
  Replace,
  ReplaceChar,
  Remove,
  TrimRight,
  TrimRightSet,
  TrimLeftSet,
  Upper,
  Lower,
  SpanIncluding,
  Delete,
  Insert
};

// The meaning of the operands depends on the operation; those it does not use hold "" or 0.
struct Case {
  const char* name;
  Op op;
  const char* text;
  // The text searched for, the set of characters to trim or span, or the text to insert.
  // Single-character operations read only its first byte.
  const char* a;
  const char* b;
  // A byte index for FindFrom, Mid, Delete and Insert, but a byte count for Left and Right.
  int n;
  int m;
  const char* want_text;  // resulting or returned text; NULL when an index is expected
  // An index for the finds, the number of changes for the replaces and Remove, and the new length
  // for Delete and Insert. For other operations it is not compared.
  int want;
};

// One row per behaviour; the GBK rows are those that a byte-wise scan would get wrong.
const Case kCases[] = {
    {"find backslash", Op::Find, "a\\b", "\\", "", 0, 0, NULL, 1},
    {"find skips trail 5C", Op::Find, "乗x\\", "\\", "", 0, 0, NULL, 3},
    {"find trail 7C only", Op::Find, "亅亅", "|", "", 0, 0, NULL, -1},
    {"find from a start", Op::FindFrom, "a|b|c", "|", "", 2, 0, NULL, 3},
    {"find sub at boundary", Op::FindSub, "乗\\", "\\", "", 0, 0, NULL, 2},
    {"find sub not across characters", Op::FindSub, "\x81\x5C\x5C", "\x5C\x5C", "", 0, 0, NULL, -1},
    {"find sub plain", Op::FindSub, "hello world", "wor", "", 0, 0, NULL, 6},
    {"reverse find skips trail", Op::ReverseFind, "a\\乗", "\\", "", 0, 0, NULL, 1},
    {"reverse find none", Op::ReverseFind, "乗乗", "\\", "", 0, 0, NULL, -1},
    {"mid plain", Op::Mid, "abcdef", "", "", 2, 3, "cde", 0},
    {"mid end inside a character", Op::Mid, "a乗b", "", "", 0, 2, "a", 0},
    {"mid start inside a character", Op::Mid, "a乗b", "", "", 2, 2, "b", 0},
    {"mid beyond the end", Op::Mid, "abc", "", "", 1, 99, "bc", 0},
    {"left whole characters", Op::Left, "乗乗", "", "", 3, 0, "乗", 0},
    {"left more than length", Op::Left, "ab", "", "", 5, 0, "ab", 0},
    {"right inside a character", Op::Right, "乗乗", "", "", 3, 0, "乗", 0},
    {"right plain", Op::Right, "abcdef", "", "", 2, 0, "ef", 0},
    {"replace string", Op::Replace, "a--b--c", "--", "+", 0, 0, "a+b+c", 2},
    {"replace keeps trail bytes", Op::Replace, "乗\\", "\\", "/", 0, 0, "乗/", 1},
    {"replace char keeps trail bytes", Op::ReplaceChar, "亅|亅", "|", ",", 0, 0, "亅,亅", 1},
    {"remove keeps trail bytes", Op::Remove, "乗\\乗", "\\", "", 0, 0, "乗乗", 1},
    {"trim right space", Op::TrimRight, "ab \t\r\n", "", "", 0, 0, "ab", 0},
    {"trim right set keeps trail 5C", Op::TrimRightSet, "乗", "\\", "", 0, 0, "乗", 0},
    {"trim right set", Op::TrimRightSet, "path\\\\", "\\", "", 0, 0, "path", 0},
    {"trim left set", Op::TrimLeftSet, "||亅", "|", "", 0, 0, "亅", 0},
    {"upper leaves trail bytes", Op::Upper,
     "\x81"
     "a"
     "b",
     "", "", 0, 0,
     "\x81"
     "aB",
     0},
    {"lower ascii", Op::Lower, "AbC乗", "", "", 0, 0, "abc乗", 0},
    {"span including", Op::SpanIncluding, "1234abc", "0123456789", "", 0, 0, "1234", 0},
    {"delete", Op::Delete, "abcdef", "", "", 1, 2, "adef", 4},
    {"delete past the end", Op::Delete, "abc", "", "", 2, 10, "ab", 2},
    {"insert", Op::Insert, "ad", "bc", "", 1, 0, "abcd", 4},
    {"insert past the end", Op::Insert, "ab", "c", "", 9, 0, "abc", 3},
};

}  // namespace

TEST(CString, GbkAwareOperationsTable)
{
  for (const Case& c : kCases) {
    CString s(c.text);
    int got = 0;
    CString out;
    switch (c.op) {
    case Op::Find:
      got = s.Find(c.a[0]);
      break;
    case Op::FindFrom:
      got = s.Find(c.a[0], c.n);
      break;
    case Op::FindSub:
      // The string overload, unlike the single-character one above. In "乗\\" (81 5C 5C) the byte
      // at 1 matches but is a trail byte, so the answer is 2.
      got = s.Find(c.a);
      break;
    case Op::ReverseFind:
      got = s.ReverseFind(c.a[0]);
      break;
    case Op::Mid:
      // Offsets count bytes, and a half character at either end is dropped. "a乗b" is 61 81 5C 62:
      // Mid(0, 2) would end after 81 and gives "a", while Mid(2, 2) would start at 5C and gives
      // "b".
      out = s.Mid(c.n, c.m);
      break;
    case Op::Left:
      out = s.Left(c.n);
      break;
    case Op::Right:
      // The last 3 bytes of "乗乗" start with a lone trail byte, which is dropped, so 2 bytes come
      // back.
      out = s.Right(c.n);
      break;
    case Op::Replace:
      got = s.Replace(c.a, c.b);
      out = s;
      break;
    case Op::ReplaceChar:
      got = s.Replace(c.a[0], c.b[0]);
      out = s;
      break;
    case Op::Remove:
      got = s.Remove(c.a[0]);
      out = s;
      break;
    case Op::TrimRight:
      s.TrimRight();
      out = s;
      break;
    case Op::TrimRightSet:
      // The last byte of "乗" equals the backslash in the set, yet it must stay because it is half
      // of a character.
      s.TrimRight(c.a);
      out = s;
      break;
    case Op::TrimLeftSet:
      s.TrimLeft(c.a);
      out = s;
      break;
    case Op::Upper:
      // For the bytes 81 61 62 only the last is a letter of its own: 61 belongs to the lead byte
      // 81, so the result is 81 61 42.
      s.MakeUpper();
      out = s;
      break;
    case Op::Lower:
      s.MakeLower();
      out = s;
      break;
    case Op::SpanIncluding:
      out = s.SpanIncluding(c.a);
      break;
    case Op::Delete:
      // A count past the end is clipped: deleting 10 at index 2 of "abc" removes one character and
      // returns 2.
      got = s.Delete(c.n, c.m);
      out = s;
      break;
    case Op::Insert:
      // An index past the end appends, so inserting "c" at 9 into "ab" gives length 3.
      got = s.Insert(c.n, c.a);
      out = s;
      break;
    }
    if (c.want_text) {
      EXPECT_STREQ(out, c.want_text) << c.name;
    }
    // These operations yield only text and leave got at 0, so there is no number to compare.
    if (c.op != Op::Mid && c.op != Op::Left && c.op != Op::Right && c.op != Op::TrimRight && c.op != Op::TrimRightSet &&
        c.op != Op::TrimLeftSet && c.op != Op::Upper && c.op != Op::Lower && c.op != Op::SpanIncluding) {
      EXPECT_EQ(got, c.want) << c.name;
    }
  }
}

TEST(CString, FormatGrowsToAnyLength)
{
  CString s;
  s.Format("%s:%d", "host", 8080);
  EXPECT_STREQ(s, "host:8080");
  std::string big(5000, 'q');
  s.Format("<%s>", big.c_str());
  EXPECT_EQ(s.GetLength(), 5002);
  s.Format("%s", "");
  EXPECT_TRUE(s.IsEmpty());
  // The width of 5 counts the point and the decimal, so 3.1 is padded with two zeros to 003.1.
  s.Format("%05.1f|%x|%c", 3.14159, 255, 'z');
  EXPECT_STREQ(s, "003.1|ff|z");
  s.AppendFormat("-%d", 7);
  EXPECT_STREQ(s, "003.1|ff|z-7");
}

TEST(CString, FormatMayReadItsOwnText)
{
  CString s("abc");
  // Both arguments point into the string's own buffer, so the result must be complete before the
  // old text is overwritten or freed.
  s.Format("%s%s", static_cast<LPCTSTR>(s), static_cast<LPCTSTR>(s));
  EXPECT_STREQ(s, "abcabc");
}

TEST(CString, BuffersKeepTheirLengthRules)
{
  CString s;
  char* p = s.GetBuffer(10);
  strcpy(p, "12345");
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 5);
  // Asking for 0 characters does not shorten the text: "12345" is still there, and the zero
  // written at index 2 cuts it to "12" when -1 makes ReleaseBuffer measure up to the terminator.
  p = s.GetBuffer(0);
  p[2] = 0;
  s.ReleaseBuffer(-1);
  EXPECT_STREQ(s, "12");
  p = s.GetBufferSetLength(4);
  memcpy(p, "wxyz", 4);
  // memcpy wrote no terminator, so the length is passed explicitly; 3 of the 4 characters remain.
  s.ReleaseBuffer(3);
  EXPECT_STREQ(s, "wxy");
  s.FreeExtra();
  EXPECT_STREQ(s, "wxy");
}

TEST(CString, OperatorsAndComparisons)
{
  CString a("abc"), b("ABD");
  EXPECT_TRUE(a == "abc");
  EXPECT_TRUE("abc" == a);
  EXPECT_TRUE(a != b);
  EXPECT_LT(a.CompareNoCase("ABC"), 1);
  EXPECT_EQ(a.CompareNoCase("ABC"), 0);
  EXPECT_LT(a.CompareNoCase(b), 0);
  // The order flips with case: 'a' (0x61) sorts after 'A' (0x41), while without case the third
  // letters decide and "abc" comes before "abd".
  EXPECT_GT(a.Compare(b), 0);
  EXPECT_TRUE(b < a);
  CString c = a + '-' + b + "!";
  EXPECT_STREQ(c, "abc-ABD!");
  // The source is the string's own text, which must survive any growth of the buffer from 8 to 16
  // characters.
  c += c;
  EXPECT_STREQ(c, "abc-ABD!abc-ABD!");
  c = c.Mid(4, 3);
  EXPECT_STREQ(c, "ABD");
  EXPECT_EQ(c[1], 'B');
  c.SetAt(1, 'x');
  EXPECT_STREQ(c, "AxD");
  c.Empty();
  EXPECT_TRUE(c.IsEmpty());
  EXPECT_STREQ(c, "");
  EXPECT_STREQ(CString('-', 3), "---");
  EXPECT_STREQ(CString("abcdef", 3), "abc");
  CString d(static_cast<LPCSTR>(nullptr));
  EXPECT_TRUE(d.IsEmpty());
}

TEST(CString, CompareNoCaseKeepsDoubleByteCharactersApart)
{
  // 0x81 0x41 and 0x81 0x61 are different characters although their trail bytes are 'A' and 'a'.
  CString a("\x81\x41"), b("\x81\x61");
  // Folding case byte by byte would turn 0x61 into 0x41 and make the two equal.
  EXPECT_NE(a.CompareNoCase(b), 0);
}

TEST(CString, LoadStringUsesTheInstalledLoader)
{
  CString s("old");
  // No loader is installed yet, so the load fails, and it also clears the old text.
  EXPECT_FALSE(s.LoadString(7));
  EXPECT_TRUE(s.IsEmpty());
  // The loader returns the number of characters written, 5 for "seven", and 0 for an id it does
  // not know.
  plat::set_string_resource_loader([](UINT id, char* buffer, int size) -> int {
    if (id != 7)
      return 0;
    snprintf(buffer, size_t(size), "seven");
    return 5;
  });
  EXPECT_TRUE(s.LoadString(7));
  EXPECT_STREQ(s, "seven");
  EXPECT_FALSE(s.LoadString(8));
  // The loader is not tied to this string, so it is removed to keep it from reaching later tests.
  plat::set_string_resource_loader(nullptr);
}

TEST(CString, MovesAndSelfAssignment)
{
  CString a("text");
  a = a;
  EXPECT_STREQ(a, "text");
  // The source starts one byte inside the string's own buffer, so the assignment must cope with
  // overlapping text.
  a = static_cast<LPCTSTR>(a) + 1;
  EXPECT_STREQ(a, "ext");
  // The cast selects the move constructor, which leaves the source empty, as the last check
  // confirms.
  CString b(static_cast<CString&&>(a));
  EXPECT_STREQ(b, "ext");
  EXPECT_TRUE(a.IsEmpty());
}
