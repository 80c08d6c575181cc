// Helpers shared by the kernel's sources; not part of its interface.
#pragma once

#include <string>
#include <string_view>

#include "win/kernel.h"

namespace plat::kernel {

// The Windows error for a failed host call on a path: ENOENT is ERROR_FILE_NOT_FOUND when the
// folder exists and ERROR_PATH_NOT_FOUND when it does not.
DWORD error_from_errno(int error, const std::string& host_path = {});
// Sets the error and answers FALSE, for one-line failure returns.
BOOL fail(DWORD error);
BOOL fail_errno(int error, const std::string& host_path = {});

// Windows' way of handing a text to a caller's buffer: the length without the terminator when
// it fits; otherwise the size needed with the terminator, the buffer untouched.
DWORD copy_or_need(std::string_view text, LPSTR buffer, DWORD size);

char ascii_lower(char c);
// Equal ignoring ASCII case; both bytes of a GBK character compare exactly.
bool gbk_equal_ignoring_case(std::string_view a, std::string_view b);

// The instance handle of the program itself.
HMODULE program_instance();

}  // namespace plat::kernel
