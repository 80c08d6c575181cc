// Modules (built-in ones and shared libraries) and the program's resources.
#include <cstring>
#include <deque>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <vector>

#include "Internal.h"
#include "plat/handles.h"
#include "plat/path.h"
#include "plat/resources.h"

using namespace plat;
using namespace plat::kernel;

// Serves modules and the program's resources through Windows-style handles. LoadLibraryA looks
// among the built-in modules first and then for a shared library; both kinds share one table with
// reference counts that FreeLibrary lowers. Resources are registered into a list that only grows,
// FindResourceA turns a position in it into a handle, and the later resource calls turn it back
// through resource_of. Each half has its own mutex and creates its state on first use, so
// registration works even during static initialisation.
void register_builtin_ntdll();  // Machine.cpp

namespace {

struct Builtin {
  std::vector<ModuleExport> exports;
};

// One loaded module. Either builtin or library is set, and GetProcAddress and FreeLibrary go by
// which one it is.
struct Module {
  std::string key;  // the normalised name, or the host path of a shared library
  const Builtin* builtin = nullptr;
  void* library = nullptr;
  int references = 1;
};

// The mutex guards all the other members. builtins holds what can be loaded; loaded and by_handle
// hold what is loaded and must gain and lose entries together. Module::builtin points into
// builtins, which holds because map elements stay in place and none is erased.
struct Modules {
  std::mutex mutex;
  std::map<std::string, Builtin> builtins;  // by normalised name
  std::map<std::string, uintptr_t> loaded;  // key → handle value
  std::map<uintptr_t, Module> by_handle;
  // Raised by 4 before each use, so the first handle is 0x10000004 and a freed value is not handed
  // out again.
  uintptr_t next = 0x10000000;
};

Modules& modules()
{
  static Modules* m = [] {
    auto* created = new Modules;
    return created;
  }();
  return *m;
}

// "C:\x\RICHED20.DLL" → "riched20": the file name, lower case, without ".dll".
std::string normalise(std::string_view name)
{
  size_t cut = name.find_last_of("\\/");
  if (cut != std::string_view::npos)
    name = name.substr(cut + 1);
  std::string result;
  for (char c : name)
    result += ascii_lower(c);
  // The length test leaves a bare ".dll" alone, which would otherwise become an empty name.
  if (result.size() > 4 && result.compare(result.size() - 4, 4, ".dll") == 0)
    result.resize(result.size() - 4);
  return result;
}

struct Resource {
  ResourceKey type;
  ResourceKey name;
  const void* bytes;
  size_t size;
};

std::mutex& resource_mutex()
{
  static std::mutex* m = new std::mutex;
  return *m;
}

// A deque, because push_back leaves references to its elements valid: resource_of returns pointers
// that are used after its lock is released.
std::deque<Resource>& resources()
{
  static auto* r = new std::deque<Resource>;
  return *r;
}

// Entry i has the handle kResourceBase + 16 * i, so entry 2 is 0x20000020.
constexpr uintptr_t kResourceBase = 0x20000000;

// An empty text marks a numeric key, and a number does not match a text.
bool same_key(const ResourceKey& a, const ResourceKey& b)
{
  if (a.text.empty() != b.text.empty())
    return false;
  return a.text.empty() ? a.id == b.id : gbk_equal_ignoring_case(a.text, b.text);
}

bool is_program(HMODULE module) { return !module || module == program_instance(); }

}  // namespace

namespace plat {

ResourceKey ResourceKey::from(LPCSTR type_or_name)
{
  ResourceKey key;
  // Must come before the pointer is read: a small integer id travels in the pointer value itself.
  if (IS_INTRESOURCE(type_or_name)) {
    key.id = WORD(reinterpret_cast<uintptr_t>(type_or_name));
    return key;
  }
  if (type_or_name[0] == '#' && type_or_name[1]) {
    unsigned value = 0;
    const char* p = type_or_name + 1;
    // The bound ends the loop long before value could overflow. "#123" becomes id 123, while
    // "#70000" and "#12a" fail the check below and stay texts.
    while (*p >= '0' && *p <= '9' && value <= 0xFFFF)
      value = value * 10 + unsigned(*p++ - '0');
    if (!*p && value <= 0xFFFF) {
      key.id = WORD(value);
      return key;
    }
  }
  key.text = type_or_name;
  return key;
}

// Stores the pointer, not a copy, so the bytes must outlive every use of the resource. Of two
// entries with the same type and name, FindResourceA finds the one registered first.
void register_resource(LPCSTR type, LPCSTR name, const void* bytes, size_t size)
{
  std::lock_guard lock(resource_mutex());
  resources().push_back(Resource{ResourceKey::from(type), ResourceKey::from(name), bytes, size});
}

std::vector<std::pair<ResourceKey, std::pair<const void*, size_t>>> resources_of_type(LPCSTR type)
{
  ResourceKey wanted = ResourceKey::from(type);
  std::vector<std::pair<ResourceKey, std::pair<const void*, size_t>>> result;
  std::lock_guard lock(resource_mutex());
  for (const Resource& r : resources()) {
    if (same_key(r.type, wanted))
      result.push_back({r.name, {r.bytes, r.size}});
  }
  return result;
}

// Registering a name again replaces its exports but keeps the map element, so modules already
// loaded see the new list.
void register_builtin_module(const char* file_name, std::vector<ModuleExport> exports)
{
  Modules& m = modules();
  std::lock_guard lock(m.mutex);
  m.builtins[normalise(file_name)].exports = std::move(exports);
}

}  // namespace plat

HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName)
{
  if (!lpLibFileName || !*lpLibFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return NULL;
  }
  static std::once_flag ntdll;
  // Done before the lock below is taken, because the registration locks the same mutex.
  std::call_once(ntdll, register_builtin_ntdll);
  Modules& m = modules();
  std::string name = normalise(lpLibFileName);
  {
    std::lock_guard lock(m.mutex);
    auto builtin = m.builtins.find(name);
    if (builtin != m.builtins.end()) {
      // Loading a module twice gives the same handle and one more reference, so each load needs
      // its own FreeLibrary.
      auto known = m.loaded.find(name);
      if (known != m.loaded.end()) {
        ++m.by_handle[known->second].references;
        return reinterpret_cast<HMODULE>(known->second);
      }
      uintptr_t value = m.next += 4;
      m.by_handle[value] = Module{name, &builtin->second, nullptr, 1};
      m.loaded[name] = value;
      return reinterpret_cast<HMODULE>(value);
    }
  }

  // A shared library beside the named path, or in the program folder.
  std::string_view given(lpLibFileName);
  size_t cut = given.find_last_of("\\/");
  std::string folder =
      cut == std::string_view::npos ? windows_path(program_folder()) : std::string(given.substr(0, cut + 1));
  std::string file = std::string(cut == std::string_view::npos ? given : given.substr(cut + 1));
  std::string stem = file;
  if (stem.size() > 4 && gbk_equal_ignoring_case(std::string_view(stem).substr(stem.size() - 4), ".dll"))
    stem.resize(stem.size() - 4);
  // For "plug.dll" this tries libplug.so, plug.so and then plug.dll in the chosen folder, skipping
  // whatever is not a regular file.
  for (const std::string& candidate : {"lib" + stem + ".so", stem + ".so", file}) {
    std::string host = host_path(folder + candidate);
    struct stat st;
    if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      continue;
    std::lock_guard lock(m.mutex);
    auto known = m.loaded.find(host);
    if (known != m.loaded.end()) {
      ++m.by_handle[known->second].references;
      return reinterpret_cast<HMODULE>(known->second);
    }
    void* library = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
    // A file that exists but does not load ends the search; the remaining names are not tried.
    if (!library) {
      SetLastError(ERROR_BAD_EXE_FORMAT);
      return NULL;
    }
    uintptr_t value = m.next += 4;
    m.by_handle[value] = Module{host, nullptr, library, 1};
    m.loaded[host] = value;
    return reinterpret_cast<HMODULE>(value);
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return NULL;
}

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
  if (!lpProcName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return NULL;
  }
  Modules& m = modules();
  std::lock_guard lock(m.mutex);
  auto it = m.by_handle.find(reinterpret_cast<uintptr_t>(hModule));
  if (it == m.by_handle.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return NULL;
  }
  const Module& module = it->second;
  // An ordinal comes as a small integer in place of the pointer, so it must not reach strcmp or
  // dlsym. Shared libraries are searched by name only.
  bool by_ordinal = IS_INTRESOURCE(lpProcName);
  if (module.builtin) {
    for (const ModuleExport& e : module.builtin->exports) {
      // Ordinal 0 marks an export without one and therefore matches no request; names are
      // case-sensitive.
      bool match = by_ordinal ? e.ordinal != 0 && e.ordinal == WORD(reinterpret_cast<uintptr_t>(lpProcName))
                              : e.name && strcmp(e.name, lpProcName) == 0;
      if (match)
        return reinterpret_cast<FARPROC>(e.function);
    }
  } else if (!by_ordinal) {
    if (void* symbol = dlsym(module.library, lpProcName))
      return reinterpret_cast<FARPROC>(symbol);
  }
  SetLastError(ERROR_PROC_NOT_FOUND);
  return NULL;
}

BOOL WINAPI FreeLibrary(HMODULE hLibModule)
{
  Modules& m = modules();
  std::lock_guard lock(m.mutex);
  auto it = m.by_handle.find(reinterpret_cast<uintptr_t>(hLibModule));
  if (it == m.by_handle.end())
    return fail(ERROR_INVALID_HANDLE);
  if (--it->second.references > 0)
    return TRUE;
  if (it->second.library)
    dlclose(it->second.library);
  // The key belongs to the element that the next line destroys, so loaded has to be cleared first.
  m.loaded.erase(it->second.key);
  m.by_handle.erase(it);
  return TRUE;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName)
{
  if (!lpModuleName)
    return program_instance();
  Modules& m = modules();
  std::lock_guard lock(m.mutex);
  // Finds built-in modules, which are stored under their normalised name. Shared libraries are
  // stored under their host path, so the loop below compares file names. Neither way adds a
  // reference.
  auto known = m.loaded.find(normalise(lpModuleName));
  if (known != m.loaded.end())
    return reinterpret_cast<HMODULE>(known->second);
  for (const auto& [value, module] : m.by_handle) {
    if (module.library && normalise(module.key) == normalise(lpModuleName))
      return reinterpret_cast<HMODULE>(value);
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return NULL;
}

HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType)
{
  if (!lpName || !lpType) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return NULL;
  }
  if (!is_program(hModule)) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return NULL;
  }
  ResourceKey type = ResourceKey::from(lpType), name = ResourceKey::from(lpName);
  std::lock_guard lock(resource_mutex());
  // Decides which error a failed search reports: the type is unknown, or only the name is.
  bool type_seen = false;
  for (size_t i = 0; i < resources().size(); ++i) {
    const Resource& r = resources()[i];
    if (!same_key(r.type, type))
      continue;
    type_seen = true;
    if (same_key(r.name, name))
      return reinterpret_cast<HRSRC>(kResourceBase + 16 * i);
  }
  SetLastError(type_seen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return NULL;
}

namespace {

// Turns a handle back into its entry, or null if it cannot be one. 0x20000020 is 32 above the base
// and gives index 2; 0x20000018 is 24 above, no multiple of 16, and is refused, as is an index
// past the end.
const Resource* resource_of(const void* handle)
{
  uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  if (value < kResourceBase || (value - kResourceBase) % 16 != 0)
    return nullptr;
  size_t index = (value - kResourceBase) / 16;
  std::lock_guard lock(resource_mutex());
  return index < resources().size() ? &resources()[index] : nullptr;
}

}  // namespace

HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo)
{
  if (!is_program(hModule) || !resource_of(hResInfo)) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return NULL;
  }
  // Resources are in memory already, so the same value serves as the data handle that LockResource
  // decodes.
  return reinterpret_cast<HGLOBAL>(hResInfo);
}

LPVOID WINAPI LockResource(HGLOBAL hResData)
{
  const Resource* r = resource_of(hResData);
  if (!r) {
    SetLastError(ERROR_INVALID_HANDLE);
    return NULL;
  }
  std::lock_guard lock(resource_mutex());
  // The caller gets the registered bytes themselves; the cast only satisfies the signature.
  return const_cast<void*>(r->bytes);
}

DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo)
{
  const Resource* r = is_program(hModule) ? resource_of(hResInfo) : nullptr;
  if (!r) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return 0;
  }
  std::lock_guard lock(resource_mutex());
  return DWORD(r->size);
}

// Nothing was allocated for the handle, so there is nothing to release; FALSE is how this Windows
// call reports success.
BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }
