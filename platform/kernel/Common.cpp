/*
 * Helpers shared by the Win32 calls: they turn errno values into Win32 error codes, set the last
 * error while returning FALSE, hand text out through caller buffers and compare GBK text without
 * regard to ASCII case.
 */
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "Internal.h"
#include "plat/text.h"

namespace plat::kernel {

DWORD error_from_errno(int error, const std::string& host_path)
{
  switch (error) {
  case 0:
    return NO_ERROR;
  case ENOENT: {
    if (host_path.empty())
      return ERROR_FILE_NOT_FOUND;
    // Starting at the last character but one skips a trailing slash: "/a/b/" finds the slash at 2
    // and tests the folder "/a". If that is a directory, only the last component is missing;
    // otherwise the path itself is.
    size_t slash = host_path.find_last_of('/', host_path.size() > 1 ? host_path.size() - 2 : 0);
    if (slash == std::string::npos || slash == 0)
      return ERROR_FILE_NOT_FOUND;
    struct stat st;
    std::string folder = host_path.substr(0, slash);
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
  }
  case ENOTDIR:
    return ERROR_PATH_NOT_FOUND;
  case EACCES:
  case EPERM:
  case EISDIR:
  case EROFS:
  case ETXTBSY:
    return ERROR_ACCESS_DENIED;
  case EEXIST:
    return ERROR_ALREADY_EXISTS;
  case ENOTEMPTY:
    return ERROR_DIR_NOT_EMPTY;
  case ENOSPC:
  case EDQUOT:
    return ERROR_DISK_FULL;
  case EMFILE:
  case ENFILE:
    return ERROR_TOO_MANY_OPEN_FILES;
  case ENAMETOOLONG:
    return ERROR_FILENAME_EXCED_RANGE;
  case ENOMEM:
    return ERROR_NOT_ENOUGH_MEMORY;
  case EBADF:
    return ERROR_INVALID_HANDLE;
  case EINVAL:
    return ERROR_INVALID_PARAMETER;
  case ENOEXEC:
    return ERROR_BAD_EXE_FORMAT;
  case EBUSY:
    return ERROR_SHARING_VIOLATION;
  default:
    return ERROR_INVALID_FUNCTION;
  }
}

BOOL fail(DWORD error)
{
  SetLastError(error);
  return FALSE;
}

BOOL fail_errno(int error, const std::string& host_path) { return fail(error_from_errno(error, host_path)); }

DWORD copy_or_need(std::string_view text, LPSTR buffer, DWORD size)
{
  // "abc" needs a size of 4: given 4 it is copied and 3 is returned; given 3 the buffer stays
  // untouched and 4 is returned.
  if (!buffer || text.size() + 1 > size)
    return DWORD(text.size() + 1);
  memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return DWORD(text.size());
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }

bool gbk_equal_ignoring_case(std::string_view a, std::string_view b)
{
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // A GBK trail byte can have the value of an ASCII letter, so pairs must match exactly; folding
    // them would make different characters equal.
    if (is_gbk_lead_byte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1])
        return false;
      ++i;
      continue;
    }
    if (ascii_lower(a[i]) != ascii_lower(b[i]))
      return false;
  }
  return true;
}

HMODULE program_instance() { return reinterpret_cast<HMODULE>(uintptr_t(0x00400000)); }

}  // namespace plat::kernel
