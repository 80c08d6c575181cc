#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "KernelTestSupport.h"
#include "plat/path.h"
#include "plat/process.h"
#include "plat/text.h"
#include "win/kernel.h"

namespace {

using testutil::TempDir;

std::string windows_form(std::string host)
{
  for (char& c : host) {
    if (c == '/')
      c = '\\';
  }
  return host;
}

struct Started {
  BOOL ok;
  DWORD exit_code;
};

Started run(LPCSTR application, std::string command_line)
{
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  PROCESS_INFORMATION pi = {};
  BOOL ok = CreateProcessA(application, command_line.data(), NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi);
  DWORD code = 0;
  if (ok) {
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), DWORD(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(pi.hThread, 0), DWORD(WAIT_OBJECT_0));
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_NE(pi.dwProcessId, 0u);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  return {ok, code};
}

class Processes : public ::testing::Test {
protected:
  void SetUp() override { setenv("KERNEL_ARGS_OUT", out.c_str(), 1); }
  void TearDown() override { unsetenv("KERNEL_ARGS_OUT"); }
  TempDir dir;
  std::string out = dir / "args.txt";
  std::string helper = windows_form(KERNEL_ARGS_HELPER);
};

TEST_F(Processes, AQuotedArgumentWithBlanksAndBarsArrivesAsOne)
{
  Started s = run(NULL, "\"" + helper + "\" \"1|host name|3|4\" plain");
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(s.exit_code, 2u);
  EXPECT_EQ(testutil::read_file(out), "1|host name|3|4\nplain\n");
}

TEST_F(Processes, WithAnApplicationNameTheCommandLineIsAllArguments)
{
  // The restart form: the program named apart, the command line the quoted list alone.
  Started s = run(helper.c_str(), "\"7|srv|1|2|0|5|6|1|0|1|room|0|0|0|0\"");
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(testutil::read_file(out), "7|srv|1|2|0|5|6|1|0|1|room|0|0|0|0\n");
  // The usual form names the program again first; it is not passed twice.
  s = run(helper.c_str(), helper + " a");
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(testutil::read_file(out), "a\n");
}

TEST_F(Processes, AMissingProgramFailsWithFileNotFound)
{
  PROCESS_INFORMATION pi = {};
  char line[] = "x";
  EXPECT_FALSE(CreateProcessA((dir.windows() + "hall.exe").c_str(), line, NULL, NULL, FALSE, 0, NULL, NULL, NULL, &pi));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(pi.hProcess, nullptr);
  // Nothing goes through a shell: shell syntax is just a strange program name.
  char shell[] = "true; touch /tmp/x";
  EXPECT_FALSE(CreateProcessA(NULL, shell, NULL, NULL, FALSE, 0, NULL, NULL, NULL, &pi));
}

TEST(CommandLine, SplitsAsTheWindowsRuntimeDoes)
{
  struct Row {
    const char* line;
    std::vector<std::string> arguments;
  };
  const Row rows[] = {
      {"a b\tc", {"a", "b", "c"}},
      {"\"a b\" c", {"a b", "c"}},
      {"a\\\\\\\"b", {"a\\\"b"}},     // 3 backslashes and a quote: one backslash, a quote
      {"\"a\\\\\" b", {"a\\", "b"}},  // 2 backslashes before a quote: one backslash
      {"a\\b\\\\c", {"a\\b\\\\c"}},   // backslashes not before a quote stay
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"\"\"", {""}},
      {"  ", {}},
      {"\"1|a b|3\"", {"1|a b|3"}},
      {"\"誠\" x", {"誠", "x"}},  // the GBK trail byte '\' is no escape
  };
  for (const Row& row : rows)
    EXPECT_EQ(plat::split_command_line(row.line), row.arguments) << row.line;
  for (const char* argument : {"plain", "a b", "", "q\"uote", "tail\\", "x \\\\\" y"})
    EXPECT_EQ(plat::split_command_line(plat::quote_argument(argument)), std::vector<std::string>{argument});
}

TEST(CommandLine, GivesTheArgumentsWithoutTheProgramName)
{
  char program[] = "/opt/vrak/vrak", list[] = "1|127.0.0.1|2|3|0|5|6|1|0", spaced[] = "a b";
  char* argv[] = {program, list, spaced, nullptr};
  plat::set_command_line(2, argv);
  EXPECT_STREQ(GetCommandLineA(), "1|127.0.0.1|2|3|0|5|6|1|0");
  plat::set_command_line(3, argv);
  EXPECT_STREQ(GetCommandLineA(), "1|127.0.0.1|2|3|0|5|6|1|0 \"a b\"");
  plat::set_command_line(1, argv);
  EXPECT_STREQ(GetCommandLineA(), "");
}

TEST(CommandLine, TakesTheHostsUtf8ArgumentsAsGbkAsCreateProcessPassesThemOn)
{
  char program[] = "vrak";
  std::string utf8 = reinterpret_cast<const char*>(u8"1|h|2|3|0|5|6|1|0|0|双扣 一号房");
  std::string gbk = "1|h|2|3|0|5|6|1|0|0|双扣 一号房";  // the program's own text
  std::string raw = "\xff\xfe|1";                       // neither: kept as it is
  char* argv[] = {program, utf8.data(), nullptr};
  plat::set_command_line(2, argv);
  EXPECT_EQ(plat::split_command_line(GetCommandLineA()), std::vector<std::string>{gbk});
  argv[1] = raw.data();
  plat::set_command_line(2, argv);
  EXPECT_STREQ(GetCommandLineA(), raw.c_str());
}

// A program restarts itself by the path GetModuleFileName answers, which names the VRAK_HOME
// folder when it is set: the running program starts, though its file lies elsewhere.
TEST_F(Processes, TheOwnModulePathStartsTheRunningProgramWhereverVrakHomeIs)
{
  setenv("VRAK_HOME", dir.path().c_str(), 1);
  plat::reset_folders();
  char path[MAX_PATH];
  GetModuleFileNameA(NULL, path, sizeof path);
  Started s = run(path, "\"--gtest_filter=NoSuchSuite.NoSuchTest\"");
  DWORD error = GetLastError();
  unsetenv("VRAK_HOME");
  plat::reset_folders();
  ASSERT_TRUE(s.ok) << "error " << error;
  EXPECT_EQ(s.exit_code, 0u);
}

// Text converted at a thread's end, after its own converters went with its thread_local objects
// (as the application object's destructor does at the program's exit, restarting it with a GBK
// command line).
TEST(Text, ConvertsAtAThreadsEndAfterItsConvertersWent)
{
  static std::string converted, back;
  struct AtTheEnd {
    ~AtTheEnd()
    {
      plat::gbk_to_utf8("\262\342\312\324|1", converted);
      plat::utf8_to_gbk(converted, back);
    }
  };
  std::thread([] {
    thread_local AtTheEnd last;  // made first, so it goes after the converters made below
    (void)&last;
    std::string warm;
    plat::gbk_to_utf8("\262\342", warm);
    plat::utf8_to_gbk(warm, warm);
  }).join();
  EXPECT_EQ(converted, "\xE6\xB5\x8B\xE8\xAF\x95|1");
  EXPECT_EQ(back, "\262\342\312\324|1");
}

TEST(Folders, ProgramFileAndSystemFolderFollowTheEnvironment)
{
  TempDir dir;
  setenv("VRAK_HOME", dir.path().c_str(), 1);
  setenv("VRAK_SYSTEM_DIR", (dir / "sys").c_str(), 1);
  plat::reset_folders();
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(NULL, path, sizeof path);
  EXPECT_EQ(std::string(path, n), dir.windows() + plat::program_file_name());
  char small[4];
  EXPECT_EQ(GetModuleFileNameA(NULL, small, sizeof small), 4u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(small[3], '\0');

  char system[MAX_PATH];
  UINT length = GetSystemDirectoryA(system, sizeof system);
  EXPECT_EQ(std::string(system, length), dir.windows() + "sys");
  EXPECT_EQ(GetSystemDirectoryA(system, 3), length + 1);  // too small: the size needed
  EXPECT_TRUE(testutil::file_exists(dir / "sys"));
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, sizeof windows);
  EXPECT_EQ(std::string(windows) + "\\", dir.windows());

  // A profile name without a folder lives in the Windows folder.
  ASSERT_TRUE(WritePrivateProfileStringA("SYSTEM", "ExePath", "x", "hxqe.ini"));
  EXPECT_TRUE(testutil::file_exists(dir / "hxqe.ini"));

  unsetenv("VRAK_HOME");
  unsetenv("VRAK_SYSTEM_DIR");
  plat::reset_folders();
  GetModuleFileNameA(NULL, path, sizeof path);
  EXPECT_EQ(plat::host_path(path),
            std::string(KERNEL_ARGS_HELPER).substr(0, std::string(KERNEL_ARGS_HELPER).rfind('/') + 1) +
                plat::program_file_name());
}

TEST(Shell, OpensOnlyHttpAndHttpsAddressesAsOneArgument)
{
  TempDir dir;
  std::string out = dir / "url.txt";
  setenv("KERNEL_ARGS_OUT", out.c_str(), 1);
  setenv("VRAK_URL_OPENER", KERNEL_ARGS_HELPER, 1);
  for (const char* refused :
       {"file:///etc/passwd", "javascript:alert(1)", "C:\\game\\x.exe", "iexplore", "", "http://a\nb"}) {
    INT_PTR r = reinterpret_cast<INT_PTR>(ShellExecuteA(NULL, "open", refused, NULL, NULL, 1));
    EXPECT_LE(r, 32) << refused;
  }
  EXPECT_LE(reinterpret_cast<INT_PTR>(ShellExecuteA(NULL, "print", "http://x.test/", NULL, NULL, 1)), 32);
  EXPECT_FALSE(testutil::file_exists(out));

  const char* url = "HTTPS://pay.example.test/a b?x=1&y=\"2\";rm -rf";
  INT_PTR r = reinterpret_cast<INT_PTR>(ShellExecuteA(NULL, "open", url, NULL, NULL, 1));
  EXPECT_GT(r, 32);
  for (int i = 0; i < 500; ++i) {
    std::string seen = testutil::read_file(out);
    if (!seen.empty() && seen.back() == '\n')
      break;
    Sleep(10);
  }
  EXPECT_EQ(testutil::read_file(out), std::string(url) + "\n");
  unsetenv("VRAK_URL_OPENER");
  unsetenv("KERNEL_ARGS_OUT");
}

}  // namespace
