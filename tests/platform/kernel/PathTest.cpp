/*
 * Checks how Windows-style names reach files on a case-sensitive host, and how the file functions
 * behave on them. Every test builds a fresh temporary folder, usually writes entries by host path,
 * then reaches them through the folder's Windows form with other case, separators or wildcards.
 * Results are compared with the host's view, so both directions of the name conversion are
 * covered. Failures are checked with the last error, which has to be read before another call can
 * change it.
 */
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

#include "KernelTestSupport.h"
#include "plat/path.h"
#include "win/crt.h"
#include "win/kernel.h"

namespace {

using testutil::TempDir;

// 框 and 誠 on disk (UTF-8); the program's literals are GBK ("框" is BF F2, "誠" is D5 5C, whose
// trail byte is '\').
constexpr const char* kFrameUtf8 = "\xE6\xA1\x86";
constexpr const char* kSincereUtf8 = "\xE8\xAA\xA0";

TEST(Paths, BackslashesSeparateAndAMissingCaseFindsTheFirstMatch)
{
  TempDir dir;
  mkdir((dir / "Skins").c_str(), 0755);
  mkdir((dir / "Skins/Skin1").c_str(), 0755);
  testutil::write_file(dir / "Skins/Skin1/Skin.INI", "x");
  // Two names differing only in case need a case-sensitive file system beneath the temporary
  // folder; elsewhere the second write would replace the first.
  testutil::write_file(dir / "Skins/Skin1/b.txt", "lower");
  testutil::write_file(dir / "Skins/Skin1/B.txt", "upper");

  EXPECT_EQ(plat::host_path(dir.windows() + "skins\\SKIN1\\skin.ini"), dir / "Skins/Skin1/Skin.INI");
  EXPECT_EQ(plat::host_path(dir.windows() + "skins/skin1\\skin.ini"), dir / "Skins/Skin1/Skin.INI");
  // The exact name wins; otherwise the first match in byte order ("B.txt" before "b.txt").
  EXPECT_EQ(plat::host_path(dir.windows() + "Skins\\Skin1\\b.txt"), dir / "Skins/Skin1/b.txt");
  EXPECT_EQ(plat::host_path(dir.windows() + "Skins\\Skin1\\B.TXT"), dir / "Skins/Skin1/B.txt");
  // What does not exist keeps the case it was asked with, below the part that does.
  EXPECT_EQ(plat::host_path(dir.windows() + "skins\\New\\x.ini"), dir / "Skins/New/x.ini");
  // A trailing separator survives the conversion.
  EXPECT_EQ(plat::host_path(dir.windows() + "skins\\"), dir / "Skins/");
  // The drive prefix is dropped and the rest taken as an absolute host path. A relative name, as
  // in the next check, stays relative.
  EXPECT_EQ(plat::host_path("C:" + dir.windows() + "Skins"), dir / "Skins");
  EXPECT_EQ(plat::host_path("rel\\a.txt"), "rel/a.txt");
}

TEST(Paths, GbkNamesFindTheirUtf8FilesAndATrailBackslashIsNoSeparator)
{
  TempDir dir;
  mkdir((dir / kSincereUtf8).c_str(), 0755);
  testutil::write_file(dir / (std::string(kSincereUtf8) + "/" + kFrameUtf8 + ".png"), "png!");

  // The first name ends in the byte 5C and the separator is another 5C, so the bytes run D5 5C 5C.
  // Splitting byte by byte would cut the character in half and find no such folder.
  std::string windows = dir.windows() + "誠\\框.png";
  EXPECT_EQ(plat::host_path(windows), dir / (std::string(kSincereUtf8) + "/" + kFrameUtf8 + ".png"));
  EXPECT_NE(GetFileAttributesA(windows.c_str()), INVALID_FILE_ATTRIBUTES);
  HANDLE file = CreateFileA(windows.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  char buffer[8] = {};
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, NULL));
  EXPECT_EQ(std::string(buffer, read), "png!");
  CloseHandle(file);

  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((dir.windows() + "誠\\*.PNG").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  // The name on disk is UTF-8, yet the find record gives it back in the program's GBK.
  EXPECT_STREQ(data.cFileName, "框.png");
  EXPECT_EQ(data.nFileSizeLow, 4u);
  FindClose(find);
  EXPECT_EQ(plat::windows_path(dir / kSincereUtf8), dir.windows() + "誠");
}

// Collects the names in the order the search gives them. With error set, it receives the last
// error of the failed start, or the one that ended the walk, which is ERROR_NO_MORE_FILES after a
// normal end.
std::vector<std::string> find_all(const std::string& pattern, DWORD* error = nullptr)
{
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) {
    if (error)
      *error = GetLastError();
    return names;
  }
  // The first call already delivered an entry, so it is stored before the next is asked for.
  do
    names.push_back(data.cFileName);
  while (FindNextFileA(find, &data));
  // Taken before FindClose, which could change the last error.
  if (error)
    *error = GetLastError();
  FindClose(find);
  return names;
}

TEST(Paths, FindFirstFileMatchesStarsAndQuestionMarksIgnoringCase)
{
  TempDir dir;
  for (const char* name : {"Card01.png", "card02.PNG", "CardBack.png", "readme", "a.b.c"})
    testutil::write_file(dir / name, "12345");
  mkdir((dir / "Sub").c_str(), 0755);

  struct Row {
    const char* pattern;
    std::vector<std::string> names;
  };
  // The lists are compared with their order, which is byte order: capitals precede small letters,
  // so "CardBack.png" comes before "card02.PNG". "readme.*" and "*.*" also match names without a
  // dot, and the star in "*.c" runs across the dot in "a.b.c". The entries "." and ".." appear for
  // the two patterns that match everything.
  const Row rows[] = {
      {"*.png", {"Card01.png", "CardBack.png", "card02.PNG"}},
      {"card0?.png", {"Card01.png", "card02.PNG"}},
      {"readme.*", {"readme"}},
      {"*.c", {"a.b.c"}},
      {"s*", {"Sub"}},
      {"*", {".", "..", "Card01.png", "CardBack.png", "Sub", "a.b.c", "card02.PNG", "readme"}},
      {"*.*", {".", "..", "Card01.png", "CardBack.png", "Sub", "a.b.c", "card02.PNG", "readme"}},
      {"CARDBACK.PNG", {"CardBack.png"}},
  };
  for (const Row& row : rows) {
    DWORD error = 0;
    EXPECT_EQ(find_all(dir.windows() + row.pattern, &error), row.names) << row.pattern;
    EXPECT_EQ(error, DWORD(ERROR_NO_MORE_FILES)) << row.pattern;
  }
  DWORD error = 0;
  // An existing folder without a match and a missing folder give different errors.
  EXPECT_TRUE(find_all(dir.windows() + "nothing*", &error).empty());
  EXPECT_EQ(error, DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(find_all(dir.windows() + "missing\\*", &error).empty());
  EXPECT_EQ(error, DWORD(ERROR_PATH_NOT_FOUND));

  WIN32_FIND_DATAA data;
  // A pattern without wildcards finds the folder itself, not its contents.
  HANDLE find = FindFirstFileA((dir.windows() + "sub").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  FindClose(find);
}

TEST(Files, AttributesFoldersAndTheirErrors)
{
  TempDir dir;
  std::string folder = dir.windows() + "logs";
  EXPECT_EQ(GetFileAttributesA(folder.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  // Here the parent is missing as well, which changes the error from file to path not found.
  // CreateDirectoryA below makes the same distinction and creates no intermediate folders.
  EXPECT_EQ(GetFileAttributesA((folder + "\\x\\y").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), NULL));
  EXPECT_FALSE(CreateDirectoryA(folder.c_str(), NULL));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(CreateDirectoryA((folder + "\\a\\b").c_str(), NULL));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
  DWORD attributes = GetFileAttributesA((dir.windows() + "LOGS").c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);

  EXPECT_FALSE(DeleteFileA((folder + "\\none.log").c_str()));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  // A folder can't be removed as a file, and the error differs from that of a missing name.
  EXPECT_FALSE(DeleteFileA(folder.c_str()));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
}

TEST(Files, CreateReadWriteSeekMoveAndCopy)
{
  TempDir dir;
  std::string name = dir.windows() + "Game20240301.log";
  HANDLE file =
      CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, "hello world", 11, &written, NULL));
  EXPECT_EQ(written, 11u);
  // Moving to 5 and setting the end there cuts "hello world" to "hello".
  EXPECT_EQ(SetFilePointer(file, 5, NULL, FILE_BEGIN), 5u);
  EXPECT_TRUE(SetEndOfFile(file));
  EXPECT_EQ(GetFileSize(file, NULL), 5u);
  // From position 5, ten back would be -5, before the start of the file, so the move fails.
  EXPECT_EQ(SetFilePointer(file, -10, NULL, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_NE(GetLastError(), DWORD(NO_ERROR));
  CloseHandle(file);

  EXPECT_EQ(CreateFileA(name.c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW, 0, NULL), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
  // OPEN_ALWAYS succeeds on an existing file but still sets ERROR_ALREADY_EXISTS, so callers can
  // tell opened from created. The content is kept: adding "!" at the end makes "hello!".
  file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, NULL, OPEN_ALWAYS, 0, NULL);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
  SetFilePointer(file, 0, NULL, FILE_END);
  WriteFile(file, "!", 1, &written, NULL);
  CloseHandle(file);
  EXPECT_EQ(testutil::read_file(dir / "Game20240301.log"), "hello!");
  EXPECT_EQ(CreateFileA((dir.windows() + "none").c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(CreateFileA(dir.windows().c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));

  std::string copy = dir.windows() + "copy.log";
  // TRUE forbids overwriting, so the same copy fails the second time. MoveFileA never replaces a
  // target either, but reports ERROR_ALREADY_EXISTS where the copy reports ERROR_FILE_EXISTS.
  ASSERT_TRUE(CopyFileA(name.c_str(), copy.c_str(), TRUE));
  EXPECT_FALSE(CopyFileA(name.c_str(), copy.c_str(), TRUE));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
  EXPECT_FALSE(MoveFileA(name.c_str(), copy.c_str()));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
  ASSERT_TRUE(MoveFileA(name.c_str(), (dir.windows() + "moved.log").c_str()));
  EXPECT_EQ(testutil::read_file(dir / "moved.log"), "hello!");
  EXPECT_FALSE(testutil::file_exists(dir / "Game20240301.log"));
  EXPECT_EQ(testutil::read_file(dir / "copy.log"), "hello!");

  // The C runtime calls resolve case the same way: the file on disk is "moved.log".
  FILE* f = _fsopen((dir.windows() + "MOVED.LOG").c_str(), "rb", _SH_DENYNO);
  ASSERT_NE(f, nullptr);
  fclose(f);
  EXPECT_EQ(_access((dir.windows() + "copy.LOG").c_str(), 0), 0);
  EXPECT_EQ(_unlink((dir.windows() + "copy.LOG").c_str()), 0);
  EXPECT_NE(_access((dir.windows() + "copy.log").c_str(), 0), 0);
}

}  // namespace
