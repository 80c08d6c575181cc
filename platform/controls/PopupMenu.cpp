// TrackPopupMenu: each open menu level is a topmost popup window; the tracking loop holds the
// mouse capture, pumps the thread's queue (other windows keep getting their posts, timers and
// paints) and takes the mouse and key messages for the menu: moves highlight items and open
// sub-menus, a release over an item chooses it, a press outside or Esc dismisses.
#include <algorithm>
#include <vector>

#include "Controls.h"
#include "Menu.h"
#include "plat/controls.h"

namespace plat::controls {

namespace {

// Runs a modal popup menu on the calling thread. run() keeps a Tracking on its stack, publishes it
// through t_tracking and pumps messages until `done` is set, then returns `command`. Open levels
// form a stack: the front is the root menu, the back the deepest sub-menu, and menu_popup_proc
// finds the level to paint through an index stored in its window. Mouse messages go through hit()
// to hover() or choose(), while keys act on the back level. TrackPopupMenu turns the result into a
// return value or a posted WM_COMMAND.
constexpr int kCheckColumn = 20;
constexpr int kArrowColumn = 16;
constexpr int kSeparatorHeight = 8;

// `items` and `rects` run in parallel: measure() adds one rectangle per item, and the same index
// is used for both. `selected` is such an index, or -1 for no highlight.
struct Level {
  HMENU menu = nullptr;
  HWND window = nullptr;
  std::vector<MenuItem> items;
  std::vector<RECT> rects;  // client coordinates of the level's window
  int selected = -1;
};

struct Tracking {
  HWND owner = nullptr;
  UINT flags = 0;
  std::vector<Level> levels;
  bool done = false;
  // Zero means that nothing was chosen, so an item with id 0 looks the same to the caller as a
  // dismissed menu.
  UINT command = 0;
};

// Points at the local Tracking of run() and is non-null only while run() is active on this thread.
thread_local Tracking* t_tracking = nullptr;

HFONT menu_font() { return default_gui_font(); }

bool selectable(const MenuItem& item) { return !(item.flags & MF_SEPARATOR); }
bool enabled(const MenuItem& item) { return !(item.flags & (MF_GRAYED | MF_DISABLED)); }
bool notifies(const Tracking& t) { return !(t.flags & TPM_NONOTIFY) && t.owner; }

// Stacks the item rectangles from top to bottom and returns the client size they need. The common
// width is known only after the last item, so `right` stays 0 until the final loop fills it in.
SIZE measure(Tracking& t, Level& level)
{
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, menu_font());
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  int row = std::max<int>(tm.tmHeight + 6, GetSystemMetrics(SM_CYMENU));
  int width = 0, y = 0;
  level.rects.clear();
  for (const MenuItem& item : level.items) {
    int w = 0, h = row;
    // An owner-drawn separator skips this branch, because its owner decides the size.
    if (item.flags & MF_SEPARATOR && !(item.flags & MF_OWNERDRAW)) {
      h = kSeparatorHeight;
    } else if (item.flags & MF_OWNERDRAW) {
      MEASUREITEMSTRUCT mis{};
      mis.CtlType = ODT_MENU;
      mis.itemID = UINT(item.id);
      // The standard row height is filled in beforehand, so an owner that sets only the width
      // keeps it.
      mis.itemHeight = UINT(row);
      mis.itemData = item.item_data;
      if (t.owner)
        SendMessageA(t.owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
      w = int(mis.itemWidth);
      h = int(mis.itemHeight);
    } else {
      std::string label = item.text, accel;
      // A tab splits the label from its accelerator: "Copy\tCtrl+C" becomes "Copy" and "Ctrl+C".
      // The accelerator has to be taken before the label is cut.
      size_t tab = label.find('\t');
      if (tab != std::string::npos) {
        accel = label.substr(tab + 1);
        label.resize(tab);
      }
      RECT r = {0, 0, 0, 0};
      DrawText(dc, label.c_str(), int(label.size()), &r, DT_CALCRECT | DT_SINGLELINE);
      // A 50 pixel label needs 20 + 50 + 16 = 86; a 40 pixel accelerator adds 16 + 40, giving 142.
      w = kCheckColumn + (r.right - r.left) + kArrowColumn;
      if (!accel.empty()) {
        RECT a = {0, 0, 0, 0};
        DrawText(dc, accel.c_str(), int(accel.size()), &a, DT_CALCRECT | DT_SINGLELINE);
        w += 16 + (a.right - a.left);
      }
    }
    level.rects.push_back({0, y, 0, y + h});
    y += h;
    width = std::max(width, w);
  }
  for (RECT& r : level.rects)
    r.right = width;
  SelectObject(dc, old);
  DeleteDC(dc);
  return {width, y};
}

void draw_check(HDC dc, RECT cell, COLORREF colour)
{
  HPEN pen = CreatePen(0, 1, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  int x0 = cell.left + (cell.right - cell.left - 7) / 2;
  int y0 = cell.top + (cell.bottom - cell.top - 7) / 2;
  for (int i = 0; i < 7; ++i) {
    // The strokes start 2, 3, 4, 5, 4, 3 and 2 pixels below y0, which forms a V. LineTo leaves out
    // its end point, so each stroke is three pixels high.
    int y = y0 + (i < 3 ? 2 + i : 4 - (i - 2) + 2);
    MoveToEx(dc, x0 + i, y, nullptr);
    LineTo(dc, x0 + i, y + 3);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

void paint_level(Tracking& t, Level& level, HDC dc)
{
  RECT client;
  GetClientRect(level.window, &client);
  // The whole client area is filled here because menu_popup_proc suppresses the background erase.
  fill_rect(dc, client, GetSysColor(COLOR_MENU));
  HGDIOBJ old_font = SelectObject(dc, menu_font());
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < level.items.size(); ++i) {
    const MenuItem& item = level.items[i];
    RECT r = level.rects[i];
    bool selected = int(i) == level.selected;
    if (item.flags & MF_OWNERDRAW) {
      DRAWITEMSTRUCT dis{};
      dis.CtlType = ODT_MENU;
      dis.itemID = UINT(item.id);
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = (selected ? ODS_SELECTED : 0) | ((item.flags & MF_GRAYED) ? ODS_GRAYED : 0) |
                      ((item.flags & MF_DISABLED) ? ODS_DISABLED : 0) | ((item.flags & MF_CHECKED) ? ODS_CHECKED : 0) |
                      ((item.flags & MF_DEFAULT) ? ODS_DEFAULT : 0);
      // For menu items hwndItem carries the menu handle, not a window.
      dis.hwndItem = reinterpret_cast<HWND>(level.menu);
      dis.hDC = dc;
      dis.rcItem = r;
      dis.itemData = item.item_data;
      if (t.owner)
        SendMessageA(t.owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
      continue;
    }
    if (item.flags & MF_SEPARATOR) {
      RECT line = {r.left + 2, r.top + (r.bottom - r.top) / 2 - 1, r.right - 2, r.top + (r.bottom - r.top) / 2 + 1};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
      continue;
    }
    // The disabled state wins over the highlight, so a highlighted grey item gets the highlight
    // bar but keeps grey text.
    COLORREF text = GetSysColor(!enabled(item) ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    if (selected)
      fill_rect(dc, r, GetSysColor(COLOR_HIGHLIGHT));
    if (item.flags & MF_CHECKED)
      draw_check(dc, {r.left, r.top, r.left + kCheckColumn, r.bottom}, text);
    std::string label = item.text, accel;
    size_t tab = label.find('\t');
    if (tab != std::string::npos) {
      accel = label.substr(tab + 1);
      label.resize(tab);
    }
    SetTextColor(dc, text);
    // Label and accelerator share this rectangle, one aligned left and the other right; the gap
    // added in measure() keeps them apart.
    RECT tr = {r.left + kCheckColumn, r.top, r.right - kArrowColumn, r.bottom};
    DrawText(dc, label.c_str(), int(label.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (!accel.empty())
      DrawText(dc, accel.c_str(), int(accel.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    if (item.flags & MF_POPUP) {
      HPEN pen = CreatePen(0, 1, text);
      HGDIOBJ old = SelectObject(dc, pen);
      int cx = r.right - kArrowColumn / 2, cy = (r.top + r.bottom) / 2;
      // Strokes of 7, 5, 3 and 1 pixels form a triangle that points right.
      for (int k = 0; k < 4; ++k) {
        MoveToEx(dc, cx - 2 + k, cy - 3 + k, nullptr);
        LineTo(dc, cx - 2 + k, cy + 4 - k);
      }
      SelectObject(dc, old);
      DeleteObject(pen);
    }
  }
  SelectObject(dc, old_font);
}

bool open_level(Tracking& t, HMENU menu, POINT at, UINT align, const RECT* parent_item)
{
  // The owner is told before the items are read, so whatever it changes in the menu while handling
  // this message is picked up below.
  if (notifies(t))
    SendMessageA(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(t.levels.size(), FALSE));
  Level level;
  level.menu = menu;
  level.items = menu_items(menu);
  // A valid menu without items still opens, at the minimum size set below; an invalid handle fails
  // here.
  if (level.items.empty() && !IsMenu(menu))
    return false;
  SIZE size = measure(t, level);
  RECT window = {0, 0, std::max<int>(size.cx, 16), std::max<int>(size.cy, 4)};
  DWORD style = WS_POPUP | WS_BORDER;
  DWORD ex = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
  AdjustWindowRectEx(&window, style, FALSE, ex);
  int w = window.right - window.left, h = window.bottom - window.top;
  int x = at.x, y = at.y;
  if (align & TPM_CENTERALIGN)
    x -= w / 2;
  else if (align & TPM_RIGHTALIGN)
    x -= w;
  if (align & TPM_VCENTERALIGN)
    y -= h / 2;
  else if (align & TPM_BOTTOMALIGN)
    y -= h;
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // A root menu that overflows is pushed back to the edge, while a sub-menu flips to the left of
  // its parent item. With a 1920 pixel screen and a width of 200, a root at 1800 moves to 1720; a
  // sub-menu whose parent item starts at 1600 moves to 1400.
  if (x + w > sw)
    x = parent_item ? parent_item->left - w : sw - w;
  if (y + h > sh)
    y = sh - h;
  // Clamping to zero comes last, so a menu larger than the screen keeps its top left corner
  // visible.
  x = std::max(0, x);
  y = std::max(0, y);
  HWND owner_root = t.owner ? GetAncestor(t.owner, GA_ROOT) : nullptr;
  level.window = CreateWindowExA(ex, kMenuPopupClass, "", style, x, y, w, h, owner_root, nullptr, nullptr, nullptr);
  if (!level.window)
    return false;
  // The level must be on the stack, with its index stored in the window, before UpdateWindow: the
  // paint handler looks the level up there. push_back may relocate the levels, so a Level
  // reference taken earlier must not be used afterwards.
  t.levels.push_back(std::move(level));
  SetWindowLongPtrA(t.levels.back().window, 0, LONG_PTR(t.levels.size()));
  ShowWindow(t.levels.back().window, SW_SHOWNA);
  UpdateWindow(t.levels.back().window);
  return true;
}

void close_levels_above(Tracking& t, size_t keep)
{
  // Goes from the deepest level upwards; a `keep` of 0 closes the root as well.
  while (t.levels.size() > keep) {
    DestroyWindow(t.levels.back().window);
    t.levels.pop_back();
  }
}

void select(Tracking& t, size_t level_index, int item)
{
  Level& level = t.levels[level_index];
  // Repeated mouse moves over one item stop here, without another repaint or notification.
  if (level.selected == item)
    return;
  level.selected = item;
  // Menus follow the pointer at once, as the real ones do.
  InvalidateRect(level.window, nullptr, FALSE);
  UpdateWindow(level.window);
  if (notifies(t) && item >= 0) {
    const MenuItem& mi = level.items[size_t(item)];
    UINT flags = (mi.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_OWNERDRAW | MF_SEPARATOR)) |
                 MF_HILITE | MF_MOUSESELECT;
    // A sub-menu item is reported by its position, another item by its id: a sub-menu at index 2
    // gives 2, a command with id 105 gives 105.
    UINT key = (mi.flags & MF_POPUP) ? UINT(item) : UINT(mi.id);
    WORD low = WORD(key), high = WORD(flags);
    SendMessageA(t.owner, WM_MENUSELECT, MAKEWPARAM(low, high), reinterpret_cast<LPARAM>(level.menu));
  }
}

// Highlights `item` of a level and opens or closes sub-menus to match.
void hover(Tracking& t, size_t level_index, int item)
{
  close_levels_above(t, level_index + 1);
  select(t, level_index, item);
  if (item < 0)
    return;
  const MenuItem& mi = t.levels[level_index].items[size_t(item)];
  if ((mi.flags & MF_POPUP) && enabled(mi)) {
    // A copy in screen coordinates; mapping two points converts the whole rectangle. open_level
    // needs it for the starting point and for the flip to the left side.
    RECT r = t.levels[level_index].rects[size_t(item)];
    MapWindowPoints(t.levels[level_index].window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    open_level(t, mi.popup, {r.right, r.top}, 0, &r);
  }
}

void choose(Tracking& t, size_t level_index, int item)
{
  if (item < 0)
    return;
  const MenuItem& mi = t.levels[level_index].items[size_t(item)];
  // Separators and disabled items are ignored and the menu stays open.
  if (!selectable(mi) || !enabled(mi))
    return;
  if (mi.flags & MF_POPUP) {
    hover(t, level_index, item);
    return;
  }
  t.command = UINT(mi.id);
  t.done = true;
}

// The level and item under a screen point; false when it is outside every level.
bool hit(Tracking& t, POINT screen, size_t* level_index, int* item)
{
  // Searches from the deepest level, since a sub-menu may overlap its parent and lies on top of
  // it.
  for (size_t l = t.levels.size(); l-- > 0;) {
    RECT wr;
    GetWindowRect(t.levels[l].window, &wr);
    if (!PtInRect(&wr, screen))
      continue;
    POINT pt = screen;
    ScreenToClient(t.levels[l].window, &pt);
    *level_index = l;
    *item = -1;
    // Over a border or a separator the item stays -1, but the point still counts as inside the
    // menu.
    for (size_t i = 0; i < t.levels[l].rects.size(); ++i)
      if (PtInRect(&t.levels[l].rects[i], pt) && selectable(t.levels[l].items[i]))
        *item = int(i);
    return true;
  }
  return false;
}

void step(Tracking& t, int delta)
{
  Level& level = t.levels.back();
  int n = int(level.items.size());
  if (n == 0)
    return;
  int i = level.selected;
  // At most n tries, so a menu made only of separators ends the loop without a selection.
  for (int k = 0; k < n; ++k) {
    // The double modulo wraps both ways: with n = 5, stepping -1 from 0 gives (-1 + 5) % 5 = 4.
    // With no selection, the walk starts at the first or last item.
    i = i < 0 ? (delta > 0 ? 0 : n - 1) : ((i + delta) % n + n) % n;
    if (selectable(level.items[size_t(i)])) {
      select(t, t.levels.size() - 1, i);
      return;
    }
  }
}

void key(Tracking& t, WPARAM vk)
{
  Level& level = t.levels.back();
  switch (vk) {
  case VK_DOWN:
    step(t, 1);
    break;
  case VK_UP:
    step(t, -1);
    break;
  case VK_RIGHT:
    if (level.selected >= 0 && (level.items[size_t(level.selected)].flags & MF_POPUP)) {
      // hover() may grow t.levels, so `level` is not used after it. step() then works on the new
      // back level and highlights its first selectable item.
      hover(t, t.levels.size() - 1, level.selected);
      if (t.levels.size() > 1)
        step(t, 1);
    }
    break;
  case VK_LEFT:
    if (t.levels.size() > 1)
      close_levels_above(t, t.levels.size() - 1);
    break;
  case VK_RETURN:
    choose(t, t.levels.size() - 1, level.selected);
    break;
  case VK_ESCAPE:
    // Esc closes one sub-menu at a time and ends tracking only at the root.
    if (t.levels.size() > 1)
      close_levels_above(t, t.levels.size() - 1);
    else
      t.done = true;
    break;
  default:
    break;
  }
}

bool is_mouse(UINT msg)
{
  return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK);
}

UINT run(HMENU menu, UINT flags, int x, int y, HWND owner)
{
  plat::register_control_classes();
  if (!IsMenu(menu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return 0;
  }
  // Reached when a handler run by the loop or by a sent message tries to open a second menu on
  // this thread.
  if (t_tracking) {
    // One menu at a time per thread.
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Tracking t;
  t.owner = owner;
  t.flags = flags;
  // Must be set before open_level, which paints the root window at once through this pointer.
  t_tracking = &t;
  if (!open_level(t, menu, {x, y}, flags, nullptr)) {
    t_tracking = nullptr;
    return 0;
  }
  HWND capture_window = t.levels.front().window;
  // The root window holds the capture for all levels; hit() compares screen coordinates, so it
  // does not matter which window received the message.
  SetCapture(capture_window);
  bool button_seen_down = false;
  while (!t.done) {
    MSG msg;
    BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      // Posting WM_QUIT again with its exit code lets the caller's own message loop end too.
      PostQuitMessage(int(msg.wParam));
      break;
    }
    if (got == -1)
      break;
    if (is_mouse(msg.message)) {
      POINT pt = {GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
      // Client messages carry coordinates relative to msg.hwnd, while non-client messages are
      // already in screen coordinates.
      if (msg.message < WM_NCMOUSEMOVE || msg.message > WM_NCMBUTTONDBLCLK)
        ClientToScreen(msg.hwnd, &pt);
      size_t level = 0;
      int item = -1;
      bool inside = hit(t, pt, &level, &item);
      switch (msg.message) {
      case WM_MOUSEMOVE:
      case WM_NCMOUSEMOVE:
        // Moving over a separator or border of an upper level leaves its sub-menus open; in the
        // deepest level it clears the highlight.
        if (inside && (item >= 0 || level + 1 == t.levels.size()))
          hover(t, level, item);
        break;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
      case WM_NCLBUTTONDOWN:
      case WM_NCRBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDBLCLK:
        if (!inside)
          t.done = true;  // a press outside dismisses the menu and is eaten
        else {
          button_seen_down = true;
          if (item >= 0)
            hover(t, level, item);
        }
        break;
      case WM_LBUTTONUP:
      case WM_NCLBUTTONUP:
        if (inside)
          choose(t, level, item);
        break;
      case WM_RBUTTONUP:
      case WM_NCRBUTTONUP:
        // Without TPM_RIGHTBUTTON a right release counts only after a press inside the menu, so
        // the release of the click that opened the menu chooses nothing.
        if (inside && ((flags & TPM_RIGHTBUTTON) || button_seen_down))
          choose(t, level, item);
        break;
      default:
        break;
      }
      // Mouse messages are not dispatched, so windows under the pointer do not react while the
      // menu is up.
      continue;
    }
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
      key(t, msg.wParam);
      continue;
    }
    // Swallows key releases and characters, so that keys meant for the menu do not type into the
    // focused window.
    if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP || msg.message == WM_CHAR || msg.message == WM_SYSCHAR)
      continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    if (!t.done && GetCapture() != capture_window) {
      // Someone took the capture (a window of this thread started its own tracking): dismiss.
      t.done = true;
      t.command = 0;
    }
  }
  if (GetCapture() == capture_window)
    ReleaseCapture();
  close_levels_above(t, 0);
  // A flags word of 0xFFFF with a null menu tells the owner that the menu has closed.
  if (notifies(t))
    SendMessageA(t.owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  // Cleared after the last message to the owner, so a handler cannot start another menu before
  // this one is finished, and before the local Tracking goes out of scope.
  t_tracking = nullptr;
  return t.command;
}

}  // namespace

LRESULT CALLBACK menu_popup_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  switch (msg) {
  case WM_MOUSEACTIVATE:
    return MA_NOACTIVATE;
  case WM_ERASEBKGND:
    return 1;
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    size_t index = size_t(GetWindowLongPtrA(hwnd, 0));
    // The index is 1-based, so 0 marks a window not yet on the stack. Comparing the handle as well
    // keeps a window from painting another level.
    if (dc && t_tracking && index >= 1 && index <= t_tracking->levels.size() &&
        t_tracking->levels[index - 1].window == hwnd)
      paint_level(*t_tracking, t_tracking->levels[index - 1], dc);
    EndPaint(hwnd, &ps);
    return 0;
  }
  case WM_CANCELMODE:
    if (t_tracking)
      t_tracking->done = true;
    return 0;
  default:
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

}  // namespace plat::controls

using namespace plat::controls;

BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int /*nReserved*/, HWND hWnd, const RECT*)
{
  if (hWnd && !IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  UINT command = run(hMenu, uFlags, x, y, hWnd);
  // With TPM_RETURNCMD the chosen id is the result and nothing is posted. Otherwise WM_COMMAND is
  // posted and so handled after this call returns; the result then reports only that the menu
  // handle is still valid, even after a dismissal.
  if (uFlags & TPM_RETURNCMD)
    return BOOL(command);
  if (command && hWnd)
    PostMessageA(hWnd, WM_COMMAND, MAKEWPARAM(command, 0), 0);
  return IsMenu(hMenu);
}

BOOL WINAPI TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS)
{
  return TrackPopupMenu(hMenu, uFlags, x, y, 0, hwnd, nullptr);
}

BOOL WINAPI EndMenu()
{
  if (!t_tracking)
    return FALSE;
  t_tracking->done = true;
  t_tracking->command = 0;
  // The loop may be blocked in GetMessage, and this empty message wakes it to test `done`. No
  // level exists yet while the owner handles WM_INITMENUPOPUP for the root.
  if (!t_tracking->levels.empty())
    PostMessageA(t_tracking->levels.front().window, WM_NULL, 0, 0);
  return TRUE;
}

HWND plat::tracked_popup_menu_window()
{
  return t_tracking && !t_tracking->levels.empty() ? t_tracking->levels.front().window : nullptr;
}
