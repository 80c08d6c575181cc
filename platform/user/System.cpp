// System facts of the window layer: metrics, the work area, colours and their brushes,
// class words, window properties, layered attributes, attention calls, and the set-up that
// hooks the layer into GDI, the kernel's built-in modules and the display.
#include <cstdio>
#include <mutex>
#include <strings.h>

#include "Screen.h"
#include "UserState.h"
#include "plat/gdi_surface.h"
#include "plat/handles.h"
#include "plat/resources.h"
#include "win/kernel.h"

namespace plat::user {

namespace {

// Answers system queries from fixed figures, a colour table and the display's screen size, and
// keeps class words, properties and layered attributes in the window and class records. Window
// records are looked up under windows_mutex, and the display is told of a layered change only
// after the lock is released. screen_init ties the layer together by handing colour_source to GDI,
// window_locator to the display and a present hook to blocking waits. GetSysColor, the system
// brushes and GDI therefore draw on the same table.
constexpr int kTaskBar = 40;

// The COLOR_ index is the place in this table, so inserting or moving an entry changes the meaning
// of those after it.
const COLORREF kColours[] = {RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128),
                             RGB(212, 208, 200), RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),
                             RGB(0, 0, 0),       RGB(255, 255, 255), RGB(212, 208, 200), RGB(212, 208, 200),
                             RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255), RGB(212, 208, 200),
                             RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
                             RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),
                             RGB(255, 255, 225), RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240),
                             RGB(192, 192, 192), RGB(49, 106, 197),  RGB(236, 233, 216)};
constexpr int kColourCount = int(sizeof kColours / sizeof kColours[0]);

// An index outside the table gives 0, which is also black, so callers cannot tell the two apart.
COLORREF colour_source(int index) { return index >= 0 && index < kColourCount ? kColours[index] : 0; }

// The outputs are written only when the result is true. Message-only windows are refused because
// they have no place on the screen.
bool window_locator(HWND hwnd, HWND* top_level, RECT* in_buffer)
{
  std::lock_guard lock(windows_mutex());
  auto window = find_window_locked(hwnd);
  if (!window || window->message_only)
    return false;
  auto top = top_level_of_locked(window);
  // The rectangle is relative to the top-level window's buffer, not to the screen; for a child it
  // is the child's offset there plus its own width and height.
  POINT origin = window_in_buffer_locked(*window);
  *top_level = top->handle;
  *in_buffer = {origin.x, origin.y, origin.x + (window->window_rect.right - window->window_rect.left),
                origin.y + (window->window_rect.bottom - window->window_rect.top)};
  return true;
}

}  // namespace

void install_input_sink();

void screen_init()
{
  static std::once_flag once;
  // However many threads arrive here, the set-up runs once, and the others wait until it has
  // finished.
  std::call_once(once, [] {
    set_system_colour_source(colour_source);
    // Found through LoadLibrary("user32.dll") + GetProcAddress, as callers on Windows do.
    register_builtin_module("user32.dll", {{"SetLayeredWindowAttributes", export_of(&SetLayeredWindowAttributes)},
                                           {"GetLayeredWindowAttributes", export_of(&GetLayeredWindowAttributes)},
                                           {"FlashWindow", export_of(&FlashWindow)},
                                           {"TrackMouseEvent", export_of(&TrackMouseEvent)}});
    install_input_sink();
    display::set_window_locator(window_locator);
    // A thread that sleeps or blocks in a kernel wait shows what it drew before the pause.
    set_blocking_hook([] { present_painted(GetCurrentThreadId()); });
  });
}

}  // namespace plat::user

using namespace plat;
using namespace plat::user;

DWORD WINAPI GetSysColor(int nIndex) { return colour_source(nIndex); }

// The brushes are shared by all callers and must not be deleted by them. Unlike GetSysColor, an
// index outside the table gives null.
HBRUSH WINAPI GetSysColorBrush(int nIndex)
{
  if (nIndex < 0 || nIndex >= kColourCount)
    return nullptr;
  static HBRUSH brushes[kColourCount] = {};
  static std::once_flag once;
  // All brushes are made on the first valid request. The once flag also keeps a second thread from
  // reading the array while it is being filled.
  std::call_once(once, [] {
    for (int i = 0; i < kColourCount; ++i)
      brushes[i] = CreateSolidBrush(kColours[i]);
  });
  return brushes[nIndex];
}

int WINAPI GetSystemMetrics(int nIndex)
{
  SIZE screen = display::current().screen_size();
  switch (nIndex) {
  case SM_CXSCREEN:
  case SM_CXFULLSCREEN:
  case SM_CXVIRTUALSCREEN:
  case SM_CXMAXIMIZED:
    return screen.cx;
  case SM_CYSCREEN:
  case SM_CYVIRTUALSCREEN:
    return screen.cy;
  // The full-screen client height leaves out the task bar strip and a caption of 19: a screen 600
  // high gives 600 - 40 - 19 = 541.
  case SM_CYFULLSCREEN:
    return screen.cy - kTaskBar - 19;
  case SM_CYMAXIMIZED:
    // A maximized window keeps its caption but stays above the task bar strip, so 600 becomes 560.
    return screen.cy - kTaskBar;
  case SM_CXMAXTRACK:
    return screen.cx + 12;
  case SM_CYMAXTRACK:
    return screen.cy + 12;
  case SM_CXVSCROLL:
  case SM_CYHSCROLL:
  case SM_CYVTHUMB:
  case SM_CXHTHUMB:
  case SM_CYVSCROLL:
  case SM_CXHSCROLL:
    // nonclient_parts takes its bar thickness from here, so another number changes the client area
    // of every window with a bar.
    return 17;
  case SM_CYCAPTION:
  case SM_CYMENU:
    return 19;
  case SM_CXBORDER:
  case SM_CYBORDER:
  case SM_CXFOCUSBORDER:
  case SM_CYFOCUSBORDER:
    return 1;
  case SM_CXDLGFRAME:
  case SM_CYDLGFRAME:
    return 3;
  case SM_CXFRAME:
  case SM_CYFRAME:
    return 4;
  case SM_CXEDGE:
  case SM_CYEDGE:
    return 2;
  case SM_CXICON:
  case SM_CYICON:
  case SM_CXCURSOR:
  case SM_CYCURSOR:
    return 32;
  case SM_CXSMICON:
  case SM_CYSMICON:
    return 16;
  case SM_CYSMCAPTION:
    return 15;
  case SM_CXSIZE:
  case SM_CYSIZE:
  case SM_CXMENUSIZE:
  case SM_CYMENUSIZE:
    return 18;
  case SM_CXMIN:
  case SM_CXMINTRACK:
    return 112;
  case SM_CYMIN:
  case SM_CYMINTRACK:
    return 27;
  case SM_CXDOUBLECLK:
  case SM_CYDOUBLECLK:
    return 4;
  case SM_CXICONSPACING:
  case SM_CYICONSPACING:
    return 75;
  case SM_CXMENUCHECK:
  case SM_CYMENUCHECK:
    return 13;
  case SM_MOUSEPRESENT:
  case SM_MOUSEWHEELPRESENT:
  case SM_DBCSENABLED:
  case SM_CMONITORS:
  case SM_SAMEDISPLAYFORMAT:
    return 1;
  case SM_CMOUSEBUTTONS:
    return 3;
  default:
    // Zero is also the true answer for some metrics, so an unknown index cannot be told from a
    // real zero.
    return 0;  // SM_SERVERR2, SM_REMOTESESSION, SM_SWAPBUTTON, SM_DEBUG ...
  }
}

// Only the queries listed here succeed. A null output pointer leaves the switch and shares the
// error path of an unknown action.
BOOL WINAPI SystemParametersInfoA(UINT uiAction, UINT, PVOID pvParam, UINT)
{
  switch (uiAction) {
  case SPI_GETWORKAREA: {
    if (!pvParam)
      break;
    // The work area is the screen without the strip at the bottom: 800 by 600 gives (0, 0) to
    // (800, 560), matching SM_CYMAXIMIZED.
    SIZE screen = display::current().screen_size();
    *static_cast<RECT*>(pvParam) = {0, 0, screen.cx, screen.cy - kTaskBar};
    return TRUE;
  }
  case SPI_GETWHEELSCROLLLINES:
    if (!pvParam)
      break;
    *static_cast<UINT*>(pvParam) = 3;
    // One notch of the mouse wheel is reported as three lines.
    return TRUE;
  case SPI_GETKEYBOARDDELAY:
    if (!pvParam)
      break;
    *static_cast<int*>(pvParam) = 1;
    return TRUE;
  default:
    break;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

UINT WINAPI GetDoubleClickTime() { return 500; }

// Counts are given for the calling process only. The user object count is the sum of windows and
// timers.
DWORD WINAPI GetGuiResources(HANDLE hProcess, DWORD uiFlags)
{
  if (hProcess == GetCurrentProcess() && uiFlags == GR_GDIOBJECTS)
    return DWORD(plat::gdi_object_count());
  if (hProcess == GetCurrentProcess() && uiFlags == GR_USEROBJECTS)
    return DWORD(plat::user::window_count() + plat::user::timer_count());
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

namespace {

// Serves both the get and the set call and returns the value from before any change. The record
// belongs to the class, so a set through one window is seen by the others of that class.
ULONG_PTR class_word(HWND hWnd, int nIndex, bool read, LONG_PTR dwNewLong)
{
  // The shared pointer keeps the class record alive after the lock is released, even if the window
  // goes away meanwhile.
  std::shared_ptr<WindowClass> window_class;
  {
    std::lock_guard lock(windows_mutex());
    auto window = find_window_locked(hWnd);
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    window_class = window->window_class;
  }
  // Reads a numeric field and, on a set, stores the new value cut to the field's own type.
  auto swap = [&](auto& field) -> ULONG_PTR {
    using Field = std::remove_reference_t<decltype(field)>;
    ULONG_PTR old = ULONG_PTR(field);
    if (!read)
      field = Field(dwNewLong);
    return old;
  };
  switch (nIndex) {
  case GCLP_HBRBACKGROUND: {
    ULONG_PTR old = reinterpret_cast<ULONG_PTR>(window_class->background);
    if (!read)
      window_class->background = reinterpret_cast<HBRUSH>(dwNewLong);
    return old;
  }
  case GCLP_HCURSOR: {
    ULONG_PTR old = reinterpret_cast<ULONG_PTR>(window_class->cursor);
    if (!read)
      window_class->cursor = reinterpret_cast<HCURSOR>(dwNewLong);
    return old;
  }
  case GCLP_HICON: {
    ULONG_PTR old = reinterpret_cast<ULONG_PTR>(window_class->icon);
    if (!read)
      window_class->icon = reinterpret_cast<HICON>(dwNewLong);
    return old;
  }
  case GCLP_HICONSM: {
    ULONG_PTR old = reinterpret_cast<ULONG_PTR>(window_class->small_icon);
    if (!read)
      window_class->small_icon = reinterpret_cast<HICON>(dwNewLong);
    return old;
  }
  case GCLP_WNDPROC: {
    ULONG_PTR old = reinterpret_cast<ULONG_PTR>(window_class->proc);
    if (!read)
      window_class->proc = reinterpret_cast<WNDPROC>(dwNewLong);
    return old;
  }
  case GCLP_HMODULE:
    return reinterpret_cast<ULONG_PTR>(window_class->instance);
  case GCL_STYLE:
    return swap(window_class->style);
  case GCL_CBWNDEXTRA:
    return ULONG_PTR(window_class->window_extra);
  case GCL_CBCLSEXTRA:
    return ULONG_PTR(window_class->class_extra);
  default:
    // The last error matters here because 0 can be a valid answer, as for a class without an icon.
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
}

}  // namespace

ULONG_PTR WINAPI GetClassLongPtrA(HWND hWnd, int nIndex) { return class_word(hWnd, nIndex, true, 0); }

ULONG_PTR WINAPI SetClassLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
  return class_word(hWnd, nIndex, false, dwNewLong);
}

namespace {

// Properties named by an atom keep it as "#<number>".
std::string prop_name(LPCSTR name)
{
  // An atom is passed as a pointer whose value fits in 16 bits, so anything above those bits marks
  // a real string. Atom 49152 becomes "#49152".
  if (reinterpret_cast<ULONG_PTR>(name) >> 16)
    return name;
  // The longest result is a hash sign, five digits and the ending zero, which fits easily.
  char text[16];
  snprintf(text, sizeof text, "#%u", unsigned(reinterpret_cast<ULONG_PTR>(name)));
  return text;
}

}  // namespace

// A name already present, compared without regard to case, has its value replaced, so a window
// holds each name once. The handle is only stored; closing it stays with the caller.
BOOL WINAPI SetPropA(HWND hWnd, LPCSTR lpString, HANDLE hData)
{
  std::lock_guard lock(windows_mutex());
  auto window = find_window_locked(hWnd);
  if (!window || !lpString) {
    SetLastError(window ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  std::string name = prop_name(lpString);
  for (auto& [key, value] : window->props)
    if (strcasecmp(key.c_str(), name.c_str()) == 0) {
      value = hData;
      return TRUE;
    }
  window->props.emplace_back(name, hData);
  return TRUE;
}

namespace {

// Null means a missing window, a missing name or a property that was stored as null.
HANDLE find_prop(HWND hWnd, LPCSTR lpString, bool remove)
{
  std::lock_guard lock(windows_mutex());
  auto window = find_window_locked(hWnd);
  if (!window || !lpString)
    return nullptr;
  std::string name = prop_name(lpString);
  for (auto it = window->props.begin(); it != window->props.end(); ++it)
    if (strcasecmp(it->first.c_str(), name.c_str()) == 0) {
      // The value is copied out first because erasing the entry invalidates the iterator.
      HANDLE value = it->second;
      if (remove)
        window->props.erase(it);
      return value;
    }
  return nullptr;
}

}  // namespace

HANDLE WINAPI GetPropA(HWND hWnd, LPCSTR lpString) { return find_prop(hWnd, lpString, false); }
HANDLE WINAPI RemovePropA(HWND hWnd, LPCSTR lpString) { return find_prop(hWnd, lpString, true); }

// Works only on a window without a parent that already has WS_EX_LAYERED; otherwise nothing is
// changed.
BOOL WINAPI SetLayeredWindowAttributes(HWND hwnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags)
{
  {
    std::lock_guard lock(windows_mutex());
    auto window = find_window_locked(hwnd);
    if (!window || window->parent || !(window->ex_style & WS_EX_LAYERED)) {
      SetLastError(window ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    // The top byte of the key is dropped so that it holds a plain colour. Key and alpha are both
    // stored whatever the flags say, and layered_flags records which of them apply.
    window->key = crKey & 0xFFFFFF;
    window->alpha = bAlpha;
    window->layered_flags = dwFlags & (LWA_COLORKEY | LWA_ALPHA);
  }
  // The new attributes are passed on after the block above has released the lock.
  update_display_window(hwnd);
  return TRUE;
}

BOOL WINAPI GetLayeredWindowAttributes(HWND hwnd, COLORREF* pcrKey, BYTE* pbAlpha, DWORD* pdwFlags)
{
  std::lock_guard lock(windows_mutex());
  auto window = find_window_locked(hwnd);
  if (!window || !(window->ex_style & WS_EX_LAYERED)) {
    SetLastError(window ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Each output is optional, and a null pointer skips just that one.
  if (pcrKey)
    *pcrKey = window->key;
  if (pbAlpha)
    *pbAlpha = window->alpha;
  if (pdwFlags)
    *pdwFlags = window->layered_flags;
  return TRUE;
}

// A child window stands for its top-level window. The result tells whether that window was in the
// foreground, and only one that was not is flashed.
BOOL WINAPI FlashWindow(HWND hWnd, BOOL)
{
  HWND root = GetAncestor(hWnd, GA_ROOT);
  if (!root)
    return FALSE;
  bool active = GetForegroundWindow() == root;
  if (!active)
    display::current().flash(root);
  return active ? TRUE : FALSE;
}

// The kind of sound asked for is ignored, so each call gives the display's one beep.
BOOL WINAPI MessageBeep(UINT)
{
  display::current().beep();
  return TRUE;
}
