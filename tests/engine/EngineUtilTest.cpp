/*
 * Checks the engine's small helpers: string hashes, path splitting, lower-casing, whole-file
 * reads, the daily log and the error box. A global environment makes a temporary program folder
 * before the first test, and the file, path and log tests work inside it through host paths for
 * writing and Windows paths for calling. They share that folder and one log file, so the log
 * checks look for line endings or the newest lines. The error box is caught by a hook that stores
 * its arguments in a global.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "engine/EngineHooks.h"
#include "engine/EngineTestSupport.h"
#include "engine/EngineUtil.h"

using testutil::HostPath;
using testutil::WindowsPath;

namespace {

// Registered during static initialisation, so its SetUp points VRAK_HOME at the new folder before
// any test body runs. GoogleTest owns and deletes the object.
testing::Environment* const g_folder = testing::AddGlobalTestEnvironment(new testutil::ProgramFolderEnvironment);

struct Box {
  std::string text, caption;
  UINT type = 0;
  int count = 0;
};
Box g_box;

// Copies the strings, so they can be compared after the call has returned; a null pointer is
// stored as empty text.
int RecordBox(LPCSTR text, LPCSTR caption, UINT type)
{
  g_box.text = text ? text : "";
  g_box.caption = caption ? caption : "";
  g_box.type = type;
  ++g_box.count;
  return 1;
}

}  // namespace

TEST(EngineHash, GivesTheCheckValues)
{
  struct Case {
    std::string text;
    DWORD h31, js, rs;
  };
  // H31 multiplies by 31 and adds the next byte: C5 C6 gives 197 * 31 + 198 = 6305. The empty
  // string shows each hash's starting value.
  const Case cases[] = {
      {"abc", 96354, 446371745, 822160044},
      {".imge", 45718064, 1032105973, 1397249876},
      {"", 0, 1315423911, 0},
      // GBK text: H31 reads its bytes unsigned, JS and RS sign-extended (unsigned bytes would
      // give 1354795130 and 1067027235 for the first, 615022473 and 1491978353 for the second).
      {"\xC9\xF9\xD2\xF4.sound", 4217948115u, 1168462222, 869710627},
      {"\xC5\xC6", 6305, 615013833, 1319114865},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HashH31(c.text.c_str()), c.h31) << c.text;
    EXPECT_EQ(HashJS(c.text.c_str()), c.js) << c.text;
    EXPECT_EQ(HashRS(c.text.c_str()), c.rs) << c.text;
  }
}

TEST(EngineUtil, SplitsSuffixesAndBaseNames)
{
  struct Case {
    const char* path;
    const char* extension;
    const char* base;
  };
  // Only the last dot splits, so c.d.Mp3 has the base c.d. A name without a dot gives an empty
  // string, not null, which EXPECT_STREQ would tell apart.
  const Case cases[] = {
      {"C:\\game\\b.WAV", ".wav", "b"},
      {"C:\\game\\noext", "", "noext"},
      {"skin\\chat.sound", ".sound", "chat"},
      {"a/b/c.d.Mp3", ".mp3", "c.d"},
      // The trail byte 0x5C of this GBK character is no separator.
      {"\\voice\\\x81\x5C.ogg", ".ogg", "\x81\x5C"},
  };
  for (const Case& c : cases) {
    char out[MAX_PATH];
    EXPECT_STREQ(GetExtensionLower(c.path, out), c.extension) << c.path;
    EXPECT_STREQ(GetBaseName(c.path, out), c.base) << c.path;
  }
}

TEST(EngineUtil, LowersAsciiAndLeavesDoubleByteCharactersWhole)
{
  // The literal is split after \x81 because A is a hex digit and would be read as part of the
  // escape. 0x81 and A form one double-byte character, so that A stays upper case.
  char text[] = "AbC\x81"
                "A"
                "Z\xC9\xF9"
                "Q";
  LowerAsciiInPlace(text);
  EXPECT_STREQ(text, "abc\x81"
                     "A"
                     "z\xC9\xF9"
                     "q");
  // A lead byte with nothing after it must not make the loop step over the terminator.
  char lone[] = "XY\x81";
  LowerAsciiInPlace(lone);
  EXPECT_STREQ(lone, "xy\x81");
}

TEST(EngineUtil, BuildsPathsInTheProgramFolderInOneBuffer)
{
  const std::string folder = GetProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '\\');
  EXPECT_EQ(plat::host_path(folder), testutil::ProgramFolder());
  LPCSTR first = MakeProgramPath("a.txt");
  EXPECT_EQ(std::string(first), folder + "a.txt");
  LPCSTR second = MakeProgramPath("b.txt");
  // Both calls return the same buffer, so the second overwrites the first result; a caller that
  // needs a path for longer has to copy it.
  EXPECT_EQ(first, second);
  EXPECT_EQ(std::string(first), folder + "b.txt");
}

TEST(EngineUtil, ReadsWholeFilesAndRefusesWhatIsNone)
{
  // The explicit length 5 keeps the zero byte inside the data, which a plain literal would end at.
  testutil::WriteFile(HostPath("data/whole.bin"), std::string("ab\0cd", 5));
  testutil::WriteFile(HostPath("data/empty.bin"), "");

  std::string path = WindowsPath("data/whole.bin");
  for (char& c : path) {
    if (c == '\\')
      c = '/';
  }
  DWORD n = 99;
  BYTE* p = ReadWholeFile(path.data(), &n);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(n, 5u);
  // Compares six bytes for a count of five: the buffer carries a zero terminator that the count
  // leaves out.
  EXPECT_EQ(std::string((const char*)p, 6), std::string("ab\0cd\0", 6));
  EXPECT_EQ(path.find('/'), std::string::npos);  // the caller's path now holds backslashes
  delete[] p;

  std::string empty = WindowsPath("data/empty.bin");
  p = ReadWholeFile(empty.data(), &n);
  // An empty file is a success with count 0 and a buffer holding just the terminator, so null
  // alone means failure.
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(p[0], 0);
  delete[] p;

  char none[] = "";
  EXPECT_EQ(ReadWholeFile(none, &n), nullptr);
  // A folder is refused like a missing file. The loop takes each path by value because the call
  // needs a writable buffer.
  for (std::string bad : {WindowsPath("data/missing.bin"), WindowsPath("data")}) {
    EXPECT_EQ(ReadWholeFile(bad.data(), &n), nullptr) << bad;
    EXPECT_TRUE(testutil::LogHas("文件" + bad + " 打开失败!")) << bad;
  }
}

TEST(EngineUtil, WritesTheEngineLogLineIntoTheDailyFile)
{
  WriteLogLine("engine %d %s", 7, "声音");
  const std::string longText(1500, 'x');
  WriteLogLine("%s", longText.c_str());
  const std::vector<std::string> lines = testutil::LogLines();
  ASSERT_GE(lines.size(), 2u);
  // Five spaces stand between date and time and six before the text, which the group captures.
  const std::regex form(R"(\d{4}/\d{2}/\d{2}     \d{2}:\d{2}:\d{2}      (.*))");
  std::smatch m;
  // Earlier tests may have logged to the same file, so the two newest lines are taken. The match
  // refers into the stored lines, which must outlive it.
  ASSERT_TRUE(std::regex_match(lines[lines.size() - 2], m, form)) << lines[lines.size() - 2];
  EXPECT_EQ(m[1].str(), "engine 7 声音");
  ASSERT_TRUE(std::regex_match(lines.back(), m, form));
  // The text of 1500 characters is cut to 1023.
  EXPECT_EQ(m[1].str(), std::string(1023, 'x'));
}

TEST(EngineUtil, FindsFilesFoldersAndPatterns)
{
  testutil::WriteFile(HostPath("find/here.wav"), "x");
  EXPECT_TRUE(FileExists(WindowsPath("find/here.wav").c_str()));
  EXPECT_TRUE(FileExists(WindowsPath("find").c_str()));
  // A folder and a wildcard pattern with a match both count as existing, so a true result does not
  // prove that the path is a plain file.
  EXPECT_TRUE(FileExists(WindowsPath("find/*.wav").c_str()));
  EXPECT_FALSE(FileExists(WindowsPath("find/gone.wav").c_str()));
  EXPECT_TRUE(ProgramFileExists("find\\here.wav"));
  EXPECT_FALSE(ProgramFileExists("find\\gone.wav"));
}

TEST(EngineUtil, ShowsTheLastErrorInABox)
{
  engine::set_message_box_hook(RecordBox);
  // Set directly before the call, since any system call in between could replace the error code
  // that the box text ends with.
  SetLastError(5);
  ShowLastErrorBox("字体创建");
  engine::set_message_box_hook(nullptr);
  EXPECT_EQ(g_box.text, "字体创建 由于以下错误而失败: 错误代码 5");
  EXPECT_EQ(g_box.caption, "错误");
  EXPECT_EQ(g_box.type, (UINT)(MB_OK | MB_ICONERROR));
}
