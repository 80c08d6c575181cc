// The program's own facts (command line, file, folders) and starting other programs.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Internal.h"
#include "plat/handles.h"
#include "plat/path.h"
#include "plat/process.h"
#include "plat/text.h"

// Presents the program's command line, file name and folders in Windows form, and starts other
// programs through posix_spawn. CreateProcessA splits the GBK command line, finds the host file,
// spawns it and hands out handles to the child; ShellExecuteA sends web addresses to an opener
// through the same spawn and watch steps. A detached thread per child waits for its end and
// records it under wait_mutex, the lock GetExitCodeProcess takes to read it. The command line has
// a mutex of its own and stays empty until set_command_line runs.
extern char** environ;

using namespace plat;
using namespace plat::kernel;

namespace {

std::mutex& command_line_mutex()
{
  static std::mutex* m = new std::mutex;
  return *m;
}

std::string& command_line()
{
  static std::string* line = new std::string;
  return *line;
}

// A child process. Its end is learnt by a thread of its own that waits for it.
class ProcessObject final : public Waitable {
public:
  // Takes no lock itself; the watcher thread writes the flag under wait_mutex, so a reader needs
  // that lock.
  bool is_signalled() const override { return ended; }
  pid_t pid = 0;
  bool ended = false;
  DWORD exit_code = STILL_ACTIVE;
};

// The child's "main thread": signalled with the process.
class ProcessThreadObject final : public Waitable {
public:
  explicit ProcessThreadObject(std::shared_ptr<ProcessObject> p) : process(std::move(p)) {}
  bool is_signalled() const override { return process->ended; }
  // Shared ownership keeps the process object alive even if its own handle is closed first.
  std::shared_ptr<ProcessObject> process;
};

void watch(std::shared_ptr<ProcessObject> process)
{
  // The thread holds its own reference, so the child is still reaped after the caller has closed
  // both handles.
  std::thread([process] {
    int status = 0;
    pid_t r;
    do
      r = waitpid(process->pid, &status, 0);
    while (r < 0 && errno == EINTR);
    // Stays 0 if waitpid fails. An exit with 3 gives 3, and a child killed by signal 9 gives 128 +
    // 9 = 137.
    DWORD code = 0;
    if (r == process->pid) {
      if (WIFEXITED(status))
        code = DWORD(WEXITSTATUS(status));
      else if (WIFSIGNALED(status))
        code = DWORD(128 + WTERMSIG(status));
    }
    // Taken only after the blocking wait. Flag and code change together before the waiters are
    // woken, so a woken thread finds the final exit code.
    std::lock_guard lock(wait_mutex());
    process->ended = true;
    process->exit_code = code;
    notify_waiters();
  }).detach();
}

bool has_folder(std::string_view name)
{
  return name.find('\\') != std::string_view::npos || name.find('/') != std::string_view::npos;
}

// The host file of a program named by a Windows path; "x.exe" may be "x" on this host.
std::string program_file(std::string_view windows)
{
  std::string host = host_path(windows);
  struct stat st;
  // Tried only when the name as given does not exist: a missing "tool.exe" falls back to "tool".
  // If neither exists, the path with the suffix is returned and the later spawn reports the error.
  if (stat(host.c_str(), &st) != 0 && host.size() > 4 &&
      gbk_equal_ignoring_case(host.substr(host.size() - 4), ".exe")) {
    std::string bare = host_path(windows.substr(0, windows.size() - 4));
    if (stat(bare.c_str(), &st) == 0)
      return bare;
  }
  return host;
}

std::string to_host_text(std::string_view gbk)
{
  std::string utf8;
  return gbk_to_utf8(gbk, utf8) ? utf8 : std::string(gbk);
}

// posix_spawn without a shell; the answer is 0 or an errno.
int spawn(const std::string& file, bool search_path, const std::vector<std::string>& arguments, const char* folder,
          pid_t& pid)
{
  // The pointers borrow the strings in arguments, which must stay unchanged until the spawn call
  // returns.
  std::vector<char*> argv;
  for (const std::string& a : arguments)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The folder change takes place in the child; this process keeps its working folder.
  if (folder)
    posix_spawn_file_actions_addchdir_np(&actions, folder);
  int error = search_path ? posix_spawnp(&pid, file.c_str(), &actions, nullptr, argv.data(), environ)
                          : posix_spawn(&pid, file.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error;
}

// GetModuleFileName names the program in its folder, which VRAK_HOME may place where the
// program file is not; that path starts the running program, as it does on Windows.
std::string own_program_or(const std::string& file)
{
  if (access(file.c_str(), F_OK) == 0 || file != program_folder() + program_file_name())
    return file;
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  return n > 0 ? std::string(exe, size_t(n)) : file;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix)
{
  return text.size() >= prefix.size() && gbk_equal_ignoring_case(text.substr(0, prefix.size()), prefix);
}

}  // namespace

namespace plat {

std::vector<std::string> split_command_line(std::string_view s)
{
  std::vector<std::string> arguments;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
      ++i;
    if (i >= s.size())
      break;
    std::string argument;
    bool quoted = false;
    while (i < s.size()) {
      char c = s[i];
      if (!quoted && (c == ' ' || c == '\t'))
        break;
      // A two-byte character is copied whole, so a trail byte of 0x5C is not counted as a
      // backslash.
      if (is_gbk_lead_byte(static_cast<unsigned char>(c)) && i + 1 < s.size()) {
        argument.append(s.substr(i, 2));
        i += 2;
        continue;
      }
      if (c == '\\') {
        size_t run = 0;
        while (i < s.size() && s[i] == '\\') {
          ++run;
          ++i;
        }
        // Backslashes are special only before a quote. Two and a quote give one backslash, and the
        // quote is left for the next pass to open or close quoting; three and a quote give one
        // backslash and a literal quote. Any other run is copied unchanged.
        if (i < s.size() && s[i] == '"') {
          argument.append(run / 2, '\\');
          if (run % 2) {
            argument += '"';
            ++i;
          }
        } else {
          argument.append(run, '\\');
        }
        continue;
      }
      if (c == '"') {
        // Inside quotes a doubled quote stands for one literal quote, and quoting goes on.
        if (quoted && i + 1 < s.size() && s[i + 1] == '"') {
          argument += '"';
          i += 2;
          continue;
        }
        // Quotes may open and close in the middle of an argument: a" b"c is the single argument a
        // bc. An unclosed quote runs to the end of the line.
        quoted = !quoted;
        ++i;
        continue;
      }
      argument += c;
      ++i;
    }
    // Reached for "" as well, which yields an empty argument.
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

std::string quote_argument(std::string_view argument)
{
  // An empty argument must be quoted, or it would vanish when the line is split again.
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos)
    return std::string(argument);
  std::string result = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled and one more escapes the quote, so one backslash and
    // a quote become three backslashes and a quote.
    if (c == '"')
      result.append(backslashes * 2 + 1, '\\');
    else
      result.append(backslashes, '\\');
    backslashes = 0;
    result += c;
  }
  result.append(backslashes * 2, '\\');
  result += '"';
  return result;
}

void set_command_line(int argc, char** argv)
{
  std::string line;
  // Starts at 1, so the stored line holds the arguments without the program name: the arguments a
  // b and c give "a b" c.
  for (int i = 1; i < argc; ++i) {
    if (i > 1)
      line += ' ';
    // The host hands arguments over in UTF-8, as CreateProcess passes them on; the program's
    // text is GBK. Bytes that are not UTF-8 are taken as they are.
    std::string argument = argv[i] ? argv[i] : "", gbk;
    if (utf8_to_gbk(argument, gbk))
      argument = gbk;
    line += quote_argument(argument);
  }
  std::lock_guard lock(command_line_mutex());
  command_line() = std::move(line);
}

}  // namespace plat

LPSTR WINAPI GetCommandLineA()
{
  std::lock_guard lock(command_line_mutex());
  // The pointer leads into the shared string and holds only until set_command_line replaces the
  // text; the lock covers just the fetch.
  return command_line().data();
}

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize)
{
  if (hModule && hModule != program_instance()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (!lpFilename || nSize == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::string path = windows_path(program_folder() + program_file_name());
  // The terminator needs room too: a path of 10 bytes fits in 11. With nSize 10, 9 bytes and the
  // terminator are written and 10 is returned.
  if (path.size() + 1 > nSize) {
    // Cut and terminated; the answer is the size, as on current Windows.
    memcpy(lpFilename, path.data(), nSize - 1);
    lpFilename[nSize - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
  }
  memcpy(lpFilename, path.c_str(), path.size() + 1);
  SetLastError(NO_ERROR);
  return DWORD(path.size());
}

UINT WINAPI GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize)
{
  return copy_or_need(windows_path(system_folder()), lpBuffer, uSize);
}

UINT WINAPI GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize)
{
  std::string system = system_folder();
  size_t slash = system.rfind('/');
  // The Windows folder is the parent of the system folder: "/a/vrak/system" gives "/a/vrak", and
  // "/system" gives "/".
  std::string folder = slash == 0 || slash == std::string::npos ? std::string("/") : system.substr(0, slash);
  return copy_or_need(windows_path(folder), lpBuffer, uSize);
}

// The unnamed parameters have no effect: security attributes, handle inheritance, creation flags,
// environment block and startup information are ignored, and the child gets this process's
// environment.
BOOL WINAPI CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                           BOOL, DWORD, LPVOID, LPCSTR lpCurrentDirectory, LPSTARTUPINFOA,
                           LPPROCESS_INFORMATION lpProcessInformation)
{
  if (!lpProcessInformation)
    return fail(ERROR_INVALID_PARAMETER);
  std::vector<std::string> tokens = split_command_line(lpCommandLine ? lpCommandLine : "");
  std::string program_windows;
  if (lpApplicationName && *lpApplicationName) {
    program_windows = lpApplicationName;
    // A command line that begins with the program itself (the usual Windows form) names it once.
    if (!tokens.empty() &&
        (tokens.front() == program_windows || program_file(tokens.front()) == program_file(program_windows)))
      tokens.erase(tokens.begin());
  } else {
    if (tokens.empty())
      return fail(ERROR_FILE_NOT_FOUND);
    program_windows = tokens.front();
    tokens.erase(tokens.begin());
  }
  if (program_windows.empty())
    return fail(ERROR_FILE_NOT_FOUND);

  bool search = !has_folder(program_windows);
  std::string file = search ? to_host_text(program_windows) : program_file(program_windows);
  if (search) {
    // A bare name is looked for in the working folder first, then on PATH.
    std::string here = program_file(program_windows);
    if (access(here.c_str(), X_OK) == 0) {
      file = here.find('/') == std::string::npos ? "./" + here : here;
      search = false;
    } else if (file.size() > 4 && gbk_equal_ignoring_case(std::string_view(file).substr(file.size() - 4), ".exe")) {
      // On PATH the program is looked up without the suffix, so "tool.exe" searches for "tool".
      file.resize(file.size() - 4);
    }
  }
  if (!search)
    file = own_program_or(file);
  std::vector<std::string> arguments;
  arguments.push_back(file);
  for (const std::string& token : tokens)
    arguments.push_back(to_host_text(token));
  std::string folder = lpCurrentDirectory && *lpCurrentDirectory ? host_path(lpCurrentDirectory) : std::string();

  pid_t pid = 0;
  int error = spawn(file, search, arguments, folder.empty() ? nullptr : folder.c_str(), pid);
  if (error)
    return fail(error == ENOENT ? DWORD(ERROR_FILE_NOT_FOUND) : error_from_errno(error));

  auto process = std::make_shared<ProcessObject>();
  process->pid = pid;
  // From here the watcher shares the object, so the pid must already be set.
  watch(process);
  HANDLE process_handle = add_kernel_handle(process);
  HANDLE thread_handle = add_kernel_handle(std::make_shared<ProcessThreadObject>(process));
  lpProcessInformation->hProcess = process_handle;
  lpProcessInformation->hThread = thread_handle;
  lpProcessInformation->dwProcessId = DWORD(pid);
  // On Linux a process's first thread has the process id as its thread id, so both fields carry
  // the same number.
  lpProcessInformation->dwThreadId = DWORD(pid);
  return TRUE;
}

BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode)
{
  auto process = find_kernel_object_as<ProcessObject>(hProcess);
  // The handle is judged first: a bad handle together with a null pointer reports
  // ERROR_INVALID_HANDLE.
  if (!process || !lpExitCode)
    return fail(process ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
  // The watcher writes under this lock; until the child ends the answer is STILL_ACTIVE.
  std::lock_guard lock(wait_mutex());
  *lpExitCode = process->exit_code;
  return TRUE;
}

// exit runs the atexit handlers and static destructors. The host passes on only the low 8 bits, so
// a parent sees 256 as 0.
void WINAPI ExitProcess(UINT uExitCode) { exit(int(uExitCode)); }

HINSTANCE WINAPI ShellExecuteA(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR, LPCSTR, INT)
{
  // ShellExecute returns a number dressed as a handle: values above 32 mean success, smaller ones
  // are error codes.
  auto answer = [](int code) { return reinterpret_cast<HINSTANCE>(intptr_t(code)); };
  if (lpOperation && *lpOperation && !gbk_equal_ignoring_case(lpOperation, "open"))
    return answer(SE_ERR_NOASSOC);
  if (!lpFile || !*lpFile)
    return answer(SE_ERR_FNF);
  std::string_view url(lpFile);
  // Only web addresses are opened. A name with a folder or without a colon is answered as a
  // missing file, and another scheme such as "mailto:x" as having no association.
  if (!starts_with_ignoring_case(url, "http://") && !starts_with_ignoring_case(url, "https://"))
    return answer(has_folder(url) || url.find(':') == std::string_view::npos ? SE_ERR_FNF : SE_ERR_NOASSOC);
  for (unsigned char c : url) {
    if (c < 0x20 || c == 0x7F)
      return answer(SE_ERR_NOASSOC);
  }
  // VRAK_URL_OPENER names another opener (tests record the address with it).
  const char* opener = getenv("VRAK_URL_OPENER");
  std::string program = opener && *opener ? opener : "xdg-open";
  pid_t pid = 0;
  // The address travels as one argument with no shell between, so characters such as & or ; reach
  // the opener unchanged. An opener without a '/' is searched on PATH.
  if (spawn(program, program.find('/') == std::string::npos, {program, to_host_text(url)}, nullptr, pid) != 0)
    return answer(SE_ERR_NOASSOC);
  // No handle is given out; the object serves the watcher, which reaps the opener when it ends.
  auto process = std::make_shared<ProcessObject>();
  process->pid = pid;
  watch(process);
  return answer(42);
}
