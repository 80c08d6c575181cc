// The screen side of the window layer, internal to platform/user: geometry and z-order
// (Geometry.cpp), painting and back buffers (Paint.cpp), input, focus and capture (Input.cpp),
// the default handling of screen messages (DefScreen.cpp), and system facts (System.cpp).
//
// Functions named *_locked expect windows_mutex() held; the others take it themselves and
// call window procedures only without it.
#pragma once

#include <functional>

#include "UserState.h"
#include "win/gdi.h"

namespace plat::user {

// Once per process, from every queue's creation: system colours into GDI, "user32.dll" for
// GetProcAddress, the input sink and the window locator of the display.
void screen_init();

// ---- Creation and destruction (called by Windows.cpp) ---------------------------------------
// Before WM_NCCREATE: rectangles, z-order place, back buffer.
void screen_window_created(const std::shared_ptr<Window>& window, int x, int y, int cx, int cy);
// Before WM_NCCREATE of overlapped and sizable windows: WM_GETMINMAXINFO, and the window kept
// within the tracking limits it answers; the size it has then.
SIZE screen_window_limit_size(HWND hwnd);
// Between WM_NCCREATE and WM_CREATE: WM_NCCALCSIZE sets the client rectangle.
void screen_window_calc_size(HWND hwnd);
// After WM_CREATE: WM_SIZE and WM_MOVE (an overlapped window gets them at its first show, from
// WM_WINDOWPOSCHANGED).
void screen_window_ready(HWND hwnd);
// The first show of a window created with WS_VISIBLE.
void screen_window_show_created(HWND hwnd);
// Before WM_DESTROY: hidden, capture, focus and activation move on.
void screen_window_destroying(HWND hwnd);
// After the window left the table: buffers, regions, z-order and the display.
void screen_window_gone(const std::shared_ptr<Window>& window);

// ---- Geometry -------------------------------------------------------------------------------
std::vector<HWND>& top_level_z_order_locked();  // topmost first
std::shared_ptr<Window> top_level_of_locked(const std::shared_ptr<Window>& window);
bool is_visible_locked(const Window& window);  // with every ancestor, and not minimized
bool is_enabled_locked(const Window& window);  // the window itself
// The window's client origin and window origin in its top-level window's buffer.
POINT client_in_buffer_locked(const Window& window);
POINT window_in_buffer_locked(const Window& window);
// The client origin on the screen.
POINT client_on_screen_locked(const Window& window);
// The top-level window of this process under a screen point (z-order, regions, visibility).
HWND top_level_at_locked(POINT screen);
// The deepest visible child of `top` under a screen point whose every ancestor is enabled
// (a disabled child counts as part of its parent).
HWND deepest_child_at_locked(HWND top, POINT screen);
// Tells the display where a top-level window is and how it looks.
void update_display_window(HWND hwnd);

// ---- Painting -------------------------------------------------------------------------------
// A new region: the visible part of the client area (or the whole window with `window_area`),
// in those coordinates.
HRGN visible_region_locked(const Window& window, bool window_area);
// Invalidation with RedrawWindow's flags; `region` in client coordinates (null: everything).
// Queues to wake are added to `wake`.
void invalidate_locked(Window& window, HRGN region, UINT flags, std::vector<std::shared_ptr<Queue>>* wake);
// Invalidates a parent's part uncovered by a child (`area` in the parent's client coordinates).
void invalidate_uncovered_locked(HWND parent, const RECT& area, std::vector<std::shared_ptr<Queue>>* wake);
void wake_for_paint(const std::vector<std::shared_ptr<Queue>>& queues);
// Reallocates a top-level window's back buffer for its window rectangle.
void resize_back_buffer_locked(Window& window);
// The outermost window of the thread that needs WM_PAINT and passes the filter, or null.
HWND window_to_paint(DWORD thread_id, const std::function<bool(HWND)>& passes);
// Shows the back buffers of the thread's top-level windows painted since the last time.
void present_painted(DWORD thread_id);
void mark_painted_locked(const Window& window);
// Caret drawing around paints (Paint.cpp).
void caret_hide_for_paint(HWND hwnd);
void caret_restore_after_paint(HWND hwnd);
Ticks caret_due(DWORD thread_id);
void caret_tick(DWORD thread_id);

// ---- Input (called by Queue.cpp) ------------------------------------------------------------
// Turns the queue's raw input into messages (sends WM_NCHITTEST, WM_SETCURSOR, activation),
// one event at a time until a message the caller wants is there: input is judged when it is
// taken, so that capture and key state set by one message apply to the next.
void cook_input(const std::shared_ptr<Queue>& queue, const std::function<bool(const MSG&)>& wanted);
// WM_MOUSEHOVER for the queue's thread when its time has come (no lock held).
bool take_hover(const std::shared_ptr<Queue>& queue, const std::function<bool(const MSG&)>& passes, MSG* out);
Ticks hover_deadline(const std::shared_ptr<Queue>& queue);
// Makes another window active when `leaving` (active) is hidden, minimised or destroyed.
void activate_next(HWND leaving);
// Tells the display to show a cursor: a standard shape, the cursor's own picture, or none for
// a null handle (Icons.cpp).
void show_cursor(HCURSOR cursor);
void forget_input_of_window(HWND hwnd);
// The process's active top-level window, whichever thread owns it.
HWND active_window_locked();
bool display_delivers_text();
// TranslateMessage's character for a key down, or 0.
int character_for_key(UINT vk, bool delivers_text);

// ---- Default handling -----------------------------------------------------------------------
// DefWindowProc's screen messages; `handled` false leaves the message to the message side.
LRESULT screen_default(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool* handled);
// The non-client edges DefWindowProc gives a window of these styles (left, top, right, bottom).
RECT frame_edges(DWORD style, DWORD ex_style, bool child);

// ---- Non-client area (ScrollBars.cpp) -------------------------------------------------------
// Where DefWindowProc puts the parts of a window of these styles whose window rectangle is
// `window`, in the same coordinates: inside the edges, the vertical bar along the right, the
// horizontal bar along the bottom, the size box in the corner when both show, the client area
// in what is left. A part that is not there is empty.
struct NonClientParts {
  RECT client{};
  RECT bar[2]{};  // [SB_HORZ], [SB_VERT]
  RECT size_box{};
};
NonClientParts nonclient_parts(DWORD style, DWORD ex_style, bool child, const RECT& window);
// Draws the window's own bars and size box on a window DC.
void paint_scroll_bars(HWND hwnd, HDC window_dc);
// Draws them now (a window enabled or disabled shows it in its bars).
void redraw_scroll_bars(HWND hwnd);
// DefWindowProc's non-client mouse messages for the bars: a press starts tracking (with
// capture and the repeat timer), moves and the release go on to it. False when not a bar's.
bool scroll_bar_mouse(HWND hwnd, UINT msg, WPARAM hit, POINT screen);
// While the window tracks a press on one of its bars: HTVSCROLL or HTHSCROLL, so that captured
// mouse input reaches it as non-client messages; else 0.
int scroll_tracking_hit(HWND hwnd);
// The capture left `hwnd`: a tracking press ends.
void scroll_capture_lost(HWND hwnd);

}  // namespace plat::user
