// The "ScrollBar" control: one bar (plat/scrollbar.h, drawn and tracked as the windows' own
// bars are) reporting WM_HSCROLL/WM_VSCROLL to its parent with its handle, with the SBM_
// messages behind SetScrollInfo and its kin for SB_CTL.
#include "Controls.h"
#include "plat/controls.h"
#include "plat/scrollbar.h"

namespace plat::controls {

namespace {

// Feeds one scrollbar::Tracker from mouse, timer and capture messages and passes on what it
// reports to the parent window. A press starts the tracker, takes the capture and, unless the
// thumb is held, starts a repeat timer; button up or lost capture ends the press through
// end_press. The parent is expected to answer a scroll message by setting a new position with the
// SBM_ messages, since keys and presses here do not change the position themselves.
constexpr UINT_PTR kRepeatTimer = 1;

struct BarState {
  scrollbar::Values bar;
  // ESB_DISABLE_ bits; both set together make the whole bar look disabled.
  UINT disabled_arrows = 0;
  scrollbar::Tracker tracker;
};

bool vertical(HWND hwnd) { return style_of(hwnd) & SBS_VERT; }

RECT bar_rect(HWND hwnd)
{
  RECT rc;
  GetClientRect(hwnd, &rc);
  return rc;
}

scrollbar::Look look_of(HWND hwnd, const BarState* s)
{
  scrollbar::Look look;
  // One disabled arrow leaves the bar enabled; only both bits, or a disabled window, grey it as a
  // whole.
  look.enabled = IsWindowEnabled(hwnd) && s->disabled_arrows != ESB_DISABLE_BOTH;
  look.disabled_arrows = s->disabled_arrows;
  look.pressed = s->tracker.shown_pressed();
  look.dragging = s->tracker.dragging();
  return look;
}

scrollbar::Tracker::Send sender(HWND hwnd, BarState* s)
{
  return [hwnd, s](int code, int pos) {
    // Stored before the message goes out, because the message carries just 16 bits: position 70000
    // arrives as 4464. A parent that asks SBM_GETSCROLLINFO inside its handler gets the full
    // value.
    if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION)
      s->bar.track = pos;
    HWND parent = GetParent(hwnd);
    if (parent)
      SendMessageA(parent, vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(WORD(code), WORD(pos)),
                   reinterpret_cast<LPARAM>(hwnd));
  };
}

void send_scroll(HWND hwnd, BarState* s, WORD code) { sender(hwnd, s)(code, 0); }

void paint(HWND hwnd, HDC dc, BarState* s)
{
  control_colours(hwnd, dc, WM_CTLCOLORSCROLLBAR);
  scrollbar::draw(dc, bar_rect(hwnd), vertical(hwnd), s->bar, look_of(hwnd, s));
}

// Stops the repeat first, then lets the tracker finish as a normal release or as an abandoned
// press. Both paths may send messages to the parent.
void end_press(HWND hwnd, BarState* s, bool released)
{
  KillTimer(hwnd, kRepeatTimer);
  if (released)
    s->tracker.release(sender(hwnd, s));
  else
    s->tracker.cancel(sender(hwnd, s));
  InvalidateRect(hwnd, nullptr, FALSE);
}

}  // namespace

LRESULT CALLBACK scrollbar_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  BarState* s = state_of<BarState>(hwnd);
  // There is no state before WM_NCCREATE or after WM_NCDESTROY, so such messages take the default
  // path.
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
  // The second click of a fast pair arrives as a double click and has to count as another press.
  case WM_LBUTTONDBLCLK: {
    if (s->tracker.active())
      return 0;
    POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    if (!s->tracker.press(bar_rect(hwnd), vertical(hwnd), s->bar, look_of(hwnd, s), pt, sender(hwnd, s)))
      return 0;
    // The press may already have sent a scroll message, and the parent's handler can destroy this
    // window or end the press. Capture and timer are taken only if both still stand.
    if (!IsWindow(hwnd) || !s->tracker.active())
      return 0;
    SetCapture(hwnd);
    // A held arrow or page area repeats; a thumb drag follows WM_MOUSEMOVE instead.
    if (!s->tracker.dragging())
      SetTimer(hwnd, kRepeatTimer, scrollbar::kRepeatDelay, nullptr);
    InvalidateRect(hwnd, nullptr, FALSE);
    return 0;
  }
  case WM_MOUSEMOVE:
    if (s->tracker.active()) {
      POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      s->tracker.move(bar_rect(hwnd), vertical(hwnd), s->bar, pt, sender(hwnd, s));
      InvalidateRect(hwnd, nullptr, FALSE);
    }
    return 0;
  case WM_TIMER:
    if (wp != kRepeatTimer)
      break;
    if (!s->tracker.active()) {
      KillTimer(hwnd, kRepeatTimer);
      return 0;
    }
    s->tracker.repeat(bar_rect(hwnd), vertical(hwnd), s->bar, sender(hwnd, s));
    // Setting the same timer id replaces the longer first delay with the shorter repeat interval.
    if (IsWindow(hwnd) && s->tracker.active())
      SetTimer(hwnd, kRepeatTimer, scrollbar::kRepeatInterval, nullptr);
    InvalidateRect(hwnd, nullptr, FALSE);
    return 0;
  case WM_LBUTTONUP:
    if (s->tracker.active()) {
      // Ends the press before giving up the capture. In the other order the WM_CAPTURECHANGED sent
      // by ReleaseCapture would find the press active and cancel it.
      end_press(hwnd, s, true);
      if (GetCapture() == hwnd)
        ReleaseCapture();
    }
    return 0;
  case WM_CAPTURECHANGED:
    if (s->tracker.active())
      end_press(hwnd, s, false);
    return 0;
  case WM_KEYDOWN:
    switch (wp) {
    case VK_UP:
    // Both arrow pairs work whichever way the bar lies.
    case VK_LEFT:
      send_scroll(hwnd, s, SB_LINEUP);
      break;
    case VK_DOWN:
    case VK_RIGHT:
      send_scroll(hwnd, s, SB_LINEDOWN);
      break;
    case VK_PRIOR:
      send_scroll(hwnd, s, SB_PAGEUP);
      break;
    case VK_NEXT:
      send_scroll(hwnd, s, SB_PAGEDOWN);
      break;
    case VK_HOME:
      send_scroll(hwnd, s, SB_TOP);
      break;
    case VK_END:
      send_scroll(hwnd, s, SB_BOTTOM);
      break;
    default:
      // Keys that do not scroll return here, so no SB_ENDSCROLL is sent for them.
      return 0;
    }
    send_scroll(hwnd, s, SB_ENDSCROLL);
    return 0;
  case SBM_SETPOS: {
    int old = s->bar.pos;
    s->bar.pos = int(wp);
    // A position outside the range is corrected here, so the parent may read back a different
    // value from the one it set.
    scrollbar::clamp(s->bar);
    if (lp)
      InvalidateRect(hwnd, nullptr, FALSE);
    return old;
  }
  case SBM_GETPOS:
    return s->bar.pos;
  case SBM_SETRANGE:
  case SBM_SETRANGEREDRAW: {
    // Taken before the clamp, which may move the position to fit the new range.
    int old = s->bar.pos;
    s->bar.min = int(wp);
    s->bar.max = int(lp);
    scrollbar::clamp(s->bar);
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
    s->disabled_arrows = UINT(wp) & ESB_DISABLE_BOTH;
    InvalidateRect(hwnd, nullptr, FALSE);
    return TRUE;
  case SBM_SETSCROLLINFO: {
    auto* si = reinterpret_cast<const SCROLLINFO*>(lp);
    if (!si)
      return s->bar.pos;
    int pos = scrollbar::apply(s->bar, *si);
    if (wp)
      InvalidateRect(hwnd, nullptr, FALSE);
    return pos;
  }
  case SBM_GETSCROLLINFO: {
    auto* si = reinterpret_cast<SCROLLINFO*>(lp);
    if (!si)
      return FALSE;
    // Works on a copy so the query leaves the bar alone. With no press active the track position
    // is reported as the current one: after a drag to 40 and a later set to 10, the answer is 10.
    scrollbar::Values values = s->bar;
    if (!s->tracker.active())
      values.track = values.pos;
    scrollbar::read(values, si);
    return TRUE;
  }
  case WM_GETDLGCODE:
    // Keeps a dialog from using the arrow keys to move the focus.
    return DLGC_WANTARROWS;
  default:
    break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace plat::controls
