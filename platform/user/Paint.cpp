// Painting: update regions, visible regions, DCs over the back buffers, WM_PAINT selection,
// presenting, scrolling and the caret.
#include <algorithm>
#include <cstring>
#include <map>

#include "Screen.h"
#include "plat/gdi_surface.h"
#include "win/kernel.h"

namespace plat::user {

namespace {

// Upper limit for both sides of a back buffer; resize_back_buffer_locked clamps a larger window to
// it, and visible_region_with_locked cuts off whatever lies beyond the buffer.
constexpr int kMaxBuffer = 16384;

HRGN empty_region() { return CreateRectRgn(0, 0, 0, 0); }

// A null region counts as empty, so callers can pass Window::update without checking it first.
bool region_empty(HRGN region)
{
  RECT box;
  return !region || GetRgnBox(region, &box) == NULLREGION;
}

// Adds a window's area (window rectangle within its region) in buffer coordinates.
void subtract_window_locked(HRGN from, const Window& window)
{
  // The area is built in back-buffer coordinates, so `from` must be in them too. A 100 by 50
  // window whose corner is at (30,40) in the buffer takes (30,40)-(130,90) out of `from`.
  POINT origin = window_in_buffer_locked(window);
  HRGN area = CreateRectRgn(origin.x, origin.y, origin.x + (window.window_rect.right - window.window_rect.left),
                            origin.y + (window.window_rect.bottom - window.window_rect.top));
  // The window's own region is relative to its window corner. It is copied before being shifted,
  // because OffsetRgn changes its argument and the original belongs to the window.
  if (window.region) {
    HRGN shape = empty_region();
    CombineRgn(shape, window.region, nullptr, RGN_COPY);
    OffsetRgn(shape, origin.x, origin.y);
    CombineRgn(area, area, shape, RGN_AND);
    DeleteObject(shape);
  }
  CombineRgn(from, from, area, RGN_DIFF);
  DeleteObject(area);
}

// Cuts `region`, given in buffer coordinates, down to the client area of `window`. Used for
// ancestors, since a child never shows outside its parent's client area.
void intersect_client_locked(HRGN region, const Window& window)
{
  POINT origin = client_in_buffer_locked(window);
  HRGN client = CreateRectRgn(origin.x, origin.y, origin.x + (window.client_rect.right - window.client_rect.left),
                              origin.y + (window.client_rect.bottom - window.client_rect.top));
  CombineRgn(region, region, client, RGN_AND);
  DeleteObject(client);
}

void intersect_shape_locked(HRGN region, const Window& window)
{
  if (!window.region)
    return;
  POINT origin = window_in_buffer_locked(window);
  HRGN shape = empty_region();
  CombineRgn(shape, window.region, nullptr, RGN_COPY);
  OffsetRgn(shape, origin.x, origin.y);
  CombineRgn(region, region, shape, RGN_AND);
  DeleteObject(shape);
}

// Computes what can be drawn of a window: its rectangle and shape, less covering siblings, cut by
// each ancestor, less its children when they are clipped. The work is done in buffer coordinates
// and the result is shifted to be relative to the window or client corner. The caller owns the
// returned region, which is empty rather than null when nothing shows.
HRGN visible_region_with_locked(const Window& window, bool window_area, DWORD dcx)
{
  HRGN region = empty_region();
  if (!is_visible_locked(window) || window.destroying)
    return region;
  auto self = find_window_locked(window.handle);
  if (!self)
    return region;
  auto top = top_level_of_locked(self);
  if (!top || !top->back_buffer)
    return region;
  POINT origin = window_area ? window_in_buffer_locked(window) : client_in_buffer_locked(window);
  const RECT& area = window_area ? window.window_rect : window.client_rect;
  SetRectRgn(region, origin.x, origin.y, origin.x + (area.right - area.left), origin.y + (area.bottom - area.top));
  intersect_shape_locked(region, window);
  // The flags in `dcx` add to the window's styles, for this window only; ancestors further up go
  // by their own style.
  bool clip_siblings = (window.style & WS_CLIPSIBLINGS) || (dcx & DCX_CLIPSIBLINGS);
  const Window* at = &window;
  for (int depth = 0; at->parent && depth < 1000; ++depth) {
    auto parent = find_window_locked(at->parent);
    if (!parent)
      break;
    if (clip_siblings) {
      // Children are kept topmost first, so stopping at the window itself subtracts just the
      // siblings lying above it.
      for (HWND sibling : parent->children) {
        if (sibling == at->handle)
          break;
        auto other = find_window_locked(sibling);
        if (other && (other->style & WS_VISIBLE))
          subtract_window_locked(region, *other);
      }
    }
    intersect_client_locked(region, *parent);
    intersect_shape_locked(region, *parent);
    at = parent.get();
    // An ancestor's upper siblings cover this window as well, so the next round subtracts them if
    // that ancestor clips siblings.
    clip_siblings = (at->style & WS_CLIPSIBLINGS) != 0;
  }
  // The buffer can be smaller than the window, for instance when a resize could not allocate a new
  // one, so the region must end at the buffer's real size.
  HRGN bounds = CreateRectRgn(0, 0, top->buffer_width, top->buffer_height);
  CombineRgn(region, region, bounds, RGN_AND);
  DeleteObject(bounds);
  if ((window.style & WS_CLIPCHILDREN) || (dcx & DCX_CLIPCHILDREN))
    for (HWND child : window.children)
      if (auto other = find_window_locked(child); other && (other->style & WS_VISIBLE))
        subtract_window_locked(region, *other);
  // Until here everything was in buffer coordinates; drawing code and update regions count from
  // the window's or client area's own corner.
  OffsetRgn(region, -origin.x, -origin.y);
  return region;
}

// A pending update is a non-null handle, whatever it contains. That is why invalidate_locked frees
// and nulls a region that validation has emptied.
bool needs_paint(const Window& window) { return window.update || window.frame_pending || window.internal_paint; }

// Sends WM_ERASEBKGND now for a window whose erase is pending, on a DC clipped to its update
// region (GetUpdateRect/RedrawWindow with RDW_ERASENOW).
void erase_now(HWND hwnd)
{
  HDC dc = nullptr;
  {
    std::lock_guard lock(windows_mutex());
    auto window = find_window_locked(hwnd);
    if (!window || !window->erase_pending || !window->update)
      return;
    // Cleared before the message goes out, so the following BeginPaint does not erase again. The
    // update region itself stays, and with it the need for WM_PAINT.
    window->erase_pending = false;
    HRGN visible = visible_region_with_locked(*window, false, 0);
    CombineRgn(visible, visible, window->update, RGN_AND);
    auto top = top_level_of_locked(window);
    dc = create_surface_dc(top->back_buffer, client_in_buffer_locked(*window), visible);
    DeleteObject(visible);
    mark_painted_locked(*window);
  }
  if (!dc)
    return;
  // The lock is released by now: the handler is application code and may call window functions
  // that take windows_mutex.
  set_dc_window(dc, hwnd);
  SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  DeleteDC(dc);
}

// Paints the window now when it needs it, then its children (RDW_UPDATENOW).
void update_now(HWND hwnd, bool children)
{
  bool paint = false;
  // The child list is copied because handlers run without the lock and may create or destroy
  // windows. Each handle is looked up again in the recursive call, which skips those that are
  // gone.
  std::vector<HWND> kids;
  {
    std::lock_guard lock(windows_mutex());
    auto window = find_window_locked(hwnd);
    if (!window || !is_visible_locked(*window))
      return;
    paint = needs_paint(*window);
    if (children)
      kids = window->children;
  }
  if (paint)
    SendMessageA(hwnd, WM_PAINT, 0, 0);
  // Children in bottom-to-top order, so that the topmost paints last.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it)
    update_now(*it, true);
}

// Shows the top-level window that contains `hwnd`, but only if something was marked as drawn since
// the last present; repeated calls without drawing cost no further present.
void present_now(HWND hwnd)
{
  HWND top = nullptr;
  {
    std::lock_guard lock(windows_mutex());
    auto window = find_window_locked(hwnd);
    if (!window)
      return;
    auto root = top_level_of_locked(window);
    if (!root || !root->back_buffer || !root->present_due || !is_visible_locked(*root))
      return;
    // Cleared under the lock before presenting, so drawing that happens during the present marks
    // the window again and is not lost.
    root->present_due = false;
    top = root->handle;
  }
  display::current().present(top);
}

// ---- Caret ----------------------------------------------------------------------------------

struct Caret {
  HWND hwnd = nullptr;
  int width = 1, height = 1;
  POINT pos{};
  // Counts hides, so calls nest: two HideCaret calls need two ShowCaret calls. A new caret starts
  // at 1 and stays invisible until the first ShowCaret.
  int hide_level = 1;  // shown when 0
  // True while the inverted pixels are in the back buffer. It must match the buffer exactly,
  // because the same inversion both draws and removes the caret.
  bool drawn = false;
  // Set when BeginPaint took a drawn caret away, so that EndPaint knows to bring it back.
  bool hidden_for_paint = false;
  // Tick at which the caret next changes between drawn and not drawn.
  Ticks due = kNoDeadline;
};

// One caret per thread, keyed by thread id. The map is never destroyed, so no static destructor
// can pull it away from threads still running at exit.
std::map<DWORD, Caret>& carets()
{
  static auto* table = new std::map<DWORD, Caret>;  // guarded by windows_mutex
  return *table;
}

// Ticks between two blink changes. A caret shown at tick 1000 is due at 1530; if caret_tick runs
// at 1540 it toggles once and the next change is due at 2070, with no catching up.
constexpr UINT kBlink = 530;

// Inverts the caret's rectangle in its window's part of the back buffer.
void toggle_caret_locked(Caret& caret)
{
  auto window = find_window_locked(caret.hwnd);
  if (!window)
    return;
  auto top = top_level_of_locked(window);
  if (!top || !top->back_buffer)
    return;
  HRGN visible = visible_region_with_locked(*window, false, 0);
  HDC dc = create_surface_dc(top->back_buffer, client_in_buffer_locked(*window), visible);
  DeleteObject(visible);
  if (!dc)
    return;
  // Inverting the same pixels twice restores them, so no saved background is needed. It holds only
  // if nothing else changes those pixels in between, hence the undraw calls before painting,
  // scrolling and moving the caret.
  PatBlt(dc, caret.pos.x, caret.pos.y, caret.width, caret.height, DSTINVERT);
  DeleteDC(dc);
  // Flipped only after the inversion was made; the early returns above leave the flag as it was.
  caret.drawn = !caret.drawn;
  top->present_due = true;
}

void undraw_caret_locked(Caret& caret)
{
  if (caret.drawn)
    toggle_caret_locked(caret);
}

}  // namespace

HRGN visible_region_locked(const Window& window, bool window_area)
{
  return visible_region_with_locked(window, window_area, 0);
}

// Adds to or removes from what a window still has to paint, then does the same for its children.
// `region` is in client coordinates and null means the whole client area; it stays the caller's.
// Queues that need waking are gathered in `wake`, without duplicates, so that the caller can wake
// them after releasing the lock.
void invalidate_locked(Window& window, HRGN region, UINT flags, std::vector<std::shared_ptr<Queue>>* wake)
{
  if (window.destroying || window.message_only)
    return;
  RECT client{0, 0, window.client_rect.right - window.client_rect.left,
              window.client_rect.bottom - window.client_rect.top};
  // The request is cut to the client area: in a 200 by 100 client, (150,50)-(300,80) becomes
  // (150,50)-(200,80).
  HRGN area = CreateRectRgnIndirect(&client);
  if (region)
    CombineRgn(area, area, region, RGN_AND);
  bool visible = is_visible_locked(window);
  // For a hidden window, or one with redrawing turned off, the invalidation is dropped and not
  // remembered for later.
  if ((flags & RDW_INVALIDATE) && visible && !window.redraw_off) {
    bool added = !region_empty(area);
    if (added) {
      if (!window.update)
        window.update = empty_region();
      CombineRgn(window.update, window.update, area, RGN_OR);
      if (flags & RDW_ERASE)
        window.erase_pending = true;
    }
    // Equal window and client rectangles mean there is no border or bar, so a frame repaint would
    // have nothing to draw.
    bool has_frame = !EqualRect(&window.window_rect, &window.client_rect);
    if ((flags & RDW_FRAME) && has_frame) {
      window.frame_pending = true;
      added = true;
    }
    if (flags & RDW_INTERNALPAINT) {
      window.internal_paint = true;
      added = true;
    }
    if (added && wake && std::find(wake->begin(), wake->end(), window.queue) == wake->end())
      wake->push_back(window.queue);
  }
  // Without a region the whole pending update goes; with one, only that part is subtracted. An
  // update left empty is freed and nulled, or needs_paint would keep reporting the window.
  if (flags & RDW_VALIDATE) {
    if (window.update) {
      if (region)
        CombineRgn(window.update, window.update, area, RGN_DIFF);
      if (!region || region_empty(window.update)) {
        DeleteObject(window.update);
        window.update = nullptr;
      }
    }
    // A pending erase belongs to the update region, so it ends when no update is left, even
    // without RDW_NOERASE.
    if ((flags & RDW_NOERASE) || !window.update)
      window.erase_pending = false;
    if (flags & RDW_NOFRAME)
      window.frame_pending = false;
    if (flags & RDW_NOINTERNALPAINT)
      window.internal_paint = false;
  }
  // RDW_ALLCHILDREN wins over everything else. Without it, children are included unless
  // RDW_NOCHILDREN is given or the parent has WS_CLIPCHILDREN and so does not draw over them.
  bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(window.style & WS_CLIPCHILDREN));
  if (children) {
    for (HWND hwnd : window.children) {
      auto child = find_window_locked(hwnd);
      if (!child || !(child->style & WS_VISIBLE))
        continue;
      // Child rectangles are in the parent's client coordinates, the same as `area`, so they can
      // be intersected directly.
      HRGN part = empty_region();
      CombineRgn(part, area, nullptr, RGN_COPY);
      HRGN box = CreateRectRgnIndirect(&child->window_rect);
      CombineRgn(part, part, box, RGN_AND);
      DeleteObject(box);
      if (!region_empty(part)) {
        UINT child_flags = flags;
        // What reaches the child's edges or bars repaints its frame as well.
        HRGN outside = empty_region();
        HRGN client = CreateRectRgnIndirect(&child->client_rect);
        if ((flags & RDW_INVALIDATE) && CombineRgn(outside, part, client, RGN_DIFF) != NULLREGION)
          child_flags |= RDW_FRAME;
        DeleteObject(client);
        DeleteObject(outside);
        // Moves the part into the child's client coordinates. For a child at (10,10)-(110,60) with
        // its client area at (12,30)-(108,58), a parent area of (0,0)-(50,40) gives the part
        // (10,10)-(50,40). That touches the frame, and shifts to (-2,-20)-(38,10), which the
        // recursive call cuts to (0,0)-(38,10).
        OffsetRgn(part, -child->client_rect.left, -child->client_rect.top);
        invalidate_locked(*child, part, child_flags, wake);
      }
      DeleteObject(part);
    }
  }
  DeleteObject(area);
}

// Repaints what appears in a parent when a child leaves `area`, given in the parent's client
// coordinates. RDW_ALLCHILDREN reaches the other children there even if the parent has
// WS_CLIPCHILDREN.
void invalidate_uncovered_locked(HWND parent_handle, const RECT& area, std::vector<std::shared_ptr<Queue>>* wake)
{
  auto parent = find_window_locked(parent_handle);
  if (!parent)
    return;
  HRGN region = CreateRectRgnIndirect(&area);
  invalidate_locked(*parent, region, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN, wake);
  DeleteObject(region);
}

void wake_for_paint(const std::vector<std::shared_ptr<Queue>>& queues)
{
  for (auto& queue : queues)
    if (queue)
      queue->wake_up(QS_PAINT);
}

// Fits the back buffer to the window's size, keeping what was already drawn. Nothing in the window
// changes until the new buffer is complete, so a failed allocation leaves the old buffer, with its
// old size, in use.
void resize_back_buffer_locked(Window& window)
{
  // At least 1 by 1, so that a window of zero size still gets a valid bitmap.
  int width = std::clamp<int>(window.window_rect.right - window.window_rect.left, 1, kMaxBuffer);
  int height = std::clamp<int>(window.window_rect.bottom - window.window_rect.top, 1, kMaxBuffer);
  if (window.back_buffer && window.buffer_width == width && window.buffer_height == height)
    return;
  HBITMAP buffer = create_surface_bitmap(width, height);
  BitmapPixels pixels;
  if (!buffer || !bitmap_pixels(buffer, &pixels)) {
    if (buffer)
      DeleteObject(buffer);
    return;
  }
  // Copies the common top-left part at 4 bytes a pixel, row by row because the two pitches may
  // differ. Going from 800x600 to 640x700 copies 600 rows of 2560 bytes.
  if (window.buffer_bits) {
    int rows = std::min(height, window.buffer_height), bytes = std::min(width, window.buffer_width) * 4;
    for (int y = 0; y < rows; ++y)
      memcpy(pixels.bits + ptrdiff_t(y) * pixels.pitch, window.buffer_bits + ptrdiff_t(y) * window.buffer_pitch,
             size_t(bytes));
  }
  // The display gets the new pixels before the old bitmap is deleted; the other way round it would
  // be left holding freed memory.
  display::current().set_buffer(window.handle, pixels.bits, width, height, pixels.pitch);
  if (window.back_buffer)
    DeleteObject(window.back_buffer);
  window.back_buffer = buffer;
  window.buffer_bits = pixels.bits;
  window.buffer_width = width;
  window.buffer_height = height;
  window.buffer_pitch = pixels.pitch;
  window.present_due = true;
}

// Picks the next window of a thread that should get WM_PAINT, or null. Candidates are gathered
// under the lock and `passes` is called after it is released, as it is the caller's code.
HWND window_to_paint(DWORD thread_id, const std::function<bool(HWND)>& passes)
{
  std::vector<HWND> candidates;
  {
    std::lock_guard lock(windows_mutex());
    std::function<bool(const Window&)> walk = [&](const Window& window) {
      // Leaving here skips the whole subtree, so children of hidden, minimized or dying windows
      // are not offered.
      if (!(window.style & WS_VISIBLE) || (window.style & WS_MINIMIZE) || window.destroying)
        return false;
      if (window.thread_id == thread_id && needs_paint(window)) {
        candidates.push_back(window.handle);
        // Bounds the work: the walk stops at the 65th candidate, and returning true unwinds all
        // levels of the recursion.
        if (candidates.size() > 64)
          return true;
      }
      // A window comes before its children, and children go bottom to top, so upper windows are
      // painted over lower ones.
      for (auto it = window.children.rbegin(); it != window.children.rend(); ++it)
        if (auto child = find_window_locked(*it); child && walk(*child))
          return true;
      return false;
    };
    for (HWND hwnd : top_level_z_order_locked())
      if (auto window = find_window_locked(hwnd); window && walk(*window))
        break;
  }
  for (HWND hwnd : candidates)
    if (passes(hwnd))
      return hwnd;
  return nullptr;
}

// Presents the thread's own visible top-level windows that were drawn on. A hidden window keeps
// its present_due mark until it is visible again.
void present_painted(DWORD thread_id)
{
  std::vector<HWND> due;
  {
    std::lock_guard lock(windows_mutex());
    for (HWND hwnd : top_level_z_order_locked()) {
      auto window = find_window_locked(hwnd);
      if (window && window->thread_id == thread_id && window->present_due && window->back_buffer &&
          is_visible_locked(*window)) {
        window->present_due = false;
        due.push_back(hwnd);
      }
    }
  }
  for (HWND hwnd : due)
    display::current().present(hwnd);
}

// Only top-level windows own a buffer, so drawing in a child marks its top-level window. Nothing
// is shown yet; present_now or present_painted does that.
void mark_painted_locked(const Window& window)
{
  auto self = find_window_locked(window.handle);
  if (!self)
    return;
  if (auto top = top_level_of_locked(self))
    top->present_due = true;
}

// Takes the caret out before the window is painted. Painting over an inverted caret would make the
// next toggle leave a stray inverted block instead of removing it.
void caret_hide_for_paint(HWND hwnd)
{
  std::lock_guard lock(windows_mutex());
  auto it = carets().find(GetCurrentThreadId());
  if (it == carets().end() || it->second.hwnd != hwnd || !it->second.drawn)
    return;
  undraw_caret_locked(it->second);
  it->second.hidden_for_paint = true;
}

void caret_restore_after_paint(HWND hwnd)
{
  std::lock_guard lock(windows_mutex());
  auto it = carets().find(GetCurrentThreadId());
  if (it == carets().end() || it->second.hwnd != hwnd || !it->second.hidden_for_paint)
    return;
  it->second.hidden_for_paint = false;
  // If the handler called HideCaret while painting, the level is above 0 and the caret stays off.
  if (it->second.hide_level == 0)
    toggle_caret_locked(it->second);
}

// The tick when the thread must next call caret_tick, or kNoDeadline if it has no caret or a
// hidden one.
Ticks caret_due(DWORD thread_id)
{
  std::lock_guard lock(windows_mutex());
  auto it = carets().find(thread_id);
  return it == carets().end() || it->second.hide_level != 0 ? kNoDeadline : it->second.due;
}

void caret_tick(DWORD thread_id)
{
  std::lock_guard lock(windows_mutex());
  auto it = carets().find(thread_id);
  if (it == carets().end() || it->second.hide_level != 0 || it->second.due > clock_ticks())
    return;
  toggle_caret_locked(it->second);
  it->second.due = clock_ticks() + kBlink;
}

}  // namespace plat::user

using namespace plat;
using namespace plat::user;

HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint)
{
  if (!lpPaint) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  *lpPaint = PAINTSTRUCT{};
  bool frame = false;
  {
    std::lock_guard lock(windows_mutex());
    auto window = find_window_locked(hWnd);
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    // Taken and cleared before WM_NCPAINT is sent, so a frame invalidated during that message is
    // kept for another round.
    frame = window->frame_pending;
    window->frame_pending = false;
  }
  caret_hide_for_paint(hWnd);
  // A wParam of 1 asks for the entire frame to be drawn.
  if (frame)
    SendMessageA(hWnd, WM_NCPAINT, 1, 0);
  HDC dc = nullptr;
  bool erase = false;
  RECT box{};
  {
    std::lock_guard lock(windows_mutex());
    // Looked up again because the WM_NCPAINT handler ran without the lock and may have destroyed
    // the window.
    auto window = find_window_locked(hWnd);
    if (!window)
      return nullptr;
    // The update region is taken over here, which validates the window. Anything invalidated from
    // now on, even by the paint handler itself, starts a new region and leads to another WM_PAINT.
    HRGN update = window->update;
    window->update = nullptr;
    erase = window->erase_pending;
    window->erase_pending = false;
    window->internal_paint = false;
    HRGN visible = visible_region_locked(*window, false);
    if (update) {
      CombineRgn(visible, visible, update, RGN_AND);
      DeleteObject(update);
    } else {
      // With nothing to update, the DC gets an empty clip: drawing has no effect and rcPaint is
      // empty.
      SetRectRgn(visible, 0, 0, 0, 0);
    }
    GetRgnBox(visible, &box);
    auto top = top_level_of_locked(window);
    dc = create_surface_dc(top ? top->back_buffer : nullptr, client_in_buffer_locked(*window), visible);
    DeleteObject(visible);
    mark_painted_locked(*window);
  }
  if (!dc)
    return nullptr;
  set_dc_window(dc, hWnd);
  lpPaint->hdc = dc;
  lpPaint->rcPaint = box;
  lpPaint->fErase = FALSE;
  // A nonzero answer means the handler erased the background; zero leaves fErase TRUE, telling the
  // painter to do it.
  if (erase)
    lpPaint->fErase = SendMessageA(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

// Frees the DC made by BeginPaint and puts the caret back on top of the new content. It does not
// present: BeginPaint marked the window, and the result is shown by a later present.
BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint)
{
  if (!lpPaint)
    return FALSE;
  if (lpPaint->hdc)
    DeleteDC(lpPaint->hdc);
  caret_restore_after_paint(hWnd);
  return TRUE;
}

// Makes a DC over the top-level window's buffer, clipped to the window's visible part. `hrgnClip`
// is copied, so it stays the caller's and unchanged.
HDC WINAPI GetDCEx(HWND hWnd, HRGN hrgnClip, DWORD flags)
{
  if (!hWnd) {
    // With no window there is no buffer to draw on, so the DC has neither surface nor clip region.
    HDC dc = create_surface_dc(nullptr, {0, 0}, nullptr);
    return dc;
  }
  HDC dc;
  {
    std::lock_guard lock(windows_mutex());
    auto window = find_window_locked(hWnd);
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    bool window_area = (flags & DCX_WINDOW) != 0;
    HRGN visible = visible_region_with_locked(*window, window_area, flags);
    if (hrgnClip && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) {
      // The clip region is in screen coordinates.
      POINT origin = client_on_screen_locked(*window);
      // Steps back from the client corner to the window corner. If the client area is at (108,131)
      // on screen and 8 right of and 31 below the window corner, the origin becomes (100,100), and
      // a clip point at (150,150) becomes (50,50).
      if (window_area) {
        origin.x -= window->client_rect.left - window->window_rect.left;
        origin.y -= window->client_rect.top - window->window_rect.top;
      }
      HRGN clip = empty_region();
      CombineRgn(clip, hrgnClip, nullptr, RGN_COPY);
      OffsetRgn(clip, -origin.x, -origin.y);
      CombineRgn(visible, visible, clip, (flags & DCX_INTERSECTRGN) ? RGN_AND : RGN_DIFF);
      DeleteObject(clip);
    }
    auto top = top_level_of_locked(window);
    POINT origin = window_area ? window_in_buffer_locked(*window) : client_in_buffer_locked(*window);
    dc = create_surface_dc(top ? top->back_buffer : nullptr, origin, visible);
    DeleteObject(visible);
    // Drawing through the DC is not tracked, so the window is marked as soon as the DC is handed
    // out. ReleaseDC marks it again, since a present in between would have cleared the mark.
    mark_painted_locked(*window);
  }
  if (dc)
    set_dc_window(dc, hWnd);
  return dc;
}

HDC WINAPI GetDC(HWND hWnd) { return GetDCEx(hWnd, nullptr, 0); }
HDC WINAPI GetWindowDC(HWND hWnd) { return GetDCEx(hWnd, nullptr, DCX_WINDOW); }

int WINAPI ReleaseDC(HWND hWnd, HDC hDC)
{
  if (!hDC)
    return 0;
  bool own = false;
  if (hWnd) {
    std::lock_guard lock(windows_mutex());
    if (auto window = find_window_locked(hWnd)) {
      mark_painted_locked(*window);
      own = window->thread_id == GetCurrentThreadId();
    }
  }
  int released = DeleteDC(hDC) ? 1 : 0;
  // What was drawn outside WM_PAINT is shown at once, not when the thread next goes idle: a
  // thread that draws and then pauses is seen during the pause. Another thread's window is
  // shown by its own thread, which may be painting it.
  if (own)
    present_now(hWnd);
  return released;
}

HWND WINAPI WindowFromDC(HDC hDC) { return dc_window(hDC); }

namespace {

std::vector<HWND> all_top_levels()
{
  std::lock_guard lock(windows_mutex());
  return top_level_z_order_locked();
}

BOOL redraw(HWND hwnd, HRGN region, UINT flags)
{
  // No window means all top-level ones, with all their children. The list is a copy, so each
  // window can be handled without holding the lock.
  if (!hwnd) {
    for (HWND top : all_top_levels())
      redraw(top, region, flags | RDW_ALLCHILDREN);
    return TRUE;
  }
  std::vector<std::shared_ptr<Queue>> wake;
  {
    std::lock_guard lock(windows_mutex());
    auto window = find_window_locked(hwnd);
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    if (flags & (RDW_INVALIDATE | RDW_VALIDATE | RDW_INTERNALPAINT | RDW_NOINTERNALPAINT | RDW_NOERASE | RDW_NOFRAME))
      invalidate_locked(*window, region, flags, &wake);
  }
  // Done after the lock is released, so the woken threads do not run straight into it.
  wake_for_paint(wake);
  // RDW_UPDATENOW takes precedence over RDW_ERASENOW, because painting includes the erase. The
  // erase alone covers just this window, not its children.
  if (flags & RDW_UPDATENOW) {
    update_now(hwnd, (flags & RDW_ALLCHILDREN) || !(flags & RDW_NOCHILDREN));
    present_now(hwnd);
  } else if (flags & RDW_ERASENOW) {
    erase_now(hwnd);
  }
  return TRUE;
}

// A null rectangle gives a null region, which invalidate_locked reads as the whole client area.
HRGN region_of_rect(const RECT* rect) { return rect ? CreateRectRgnIndirect(rect) : nullptr; }

}  // namespace

BOOL WINAPI RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags)
{
  // A region from the caller wins over the rectangle and is not freed here; only the one made from
  // the rectangle is.
  HRGN own = hrgnUpdate ? nullptr : region_of_rect(lprcUpdate);
  BOOL ok = redraw(hWnd, hrgnUpdate ? hrgnUpdate : own, flags);
  if (own)
    DeleteObject(own);
  return ok;
}

BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase)
{
  return RedrawWindow(hWnd, lpRect, nullptr, RDW_INVALIDATE | (bErase ? RDW_ERASE : 0));
}

BOOL WINAPI InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase)
{
  return RedrawWindow(hWnd, nullptr, hRgn, RDW_INVALIDATE | (bErase ? RDW_ERASE : 0));
}

BOOL WINAPI ValidateRect(HWND hWnd, const RECT* lpRect)
{
  // RDW_NOCHILDREN keeps the children's own pending updates; validating a parent does not mean
  // they have been painted.
  return RedrawWindow(hWnd, lpRect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL WINAPI ValidateRgn(HWND hWnd, HRGN hRgn)
{
  return RedrawWindow(hWnd, nullptr, hRgn, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase)
{
  // Runs before the lock is taken, as it sends a message. It leaves the update region in place, so
  // the result below is still the full pending area.
  if (bErase)
    erase_now(hWnd);
  std::lock_guard lock(windows_mutex());
  auto window = find_window_locked(hWnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  RECT box{};
  if (window->update)
    GetRgnBox(window->update, &box);
  if (lpRect)
    *lpRect = box;
  return IsRectEmpty(&box) ? FALSE : TRUE;
}

int WINAPI GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL bErase)
{
  if (bErase)
    erase_now(hWnd);
  std::lock_guard lock(windows_mutex());
  auto window = find_window_locked(hWnd);
  if (!window || !hRgn)
    return ERROR;
  if (!window->update) {
    SetRectRgn(hRgn, 0, 0, 0, 0);
    return NULLREGION;
  }
  return CombineRgn(hRgn, window->update, nullptr, RGN_COPY);
}

// Paints without waiting for the message loop: the window first, then its descendants, then one
// present for the finished result.
BOOL WINAPI UpdateWindow(HWND hWnd)
{
  if (!find_window(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  update_now(hWnd, true);
  present_now(hWnd);
  return TRUE;
}

// Moves the pixels of an area, works out what that uncovered, shifts pending updates and, if
// asked, child windows, then invalidates the uncovered part if asked. Returns the uncovered
// region's type, or ERROR if the window has no client rectangle.
int WINAPI ScrollWindowEx(HWND hWnd, int dx, int dy, const RECT* prcScroll, const RECT* prcClip, HRGN hrgnUpdate,
                          LPRECT prcUpdate, UINT flags)
{
  RECT client;
  if (!GetClientRect(hWnd, &client))
    return ERROR;
  RECT area = prcScroll ? *prcScroll : client;
  IntersectRect(&area, &area, &client);
  RECT clip = prcClip ? *prcClip : client;
  IntersectRect(&clip, &clip, &client);
  {
    // The caret is removed first, or its inverted pixels would be moved along and remain at the
    // new place.
    std::lock_guard lock(windows_mutex());
    auto it = carets().find(GetCurrentThreadId());
    if (it != carets().end() && it->second.hwnd == hWnd)
      undraw_caret_locked(it->second);
  }
  // Move the pixels through a copy, so that overlapping source and target stay right.
  HDC dc = GetDC(hWnd);
  int width = area.right - area.left, height = area.bottom - area.top;
  if (dc && width > 0 && height > 0) {
    HDC copy = CreateCompatibleDC(dc);
    HBITMAP pixels = create_surface_bitmap(width, height);
    HGDIOBJ old = SelectObject(copy, pixels);
    BitBlt(copy, 0, 0, width, height, dc, area.left, area.top, SRCCOPY);
    // Set after the source was read, so pixels from outside the clip rectangle can still move into
    // it while nothing outside is overwritten.
    IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    BitBlt(dc, area.left + dx, area.top + dy, width, height, copy, 0, 0, SRCCOPY);
    SelectObject(copy, old);
    DeleteObject(pixels);
    DeleteDC(copy);
  }
  if (dc)
    ReleaseDC(hWnd, dc);
  // What the move uncovered within the clip rectangle.
  HRGN uncovered = CreateRectRgnIndirect(&area);
  // Scrolling (0,0)-(200,100) by dy = -20 moves it to (0,-20)-(200,80), which leaves
  // (0,80)-(200,100) uncovered.
  RECT moved = area;
  OffsetRect(&moved, dx, dy);
  HRGN moved_region = CreateRectRgnIndirect(&moved);
  CombineRgn(uncovered, uncovered, moved_region, RGN_DIFF);
  HRGN clip_region = CreateRectRgnIndirect(&clip);
  CombineRgn(uncovered, uncovered, clip_region, RGN_AND);
  // Pending updates inside the area move with the pixels.
  {
    std::lock_guard lock(windows_mutex());
    auto window = find_window_locked(hWnd);
    // The shifted copy is added and the old place stays pending as well: with dy = -20, an update
    // at (0,50)-(200,60) also gains (0,30)-(200,40).
    if (window && window->update) {
      HRGN inside = empty_region();
      HRGN area_region = CreateRectRgnIndirect(&area);
      CombineRgn(inside, window->update, area_region, RGN_AND);
      OffsetRgn(inside, dx, dy);
      CombineRgn(inside, inside, clip_region, RGN_AND);
      CombineRgn(window->update, window->update, inside, RGN_OR);
      DeleteObject(inside);
      DeleteObject(area_region);
    }
  }
  if (flags & SW_SCROLLCHILDREN) {
    std::vector<HWND> children;
    {
      std::lock_guard lock(windows_mutex());
      if (auto window = find_window_locked(hWnd))
        children = window->children;
    }
    for (HWND child : children) {
      RECT r;
      GetWindowRect(child, &r);
      // Turns the screen rectangle into client coordinates of the scrolled window, which
      // SetWindowPos expects for a child.
      MapWindowPoints(nullptr, hWnd, reinterpret_cast<POINT*>(&r), 2);
      RECT overlap;
      // With a scroll rectangle only children touching it move; without one, all of them do.
      if (prcScroll && !IntersectRect(&overlap, &r, prcScroll))
        continue;
      SetWindowPos(child, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  if (flags & SW_INVALIDATE)
    RedrawWindow(hWnd, nullptr, uncovered, RDW_INVALIDATE | ((flags & SW_ERASE) ? RDW_ERASE : 0));
  // Copying the region onto itself changes nothing; it is done for the return value, which tells
  // an empty, simple or complex region.
  int result = CombineRgn(uncovered, uncovered, nullptr, RGN_COPY);
  if (hrgnUpdate)
    CombineRgn(hrgnUpdate, uncovered, nullptr, RGN_COPY);
  if (prcUpdate)
    GetRgnBox(uncovered, prcUpdate);
  DeleteObject(uncovered);
  DeleteObject(moved_region);
  DeleteObject(clip_region);
  {
    std::lock_guard lock(windows_mutex());
    auto it = carets().find(GetCurrentThreadId());
    // The caret returns at its unchanged client position; it does not scroll with the content.
    if (it != carets().end() && it->second.hwnd == hWnd && it->second.hide_level == 0 && !it->second.drawn)
      toggle_caret_locked(it->second);
  }
  return result;
}

BOOL WINAPI ScrollWindow(HWND hWnd, int XAmount, int YAmount, const RECT* lpRect, const RECT* lpClipRect)
{
  // Children move along only when the whole client area is scrolled.
  UINT flags = SW_INVALIDATE | SW_ERASE | (lpRect ? 0 : SW_SCROLLCHILDREN);
  return ScrollWindowEx(hWnd, XAmount, YAmount, lpRect, lpClipRect, nullptr, nullptr, flags) != ERROR;
}

// ---- Caret ----------------------------------------------------------------------------------

BOOL WINAPI CreateCaret(HWND hWnd, HBITMAP, int nWidth, int nHeight)
{
  std::lock_guard lock(windows_mutex());
  auto window = find_window_locked(hWnd);
  // A caret belongs to the calling thread's table entry, so the window must be one of that
  // thread's own.
  if (!window || window->thread_id != GetCurrentThreadId()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  Caret& caret = carets()[GetCurrentThreadId()];
  // The thread's previous caret is undrawn before its entry is reset; afterwards its position and
  // size would be lost and its pixels would stay inverted.
  undraw_caret_locked(caret);
  caret = Caret{};
  caret.hwnd = hWnd;
  caret.width = nWidth > 0 ? nWidth : 1;
  caret.height = nHeight > 0 ? nHeight : 1;
  return TRUE;
}

BOOL WINAPI DestroyCaret()
{
  std::lock_guard lock(windows_mutex());
  auto it = carets().find(GetCurrentThreadId());
  if (it == carets().end())
    return FALSE;
  undraw_caret_locked(it->second);
  carets().erase(it);
  return TRUE;
}

BOOL WINAPI ShowCaret(HWND hWnd)
{
  std::lock_guard lock(windows_mutex());
  auto it = carets().find(GetCurrentThreadId());
  // A caret that is already shown returns FALSE, so the level cannot drop below 0.
  if (it == carets().end() || (hWnd && it->second.hwnd != hWnd) || it->second.hide_level == 0)
    return FALSE;
  if (--it->second.hide_level == 0) {
    toggle_caret_locked(it->second);
    it->second.due = clock_ticks() + kBlink;
    if (auto window = find_window_locked(it->second.hwnd))
      window->queue->wake_up(0);
  }
  return TRUE;
}

BOOL WINAPI HideCaret(HWND hWnd)
{
  std::lock_guard lock(windows_mutex());
  auto it = carets().find(GetCurrentThreadId());
  if (it == carets().end() || (hWnd && it->second.hwnd != hWnd))
    return FALSE;
  // The caret is undrawn at once, and the level rises even if it was already hidden, so as many
  // ShowCaret calls are needed to bring it back.
  undraw_caret_locked(it->second);
  ++it->second.hide_level;
  return TRUE;
}

BOOL WINAPI SetCaretPos(int X, int Y)
{
  std::lock_guard lock(windows_mutex());
  auto it = carets().find(GetCurrentThreadId());
  if (it == carets().end())
    return FALSE;
  bool was_drawn = it->second.drawn;
  // Must come before the position changes, since the inversion has to hit the old pixels to remove
  // them.
  undraw_caret_locked(it->second);
  it->second.pos = {X, Y};
  if (was_drawn || it->second.hide_level == 0) {
    if (it->second.hide_level == 0)
      toggle_caret_locked(it->second);
    // Each move shows the caret and restarts the blink interval, so it stays solid while moves
    // come faster than kBlink.
    it->second.due = clock_ticks() + kBlink;
  }
  return TRUE;
}

BOOL WINAPI GetCaretPos(LPPOINT lpPoint)
{
  std::lock_guard lock(windows_mutex());
  auto it = carets().find(GetCurrentThreadId());
  if (it == carets().end() || !lpPoint)
    return FALSE;
  *lpPoint = it->second.pos;
  return TRUE;
}

UINT WINAPI GetCaretBlinkTime() { return kBlink; }
