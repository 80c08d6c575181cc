// The process log: file name and entry format, the day's file at midnight, the flag bits, the
// 3999-character cut and whole entries under concurrent writers. The program folder is a
// temporary VRAK_HOME and the clock is the kernel's manual clock.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "TempHome.h"
#include "net/OskLog.h"
#include "plat/clock.h"

using testutil::TempHome;
using testutil::unix_ms;

namespace {
// Counts matches that do not overlap, as the search resumes after each one: "aa" occurs once in
// "aaa". The searched text must not be empty, or the position would never advance.
size_t count_of(const std::string& text, const std::string& what)
{
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
    ++n;
  return n;
}
}  // namespace

TEST(OskLog, EntryIsStampedAndAppendedToTheDaysFile)
{
  TempHome home;
  plat::ManualClockScope clock(0, unix_ms(2024, 1, 31, 9, 5, 7));
  OskLogInit("Game", 0xA001D);
  OskLogWrite("connect %s:%d", "host", 8000);
  OskLogWrite("second");
  // The file is read before OskLogClose, so entries must reach it as they are written.
  EXPECT_EQ(home.read("Game20240131.log"), "2024/01/31  09:05:07  connect host:8000\r\n"
                                           "2024/01/31  09:05:07  second\r\n");
  OskLogClose();
}

TEST(OskLog, MidnightStartsTheNextDaysFile)
{
  TempHome home;
  plat::ManualClockScope clock(0, unix_ms(2024, 2, 28, 23, 59, 59));
  OskLogInit("Game", 0xA001D);
  OskLogWrite("before");
  // 2024 is a leap year, so one second after 23:59:59 on 28 February is the 29th.
  plat::advance_clock(1000);
  OskLogWrite("after");
  EXPECT_EQ(home.read("Game20240228.log"), "2024/02/28  23:59:59  before\r\n");
  EXPECT_EQ(home.read("Game20240229.log"), "2024/02/29  00:00:00  after\r\n");
}

TEST(OskLog, FlagBitsDecideLineBreakAndFile)
{
  TempHome home;
  plat::ManualClockScope clock(0, unix_ms(2024, 3, 1, 12, 0, 0));
  OskLogInit("Flags", OSK_LOG_CRLF);
  OskLogWrite("dropped");
  EXPECT_EQ(home.file_count(), 0u) << "0x8 alone writes nothing";

  // A NULL name keeps "Flags", as the file name below shows. The new bits replace the old ones, so
  // without the line break bit the second stamp directly follows "a".
  OskLogInit(NULL, OSK_LOG_TO_FILE);
  OskLogWrite("a");
  OskLogWrite("b");
  EXPECT_EQ(home.read("Flags20240301.log"), "2024/03/01  12:00:00  a2024/03/01  12:00:00  b");
  OskLogInit(NULL, 0x80008);
}

TEST(OskLog, EachEntryEndsInExactlyOneLineBreak)
{
  TempHome home;
  plat::ManualClockScope clock(0, unix_ms(2024, 3, 2, 8, 0, 0));
  OskLogInit("Lines", 0xA001D);
  for (int i = 0; i < 3; ++i)
    OskLogWrite("entry %d", i);
  OskLogWriteLine("direct");
  std::string text = home.read("Lines20240302.log");
  // Three formatted entries and one direct line make four breaks. Equal counts for both searches
  // prove that no newline stands without its carriage return.
  EXPECT_EQ(count_of(text, "\r\n"), 4u);
  EXPECT_EQ(count_of(text, "\n"), 4u);
  EXPECT_EQ(text.substr(text.size() - 8), "direct\r\n");
}

TEST(OskLog, LongTextsAreCutTo3999Characters)
{
  TempHome home;
  plat::ManualClockScope clock(0, unix_ms(2024, 4, 1, 0, 0, 0));
  OskLogInit("Cut", 0xA001D);
  const std::string stamp = "2024/04/01  00:00:00  ";
  std::string long_text(5000, 'x');
  OskLogWrite("%s", long_text.c_str());
  // A double-byte character across the limit is left out whole.
  std::string gbk = std::string(3998, 'y') + "乗乗";
  // After 3998 single bytes only one more fits, and the next character needs two, so the entry
  // ends at 3998.
  OskLogWrite("%s", gbk.c_str());
  std::string exact(3999, 'z');
  OskLogWrite("%s", exact.c_str());
  // The limit applies to the text alone; the stamp and the line break come on top. A text of
  // exactly 3999 is kept whole.
  EXPECT_EQ(home.read("Cut20240401.log"),
            stamp + std::string(3999, 'x') + "\r\n" + stamp + std::string(3998, 'y') + "\r\n" + stamp + exact + "\r\n");
  // A direct line longer than the line buffer keeps its line break.
  OskLogWriteLine(std::string(5000, 'w').c_str());
  std::string text = home.read("Cut20240401.log");
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST(OskLog, LongNamesAreBoundedAndAPathTooLongLosesTheEntry)
{
  TempHome home;
  plat::ManualClockScope clock(0, unix_ms(2024, 5, 1, 0, 0, 0));
  std::string name(400, 'n');
  OskLogInit(name.c_str(), 0xA001D);
  OskLogWrite("lost");
  EXPECT_EQ(home.file_count(), 0u);
  // Flags of 0 do not turn the file off: the next entry is still written, now under the short
  // name.
  OskLogInit("Game", 0);
  OskLogWrite("kept");
  EXPECT_TRUE(home.exists("Game20240501.log"));
}

// Each thread repeats its own letter, so an entry mixed with another thread's would show a wrong
// length or a foreign letter.
TEST(OskLog, ConcurrentWritersNeverInterleave)
{
  TempHome home;
  plat::ManualClockScope clock(0, unix_ms(2024, 6, 1, 0, 0, 0));
  OskLogInit("Threads", 0xA001D);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      std::string body(200, char('a' + t));
      for (int i = 0; i < 50; ++i)
        OskLogWrite("%s", body.c_str());
    });
  }
  for (auto& th : threads)
    th.join();
  std::string text = home.read("Threads20240601.log");
  const std::string stamp = "2024/06/01  00:00:00  ";
  size_t lines = 0;
  for (size_t at = 0; at < text.size(); ++lines) {
    size_t end = text.find("\r\n", at);
    // This must stop the test, because npos + 2 wraps round to 1 and the loop would start over
    // near the beginning.
    ASSERT_NE(end, std::string::npos);
    std::string line = text.substr(at, end - at);
    // The length is asserted first, as the next check indexes the character just after the stamp.
    ASSERT_EQ(line.size(), stamp.size() + 200);
    EXPECT_EQ(line.substr(stamp.size()), std::string(200, line[stamp.size()]));
    at = end + 2;
  }
  // Four threads with 50 entries each make 200 lines, so none was lost.
  EXPECT_EQ(lines, 200u);
}
