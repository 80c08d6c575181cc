// What the program carries inside itself: resources and built-in modules.
//
// Resources: the code that the resource compiler generates registers every resource of the
// program at start-up (a static initialiser calls register_resource), so that FindResource,
// LoadResource, LockResource and SizeofResource, and the user and GDI loaders above them, find
// them. A type or name is an id (MAKEINTRESOURCE) or a text; texts match ignoring ASCII case,
// and "#123" is the id 123. The bytes are not copied: they must live as long as the process.
//
// Built-in modules: LoadLibrary("ntdll.dll") and the like answer a module that a platform module
// registered by file name (matched ignoring case, with or without ".dll"); GetProcAddress looks
// its exports up by name or ordinal. The kernel registers "ntdll.dll" (RtlGetVersion) itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "win/base.h"

namespace plat {

// A resource's type or name: an id, or a text when `text` is not empty.
struct ResourceKey {
  WORD id = 0;
  std::string text;

  static ResourceKey from(LPCSTR type_or_name);  // MAKEINTRESOURCE, "#123" or a text
};

void register_resource(LPCSTR type, LPCSTR name, const void* bytes, size_t size);
// Every resource of a type, in registration order (for enumeration by the user layer).
std::vector<std::pair<ResourceKey, std::pair<const void*, size_t>>> resources_of_type(LPCSTR type);

using ExportFunction = void (*)();
struct ModuleExport {
  const char* name;  // may be null for an export reached only by ordinal
  ExportFunction function;
  WORD ordinal = 0;  // 0: none
};
// Registering a name again replaces its exports. The pointers are cast back by the caller of
// GetProcAddress, as on Windows.
void register_builtin_module(const char* file_name, std::vector<ModuleExport> exports);
template <class F>
ExportFunction export_of(F* function)
{
  return reinterpret_cast<ExportFunction>(function);
}

}  // namespace plat
