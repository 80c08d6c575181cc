// Windows paths on the host. Every file call of every platform module maps its path here:
//  1. '\' and '/' both separate; a leading drive ("C:") is dropped.
//  2. Each component is GBK in the program and UTF-8 on disk (iconv); a component that is not
//     valid GBK is used as its bytes.
//  3. Where a component does not exist with its exact case, the first (in byte order) entry of
//     its folder that equals it ignoring ASCII case is taken; otherwise the component is kept as
//     given, so new files are created under the name asked for.
// Relative paths stay relative to the working folder.
//
// The program folder is the folder of the executable, or the one VRAK_HOME names.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace plat {

// The host path (UTF-8, '/') for a Windows path (GBK). An empty path stays empty.
std::string host_path(std::string_view windows_path);
// The Windows form (GBK, '\') of a host path: the inverse, used by GetModuleFileName,
// GetSystemDirectory, GetTempPath and FindFirstFile's names.
std::string windows_path(std::string_view host_path);

// The program folder as a host path ending in '/', and the executable's file name.
std::string program_folder();
std::string program_file_name();
// The system folder (VRAK_SYSTEM_DIR, default ~/.local/share/vrak/system) as a host path
// without a trailing '/'. It is created when missing.
std::string system_folder();

// fopen of a Windows path; the same as _fsopen(path, mode, _SH_DENYNO).
FILE* fopen(const char* windows_path, const char* mode);

// For tests: re-read VRAK_HOME and VRAK_SYSTEM_DIR on the next call.
void reset_folders();

}  // namespace plat
