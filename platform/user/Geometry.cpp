// Geometry of the window layer: rectangles, the window tree and z-order, positions and sizes,
// showing, enabling and window regions.
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include "Screen.h"
#include "plat/gdi_surface.h"
#include "win/kernel.h"

namespace plat::user {

namespace {

// Widths and heights are clamped to 0..16384 by set_created_rect_locked and SetWindowPos, so a
// request for 20000 becomes 16384 and a negative one becomes 0.
constexpr int kMaxExtent = 16384;

// Hands out the live list, front entry uppermost, so callers reorder it in place. The caller holds
// windows_mutex, and the reference is good only as long as the parent object stays alive. If the
// parent handle can no longer be found, the top-level list is returned instead.
std::vector<HWND>& siblings_locked(const Window& window)
{
  if (window.parent)
    if (auto parent = find_window_locked(window.parent))
      return parent->children;
  return top_level_z_order_locked();
}

// Tells the two bands of the top-level order apart; place_in_z_order_locked keeps windows with
// this bit in front of those without it.
bool is_topmost(const Window& window) { return (window.ex_style & WS_EX_TOPMOST) != 0; }

// Puts a window at its place in its siblings' z-order: after `after` (HWND_TOP/HWND_BOTTOM).
void place_in_z_order_locked(Window& window, HWND after)
{
  auto& list = siblings_locked(window);
  // The window leaves the list before any index is computed, so the insert below cannot duplicate
  // it and the index fits the shortened list. Moving A after B in [A, B, C]: the list becomes [B,
  // C], B is at 0, so A goes in at 1 and gives [B, A, C].
  std::erase(list, window.handle);
  size_t at = 0;
  bool top_level = !window.parent;
  // Sending a top-level window to the bottom also takes away its topmost bit. Were the bit kept,
  // the clamp below would pull the window back up to the end of the topmost band.
  if (after == HWND_BOTTOM) {
    at = list.size();
    if (top_level && is_topmost(window))
      window.ex_style &= ~DWORD(WS_EX_TOPMOST);
  } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    at = 0;
  } else {
    // An `after` that is not among the siblings, because it is gone or has another parent, puts
    // the window at the front.
    auto it = std::find(list.begin(), list.end(), after);
    at = it == list.end() ? 0 : size_t(it - list.begin()) + 1;
  }
  if (top_level) {
    // Topmost windows stay above the others.
    size_t first_plain = 0;
    // Counts the unbroken run of topmost windows at the front of the list; the count is the index
    // where plain windows begin. A handle that no longer resolves ends the run.
    while (first_plain < list.size()) {
      auto other = find_window_locked(list[first_plain]);
      if (!other || !is_topmost(*other))
        break;
      ++first_plain;
    }
    // With [T1, T2, P1], where T1 and T2 are topmost, a plain window asking for index 0 is moved
    // to max(0, 2) = 2 and lands between T2 and P1. A topmost window asking for index 3 is moved
    // to min(3, 2) = 2.
    if (is_topmost(window))
      at = std::min(at, first_plain);
    else
      at = std::max(at, first_plain);
  }
  list.insert(list.begin() + ptrdiff_t(std::min(at, list.size())), window.handle);
  if (top_level && after != HWND_BOTTOM) {
    // Owned windows stay above their owner.
    std::vector<HWND> owned;
    // The owned handles are copied out first because the recursive call below erases from and
    // inserts into this same list, which would invalidate a running iteration. The recursion
    // carries along windows owned by the owned ones.
    for (HWND hwnd : list)
      if (auto other = find_window_locked(hwnd); other && other->owner == window.handle)
        owned.push_back(hwnd);
    for (HWND hwnd : owned)
      if (auto other = find_window_locked(hwnd))
        place_in_z_order_locked(*other, HWND_TOP);
  }
}

// A child's window_rect is relative to the client origin of its parent, while a top-level one is
// already in screen coordinates, so only a child needs the parent's origin added.
RECT screen_window_rect_locked(const Window& window)
{
  RECT r = window.window_rect;
  if (window.parent)
    if (auto parent = find_window_locked(window.parent)) {
      POINT origin = client_on_screen_locked(*parent);
      OffsetRect(&r, origin.x, origin.y);
    }
  return r;
}

bool point_in_window_locked(const Window& window, POINT screen)
{
  RECT r = screen_window_rect_locked(window);
  if (!PtInRect(&r, screen))
    return false;
  // Regions are measured from the window's own top-left corner, not from the client area. For a
  // window at (100, 50), the screen point (110, 70) is tested as (10, 20). Without a region the
  // rectangle alone decides.
  return !window.region || PtInRegion(window.region, screen.x - r.left, screen.y - r.top);
}

// What SetWindowPos changed, for the messages that follow.
struct PosChange {
  bool moved = false;
  bool sized = false;
  // This and `hidden` compare is_visible_locked before and after the change, so a child under a
  // hidden ancestor sets neither when its own WS_VISIBLE bit flips.
  bool shown = false;
  bool hidden = false;
  bool top_level = false;
  bool first_size = false;  // the overlapped window's WM_SIZE and WM_MOVE, due since its creation
};

// A new window's rectangles for a position and size asked for, its client area within its
// default frame until WM_NCCALCSIZE says otherwise.
void set_created_rect_locked(Window& window, int x, int y, int cx, int cy)
{
  // Clamping first keeps the rectangle from being inverted: right and bottom are built from the
  // clamped size and cannot fall below left and top.
  cx = std::clamp(cx, 0, kMaxExtent);
  cy = std::clamp(cy, 0, kMaxExtent);
  window.window_rect = {x, y, x + cx, y + cy};
  window.client_rect =
      nonclient_parts(window.style, window.ex_style, window.parent != nullptr, window.window_rect).client;
}

// The limits DefWindowProc starts from, as the window answers them.
MINMAXINFO min_max_info(HWND hwnd)
{
  // Call this without windows_mutex: it sends a message, and the handler may call functions that
  // take the lock.
  MINMAXINFO info{};
  RECT area;
  // GetAncestor reports the desktop as the parent of a top-level window, so the desktop must be
  // told apart from a real parent. A child's limits start from its parent's client area, whose
  // origin is (0, 0), and a top-level window's from the work area.
  HWND parent = GetAncestor(hwnd, GA_PARENT);
  if (parent && parent != GetDesktopWindow()) {
    GetClientRect(parent, &area);
  } else {
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  }
  info.ptMaxSize = {area.right - area.left, area.bottom - area.top};
  info.ptMaxPosition = {area.left, area.top};
  info.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  info.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  // The handler edits `info` in place. SendMessageA returns after the handler is done, so a
  // pointer to this local is valid for the whole call and the struct then holds the window's own
  // answer.
  SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  return info;
}

}  // namespace

// The caller holds windows_mutex for as long as it uses the reference. Index 0 is the frontmost
// window, which is why the hit test and the enumerations walk from the start.
std::vector<HWND>& top_level_z_order_locked()
{
  static std::vector<HWND>* list = new std::vector<HWND>;  // never destroyed
  return *list;
}

// Follows parent links and returns the last window reached, so a missing parent makes its child
// count as the root, and null in gives null out. The step cap ends the walk even if the links
// formed a loop.
std::shared_ptr<Window> top_level_of_locked(const std::shared_ptr<Window>& window)
{
  auto at = window;
  for (int depth = 0; at && at->parent && depth < 1000; ++depth) {
    auto parent = find_window_locked(at->parent);
    if (!parent)
      break;
    at = parent;
  }
  return at;
}

// True if the window and each ancestor have WS_VISIBLE and none is minimized. A message-only root,
// a lost parent or an exhausted step count all give false. IsWindowVisible differs in that it
// ignores the minimized state.
bool is_visible_locked(const Window& window)
{
  const Window* at = &window;
  for (int depth = 0; depth < 1000; ++depth) {
    if (!(at->style & WS_VISIBLE) || (at->style & WS_MINIMIZE))
      return false;
    if (!at->parent)
      return !at->message_only;
    auto parent = find_window_locked(at->parent);
    if (!parent)
      return false;
    // The raw pointer outlives the local shared_ptr, so the parent has to be kept alive by the
    // window table, which is why the lock must be held throughout.
    at = parent.get();
  }
  return false;
}

// Looks at the window's own bit alone; a disabled ancestor does not count here.
bool is_enabled_locked(const Window& window) { return !(window.style & WS_DISABLED); }

// Works in mutual recursion with window_in_buffer_locked to find where a client area lies in the
// back buffer of its top-level window. Both rectangles use the same coordinates, so their
// difference is the frame's thickness at the left and top. A top-level window at x 100 with its
// client area at 104 gives 4.
POINT client_in_buffer_locked(const Window& window)
{
  POINT p = window_in_buffer_locked(window);
  p.x += window.client_rect.left - window.window_rect.left;
  p.y += window.client_rect.top - window.window_rect.top;
  return p;
}

// A top-level window starts at the buffer's origin. A child adds its own offset to the parent's
// client origin: with that origin at 4 and the child's window_rect.left at 10, the child begins at
// x 14.
POINT window_in_buffer_locked(const Window& window)
{
  if (!window.parent)
    return {0, 0};
  auto parent = find_window_locked(window.parent);
  if (!parent)
    return {0, 0};
  POINT p = client_in_buffer_locked(*parent);
  return {p.x + window.window_rect.left, p.y + window.window_rect.top};
}

// Climbs to the root, adding up client origins. A child client area at 12 inside a parent whose
// client area is at screen x 104 yields 116.
POINT client_on_screen_locked(const Window& window)
{
  POINT p{window.client_rect.left, window.client_rect.top};
  if (window.parent)
    if (auto parent = find_window_locked(window.parent)) {
      POINT origin = client_on_screen_locked(*parent);
      p.x += origin.x;
      p.y += origin.y;
    }
  return p;
}

// The list runs from front to back, so the first window that passes is the one seen at the point.
// Windows under destruction, hidden or minimized ones and those with WS_EX_TRANSPARENT let the
// search go on to what lies behind them.
HWND top_level_at_locked(POINT screen)
{
  for (HWND hwnd : top_level_z_order_locked()) {
    auto window = find_window_locked(hwnd);
    if (window && !window->destroying && is_visible_locked(*window) && !(window->ex_style & WS_EX_TRANSPARENT) &&
        point_in_window_locked(*window, screen))
      return hwnd;
  }
  return nullptr;
}

// Descends one level per round from `top` to the innermost window under the point. Null comes back
// only if `top` itself is unknown; otherwise the answer is at least `top`.
HWND deepest_child_at_locked(HWND top, POINT screen)
{
  auto at = find_window_locked(top);
  if (!at)
    return nullptr;
  for (int depth = 0; depth < 1000; ++depth) {
    std::shared_ptr<Window> next;
    POINT client = client_on_screen_locked(*at);
    RECT client_area{client.x, client.y, client.x + (at->client_rect.right - at->client_rect.left),
                     client.y + (at->client_rect.bottom - at->client_rect.top)};
    // A point on the frame stops the descent, so a child that reaches beyond its parent's client
    // area is not hit there.
    if (!PtInRect(&client_area, screen))
      break;
    for (HWND hwnd : at->children) {
      auto child = find_window_locked(hwnd);
      // Checking the child's own WS_VISIBLE bit is enough for a `top` found by
      // top_level_at_locked, because the levels above have then already passed.
      if (child && !child->destroying && (child->style & WS_VISIBLE) && !(child->ex_style & WS_EX_TRANSPARENT) &&
          point_in_window_locked(*child, screen)) {
        next = child;
        break;
      }
    }
    // A disabled child does not take the point; its parent is returned. A disabled button in a
    // dialog therefore yields the dialog, and nothing inside the button is searched.
    if (!next || !is_enabled_locked(*next))
      break;
    at = next;
  }
  return at->handle;
}

// Copies what the display needs into `state` under the lock and passes it on after the lock is
// released. Children and message-only windows return early, since the display is told about
// top-level windows only.
void update_display_window(HWND hwnd)
{
  display::WindowState state;
  {
    std::lock_guard lock(windows_mutex());
    auto window = find_window_locked(hwnd);
    if (!window || window->parent || window->message_only)
      return;
    state.rect = window->window_rect;
    state.visible = is_visible_locked(*window) && !window->destroying;
    state.topmost = is_topmost(*window);
    state.tool_window = (window->ex_style & WS_EX_TOOLWINDOW) != 0;
    bool layered = (window->ex_style & WS_EX_LAYERED) != 0;
    // Without both WS_EX_LAYERED and LWA_ALPHA the stored alpha is ignored and the window is fully
    // opaque at 255.
    state.alpha = layered && (window->layered_flags & LWA_ALPHA) ? window->alpha : 255;
    state.has_key = layered && (window->layered_flags & LWA_COLORKEY);
    state.key = window->key;
    state.title = window->text;
    state.active = active_window_locked() == hwnd;
    if (window->region) {
      // Set even if the region turns out to be empty, so a window shaped to nothing differs from a
      // window without a region: the one has a shape with no rectangles, the other no shape.
      state.has_shape = true;
      // The first call asks for the byte count and the second fills the buffer. The rectangles are
      // used only if the second call reports that same size.
      DWORD size = GetRegionData(window->region, 0, nullptr);
      std::vector<BYTE> data(size);
      if (size && GetRegionData(window->region, size, reinterpret_cast<RGNDATA*>(data.data())) == size) {
        RGNDATAHEADER header;
        memcpy(&header, data.data(), sizeof header);
        for (DWORD i = 0; i < header.nCount; ++i) {
          RECT r;
          // The rectangles follow the header back to back. With a 32-byte header and 16-byte
          // rectangles, number 1 starts at byte 48. Copying them out avoids reading typed objects
          // through a byte buffer.
          memcpy(&r, data.data() + sizeof(RGNDATAHEADER) + i * sizeof(RECT), sizeof r);
          state.shape.push_back(r);
        }
      }
    }
  }
  display::current().update_window(hwnd, state);
}

void screen_window_created(const std::shared_ptr<Window>& window, int x, int y, int cx, int cy)
{
  // Called with windows_mutex held, right after the window joined the table.
  bool top_level = !window->parent && !window->message_only;
  if (top_level) {
    SIZE screen = display::current().screen_size();
    // CW_USEDEFAULT in x replaces y as well, and in cx replaces cy as well. On a 1920 by 1080
    // screen the defaults are position (240, 135) and size 1440 by 810.
    if (x == CW_USEDEFAULT) {
      x = screen.cx / 8;
      y = screen.cy / 8;
    }
    if (cx == CW_USEDEFAULT) {
      cx = screen.cx * 3 / 4;
      cy = screen.cy * 3 / 4;
    }
  } else {
    // For a child or message-only window the default marker turns into 0; left alone, it would be
    // taken for a huge negative coordinate.
    if (x == CW_USEDEFAULT)
      x = y = 0;
    if (cx == CW_USEDEFAULT)
      cx = cy = 0;
  }
  set_created_rect_locked(*window, x, y, cx, cy);
  // A window made with a bar starts with the default range of a window bar.
  for (int bar : {SB_HORZ, SB_VERT})
    window->scroll[bar].max = (window->style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) ? 100 : 0;
  // The rectangle must be set by now, since resize_back_buffer_locked is given no size of its own.
  // Message-only windows stay out of the z-order, so enumeration and hit testing do not meet them.
  if (top_level) {
    place_in_z_order_locked(*window, HWND_TOP);
    resize_back_buffer_locked(*window);
  }
}

SIZE screen_window_limit_size(HWND hwnd)
{
  // The limits are asked for before locking because that sends a message. The window is looked up
  // again afterwards, as its handler may have destroyed it; {0, 0} reports that case.
  MINMAXINFO info = min_max_info(hwnd);
  std::lock_guard lock(windows_mutex());
  auto window = find_window_locked(hwnd);
  if (!window)
    return {0, 0};
  RECT r = window->window_rect;
  // The minimum is applied last and so wins over a smaller maximum: a width of 50 with maximum 100
  // and minimum 112 becomes 112.
  int cx = std::max(std::min(int(r.right - r.left), int(info.ptMaxTrackSize.x)), int(info.ptMinTrackSize.x));
  int cy = std::max(std::min(int(r.bottom - r.top), int(info.ptMaxTrackSize.y)), int(info.ptMinTrackSize.y));
  // Keeps the top-left corner and rebuilds the client area from the default frame. The returned
  // size is read back from the window, so it includes the clamp to kMaxExtent.
  set_created_rect_locked(*window, r.left, r.top, cx, cy);
  if (!window->parent)
    resize_back_buffer_locked(*window);
  return {window->window_rect.right - r.left, window->window_rect.bottom - r.top};
}

// Replaces the provisional client area with the one the window procedure computes. In the FALSE
// form of WM_NCCALCSIZE the message carries a single RECT, which goes in as the window rectangle
// and comes back as the client rectangle.
void screen_window_calc_size(HWND hwnd)
{
  auto window = find_window(hwnd);
  if (!window || window->message_only)
    return;
  RECT rect;
  {
    std::lock_guard lock(windows_mutex());
    rect = window->window_rect;
  }
  SendMessageA(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rect));
  std::lock_guard lock(windows_mutex());
  // A frame thicker than the window would invert the rectangle; it is collapsed to zero width or
  // height instead, so sizes taken from client_rect are not negative.
  if (rect.right < rect.left)
    rect.right = rect.left;
  if (rect.bottom < rect.top)
    rect.bottom = rect.top;
  window->client_rect = rect;
}

void screen_window_ready(HWND hwnd)
{
  auto window = find_window(hwnd);
  if (!window || window->message_only)
    return;
  POINT origin;
  SIZE size;
  {
    std::lock_guard lock(windows_mutex());
    const RECT& rect = window->client_rect;
    origin = {rect.left, rect.top};
    size = {rect.right - rect.left, rect.bottom - rect.top};
  }
  bool overlapped;
  {
    std::lock_guard lock(windows_mutex());
    overlapped = !(window->style & (WS_CHILD | WS_POPUP));
    // An overlapped window gets no WM_SIZE or WM_MOVE here. The flag stays set until SetWindowPos
    // first shows, moves or resizes the window, which turns it into PosChange::first_size.
    window->need_size = overlapped;
  }
  if (!overlapped) {
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(size.cx, size.cy));
    SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  }
  if (!window->parent)
    update_display_window(hwnd);
}

void screen_window_show_created(HWND hwnd)
{
  DWORD style = DWORD(GetWindowLongA(hwnd, GWL_STYLE));
  // WS_MAXIMIZE is tested first and so wins if both state bits are set.
  ShowWindow(hwnd, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW);
}

// Detaches the GDI handles under the lock and deletes them after it. The fields are nulled in the
// same locked step, so code that takes the lock later cannot pick up a handle that is about to be
// deleted.
void screen_window_gone(const std::shared_ptr<Window>& window)
{
  HBITMAP buffer = nullptr;
  HRGN region = nullptr, update = nullptr;
  {
    std::lock_guard lock(windows_mutex());
    std::erase(top_level_z_order_locked(), window->handle);
    buffer = window->back_buffer;
    region = window->region;
    update = window->update;
    window->back_buffer = nullptr;
    window->buffer_bits = nullptr;
    window->region = window->update = nullptr;
  }
  // Having a back buffer stands for having a window on the display, the same test SetParent uses,
  // so windows without one skip the removal.
  if (buffer) {
    display::current().remove_window(window->handle);
    DeleteObject(buffer);
  }
  if (region)
    DeleteObject(region);
  if (update)
    DeleteObject(update);
  forget_input_of_window(window->handle);
}

}  // namespace plat::user

using namespace plat;
using namespace plat::user;

// ---- Rectangles -----------------------------------------------------------------------------

BOOL WINAPI SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom)
{
  if (!lprc)
    return FALSE;
  *lprc = {xLeft, yTop, xRight, yBottom};
  return TRUE;
}

BOOL WINAPI SetRectEmpty(LPRECT lprc) { return SetRect(lprc, 0, 0, 0, 0); }

BOOL WINAPI CopyRect(LPRECT lprcDst, const RECT* lprcSrc)
{
  if (!lprcDst || !lprcSrc)
    return FALSE;
  *lprcDst = *lprcSrc;
  return TRUE;
}

// Moves both opposite sides, so the width grows by twice dx: 10..30 with dx 5 becomes 5..35.
// Negative values shrink the rectangle and may turn it inside out; nothing is corrected here.
BOOL WINAPI InflateRect(LPRECT lprc, int dx, int dy)
{
  if (!lprc)
    return FALSE;
  lprc->left -= dx;
  lprc->right += dx;
  lprc->top -= dy;
  lprc->bottom += dy;
  return TRUE;
}

BOOL WINAPI OffsetRect(LPRECT lprc, int dx, int dy)
{
  if (!lprc)
    return FALSE;
  lprc->left += dx;
  lprc->right += dx;
  lprc->top += dy;
  lprc->bottom += dy;
  return TRUE;
}

// Null counts as empty. So does zero width or height, because right and bottom lie just outside
// the rectangle.
BOOL WINAPI IsRectEmpty(const RECT* lprc) { return !lprc || lprc->right <= lprc->left || lprc->bottom <= lprc->top; }

BOOL WINAPI IntersectRect(LPRECT lprcDst, const RECT* a, const RECT* b)
{
  if (!lprcDst || !a || !b)
    return FALSE;
  // The result is built in a local, so lprcDst may point to `a` or `b`. Rectangles that merely
  // touch do not intersect: 0..10 and 10..20 give left 10 and right 10, which is empty.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *lprcDst = {0, 0, 0, 0};
    return FALSE;
  }
  *lprcDst = r;
  return TRUE;
}

BOOL WINAPI UnionRect(LPRECT lprcDst, const RECT* a, const RECT* b)
{
  if (!lprcDst || !a || !b)
    return FALSE;
  if (IsRectEmpty(a) && IsRectEmpty(b)) {
    *lprcDst = {0, 0, 0, 0};
    return FALSE;
  }
  // An empty operand is left out instead of merged, otherwise an all-zero rectangle would stretch
  // the union to the origin.
  if (IsRectEmpty(a)) {
    *lprcDst = *b;
    return TRUE;
  }
  if (IsRectEmpty(b)) {
    *lprcDst = *a;
    return TRUE;
  }
  *lprcDst = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
              std::max(a->bottom, b->bottom)};
  return TRUE;
}

// Cuts `b` out of `a` if what remains is still a rectangle, and copies `a` unchanged if not. FALSE
// means that nothing is left or that a pointer was null.
BOOL WINAPI SubtractRect(LPRECT lprcDst, const RECT* a, const RECT* b)
{
  if (!lprcDst || !a || !b)
    return FALSE;
  RECT r = *a;
  RECT overlap;
  if (IntersectRect(&overlap, a, b)) {
    // Only a cut that leaves a rectangle changes it.
    if (overlap.top == r.top && overlap.bottom == r.bottom) {
      // The overlap spans the full height here, so a side can be trimmed. For `a` 0..100 and `b`
      // 60..120 the overlap is 60..100, its right side matches, and r.right becomes 60. An overlap
      // of 20..40 touches neither side and changes nothing. A complete overlap moves left onto
      // right, which makes the result empty.
      if (overlap.left == r.left)
        r.left = overlap.right;
      else if (overlap.right == r.right)
        r.right = overlap.left;
    } else if (overlap.left == r.left && overlap.right == r.right) {
      if (overlap.top == r.top)
        r.top = overlap.bottom;
      else if (overlap.bottom == r.bottom)
        r.bottom = overlap.top;
    }
  }
  if (IsRectEmpty(&r)) {
    *lprcDst = {0, 0, 0, 0};
    return FALSE;
  }
  *lprcDst = r;
  return TRUE;
}

BOOL WINAPI EqualRect(const RECT* a, const RECT* b)
{
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

// Left and top belong to the rectangle, right and bottom do not, so a point on the edge shared by
// two adjacent rectangles lies in just one of them.
BOOL WINAPI PtInRect(const RECT* lprc, POINT pt)
{
  return lprc && pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top && pt.y < lprc->bottom;
}

// ---- The window tree ------------------------------------------------------------------------

namespace {

// The desktop window: a message-only-like window of its own class, made on first use.
HWND desktop_handle()
{
  // The static initializer runs once, even with several threads calling. It registers a class and
  // creates a window, so callers come here before taking windows_mutex.
  static HWND desktop = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "#32769";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "#32769", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  }();
  return desktop;
}

// The null test comes first, so a null handle neither matches nor causes the desktop window to be
// made.
bool is_desktop(HWND hwnd) { return hwnd && hwnd == desktop_handle(); }

}  // namespace

HWND WINAPI GetDesktopWindow() { return desktop_handle(); }

HWND WINAPI GetTopWindow(HWND hWnd)
{
  bool desktop = !hWnd || is_desktop(hWnd);  // the desktop is made without the lock
  std::lock_guard lock(windows_mutex());
  if (desktop) {
    auto& list = top_level_z_order_locked();
    return list.empty() ? nullptr : list.front();
  }
  auto window = find_window_locked(hWnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // Children are kept front to back, so the first entry is the top one. A window without children
  // gives null with no error set.
  return window->children.empty() ? nullptr : window->children.front();
}

HWND WINAPI GetWindow(HWND hWnd, UINT uCmd)
{
  if (uCmd == GW_CHILD)
    return GetTopWindow(hWnd);
  std::lock_guard lock(windows_mutex());
  auto window = find_window_locked(hWnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (uCmd == GW_OWNER)
    return window->owner;
  // Message-only windows are in no sibling list; siblings_locked would hand back the top-level
  // list for them. The owner query above still works for them.
  if (window->message_only)
    return nullptr;
  auto& list = siblings_locked(*window);
  // The search may come up empty, hence the end checks in the next and previous cases before the
  // iterator is moved.
  auto it = std::find(list.begin(), list.end(), hWnd);
  switch (uCmd) {
  case GW_HWNDFIRST:
    return list.empty() ? nullptr : list.front();
  case GW_HWNDLAST:
    return list.empty() ? nullptr : list.back();
  case GW_HWNDNEXT:
    return it == list.end() || it + 1 == list.end() ? nullptr : *(it + 1);
  case GW_HWNDPREV:
    return it == list.end() || it == list.begin() ? nullptr : *(it - 1);
  case GW_ENABLEDPOPUP:
    // Searches the top-level list rather than the siblings, since owned windows are top-level. The
    // frontmost owned window that is both visible and enabled is returned.
    for (HWND other : top_level_z_order_locked())
      if (auto popup = find_window_locked(other);
          popup && popup->owner == hWnd && is_visible_locked(*popup) && is_enabled_locked(*popup))
        return other;
    return nullptr;
  default:
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
}

HWND WINAPI GetAncestor(HWND hwnd, UINT gaFlags)
{
  HWND desktop = desktop_handle();  // made without the lock
  std::lock_guard lock(windows_mutex());
  auto window = find_window_locked(hwnd);
  if (!window)
    return nullptr;
  switch (gaFlags) {
  case GA_PARENT:
    // A stored parent of null is reported as the desktop, so callers that climb with GA_PARENT
    // must test for the desktop to know when to stop.
    return window->parent ? window->parent : desktop;
  case GA_ROOT:
    return top_level_of_locked(window)->handle;
  case GA_ROOTOWNER: {
    // Alternates between climbing to the root and stepping to that root's owner. For a button in
    // dialog D owned by frame F the path is button, D, F.
    auto root = top_level_of_locked(window);
    for (int depth = 0; root->owner && depth < 1000; ++depth) {
      auto owner = find_window_locked(root->owner);
      if (!owner)
        break;
      root = top_level_of_locked(owner);
    }
    return root->handle;
  }
  default:
    return nullptr;
  }
}

BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd)
{
  std::lock_guard lock(windows_mutex());
  auto window = find_window_locked(hWnd);
  // Starts at the parent, so a window is not its own child, and matches an ancestor at any depth.
  for (int depth = 0; window && window->parent && depth < 1000; ++depth) {
    if (window->parent == hWndParent)
      return TRUE;
    window = find_window_locked(window->parent);
  }
  return FALSE;
}

HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent)
{
  // A null parent is how a top-level window is stored, so asking for the desktop is turned into
  // that form.
  if (is_desktop(hWndNewParent))
    hWndNewParent = nullptr;
  bool visible = false;
  HWND old_parent = nullptr;
  {
    std::lock_guard lock(windows_mutex());
    auto window = find_window_locked(hWndChild);
    auto parent = hWndNewParent ? find_window_locked(hWndNewParent) : nullptr;
    if (!window || (hWndNewParent && !parent) || window->message_only) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    // Walks up from the new parent. Meeting the window itself would mean it becomes a child of
    // itself or of its own descendant, which would close the parent links into a loop.
    for (auto at = parent; at; at = at->parent ? find_window_locked(at->parent) : nullptr)
      if (at == window) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
    visible = (window->style & WS_VISIBLE) != 0;
  }
  // Hiding happens while the old parent is still linked, so the area the window covered there is
  // repainted. It runs outside the lock because it sends messages.
  if (visible)
    ShowWindow(hWndChild, SW_HIDE);
  bool was_top = false;
  HWND desktop = desktop_handle();
  {
    std::lock_guard lock(windows_mutex());
    // Looked up anew, because handlers run by ShowWindow may have destroyed the window.
    auto window = find_window_locked(hWndChild);
    if (!window)
      return nullptr;
    old_parent = window->parent ? window->parent : desktop;
    was_top = !window->parent;
    // The old list has to be fetched before `parent` is changed, since siblings_locked chooses the
    // list by that field.
    auto& old_list = siblings_locked(*window);
    std::erase(old_list, hWndChild);
    window->parent = hWndNewParent;
    if (hWndNewParent) {
      window->owner = nullptr;
      find_window_locked(hWndNewParent)
          ->children.insert(find_window_locked(hWndNewParent)->children.begin(), hWndChild);
    } else {
      place_in_z_order_locked(*window, HWND_TOP);
    }
  }
  // Buffers matter only when the window changes between top-level and child. A new top-level
  // window needs its own back buffer; a new child draws in that of its root, so its buffer and its
  // display window go.
  if (was_top != !hWndNewParent) {
    std::shared_ptr<Window> window = find_window(hWndChild);
    std::lock_guard lock(windows_mutex());
    if (window && !hWndNewParent) {
      resize_back_buffer_locked(*window);
    } else if (window && window->back_buffer) {
      display::current().remove_window(hWndChild);
      DeleteObject(window->back_buffer);
      window->back_buffer = nullptr;
      window->buffer_bits = nullptr;
    }
  }
  // SW_SHOWNA brings the window back without activating it or changing the z-order position it has
  // just been given.
  if (visible)
    ShowWindow(hWndChild, SW_SHOWNA);
  return old_parent;
}

HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem)
{
  std::lock_guard lock(windows_mutex());
  auto dialog = find_window_locked(hDlg);
  if (!dialog) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // Searches direct children only, front to back, so with duplicate ids the uppermost child is
  // returned.
  for (HWND hwnd : dialog->children)
    if (auto child = find_window_locked(hwnd); child && int(child->id) == nIDDlgItem)
      return hwnd;
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

int WINAPI GetDlgCtrlID(HWND hWnd)
{
  std::lock_guard lock(windows_mutex());
  auto window = find_window_locked(hWnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // A window without a parent reports 0, whatever its `id` field holds.
  return window->parent ? int(window->id) : 0;
}

namespace {

// Lists each child directly followed by its own descendants. The list is a snapshot, so callers
// can run callbacks without the lock while the tree changes.
std::vector<HWND> descendants_in_z_order(HWND parent)
{
  std::vector<HWND> found;
  std::lock_guard lock(windows_mutex());
  std::function<void(HWND)> walk = [&](HWND hwnd) {
    auto window = find_window_locked(hwnd);
    if (!window || found.size() > 65536)
      return;
    for (HWND child : window->children) {
      found.push_back(child);
      walk(child);
    }
  };
  walk(parent);
  return found;
}

}  // namespace

BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
  if (!lpEnumFunc)
    return FALSE;
  if (!hWndParent || is_desktop(hWndParent))
    return EnumWindows(lpEnumFunc, lParam);
  // An earlier callback may have destroyed a window in the snapshot, so each handle is tested just
  // before use. A callback that returns FALSE ends the loop, and the result is still TRUE.
  for (HWND hwnd : descendants_in_z_order(hWndParent))
    if (IsWindow(hwnd) && !lpEnumFunc(hwnd, lParam))
      break;
  return TRUE;
}

BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
  if (!lpEnumFunc)
    return FALSE;
  std::vector<HWND> list;
  {
    std::lock_guard lock(windows_mutex());
    // Copied so that callbacks run unlocked and may restack or destroy windows without disturbing
    // the loop.
    list = top_level_z_order_locked();
  }
  for (HWND hwnd : list)
    if (IsWindow(hwnd) && !lpEnumFunc(hwnd, lParam))
      break;
  return TRUE;
}

BOOL WINAPI EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam)
{
  if (!lpfn)
    return FALSE;
  std::vector<HWND> list;
  {
    std::lock_guard lock(windows_mutex());
    // The thread filter is applied while the lock still protects the window objects; the callbacks
    // follow later with plain handles.
    for (HWND hwnd : top_level_z_order_locked())
      if (auto window = find_window_locked(hwnd); window && window->thread_id == dwThreadId)
        list.push_back(hwnd);
  }
  for (HWND hwnd : list)
    if (IsWindow(hwnd) && !lpfn(hwnd, lParam))
      break;
  return TRUE;
}

// ---- Position, size, z-order and showing ----------------------------------------------------

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect)
{
  if (!lpRect)
    return FALSE;
  // The desktop window is created with zero size, so the display's screen size is reported in
  // place of its stored rectangle.
  if (is_desktop(hWnd)) {
    SIZE screen = display::current().screen_size();
    *lpRect = {0, 0, screen.cx, screen.cy};
    return TRUE;
  }
  std::lock_guard lock(windows_mutex());
  auto window = find_window_locked(hWnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *lpRect = screen_window_rect_locked(*window);
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect)
{
  if (!lpRect)
    return FALSE;
  if (is_desktop(hWnd))
    return GetWindowRect(hWnd, lpRect);
  std::lock_guard lock(windows_mutex());
  auto window = find_window_locked(hWnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *lpRect = {0, 0, window->client_rect.right - window->client_rect.left,
             window->client_rect.bottom - window->client_rect.top};
  return TRUE;
}

BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL, DWORD dwExStyle)
{
  if (!lpRect)
    return FALSE;
  // The child frame is chosen only if WS_CHILD is set without WS_POPUP. The edges are thicknesses:
  // with 4 at the left and right, a client area of 0..200 grows to -4..204. The menu argument has
  // no name and no effect.
  RECT edges = frame_edges(dwStyle, dwExStyle, (dwStyle & (WS_CHILD | WS_POPUP)) == WS_CHILD);
  lpRect->left -= edges.left;
  lpRect->top -= edges.top;
  lpRect->right += edges.right;
  lpRect->bottom += edges.bottom;
  return TRUE;
}

BOOL WINAPI AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu)
{
  return AdjustWindowRectEx(lpRect, dwStyle, bMenu, 0);
}

namespace {

// Gives the screen position of a client origin. Null and the desktop both mean the screen itself,
// which lets MapWindowPoints convert to and from screen coordinates; ClientToScreen and
// ScreenToClient turn null away before calling.
bool origin_on_screen(HWND hwnd, POINT* origin)
{
  if (!hwnd || is_desktop(hwnd)) {
    *origin = {0, 0};
    return true;
  }
  std::lock_guard lock(windows_mutex());
  auto window = find_window_locked(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  *origin = client_on_screen_locked(*window);
  return true;
}

}  // namespace

BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint)
{
  POINT origin;
  if (!lpPoint || !hWnd || !origin_on_screen(hWnd, &origin))
    return FALSE;
  lpPoint->x += origin.x;
  lpPoint->y += origin.y;
  return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint)
{
  POINT origin;
  if (!lpPoint || !hWnd || !origin_on_screen(hWnd, &origin))
    return FALSE;
  lpPoint->x -= origin.x;
  lpPoint->y -= origin.y;
  return TRUE;
}

int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints)
{
  POINT from, to;
  if (!origin_on_screen(hWndFrom, &from) || !origin_on_screen(hWndTo, &to))
    return 0;
  // One offset serves all the points. With `from` at (104, 80) and `to` at (54, 100), dx is 50 and
  // dy is -20.
  int dx = from.x - to.x, dy = from.y - to.y;
  for (UINT i = 0; lpPoints && i < cPoints; ++i) {
    lpPoints[i].x += dx;
    lpPoints[i].y += dy;
  }
  // Equal origins give a return value of 0, just as a failure does; clearing the last error lets
  // the caller tell them apart.
  SetLastError(0);
  const WORD low = WORD(dx & 0xFFFF), high = WORD(dy & 0xFFFF);
  // Packs dx into the low word and dy into the high word, each in 16-bit two's complement. An
  // offset of (50, -20) returns 0xFFEC0032.
  return int(DWORD(low) | DWORD(high) << 16);
}

HWND WINAPI WindowFromPoint(POINT Point)
{
  HWND found;
  {
    std::lock_guard lock(windows_mutex());
    HWND top = top_level_at_locked(Point);
    if (!top)
      return nullptr;
    // Both searches run under one lock, so the tree cannot change between them. The lock is gone
    // before the loop below sends messages.
    found = deepest_child_at_locked(top, Point);
  }
  // Transparent windows of the own thread pass the point to their parent.
  for (int depth = 0; found && depth < 100; ++depth) {
    DWORD pid = 0;
    // Only windows of the calling thread are asked; one that belongs to another thread is returned
    // as found, without a message to that thread.
    if (GetWindowThreadProcessId(found, &pid) != GetCurrentThreadId())
      break;
    if (LONG(SendMessageA(found, WM_NCHITTEST, 0, MAKELPARAM(Point.x, Point.y))) != HTTRANSPARENT)
      break;
    HWND parent = GetAncestor(found, GA_PARENT);
    if (!parent || is_desktop(parent))
      break;
    found = parent;
  }
  return found;
}

// Takes a point in the client coordinates of `hwnd`. Direct children store their rectangles in
// those same coordinates, so no conversion is needed. Outside the client area the answer is null,
// and with no child at the point it is `hwnd` itself.
HWND WINAPI ChildWindowFromPointEx(HWND hwnd, POINT pt, UINT flags)
{
  std::lock_guard lock(windows_mutex());
  auto parent = find_window_locked(hwnd);
  if (!parent) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  RECT client{0, 0, parent->client_rect.right - parent->client_rect.left,
              parent->client_rect.bottom - parent->client_rect.top};
  if (!PtInRect(&client, pt))
    return nullptr;
  for (HWND child_handle : parent->children) {
    auto child = find_window_locked(child_handle);
    if (!child || child->destroying)
      continue;
    if ((flags & CWP_SKIPINVISIBLE) && !(child->style & WS_VISIBLE))
      continue;
    if ((flags & CWP_SKIPDISABLED) && (child->style & WS_DISABLED))
      continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (child->ex_style & WS_EX_TRANSPARENT))
      continue;
    RECT r = child->window_rect;
    if (PtInRect(&r, pt) && (!child->region || PtInRegion(child->region, pt.x - r.left, pt.y - r.top)))
      return child_handle;
  }
  return hwnd;
}

HWND WINAPI ChildWindowFromPoint(HWND hWndParent, POINT Point)
{
  return ChildWindowFromPointEx(hWndParent, Point, CWP_ALL);
}

// Runs in stages: the changing message, the client area calculation, one locked step that commits
// everything, then repaint, display, activation and the changed message. Messages are sent with
// the lock released, so the old rectangles are copied out first and `window` is held by
// shared_ptr.
BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags)
{
  auto window = find_window(hWnd);
  if (!window || window->message_only) {
    SetLastError(window ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  WINDOWPOS pos{hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags};
  RECT old_window, old_client;
  {
    std::lock_guard lock(windows_mutex());
    old_window = window->window_rect;
    old_client = window->client_rect;
  }
  // What the flags keep stays as it is, before the handler sees it and after it changed it.
  auto keep_fixed = [&](UINT keep) {
    if (keep & SWP_NOMOVE) {
      pos.x = old_window.left;
      pos.y = old_window.top;
    }
    if (keep & SWP_NOSIZE) {
      pos.cx = old_window.right - old_window.left;
      pos.cy = old_window.bottom - old_window.top;
    }
  };
  keep_fixed(uFlags);
  if (!(uFlags & SWP_NOSENDCHANGING))
    SendMessageA(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  // The handler may have edited `pos`, including its flags, so the flags are read back. The second
  // keep_fixed call then undoes changes to a position or size that these flags say must stay.
  UINT flags = pos.flags;
  keep_fixed(flags);
  pos.cx = std::clamp(pos.cx, 0, kMaxExtent);
  pos.cy = std::clamp(pos.cy, 0, kMaxExtent);
  RECT new_window{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
  bool sized = new_window.right - new_window.left != old_window.right - old_window.left ||
               new_window.bottom - new_window.top != old_window.bottom - old_window.top;
  bool moved = new_window.left != old_window.left || new_window.top != old_window.top;
  RECT new_client = old_client;
  // In a pure move the client area travels with the window and no WM_NCCALCSIZE is sent.
  OffsetRect(&new_client, new_window.left - old_window.left, new_window.top - old_window.top);
  if (sized || (flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS params{};
    // On entry rgrc[0] is the proposed window rectangle; on return the handler has left the new
    // client rectangle in the same slot.
    params.rgrc[0] = new_window;
    params.rgrc[1] = old_window;
    params.rgrc[2] = old_client;
    params.lppos = &pos;
    SendMessageA(hWnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
    new_client = params.rgrc[0];
    if (new_client.right < new_client.left)
      new_client.right = new_client.left;
    if (new_client.bottom < new_client.top)
      new_client.bottom = new_client.top;
  }
  bool client_moved = new_client.left != old_client.left || new_client.top != old_client.top;
  bool client_sized = new_client.right - new_client.left != old_client.right - old_client.left ||
                      new_client.bottom - new_client.top != old_client.bottom - old_client.top;
  PosChange change;
  std::vector<std::shared_ptr<Queue>> wake;
  {
    std::lock_guard lock(windows_mutex());
    // A window already under destruction must not become visible again, even if the caller or the
    // handler asks for it.
    if (window->destroying && (flags & SWP_SHOWWINDOW))
      flags &= ~UINT(SWP_SHOWWINDOW);
    // Read before the style bits and the z-order change; `shown` and `hidden` below depend on this
    // earlier value.
    bool was_visible = is_visible_locked(*window);
    RECT old_area = window->window_rect;
    window->window_rect = new_window;
    window->client_rect = new_client;
    if (!(flags & SWP_NOZORDER)) {
      if (!window->parent) {
        // The topmost bit is settled before the window is placed, because place_in_z_order_locked
        // reads it to choose the band. Children skip this.
        if (pos.hwndInsertAfter == HWND_TOPMOST)
          window->ex_style |= WS_EX_TOPMOST;
        else if (pos.hwndInsertAfter == HWND_NOTOPMOST)
          window->ex_style &= ~DWORD(WS_EX_TOPMOST);
      }
      place_in_z_order_locked(*window, pos.hwndInsertAfter);
    }
    if (flags & SWP_SHOWWINDOW)
      window->style |= WS_VISIBLE;
    if (flags & SWP_HIDEWINDOW)
      window->style &= ~DWORD(WS_VISIBLE);
    bool now_visible = is_visible_locked(*window);
    change.top_level = !window->parent;
    change.moved = moved;
    change.sized = sized;
    change.shown = now_visible && !was_visible;
    change.hidden = was_visible && !now_visible;
    // Pays off the flag set by screen_window_ready, once, at the first show, move or resize.
    if (window->need_size && (now_visible || moved || sized)) {
      window->need_size = false;
      change.first_size = true;
    }
    if (change.top_level && (sized || !window->back_buffer))
      resize_back_buffer_locked(*window);
    if (!(flags & SWP_NOREDRAW)) {
      // A top-level window that merely moves keeps its pixels in its own back buffer and needs no
      // painting. A child shares its root's buffer, so moving or restacking it means painting it
      // again.
      bool repaint_self = change.shown || sized || (flags & SWP_FRAMECHANGED) ||
                          (!change.top_level && (moved || !(flags & SWP_NOZORDER)));
      if (repaint_self && now_visible)
        invalidate_locked(*window, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN, &wake);
      // The area a child leaves is repainted as well. `old_area` is already in the parent's client
      // coordinates.
      if (!change.top_level && was_visible && (moved || sized || change.hidden))
        invalidate_uncovered_locked(window->parent, old_area, &wake);
    }
    if (change.top_level && (moved || sized || change.shown || change.hidden))
      window->present_due = true;
  }
  // Threads are woken after the lock is released; the queues were gathered in `wake` while it was
  // held.
  wake_for_paint(wake);
  if (change.top_level)
    update_display_window(hWnd);
  if (change.hidden)
    forget_input_of_window(hWnd);
  // Activation follows when a top-level window appears or is explicitly placed at HWND_TOP.
  // Visibility is asked again here, since the lock was released in between.
  if (change.top_level && !(flags & SWP_NOACTIVATE) &&
      (change.shown || (!(flags & SWP_NOZORDER) && pos.hwndInsertAfter == HWND_TOP)) && IsWindowVisible(hWnd))
    SetActiveWindow(hWnd);
  // The flags sent with WM_WINDOWPOSCHANGED tell what really happened: a requested move to the
  // same place is reported as no move. A shifted or resized client area counts as a change even if
  // the outer rectangle stayed.
  if (!moved && !client_moved)
    flags |= SWP_NOMOVE;
  if (!sized && !client_sized)
    flags |= SWP_NOSIZE;
  // Clearing both bits announces a move and a resize even if the numbers are unchanged, so the
  // messages held back at creation are delivered.
  if (change.first_size)
    flags &= ~UINT(SWP_NOMOVE | SWP_NOSIZE);
  WINDOWPOS done{hWnd,
                 pos.hwndInsertAfter,
                 new_window.left,
                 new_window.top,
                 new_window.right - new_window.left,
                 new_window.bottom - new_window.top,
                 flags};
  SendMessageA(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
  return TRUE;
}

BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint)
{
  return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                      SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

namespace {

struct DeferredPositions {
  // Kept in the order of the DeferWindowPos calls; EndDeferWindowPos applies them in that order.
  std::vector<WINDOWPOS> entries;
};
std::mutex g_defer_mutex;
std::map<uintptr_t, std::unique_ptr<DeferredPositions>>& deferred()
{
  static auto* table = new std::map<uintptr_t, std::unique_ptr<DeferredPositions>>;
  return *table;
}
// The HDWP given out is a key into the table and is not dereferenced, so a stale or made-up one
// simply fails the lookup.
uintptr_t g_next_defer = 0x5D000004;

}  // namespace

HDWP WINAPI BeginDeferWindowPos(int nNumWindows)
{
  // The count is checked for its sign only; the entry vector grows as needed.
  if (nNumWindows < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard lock(g_defer_mutex);
  uintptr_t value = g_next_defer;
  g_next_defer += 4;
  deferred()[value] = std::make_unique<DeferredPositions>();
  return reinterpret_cast<HDWP>(value);
}

HDWP WINAPI DeferWindowPos(HDWP hWinPosInfo, HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags)
{
  std::lock_guard lock(g_defer_mutex);
  auto it = deferred().find(reinterpret_cast<uintptr_t>(hWinPosInfo));
  if (it == deferred().end() || !find_window(hWnd)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  it->second->entries.push_back({hWnd, hWndInsertAfter, x, y, cx, cy, uFlags});
  return hWinPosInfo;
}

BOOL WINAPI EndDeferWindowPos(HDWP hWinPosInfo)
{
  std::unique_ptr<DeferredPositions> positions;
  {
    std::lock_guard lock(g_defer_mutex);
    auto it = deferred().find(reinterpret_cast<uintptr_t>(hWinPosInfo));
    if (it == deferred().end()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // The batch is taken out of the table under the lock and applied without it, so window
    // procedures run by SetWindowPos may use the defer functions themselves. The handle is spent
    // from here on, and ending it twice fails.
    positions = std::move(it->second);
    deferred().erase(it);
  }
  for (auto& pos : positions->entries)
    SetWindowPos(pos.hwnd, pos.hwndInsertAfter, pos.x, pos.y, pos.cx, pos.cy, pos.flags);
  return TRUE;
}

// SWP_NOACTIVATE is not passed, so a visible top-level window is activated as well as raised.
BOOL WINAPI BringWindowToTop(HWND hWnd) { return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL WINAPI IsWindowVisible(HWND hWnd)
{
  std::lock_guard lock(windows_mutex());
  auto window = find_window_locked(hWnd);
  if (!window)
    return FALSE;
  const Window* at = window.get();
  for (int depth = 0; depth < 1000; ++depth) {
    if (!(at->style & WS_VISIBLE))
      return FALSE;
    if (!at->parent)
      return TRUE;
    auto parent = find_window_locked(at->parent);
    if (!parent)
      return FALSE;
    at = parent.get();
    // Keeps a shared_ptr to the window that `at` points to, so the pointer stays valid into the
    // next round.
    window = parent;
  }
  return FALSE;
}

BOOL WINAPI IsIconic(HWND hWnd) { return (DWORD(GetWindowLongA(hWnd, GWL_STYLE)) & WS_MINIMIZE) ? TRUE : FALSE; }
BOOL WINAPI IsZoomed(HWND hWnd) { return (DWORD(GetWindowLongA(hWnd, GWL_STYLE)) & WS_MAXIMIZE) ? TRUE : FALSE; }

namespace {

RECT maximized_rect(HWND hwnd)
{
  MINMAXINFO info = min_max_info(hwnd);
  return {info.ptMaxPosition.x, info.ptMaxPosition.y, info.ptMaxPosition.x + info.ptMaxSize.x,
          info.ptMaxPosition.y + info.ptMaxSize.y};
}

void set_style_bits(HWND hwnd, DWORD add, DWORD remove)
{
  // Bits are removed before others are added, so a bit named in both masks ends up set. No message
  // is sent and nothing is repainted.
  std::lock_guard lock(windows_mutex());
  if (auto window = find_window_locked(hwnd))
    window->style = (window->style & ~remove) | add;
}

void remember_normal(HWND hwnd)
{
  std::lock_guard lock(windows_mutex());
  auto window = find_window_locked(hwnd);
  // Saves the rectangle only from the normal state. A window at 100..500 that is maximized and
  // then minimized keeps 100..500, since the second call finds WS_MAXIMIZE set.
  if (window && !(window->style & (WS_MAXIMIZE | WS_MINIMIZE))) {
    window->normal_rect = window->window_rect;
    window->has_normal_rect = true;
  }
}

void activate_another(HWND leaving);

}  // namespace

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow)
{
  auto window = find_window(hWnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  DWORD style;
  bool top_level;
  {
    std::lock_guard lock(windows_mutex());
    // `style` is the state on entry and is not refreshed; the cases below use it to decide what
    // changed and to return the former visibility.
    style = window->style;
    top_level = !window->parent;
  }
  bool was_visible = (style & WS_VISIBLE) != 0;
  // Children keep their place among their siblings; top-level windows come to the top.
  UINT activate = top_level ? 0 : SWP_NOACTIVATE | SWP_NOZORDER;
  switch (nCmdShow) {
  case SW_HIDE:
    if (!was_visible)
      return FALSE;
    SendMessageA(hWnd, WM_SHOWWINDOW, FALSE, 0);
    SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Runs after hiding, when the window no longer qualifies as a target itself. A top-level
    // window passes activation on; a child that holds the focus, itself or through a descendant,
    // gives it to its parent.
    if (top_level)
      activate_another(hWnd);
    else if (GetFocus() == hWnd || IsChild(hWnd, GetFocus()))
      SetFocus(GetAncestor(hWnd, GA_PARENT));
    return TRUE;
  case SW_SHOWMAXIMIZED: {
    if (!was_visible)
      SendMessageA(hWnd, WM_SHOWWINDOW, TRUE, 0);
    // Must come before the style bits change, since remember_normal ignores a window that is
    // already marked maximized.
    remember_normal(hWnd);
    RECT r = maximized_rect(hWnd);
    set_style_bits(hWnd, WS_MAXIMIZE | WS_VISIBLE, WS_MINIMIZE);
    SetWindowPos(hWnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_SHOWWINDOW | SWP_FRAMECHANGED | activate);
    if (was_visible && !(style & WS_MINIMIZE))
      update_display_window(hWnd);
    return was_visible;
  }
  case SW_MINIMIZE:
  case SW_SHOWMINIMIZED:
  case SW_SHOWMINNOACTIVE: {
    if (style & WS_MINIMIZE)
      return was_visible;
    remember_normal(hWnd);
    {
      std::lock_guard lock(windows_mutex());
      // Recorded before WS_MAXIMIZE is cleared below; SW_RESTORE reads it to decide whether to go
      // back to the maximized state.
      window->was_maximized = (window->style & WS_MAXIMIZE) != 0;
    }
    SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // WS_VISIBLE is set again after the hide. A minimized window thus counts as visible for
    // IsWindowVisible, while is_visible_locked treats it as hidden.
    set_style_bits(hWnd, WS_MINIMIZE | WS_VISIBLE, WS_MAXIMIZE);
    update_display_window(hWnd);
    RECT client;
    GetClientRect(hWnd, &client);
    // The rectangle was left alone, so SetWindowPos has no new size to report and the minimized
    // state is announced directly. GetClientRect starts at (0, 0), so right and bottom are the
    // width and height.
    SendMessageA(hWnd, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(client.right, client.bottom));
    if (top_level)
      activate_another(hWnd);
    return was_visible;
  }
  case SW_RESTORE:
  case SW_SHOWNORMAL:
  case SW_SHOWDEFAULT: {
    bool from_minimized = (style & WS_MINIMIZE) != 0;
    bool to_maximized = false;
    {
      std::lock_guard lock(windows_mutex());
      to_maximized = from_minimized && window->was_maximized && nCmdShow == SW_RESTORE;
    }
    if (!was_visible || from_minimized)
      SendMessageA(hWnd, WM_SHOWWINDOW, TRUE, 0);
    if (to_maximized) {
      set_style_bits(hWnd, 0, WS_MINIMIZE | WS_VISIBLE);
      // The nested call finds WS_VISIBLE cleared and returns FALSE, so the visibility on entry
      // supplies the real answer.
      return ShowWindow(hWnd, SW_SHOWMAXIMIZED) || was_visible;
    }
    RECT normal{};
    bool restore = false;
    {
      std::lock_guard lock(windows_mutex());
      // The saved rectangle is used only when leaving the minimized or maximized state, so this is
      // read before the next statements clear those bits.
      restore = (window->style & (WS_MINIMIZE | WS_MAXIMIZE)) && window->has_normal_rect;
      normal = window->normal_rect;
      // Clearing WS_VISIBLE too makes the following SetWindowPos see a change from hidden to
      // shown, which brings the repaint and, for a top-level window, the activation.
      window->style &= ~DWORD(WS_MINIMIZE | WS_MAXIMIZE | WS_VISIBLE);
    }
    if (restore)
      SetWindowPos(hWnd, HWND_TOP, normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top,
                   SWP_SHOWWINDOW | SWP_FRAMECHANGED | activate);
    else
      SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | activate);
    return was_visible;
  }
  case SW_SHOWNOACTIVATE:
  case SW_SHOWNA:
  case SW_SHOW:
  default: {
    if (was_visible && !(style & WS_MINIMIZE)) {
      if (nCmdShow == SW_SHOW && top_level)
        SetActiveWindow(hWnd);
      return TRUE;
    }
    if (style & WS_MINIMIZE)
      return ShowWindow(hWnd, SW_RESTORE);
    SendMessageA(hWnd, WM_SHOWWINDOW, TRUE, 0);
    UINT flags = SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE;
    // SW_SHOWNA leaves the z-order alone, while SW_SHOWNOACTIVATE raises a top-level window
    // without activating it. Children keep their place either way.
    if (nCmdShow == SW_SHOWNOACTIVATE || nCmdShow == SW_SHOWNA)
      flags |= SWP_NOACTIVATE | (nCmdShow == SW_SHOWNA || !top_level ? SWP_NOZORDER : 0);
    else
      flags |= activate;
    SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, flags);
    return FALSE;
  }
  }
}

namespace {

void activate_another(HWND leaving)
{
  // If the window was neither active nor in the foreground, hiding it must not move activation
  // elsewhere.
  if (GetActiveWindow() != leaving && GetForegroundWindow() != leaving)
    return;
  HWND next = nullptr;
  {
    std::lock_guard lock(windows_mutex());
    auto window = find_window_locked(leaving);
    // The owner is preferred, so closing a dialog leads back to its frame. Failing that, the
    // frontmost visible, enabled window without WS_EX_NOACTIVATE is taken. If there is none,
    // SetActiveWindow receives null.
    if (window && window->owner)
      if (auto owner = find_window_locked(window->owner);
          owner && is_visible_locked(*owner) && is_enabled_locked(*owner))
        next = owner->handle;
    if (!next)
      for (HWND hwnd : top_level_z_order_locked())
        if (auto other = find_window_locked(hwnd); other && hwnd != leaving && !other->destroying &&
                                                   is_visible_locked(*other) && is_enabled_locked(*other) &&
                                                   !(other->ex_style & WS_EX_NOACTIVATE)) {
          next = hwnd;
          break;
        }
  }
  SetActiveWindow(next);
}

}  // namespace

BOOL WINAPI GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* lpwndpl)
{
  if (!lpwndpl)
    return FALSE;
  std::lock_guard lock(windows_mutex());
  auto window = find_window_locked(hWnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  lpwndpl->length = sizeof(WINDOWPLACEMENT);
  lpwndpl->flags = window->was_maximized ? WPF_RESTORETOMAXIMIZED : 0;
  // The order of the tests matters: hidden hides the other states, and minimized is reported ahead
  // of maximized.
  lpwndpl->showCmd = !(window->style & WS_VISIBLE)   ? SW_HIDE
                     : (window->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                     : (window->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                                     : SW_SHOWNORMAL;
  lpwndpl->ptMinPosition = {-1, -1};
  lpwndpl->ptMaxPosition = {-1, -1};
  // While minimized or maximized, the saved rectangle is reported, since window_rect is then not
  // the normal one; otherwise the current rectangle is.
  lpwndpl->rcNormalPosition = (window->style & (WS_MINIMIZE | WS_MAXIMIZE)) && window->has_normal_rect
                                  ? window->normal_rect
                                  : window->window_rect;
  return TRUE;
}

BOOL WINAPI SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* lpwndpl)
{
  if (!lpwndpl || !find_window(hWnd)) {
    SetLastError(lpwndpl ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const RECT& r = lpwndpl->rcNormalPosition;
  // For a maximized or minimized window only the saved rectangle is replaced, and it takes effect
  // when the window is restored. A window in the normal state is moved at once.
  if (IsZoomed(hWnd) || IsIconic(hWnd)) {
    std::lock_guard lock(windows_mutex());
    if (auto window = find_window_locked(hWnd)) {
      window->normal_rect = r;
      window->has_normal_rect = true;
    }
  } else {
    SetWindowPos(hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Comes last, so a restore asked for by showCmd already uses the rectangle stored above.
  ShowWindow(hWnd, int(lpwndpl->showCmd));
  return TRUE;
}

// ---- Enabling and regions -------------------------------------------------------------------

BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable)
{
  bool was_disabled;
  {
    std::lock_guard lock(windows_mutex());
    auto window = find_window_locked(hWnd);
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    was_disabled = (window->style & WS_DISABLED) != 0;
    // Nothing to do if the state already matches: a disabled window asked to be disabled returns
    // TRUE with no message sent. The result is the former disabled state, not success.
    if (was_disabled == !bEnable)
      return was_disabled;
  }
  // A window being disabled first ends what it was doing with the mouse.
  if (!bEnable)
    SendMessageA(hWnd, WM_CANCELMODE, 0, 0);
  {
    std::lock_guard lock(windows_mutex());
    // Looked up again because the WM_CANCELMODE handler may have destroyed the window.
    auto window = find_window_locked(hWnd);
    if (!window)
      return was_disabled;
    if (bEnable)
      window->style &= ~DWORD(WS_DISABLED);
    else
      window->style |= WS_DISABLED;
  }
  if (!bEnable) {
    // Focus and mouse capture are taken away from the window and its descendants, since
    // is_enabled_locked tests a window's own bit and would still call those descendants enabled.
    HWND focus = GetFocus();
    if (focus == hWnd || IsChild(hWnd, focus))
      SetFocus(nullptr);
    HWND capture = GetCapture();
    if (capture && (capture == hWnd || IsChild(hWnd, capture)))
      ReleaseCapture();
  }
  SendMessageA(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
  redraw_scroll_bars(hWnd);
  return was_disabled;
}

BOOL WINAPI IsWindowEnabled(HWND hWnd)
{
  std::lock_guard lock(windows_mutex());
  auto window = find_window_locked(hWnd);
  return window && is_enabled_locked(*window) ? TRUE : FALSE;
}

// The window takes over hRgn and deletes the region it replaces, so the caller must not delete
// hRgn after success. On failure the old region stays and hRgn is not stored.
int WINAPI SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw)
{
  HRGN old = nullptr;
  std::vector<std::shared_ptr<Queue>> wake;
  bool top_level;
  {
    std::lock_guard lock(windows_mutex());
    auto window = find_window_locked(hWnd);
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    // The first call passes no box, so its ERROR is confirmed with a real box before the handle is
    // refused.
    if (hRgn && GetRgnBox(hRgn, nullptr) == ERROR) {
      RECT box;
      if (GetRgnBox(hRgn, &box) == ERROR) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
      }
    }
    old = window->region;
    window->region = hRgn;
    top_level = !window->parent;
    if (bRedraw && is_visible_locked(*window)) {
      // Only what the new region adds is painted; what it takes away shows the parent.
      RECT whole{0, 0, window->window_rect.right - window->window_rect.left,
                 window->window_rect.bottom - window->window_rect.top};
      // No region means the whole window, so a full rectangle stands in for it and the differences
      // can be computed alike. On a 100 by 100 window, going from none to 0..60 wide adds nothing
      // and removes 60..100.
      HRGN before = old ? CreateRectRgn(0, 0, 0, 0) : CreateRectRgnIndirect(&whole);
      if (old)
        CombineRgn(before, old, nullptr, RGN_COPY);
      HRGN after = hRgn ? CreateRectRgn(0, 0, 0, 0) : CreateRectRgnIndirect(&whole);
      if (hRgn)
        CombineRgn(after, hRgn, nullptr, RGN_COPY);
      HRGN added = CreateRectRgn(0, 0, 0, 0);
      if (CombineRgn(added, after, before, RGN_DIFF) != NULLREGION) {
        // Shifts from window to client coordinates: with the window at x 100 and its client area
        // at 104, the region moves by -4.
        OffsetRgn(added, window->window_rect.left - window->client_rect.left,
                  window->window_rect.top - window->client_rect.top);
        invalidate_locked(*window, added, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN, &wake);
      }
      HRGN removed = CreateRectRgn(0, 0, 0, 0);
      // Only a child uncovers its parent. The bounding box of the removed part is repainted, moved
      // from window coordinates into the parent's client coordinates.
      if (!top_level && CombineRgn(removed, before, after, RGN_DIFF) != NULLREGION) {
        RECT box;
        GetRgnBox(removed, &box);
        OffsetRect(&box, window->window_rect.left, window->window_rect.top);
        invalidate_uncovered_locked(window->parent, box, &wake);
      }
      DeleteObject(before);
      DeleteObject(after);
      DeleteObject(added);
      DeleteObject(removed);
    }
    if (top_level)
      window->present_due = true;
  }
  // Setting the same handle again must not delete it, as the window still uses it.
  if (old && old != hRgn)
    DeleteObject(old);
  wake_for_paint(wake);
  if (top_level)
    update_display_window(hWnd);
  return 1;
}

int WINAPI GetWindowRgn(HWND hWnd, HRGN hRgn)
{
  std::lock_guard lock(windows_mutex());
  auto window = find_window_locked(hWnd);
  if (!window || !window->region || !hRgn)
    return ERROR;
  // Copies into the caller's region, so the window keeps its own handle to itself. The result is
  // the region's type, or ERROR if the window has none.
  return CombineRgn(hRgn, window->region, nullptr, RGN_COPY);
}
