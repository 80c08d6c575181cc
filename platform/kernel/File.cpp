// Files, folders and finds on Windows paths.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Internal.h"
#include "plat/handles.h"
#include "plat/path.h"
#include "plat/text.h"
#include "win/crt.h"

using namespace plat;
using namespace plat::kernel;

#define ERROR_NEGATIVE_SEEK 131L

namespace {

// Owns the descriptor and closes it when the last reference goes. The calls below hold a shared
// pointer while they work, so the descriptor stays open until they return.
class FileObject final : public KernelObject {
public:
  explicit FileObject(int fd) : fd(fd) {}
  ~FileObject() override { ::close(fd); }
  int fd;
};

// A snapshot of the matches that FindFirstFileA collects and sorts; next is the index of the entry
// FindNextFileA hands out. Later changes to the folder don't show in it.
class FindObject final : public KernelObject {
public:
  std::vector<WIN32_FIND_DATAA> entries;
  size_t next = 0;
};

// The distance from FILETIME's epoch to the Unix epoch, in units of 100 ns.
constexpr int64_t kEpochDifference = 116444736000000000LL;

FILETIME filetime_of(const timespec& ts)
{
  // Everything is brought to 100 ns units: 1 s and 500 ns add 10000000 + 5 to the epoch
  // difference.
  int64_t value = int64_t(ts.tv_sec) * 10000000 + ts.tv_nsec / 100 + kEpochDifference;
  FILETIME ft;
  ft.dwLowDateTime = DWORD(uint64_t(value) & 0xFFFFFFFFu);
  ft.dwHighDateTime = DWORD(uint64_t(value) >> 32);
  return ft;
}

// Derives Windows attributes from what the host knows: read-only means that this process may not
// write, and hidden means a leading dot, except in "." and "..". Anything but a directory gets the
// archive bit, so the result is never 0.
DWORD attributes_of(const struct stat& st, const std::string& host, std::string_view name)
{
  DWORD attributes = 0;
  if (S_ISDIR(st.st_mode))
    attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (access(host.c_str(), W_OK) != 0)
    attributes |= FILE_ATTRIBUTE_READONLY;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..")
    attributes |= FILE_ATTRIBUTE_HIDDEN;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
    attributes |= FILE_ATTRIBUTE_ARCHIVE;
  return attributes;
}

// Sets the last error itself when the handle is not a file, so callers just return their failure
// value.
std::shared_ptr<FileObject> file_of(HANDLE h)
{
  auto file = find_kernel_object_as<FileObject>(h);
  if (!file)
    SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

bool valid_name(LPCSTR name) { return name && *name; }

// Windows' wildcard match: '*' any run, '?' one character (a GBK pair counts as one), ASCII case
// ignored, and a pattern ending in ".*" also matches a name without an extension.
bool wildcard_match(std::string_view pattern, std::string_view name)
{
  if (pattern == "*" || pattern == "*.*")
    return true;
  // On a star, star_p remembers the pattern position after it and star_n the place in the name
  // where its run ends. A later mismatch lengthens the run by one character and retries from
  // star_p. With "*b.c" and "abb.c" the run grows from "" to "a", fails at the second b, grows to
  // "ab" and then matches to the end. Only the latest star needs to be remembered.
  size_t p = 0, n = 0, star_p = std::string_view::npos, star_n = 0;
  auto char_len = [](std::string_view s, size_t i) {
    return is_gbk_lead_byte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? size_t(2) : size_t(1);
  };
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star_p = ++p;
      star_n = n;
      continue;
    }
    if (p < pattern.size()) {
      size_t pl = char_len(pattern, p), nl = char_len(name, n);
      // '?' takes one whole character; if either side is a GBK pair, both must be the same pair;
      // single bytes compare without ASCII case.
      bool same = pattern[p] == '?'    ? true
                  : pl == 2 || nl == 2 ? pl == nl && pattern.substr(p, pl) == name.substr(n, nl)
                                       : ascii_lower(pattern[p]) == ascii_lower(name[n]);
      if (same) {
        p += pattern[p] == '?' ? 1 : pl;
        n += nl;
        continue;
      }
    }
    if (star_p == std::string_view::npos)
      return false;
    // The run grows by whole characters, so a retry never starts at a trail byte.
    star_n += char_len(name, star_n);
    n = star_n;
    p = star_p;
  }
  // The name is used up here, and stars that are left match an empty run.
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  if (p + 2 == pattern.size() && pattern[p] == '.' && pattern[p + 1] == '*')
    return true;
  return p == pattern.size();
}

}  // namespace

// Maps access and disposition to open() flags and wraps the descriptor in a FileObject behind a
// new handle. The unnamed parameters for sharing, security, flags and template have no effect.
// Without GENERIC_WRITE the descriptor is opened for reading only, even if GENERIC_READ is missing
// too.
HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD, LPSECURITY_ATTRIBUTES,
                          DWORD dwCreationDisposition, DWORD, HANDLE)
{
  if (!valid_name(lpFileName)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  bool read = dwDesiredAccess & GENERIC_READ, write = dwDesiredAccess & GENERIC_WRITE;
  int flags = O_CLOEXEC | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
  switch (dwCreationDisposition) {
  case CREATE_NEW:
    flags |= O_CREAT | O_EXCL;
    break;
  case CREATE_ALWAYS:
    flags |= O_CREAT | O_TRUNC;
    break;
  case OPEN_EXISTING:
    break;
  case OPEN_ALWAYS:
    flags |= O_CREAT;
    break;
  case TRUNCATE_EXISTING:
    if (!write) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
    }
    flags |= O_TRUNC;
    break;
  default:
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string host = host_path(lpFileName);
  struct stat before;
  // Must be asked before open(), which may create the file; the answer decides the last error on
  // success.
  bool existed = stat(host.c_str(), &before) == 0;
  // Needed because POSIX lets a directory be opened for reading.
  if (existed && S_ISDIR(before.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  int fd = ::open(host.c_str(), flags, 0644);
  if (fd < 0) {
    // CREATE_NEW on an existing file reports ERROR_FILE_EXISTS, whereas the shared mapping turns
    // EEXIST into ERROR_ALREADY_EXISTS.
    DWORD error = errno == EEXIST ? DWORD(ERROR_FILE_EXISTS) : error_from_errno(errno, host);
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  // The FileObject owns the descriptor from here on, so the early return below has no close of its
  // own.
  HANDLE handle = add_kernel_handle(std::make_shared<FileObject>(fd));
  if (!handle)
    return INVALID_HANDLE_VALUE;
  bool reports_existing = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS;
  // Success sets the last error as well: with CREATE_ALWAYS or OPEN_ALWAYS the caller learns from
  // it whether the file was there before.
  SetLastError(reports_existing && existed ? ERROR_ALREADY_EXISTS : NO_ERROR);
  return handle;
}

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPOVERLAPPED lpOverlapped)
{
  if (lpNumberOfBytesRead)
    *lpNumberOfBytesRead = 0;
  // Overlapped requests are refused, and a null buffer is accepted only for a read of zero bytes.
  if (lpOverlapped || (!lpBuffer && nNumberOfBytesToRead))
    return fail(ERROR_INVALID_PARAMETER);
  auto file = file_of(hFile);
  if (!file)
    return FALSE;
  DWORD total = 0;
  // A single read() may deliver less than was asked, so the loop goes on until the request is
  // filled or the file ends.
  while (total < nNumberOfBytesToRead) {
    ssize_t n = ::read(file->fd, static_cast<char*>(lpBuffer) + total, nNumberOfBytesToRead - total);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      if (lpNumberOfBytesRead)
        *lpNumberOfBytesRead = total;
      return fail_errno(errno);
    }
    // The end of the file is a success with a smaller count: asking for 10 bytes with 4 left gives
    // TRUE and 4.
    if (n == 0)
      break;
    total += DWORD(n);
  }
  if (lpNumberOfBytesRead)
    *lpNumberOfBytesRead = total;
  return TRUE;
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      LPOVERLAPPED lpOverlapped)
{
  if (lpNumberOfBytesWritten)
    *lpNumberOfBytesWritten = 0;
  if (lpOverlapped || (!lpBuffer && nNumberOfBytesToWrite))
    return fail(ERROR_INVALID_PARAMETER);
  auto file = file_of(hFile);
  if (!file)
    return FALSE;
  DWORD total = 0;
  // write() may take only a part, so the rest is offered again. On a failure the caller still gets
  // the count written up to then.
  while (total < nNumberOfBytesToWrite) {
    ssize_t n = ::write(file->fd, static_cast<const char*>(lpBuffer) + total, nNumberOfBytesToWrite - total);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      if (lpNumberOfBytesWritten)
        *lpNumberOfBytesWritten = total;
      return fail_errno(errno);
    }
    total += DWORD(n);
  }
  if (lpNumberOfBytesWritten)
    *lpNumberOfBytesWritten = total;
  return TRUE;
}

DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod)
{
  auto file = file_of(hFile);
  if (!file)
    return INVALID_SET_FILE_POINTER;
  // With a high word the two halves form one signed 64-bit distance: -1 and 0xFFFFFFF6 make -10.
  // Without it the low word alone is sign-extended.
  int64_t distance = lpDistanceToMoveHigh
                         ? int64_t((uint64_t(uint32_t(*lpDistanceToMoveHigh)) << 32) | uint32_t(lDistanceToMove))
                         : int64_t(lDistanceToMove);
  int whence = dwMoveMethod == FILE_BEGIN     ? SEEK_SET
               : dwMoveMethod == FILE_CURRENT ? SEEK_CUR
               : dwMoveMethod == FILE_END     ? SEEK_END
                                              : -1;
  if (whence < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // The base is found first so that a target before the start of the file can be told apart and
  // reported as ERROR_NEGATIVE_SEEK.
  off_t base = whence == SEEK_SET ? 0 : lseek(file->fd, 0, whence);
  if (base < 0 || int64_t(base) + distance < 0) {
    SetLastError(base < 0 ? error_from_errno(errno) : DWORD(ERROR_NEGATIVE_SEEK));
    return INVALID_SET_FILE_POINTER;
  }
  off_t at = lseek(file->fd, off_t(int64_t(base) + distance), SEEK_SET);
  if (at < 0) {
    SetLastError(error_from_errno(errno));
    return INVALID_SET_FILE_POINTER;
  }
  // Without a high word to fill, 0xFFFFFFFE is the largest position that can be returned, since
  // 0xFFFFFFFF is the failure value INVALID_SET_FILE_POINTER.
  if (lpDistanceToMoveHigh)
    *lpDistanceToMoveHigh = LONG(uint64_t(at) >> 32);
  else if (uint64_t(at) > 0xFFFFFFFEu) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // With a high word, a low word of 0xFFFFFFFF can be a real position; NO_ERROR lets the caller
  // tell it from a failure.
  SetLastError(NO_ERROR);
  return DWORD(uint64_t(at) & 0xFFFFFFFFu);
}

BOOL WINAPI SetEndOfFile(HANDLE hFile)
{
  auto file = file_of(hFile);
  if (!file)
    return FALSE;
  // Seeking by 0 only reads the current position, which becomes the new size: the file is cut
  // there, or extended with zeros if it was shorter.
  off_t at = lseek(file->fd, 0, SEEK_CUR);
  if (at < 0 || ftruncate(file->fd, at) != 0)
    return fail_errno(errno);
  return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh)
{
  auto file = file_of(hFile);
  struct stat st;
  if (!file || fstat(file->fd, &st) != 0) {
    // For a bad handle file_of has already set the error, and errno would have nothing to do with
    // it.
    if (file)
      SetLastError(error_from_errno(errno));
    return INVALID_FILE_SIZE;
  }
  if (lpFileSizeHigh)
    *lpFileSizeHigh = DWORD(uint64_t(st.st_size) >> 32);
  // A size whose low word is 0xFFFFFFFF looks like INVALID_FILE_SIZE, so callers need this to tell
  // them apart.
  SetLastError(NO_ERROR);
  return DWORD(uint64_t(st.st_size) & 0xFFFFFFFFu);
}

BOOL WINAPI FlushFileBuffers(HANDLE hFile)
{
  auto file = file_of(hFile);
  if (!file)
    return FALSE;
  if (fsync(file->fd) != 0)
    return fail_errno(errno);
  return TRUE;
}

BOOL WINAPI GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                        LPFILETIME lpLastWriteTime)
{
  auto file = file_of(hFile);
  struct stat st;
  if (!file)
    return FALSE;
  if (fstat(file->fd, &st) != 0)
    return fail_errno(errno);
  // POSIX stat has no creation time, so the modification time is reported in its place, as in
  // FindFirstFileA.
  if (lpCreationTime)
    *lpCreationTime = filetime_of(st.st_mtim);
  if (lpLastAccessTime)
    *lpLastAccessTime = filetime_of(st.st_atim);
  if (lpLastWriteTime)
    *lpLastWriteTime = filetime_of(st.st_mtim);
  return TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR lpFileName)
{
  if (!valid_name(lpFileName))
    return fail(ERROR_PATH_NOT_FOUND);
  std::string host = host_path(lpFileName);
  struct stat st;
  // lstat does not follow links, so a link to a directory passes this test and unlink removes the
  // link itself.
  if (lstat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return fail(ERROR_ACCESS_DENIED);
  if (unlink(host.c_str()) != 0)
    return fail_errno(errno, host);
  return TRUE;
}

BOOL WINAPI MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName)
{
  if (!valid_name(lpExistingFileName) || !valid_name(lpNewFileName))
    return fail(ERROR_PATH_NOT_FOUND);
  std::string from = host_path(lpExistingFileName), to = host_path(lpNewFileName);
  struct stat st;
  // Checked first so that a missing source is reported against its own path; a later rename error
  // is judged by the target's path.
  if (lstat(from.c_str(), &st) != 0)
    return fail_errno(errno, from);
  // Renaming a file to another case of its own name is allowed; any other existing target is not.
  struct stat target;
  // rename() would silently replace an existing target, hence the test. Equal inode and device
  // numbers mean that both names lead to the same file.
  if (lstat(to.c_str(), &target) == 0 && !(target.st_ino == st.st_ino && target.st_dev == st.st_dev))
    return fail(ERROR_ALREADY_EXISTS);
  if (rename(from.c_str(), to.c_str()) != 0)
    return fail_errno(errno, to);
  return TRUE;
}

BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists)
{
  if (!valid_name(lpExistingFileName) || !valid_name(lpNewFileName))
    return fail(ERROR_PATH_NOT_FOUND);
  std::string from = host_path(lpExistingFileName), to = host_path(lpNewFileName);
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0)
    return fail_errno(errno, from);
  struct stat st;
  // Opening a directory for reading succeeds on POSIX, so it has to be turned away here.
  if (fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(in);
    return fail(ERROR_ACCESS_DENIED);
  }
  // O_EXCL makes an existing target fail with EEXIST; without it the target is emptied and
  // overwritten. A new file takes the source's permission bits, less the umask.
  int out =
      ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (bFailIfExists ? O_EXCL : 0), st.st_mode & 0777);
  if (out < 0) {
    // Worked out before close(), which may change errno.
    DWORD error = errno == EEXIST ? DWORD(ERROR_FILE_EXISTS) : error_from_errno(errno, to);
    ::close(in);
    return fail(error);
  }
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      int error = n < 0 ? errno : 0;
      ::close(in);
      // A delayed write error may surface only at close, so its result counts too, unless a read
      // error came first.
      if (::close(out) != 0 && !error)
        error = errno;
      if (error)
        return fail_errno(error);
      return TRUE;
    }
    // Writes the whole block before the next read, since write() may take only a part of it.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buffer + done, size_t(n - done));
      if (w < 0 && errno == EINTR)
        continue;
      if (w < 0) {
        int error = errno;
        ::close(in);
        ::close(out);
        return fail_errno(error);
      }
      done += w;
    }
  }
}

BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES)
{
  if (!valid_name(lpPathName))
    return fail(ERROR_PATH_NOT_FOUND);
  std::string host = host_path(lpPathName);
  // For mkdir ENOENT means that a parent folder is missing, so it is always reported as a path
  // error.
  if (mkdir(host.c_str(), 0755) != 0)
    return fail(errno == ENOENT ? DWORD(ERROR_PATH_NOT_FOUND) : error_from_errno(errno, host));
  return TRUE;
}

BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName)
{
  if (!valid_name(lpPathName))
    return fail(ERROR_PATH_NOT_FOUND);
  std::string host = host_path(lpPathName);
  // rmdir removes only an empty directory; one with entries gives ERROR_DIR_NOT_EMPTY through the
  // errno mapping.
  if (rmdir(host.c_str()) != 0)
    return fail_errno(errno, host);
  return TRUE;
}

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName)
{
  if (!valid_name(lpFileName)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  std::string host = host_path(lpFileName);
  struct stat st;
  if (stat(host.c_str(), &st) != 0) {
    SetLastError(error_from_errno(errno, host));
    return INVALID_FILE_ATTRIBUTES;
  }
  // Cuts the path down to its last component for the hidden test: "/a/.b/" becomes ".b". If there
  // is no slash, npos + 1 wraps to 0 and the whole name stays. The view points into host, which
  // must outlive it.
  std::string_view name(host);
  while (name.size() > 1 && name.back() == '/')
    name.remove_suffix(1);
  name = name.substr(name.find_last_of('/') + 1);
  return attributes_of(st, host, name);
}

DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer)
{
  const char* tmp = getenv("TMPDIR");
  std::string folder = tmp && *tmp ? tmp : "/tmp";
  // The result ends in a separator, so a caller can append a file name directly.
  if (folder.back() != '/')
    folder += '/';
  // A buffer that is too small stays untouched and the needed size, terminator included, is
  // returned.
  return copy_or_need(windows_path(folder), lpBuffer, nBufferLength);
}

HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData)
{
  if (!valid_name(lpFileName) || !lpFindFileData) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // The folder part is mapped; the last component is the pattern.
  std::string_view windows(lpFileName);
  // Finds the last separator outside GBK pairs. "C:\a\*.txt" splits into "C:\a\" and "*.txt"; with
  // no separator the current folder is searched.
  size_t cut = std::string_view::npos;
  for (size_t i = 0; i < windows.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(windows[i]);
    if (is_gbk_lead_byte(c) && i + 1 < windows.size()) {
      ++i;
      continue;
    }
    if (c == '\\' || c == '/')
      cut = i;
  }
  std::string folder_windows = cut == std::string_view::npos ? std::string() : std::string(windows.substr(0, cut + 1));
  std::string pattern(cut == std::string_view::npos ? windows : windows.substr(cut + 1));
  std::string folder = folder_windows.empty() ? std::string(".") : host_path(folder_windows);
  // A path that ends in a separator names no entry to look for.
  if (pattern.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto find = std::make_shared<FindObject>();
  // Reads the whole folder now, so the later FindNextFileA calls need no open directory.
  while (dirent* entry = readdir(dir)) {
    std::string gbk = windows_path(entry->d_name);
    // Tested on the converted name, which is what the caller sees; a longer one would not fit into
    // cFileName with its terminator.
    if (gbk.size() >= MAX_PATH || !wildcard_match(pattern, gbk))
      continue;
    std::string host = folder;
    if (host.back() != '/')
      host += '/';
    host += entry->d_name;
    struct stat st;
    if (stat(host.c_str(), &st) != 0)
      continue;  // a dangling link: Windows would not list it either
    WIN32_FIND_DATAA data;
    // Zeroes the fields that are not set below, so no stale stack bytes reach the caller.
    memset(&data, 0, sizeof data);
    data.dwFileAttributes = attributes_of(st, host, entry->d_name);
    data.ftCreationTime = filetime_of(st.st_mtim);
    data.ftLastAccessTime = filetime_of(st.st_atim);
    data.ftLastWriteTime = filetime_of(st.st_mtim);
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : uint64_t(st.st_size);
    data.nFileSizeHigh = DWORD(size >> 32);
    data.nFileSizeLow = DWORD(size & 0xFFFFFFFFu);
    memcpy(data.cFileName, gbk.c_str(), gbk.size() + 1);
    find->entries.push_back(data);
  }
  closedir(dir);
  if (find->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // readdir gives no particular order; sorting by bytes makes the listing repeatable.
  std::sort(find->entries.begin(), find->entries.end(),
            [](const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) { return strcmp(a.cFileName, b.cFileName) < 0; });
  *lpFindFileData = find->entries[0];
  // Entry 0 has just been handed out, so FindNextFileA goes on with entry 1.
  find->next = 1;
  HANDLE handle = add_kernel_handle(find);
  // A failed add gives a null handle, but callers of this function test for INVALID_HANDLE_VALUE.
  return handle ? handle : INVALID_HANDLE_VALUE;
}

BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData)
{
  auto find = find_kernel_object_as<FindObject>(hFindFile);
  if (!find || !lpFindFileData)
    return fail(find ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
  // next stays put at the end, so further calls keep answering ERROR_NO_MORE_FILES.
  if (find->next >= find->entries.size())
    return fail(ERROR_NO_MORE_FILES);
  *lpFindFileData = find->entries[find->next++];
  return TRUE;
}

BOOL WINAPI FindClose(HANDLE hFindFile)
{
  // The type check keeps a handle to another kind of object, such as a file, from being closed
  // here.
  if (!find_kernel_object_as<FindObject>(hFindFile))
    return fail(ERROR_INVALID_HANDLE);
  close_kernel_handle(hFindFile);
  return TRUE;
}

// ---- The runtime's file calls ----------------------------------------------------------------

int _access(const char* path, int mode)
{
  if (!path) {
    errno = EINVAL;
    return -1;
  }
  // Bit 2 asks for writing and bit 4 for reading, so 6 tests both; 0 leaves F_OK, which tests only
  // for existence.
  int how = F_OK;
  if (mode & 2)
    how |= W_OK;
  if (mode & 4)
    how |= R_OK;
  return access(host_path(path).c_str(), how);
}

// Like the other runtime calls here, it reports through errno and not the last error; the comma
// expression sets errno for a null path and yields -1.
int _mkdir(const char* path) { return path ? mkdir(host_path(path).c_str(), 0755) : (errno = EINVAL, -1); }

int _rmdir(const char* path) { return path ? rmdir(host_path(path).c_str()) : (errno = EINVAL, -1); }

int _unlink(const char* path) { return path ? unlink(host_path(path).c_str()) : (errno = EINVAL, -1); }

int _rename(const char* from, const char* to)
{
  if (!from || !to) {
    errno = EINVAL;
    return -1;
  }
  return rename(host_path(from).c_str(), host_path(to).c_str());
}

// The unnamed sharing argument has no effect.
FILE* _fsopen(const char* path, const char* mode, int) { return plat::fopen(path, mode); }
