// DefWindowProc's screen messages: frames, erasing, painting, positions, hit tests, cursors,
// activation, the move loop of HTCAPTION, system commands and control colours.
#include <algorithm>

#include "Screen.h"
#include "win/kernel.h"

namespace plat::user {

namespace {

// A window with both WS_CHILD and WS_POPUP set does not count as a child.
bool is_child(HWND hwnd) { return (DWORD(GetWindowLongA(hwnd, GWL_STYLE)) & (WS_CHILD | WS_POPUP)) == WS_CHILD; }

// The desktop is turned into null, so callers can treat a top-level window as having no parent.
HWND parent_of(HWND hwnd)
{
  HWND parent = GetAncestor(hwnd, GA_PARENT);
  return parent == GetDesktopWindow() ? nullptr : parent;
}

// Draws the edges from the outside in, each on the rectangle left by the one before. The widths
// have to agree with frame_edges, which computes the same edges without drawing them.
void paint_frame(HWND hwnd)
{
  DWORD style = DWORD(GetWindowLongA(hwnd, GWL_STYLE));
  DWORD ex_style = DWORD(GetWindowLongA(hwnd, GWL_EXSTYLE));
  RECT window;
  GetWindowRect(hwnd, &window);
  // A window DC has its origin at the window's own corner, so only the size of the screen
  // rectangle is used.
  RECT r{0, 0, window.right - window.left, window.bottom - window.top};
  HDC dc = GetWindowDC(hwnd);
  if (!dc)
    return;
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be compared. Top-level
  // windows with a caption get no edges here, only their scroll bars.
  bool caption_only = !is_child(hwnd) && (style & WS_CAPTION) == WS_CAPTION;
  if (!caption_only) {
    if ((style & WS_CAPTION) == WS_DLGFRAME) {
      DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    } else if (style & WS_BORDER) {
      FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
      // FrameRect does not shrink the rectangle the way BF_ADJUST does, so the one-pixel step
      // inwards is done by hand.
      InflateRect(&r, -1, -1);
    }
    if (ex_style & WS_EX_CLIENTEDGE)
      DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (ex_style & WS_EX_STATICEDGE)
      DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  }
  paint_scroll_bars(hwnd, dc);
  ReleaseDC(hwnd, dc);
}

// SC_MOVE: the window follows the pointer until the left button goes up (or Escape puts it
// back). The loop pumps the thread's queue like the other modal loops.
void move_loop(HWND hwnd, LPARAM lp)
{
  // GetKeyState is negative while the button is down. If it is already up, no button-up message
  // would come to end the loop.
  if (GetKeyState(VK_LBUTTON) >= 0)
    return;
  POINT start{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  // An lp of zero is taken as no position given, and the current pointer position is used.
  if (!lp)
    GetCursorPos(&start);
  RECT origin;
  GetWindowRect(hwnd, &origin);
  // SetWindowPos places a child relative to its parent, so the starting corner is converted from
  // screen coordinates.
  if (HWND parent = parent_of(hwnd))
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&origin), 2);
  SetCapture(hwnd);
  SendMessageA(hwnd, WM_ENTERSIZEMOVE, 0, 0);
  MSG msg;
  // Dispatched messages run other code, which may take the capture or destroy the window; either
  // ends the loop.
  while (GetCapture() == hwnd && IsWindow(hwnd)) {
    if (!GetMessageA(&msg, nullptr, 0, 0)) {
      // The quit message has been consumed here, so it is posted again with its exit code for the
      // outer loop.
      PostQuitMessage(int(msg.wParam));
      break;
    }
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
      // The position is worked out from the start each time, so no error builds up. Origin
      // (200,80), start (100,50) and pointer (130,45) give (230,75).
      SetWindowPos(hwnd, nullptr, origin.left + (msg.pt.x - start.x), origin.top + (msg.pt.y - start.y), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      continue;
    }
    if (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP)
      break;
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
      SetWindowPos(hwnd, nullptr, origin.left, origin.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    }
    // Other mouse messages are swallowed during the move, so neither this window nor others react
    // to them.
    if ((msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ||
        (msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCMBUTTONDBLCLK))
      continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  // Releases only its own capture, as another window may have taken it meanwhile.
  if (GetCapture() == hwnd)
    ReleaseCapture();
  if (IsWindow(hwnd))
    SendMessageA(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

// The parent is asked first, and a nonzero answer means it has set the cursor. FALSE at the end
// leaves a calling child free to go on with its own choice.
LRESULT set_cursor_default(HWND hwnd, WPARAM wp, LPARAM lp)
{
  if (HWND parent = is_child(hwnd) ? parent_of(hwnd) : nullptr)
    if (SendMessageA(parent, WM_SETCURSOR, wp, lp))
      return TRUE;
  // The hit code is signed, so the cast turns the word 0xFFFE back into -2, which is HTERROR.
  int hit = SHORT(LOWORD(lp));
  LPCSTR shape = IDC_ARROW;
  switch (hit) {
  case HTCLIENT: {
    if (auto cursor = reinterpret_cast<HCURSOR>(GetClassLongPtrA(hwnd, GCLP_HCURSOR))) {
      SetCursor(cursor);
      return FALSE;
    }
    // A class without a cursor falls through to the arrow.
    break;
  }
  case HTLEFT:
  case HTRIGHT:
    shape = IDC_SIZEWE;
    break;
  case HTTOP:
  case HTBOTTOM:
    shape = IDC_SIZENS;
    break;
  case HTTOPLEFT:
  case HTBOTTOMRIGHT:
    shape = IDC_SIZENWSE;
    break;
  case HTTOPRIGHT:
  case HTBOTTOMLEFT:
    shape = IDC_SIZENESW;
    break;
  case HTERROR:
    // The high word holds the mouse message behind this one, so the beep comes on a left press and
    // not on movement.
    if (HIWORD(lp) == WM_LBUTTONDOWN)
      MessageBeep(0);
    break;
  default:
    break;
  }
  SetCursor(LoadCursorA(nullptr, shape));
  return FALSE;
}

// Sets the DC's text and background colours and returns the matching brush. The brush belongs to
// the system, so the receiver must not delete it.
LRESULT control_colour(UINT msg, WPARAM wp)
{
  HDC dc = reinterpret_cast<HDC>(wp);
  bool window_coloured = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
  int background = window_coloured ? COLOR_WINDOW : COLOR_BTNFACE;
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(background));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(background));
}

}  // namespace

// Thickness of the frame on each side: WS_BORDER with WS_EX_CLIENTEDGE gives 1 + 2 = 3, and a
// top-level window with a full caption gives 0. A change here needs the same change in
// paint_frame.
RECT frame_edges(DWORD style, DWORD ex_style, bool child)
{
  int edge = 0;
  if (child || (style & WS_CAPTION) != WS_CAPTION) {
    if ((style & WS_CAPTION) == WS_DLGFRAME)
      edge += 2;
    else if (style & WS_BORDER)
      edge += 1;
    if (ex_style & WS_EX_CLIENTEDGE)
      edge += 2;
    if (ex_style & WS_EX_STATICEDGE)
      edge += 1;
  }
  return {edge, edge, edge, edge};
}

// handled is set at the start and cleared only in the default branch, so the caller can tell an
// answer of 0 from a message not dealt with here.
LRESULT screen_default(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool* handled)
{
  *handled = true;
  switch (msg) {
  case WM_NCCALCSIZE: {
    // lp points to a parameter block when wp is set and to a bare rectangle otherwise. Either way
    // the window rectangle is replaced in place by the client rectangle.
    RECT* r = wp ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lp)->rgrc[0] : reinterpret_cast<RECT*>(lp);
    if (!r)
      return 0;
    *r = nonclient_parts(DWORD(GetWindowLongA(hwnd, GWL_STYLE)), DWORD(GetWindowLongA(hwnd, GWL_EXSTYLE)),
                         is_child(hwnd), *r)
             .client;
    return 0;
  }
  case WM_NCPAINT:
    paint_frame(hwnd);
    return 0;
  case WM_ERASEBKGND: {
    auto brush = reinterpret_cast<HBRUSH>(GetClassLongPtrA(hwnd, GCLP_HBRBACKGROUND));
    // Returning 0 tells the sender that the background was not erased.
    if (!brush)
      return 0;
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(reinterpret_cast<HDC>(wp), &client, brush);
    return 1;
  }
  case WM_PAINT: {
    PAINTSTRUCT ps;
    // The begin and end pair marks the area as painted; without it WM_PAINT would keep coming.
    if (BeginPaint(hwnd, &ps))
      EndPaint(hwnd, &ps);
    return 0;
  }
  case WM_WINDOWPOSCHANGED: {
    auto* pos = reinterpret_cast<const WINDOWPOS*>(lp);
    if (!pos)
      return 0;
    RECT client;
    GetClientRect(hwnd, &client);
    // WM_MOVE reports the client area's corner, relative to the parent for a child and to the
    // screen otherwise.
    if (!(pos->flags & SWP_NOMOVE)) {
      POINT origin{0, 0};
      ClientToScreen(hwnd, &origin);
      if (HWND parent = is_child(hwnd) ? parent_of(hwnd) : nullptr)
        ScreenToClient(parent, &origin);
      SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    }
    // A changed frame can alter the client area while the outer size stays the same, so it
    // triggers WM_SIZE too.
    if (!(pos->flags & SWP_NOSIZE) || (pos->flags & SWP_FRAMECHANGED)) {
      WPARAM kind = IsIconic(hwnd) ? SIZE_MINIMIZED : IsZoomed(hwnd) ? SIZE_MAXIMIZED : SIZE_RESTORED;
      SendMessageA(hwnd, WM_SIZE, kind, MAKELPARAM(client.right, client.bottom));
    }
    return 0;
  }
  // These need no action, but count as handled with the answer 0.
  case WM_WINDOWPOSCHANGING:
  case WM_GETMINMAXINFO:
  case WM_SHOWWINDOW:
  case WM_MOVE:
  case WM_SIZE:
  case WM_CAPTURECHANGED:
  case WM_ENTERSIZEMOVE:
  case WM_EXITSIZEMOVE:
  case WM_GETDLGCODE:
  case WM_SETFOCUS:
  case WM_KILLFOCUS:
  case WM_ENABLE:
    return 0;
  case WM_NCHITTEST: {
    POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    RECT window, client;
    GetWindowRect(hwnd, &window);
    if (!PtInRect(&window, pt))
      return HTNOWHERE;
    GetClientRect(hwnd, &client);
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    if (PtInRect(&client, pt))
      return HTCLIENT;
    // The parts are computed from the window's screen rectangle, so they can be compared with pt
    // directly. What lies outside the client area, the bars and the size box is border; HTCAPTION
    // is not among the answers.
    NonClientParts parts = nonclient_parts(DWORD(GetWindowLongA(hwnd, GWL_STYLE)),
                                           DWORD(GetWindowLongA(hwnd, GWL_EXSTYLE)), is_child(hwnd), window);
    if (PtInRect(&parts.bar[SB_VERT], pt))
      return HTVSCROLL;
    if (PtInRect(&parts.bar[SB_HORZ], pt))
      return HTHSCROLL;
    if (PtInRect(&parts.size_box, pt))
      return HTSIZE;
    return HTBORDER;
  }
  case WM_SETCURSOR:
    return set_cursor_default(hwnd, wp, lp);
  case WM_MOUSEACTIVATE: {
    // A nonzero answer from the parent decides whether the click activates; otherwise the window
    // accepts activation.
    if (HWND parent = is_child(hwnd) ? parent_of(hwnd) : nullptr)
      if (LRESULT answer = SendMessageA(parent, WM_MOUSEACTIVATE, wp, lp))
        return answer;
    return MA_ACTIVATE;
  }
  case WM_NCLBUTTONDOWN:
    // Dragging by the caption is routed through WM_SYSCOMMAND, so the window procedure sees the
    // move before move_loop starts.
    if (wp == HTCAPTION)
      SendMessageA(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lp);
    else
      scroll_bar_mouse(hwnd, msg, wp, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    return 0;
  case WM_NCLBUTTONDBLCLK:
  case WM_NCMOUSEMOVE:
  case WM_NCLBUTTONUP:
    scroll_bar_mouse(hwnd, msg, wp, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    return 0;
  case WM_SYSCOMMAND:
    // The low four bits can carry a hit code and are masked off: SC_MOVE | HTCAPTION is 0xF012 and
    // compares as 0xF010.
    switch (wp & 0xFFF0) {
    case SC_CLOSE:
      // Sent as a message, so the window procedure can decide whether to close.
      SendMessageA(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case SC_MINIMIZE:
      ShowWindow(hwnd, SW_MINIMIZE);
      return 0;
    case SC_MAXIMIZE:
      ShowWindow(hwnd, SW_SHOWMAXIMIZED);
      return 0;
    case SC_RESTORE:
      ShowWindow(hwnd, SW_RESTORE);
      return 0;
    case SC_MOVE:
      move_loop(hwnd, lp);
      return 0;
    default:
      return 0;
    }
  case WM_SYSKEYDOWN:
    // Bit 29 is set while Alt is held. The close goes to the root window, even when a child had
    // the focus.
    if (wp == VK_F4 && (lp & (1 << 29)))
      SendMessageA(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
  case WM_ACTIVATE:
    if (LOWORD(wp) != WA_INACTIVE && !HIWORD(wp)) {
      HWND focus = GetFocus();
      // Focus already on the window or one of its descendants is left where it is.
      if (!focus || (focus != hwnd && !IsChild(hwnd, focus)))
        SetFocus(hwnd);
    }
    return 0;
  case WM_NCACTIVATE:
    return TRUE;
  case WM_CTLCOLORMSGBOX:
  case WM_CTLCOLOREDIT:
  case WM_CTLCOLORLISTBOX:
  case WM_CTLCOLORBTN:
  case WM_CTLCOLORDLG:
  case WM_CTLCOLORSCROLLBAR:
  case WM_CTLCOLORSTATIC:
    return control_colour(msg, wp);
  case WM_SETREDRAW: {
    std::lock_guard lock(windows_mutex());
    // A wp of zero turns redrawing off; an unknown window is ignored.
    if (auto window = find_window_locked(hwnd))
      window->redraw_off = !wp;
    return 0;
  }
  case WM_MOUSEWHEEL:
  case WM_CONTEXTMENU:
    // The parent may pass the message on in the same way, so it climbs until a window answers it
    // or a top-level window is reached. lp is in screen coordinates and needs no conversion.
    if (HWND parent = is_child(hwnd) ? parent_of(hwnd) : nullptr)
      return SendMessageA(parent, msg, wp, lp);
    return 0;
  case WM_RBUTTONUP: {
    POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    // The button message carries client coordinates, while WM_CONTEXTMENU expects screen
    // coordinates.
    ClientToScreen(hwnd, &pt);
    SendMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(pt.x, pt.y));
    return 0;
  }
  case WM_SETICON:
  case WM_GETICON: {
    std::lock_guard lock(windows_mutex());
    auto window = find_window_locked(hwnd);
    if (!window)
      return 0;
    // Slot 1 is the big icon, and other values of wp share slot 0. Both messages return the icon
    // held before, and only WM_SETICON replaces it.
    HICON& slot = window->icons[wp == ICON_BIG ? 1 : 0];
    HICON old = slot;
    if (msg == WM_SETICON)
      slot = reinterpret_cast<HICON>(lp);
    return reinterpret_cast<LRESULT>(old);
  }
  case WM_QUERYENDSESSION:
  case WM_QUERYDRAGICON:
    // TRUE agrees to the session ending; the drag icon query gets 0, meaning none.
    return msg == WM_QUERYENDSESSION ? TRUE : 0;
  case WM_CANCELMODE:
    if (GetCapture() == hwnd)
      ReleaseCapture();
    return 0;
  default:
    *handled = false;
    return 0;
  }
}

}  // namespace plat::user
