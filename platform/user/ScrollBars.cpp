// The windows' own scroll bars: their place in the non-client area, their values
// (SetScrollInfo and its kin; SB_CTL goes to the "ScrollBar" control by its SBM_ messages),
// their drawing and the tracking of a press on them.
//
// A press is tracked with the capture rather than a loop of its own: while it lasts, the
// captured mouse input reaches the window as WM_NCMOUSEMOVE/WM_NCLBUTTONUP with the bar's hit
// code (Input.cpp asks scroll_tracking_hit), DefWindowProc passes them here, and a thread timer
// repeats the arrow or the track. The thread's other windows go on as usual.
#include <algorithm>

#include "Screen.h"
#include "win/kernel.h"

namespace plat::user {

namespace {

// Places, draws and drives the bars in a window's non-client area and answers the scroll calls for
// them. Values, style bits and disabled arrows live in the window record under windows_mutex,
// while the press in progress lives in the thread's own t_track. Painting and mouse code copies a
// BarView under the lock, then draws and sends messages with the lock released, because the
// receivers call back into functions that take it. A press starts in scroll_bar_mouse, reaches the
// window as WM_HSCROLL or WM_VSCROLL, and finishes in end_track.
constexpr UINT_PTR kRepeatTimer = 0xFFF0;

DWORD bar_bit(int bar) { return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

// The press in progress on a bar of one of the thread's windows.
struct NonClientTrack {
  HWND hwnd = nullptr;
  int bar = SB_VERT;
  scrollbar::Tracker tracker;
};
thread_local NonClientTrack t_track;

// Both tests are needed: t_track still names the window after a press has ended, and only the
// tracker knows that it is over.
bool tracking(HWND hwnd) { return t_track.hwnd == hwnd && t_track.tracker.active(); }

// What drawing and tracking need of one bar, in window coordinates.
struct BarView {
  bool shown = false;
  bool redraw_off = false;  // WM_SETREDRAW FALSE: the bar changes unseen until the next paint
  RECT rect{};
  POINT window_on_screen{};
  scrollbar::Values values;
  scrollbar::Look look;
};

// Takes one consistent copy under the lock. False means that the window is gone; a window that
// merely lacks the bar gives true with shown left false.
bool bar_view(HWND hwnd, int bar, BarView* out)
{
  std::lock_guard lock(windows_mutex());
  auto window = find_window_locked(hwnd);
  if (!window)
    return false;
  // The window rectangle is moved to the origin, since a window device context counts from the
  // window's top left corner.
  RECT local{0, 0, window->window_rect.right - window->window_rect.left,
             window->window_rect.bottom - window->window_rect.top};
  NonClientParts parts = nonclient_parts(window->style, window->ex_style, window->parent != nullptr, local);
  out->shown = (window->style & bar_bit(bar)) && !IsRectEmpty(&parts.bar[bar]);
  out->redraw_off = window->redraw_off;
  out->rect = parts.bar[bar];
  POINT client = client_on_screen_locked(*window);
  // The window's screen origin is found backwards from the client area. A client area at (104,
  // 123) on the screen that lies (4, 23) inside its window puts the window at (100, 100).
  out->window_on_screen = {client.x - (window->client_rect.left - window->window_rect.left),
                           client.y - (window->client_rect.top - window->window_rect.top)};
  out->values = window->scroll[bar];
  out->look.enabled = is_enabled_locked(*window) && window->scroll_disabled[bar] != ESB_DISABLE_BOTH;
  out->look.disabled_arrows = window->scroll_disabled[bar];
  // The pressed look and drag position are added only for the bar being pressed. As t_track
  // belongs to the thread, a view taken on another thread does not include them.
  if (tracking(hwnd) && t_track.bar == bar) {
    out->look.pressed = t_track.tracker.shown_pressed();
    out->look.dragging = t_track.tracker.dragging();
    out->values.track = t_track.tracker.track();
  }
  return true;
}

void draw_bar(HWND hwnd, int bar, HDC dc)
{
  BarView view;
  if (!bar_view(hwnd, bar, &view) || !view.shown)
    return;
  scrollbar::draw(dc, view.rect, bar == SB_VERT, view.values, view.look);
}

void redraw_bar(HWND hwnd, int bar)
{
  BarView view;
  // A bar that is hidden, or whose window has redrawing switched off, is skipped before a device
  // context is fetched.
  if (!IsWindowVisible(hwnd) || !bar_view(hwnd, bar, &view) || !view.shown || view.redraw_off)
    return;
  HDC dc = GetWindowDC(hwnd);
  if (!dc)
    return;
  draw_bar(hwnd, bar, dc);
  ReleaseDC(hwnd, dc);
}

// The style bits changed: the client area is worked out again and everything repainted.
void frame_changed(HWND hwnd)
{
  // The zero position and size are ignored because of the no-move and no-size flags; only the
  // frame is recalculated.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Shows or hides bars by their style bits; true when one changed.
bool set_shown_locked(Window& window, DWORD bits, bool show)
{
  // Reporting whether the style really changed lets callers skip the costly frame change, and make
  // it after they drop the lock.
  DWORD style = show ? window.style | bits : window.style & ~bits;
  if (style == window.style)
    return false;
  window.style = style;
  return true;
}

void send_scroll(HWND hwnd, int bar, int code, int pos)
{
  // The position is stored before the message goes out, because WPARAM carries only its low 16
  // bits and the receiver may ask GetScrollInfo for the whole. The lock ends with this block, so
  // the window procedure runs without it.
  if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
    std::lock_guard lock(windows_mutex());
    if (auto window = find_window_locked(hwnd))
      window->scroll[bar].track = pos;
  }
  SendMessageA(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(WORD(code), WORD(pos)), 0);
}

scrollbar::Tracker::Send sender(HWND hwnd, int bar)
{
  // The window and bar are captured by value, so the callback keeps its target even if a handler
  // changes t_track.
  return [hwnd, bar](int code, int pos) { send_scroll(hwnd, bar, code, pos); };
}

void set_tracking_flag(HWND hwnd, int bar, bool on)
{
  std::lock_guard lock(windows_mutex());
  if (auto window = find_window_locked(hwnd)) {
    window->scroll_tracking[bar] = on;
    window->scroll[bar].track = window->scroll[bar].pos;  // the drag starts where the thumb is
  }
}

void end_track(HWND hwnd, bool released)
{
  // The bar is copied first because the sends below run window code that may change t_track.
  int bar = t_track.bar;
  KillTimer(hwnd, kRepeatTimer);
  if (released)
    t_track.tracker.release(sender(hwnd, bar));
  else
    t_track.tracker.cancel(sender(hwnd, bar));
  // The flag is cleared after the last messages, so a handler of SB_THUMBPOSITION can still read
  // the dragged position through SIF_TRACKPOS.
  set_tracking_flag(hwnd, bar, false);
  // By now the tracker is inactive, so a scroll_capture_lost call caused by giving up the capture
  // finds nothing to cancel.
  if (released && GetCapture() == hwnd)
    ReleaseCapture();
  // A handler may have destroyed the window while the final codes were sent.
  if (IsWindow(hwnd))
    redraw_bar(hwnd, bar);
}

void CALLBACK repeat_timer(HWND hwnd, UINT, UINT_PTR, DWORD)
{
  // A tick can arrive after the press has ended, and it then only removes its own timer.
  if (!tracking(hwnd)) {
    KillTimer(hwnd, kRepeatTimer);
    return;
  }
  int bar = t_track.bar;
  BarView view;
  if (!bar_view(hwnd, bar, &view))
    return;
  t_track.tracker.repeat(view.rect, bar == SB_VERT, view.values, sender(hwnd, bar));
  // The handler may have ended the press during the repeat, so it is checked again. Setting the
  // same timer id replaces the longer first delay with the repeat interval.
  if (tracking(hwnd))
    SetTimer(hwnd, kRepeatTimer, scrollbar::kRepeatInterval, repeat_timer);
  redraw_bar(hwnd, bar);
}

POINT to_window(const BarView& view, POINT screen)
{
  return {screen.x - view.window_on_screen.x, screen.y - view.window_on_screen.y};
}

}  // namespace

// Cuts the window into client area, bars and corner box. With edges of 2 and both bars 17 thick, a
// 200 by 100 window has its client area from (2, 2) to (181, 81), the vertical bar from (181, 2)
// to (198, 81), the horizontal one from (2, 81) to (181, 98), and the box in the remaining corner.
NonClientParts nonclient_parts(DWORD style, DWORD ex_style, bool child, const RECT& window)
{
  RECT edges = frame_edges(style, ex_style, child);
  RECT inner{window.left + edges.left, window.top + edges.top, 0, 0};
  // A window smaller than its own frame gets an empty interior here, not a negative one.
  inner.right = std::max(inner.left, window.right - edges.right);
  inner.bottom = std::max(inner.top, window.bottom - edges.bottom);
  NonClientParts parts;
  parts.client = inner;
  bool vertical = (style & WS_VSCROLL) != 0, horizontal = (style & WS_HSCROLL) != 0;
  // In a very narrow window the bar takes what width there is and the client area shrinks to
  // nothing.
  if (vertical)
    parts.client.right -= std::min<LONG>(GetSystemMetrics(SM_CXVSCROLL), inner.right - inner.left);
  if (horizontal)
    parts.client.bottom -= std::min<LONG>(GetSystemMetrics(SM_CYHSCROLL), inner.bottom - inner.top);
  // The bars are placed after both cuts to the client area, so that each stops short of the corner
  // when both are present.
  if (vertical)
    parts.bar[SB_VERT] = {parts.client.right, inner.top, inner.right, parts.client.bottom};
  if (horizontal)
    parts.bar[SB_HORZ] = {inner.left, parts.client.bottom, parts.client.right, inner.bottom};
  if (vertical && horizontal)
    parts.size_box = {parts.client.right, parts.client.bottom, inner.right, inner.bottom};
  return parts;
}

void paint_scroll_bars(HWND hwnd, HDC window_dc)
{
  // Only the corner box is worked out under this lock, which is dropped before draw_bar takes it
  // again.
  RECT size_box{};
  {
    std::lock_guard lock(windows_mutex());
    auto window = find_window_locked(hwnd);
    if (!window || !(window->style & (WS_HSCROLL | WS_VSCROLL)))
      return;
    RECT local{0, 0, window->window_rect.right - window->window_rect.left,
               window->window_rect.bottom - window->window_rect.top};
    size_box = nonclient_parts(window->style, window->ex_style, window->parent != nullptr, local).size_box;
  }
  draw_bar(hwnd, SB_HORZ, window_dc);
  draw_bar(hwnd, SB_VERT, window_dc);
  if (!IsRectEmpty(&size_box))
    FillRect(window_dc, &size_box, GetSysColorBrush(COLOR_BTNFACE));
}

void redraw_scroll_bars(HWND hwnd)
{
  redraw_bar(hwnd, SB_HORZ);
  redraw_bar(hwnd, SB_VERT);
}

// True means that the message was used up here, even when the press did nothing, as on a disabled
// arrow. Codes outside the two bars give false.
bool scroll_bar_mouse(HWND hwnd, UINT msg, WPARAM hit, POINT screen)
{
  switch (msg) {
  case WM_NCLBUTTONDOWN:
  case WM_NCLBUTTONDBLCLK: {
    if (hit != HTVSCROLL && hit != HTHSCROLL)
      return false;
    if (tracking(hwnd))
      return true;
    int bar = hit == HTVSCROLL ? SB_VERT : SB_HORZ;
    BarView view;
    if (!bar_view(hwnd, bar, &view) || !view.shown)
      return true;
    // The record is filled in before press, which sends the first scroll code at once; a redraw
    // from that handler then already shows the part as pressed.
    t_track = NonClientTrack{hwnd, bar, {}};
    if (!t_track.tracker.press(view.rect, bar == SB_VERT, view.values, view.look, to_window(view, screen),
                               sender(hwnd, bar))) {
      t_track = NonClientTrack{};
      return true;
    }
    // The first scroll message may have led to the end of the press, in which case neither capture
    // nor timer may be set up.
    if (!tracking(hwnd))
      return true;
    SetCapture(hwnd);
    // While the thumb is dragged, GetScrollInfo answers its position as SIF_TRACKPOS.
    if (t_track.tracker.dragging())
      set_tracking_flag(hwnd, bar, true);
    else
      SetTimer(hwnd, kRepeatTimer, scrollbar::kRepeatDelay, repeat_timer);
    redraw_bar(hwnd, bar);
    return true;
  }
  case WM_NCMOUSEMOVE: {
    if (!tracking(hwnd))
      return false;
    int bar = t_track.bar;
    BarView view;
    if (!bar_view(hwnd, bar, &view))
      return true;
    t_track.tracker.move(view.rect, bar == SB_VERT, view.values, to_window(view, screen), sender(hwnd, bar));
    // The bar is redrawn after each move, since a drag shifts the thumb and an arrow loses its
    // pressed look when the pointer leaves it.
    redraw_bar(hwnd, bar);
    return true;
  }
  case WM_NCLBUTTONUP:
    if (!tracking(hwnd))
      return false;
    end_track(hwnd, true);
    return true;
  default:
    return false;
  }
}

// Zero stands for no press; otherwise the hit code names the pressed bar wherever the pointer is
// now.
int scroll_tracking_hit(HWND hwnd)
{
  if (!tracking(hwnd))
    return 0;
  return t_track.bar == SB_VERT ? HTVSCROLL : HTHSCROLL;
}

void scroll_capture_lost(HWND hwnd)
{
  // With no press in progress this does nothing, so it may be called for any loss of capture.
  if (tracking(hwnd))
    end_track(hwnd, false);
}

}  // namespace plat::user

using namespace plat;
using namespace plat::user;

// Returns the position after clamping, which can differ from the one asked for. Zero is also the
// answer for a null structure, an unknown bar or a missing window.
int WINAPI SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL redraw)
{
  if (!lpsi)
    return 0;
  if (nBar == SB_CTL)
    return int(SendMessageA(hwnd, SBM_SETSCROLLINFO, WPARAM(redraw), reinterpret_cast<LPARAM>(lpsi)));
  if (nBar != SB_HORZ && nBar != SB_VERT)
    return 0;
  int pos;
  bool changed = false;
  {
    std::lock_guard lock(windows_mutex());
    auto window = find_window_locked(hwnd);
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    scrollbar::Values& values = window->scroll[nBar];
    pos = scrollbar::apply(values, *lpsi);
    // A new range or page decides whether the bar shows.
    if (lpsi->fMask & (SIF_RANGE | SIF_PAGE))
      changed = set_shown_locked(*window, bar_bit(nBar),
                                 scrollbar::scrollable(values) || (lpsi->fMask & SIF_DISABLENOSCROLL));
  }
  // A bar that appears or disappears changes the client area, so the frame is redone even when
  // redraw is FALSE. Both calls wait until the lock is released.
  if (changed)
    frame_changed(hwnd);
  else if (redraw)
    redraw_bar(hwnd, nBar);
  return pos;
}

BOOL WINAPI GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi)
{
  if (!lpsi)
    return FALSE;
  if (nBar == SB_CTL)
    return BOOL(SendMessageA(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(lpsi)));
  if (nBar != SB_HORZ && nBar != SB_VERT)
    return FALSE;
  std::lock_guard lock(windows_mutex());
  auto window = find_window_locked(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // This is a copy, so setting its track value below does not touch the window's record.
  scrollbar::Values values = window->scroll[nBar];
  // Without a drag, SIF_TRACKPOS answers the ordinary position.
  if (!window->scroll_tracking[nBar])
    values.track = values.pos;
  scrollbar::read(values, lpsi);
  return TRUE;
}

// Returns the position before the change. Zero may also mean that reading the old one failed, and
// then nothing is set.
int WINAPI SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw)
{
  SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(hWnd, nBar, &si))
    return 0;
  int old = si.nPos;
  si.nPos = nPos;
  SetScrollInfo(hWnd, nBar, &si, bRedraw);
  return old;
}

int WINAPI GetScrollPos(HWND hWnd, int nBar)
{
  SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(hWnd, nBar, &si) ? si.nPos : 0;
}

BOOL WINAPI SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw)
{
  SCROLLINFO si{sizeof(si), SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
  SetScrollInfo(hWnd, nBar, &si, bRedraw);
  // SetScrollInfo returns a position, for which 0 is valid, so success is judged by the window's
  // existence.
  return IsWindow(hWnd);
}

BOOL WINAPI GetScrollRange(HWND hWnd, int nBar, LPINT lpMinPos, LPINT lpMaxPos)
{
  // The structure starts at zero, so a failed read gives 0 for both limits. Either output pointer
  // may be null.
  SCROLLINFO si{sizeof(si), SIF_RANGE, 0, 0, 0, 0, 0};
  BOOL ok = GetScrollInfo(hWnd, nBar, &si);
  if (lpMinPos)
    *lpMinPos = si.nMin;
  if (lpMaxPos)
    *lpMaxPos = si.nMax;
  return ok;
}

BOOL WINAPI ShowScrollBar(HWND hWnd, int wBar, BOOL bShow)
{
  if (!IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (wBar == SB_CTL) {
    ShowWindow(hWnd, bShow ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  DWORD bits = wBar == SB_HORZ   ? WS_HSCROLL
               : wBar == SB_VERT ? WS_VSCROLL
               : wBar == SB_BOTH ? WS_HSCROLL | WS_VSCROLL
                                 : 0;
  if (!bits) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  bool changed = false;
  {
    std::lock_guard lock(windows_mutex());
    if (auto window = find_window_locked(hWnd))
      changed = set_shown_locked(*window, bits, bShow != FALSE);
  }
  // Asking for the state a bar already has changes nothing and still succeeds.
  if (changed)
    frame_changed(hWnd);
  return TRUE;
}

BOOL WINAPI EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows)
{
  if (int(wSBflags) == SB_CTL)
    return BOOL(SendMessageA(hWnd, SBM_ENABLE_ARROWS, wArrows, 0));
  bool changed[2] = {false, false};
  {
    std::lock_guard lock(windows_mutex());
    auto window = find_window_locked(hWnd);
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    for (int bar : {SB_HORZ, SB_VERT})
      if (int(wSBflags) == bar || int(wSBflags) == SB_BOTH) {
        // The old and new flags are compared before storing, so TRUE comes back only if at least
        // one bar's arrows changed, and only those bars are redrawn.
        changed[bar] = window->scroll_disabled[bar] != (wArrows & ESB_DISABLE_BOTH);
        window->scroll_disabled[bar] = wArrows & ESB_DISABLE_BOTH;
      }
  }
  for (int bar : {SB_HORZ, SB_VERT})
    if (changed[bar])
      redraw_bar(hWnd, bar);
  return changed[0] || changed[1];
}
