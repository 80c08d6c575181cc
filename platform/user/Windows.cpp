// Windows: the handle table, creation and destruction, procedures, window words and texts,
// and the searches of FindWindow.
#include <algorithm>
#include <cstring>
#include <map>
#include <strings.h>
#include <unistd.h>
#include <utility>

#include "MessagePort.h"
#include "Screen.h"
#include "plat/creation.h"
#include "win/kernel.h"

namespace plat::user {

namespace {

// Keeps the windows of this process in one table from handle to record, and carries them from
// creation through lookup and change to destruction. CreateWindowExA fills a record, enters it
// under windows_mutex() and then runs the creation messages; destroy() runs the closing ones and
// takes the record out. A window procedure may call back into this code or destroy its own window,
// so the lock is dropped before call_window or SendMessageA, and CreateWindowExA looks the handle
// up again afterwards. Handles missing from the table may belong to another process, and several
// queries then turn to the port functions.
struct WindowTable {
  std::map<uintptr_t, std::shared_ptr<Window>> by_handle;
  uint32_t next_local = 1;
  // Counts up without wrapping back, unlike next_local. Handle numbers are used again, so this and
  // not the handle tells which window is older.
  uint64_t next_creation = 1;
};

WindowTable& table()
{
  static WindowTable* windows = new WindowTable;  // never destroyed: threads may outlive statics
  return *windows;
}

uintptr_t key(HWND hwnd) { return reinterpret_cast<uintptr_t>(hwnd); }

// Needs windows_mutex() held by the caller. The shared pointer keeps the record alive after the
// lock is dropped, but the window may leave the table in the meantime.
std::shared_ptr<Window> find_locked(HWND hwnd)
{
  auto it = table().by_handle.find(key(hwnd));
  return it == table().by_handle.end() ? nullptr : it->second;
}

// Needs windows_mutex() held until the handle is in the table, or two threads could pick the same
// one. Local numbers run from 1 to 0xFFFE and then start again at 1; those still in the table are
// passed over. 0xFFFF tries are enough to see each number once, so null means that all are taken.
HWND new_handle_locked()
{
  auto& windows = table();
  for (uint32_t tries = 0; tries < 0xFFFF; ++tries) {
    uint32_t local = windows.next_local;
    windows.next_local = windows.next_local >= 0xFFFE ? 1 : windows.next_local + 1;
    HWND candidate = port::make_handle(local);
    if (!windows.by_handle.contains(key(candidate)))
      return candidate;
  }
  return nullptr;
}

// A null `wanted` matches any value, while an empty string matches just an empty one. Case is
// ignored.
bool matches(const std::string& value, LPCSTR wanted) { return !wanted || strcasecmp(value.c_str(), wanted) == 0; }

bool class_matches(const std::shared_ptr<WindowClass>& window_class, LPCSTR wanted)
{
  if (!wanted)
    return true;
  // A value with nothing above its low 16 bits is an atom made by MAKEINTATOM and must not be read
  // as a string: 0x0000C012 is compared with the class's atom, a real address with its name.
  if ((reinterpret_cast<ULONG_PTR>(wanted) >> 16) == 0)
    return window_class->atom == ATOM(reinterpret_cast<ULONG_PTR>(wanted));
  return strcasecmp(window_class->name.c_str(), wanted) == 0;
}

// An owned popup counts as top-level, because creation sets its owner and leaves its parent null.
bool is_top_level(const Window& window) { return !window.message_only && !window.parent; }

// Copies as much of `text` as fits in `size` bytes with the closing zero, and reports the bytes
// copied without that zero. With no buffer or no room it writes nothing and reports 0.
void copy_text(const std::string& text, LPSTR out, int size, int* copied)
{
  *copied = 0;
  if (!out || size <= 0)
    return;
  size_t n = std::min(text.size(), size_t(size - 1));
  // Never cut a double-byte character in half.
  size_t i = 0;
  // Steps over whole characters, taking a byte from 0x81 to 0xFE as the first of two. For the
  // bytes 41 82 A0 and size 3, n is 2: the first step takes i to 1, the next would need 3, so just
  // 41 is copied.
  while (i < n) {
    size_t step = (BYTE(text[i]) >= 0x81 && BYTE(text[i]) <= 0xFE) ? 2 : 1;
    if (i + step > n)
      break;
    i += step;
  }
  memcpy(out, text.data(), i);
  out[i] = 0;
  *copied = int(i);
}

// A child without WS_EX_NOPARENTNOTIFY tells its parent that it was made or is going away.
void notify_parent(HWND hwnd, UINT event)
{
  HWND parent = nullptr;
  UINT_PTR id = 0;
  {
    // The parent and id are copied out under the lock, and the message is sent after it is
    // released, since the parent's procedure may call functions that take the same mutex.
    std::lock_guard lock(windows_mutex());
    auto window = find_locked(hwnd);
    if (!window || !window->parent || !(window->style & WS_CHILD) || (window->style & WS_POPUP) ||
        (window->ex_style & WS_EX_NOPARENTNOTIFY))
      return;
    parent = window->parent;
    id = window->id;
  }
  SendMessageA(parent, WM_PARENTNOTIFY, MAKEWPARAM(event, WORD(id)), reinterpret_cast<LPARAM>(hwnd));
}

// WS_EX_WINDOWEDGE follows the other styles: on for a modal frame, or for a dialog or sizing
// frame that has no static edge; off otherwise.
DWORD fixed_ex_style(DWORD style, DWORD ex_style)
{
  // WS_CAPTION contains WS_DLGFRAME, so a captioned window gets the edge. With WS_EX_STATICEDGE
  // added it loses it, unless WS_EX_DLGMODALFRAME is set too.
  if ((ex_style & WS_EX_DLGMODALFRAME) || (!(ex_style & WS_EX_STATICEDGE) && (style & (WS_DLGFRAME | WS_THICKFRAME))))
    return ex_style | WS_EX_WINDOWEDGE;
  return ex_style & ~DWORD(WS_EX_WINDOWEDGE);
}

// Destroys one window of the calling thread and everything that goes with it.
void destroy(const std::shared_ptr<Window>& window)
{
  std::vector<HWND> owned;
  {
    std::lock_guard lock(windows_mutex());
    // A handler of WM_DESTROY or WM_NCDESTROY may call DestroyWindow on the same window. The flag
    // makes that inner call return here, so the messages are not sent twice.
    if (window->destroying)
      return;
    window->destroying = true;
    // Handles are gathered first and destroyed after the lock is released, because the recursive
    // call takes the mutex again and erases from this very map.
    for (auto& [value, other] : table().by_handle)
      if (other->owner == window->handle && !other->destroying)
        owned.push_back(other->handle);
  }
  // Owned windows go before their owner gets WM_DESTROY. One that belongs to another thread is
  // left alive and loses its owner instead. Each handle is looked up afresh, as destroying an
  // earlier one may have removed it.
  for (HWND hwnd : owned) {
    auto other = find_window(hwnd);
    if (other && other->thread_id == window->thread_id)
      destroy(other);
    else if (other) {
      std::lock_guard lock(windows_mutex());
      other->owner = nullptr;
    }
  }
  screen_window_destroying(window->handle);
  purge_window(window->queue, window->handle);
  call_window(window, WM_DESTROY, 0, 0);
  std::vector<HWND> children;
  {
    // Read after WM_DESTROY, so that children its handler added or removed are accounted for. It
    // has to be a copy: each destroyed child erases itself from window->children.
    std::lock_guard lock(windows_mutex());
    children = window->children;
  }
  for (HWND hwnd : children)
    if (auto child = find_window(hwnd))
      destroy(child);
  // Sent once the children have been destroyed, while the handle can still be found in the table.
  call_window(window, WM_NCDESTROY, 0, 0);
  bool was_registered = false;
  {
    std::lock_guard lock(windows_mutex());
    // The record outlives this erase because the caller holds a shared pointer to it, so the steps
    // below can go on using its handle, queue and class.
    was_registered = is_top_level(*window);
    table().by_handle.erase(key(window->handle));
    if (window->parent)
      if (auto parent = find_locked(window->parent))
        std::erase(parent->children, window->handle);
  }
  // A second purge, for whatever the handlers of WM_DESTROY and WM_NCDESTROY or the children
  // queued for this window after the first one.
  purge_window(window->queue, window->handle);
  screen_window_gone(window);
  class_window_count_changed(window->window_class, -1);
  if (was_registered)
    port::registrations_changed();
}

}  // namespace

std::mutex& windows_mutex()
{
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

std::shared_ptr<Window> find_window_locked(HWND hwnd) { return find_locked(hwnd); }

size_t window_count()
{
  std::lock_guard lock(windows_mutex());
  return table().by_handle.size();
}

std::shared_ptr<Window> find_window(HWND hwnd)
{
  std::lock_guard lock(windows_mutex());
  return find_locked(hwnd);
}

LRESULT call_window(const std::shared_ptr<Window>& window, UINT msg, WPARAM wp, LPARAM lp)
{
  // The procedure is copied under the lock and called without it. A handler that replaces the
  // procedure through GWLP_WNDPROC thus affects the next message, not the one being handled.
  // Without a procedure the message goes to DefWindowProcA.
  WNDPROC proc;
  {
    std::lock_guard lock(windows_mutex());
    proc = window->proc;
  }
  return proc ? proc(window->handle, msg, wp, lp) : DefWindowProcA(window->handle, msg, wp, lp);
}

// Takes the thread's windows out of the table under one lock, then does the clean-up that
// destroy() does at its end, with no WM_DESTROY or WM_NCDESTROY. The vector `gone` keeps the
// records alive until then.
void forget_windows_of_thread(DWORD thread_id)
{
  bool registered = false;
  std::vector<std::shared_ptr<Window>> gone;
  {
    std::lock_guard lock(windows_mutex());
    for (auto it = table().by_handle.begin(); it != table().by_handle.end();) {
      if (it->second->thread_id == thread_id) {
        registered = registered || is_top_level(*it->second);
        gone.push_back(it->second);
        it = table().by_handle.erase(it);
      } else {
        ++it;
      }
    }
    // Runs after the whole sweep, so find_locked meets just parents of other threads; these must
    // not keep handles of vanished children.
    for (auto& window : gone)
      if (window->parent)
        if (auto parent = find_locked(window->parent))
          std::erase(parent->children, window->handle);
  }
  for (auto& window : gone) {
    screen_window_gone(window);
    class_window_count_changed(window->window_class, -1);
  }
  if (registered)
    port::registrations_changed();
}

std::vector<TopLevelEntry> top_level_windows()
{
  std::vector<std::pair<uint64_t, TopLevelEntry>> found;
  {
    std::lock_guard lock(windows_mutex());
    for (auto& [value, window] : table().by_handle)
      if (is_top_level(*window) && !window->destroying)
        found.push_back(
            {window->creation, {window->handle, window->thread_id, window->window_class->name, window->text}});
  }
  // The table is ordered by handle, which says nothing about age once handle numbers have been
  // used again.
  std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<TopLevelEntry> entries;
  for (auto& [order, entry] : found)
    entries.push_back(std::move(entry));
  return entries;
}

// Goes down level by level: children are appended to the list that is being walked, so they get
// their own turn later. The given handle comes first, even when no such window is found. No
// further window is expanded once the list holds 65536 entries.
std::vector<HWND> window_and_descendants(HWND hwnd)
{
  std::vector<HWND> found{hwnd};
  std::lock_guard lock(windows_mutex());
  for (size_t i = 0; i < found.size() && found.size() < 65536; ++i)
    if (auto window = find_locked(found[i]))
      found.insert(found.end(), window->children.begin(), window->children.end());
  return found;
}

}  // namespace plat::user

using namespace plat::user;
namespace port = plat::user::port;

namespace {

// Kept per thread and used up by the next window this thread creates that gets as far as the hook
// call.
thread_local plat::WindowCreationHook t_creation_hook;

}  // namespace

// Returns the hook that was set before, so that a caller can put it back.
plat::WindowCreationHook plat::set_window_creation_hook(WindowCreationHook hook)
{
  return std::exchange(t_creation_hook, hook);
}

// Builds the record, enters it in the table under one lock, then sends WM_NCCREATE and WM_CREATE
// on the calling thread. Each step that can run foreign code may end with the window gone, hence
// the repeated find_window checks. On failure it returns null and sets the last error.
HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam)
{
  auto window_class = find_class(lpClassName);
  if (!window_class) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  bool message_only = hWndParent == HWND_MESSAGE;
  // WS_POPUP wins over WS_CHILD: such a window is an owned top-level popup, free of its parent's
  // clip (a face picker that pops out of a pane).
  bool child = (dwStyle & (WS_CHILD | WS_POPUP)) == WS_CHILD && !message_only;
  if (child && !hWndParent) {
    SetLastError(ERROR_TLW_WITH_WSCHILD);
    return nullptr;
  }
  // Makes the thread's queue if it has none yet, so that the window has one from the start.
  std::shared_ptr<Queue> queue = current_queue();
  auto window = std::make_shared<Window>();
  window->thread_id = GetCurrentThreadId();
  window->queue = queue;
  window->window_class = window_class;
  window->proc = window_class->proc;
  // The window is shown once it exists (after WM_CREATE), as on Windows.
  bool visible = (dwStyle & WS_VISIBLE) != 0;
  window->style = dwStyle & ~DWORD(WS_VISIBLE);
  window->ex_style = fixed_ex_style(dwStyle, dwExStyle);
  window->message_only = message_only;
  window->instance = hInstance;
  window->x = X;
  window->y = Y;
  window->cx = nWidth;
  window->cy = nHeight;
  // The class's extra bytes start as zero. Their number is fixed here and bounds the offsets that
  // window_word accepts.
  window->extra.assign(size_t(window_class->window_extra), 0);
  // The hMenu argument has two meanings: the control id for a child, a menu handle for other
  // windows.
  if (child)
    window->id = reinterpret_cast<UINT_PTR>(hMenu);
  else
    window->menu = hMenu;
  {
    // Checking the parent, choosing the handle and linking both happen under one lock. The parent
    // therefore cannot leave the table in between, and the lookup that adds to its children needs
    // no null check.
    std::lock_guard lock(windows_mutex());
    if (hWndParent && !message_only) {
      auto parent = find_locked(hWndParent);
      if (!parent || parent->destroying) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      if (child) {
        window->parent = hWndParent;
      } else {
        // The owner of a popup is the top-level window above the given one.
        while (parent->parent)
          if (auto above = find_locked(parent->parent))
            parent = above;
          else
            break;
        window->owner = parent->handle;
      }
    }
    window->handle = new_handle_locked();
    if (!window->handle) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    // From here on other threads can find the window, although it has not had its first message.
    window->creation = table().next_creation++;
    table().by_handle.emplace(key(window->handle), window);
    if (window->parent)
      find_locked(window->parent)->children.push_back(window->handle);
    screen_window_created(window, X, Y, nWidth, nHeight);
  }
  // Counted after the lock is released and past the last return that skips destroy(), which takes
  // the count back.
  class_window_count_changed(window_class, 1);

  // The creation messages see the caller's own styles, WS_VISIBLE and an unadjusted dwExStyle
  // included, while the record holds the changed ones.
  CREATESTRUCTA cs{lpParam,       hInstance,    hMenu,       message_only ? nullptr : hWndParent,
                   nHeight,       nWidth,       Y,           X,
                   LONG(dwStyle), lpWindowName, lpClassName, dwExStyle};
  HWND hwnd = window->handle;
  // Taken before the call, so that windows the hook creates do not see it.
  plat::WindowCreationHook hook = std::exchange(t_creation_hook, {});
  if (hook.callback) {
    hook.callback(hwnd, hook.context);
    if (!find_window(hwnd)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  }
  // Overlapped and sizable windows are asked their limits first, and kept within them.
  if (!message_only && ((dwStyle & WS_THICKFRAME) || !(dwStyle & (WS_CHILD | WS_POPUP)))) {
    // The limited size replaces the requested one in `cs`, so that WM_NCCREATE and WM_CREATE
    // report the size the window really has.
    SIZE size = screen_window_limit_size(hwnd);
    cs.cx = size.cx;
    cs.cy = size.cy;
    if (!find_window(hwnd)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  }
  // Zero from WM_NCCREATE refuses the window, whereas WM_CREATE refuses with -1. In both cases the
  // window is destroyed, unless the handler has done so already, and the caller gets null.
  if (!call_window(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    if (find_window(hwnd))
      destroy(window);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  screen_window_calc_size(hwnd);
  if (call_window(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    if (find_window(hwnd))
      destroy(window);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!find_window(hwnd)) {
    // The window destroyed itself while it was being created.
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (!child && !message_only)
    port::registrations_changed();
  screen_window_ready(hwnd);
  // The parent learns of the child before it is shown. Its handler may destroy the child, so the
  // handle is checked both before showing and before it is returned.
  notify_parent(hwnd, WM_CREATE);
  if (visible && find_window(hwnd))
    screen_window_show_created(hwnd);
  if (!find_window(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return hwnd;
}

BOOL WINAPI DestroyWindow(HWND hWnd)
{
  auto window = find_window(hWnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // A window can be destroyed just by the thread that created it, since the closing messages run
  // on the calling thread.
  if (window->thread_id != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Only the window asked for tells its parent; its children go with it silently.
  notify_parent(hWnd, WM_DESTROY);
  // Looked up again because the parent's WM_PARENTNOTIFY handler may already have destroyed the
  // window. That still counts as success.
  if (auto still = find_window(hWnd))
    destroy(still);
  return TRUE;
}

BOOL WINAPI IsWindow(HWND hWnd)
{
  if (!hWnd)
    return FALSE;
  if (find_window(hWnd))
    return TRUE;
  return port::is_remote(hWnd) && port::remote_is_window(hWnd);
}

DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId)
{
  // Windows in the table are answered from the record, others through the port if the handle is a
  // remote one. The process id is left untouched when neither knows the handle.
  if (auto window = find_window(hWnd)) {
    if (lpdwProcessId)
      *lpdwProcessId = GetCurrentProcessId();
    return window->thread_id;
  }
  port::RemoteWindow info;
  if (port::is_remote(hWnd) && port::remote_window_info(hWnd, &info)) {
    if (lpdwProcessId)
      *lpdwProcessId = info.process_id;
    return info.thread_id;
  }
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return 0;
}

int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount)
{
  std::string name;
  if (auto window = find_window(hWnd)) {
    name = window->window_class->name;
  } else {
    port::RemoteWindow info;
    if (!port::is_remote(hWnd) || !port::remote_window_info(hWnd, &info)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    name = info.class_name;
  }
  int copied;
  copy_text(name, lpClassName, nMaxCount, &copied);
  return copied;
}

// Gives the parent of a child or the owner of a popup. Null for a window with neither leaves the
// last error alone, which sets it apart from an unknown handle.
HWND WINAPI GetParent(HWND hWnd)
{
  std::lock_guard lock(windows_mutex());
  auto window = find_locked(hWnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return window->parent ? window->parent : window->owner;
}

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
  switch (Msg) {
  case WM_NCCREATE: {
    auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    // A name with nothing above its low 16 bits is not a string address, so it is not stored.
    // Calling DefWindowProcA directly sets the title without showing the window's own procedure a
    // WM_SETTEXT.
    if (cs && cs->lpszName && (reinterpret_cast<ULONG_PTR>(cs->lpszName) >> 16) != 0)
      DefWindowProcA(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(cs->lpszName));
    return TRUE;
  }
  case WM_CLOSE:
    DestroyWindow(hWnd);
    return 0;
  case WM_SETTEXT: {
    bool registered = false;
    {
      std::lock_guard lock(windows_mutex());
      auto window = find_locked(hWnd);
      if (!window)
        return FALSE;
      window->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      // Titles are part of what FindWindow searches, so a new title of a top-level window is
      // announced, after the lock has been released.
      registered = is_top_level(*window) && !window->destroying;
    }
    if (registered)
      port::registrations_changed();
    return TRUE;
  }
  case WM_GETTEXT: {
    std::string text;
    {
      std::lock_guard lock(windows_mutex());
      auto window = find_locked(hWnd);
      if (!window)
        return 0;
      text = window->text;
    }
    int copied;
    // The limit keeps a huge wParam from turning negative as an int, which copy_text would take
    // for no room at all.
    copy_text(text, reinterpret_cast<LPSTR>(lParam), int(std::min<WPARAM>(wParam, INT32_MAX)), &copied);
    return copied;
  }
  case WM_GETTEXTLENGTH: {
    std::lock_guard lock(windows_mutex());
    auto window = find_locked(hWnd);
    // Counts bytes, without the closing zero, so a double-byte character counts as two.
    return window ? LRESULT(window->text.size()) : 0;
  }
  default: {
    bool handled = false;
    LRESULT result = screen_default(hWnd, Msg, wParam, lParam, &handled);
    return handled ? result : 0;
  }
  }
}

LRESULT WINAPI CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
  if (!lpPrevWndFunc)
    return 0;
  return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}

namespace {

// Reads a window field or extra bytes into *value and, when new_value is not null, stores the new
// one under the same lock, so no other change falls in between. `size` matters for the extra bytes
// alone; negative indexes name fields. Changes of style come through set_style instead, because
// they send messages.
bool window_word(HWND hWnd, int nIndex, size_t size, LONG_PTR* value, const LONG_PTR* new_value)
{
  std::lock_guard lock(windows_mutex());
  auto window = find_locked(hWnd);
  if (!window) {
    SetLastError(port::is_remote(hWnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  auto swap = [&](auto& field) {
    using Field = std::remove_reference_t<decltype(field)>;
    *value = LONG_PTR(field);
    if (new_value)
      field = Field(*new_value);
  };
  switch (nIndex) {
  case GWLP_WNDPROC: {
    *value = reinterpret_cast<LONG_PTR>(window->proc);
    if (new_value)
      window->proc = reinterpret_cast<WNDPROC>(*new_value);
    return true;
  }
  case GWLP_USERDATA:
    swap(window->user_data);
    return true;
  case GWL_STYLE:
    swap(window->style);
    return true;
  case GWL_EXSTYLE:
    swap(window->ex_style);
    return true;
  case GWLP_ID:
    swap(window->id);
    return true;
  case GWLP_HINSTANCE: {
    *value = reinterpret_cast<LONG_PTR>(window->instance);
    if (new_value)
      window->instance = reinterpret_cast<HINSTANCE>(*new_value);
    return true;
  }
  case GWLP_HWNDPARENT:
    *value = reinterpret_cast<LONG_PTR>(window->parent ? window->parent : window->owner);
    // This replaces the owner of a window that has no parent. A child keeps its parent, and the
    // call still reports it.
    if (new_value && !window->parent)
      window->owner = reinterpret_cast<HWND>(*new_value);
    return true;
  default:
    break;
  }
  // The whole value must fit: with 8 extra bytes, a LONG at offset 4 ends at 8 and passes, while
  // an 8-byte value there would end at 12 and gives ERROR_INVALID_INDEX. The test for negative
  // comes first, as the cast would make such an index huge.
  if (nIndex < 0 || size_t(nIndex) + size > window->extra.size()) {
    SetLastError(ERROR_INVALID_INDEX);
    return false;
  }
  BYTE* at = window->extra.data() + nIndex;
  if (size == sizeof(LONG_PTR)) {
    // Copied with memcpy because an offset need not be a multiple of the value's size.
    memcpy(value, at, size);
    if (new_value)
      memcpy(at, new_value, size);
  } else {
    LONG old;
    memcpy(&old, at, sizeof old);
    *value = old;
    if (new_value) {
      LONG v = LONG(*new_value);
      memcpy(at, &v, sizeof v);
    }
  }
  return true;
}

// SetWindowLong of GWL_STYLE or GWL_EXSTYLE: WM_STYLECHANGING may alter the new value, some
// bits stay as they are, and WM_STYLECHANGED reports what was stored.
bool set_style(HWND hWnd, int nIndex, LONG_PTR requested, LONG_PTR* old_value)
{
  STYLESTRUCT change{};
  {
    std::lock_guard lock(windows_mutex());
    auto window = find_locked(hWnd);
    if (!window) {
      SetLastError(port::is_remote(hWnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
    change.styleOld = nIndex == GWL_STYLE ? window->style : window->ex_style;
  }
  // `change` is shared with the handler of WM_STYLECHANGING, so styleNew is read back after the
  // send. No lock is held meanwhile, which is why the window is looked up again below.
  change.styleNew = DWORD(requested);
  SendMessageA(hWnd, WM_STYLECHANGING, WPARAM(nIndex), reinterpret_cast<LPARAM>(&change));
  {
    std::lock_guard lock(windows_mutex());
    auto window = find_locked(hWnd);
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
    DWORD& field = nIndex == GWL_STYLE ? window->style : window->ex_style;
    DWORD value = change.styleNew;
    if (nIndex == GWL_STYLE) {
      // A minimized window stays minimized until it is restored.
      value |= window->style & WS_MINIMIZE;
    } else {
      // Topmost changes only through SetWindowPos.
      value = (value & ~DWORD(WS_EX_TOPMOST)) | (window->ex_style & WS_EX_TOPMOST);
      // The edge bit is worked out anew from the current style, whatever the caller or the handler
      // asked for.
      value = fixed_ex_style(window->style, value);
    }
    *old_value = LONG_PTR(field);
    // Reports the value that was really replaced, which may differ from the first styleOld if the
    // style changed during WM_STYLECHANGING.
    change.styleOld = field;
    change.styleNew = value;
    field = value;
  }
  SendMessageA(hWnd, WM_STYLECHANGED, WPARAM(nIndex), reinterpret_cast<LPARAM>(&change));
  return true;
}

}  // namespace

LONG_PTR WINAPI GetWindowLongPtrA(HWND hWnd, int nIndex)
{
  LONG_PTR value = 0;
  return window_word(hWnd, nIndex, sizeof(LONG_PTR), &value, nullptr) ? value : 0;
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
  // The last error stays as it was on success, so a zero answer needs SetLastError(0) first.
  LONG_PTR value = 0;
  if (nIndex == GWL_STYLE || nIndex == GWL_EXSTYLE)
    return set_style(hWnd, nIndex, dwNewLong, &value) ? value : 0;
  return window_word(hWnd, nIndex, sizeof(LONG_PTR), &value, &dwNewLong) ? value : 0;
}

LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex)
{
  LONG_PTR value = 0;
  return window_word(hWnd, nIndex, sizeof(LONG), &value, nullptr) ? LONG(value) : 0;
}

LONG WINAPI SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong)
{
  LONG_PTR value = 0;
  // Widening keeps the sign, so -1 is stored as -1 in a field of pointer size.
  LONG_PTR wide = dwNewLong;
  if (nIndex == GWL_STYLE || nIndex == GWL_EXSTYLE)
    return set_style(hWnd, nIndex, wide, &value) ? LONG(value) : 0;
  return window_word(hWnd, nIndex, sizeof(LONG), &value, &wide) ? LONG(value) : 0;
}

BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString)
{
  // Text can be set on windows of this process alone; a handle of another process gives
  // ERROR_ACCESS_DENIED. A null string is sent as an empty one.
  if (!find_window(hWnd)) {
    SetLastError(port::is_remote(hWnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return SendMessageA(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : "")) ? TRUE : FALSE;
}

int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount)
{
  // Cleared first, so that the buffer holds an empty string if the window is unknown or its
  // procedure writes nothing.
  if (lpString && nMaxCount > 0)
    lpString[0] = 0;
  if (find_window(hWnd))
    return int(SendMessageA(hWnd, WM_GETTEXT, WPARAM(std::max(nMaxCount, 0)), reinterpret_cast<LPARAM>(lpString)));
  // For a window of another process no message is sent: the title comes from the port's record of
  // it.
  port::RemoteWindow info;
  if (!port::is_remote(hWnd) || !port::remote_window_info(hWnd, &info)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  int copied;
  copy_text(info.title, lpString, nMaxCount, &copied);
  return copied;
}

int WINAPI GetWindowTextLengthA(HWND hWnd)
{
  if (find_window(hWnd))
    return int(SendMessageA(hWnd, WM_GETTEXTLENGTH, 0, 0));
  port::RemoteWindow info;
  if (!port::is_remote(hWnd) || !port::remote_window_info(hWnd, &info)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return int(info.title.size());
}

// Searches one of three sets: the children of a given parent in z-order, the message-only windows,
// or the top-level windows of this process followed by those of others. `passed` turns true at
// hWndChildAfter, or is true from the start when that is null. It is updated after the test, so
// the search begins with the window behind the given one.
HWND WINAPI FindWindowExA(HWND hWndParent, HWND hWndChildAfter, LPCSTR lpszClass, LPCSTR lpszWindow)
{
  bool passed = hWndChildAfter == nullptr;
  if (hWndParent && hWndParent != HWND_MESSAGE) {
    std::vector<HWND> children;
    {
      std::lock_guard lock(windows_mutex());
      auto parent = find_locked(hWndParent);
      if (!parent) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      for (HWND hwnd : parent->children) {
        auto child = find_locked(hwnd);
        if (passed && child && class_matches(child->window_class, lpszClass) && matches(child->text, lpszWindow))
          return hwnd;
        passed = passed || hwnd == hWndChildAfter;
      }
    }
    SetLastError(ERROR_NOT_FOUND);
    return nullptr;
  }
  if (hWndParent == HWND_MESSAGE) {
    std::vector<std::pair<uint64_t, HWND>> found;
    {
      std::lock_guard lock(windows_mutex());
      for (auto& [value, window] : table().by_handle)
        if (window->message_only && !window->destroying && class_matches(window->window_class, lpszClass) &&
            matches(window->text, lpszWindow))
          found.push_back({window->creation, window->handle});
    }
    // Sorts by creation number, as the pairs hold it first; the table itself runs in handle order.
    std::sort(found.begin(), found.end());
    for (auto& [order, hwnd] : found) {
      if (passed)
        return hwnd;
      passed = hwnd == hWndChildAfter;
    }
    SetLastError(ERROR_NOT_FOUND);
    return nullptr;
  }
  for (auto& entry : top_level_windows()) {
    // The list is a snapshot taken under a lock that has since been released, so a window that has
    // gone in the meantime is passed over. The title compared is the one from the snapshot.
    auto window = find_window(entry.handle);
    if (passed && window && class_matches(window->window_class, lpszClass) && matches(entry.title, lpszWindow))
      return entry.handle;
    passed = passed || entry.handle == hWndChildAfter;
  }
  // Windows of other processes are matched by class name. An atom is no string to compare with, so
  // such a search ends with this process.
  bool by_atom = lpszClass && (reinterpret_cast<ULONG_PTR>(lpszClass) >> 16) == 0;
  if (!by_atom) {
    for (auto& remote : port::remote_top_level_windows()) {
      if (passed && matches(remote.class_name, lpszClass) && matches(remote.title, lpszWindow))
        return remote.handle;
      passed = passed || remote.handle == hWndChildAfter;
    }
  }
  SetLastError(ERROR_NOT_FOUND);
  return nullptr;
}

HWND WINAPI FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName)
{
  return FindWindowExA(nullptr, nullptr, lpClassName, lpWindowName);
}
