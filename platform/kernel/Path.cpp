// Windows paths to host paths and back, and the program's folders.
#include "plat/path.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "plat/text.h"

namespace plat {

namespace {

// Maps GBK paths with Windows separators to UTF-8 host paths and back, and answers the folders
// derived from the running executable and the environment. host_path splits a path into components
// and walks them from the left, taking the exact name where it exists and otherwise searching the
// folder ignoring ASCII case. The folder functions share one lazily filled record behind a mutex:
// learn_folders fills it on the first call after the start or after reset_folders, and relies on
// its caller to hold the lock.
bool is_separator(char c) { return c == '\\' || c == '/'; }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }

// Equal ignoring ASCII case. On UTF-8 names this folds nothing but ASCII letters, since every
// byte of a multibyte UTF-8 character is 0x80 or above.
bool equal_ignoring_case(std::string_view a, std::string_view b)
{
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i]))
      return false;
  }
  return true;
}

// Splits a GBK path at '\' and '/'; a trail byte 0x5C inside a character does not split.
std::vector<std::string_view> split_components(std::string_view path)
{
  std::vector<std::string_view> parts;
  size_t start = 0;
  size_t i = 0;
  while (i < path.size()) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    // A lead byte takes its trail byte with it, so a trail of 0x5C is not seen as a separator. '/'
    // (0x2F) lies below the GBK trail range, so a lead byte before it is a stray one and the slash
    // still splits.
    if (is_gbk_lead_byte(c) && i + 1 < path.size() && path[i + 1] != '/') {
      i += 2;
      continue;
    }
    if (is_separator(path[i])) {
      parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
    ++i;
  }
  // The last part is added even when empty: "\a" gives "" and "a", "a\" gives "a" and "".
  // host_path reads an empty first part as an absolute path.
  parts.push_back(path.substr(std::min(start, path.size())));
  return parts;
}

std::string join(const std::string& folder, std::string_view name)
{
  if (folder.empty())
    return std::string(name);
  std::string result = folder;
  if (result.back() != '/')
    result += '/';
  result += name;
  return result;
}

bool exists(const std::string& path)
{
  struct stat st;
  // lstat does not follow links, so a dangling symbolic link counts as existing. An empty path
  // stands for the working folder.
  return lstat(path.empty() ? "." : path.c_str(), &st) == 0;
}

// The first entry (in byte order) of the folder that equals one of the names ignoring case.
bool find_ignoring_case(const std::string& folder, std::string_view name, std::string_view raw, std::string& found)
{
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir)
    return false;
  bool any = false;
  while (dirent* entry = readdir(dir)) {
    std::string_view candidate(entry->d_name);
    if (equal_ignoring_case(candidate, name) || equal_ignoring_case(candidate, raw)) {
      // readdir has no fixed order, so the smallest name is kept to make the choice repeatable:
      // "README" wins over "Readme".
      if (!any || candidate < std::string_view(found)) {
        found.assign(candidate);
        any = true;
      }
    }
  }
  closedir(dir);
  return any;
}

struct Folders {
  std::mutex mutex;
  bool known = false;
  std::string program_folder;
  std::string program_file;
  std::string system_folder;
};

Folders& folders()
{
  static Folders* f = new Folders;
  return *f;
}

std::string with_slash(std::string folder)
{
  if (folder.empty() || folder.back() != '/')
    folder += '/';
  return folder;
}

void make_folders(const std::string& path)
{
  // Creates each prefix in turn, "/a" and then "/a/b". Failures are ignored, which also covers the
  // prefixes that already exist.
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/')
      mkdir(path.substr(0, i).c_str(), 0755);
  }
}

void learn_folders(Folders& f)
{
  if (f.known)
    return;
  char exe[4096];
  // readlink does not terminate the text, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string exe_path = n > 0 ? std::string(exe, size_t(n)) : std::string("/vrak");
  size_t slash = exe_path.rfind('/');
  f.program_file = exe_path.substr(slash + 1);
  const char* home = getenv("VRAK_HOME");
  if (home && *home) {
    char resolved[PATH_MAX];
    f.program_folder = with_slash(realpath(home, resolved) ? resolved : home);
  } else {
    f.program_folder = exe_path.substr(0, slash + 1);
  }
  const char* system = getenv("VRAK_SYSTEM_DIR");
  if (system && *system) {
    f.system_folder = system;
  } else {
    const char* user_home = getenv("HOME");
    f.system_folder = std::string(user_home && *user_home ? user_home : "/tmp") + "/.local/share/vrak/system";
  }
  // GetWindowsDirectoryA takes the parent by the last '/', so trailing slashes must go; a lone "/"
  // stays.
  while (f.system_folder.size() > 1 && f.system_folder.back() == '/')
    f.system_folder.pop_back();
  f.known = true;
}

}  // namespace

std::string host_path(std::string_view windows)
{
  if (windows.empty())
    return {};
  // Every drive letter maps to the one host root: "C:\a" becomes "/a", "C:a" becomes the relative
  // "a", and "C:" alone is "/".
  if (windows.size() >= 2 && windows[1] == ':' &&
      ((windows[0] >= 'A' && windows[0] <= 'Z') || (windows[0] >= 'a' && windows[0] <= 'z')))
    windows.remove_prefix(2);
  if (windows.empty())
    return "/";
  std::vector<std::string_view> parts = split_components(windows);
  bool absolute = parts.front().empty() && windows.size() > 0 && is_separator(windows[0]);
  bool trailing = is_separator(windows.back());

  std::string current = absolute ? "/" : "";
  bool searching = true;  // once a component is missing, nothing below it exists
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string_view raw = parts[i];
    if (raw.empty())
      continue;
    std::string name;
    if (!gbk_to_utf8(raw, name))
      name.assign(raw);
    if (!searching || raw == "." || raw == "..") {
      current = join(current, name);
      continue;
    }
    std::string exact = join(current, name);
    if (exists(exact)) {
      current = std::move(exact);
      continue;
    }
    std::string found;
    if (find_ignoring_case(current, name, raw, found)) {
      current = join(current, found);
      continue;
    }
    searching = false;
    // The missing component keeps the caller's spelling, so a file created through this path gets
    // that name.
    current = std::move(exact);
  }
  if (current.empty())
    current = ".";
  if (trailing && current.back() != '/')
    current += '/';
  return current;
}

std::string windows_path(std::string_view host)
{
  std::string result;
  size_t start = 0;
  while (start <= host.size()) {
    size_t slash = host.find('/', start);
    std::string_view part =
        host.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    // Each component is converted by itself, so one name that GBK cannot hold stays as raw bytes
    // without affecting the others.
    std::string gbk;
    if (utf8_to_gbk(part, gbk))
      result += gbk;
    else
      result.append(part);
    if (slash == std::string_view::npos)
      break;
    result += '\\';
    start = slash + 1;
  }
  return result;
}

std::string program_folder()
{
  Folders& f = folders();
  std::lock_guard lock(f.mutex);
  learn_folders(f);
  return f.program_folder;
}

std::string program_file_name()
{
  Folders& f = folders();
  std::lock_guard lock(f.mutex);
  learn_folders(f);
  return f.program_file;
}

std::string system_folder()
{
  Folders& f = folders();
  std::lock_guard lock(f.mutex);
  learn_folders(f);
  struct stat st;
  // Checked on every call, so a folder deleted while the program runs is made again.
  if (stat(f.system_folder.c_str(), &st) != 0)
    make_folders(f.system_folder);
  return f.system_folder;
}

void reset_folders()
{
  Folders& f = folders();
  std::lock_guard lock(f.mutex);
  // Only marks the record as stale; the next query reads the environment again.
  f.known = false;
}

FILE* fopen(const char* windows, const char* mode)
{
  if (!windows || !mode)
    return nullptr;
  // The leading :: is needed, since inside this namespace a plain fopen would call this function
  // again without end.
  return ::fopen(host_path(windows).c_str(), mode);
}

}  // namespace plat
