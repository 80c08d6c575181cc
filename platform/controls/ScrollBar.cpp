// Scroll bars: the "ScrollBar" control (arrows, a page track and a thumb; WM_HSCROLL/WM_VSCROLL
// to its parent with its handle) and the values of windows' own WS_HSCROLL/WS_VSCROLL bars,
// which are kept here for SetScrollInfo and GetScrollInfo; the window layer draws no
// non-client bars, so a window's own bars are values only.
#include <algorithm>
#include <map>
#include <mutex>

#include "Controls.h"
#include "plat/controls.h"

namespace plat::controls {

namespace {

struct Bar {
  int min = 0;
  int max = 100;
  UINT page = 0;
  int pos = 0;
  int track = 0;
  UINT disabled_arrows = 0;
  bool shown = true;
};

struct BarState {
  Bar bar;
  bool tracking = false;
  int drag_offset = 0;
  enum class Part { None, Up, Down, PageUp, PageDown, Thumb } pressed = Part::None;
};

std::mutex& bars_mutex()
{
  static std::mutex m;
  return m;
}
std::map<std::pair<HWND, int>, Bar>& window_bars()
{
  static std::map<std::pair<HWND, int>, Bar> bars;
  return bars;
}

bool vertical(HWND hwnd) { return style_of(hwnd) & SBS_VERT; }

int largest_pos(const Bar& bar)
{
  int span = bar.max - std::max<int>(int(bar.page) - 1, 0);
  return std::max(bar.min, span);
}

void clamp(Bar& bar)
{
  if (bar.max < bar.min)
    bar.max = bar.min;
  UINT range = UINT(bar.max - bar.min + 1);
  if (bar.page > range)
    bar.page = range;
  bar.pos = std::clamp(bar.pos, bar.min, largest_pos(bar));
}

int apply(Bar& bar, const SCROLLINFO* si)
{
  if (si->fMask & SIF_RANGE) {
    bar.min = si->nMin;
    bar.max = si->nMax;
  }
  if (si->fMask & SIF_PAGE)
    bar.page = si->nPage;
  if (si->fMask & SIF_POS)
    bar.pos = si->nPos;
  clamp(bar);
  return bar.pos;
}

void read(const Bar& bar, SCROLLINFO* si)
{
  if (si->fMask & SIF_RANGE) {
    si->nMin = bar.min;
    si->nMax = bar.max;
  }
  if (si->fMask & SIF_PAGE)
    si->nPage = bar.page;
  if (si->fMask & SIF_POS)
    si->nPos = bar.pos;
  if (si->fMask & SIF_TRACKPOS)
    si->nTrackPos = bar.track;
}

// Geometry of a control bar along its axis: arrow size, track start/end, thumb start/length.
struct Geometry {
  int length, arrow, thumb_start, thumb_length;
};

Geometry geometry(HWND hwnd, const Bar& bar, int shown_pos)
{
  RECT rc;
  GetClientRect(hwnd, &rc);
  int length = vertical(hwnd) ? rc.bottom - rc.top : rc.right - rc.left;
  int across = vertical(hwnd) ? rc.right - rc.left : rc.bottom - rc.top;
  int arrow = std::min(across, length / 2);
  int track = std::max(0, length - 2 * arrow);
  int range = bar.max - bar.min + 1;
  int thumb = range > 0 && bar.page ? std::max(8, int(int64_t(track) * bar.page / range)) : std::min(track, across);
  thumb = std::min(thumb, track);
  int span = largest_pos(bar) - bar.min;
  int start = arrow + (span > 0 ? int(int64_t(track - thumb) * (shown_pos - bar.min) / span) : 0);
  return {length, arrow, start, thumb};
}

void send_scroll(HWND hwnd, WORD code, int pos = 0)
{
  HWND parent = GetParent(hwnd);
  if (!parent)
    return;
  WORD p = WORD(pos);
  SendMessageA(parent, vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, p), reinterpret_cast<LPARAM>(hwnd));
}

void paint(HWND hwnd, HDC dc, BarState* s)
{
  RECT rc;
  GetClientRect(hwnd, &rc);
  HBRUSH back = control_colours(hwnd, dc, WM_CTLCOLORSCROLLBAR);
  (void)back;
  fill_rect(dc, rc, GetSysColor(COLOR_SCROLLBAR));
  bool enabled = IsWindowEnabled(hwnd);
  Geometry g = geometry(hwnd, s->bar, s->tracking && s->pressed == BarState::Part::Thumb ? s->bar.track : s->bar.pos);
  auto along = [&](int from, int to) {
    return vertical(hwnd) ? RECT{rc.left, rc.top + from, rc.right, rc.top + to}
                          : RECT{rc.left + from, rc.top, rc.left + to, rc.bottom};
  };
  RECT up = along(0, g.arrow), down = along(g.length - g.arrow, g.length);
  for (RECT* r : {&up, &down}) {
    fill_rect(dc, *r, GetSysColor(COLOR_BTNFACE));
    frame_rect(dc, *r, GetSysColor(COLOR_BTNSHADOW));
  }
  // Arrow triangles.
  HPEN pen = CreatePen(0, 1, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  HGDIOBJ old = SelectObject(dc, pen);
  for (int which = 0; which < 2; ++which) {
    RECT r = which ? down : up;
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    for (int i = 0; i < 4; ++i) {
      int d = which ? 1 - i : i - 2;  // first arrow points up/left, second down/right
      if (vertical(hwnd)) {
        MoveToEx(dc, cx - i, cy + d, nullptr);
        LineTo(dc, cx + i + 1, cy + d);
      } else {
        MoveToEx(dc, cx + d, cy - i, nullptr);
        LineTo(dc, cx + d, cy + i + 1);
      }
    }
  }
  SelectObject(dc, old);
  DeleteObject(pen);
  if (enabled && s->bar.max > s->bar.min && g.thumb_length > 0) {
    RECT thumb = along(g.thumb_start, g.thumb_start + g.thumb_length);
    fill_rect(dc, thumb, GetSysColor(COLOR_BTNFACE));
    frame_rect(dc, thumb, GetSysColor(COLOR_BTNSHADOW));
  }
}

}  // namespace

LRESULT CALLBACK scrollbar_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  BarState* s = state_of<BarState>(hwnd);
  if (!s && msg != WM_NCCREATE)
    return DefWindowProcA(hwnd, msg, wp, lp);
  switch (msg) {
  case WM_NCCREATE:
    attach_state<BarState>(hwnd);
    return DefWindowProcA(hwnd, msg, wp, lp);
  case WM_CREATE:
    return 0;
  case WM_NCDESTROY:
    detach_state<BarState>(hwnd);
    return DefWindowProcA(hwnd, msg, wp, lp);
  case WM_ERASEBKGND:
    return 1;
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc)
      paint(hwnd, dc, s);
    EndPaint(hwnd, &ps);
    return 0;
  }
  case WM_ENABLE:
    InvalidateRect(hwnd, nullptr, FALSE);
    return 0;
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK: {
    Geometry g = geometry(hwnd, s->bar, s->bar.pos);
    int at = vertical(hwnd) ? GET_Y_LPARAM(lp) : GET_X_LPARAM(lp);
    using Part = BarState::Part;
    if (at < g.arrow) {
      s->pressed = Part::Up;
      send_scroll(hwnd, SB_LINEUP);
    } else if (at >= g.length - g.arrow) {
      s->pressed = Part::Down;
      send_scroll(hwnd, SB_LINEDOWN);
    } else if (at < g.thumb_start) {
      s->pressed = Part::PageUp;
      send_scroll(hwnd, SB_PAGEUP);
    } else if (at >= g.thumb_start + g.thumb_length) {
      s->pressed = Part::PageDown;
      send_scroll(hwnd, SB_PAGEDOWN);
    } else {
      s->pressed = Part::Thumb;
      s->drag_offset = at - g.thumb_start;
      s->bar.track = s->bar.pos;
    }
    s->tracking = true;
    SetCapture(hwnd);
    return 0;
  }
  case WM_MOUSEMOVE:
    if (s->tracking && s->pressed == BarState::Part::Thumb) {
      Geometry g = geometry(hwnd, s->bar, s->bar.pos);
      int at = vertical(hwnd) ? GET_Y_LPARAM(lp) : GET_X_LPARAM(lp);
      int track = g.length - 2 * g.arrow - g.thumb_length;
      int span = largest_pos(s->bar) - s->bar.min;
      int pos = track > 0 ? s->bar.min + int(int64_t(at - s->drag_offset - g.arrow) * span / track) : s->bar.min;
      pos = std::clamp(pos, s->bar.min, largest_pos(s->bar));
      if (pos != s->bar.track) {
        s->bar.track = pos;
        send_scroll(hwnd, SB_THUMBTRACK, pos);
        InvalidateRect(hwnd, nullptr, FALSE);
      }
    }
    return 0;
  case WM_LBUTTONUP:
    if (s->tracking) {
      s->tracking = false;
      ReleaseCapture();
      if (s->pressed == BarState::Part::Thumb)
        send_scroll(hwnd, SB_THUMBPOSITION, s->bar.track);
      send_scroll(hwnd, SB_ENDSCROLL);
      s->pressed = BarState::Part::None;
      InvalidateRect(hwnd, nullptr, FALSE);
    }
    return 0;
  case WM_CAPTURECHANGED:
    s->tracking = false;
    return 0;
  case WM_KEYDOWN:
    switch (wp) {
    case VK_UP:
    case VK_LEFT:
      send_scroll(hwnd, SB_LINEUP);
      break;
    case VK_DOWN:
    case VK_RIGHT:
      send_scroll(hwnd, SB_LINEDOWN);
      break;
    case VK_PRIOR:
      send_scroll(hwnd, SB_PAGEUP);
      break;
    case VK_NEXT:
      send_scroll(hwnd, SB_PAGEDOWN);
      break;
    case VK_HOME:
      send_scroll(hwnd, SB_TOP);
      break;
    case VK_END:
      send_scroll(hwnd, SB_BOTTOM);
      break;
    default:
      return 0;
    }
    send_scroll(hwnd, SB_ENDSCROLL);
    return 0;
  case SBM_SETPOS: {
    int old = s->bar.pos;
    s->bar.pos = int(wp);
    clamp(s->bar);
    if (lp)
      InvalidateRect(hwnd, nullptr, FALSE);
    return old;
  }
  case SBM_GETPOS:
    return s->bar.pos;
  case SBM_SETRANGE:
  case SBM_SETRANGEREDRAW: {
    int old = s->bar.pos;
    s->bar.min = int(wp);
    s->bar.max = int(lp);
    clamp(s->bar);
    if (msg == SBM_SETRANGEREDRAW)
      InvalidateRect(hwnd, nullptr, FALSE);
    return old;
  }
  case SBM_GETRANGE:
    if (wp)
      *reinterpret_cast<int*>(wp) = s->bar.min;
    if (lp)
      *reinterpret_cast<int*>(lp) = s->bar.max;
    return 0;
  case SBM_ENABLE_ARROWS:
    s->bar.disabled_arrows = UINT(wp);
    InvalidateRect(hwnd, nullptr, FALSE);
    return TRUE;
  case SBM_SETSCROLLINFO: {
    auto* si = reinterpret_cast<const SCROLLINFO*>(lp);
    if (!si)
      return s->bar.pos;
    int pos = apply(s->bar, si);
    if (wp)
      InvalidateRect(hwnd, nullptr, FALSE);
    return pos;
  }
  case SBM_GETSCROLLINFO: {
    auto* si = reinterpret_cast<SCROLLINFO*>(lp);
    if (!si)
      return FALSE;
    read(s->bar, si);
    return TRUE;
  }
  case WM_GETDLGCODE:
    return DLGC_WANTARROWS;
  default:
    break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// The values of a window's own bar; null for a window that is not ours.
static Bar* window_bar(HWND hwnd, int which)
{
  if (!IsWindow(hwnd))
    return nullptr;
  auto& bars = window_bars();
  // Drop values of windows that have gone, so a later window of the same handle starts afresh.
  for (auto it = bars.begin(); it != bars.end();)
    it = IsWindow(it->first.first) ? std::next(it) : bars.erase(it);
  return &bars[{hwnd, which}];
}

}  // namespace plat::controls

using namespace plat::controls;

int WINAPI SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL redraw)
{
  if (!lpsi)
    return 0;
  if (nBar == SB_CTL)
    return int(SendMessageA(hwnd, SBM_SETSCROLLINFO, WPARAM(redraw), reinterpret_cast<LPARAM>(lpsi)));
  if (nBar != SB_HORZ && nBar != SB_VERT)
    return 0;
  std::lock_guard lock(bars_mutex());
  Bar* bar = window_bar(hwnd, nBar);
  return bar ? apply(*bar, lpsi) : 0;
}

BOOL WINAPI GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi)
{
  if (!lpsi)
    return FALSE;
  if (nBar == SB_CTL)
    return BOOL(SendMessageA(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(lpsi)));
  if (nBar != SB_HORZ && nBar != SB_VERT)
    return FALSE;
  std::lock_guard lock(bars_mutex());
  Bar* bar = window_bar(hwnd, nBar);
  if (!bar)
    return FALSE;
  read(*bar, lpsi);
  return TRUE;
}

int WINAPI SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw)
{
  SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, 0, 0};
  GetScrollInfo(hWnd, nBar, &si);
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
  return IsWindow(hWnd);
}

BOOL WINAPI GetScrollRange(HWND hWnd, int nBar, LPINT lpMinPos, LPINT lpMaxPos)
{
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
  if (!IsWindow(hWnd))
    return FALSE;
  if (wBar == SB_CTL) {
    ShowWindow(hWnd, bShow ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  DWORD style = DWORD(GetWindowLongA(hWnd, GWL_STYLE));
  DWORD bits = (wBar == SB_HORZ ? WS_HSCROLL : wBar == SB_VERT ? WS_VSCROLL : WS_HSCROLL | WS_VSCROLL);
  style = bShow ? style | bits : style & ~bits;
  SetWindowLongA(hWnd, GWL_STYLE, LONG(style));
  std::lock_guard lock(bars_mutex());
  for (int which : {SB_HORZ, SB_VERT})
    if ((wBar == which || wBar == SB_BOTH))
      if (Bar* bar = window_bar(hWnd, which))
        bar->shown = bShow != FALSE;
  return TRUE;
}

BOOL WINAPI EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows)
{
  if (int(wSBflags) == SB_CTL)
    return BOOL(SendMessageA(hWnd, SBM_ENABLE_ARROWS, wArrows, 0));
  std::lock_guard lock(bars_mutex());
  for (int which : {SB_HORZ, SB_VERT})
    if (int(wSBflags) == which || int(wSBflags) == SB_BOTH)
      if (Bar* bar = window_bar(hWnd, which))
        bar->disabled_arrows = wArrows;
  return IsWindow(hWnd);
}
