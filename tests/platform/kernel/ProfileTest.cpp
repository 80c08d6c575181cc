/*
 * Checks reading and writing of ini files through the private profile functions, down to the exact
 * bytes left on disk. Most rules sit in a table whose rows may start from a given file, do one
 * write and do one read; a single parameterised test runs each row in its own temporary folder.
 * The tests after it cover integers, whole sections, last errors, changes made by another writer,
 * and a reader running beside a writer. Files are prepared and inspected by host path, while the
 * functions under test get the Windows form of the same path.
 */
#include <atomic>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>

#include "KernelTestSupport.h"
#include "win/kernel.h"

namespace {

using namespace std::string_literals;
using testutil::TempDir;

// Most table rows start from this text, and several expected files are cut out of it by searching
// for exact pieces, so a changed line can break rows that seem unrelated. The blank line before
// [Other] shows where a new key lands, and the last line has no '=', so it must not appear among
// the keys.
constexpr const char* kSample = "; settings of the game\r\n"
                                "[GAMESET]\r\n"
                                "Silence = 1 \r\n"
                                "Quoted=\"  spaced  \"\r\n"
                                "Single='x'\r\n"
                                "Half=\"open\r\n"
                                "Empty=\r\n"
                                "Long=0123456789\r\n"
                                "Gbk=\xBF\xF2\xBF\xF2\r\n"
                                "\r\n"
                                "[Other]\r\n"
                                "Key=2\r\n"
                                "junk line\r\n";

// A null value deletes the key; a null key deletes the whole section.
struct Write {
  const char* section;
  const char* key;
  const char* value;
};

// A null section asks for the list of sections, a null key for the list of keys. The size is both
// the buffer's length and the limit passed to the call.
struct Read {
  const char* section;
  const char* key;
  const char* fallback;
  DWORD size;
};

// One row of the table. The write, if present, comes before the file check and the read. Without a
// read, answer and text go unused; without file, the bytes on disk are not compared.
struct ProfileCase {
  const char* what;
  const char* initial;  // null: no file
  std::optional<Write> write;
  std::optional<Read> read;
  DWORD answer;
  std::string text;                 // what the buffer holds (lists with their two zeros)
  std::optional<std::string> file;  // the file's bytes after the write
};

// Counts leave out the last terminator. Size 5 holds "0123" and a zero, so the answer is 4. Size 4
// leaves three bytes for two GBK characters of two bytes, so only one fits and the answer is 2.
// The section list counts 8 for "GAMESET" and 6 for "Other", each with its zero, making 14; with
// size 11 it keeps 9 bytes and two zeros. A replaced value keeps the line up to '=' as written, so
// "Silence = 1 " becomes "Silence =0".
const ProfileCase kCases[] = {
    {"missing file gives the default", nullptr, {}, Read{"GAMESET", "Silence", "dflt", 64}, 4, "dflt", {}},
    {"missing key gives the default without trailing blanks",
     kSample,
     {},
     Read{"GAMESET", "None", "ab  ", 64},
     2,
     "ab",
     {}},
    {"null default gives an empty text", kSample, {}, Read{"Nope", "None", nullptr, 64}, 0, "", {}},
    {"sections and keys ignore case, blanks are trimmed", kSample, {}, Read{"gameset", "SILENCE", "", 64}, 1, "1", {}},
    {"surrounding quotes are removed, inner blanks kept",
     kSample,
     {},
     Read{"GAMESET", "Quoted", "", 64},
     10,
     "  spaced  ",
     {}},
    {"single quotes are removed too", kSample, {}, Read{"GAMESET", "Single", "", 64}, 1, "x", {}},
    {"an unmatched quote stays", kSample, {}, Read{"GAMESET", "Half", "", 64}, 5, "\"open", {}},
    {"an empty value is empty, not the default", kSample, {}, Read{"GAMESET", "Empty", "d", 64}, 0, "", {}},
    {"a long value is cut to size - 1", kSample, {}, Read{"GAMESET", "Long", "", 5}, 4, "0123", {}},
    {"a cut never splits a GBK character", kSample, {}, Read{"GAMESET", "Gbk", "", 4}, 2, "\xBF\xF2", {}},
    {"a GBK value comes back as its bytes", kSample, {}, Read{"GAMESET", "Gbk", "", 64}, 4, "\xBF\xF2\xBF\xF2", {}},
    {"a comment is no key", kSample, {}, Read{"GAMESET", "; settings of the game", "d", 64}, 1, "d", {}},
    {"a null key lists the keys", kSample, {}, Read{"Other", nullptr, "", 64}, 4, "Key\0\0"s, {}},
    {"a null section lists the sections", kSample, {}, Read{nullptr, nullptr, "", 64}, 14, "GAMESET\0Other\0\0"s, {}},
    {"a list that does not fit answers size - 2",
     kSample,
     {},
     Read{nullptr, nullptr, "", 11},
     9,
     "GAMESET\0O\0\0"s,
     {}},

    {"a write creates the file and the section", nullptr, Write{"Card", "Made", "1"}, Read{"CARD", "made", "", 8}, 1,
     "1", "[Card]\r\nMade=1\r\n"},
    {"a write replaces a value in place, keeping everything else", kSample, Write{"gameset", "silence", "0"},
     Read{"GAMESET", "Silence", "", 8}, 1, "0",
     std::string(kSample).replace(std::string(kSample).find("Silence = 1 "), 12, "Silence =0")},
    {"a new key goes after the section's last line, before the blank", kSample, Write{"GAMESET", "New", "v"},
     Read{"GAMESET", "New", "", 8}, 1, "v",
     std::string(kSample).replace(std::string(kSample).find("\r\n\r\n[Other]"), 2, "\r\nNew=v\r\n")},
    {"a new section goes at the end without a blank line before it", kSample, Write{"Third", "K", "3"},
     Read{"Third", "K", "", 8}, 1, "3", std::string(kSample) + "[Third]\r\nK=3\r\n"},
    {"a null value deletes the key", kSample, Write{"Other", "KEY", nullptr}, Read{"Other", "Key", "gone", 8}, 4,
     "gone", std::string(kSample).replace(std::string(kSample).find("Key=2\r\n"), 7, "")},
    {"a null key deletes the section", kSample, Write{"GAMESET", nullptr, nullptr},
     Read{"GAMESET", "Silence", "gone", 8}, 4, "gone",
     std::string(kSample).substr(0, std::string(kSample).find("[GAMESET]")) +
         std::string(kSample).substr(std::string(kSample).find("[Other]"))},
    {"deleting a key of a missing file creates it empty", nullptr, Write{"A", "B", nullptr}, {}, 0, "", ""},
    {"deleting a section of a missing file creates it empty", nullptr, Write{"A", nullptr, nullptr}, {}, 0, "", ""},
    {"lines ending in a lone CR are read", "[A]\rx=1\ry=2\r", {}, Read{"A", "y", "", 8}, 1, "2", {}},
    {"a key without a name is not listed among the keys",
     "[A]\r\n=v\r\nk=1\r\n",
     {},
     Read{"A", nullptr, "", 16},
     2,
     "k\0\0"s,
     {}},
    {"a file with LF lines keeps LF lines", "[A]\nx=1\n", Write{"A", "y", "2"}, Read{"a", "Y", "", 8}, 1, "2",
     "[A]\nx=1\ny=2\n"},
};

// GoogleTest finds this by argument type and prints the row's description in place of its raw
// bytes.
void PrintTo(const ProfileCase& c, std::ostream* os) { *os << c.what; }

class ProfileTable : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileTable, BehavesAsWindowsDoes)
{
  const ProfileCase& c = GetParam();
  TempDir dir;
  std::string host = dir / "vrak.ini";
  std::string windows = dir.windows() + "vrak.ini";
  // A null text means that no file exists at the start, which is different from an empty file.
  if (c.initial)
    testutil::write_file(host, c.initial);
  if (c.write) {
    ASSERT_TRUE(WritePrivateProfileStringA(c.write->section, c.write->key, c.write->value, windows.c_str()));
  }
  if (c.file) {
    EXPECT_EQ(testutil::read_file(host), *c.file);
  } else if (!c.initial) {
    EXPECT_FALSE(testutil::file_exists(host));
  }
  if (c.read) {
    // The '#' filling makes a missing terminator visible, since untouched bytes are not zero.
    std::string buffer(c.read->size, '#');
    DWORD n = GetPrivateProfileStringA(c.read->section, c.read->key, c.read->fallback, buffer.data(), c.read->size,
                                       windows.c_str());
    EXPECT_EQ(n, c.answer);
    // A value ends in its terminator; a list already ends in its two zeros.
    bool list = !c.read->section || !c.read->key;
    // A value such as "dflt" is compared as five bytes, terminator included, although the count is
    // 4. Bytes beyond the expected ones are not checked.
    std::string expected = list ? c.text : c.text + '\0';
    EXPECT_EQ(buffer.substr(0, expected.size()), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ProfileCase>& info) {
                           // Test names may hold only letters, digits and underscores and must be
                           // unique, so two descriptions that differ only in punctuation would
                           // clash.
                           std::string name;
                           for (const char* p = info.param.what; *p; ++p)
                             name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST(Profile, IntegersFollowTheirTextAndFallBackOnlyWhenMissingOrEmpty)
{
  TempDir dir;
  std::string windows = dir.windows() + "vraksvr.ini";
  // The key "-1" is an ordinary name. Leading blanks are skipped and reading stops at the first
  // character that is no digit, so " 12abc" gives 12. "abc" has no digits and gives 0, while an
  // empty value gives the default.
  testutil::write_file(dir / "vraksvr.ini", "[FirstThrowTime]\n-1=30\n7= 12abc\nneg=-5\nempty=\nword=abc\n");
  EXPECT_EQ(GetPrivateProfileIntA("FirstThrowTime", "-1", 99, windows.c_str()), 30u);
  EXPECT_EQ(GetPrivateProfileIntA("firstthrowtime", "7", 99, windows.c_str()), 12u);
  // The function returns an unsigned number, so a negative value shows only after the cast.
  EXPECT_EQ(int(GetPrivateProfileIntA("FirstThrowTime", "neg", 99, windows.c_str())), -5);
  EXPECT_EQ(GetPrivateProfileIntA("FirstThrowTime", "empty", 99, windows.c_str()), 99u);
  EXPECT_EQ(GetPrivateProfileIntA("FirstThrowTime", "word", 99, windows.c_str()), 0u);
  EXPECT_EQ(GetPrivateProfileIntA("FirstThrowTime", "none", 31, windows.c_str()), 31u);
  EXPECT_EQ(GetPrivateProfileIntA("S", "K", 4, (dir.windows() + "missing.ini").c_str()), 4u);
}

TEST(Profile, IntegersWrapToThirtyTwoBits)
{
  TempDir dir;
  std::string windows = dir.windows() + "wrap.ini";
  testutil::write_file(dir / "wrap.ini", "[N]\nover=4294967297\nbig=99999999999\nminus=-4294967295\nmax=4294967295\n");
  // Values keep their low 32 bits: 4294967297 is 2^32 + 1 and gives 1, 99999999999 gives
  // 1215752191, and -4294967295 also comes round to 1.
  const std::pair<const char*, UINT> cases[] = {
      {"over", 1u}, {"big", UINT(99999999999ULL & 0xFFFFFFFFu)}, {"minus", 1u}, {"max", 0xFFFFFFFFu}};
  for (auto [key, want] : cases)
    EXPECT_EQ(GetPrivateProfileIntA("N", key, 7, windows.c_str()), want) << key;
}

TEST(Profile, ASectionListsItsKeysWithAndWithoutNames)
{
  TempDir dir;
  std::string windows = dir.windows() + "sec.ini";
  testutil::write_file(dir / "sec.ini", "[A]\r\n=nameless\r\nk = 1\r\n; note\r\n[B]\r\n");
  char buffer[64];
  DWORD n = GetPrivateProfileSectionA("a", buffer, sizeof buffer, windows.c_str());
  // The whole-section call returns lines as written, blanks around '=' included, and keeps the
  // line without a name, but drops the comment. The count is 10 + 6 = 16, and one more byte takes
  // in the closing zero.
  EXPECT_EQ(std::string(buffer, n + 1), "=nameless\0k = 1\0\0"s);
}

// What the last error says after a read that found nothing: the default comes back and the
// error is ERROR_FILE_NOT_FOUND, whether the file, the section or the key is missing.
TEST(Profile, AReadThatFindsNothingLeavesFileNotFound)
{
  TempDir dir;
  std::string present = dir.windows() + "here.ini", missing = dir.windows() + "gone.ini";
  testutil::write_file(dir / "here.ini", "[A]\r\nk=1\r\n");
  // whole_section picks the function to call. A null key with it false asks for the list of keys
  // instead.
  struct Case {
    const char* what;
    const std::string* file;
    const char* section;
    const char* key;
    bool whole_section;
    DWORD error;
  } cases[] = {
      {"value of a missing file", &missing, "A", "k", false, ERROR_FILE_NOT_FOUND},
      {"value of a missing section", &present, "B", "k", false, ERROR_FILE_NOT_FOUND},
      {"value of a missing key", &present, "A", "x", false, ERROR_FILE_NOT_FOUND},
      {"keys of a missing section", &present, "B", nullptr, false, ERROR_FILE_NOT_FOUND},
      {"section of a missing file", &missing, "A", nullptr, true, ERROR_FILE_NOT_FOUND},
      {"missing section", &present, "B", nullptr, true, ERROR_FILE_NOT_FOUND},
      {"value found", &present, "A", "k", false, NO_ERROR},
      {"section found", &present, "A", nullptr, true, NO_ERROR},
  };
  for (const Case& c : cases) {
    char buffer[32];
    // A value that no row expects is set first, so a successful read must itself set NO_ERROR and
    // can't pass by leaving the error alone.
    SetLastError(0xDEAD);
    if (c.whole_section)
      GetPrivateProfileSectionA(c.section, buffer, sizeof buffer, c.file->c_str());
    else
      GetPrivateProfileStringA(c.section, c.key, "d", buffer, sizeof buffer, c.file->c_str());
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
}

TEST(Profile, AWriteIntoAMissingFolderFailsWithPathNotFound)
{
  TempDir dir;
  std::string windows = dir.windows() + "nope\\x.ini";
  // The missing folder is not created on the way, unlike a missing file.
  EXPECT_FALSE(WritePrivateProfileStringA("A", "B", "C", windows.c_str()));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
}

TEST(Profile, AChangeByAnotherWriterIsSeenOnTheNextRead)
{
  TempDir dir;
  std::string windows = dir.windows() + "a.ini";
  char buffer[16];
  testutil::write_file(dir / "a.ini", "[S]\nk=1\n");
  GetPrivateProfileStringA("S", "k", "", buffer, sizeof buffer, windows.c_str());
  EXPECT_STREQ(buffer, "1");
  // This change goes straight to the disk, past the profile functions, so anything remembered from
  // the first read would show up as a stale "1".
  testutil::write_file(dir / "a.ini", "[S]\nk=22\n");
  GetPrivateProfileStringA("S", "k", "", buffer, sizeof buffer, windows.c_str());
  EXPECT_STREQ(buffer, "22");
}

TEST(Profile, AReaderNeverSeesAHalfWrittenFile)
{
  // The writer swaps a large value between two lengths; a reader on another thread reads the
  // raw file meanwhile. A file rewritten in place would show a cut value or lose the last section.
  TempDir dir;
  std::string host = dir / "r.ini";
  std::string windows = dir.windows() + "r.ini";
  // The two values differ in letter and length, so a cut or mixed value equals neither of them.
  const std::string a(100000, 'a'), b(50000, 'b');
  ASSERT_TRUE(WritePrivateProfileStringA("S", "big", a.c_str(), windows.c_str()));
  // This section is written second and lands at the end of the file, so finding it shows that the
  // file was read to its end.
  ASSERT_TRUE(WritePrivateProfileStringA("T", "end", "1", windows.c_str()));
  // These are shared by the two threads, hence atomic; the strings are only read while both
  // threads run.
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0}, reads{0};
  std::thread reader([&] {
    while (!stop) {
      std::string bytes = testutil::read_file(host);
      size_t at = bytes.find("big=");
      // A missing key or line end leads to an empty value, which then counts as torn.
      size_t eol = at == std::string::npos ? at : bytes.find("\r\n", at);
      std::string value = eol == std::string::npos ? std::string() : bytes.substr(at + 4, eol - at - 4);
      bool whole = (value == a || value == b) && bytes.find("[T]\r\nend=1\r\n") != std::string::npos;
      if (!whole)
        ++torn;
      ++reads;
    }
  });
  // Even rounds write the short value and odd ones the long value. The file starts with the long
  // one, so each round changes its size.
  for (int i = 0; i < 60; ++i)
    ASSERT_TRUE(WritePrivateProfileStringA("S", "big", (i % 2 ? a : b).c_str(), windows.c_str()));
  // The reader loops until it sees this flag, so it has to be set before the join.
  stop = true;
  reader.join();
  // Without at least one read, a count of zero torn files would prove nothing.
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(torn.load(), 0);
  // No temporary file is left beside it.
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((dir.windows() + "*").c_str(), &data);
  int entries = 0;
  do
    ++entries;
  while (FindNextFileA(find, &data));
  FindClose(find);
  EXPECT_EQ(entries, 3);  // ".", ".." and r.ini
}

}  // namespace
