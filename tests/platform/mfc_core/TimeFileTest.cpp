// CTime on the kernel's manual clock, CTimeSpan parts, and CFile/CFileFind on Windows paths in
// a temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "afx/CFile.h"
#include "afx/CFileFind.h"
#include "afx/CTime.h"
#include "plat/clock.h"
#include "plat/path.h"

namespace {

// A fresh folder for one test, named as a host path by host() and as a Windows path by win().
// Tests declare it before their files, so the files are destroyed, and thus closed, before the
// folder is removed.
class TempFolder {
public:
  TempFolder()
  {
    char pattern[] = "/tmp/vrak-afx-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, which is why the pattern is a writable
    // array.
    const char* dir = mkdtemp(pattern);
    m_host = dir ? dir : "";
  }
  ~TempFolder()
  {
    // The error_code overload reports failure without throwing, which matters in a destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_host, ec);
  }
  std::string host(const std::string& name) const { return m_host + "/" + name; }
  CString win(const std::string& name) const { return CString((plat::windows_path(m_host) + "\\" + name).c_str()); }

private:
  std::string m_host;
};

// Makes local time equal UTC so that the expected hours hold on any machine. The setting is
// process-wide and stays after the object is gone.
struct UtcZone {
  UtcZone()
  {
    setenv("TZ", "UTC", 1);
    tzset();
  }
};

}  // namespace

TEST(CTime, CurrentTimeComesFromTheManualClock)
{
  UtcZone utc;
  // The clock counts milliseconds and CTime whole seconds, so this value reads as 1,700,000,000.
  plat::ManualClockScope clock(0, 1'700'000'000'000);
  CTime now = CTime::GetCurrentTime();
  EXPECT_EQ(now.GetTime(), 1'700'000'000);
  EXPECT_STREQ(now.Format("%Y-%m-%d %H:%M:%S"), "2023-11-14 22:13:20");
  // 3,600,000 ms is one hour, which moves 22:13 to 23:13. The earlier CTime keeps its value, so
  // the difference is 3600 seconds.
  plat::advance_clock(3'600'000);
  CTime later = CTime::GetCurrentTime();
  EXPECT_EQ(later.GetHour(), 23);
  EXPECT_EQ((later - now).GetTotalSeconds(), 3600);
}

TEST(CTime, PartsOfALocalDate)
{
  UtcZone utc;
  CTime t(2024, 2, 29, 23, 59, 58);
  EXPECT_EQ(t.GetYear(), 2024);
  EXPECT_EQ(t.GetMonth(), 2);
  EXPECT_EQ(t.GetDay(), 29);
  EXPECT_EQ(t.GetHour(), 23);
  EXPECT_EQ(t.GetMinute(), 59);
  EXPECT_EQ(t.GetSecond(), 58);
  // Days count from Sunday as 1.
  EXPECT_EQ(t.GetDayOfWeek(), 5);  // a Thursday
  // Two seconds after 23:59:58 is midnight, and since 2024 is a leap year the day after the 29th
  // is 1 March.
  CTime next = t + CTimeSpan(0, 0, 0, 2);
  EXPECT_EQ(next.GetMonth(), 3);
  EXPECT_EQ(next.GetDay(), 1);
  SYSTEMTIME st;
  ASSERT_TRUE(next.GetAsSystemTime(st));
  EXPECT_EQ(st.wYear, 2024);
  EXPECT_EQ(st.wHour, 0);
  EXPECT_TRUE(CTime(st) == next);
}

TEST(CTimeSpan, PartsAndFormat)
{
  CTimeSpan span(2, 3, 4, 5);
  EXPECT_EQ(span.GetDays(), 2);
  // GetHours gives what is left after whole days, while GetTotalHours counts the days in: 2 * 24 +
  // 3 = 51.
  EXPECT_EQ(span.GetHours(), 3);
  EXPECT_EQ(span.GetTotalHours(), 51);
  EXPECT_EQ(span.GetMinutes(), 4);
  EXPECT_EQ(span.GetSeconds(), 5);
  EXPECT_EQ(span.GetTotalSeconds(), ((2 * 24 + 3) * 60 + 4) * 60 + 5);
  EXPECT_STREQ(span.Format("%D days %H:%M:%S 100%%"), "2 days 03:04:05 100%");
}

TEST(CFile, WriteSeekReadAndLength)
{
  TempFolder dir;
  CFile file;
  ASSERT_TRUE(file.Open(dir.win("data.bin"), CFile::modeCreate | CFile::modeReadWrite));
  file.Write("hello world", 11);
  EXPECT_EQ(file.GetLength(), 11u);
  EXPECT_EQ(file.Seek(6, CFile::begin), 6u);
  char buf[16] = {};
  // Sixteen bytes are asked for but only 11 - 6 = 5 remain, so the read is short. The zeroed
  // buffer supplies the terminator for the string comparison.
  EXPECT_EQ(file.Read(buf, 16), 5u);
  EXPECT_STREQ(buf, "world");
  // At the end of the file a read returns 0; it is not an error.
  EXPECT_EQ(file.Read(buf, 16), 0u);
  EXPECT_EQ(file.Seek(-5, CFile::end), 6u);
  file.SetLength(5);
  EXPECT_EQ(file.GetLength(), 5u);
  EXPECT_STREQ(file.GetFileName(), "data.bin");
  EXPECT_STREQ(file.GetFileTitle(), "data");
  file.Close();
  EXPECT_FALSE(file.IsOpen());

  // Reading through the host path after Close shows that both path forms name one file and that
  // the cut to five bytes reached it.
  std::ifstream in(dir.host("data.bin"));
  std::string text;
  in >> text;
  EXPECT_EQ(text, "hello");
}

TEST(CFile, OpenFlagsDecideCreationAndTruncation)
{
  TempFolder dir;
  CFileException error;
  CFile file;
  // Without modeCreate a missing file is not made. Open returns FALSE and leaves the cause in the
  // exception object.
  EXPECT_FALSE(file.Open(dir.win("none.txt"), CFile::modeRead, &error));
  EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
  {
    // The inner block closes this file at its end, before the same path is opened again.
    CFile out(dir.win("keep.txt"), CFile::modeCreate | CFile::modeWrite);
    ASSERT_TRUE(out.IsOpen());
    out.Write("abc", 3);
  }
  ASSERT_TRUE(file.Open(dir.win("keep.txt"), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite));
  EXPECT_EQ(file.GetLength(), 3u);
  // The file opens at position 0, so without this seek the d would overwrite the a and the length
  // would stay 3.
  file.SeekToEnd();
  file.Write("d", 1);
  file.Close();
  ASSERT_TRUE(file.Open(dir.win("keep.txt"), CFile::modeRead));
  EXPECT_EQ(file.GetLength(), 4u);
  file.Close();
  // modeCreate without modeNoTruncate empties a file that already exists.
  ASSERT_TRUE(file.Open(dir.win("keep.txt"), CFile::modeCreate | CFile::modeWrite));
  EXPECT_EQ(file.GetLength(), 0u);
  file.Close();
  EXPECT_TRUE(CFile::Rename(dir.win("keep.txt"), dir.win("moved.txt")));
  EXPECT_TRUE(CFile::Remove(dir.win("moved.txt")));
  EXPECT_FALSE(CFile::Remove(dir.win("moved.txt")));
}

TEST(CFileFind, WalksTheMatchesAndNamesThemWithTheirFolder)
{
  TempFolder dir;
  for (const char* name : {"a.ini", "b.ini", "c.txt"})
    std::ofstream(dir.host(name)) << "12345";
  std::filesystem::create_directory(dir.host("sub.ini"));

  CFileFind finder;
  std::vector<std::string> names;
  BOOL more = finder.FindFile(dir.win("*.ini"));
  ASSERT_TRUE(more);
  while (more) {
    // The first call loads the first match. The result tells whether another match follows, so the
    // current one has to be handled even when it is FALSE.
    more = finder.FindNextFile();
    names.push_back(static_cast<LPCTSTR>(finder.GetFileName()));
    if (names.back() == "a.ini") {
      EXPECT_STREQ(finder.GetFilePath(), dir.win("a.ini"));
      EXPECT_EQ(finder.GetLength(), 5u);
      EXPECT_FALSE(finder.IsDirectory());
      EXPECT_STREQ(finder.GetFileTitle(), "a");
    }
    if (names.back() == "sub.ini") {
      EXPECT_TRUE(finder.IsDirectory());
    }
  }
  finder.Close();
  // The folder matches the pattern like a file does, and c.txt is left out.
  EXPECT_EQ(names, (std::vector<std::string>{"a.ini", "b.ini", "sub.ini"}));
  EXPECT_FALSE(finder.FindFile(dir.win("*.none")));
  EXPECT_FALSE(finder.FindNextFile());
}
