// The "tooltips_class32" class: a topmost popup (WS_POPUP, WS_EX_TOPMOST | WS_EX_TOOLWINDOW)
// that shows a tool's text once the mouse has rested on the tool for the initial delay, and
// hides when the mouse leaves the tool, on a click, or after the auto-pop delay.
//
// The tooltip learns about the mouse from the messages relayed to it (TTM_RELAYEVENT, or its
// own subclass of the tool's window with TTF_SUBCLASS). Its delays are window timers, so they
// run on the plat clock: a test advances the manual clock and pumps. While a tool is under the
// mouse a short poll timer notices when the pointer has gone elsewhere without a relayed
// message (onto another window).
#include <algorithm>
#include <cstring>
#include <vector>

#include "ListViewShared.h"
#include "plat/commctrl.h"

namespace plat::commctrl {

namespace {

// Keeps a list of tools and shows the text of the one under the mouse in a popup. Relayed mouse
// messages go to relay, which finds the tool and starts the show timer; when it fires, show gets
// the text, measures, places the window and starts the auto-pop timer. A poll timer calls leave
// once the pointer is elsewhere. TipState::current ties these steps together and is an index into
// the list, so removing a tool must adjust it, and hide must run before it changes. Tracking mode
// bypasses the mouse and the delays.
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr UINT_PTR kLeaveTimer = 3;
// Milliseconds between looks at the real cursor while a tool is current.
constexpr UINT kLeavePoll = 100;
// Window property under which a subclassed window keeps its Subclass record.
constexpr const char* kSubclassProp = "VrakToolTipSubclass";

// A tool is identified by hwnd and id together. With TTF_IDISHWND the id is itself a window handle
// and that whole window is the tool; otherwise the tool is rect inside hwnd.
struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  // In client coordinates of hwnd; not used for hit tests with TTF_IDISHWND.
  RECT rect{};
  HINSTANCE hinst = nullptr;
  std::string text;
  // The text is asked from the owner whenever it is needed, and the text field stays empty.
  bool callback = false;
  LPARAM lparam = 0;
};

struct TipState {
  std::vector<Tool> tools;
  bool active = true;
  // The three delays are in milliseconds and are overwritten by reset_delays when the window is
  // created.
  int initial = 500;
  int autopop = 5000;
  int reshow = 100;
  // Zero or less means a single line; a positive width turns on word wrap.
  int max_width = -1;
  COLORREF back = 0;
  COLORREF fore = 0;
  RECT margin{};
  HFONT font = nullptr;
  int current = -1;  // the tool under the mouse
  bool shown = false;
  bool held_back = false;  // clicked or popped: stays hidden until the mouse leaves the tool
  bool tracking = false;   // TTM_TRACKACTIVATE
  POINT track_position{};
  POINT mouse{};        // the last relayed mouse position (screen)
  POINT cursor_seen{};  // the cursor position when that message was relayed
  std::string text;     // what is shown
};

// Windows a tooltip subclassed with TTF_SUBCLASS: the old procedure and the tooltips that
// listen to it.
struct Subclass {
  WNDPROC old = nullptr;
  std::vector<HWND> tips;
};

HWND tool_window(const Tool& tool) { return (tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd; }

bool same_tool(const Tool& tool, HWND hwnd, UINT_PTR id) { return tool.hwnd == hwnd && tool.id == id; }

// Returns the index or -1. TTM_ADDTOOLA looks here first, so a pair of hwnd and id is not listed
// twice.
int find_tool(const TipState& s, HWND hwnd, UINT_PTR id)
{
  for (int i = 0; i < int(s.tools.size()); ++i)
    if (same_tool(s.tools[size_t(i)], hwnd, id))
      return i;
  return -1;
}

// The tool at a point given in the client coordinates of `window`.
int tool_at(const TipState& s, HWND window, POINT client)
{
  if (!window)
    return -1;
  // The first match in the order of adding wins when areas overlap.
  for (int i = 0; i < int(s.tools.size()); ++i) {
    const Tool& tool = s.tools[size_t(i)];
    if (tool.flags & TTF_IDISHWND) {
      HWND w = reinterpret_cast<HWND>(tool.id);
      // Children count too, as the mouse message may come from a child of the tool's window.
      if (window == w || IsChild(w, window))
        return i;
    } else if (window == tool.hwnd && PtInRect(&tool.rect, client)) {
      return i;
    }
  }
  return -1;
}

std::string load_resource_text(HINSTANCE hinst, LPCSTR id)
{
  char buffer[512] = {};
  // The buffer holds at most 511 bytes of text and the terminator; a failed load gives empty text.
  int n = LoadStringA(hinst, UINT(reinterpret_cast<UINT_PTR>(id)), buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

// Values 1 to 0xFFFF are resource ids rather than pointers, so 101 is an id; null is neither an id
// nor text.
bool is_resource_id(LPCSTR text) { return text && (reinterpret_cast<UINT_PTR>(text) >> 16) == 0; }

void set_tool_text(Tool& tool, HINSTANCE hinst, LPCSTR text)
{
  // The callback mark is a special pointer value and is tested before anything reads through the
  // pointer. An id without a module leaves the text empty, and empty text is not shown.
  tool.callback = text == LPSTR_TEXTCALLBACKA;
  if (tool.callback)
    tool.text.clear();
  else if (hinst && is_resource_id(text))
    tool.text = load_resource_text(hinst, text);
  else if (is_resource_id(text))
    tool.text.clear();
  else
    tool.text = text;
}

LRESULT CALLBACK subclass_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// The window procedure is replaced once per window. Further tooltips only join the list in the
// same record, so mouse messages are relayed from one place.
void subclass(HWND window, HWND tip)
{
  if (!window || !IsWindow(window))
    return;
  auto* data = static_cast<Subclass*>(GetPropA(window, kSubclassProp));
  if (!data) {
    data = new Subclass;
    data->old =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&subclass_proc)));
    SetPropA(window, kSubclassProp, data);
  }
  // A tooltip listed twice would get every mouse message twice, and several tools may share one
  // window.
  if (std::find(data->tips.begin(), data->tips.end(), tip) == data->tips.end())
    data->tips.push_back(tip);
}

// Takes one tooltip off the window's list and restores the old procedure when the list is empty. A
// window without a record is left alone, so repeated calls for the same window do no harm.
void unsubclass(HWND window, HWND tip)
{
  if (!window)
    return;
  auto* data = static_cast<Subclass*>(GetPropA(window, kSubclassProp));
  if (!data)
    return;
  std::erase(data->tips, tip);
  // Our procedure leaves only while it is still the window's own; under another subclass it
  // stays and passes everything on.
  if (data->tips.empty() && GetWindowLongPtrA(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&subclass_proc)) {
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(data->old));
    RemovePropA(window, kSubclassProp);
    delete data;
  }
}

bool is_mouse_message(UINT msg)
{
  // The range covers moves and the left, right and middle buttons; wheel messages lie above it and
  // are not relayed.
  return (msg >= WM_MOUSEFIRST && msg <= WM_MBUTTONDBLCLK) || msg == WM_MOUSELEAVE || msg == WM_NCMOUSEMOVE;
}

LRESULT CALLBACK subclass_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
  auto* data = static_cast<Subclass*>(GetPropA(hwnd, kSubclassProp));
  if (!data)
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  // Kept in a local because the record is deleted on WM_NCDESTROY before the old procedure is
  // called at the end.
  WNDPROC old = data->old;
  if (is_mouse_message(msg) && !data->tips.empty()) {
    MSG relayed{};
    relayed.hwnd = hwnd;
    relayed.message = msg;
    relayed.wParam = wparam;
    relayed.lParam = lparam;
    relayed.time = GetMessageTime();
    GetCursorPos(&relayed.pt);
    // Iterates over a copy: handling a relayed message can notify an owner, who may add or remove
    // tools and so change the list.
    std::vector<HWND> tips = data->tips;
    for (HWND tip : tips)
      if (IsWindow(tip))
        SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
    if (msg == WM_MOUSEMOVE) {
      // A leave request is used up once it is delivered, so it is renewed on each move.
      TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd, 0};
      TrackMouseEvent(&track);
    }
  }
  // The window is going away, so the record is freed here, whatever tooltips are still listed. The
  // old procedure still gets the message below.
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    RemovePropA(hwnd, kSubclassProp);
    delete data;
  }
  return CallWindowProcA(old, hwnd, msg, wparam, lparam);
}

void reset_delays(TipState& s)
{
  // A double click time of 500 ms gives 500 initial, 5000 auto-pop and 100 reshow.
  int base = int(GetDoubleClickTime());
  s.initial = base;
  s.autopop = base * 10;
  s.reshow = base / 5;
}

// The text of a tool: its own, or the owner's answer to TTN_GETDISPINFO.
std::string text_of(HWND tip, TipState& s, int index)
{
  Tool& tool = s.tools[size_t(index)];
  if (!tool.callback)
    return tool.text;
  NMTTDISPINFOA info{};
  info.hdr.hwndFrom = tip;
  info.hdr.idFrom = tool.id;
  info.hdr.code = TTN_GETDISPINFOA;
  // The owner may fill szText, point lpszText at its own string, or give a resource id with hinst.
  // With no answer the zeroed buffer yields empty text.
  info.lpszText = info.szText;
  info.uFlags = tool.flags;
  info.lParam = tool.lparam;
  HWND owner = tool.hwnd ? tool.hwnd : GetParent(tip);
  if (owner)
    SendMessageA(owner, WM_NOTIFY, WPARAM(tool.id), reinterpret_cast<LPARAM>(&info));
  // The owner's handler may have removed tools. The index is checked again, and from here the list
  // is indexed afresh because the reference above may no longer be valid.
  if (index >= int(s.tools.size()))
    return {};
  std::string text;
  // The length is bounded because an owner may fill the buffer without a terminator.
  if (info.lpszText == info.szText)
    text.assign(info.szText, strnlen(info.szText, sizeof info.szText));
  else if (info.hinst && is_resource_id(info.lpszText))
    text = load_resource_text(info.hinst, info.lpszText);
  else if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKA && !is_resource_id(info.lpszText))
    text = info.lpszText;
  // The owner asks for its answer to be kept, so the tool stops being a callback and is not asked
  // about again.
  if (info.uFlags & TTF_DI_SETITEM) {
    s.tools[size_t(index)].text = text;
    s.tools[size_t(index)].callback = false;
  }
  return text;
}

// Shared by measure and paint, so that lines break in the same places in both.
UINT text_format(const TipState& s, HWND tip)
{
  UINT format = DT_NOPREFIX | DT_EXPANDTABS;
  (void)tip;
  return s.max_width > 0 ? format | DT_WORDBREAK : format | DT_SINGLELINE;
}

SIZE measure(HWND tip, const TipState& s, const std::string& text)
{
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, s.font ? s.font : gui_font());
  // A single line gets a practically unlimited width to measure in.
  RECT rc{0, 0, s.max_width > 0 ? s.max_width : 0x7FFF, 0};
  DrawText(dc, text.c_str(), int(text.size()), &rc, text_format(s, tip) | DT_CALCRECT);
  SelectObject(dc, old);
  DeleteDC(dc);
  // Adds the room that paint leaves around the text, 4 pixels left and right and 2 above and
  // below. With no margin, text of 60 by 13 gives a window of 68 by 17.
  int width = int(rc.right - rc.left) + 8 + s.margin.left + s.margin.right;
  int height = int(rc.bottom - rc.top) + 4 + s.margin.top + s.margin.bottom;
  return SIZE{width, height};
}

// Reports about the current tool, so it has to run before current is reset. A tool without a
// window reports to the tooltip's parent.
void notify_tool(HWND tip, const TipState& s, UINT code)
{
  if (s.current < 0 || s.current >= int(s.tools.size()))
    return;
  const Tool& tool = s.tools[size_t(s.current)];
  NMHDR hdr{tip, tool.id, code};
  HWND owner = tool.hwnd ? tool.hwnd : GetParent(tip);
  if (owner)
    SendMessageA(owner, WM_NOTIFY, WPARAM(tool.id), reinterpret_cast<LPARAM>(&hdr));
}

void hide(HWND tip, TipState& s)
{
  KillTimer(tip, kPopTimer);
  // A tip that is already hidden sends no second TTN_POP.
  if (!s.shown)
    return;
  s.shown = false;
  ShowWindow(tip, SW_HIDE);
  notify_tool(tip, s, TTN_POP);
}

// Also serves to refresh a visible tip: text, size and position are worked out anew on each call.
void show(HWND tip, TipState& s)
{
  KillTimer(tip, kShowTimer);
  // Tracking shows the tip even while the tooltip is deactivated.
  if (s.current < 0 || s.current >= int(s.tools.size()) || (!s.active && !s.tracking))
    return;
  std::string text = text_of(tip, s, s.current);
  // Asking for the text may have run the owner's code, which can remove the current tool.
  if (s.current < 0 || s.current >= int(s.tools.size()))
    return;
  // A tool without text must not leave the previous text on the screen.
  if (text.empty()) {
    hide(tip, s);
    return;
  }
  s.text = text;
  SIZE size = measure(tip, s, text);
  const Tool& tool = s.tools[size_t(s.current)];
  POINT at = s.mouse;
  if (s.tracking) {
    at = s.track_position;
  } else if (tool.flags & TTF_CENTERTIP) {
    // An area tool centres under its rectangle, a window tool under its whole client area. An area
    // 100 wide with a tip 60 wide puts the tip 20 pixels in from the left and 2 below.
    RECT area = tool.rect;
    HWND window = tool_window(tool);
    if (tool.flags & TTF_IDISHWND)
      GetClientRect(window, &area);
    POINT corner{area.left, area.bottom};
    ClientToScreen(window, &corner);
    at = POINT{corner.x + (area.right - area.left - size.cx) / 2, corner.y + 2};
  } else {
    at.y += 20;  // below the pointer
  }
  int screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
  // Keeps the tip on the screen: at 1920 wide, a tip of 200 starts at 1720 at most. The inner max
  // keeps the upper bound from dropping below 0, which std::clamp does not allow, when the tip is
  // larger than the screen.
  at.x = std::clamp<LONG>(at.x, 0, std::max(0, screen_w - int(size.cx)));
  at.y = std::clamp<LONG>(at.y, 0, std::max(0, screen_h - int(size.cy)));
  bool was_shown = s.shown;
  s.shown = true;
  SetWindowPos(tip, HWND_TOPMOST, at.x, at.y, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(tip, nullptr, TRUE);
  // A refresh of a visible tip sends no new TTN_SHOW.
  if (!was_shown)
    notify_tool(tip, s, TTN_SHOW);
  // Each show starts the auto-pop time again; a tracked tip stays until tracking ends.
  if (!s.tracking && s.autopop > 0)
    SetTimer(tip, kPopTimer, UINT(s.autopop), nullptr);
}

void leave(HWND tip, TipState& s)
{
  KillTimer(tip, kShowTimer);
  KillTimer(tip, kLeaveTimer);
  // Must come before current is cleared, or TTN_POP would have no tool to name.
  hide(tip, s);
  s.current = -1;
  s.held_back = false;
}

// Turns one mouse message into a change of the current tool. Nothing happens while tracking, when
// the caller decides what is shown.
void relay(HWND tip, TipState& s, const MSG& msg)
{
  if (s.tracking || !is_mouse_message(msg.message) || !msg.hwnd)
    return;
  if (msg.message == WM_MOUSELEAVE) {
    // Only a leave of the window the current tool lives in counts.
    if (s.current >= 0 && s.current < int(s.tools.size()) && tool_window(s.tools[size_t(s.current)]) == msg.hwnd)
      leave(tip, s);
    return;
  }
  POINT client{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
  POINT screen = client;
  ClientToScreen(msg.hwnd, &screen);
  s.mouse = screen;
  // The real cursor is noted apart from the message's position, as the two may differ; poll_leave
  // compares against this one.
  GetCursorPos(&s.cursor_seen);
  int hit = tool_at(s, msg.hwnd, client);
  // Anything but a move counts as a button here, releases as well as presses.
  bool button = msg.message != WM_MOUSEMOVE && msg.message != WM_NCMOUSEMOVE;
  if (button) {
    KillTimer(tip, kShowTimer);
    hide(tip, s);
    s.current = hit;
    // The clicked tool stays current, so further moves over it do not count as entering it and
    // start no show timer.
    s.held_back = hit >= 0;
  } else if (hit != s.current) {
    // Read before hide clears it: going straight from a visible tip to another tool uses the
    // shorter reshow delay, otherwise the initial one applies.
    bool was_shown = s.shown;
    hide(tip, s);
    s.current = hit;
    s.held_back = false;
    KillTimer(tip, kShowTimer);
    if (hit >= 0 && s.active)
      SetTimer(tip, kShowTimer, UINT(std::max(1, was_shown ? s.reshow : s.initial)), nullptr);
  }
  // Setting the timer again restarts it, so the poll comes only after 100 ms without a relayed
  // message.
  if (s.current >= 0)
    SetTimer(tip, kLeaveTimer, kLeavePoll, nullptr);
  else
    KillTimer(tip, kLeaveTimer);
}

// Whether the pointer, when it moved since the last relayed message, is still on the tool.
void poll_leave(HWND tip, TipState& s)
{
  if (s.current < 0 || s.current >= int(s.tools.size())) {
    leave(tip, s);
    return;
  }
  POINT cursor{};
  // A cursor that has not moved proves nothing, so the tool is kept even if the relayed position
  // was elsewhere.
  if (!GetCursorPos(&cursor) || (cursor.x == s.cursor_seen.x && cursor.y == s.cursor_seen.y))
    return;
  s.cursor_seen = cursor;
  HWND window = WindowFromPoint(cursor);
  POINT client = cursor;
  if (window)
    ScreenToClient(window, &client);
  // With no window under the cursor tool_at gives -1, which also counts as leaving.
  if (tool_at(s, window, client) != s.current)
    leave(tip, s);
}

void paint(HWND tip, TipState& s, HDC dc)
{
  RECT client{};
  GetClientRect(tip, &client);
  fill_solid(dc, client, s.back);
  HBRUSH frame = CreateSolidBrush(s.fore);
  FrameRect(dc, &client, frame);
  DeleteObject(frame);
  HGDIOBJ old = SelectObject(dc, s.font ? s.font : gui_font());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, s.fore);
  RECT text = client;
  // These insets must match the padding added in measure, or the text is cut or off centre.
  text.left += 4 + s.margin.left;
  text.right -= 4 + s.margin.right;
  text.top += 2 + s.margin.top;
  text.bottom -= 2 + s.margin.bottom;
  DrawText(dc, s.text.c_str(), int(s.text.size()), &text, text_format(s, tip));
  SelectObject(dc, old);
}

// Text is copied only if the caller supplied a buffer, which must have room for 80 characters. A
// callback tool replaces the pointer with the callback mark instead.
void fill_info(const Tool& tool, TOOLINFOA* out)
{
  out->uFlags = tool.flags;
  out->hwnd = tool.hwnd;
  out->uId = tool.id;
  out->rect = tool.rect;
  out->hinst = tool.hinst;
  if (tool.callback)
    out->lpszText = LPSTR_TEXTCALLBACKA;
  else if (out->lpszText && !is_resource_id(out->lpszText))
    copy_text(tool.text, out->lpszText, 80);
  // The smaller structure ends before lParam, so writing it there would overrun the caller's
  // memory.
  if (out->cbSize >= TTTOOLINFOA_V2_SIZE)
    out->lParam = tool.lparam;
}

bool valid_info(const TOOLINFOA* info) { return info && info->cbSize >= TTTOOLINFOA_V1_SIZE; }

void take_info(HWND tip, Tool& tool, const TOOLINFOA& in)
{
  // Worked out before the fields are overwritten. A newly added tool has neither window nor id and
  // so no old window.
  HWND old_window = tool.hwnd || tool.id ? tool_window(tool) : nullptr;
  bool old_subclass = tool.flags & TTF_SUBCLASS;
  tool.flags = in.uFlags;
  tool.hwnd = in.hwnd;
  tool.id = in.uId;
  tool.rect = in.rect;
  tool.hinst = in.hinst;
  if (in.cbSize >= TTTOOLINFOA_V2_SIZE)
    tool.lparam = in.lParam;
  set_tool_text(tool, in.hinst, in.lpszText);
  if (old_subclass && old_window && old_window != tool_window(tool))
    unsubclass(old_window, tip);
  // Safe to repeat for a window that is already subclassed, since the tooltip is listed once.
  if (tool.flags & TTF_SUBCLASS)
    subclass(tool_window(tool), tip);
}

void remove_tool(HWND tip, TipState& s, int index)
{
  // Leaves the tool while it is still in the list, so that TTN_POP can name it. Removing an
  // earlier one shifts the index: with tool 3 current, removing tool 1 makes it 2.
  if (index == s.current)
    leave(tip, s);
  else if (s.current > index)
    --s.current;
  // A copy, because the erase destroys the element whose window is needed below.
  Tool tool = s.tools[size_t(index)];
  s.tools.erase(s.tools.begin() + index);
  if (tool.flags & TTF_SUBCLASS) {
    HWND window = tool_window(tool);
    // The subclass stays while another tool of this tooltip relies on the same window.
    bool still_used = std::any_of(s.tools.begin(), s.tools.end(),
                                  [&](const Tool& t) { return (t.flags & TTF_SUBCLASS) && tool_window(t) == window; });
    if (!still_used)
      unsubclass(window, tip);
  }
}

}  // namespace

LRESULT CALLBACK tooltip_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
  TipState* s = state_of<TipState>(hwnd);
  if (!s) {
    if (msg == WM_NCCREATE) {
      s = attach_state<TipState>(hwnd);
      reset_delays(*s);
      s->back = GetSysColor(COLOR_INFOBK);
      s->fore = GetSysColor(COLOR_INFOTEXT);
    }
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  }
  switch (msg) {
  case WM_CREATE: {
    LONG style = GetWindowLongA(hwnd, GWL_STYLE);
    // Whatever style the caller gave, the window becomes a hidden popup; show makes it visible
    // later.
    SetWindowLongA(hwnd, GWL_STYLE, LONG((DWORD(style) | WS_POPUP) & ~DWORD(WS_CHILD | WS_VISIBLE)));
    LONG ex = GetWindowLongA(hwnd, GWL_EXSTYLE);
    SetWindowLongA(hwnd, GWL_EXSTYLE, LONG(DWORD(ex) | WS_EX_TOPMOST | WS_EX_TOOLWINDOW));
    // Setting the style bit alone does not move the window, so SetWindowPos puts it among the
    // topmost ones.
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return 0;
  }
  case WM_DESTROY: {
    KillTimer(hwnd, kShowTimer);
    KillTimer(hwnd, kPopTimer);
    KillTimer(hwnd, kLeaveTimer);
    // The tool windows may outlive the tooltip, so their records must not keep listing it.
    for (const Tool& tool : s->tools)
      if (tool.flags & TTF_SUBCLASS)
        unsubclass(tool_window(tool), hwnd);
    s->tools.clear();
    return 0;
  }
  case WM_NCDESTROY:
    detach_state<TipState>(hwnd);
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  case WM_NCHITTEST:
    // The tip lets the mouse through to what lies below it.
    return HTTRANSPARENT;
  case WM_MOUSEACTIVATE:
    return MA_NOACTIVATE;
  case WM_MOUSEMOVE:
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN:
    leave(hwnd, *s);
    return 0;
  case WM_SETFONT:
    s->font = reinterpret_cast<HFONT>(wparam);
    return 0;
  case WM_GETFONT:
    return reinterpret_cast<LRESULT>(s->font);
  case WM_ERASEBKGND:
    return 1;
  case WM_PAINT: {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc)
      paint(hwnd, *s, dc);
    EndPaint(hwnd, &ps);
    return 0;
  }
  case WM_PRINTCLIENT:
    paint(hwnd, *s, reinterpret_cast<HDC>(wparam));
    return 0;
  case WM_TIMER:
    if (wparam == kShowTimer) {
      // Window timers repeat until killed, so the show and pop timers are stopped on their first
      // tick; the leave timer goes on polling.
      KillTimer(hwnd, kShowTimer);
      if (!s->held_back && s->active)
        show(hwnd, *s);
    } else if (wparam == kPopTimer) {
      KillTimer(hwnd, kPopTimer);
      hide(hwnd, *s);
      // Keeps the tip from coming back through the show timer while the mouse is on the same tool.
      s->held_back = true;
    } else if (wparam == kLeaveTimer) {
      poll_leave(hwnd, *s);
    }
    return 0;

  case TTM_ACTIVATE:
    // Turning the tooltip on shows nothing by itself; the next tool the mouse enters starts the
    // delay.
    s->active = wparam != 0;
    if (!s->active) {
      KillTimer(hwnd, kShowTimer);
      hide(hwnd, *s);
    }
    return 0;
  case TTM_SETDELAYTIME: {
    // The low word is read as signed, so 0xFFFF becomes -1 and selects the defaults, and the
    // longest delay is 32767 ms.
    int value = int(short(LOWORD(lparam)));
    switch (wparam) {
    case TTDT_AUTOMATIC:
      if (value < 0) {
        reset_delays(*s);
      } else {
        // The other two follow the initial delay: 200 gives 2000 and 40.
        s->initial = value;
        s->autopop = value * 10;
        s->reshow = value / 5;
      }
      break;
    case TTDT_INITIAL:
      s->initial = value < 0 ? int(GetDoubleClickTime()) : value;
      break;
    case TTDT_AUTOPOP:
      s->autopop = value < 0 ? int(GetDoubleClickTime()) * 10 : value;
      break;
    case TTDT_RESHOW:
      s->reshow = value < 0 ? int(GetDoubleClickTime()) / 5 : value;
      break;
    default:
      break;
    }
    return 0;
  }
  case TTM_GETDELAYTIME:
    // Any other request, TTDT_AUTOMATIC included, gets the initial delay.
    return wparam == TTDT_AUTOPOP ? s->autopop : wparam == TTDT_RESHOW ? s->reshow : s->initial;
  case TTM_ADDTOOLA: {
    auto* in = reinterpret_cast<const TOOLINFOA*>(lparam);
    if (!valid_info(in))
      return FALSE;
    // Adding a tool that is already listed updates it in place.
    int index = find_tool(*s, in->hwnd, in->uId);
    if (index < 0) {
      s->tools.emplace_back();
      index = int(s->tools.size()) - 1;
    }
    take_info(hwnd, s->tools[size_t(index)], *in);
    return TRUE;
  }
  case TTM_DELTOOLA: {
    auto* in = reinterpret_cast<const TOOLINFOA*>(lparam);
    if (!valid_info(in))
      return 0;
    int index = find_tool(*s, in->hwnd, in->uId);
    if (index >= 0)
      remove_tool(hwnd, *s, index);
    return 0;
  }
  case TTM_NEWTOOLRECTA: {
    auto* in = reinterpret_cast<const TOOLINFOA*>(lparam);
    int index = valid_info(in) ? find_tool(*s, in->hwnd, in->uId) : -1;
    // Takes effect at the next hit test; a visible tip is not moved.
    if (index >= 0)
      s->tools[size_t(index)].rect = in->rect;
    return 0;
  }
  case TTM_GETTOOLINFOA: {
    auto* out = reinterpret_cast<TOOLINFOA*>(lparam);
    int index = valid_info(out) ? find_tool(*s, out->hwnd, out->uId) : -1;
    if (index < 0)
      return FALSE;
    fill_info(s->tools[size_t(index)], out);
    return TRUE;
  }
  case TTM_SETTOOLINFOA: {
    auto* in = reinterpret_cast<const TOOLINFOA*>(lparam);
    int index = valid_info(in) ? find_tool(*s, in->hwnd, in->uId) : -1;
    if (index >= 0)
      take_info(hwnd, s->tools[size_t(index)], *in);
    return 0;
  }
  case TTM_UPDATETIPTEXTA: {
    auto* in = reinterpret_cast<const TOOLINFOA*>(lparam);
    int index = valid_info(in) ? find_tool(*s, in->hwnd, in->uId) : -1;
    if (index < 0)
      return 0;
    set_tool_text(s->tools[size_t(index)], in->hinst, in->lpszText);
    // A visible tip takes the new text at once, and is hidden if that text is empty.
    if (s->shown && index == s->current)
      show(hwnd, *s);
    return 0;
  }
  case TTM_GETTEXTA: {
    auto* out = reinterpret_cast<TOOLINFOA*>(lparam);
    int index = valid_info(out) ? find_tool(*s, out->hwnd, out->uId) : -1;
    if (index < 0 || !out->lpszText)
      return 0;
    // A zero wParam stands for 80. For a callback tool this asks the owner.
    int size = wparam ? int(wparam) : 80;
    copy_text(text_of(hwnd, *s, index), out->lpszText, size);
    return 0;
  }
  case TTM_GETTOOLCOUNT:
    return LRESULT(s->tools.size());
  case TTM_ENUMTOOLSA: {
    auto* out = reinterpret_cast<TOOLINFOA*>(lparam);
    if (!valid_info(out) || wparam >= s->tools.size())
      return FALSE;
    fill_info(s->tools[wparam], out);
    return TRUE;
  }
  case TTM_GETCURRENTTOOLA: {
    // A tool still waiting for its delay does not count as current here. Without a structure the
    // answer is just yes or no.
    if (!s->shown || s->current < 0 || s->current >= int(s->tools.size()))
      return FALSE;
    auto* out = reinterpret_cast<TOOLINFOA*>(lparam);
    if (valid_info(out))
      fill_info(s->tools[size_t(s->current)], out);
    return TRUE;
  }
  case TTM_HITTESTA: {
    auto* info = reinterpret_cast<TTHITTESTINFOA*>(lparam);
    if (!info)
      return FALSE;
    int index = tool_at(*s, info->hwnd, info->pt);
    if (index < 0)
      return FALSE;
    // Tool details are filled in only if the caller set the size of the inner structure.
    if (info->ti.cbSize >= TTTOOLINFOA_V1_SIZE)
      fill_info(s->tools[size_t(index)], &info->ti);
    return TRUE;
  }
  case TTM_WINDOWFROMPOINT: {
    auto* pt = reinterpret_cast<const POINT*>(lparam);
    return pt ? reinterpret_cast<LRESULT>(WindowFromPoint(*pt)) : 0;
  }
  case TTM_RELAYEVENT: {
    auto* relayed = reinterpret_cast<const MSG*>(lparam);
    if (relayed)
      relay(hwnd, *s, *relayed);
    return 0;
  }
  case TTM_TRACKACTIVATE: {
    auto* in = reinterpret_cast<const TOOLINFOA*>(lparam);
    if (wparam) {
      int index = valid_info(in) ? find_tool(*s, in->hwnd, in->uId) : -1;
      if (index < 0)
        return 0;
      // Set before show, which then uses the tracked position and starts no auto-pop timer.
      s->tracking = true;
      s->current = index;
      show(hwnd, *s);
    } else if (s->tracking) {
      // Hides while the tool is still current, so that TTN_POP reaches its owner.
      hide(hwnd, *s);
      s->tracking = false;
      s->current = -1;
    }
    return 0;
  }
  case TTM_TRACKPOSITION:
    s->track_position = POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    // Moves a visible tip by showing it again; otherwise the position waits for the activation.
    if (s->tracking && s->shown)
      show(hwnd, *s);
    return 0;
  case TTM_SETTIPBKCOLOR:
    s->back = COLORREF(wparam);
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
  case TTM_SETTIPTEXTCOLOR:
    s->fore = COLORREF(wparam);
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
  case TTM_GETTIPBKCOLOR:
    return LRESULT(s->back);
  case TTM_GETTIPTEXTCOLOR:
    return LRESULT(s->fore);
  case TTM_SETMAXTIPWIDTH: {
    int old = s->max_width;
    // Used from the next show on; a visible tip keeps its size until then.
    s->max_width = int(lparam);
    return old;
  }
  case TTM_GETMAXTIPWIDTH:
    return s->max_width;
  case TTM_SETMARGIN: {
    auto* rc = reinterpret_cast<const RECT*>(lparam);
    if (rc)
      s->margin = *rc;
    return 0;
  }
  case TTM_GETMARGIN: {
    auto* rc = reinterpret_cast<RECT*>(lparam);
    if (rc)
      *rc = s->margin;
    return 0;
  }
  case TTM_POP:
    // Stops a pending show too, so the tip does not appear just after it was dismissed.
    KillTimer(hwnd, kShowTimer);
    hide(hwnd, *s);
    return 0;
  case TTM_UPDATE:
    if (s->shown)
      show(hwnd, *s);
    return 0;
  case TTM_POPUP:
    // Shows at once, without the delay and even after a click or an auto-pop.
    if (s->current >= 0)
      show(hwnd, *s);
    return 0;
  default:
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  }
}

}  // namespace plat::commctrl

namespace plat {

namespace {

commctrl::TipState* tip_state(HWND tooltip)
{
  char name[32] = {};
  // The class is checked first so that another kind of window's state is not read as a TipState.
  // Class names compare without regard to case.
  if (!GetClassNameA(tooltip, name, sizeof name) || lstrcmpiA(name, TOOLTIPS_CLASSA) != 0)
    return nullptr;
  return commctrl::state_of<commctrl::TipState>(tooltip);
}

}  // namespace

bool tooltip_shown(HWND tooltip)
{
  auto* s = tip_state(tooltip);
  // Asks both the tooltip's own record and the window, as something else may have hidden it.
  return s && s->shown && IsWindowVisible(tooltip);
}

std::string tooltip_text(HWND tooltip)
{
  auto* s = tip_state(tooltip);
  // The last text stays stored after hiding, so it is returned only while the tip is shown.
  return s && s->shown ? s->text : std::string();
}

}  // namespace plat
