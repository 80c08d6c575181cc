// Window classes: one process-wide table, names matched ignoring ASCII case, atoms from 0xC000.
#include <map>
#include <strings.h>

#include "UserState.h"
#include "win/kernel.h"

namespace plat::user {

namespace {

// Treats names differing only in ASCII case as the same key, so "Button" and "BUTTON" cannot both
// be registered.
struct NoCase {
  bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

// The mutex guards the map and the counter, and also the live_windows count of the classes.
struct ClassTable {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<WindowClass>, NoCase> by_name;
  // Counts up and is not wound back when a class goes. Registration stops at 0xFFFF, so 0xFFFE is
  // the last atom given out, after 16383 registrations.
  ATOM next_atom = 0xC000;
};

ClassTable& classes()
{
  static ClassTable* table = new ClassTable;  // never destroyed: threads may outlive statics
  return *table;
}

// A value with nothing above its low 16 bits is an atom, not a pointer: 0xC001 is one. Null passes
// this test too, so callers check for null separately.
bool is_atom(LPCSTR name) { return (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0; }

// The caller must hold table.mutex. The shared pointer returned keeps the class alive even if it
// is unregistered later.
std::shared_ptr<WindowClass> find_locked(ClassTable& table, LPCSTR name_or_atom)
{
  if (!name_or_atom)
    return nullptr;
  if (is_atom(name_or_atom)) {
    ATOM atom = ATOM(reinterpret_cast<ULONG_PTR>(name_or_atom));
    // The map is keyed by name, so an atom takes a walk through the table.
    for (auto& [name, window_class] : table.by_name)
      if (window_class->atom == atom)
        return window_class;
    return nullptr;
  }
  auto it = table.by_name.find(name_or_atom);
  return it == table.by_name.end() ? nullptr : it->second;
}

ATOM register_class(const WNDCLASSEXA& wc)
{
  // The null and atom tests come before the name is read, as an atom must not be dereferenced.
  // Extra bytes may be 0 to 40960; 40961 is refused.
  if (!wc.lpszClassName || is_atom(wc.lpszClassName) || !*wc.lpszClassName || wc.cbClsExtra < 0 || wc.cbWndExtra < 0 ||
      wc.cbClsExtra > 40 * 1024 || wc.cbWndExtra > 40 * 1024) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& table = classes();
  std::lock_guard lock(table.mutex);
  if (table.by_name.contains(wc.lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  if (table.next_atom == 0xFFFF) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  auto window_class = std::make_shared<WindowClass>();
  window_class->name = wc.lpszClassName;
  window_class->atom = table.next_atom++;
  window_class->style = wc.style;
  window_class->proc = wc.lpfnWndProc;
  window_class->class_extra = wc.cbClsExtra;
  window_class->window_extra = wc.cbWndExtra;
  window_class->instance = wc.hInstance;
  window_class->icon = wc.hIcon;
  window_class->small_icon = wc.hIconSm;
  window_class->cursor = wc.hCursor;
  window_class->background = wc.hbrBackground;
  // A menu given as a number has no text to copy and is not stored.
  if (wc.lpszMenuName && !is_atom(wc.lpszMenuName))
    window_class->menu_name = wc.lpszMenuName;
  // The entry goes in after its fields are filled and under the lock, so a lookup cannot meet a
  // half-built class.
  table.by_name.emplace(window_class->name, window_class);
  return window_class->atom;
}

}  // namespace

std::shared_ptr<WindowClass> find_class(LPCSTR name_or_atom)
{
  auto& table = classes();
  std::lock_guard lock(table.mutex);
  return find_locked(table, name_or_atom);
}

// Uses the table's mutex, so UnregisterClassA cannot check the count while it is changing.
void class_window_count_changed(const std::shared_ptr<WindowClass>& window_class, int delta)
{
  std::lock_guard lock(classes().mutex);
  window_class->live_windows += delta;
}

}  // namespace plat::user

using namespace plat::user;

ATOM WINAPI RegisterClassA(const WNDCLASSA* lpWndClass)
{
  if (!lpWndClass) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Zero-filled, so hIconSm, which the shorter structure lacks, arrives as null.
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = lpWndClass->style;
  wc.lpfnWndProc = lpWndClass->lpfnWndProc;
  wc.cbClsExtra = lpWndClass->cbClsExtra;
  wc.cbWndExtra = lpWndClass->cbWndExtra;
  wc.hInstance = lpWndClass->hInstance;
  wc.hIcon = lpWndClass->hIcon;
  wc.hCursor = lpWndClass->hCursor;
  wc.hbrBackground = lpWndClass->hbrBackground;
  wc.lpszMenuName = lpWndClass->lpszMenuName;
  wc.lpszClassName = lpWndClass->lpszClassName;
  return register_class(wc);
}

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* lpWndClass)
{
  if (!lpWndClass || lpWndClass->cbSize != sizeof(WNDCLASSEXA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return register_class(*lpWndClass);
}

// The instance is ignored because the table is one for the whole process. Classes with live
// windows stay registered.
BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE)
{
  auto& table = classes();
  std::lock_guard lock(table.mutex);
  auto window_class = find_locked(table, lpClassName);
  if (!window_class) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (window_class->live_windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  // The local shared pointer keeps the name alive while the map drops its own reference.
  table.by_name.erase(window_class->name);
  return TRUE;
}

BOOL WINAPI GetClassInfoA(HINSTANCE, LPCSTR lpClassName, LPWNDCLASSA lpWndClass)
{
  auto window_class = find_class(lpClassName);
  if (!window_class || !lpWndClass) {
    // An unknown class takes precedence over a null output pointer in the error code.
    SetLastError(window_class ? ERROR_INVALID_PARAMETER : ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // The name pointer stays valid while the class is registered.
  *lpWndClass = WNDCLASSA{window_class->style,        window_class->proc,       window_class->class_extra,
                          window_class->window_extra, window_class->instance,   window_class->icon,
                          window_class->cursor,       window_class->background, nullptr,
                          window_class->name.c_str()};
  // The atom doubles as TRUE; it is nonzero because atoms start at 0xC000.
  return window_class->atom;
}
