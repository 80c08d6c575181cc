// The profile (ini) functions.
//
// A file is read whole into lines and kept in a cache keyed by its host path and checked against
// the file's identity (device, inode, size, change time) on every call, so frequent reads cost a
// stat. A write edits the lines and replaces the file through a temporary file and a rename, so
// a reader (of this or another process) sees the old file or the new one, never a part. One lock
// serialises the calls of this process; lines that are not sections or keys (comments, blanks,
// anything else) are kept as they are.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Internal.h"
#include "plat/path.h"
#include "plat/text.h"

using namespace plat;
using namespace plat::kernel;

namespace {

struct Line {
  enum class Kind { Section, Key, Other };
  std::string text;
  Kind kind = Kind::Other;
  std::string name;     // the section's or key's name, blanks trimmed
  size_t value_at = 0;  // for keys: just after the '='
};

struct IniFile {
  std::vector<Line> lines;
  std::string eol = "\r\n";
};

struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec changed{};
  timespec modified{};
  bool operator==(const Identity& o) const
  {
    return device == o.device && inode == o.inode && size == o.size && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec;
  }
};

struct Cached {
  Identity identity;
  std::shared_ptr<const IniFile> file;
};

std::mutex& profile_mutex()
{
  static std::mutex* m = new std::mutex;
  return *m;
}

std::map<std::string, Cached>& cache()
{
  static auto* c = new std::map<std::string, Cached>;
  return *c;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s)
{
  while (!s.empty() && (is_blank(s.front()) || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (is_blank(s.back()) || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

Line classify(std::string text)
{
  Line line;
  line.text = std::move(text);
  std::string_view t = trim(line.text);
  if (!t.empty() && t.front() == '[') {
    size_t close = t.find(']');
    line.kind = Line::Kind::Section;
    line.name = std::string(trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
    return line;
  }
  if (t.empty() || t.front() == ';')
    return line;
  size_t equals = line.text.find('=');
  if (equals == std::string::npos)
    return line;
  // A key without a name ("=value") is a key all the same: a section lists it.
  std::string_view name = trim(std::string_view(line.text).substr(0, equals));
  line.kind = Line::Kind::Key;
  line.name = std::string(name);
  line.value_at = equals + 1;
  return line;
}

// Lines end in CR LF, LF or a lone CR; a file whose first line ends in LF alone keeps LF.
std::shared_ptr<IniFile> parse(const std::string& bytes)
{
  auto file = std::make_shared<IniFile>();
  size_t first_break = bytes.find_first_of("\r\n");
  if (first_break != std::string::npos && bytes[first_break] == '\n')
    file->eol = "\n";
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", start);
    file->lines.push_back(classify(bytes.substr(start, end == std::string::npos ? std::string::npos : end - start)));
    if (end == std::string::npos)
      break;
    start = end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
  }
  return file;
}

Identity identity_of(const struct stat& st)
{
  Identity id;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = st.st_size;
  id.changed = st.st_ctim;
  id.modified = st.st_mtim;
  return id;
}

// The file's lines, or null with the error when it cannot be read (ERROR_FILE_NOT_FOUND when
// it does not exist). Called with the profile lock held.
std::shared_ptr<const IniFile> load(const std::string& host, DWORD& error)
{
  struct stat st;
  if (stat(host.c_str(), &st) != 0) {
    error = error_from_errno(errno, host);
    cache().erase(host);
    return nullptr;
  }
  if (S_ISDIR(st.st_mode)) {
    error = ERROR_ACCESS_DENIED;
    return nullptr;
  }
  auto it = cache().find(host);
  if (it != cache().end() && it->second.identity == identity_of(st))
    return it->second.file;
  int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = error_from_errno(errno, host);
    return nullptr;
  }
  struct stat opened;
  fstat(fd, &opened);
  std::string bytes;
  char buffer[16384];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    bytes.append(buffer, size_t(n));
  }
  ::close(fd);
  std::shared_ptr<const IniFile> file = parse(bytes);
  cache()[host] = Cached{identity_of(opened), file};
  return file;
}

std::string windows_folder_host()
{
  std::string system = system_folder();
  size_t slash = system.rfind('/');
  return slash == 0 || slash == std::string::npos ? std::string("/") : system.substr(0, slash);
}

// A file name without a folder lives in the Windows folder, as on Windows.
std::string profile_host_path(LPCSTR file_name)
{
  std::string_view name = file_name ? file_name : "win.ini";
  bool has_folder = name.find('\\') != std::string_view::npos || name.find('/') != std::string_view::npos ||
                    (name.size() >= 2 && name[1] == ':');
  if (!has_folder)
    return host_path(windows_path(windows_folder_host() + "/") + std::string(name));
  return host_path(name);
}

// The first section of that name: [begin, end) of its lines after the header; begin is npos
// when there is none.
std::pair<size_t, size_t> find_section(const IniFile& file, std::string_view section)
{
  size_t n = file.lines.size();
  for (size_t i = 0; i < n; ++i) {
    const Line& line = file.lines[i];
    if (line.kind == Line::Kind::Section && gbk_equal_ignoring_case(line.name, trim(section))) {
      size_t end = i + 1;
      while (end < n && file.lines[end].kind != Line::Kind::Section)
        ++end;
      return {i + 1, end};
    }
  }
  return {std::string::npos, std::string::npos};
}

size_t find_key(const IniFile& file, std::pair<size_t, size_t> section, std::string_view key)
{
  if (section.first == std::string::npos)
    return std::string::npos;
  for (size_t i = section.first; i < section.second; ++i) {
    const Line& line = file.lines[i];
    if (line.kind == Line::Kind::Key && !line.name.empty() && gbk_equal_ignoring_case(line.name, trim(key)))
      return i;
  }
  return std::string::npos;
}

// The value as the caller sees it: blanks around it and one pair of enclosing quotes removed.
std::string_view value_of(const Line& line)
{
  std::string_view v = trim(std::string_view(line.text).substr(line.value_at));
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return v;
}

// How many bytes of the text fit in `room` without splitting a GBK character.
size_t fitting(std::string_view text, size_t room)
{
  if (text.size() <= room)
    return text.size();
  size_t i = 0;
  while (i < room) {
    size_t step = is_gbk_lead_byte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    if (i + step > room)
      break;
    i += step;
  }
  return i;
}

DWORD copy_value(std::string_view value, LPSTR out, DWORD size)
{
  size_t n = fitting(value, size - 1);
  memcpy(out, value.data(), n);
  out[n] = '\0';
  return DWORD(n);
}

// A list of zero-terminated texts ending in a second zero. When it does not fit, the last text
// that fits is cut and followed by two zeros, and the answer is size - 2.
DWORD copy_list(const std::vector<std::string_view>& items, LPSTR out, DWORD size)
{
  if (size < 2) {
    out[0] = '\0';
    return 0;
  }
  size_t at = 0;
  for (std::string_view item : items) {
    if (at + item.size() + 1 > size - 1) {
      size_t n = fitting(item, size - 2 - at);
      memcpy(out + at, item.data(), n);
      memset(out + at + n, 0, size - at - n);
      return size - 2;
    }
    memcpy(out + at, item.data(), item.size());
    at += item.size();
    out[at++] = '\0';
  }
  out[at] = '\0';
  if (items.empty() && size >= 2)
    out[1] = '\0';
  return DWORD(at);
}

// Writes the lines through a temporary file in the same folder, then renames it over the file.
BOOL store(const std::string& host, const IniFile& file)
{
  std::string bytes;
  for (const Line& line : file.lines) {
    bytes += line.text;
    bytes += file.eol;
  }
  size_t slash = host.rfind('/');
  std::string folder = slash == std::string::npos ? std::string(".") : host.substr(0, slash == 0 ? 1 : slash);
  std::string name = slash == std::string::npos ? host : host.substr(slash + 1);
  std::string temporary = folder + (folder.back() == '/' ? "." : "/.") + name + ".XXXXXX";
  std::vector<char> pattern(temporary.begin(), temporary.end());
  pattern.push_back('\0');
  int fd = mkstemp(pattern.data());
  if (fd < 0)
    return fail(errno == ENOENT ? DWORD(ERROR_PATH_NOT_FOUND) : error_from_errno(errno));
  struct stat old;
  mode_t mode = stat(host.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  fchmod(fd, mode);
  size_t done = 0;
  int error = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      error = errno;
      break;
    }
    done += size_t(n);
  }
  if (!error && fdatasync(fd) != 0)
    error = errno;
  if (::close(fd) != 0 && !error)
    error = errno;
  if (!error && rename(pattern.data(), host.c_str()) != 0)
    error = errno;
  if (error) {
    unlink(pattern.data());
    return fail_errno(error);
  }
  return TRUE;
}

void remember(const std::string& host, std::shared_ptr<const IniFile> file)
{
  struct stat st;
  if (stat(host.c_str(), &st) == 0)
    cache()[host] = Cached{identity_of(st), std::move(file)};
  else
    cache().erase(host);
}

}  // namespace

DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                                      DWORD nSize, LPCSTR lpFileName)
{
  if (!lpReturnedString || nSize == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string host = profile_host_path(lpFileName);
  std::lock_guard lock(profile_mutex());
  DWORD error = NO_ERROR;
  std::shared_ptr<const IniFile> file = load(host, error);

  if (!lpAppName || !lpKeyName) {
    std::vector<std::string_view> items;
    if (file) {
      if (!lpAppName) {
        for (const Line& line : file->lines) {
          if (line.kind == Line::Kind::Section)
            items.push_back(line.name);
        }
      } else {
        auto section = find_section(*file, lpAppName);
        if (section.first == std::string::npos)
          error = ERROR_FILE_NOT_FOUND;
        for (size_t i = section.first; section.first != std::string::npos && i < section.second; ++i) {
          if (file->lines[i].kind == Line::Kind::Key && !file->lines[i].name.empty())
            items.push_back(file->lines[i].name);
        }
      }
    }
    SetLastError(error);
    return copy_list(items, lpReturnedString, nSize);
  }

  if (file) {
    size_t key = find_key(*file, find_section(*file, lpAppName), lpKeyName);
    if (key != std::string::npos) {
      SetLastError(NO_ERROR);
      return copy_value(value_of(file->lines[key]), lpReturnedString, nSize);
    }
  }
  // The default loses its trailing blanks, as on Windows.
  std::string_view fallback = lpDefault ? lpDefault : "";
  while (!fallback.empty() && is_blank(fallback.back()))
    fallback.remove_suffix(1);
  SetLastError(ERROR_FILE_NOT_FOUND);
  return copy_value(fallback, lpReturnedString, nSize);
}

UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName)
{
  if (!lpAppName || !lpKeyName)
    return UINT(nDefault);
  char value[64];
  DWORD n = GetPrivateProfileStringA(lpAppName, lpKeyName, "", value, sizeof value, lpFileName);
  if (n == 0)
    return UINT(nDefault);
  // Decimal with an optional sign; the digits end at the first other character; no digits is 0.
  // The number is taken in 32 bits and wraps, as Windows reads it.
  const char* p = value;
  while (is_blank(*p))
    ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+')
    ++p;
  uint32_t result = 0;
  while (*p >= '0' && *p <= '9') {
    result = result * 10u + uint32_t(*p - '0');
    ++p;
  }
  return negative ? 0u - result : result;
}

BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName)
{
  if (!lpAppName || !*lpAppName)
    return fail(ERROR_INVALID_PARAMETER);
  std::string host = profile_host_path(lpFileName);
  std::lock_guard lock(profile_mutex());
  DWORD error = NO_ERROR;
  std::shared_ptr<const IniFile> current = load(host, error);
  if (!current && error != ERROR_FILE_NOT_FOUND)
    return fail(error);
  if (current && access(host.c_str(), W_OK) != 0)
    return fail(ERROR_ACCESS_DENIED);  // a read-only file stays as it is, as on Windows
  auto file = current ? std::make_shared<IniFile>(*current) : std::make_shared<IniFile>();
  auto section = find_section(*file, lpAppName);

  bool deleting = !lpKeyName || !lpString;
  if (deleting && !current) {
    // Deleting from a file that is not there leaves an empty file.
    if (!store(host, *file))
      return FALSE;
    remember(host, file);
    return TRUE;
  }
  if (!lpKeyName) {
    if (section.first == std::string::npos)
      return TRUE;  // nothing to delete
    file->lines.erase(file->lines.begin() + long(section.first - 1), file->lines.begin() + long(section.second));
  } else if (!lpString) {
    size_t key = find_key(*file, section, lpKeyName);
    if (key == std::string::npos)
      return TRUE;
    file->lines.erase(file->lines.begin() + long(key));
  } else if (section.first == std::string::npos) {
    // A new section follows the last line directly, with no blank line before it.
    file->lines.push_back(classify(std::string("[") + lpAppName + "]"));
    file->lines.push_back(classify(std::string(lpKeyName) + "=" + lpString));
  } else {
    size_t key = find_key(*file, section, lpKeyName);
    if (key != std::string::npos) {
      Line& line = file->lines[key];
      if (line.text.compare(line.value_at, std::string::npos, lpString) == 0)
        return TRUE;  // already so
      line = classify(line.text.substr(0, line.value_at) + lpString);
    } else {
      // After the section's last non-blank line, so blank lines before the next section stay.
      size_t at = section.second;
      while (at > section.first && trim(file->lines[at - 1].text).empty())
        --at;
      file->lines.insert(file->lines.begin() + long(at), classify(std::string(lpKeyName) + "=" + lpString));
    }
  }
  if (!store(host, *file))
    return FALSE;
  remember(host, file);
  return TRUE;
}

DWORD WINAPI GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName)
{
  if (!lpReturnedString || nSize == 0 || !lpAppName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string host = profile_host_path(lpFileName);
  std::lock_guard lock(profile_mutex());
  DWORD error = NO_ERROR;
  std::shared_ptr<const IniFile> file = load(host, error);
  std::vector<std::string_view> items;
  if (file) {
    auto section = find_section(*file, lpAppName);
    if (section.first == std::string::npos)
      error = ERROR_FILE_NOT_FOUND;
    for (size_t i = section.first; section.first != std::string::npos && i < section.second; ++i) {
      if (file->lines[i].kind == Line::Kind::Key)
        items.push_back(trim(file->lines[i].text));
    }
  }
  SetLastError(error);
  return copy_list(items, lpReturnedString, nSize);
}
