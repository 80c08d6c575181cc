// Input: the display's raw events routed to the threads of their windows and turned into
// messages there, capture, mouse tracking, key state, focus and activation, the cursor.
//
// Routing (any thread, Sink::input) only decides which thread gets an event, from geometry,
// capture and focus, and queues it raw; the thread cooks it when it next looks at its queue
// (cook_input), asking its own windows WM_NCHITTEST, WM_SETCURSOR and WM_MOUSEACTIVATE on its
// own stack, as on Windows.
#include <algorithm>
#include <array>
#include <atomic>

#include "Screen.h"
#include "win/kernel.h"

namespace plat::user {

namespace {

using display::InputEvent;

constexpr int kDoubleClickTime = 500;
constexpr int kDoubleClickDistance = 4;  // SM_CXDOUBLECLK: the box around the first click
constexpr DWORD kHoverDefault = 400;

// Guarded by windows_mutex().
struct InputState {
  // Screen position of the last mouse event routed by Sink::input, so it can be ahead of the mouse
  // messages a thread has cooked so far.
  POINT cursor{};
  // One capture for all threads; GetCapture shows it only to the thread that owns the window.
  HWND capture = nullptr;
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND foreground = nullptr;
  // The single window under TrackMouseEvent, or null. A request for another window first ends this
  // tracking through post_leave_locked.
  HWND track = nullptr;
  // The TME_HOVER, TME_LEAVE and TME_NONCLIENT bits still pending for track. The hover deadline
  // itself is hover_due in the window's queue.
  DWORD track_flags = 0;
  DWORD hover_time = kHoverDefault;
  // Where the pointer was when the hover clock last started; moves of up to 2 pixels from here on
  // either axis do not restart it.
  POINT hover_anchor{};
  // Target of the last single client press. Null means the next press cannot be the second half of
  // a double click.
  HWND last_click = nullptr;
  int last_button = -1;
  DWORD last_click_time = 0;
  POINT last_click_point{};
  // The cursor last asked for, kept even while hidden so that ShowCursor can bring it back.
  HCURSOR cursor_handle = nullptr;
  // The cursor is visible while this is 0 or more.
  int show_count = 0;
};

// Callers hold windows_mutex() for as long as they use the reference.
InputState& state()
{
  static auto* input = new InputState;  // never destroyed
  return *input;
}

// Keys as of the newest event that reached Sink::input, whether or not a thread has cooked it. Bit
// 0x80 means down, bit 1 is the toggle. The entries are atomic, so GetAsyncKeyState reads them
// without windows_mutex().
std::array<std::atomic<BYTE>, 256>& async_keys()
{
  static auto* keys = new std::array<std::atomic<BYTE>, 256>{};
  return *keys;
}
// Keys as of the last event cooked, so the state agrees with the message stream and not with the
// hardware. GetKeyState, the MK_ flags and character_for_key read this table.
std::array<std::atomic<BYTE>, 256>& sync_keys()
{
  static auto* keys = new std::array<std::atomic<BYTE>, 256>{};
  return *keys;
}

// The toggle bit flips only when a key goes from up to down, so auto-repeat leaves it alone. From
// 0x00, a press gives 0x81, a repeat 0x81, the release 0x01, the next press 0x80 and its release
// 0x00. A left or right modifier then applies the same change to its generic key by one recursive
// call.
void set_key(std::array<std::atomic<BYTE>, 256>& keys, UINT vk, bool down)
{
  vk &= 0xFF;
  BYTE old = keys[vk];
  BYTE now = down ? BYTE(0x80 | ((old & 1) ^ ((old & 0x80) ? 0 : 1))) : BYTE(old & 1);
  keys[vk] = now;
  // The generic shift, control and menu keys follow their left and right keys.
  if (vk == VK_LSHIFT || vk == VK_RSHIFT)
    set_key(keys, VK_SHIFT, down);
  else if (vk == VK_LCONTROL || vk == VK_RCONTROL)
    set_key(keys, VK_CONTROL, down);
  else if (vk == VK_LMENU || vk == VK_RMENU)
    set_key(keys, VK_MENU, down);
}

bool key_down(std::array<std::atomic<BYTE>, 256>& keys, UINT vk) { return (keys[vk & 0xFF] & 0x80) != 0; }

// Indexed by the event's button number. The order left, right, middle is the order of the button
// messages too, which cook_mouse relies on when it adds 3 per button.
const UINT kButtonKeys[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};

// Built from the cooked key state, so the flags describe the moment of the message being made and
// not later events still waiting in the raw queue.
WPARAM mouse_key_state()
{
  auto& keys = sync_keys();
  WPARAM mk = 0;
  if (key_down(keys, VK_LBUTTON))
    mk |= MK_LBUTTON;
  if (key_down(keys, VK_RBUTTON))
    mk |= MK_RBUTTON;
  if (key_down(keys, VK_MBUTTON))
    mk |= MK_MBUTTON;
  if (key_down(keys, VK_SHIFT))
    mk |= MK_SHIFT;
  if (key_down(keys, VK_CONTROL))
    mk |= MK_CONTROL;
  return mk;
}

// Walks up the parent links, counting hwnd itself as a match. The depth limit ends the walk even
// if the links formed a loop. windows_mutex() must be held.
bool is_descendant_or_self_locked(HWND ancestor, HWND hwnd)
{
  auto window = find_window_locked(hwnd);
  for (int depth = 0; window && depth < 1000; ++depth) {
    if (window->handle == ancestor)
      return true;
    window = window->parent ? find_window_locked(window->parent) : nullptr;
  }
  return false;
}

// The window that would get the mouse at a point, without capture (geometry only).
HWND under_point_locked(POINT screen)
{
  HWND top = top_level_at_locked(screen);
  return top ? deepest_child_at_locked(top, screen) : nullptr;
}

// Ends tracking, posting the leave message only if TME_LEAVE was asked for. A hover-only request
// is dropped silently; its leftover hover_due is cleared by take_hover when it comes due and finds
// no matching tracking.
void post_leave_locked(InputState& input)
{
  if (!input.track || !(input.track_flags & TME_LEAVE)) {
    input.track = nullptr;
    input.track_flags = 0;
    return;
  }
  // The tracked window may be gone already, in which case only the state is reset.
  auto window = find_window_locked(input.track);
  if (window)
    post_to_queue(window->queue, input.track, (input.track_flags & TME_NONCLIENT) ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0,
                  0);
  if (window)
    window->queue->hover_due = kNoDeadline;
  input.track = nullptr;
  input.track_flags = 0;
}

// Takes events from the display on any thread. It sends no window messages, since that would run
// window procedures on the wrong thread and under windows_mutex(); it records the global state,
// picks a queue and wakes it.
class Sink final : public display::InputSink {
public:
  void input(const InputEvent& event) override
  {
    // Stamped on arrival, so double-click timing does not depend on how late the thread gets round
    // to cooking.
    DWORD time = GetTickCount();
    // The shared pointer keeps the queue alive after windows_mutex() is released below.
    std::shared_ptr<Queue> target;
    {
      std::lock_guard lock(windows_mutex());
      InputState& input = state();
      switch (event.kind) {
      case InputEvent::Kind::MouseMove:
      case InputEvent::Kind::ButtonDown:
      case InputEvent::Kind::ButtonUp: {
        input.cursor = event.point;
        // The asynchronous state changes here, at arrival; the synchronous table changes only when
        // the event is cooked.
        if (event.kind != InputEvent::Kind::MouseMove && event.button >= 0 && event.button < 3)
          set_key(async_keys(), kButtonKeys[event.button], event.kind == InputEvent::Kind::ButtonDown);
        // Capture wins, then the window named by the event if it is a visible top-level one, then
        // plain geometry. With a live capture top stays null, and the queue is the capturing
        // window's.
        HWND top = nullptr;
        if (auto captured = input.capture ? find_window_locked(input.capture) : nullptr)
          target = captured->queue;
        else if (auto hinted = event.window ? find_window_locked(event.window) : nullptr;
                 hinted && !hinted->parent && is_visible_locked(*hinted))
          top = event.window;
        else
          top = top_level_at_locked(event.point);
        if (top)
          target = find_window_locked(top)->queue;
        // Leaving a tracked window for one of another top-level window: that window's thread
        // will never see the move, so the leave is posted here.
        if (input.track) {
          HWND under = under_point_locked(event.point);
          // Moving from the tracked window to a child of it is no concern here; that case, like
          // any move within one top-level window, is left to cook_mouse, which knows the result of
          // the hit test.
          if (!under || !is_descendant_or_self_locked(input.track, under)) {
            auto tracked = find_window_locked(input.track);
            auto tracked_top = tracked ? top_level_of_locked(tracked) : nullptr;
            auto under_window = under ? find_window_locked(under) : nullptr;
            auto under_top = under_window ? top_level_of_locked(under_window) : nullptr;
            if (!under_top || !tracked_top || under_top != tracked_top)
              post_leave_locked(input);
          }
        }
        break;
      }
      case InputEvent::Kind::Wheel:
      case InputEvent::Kind::KeyDown:
      case InputEvent::Kind::KeyUp:
      case InputEvent::Kind::Text: {
        if (event.kind == InputEvent::Kind::KeyDown || event.kind == InputEvent::Kind::KeyUp)
          set_key(async_keys(), event.vk, event.kind == InputEvent::Kind::KeyDown);
        // Wheel, keys and text go to the focus window wherever the pointer is, then to the active
        // window, and only with neither of these to the window the event names.
        HWND to = input.focus ? input.focus : input.active;
        if (!to)
          to = event.window;
        if (auto window = to ? find_window_locked(to) : nullptr)
          target = window->queue;
        break;
      }
      case InputEvent::Kind::Close:
        // Closing skips the raw queue: it is posted as a ready message, so it needs no cooking and
        // returns before the queueing below.
        if (auto window = event.window ? find_window_locked(event.window) : nullptr)
          post_to_queue(window->queue, event.window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
      }
    }
    // No window wants the event. The cursor position and the asynchronous keys have been updated
    // all the same.
    if (!target)
      return;
    bool is_move = event.kind == InputEvent::Kind::MouseMove;
    {
      // Taken after windows_mutex() has been released. A queue marked gone gets nothing more.
      std::lock_guard lock(target->mutex);
      if (target->gone)
        return;
      // Moves not yet looked at are merged, as Windows does.
      if (is_move && !target->raw.empty() && target->raw.back().event.kind == InputEvent::Kind::MouseMove)
        target->raw.back() = {event, time};
      else if (target->raw.size() < 10000)
        target->raw.push_back({event, time});
      // The bits tell the thread what kind of input is new. They are set under the queue's lock,
      // before the wake below, so a woken thread finds both the event and its bit.
      target->new_bits |= is_move ? QS_MOUSEMOVE
                          : (event.kind == InputEvent::Kind::ButtonDown || event.kind == InputEvent::Kind::ButtonUp)
                              ? QS_MOUSEBUTTON
                              : QS_KEY;
    }
    target->wake->set();
  }
};

Sink& sink()
{
  static auto* the_sink = new Sink;
  return *the_sink;
}

// Appends a cooked message for the thread to retrieve; cook_input looks through this same list to
// decide when to stop.
void push_input(const std::shared_ptr<Queue>& queue, const MSG& msg)
{
  std::lock_guard lock(queue->mutex);
  queue->input.push_back(msg);
}

// pt is in screen coordinates whatever lp holds, and time is when the event arrived, or for a
// hover the time it is made.
MSG make_input(HWND hwnd, UINT message, WPARAM wp, LPARAM lp, POINT pt, DWORD time)
{
  MSG msg{};
  msg.hwnd = hwnd;
  msg.message = message;
  msg.wParam = wp;
  msg.lParam = lp;
  msg.pt = pt;
  msg.time = time;
  return msg;
}

// Asked again after sent messages, because a window procedure may have destroyed the window in the
// meantime.
bool own_window(HWND hwnd, DWORD thread_id)
{
  auto window = find_window(hwnd);
  return window && window->thread_id == thread_id && !window->destroying;
}

// A click in a child tells each ancestor in turn, up to the first window that is not a child
// or has WS_EX_NOPARENTNOTIFY; each gets the point in its own client coordinates.
void notify_parents_of_click(HWND hwnd, UINT message, POINT screen)
{
  // Each step sends to the parent and then treats the parent as the next child, so a click in a
  // grandchild reaches both the child and the top-level window. No lock is held, since
  // SendMessageA runs the parents' code.
  for (int depth = 0; hwnd && depth < 100; ++depth) {
    DWORD style = DWORD(GetWindowLongA(hwnd, GWL_STYLE));
    DWORD ex_style = DWORD(GetWindowLongA(hwnd, GWL_EXSTYLE));
    if (!(style & WS_CHILD) || (style & WS_POPUP) || (ex_style & WS_EX_NOPARENTNOTIFY))
      return;
    HWND parent = GetParent(hwnd);
    if (!parent)
      return;
    POINT local = screen;
    ScreenToClient(parent, &local);
    // The low word of wParam is the button message, and the point is converted afresh for every
    // parent.
    SendMessageA(parent, WM_PARENTNOTIFY, MAKEWPARAM(message, 0), MAKELPARAM(local.x, local.y));
    hwnd = parent;
  }
}

// Turns one raw mouse event into at most one queued message. The target is chosen again from the
// current state, because capture and windows may have changed since Sink::input queued the event.
// Locks are held only around the state and never across SendMessageA, so after such calls the
// target has to be checked again before use.
void cook_mouse(const std::shared_ptr<Queue>& queue, const Queue::RawInput& raw)
{
  const InputEvent& event = raw.event;
  POINT pt = event.point;
  DWORD tid = queue->thread_id;
  HWND target = nullptr;
  HWND top = nullptr;
  bool captured = false;
  {
    std::lock_guard lock(windows_mutex());
    InputState& input = state();
    auto capture = input.capture ? find_window_locked(input.capture) : nullptr;
    // Capture counts only if the window belongs to this thread; otherwise the event is placed by
    // geometry as if there were none.
    if (capture && capture->thread_id == tid) {
      target = capture->handle;
      captured = true;
      top = top_level_of_locked(capture)->handle;
    } else {
      auto hinted = event.window ? find_window_locked(event.window) : nullptr;
      top = hinted && !hinted->parent && hinted->thread_id == tid && is_visible_locked(*hinted)
                ? event.window
                : top_level_at_locked(pt);
      auto top_window = top ? find_window_locked(top) : nullptr;
      // The top-level window at the point may now belong to another thread. The event is then
      // dropped and not handed on.
      if (!top_window || top_window->thread_id != tid)
        return;
      if (!is_enabled_locked(*top_window)) {
        // A window disabled for a modal popup gets nothing.
        return;
      }
      target = deepest_child_at_locked(top, pt);
    }
  }
  if (!target)
    return;
  // A press on the window's own scroll bar keeps its input non-client while it lasts.
  int hit = captured && scroll_tracking_hit(target) ? scroll_tracking_hit(target) : HTCLIENT;
  // Without capture the target is asked where it was hit, and HTTRANSPARENT passes the question to
  // its parent, ending at the top-level window. With capture no hit test is sent at all.
  if (!captured) {
    for (int depth = 0; depth < 100; ++depth) {
      // The answer is cut to a signed 16-bit value: a procedure returning 0xFFFF or -1 gives -1,
      // which is HTTRANSPARENT.
      hit = int(SHORT(LOWORD(SendMessageA(target, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)))));
      if (hit != HTTRANSPARENT || target == top)
        break;
      target = GetAncestor(target, GA_PARENT);
    }
    // Even the top-level window called itself transparent, or a window procedure destroyed the
    // target while answering.
    if (hit == HTTRANSPARENT || !own_window(target, tid))
      return;
  }
  bool client = hit == HTCLIENT;
  // Keeps the index into kButtonKeys and the message arithmetic in range whatever number the event
  // carries.
  int button = std::clamp(event.button, 0, 2);
  UINT message = 0;
  switch (event.kind) {
  case InputEvent::Kind::MouseMove:
    message = client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE;
    break;
  case InputEvent::Kind::ButtonDown:
    // Button messages lie 3 apart: WM_LBUTTONDOWN is 0x201, so button 1 gives 0x204,
    // WM_RBUTTONDOWN, and button 2 gives 0x207, WM_MBUTTONDOWN. The up, double-click and
    // non-client messages have the same spacing.
    message = (client ? UINT(WM_LBUTTONDOWN) : UINT(WM_NCLBUTTONDOWN)) + UINT(button) * 3;
    break;
  case InputEvent::Kind::ButtonUp:
    message = (client ? UINT(WM_LBUTTONUP) : UINT(WM_NCLBUTTONUP)) + UINT(button) * 3;
    break;
  default:
    return;
  }
  // Leaving the tracked window within this thread, and hover timing.
  {
    std::lock_guard lock(windows_mutex());
    InputState& input = state();
    if (input.track) {
      // With capture the target says nothing about where the pointer is, so geometry is asked
      // instead; otherwise the hit-tested target is exact.
      HWND under = captured ? under_point_locked(pt) : target;
      // Still the same window, but the pointer went from its client area to its frame or back.
      // Client tracking ends on a non-client hit, and TME_NONCLIENT tracking ends on a client hit.
      bool kind_changed = under == input.track && client == ((input.track_flags & TME_NONCLIENT) != 0);
      if (under != input.track || kind_changed)
        post_leave_locked(input);
      else if ((input.track_flags & TME_HOVER) &&
               (std::abs(pt.x - input.hover_anchor.x) > 2 || std::abs(pt.y - input.hover_anchor.y) > 2)) {
        // The pointer moved too far to count as resting. With the anchor at x = 100, a move to 102
        // changes nothing, while 103 restarts the full hover time from there.
        input.hover_anchor = pt;
        if (auto tracked = find_window_locked(input.track))
          tracked->queue->hover_due = clock_ticks() + input.hover_time;
      }
    }
  }
  // A press in a window that is not active first asks the target whether to activate its top-level
  // window. This comes before the button message is queued, so the program sees the activation
  // first.
  if (event.kind == InputEvent::Kind::ButtonDown) {
    HWND active = GetActiveWindow();
    if (!captured && top && active != top) {
      LRESULT answer = SendMessageA(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top), MAKELPARAM(hit, message));
      // An answer of 0 is taken as consent, like MA_ACTIVATE.
      bool activate = answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT || answer == 0;
      if (activate && !(DWORD(GetWindowLongA(top, GWL_EXSTYLE)) & WS_EX_NOACTIVATE))
        SetActiveWindow(top);
      // The press is swallowed: no message, no change to the synchronous keys and no first half of
      // a double click.
      if (answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT)
        return;
      // Both the question and the activation ran window procedures, which may have destroyed the
      // target.
      if (!own_window(target, tid))
        return;
    }
  }
  // The cursor is asked for on moves and presses, before their message is queued. It is not asked
  // for on releases or while the mouse is captured, so a capturing window keeps the cursor it set.
  if (!captured && event.kind != InputEvent::Kind::ButtonUp)
    SendMessageA(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(hit, message));
  // Must come before mouse_key_state() below: a WM_LBUTTONDOWN then carries MK_LBUTTON, and the
  // matching WM_LBUTTONUP does not.
  if (event.kind != InputEvent::Kind::MouseMove)
    set_key(sync_keys(), kButtonKeys[button], event.kind == InputEvent::Kind::ButtonDown);
  if (event.kind == InputEvent::Kind::ButtonDown && client) {
    std::lock_guard lock(windows_mutex());
    InputState& input = state();
    auto window = find_window_locked(target);
    bool wants = window && (window->window_class->style & CS_DBLCLKS);
    // The second press must hit the same window with the same button, at most 500 ms later and
    // within 2 pixels on each axis, half the box size. The unsigned subtraction stays right when
    // the tick count wraps round to zero.
    bool second = wants && input.last_click == target && input.last_button == button &&
                  raw.time - input.last_click_time <= DWORD(kDoubleClickTime) &&
                  std::abs(pt.x - input.last_click_point.x) <= kDoubleClickDistance / 2 &&
                  std::abs(pt.y - input.last_click_point.y) <= kDoubleClickDistance / 2;
    if (second) {
      message = UINT(WM_LBUTTONDBLCLK) + UINT(button) * 3;
      // Forgetting the click makes a third quick press a plain one: presses at 0, 200 and 400 ms
      // give down, double click, down.
      input.last_click = nullptr;
    } else {
      input.last_click = target;
      input.last_button = button;
      input.last_click_time = raw.time;
      input.last_click_point = pt;
    }
  }
  if (!own_window(target, tid))
    return;
  // Parents hear of single presses only; by now a double click has its own message number and does
  // not match.
  if (client && (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN)) {
    notify_parents_of_click(target, message, pt);
    if (!own_window(target, tid))
      return;
  }
  // Client messages carry the MK_ flags and a point in the window's client area; non-client ones
  // carry the hit code and the point in screen coordinates.
  if (client) {
    POINT local = pt;
    ScreenToClient(target, &local);
    push_input(queue, make_input(target, message, mouse_key_state(), MAKELPARAM(local.x, local.y), pt, raw.time));
  } else {
    push_input(queue, make_input(target, message, WPARAM(hit), MAKELPARAM(pt.x, pt.y), pt, raw.time));
  }
}

// Turns one raw wheel, key or text event into messages for the thread's keyboard window. It sends
// nothing, so the target cannot be destroyed halfway by a window procedure called from here.
void cook_keys(const std::shared_ptr<Queue>& queue, const Queue::RawInput& raw)
{
  const InputEvent& event = raw.event;
  DWORD tid = queue->thread_id;
  HWND target = nullptr;
  POINT cursor;
  {
    std::lock_guard lock(windows_mutex());
    InputState& input = state();
    cursor = input.cursor;
    // The focus window comes first, then the active one, and only if it is this thread's and not
    // being destroyed. With no such window the event is dropped before it touches the synchronous
    // keys.
    for (HWND candidate : {input.focus, input.active}) {
      auto window = candidate ? find_window_locked(candidate) : nullptr;
      if (window && window->thread_id == tid && !window->destroying) {
        target = candidate;
        break;
      }
    }
    if (!target)
      return;
    // Disabled windows, and windows inside a disabled top-level window, get no keys.
    auto window = find_window_locked(target);
    for (auto at = window; at; at = at->parent ? find_window_locked(at->parent) : nullptr)
      if (!is_enabled_locked(*at))
        return;
  }
  auto& keys = sync_keys();
  switch (event.kind) {
  case InputEvent::Kind::Wheel:
    push_input(queue, make_input(target, WM_MOUSEWHEEL, MAKEWPARAM(mouse_key_state(), WORD(SHORT(event.wheel))),
                                 MAKELPARAM(event.point.x, event.point.y), event.point, raw.time));
    break;
  case InputEvent::Kind::KeyDown: {
    // Read before the table changes, since it becomes bit 30 of lParam, which tells an auto-repeat
    // from a first press.
    bool was_down = key_down(keys, event.vk);
    set_key(keys, event.vk, true);
    // Read after the change, so pressing Alt itself already counts and gives WM_SYSKEYDOWN. With
    // Control also down the key stays an ordinary WM_KEYDOWN.
    bool alt = key_down(keys, VK_MENU);
    UINT message = (alt || event.vk == VK_F10) && !key_down(keys, VK_CONTROL) ? WM_SYSKEYDOWN : WM_KEYDOWN;
    // The repeat count is 1 and the scan code bits stay zero. A repeated key with Alt held gives
    // 0x60000001: bit 29 for Alt, bit 30 for already down.
    LPARAM lp = 1 | (alt ? 1 << 29 : 0) | (was_down ? 1 << 30 : 0);
    push_input(queue, make_input(target, message, event.vk, lp, cursor, raw.time));
    break;
  }
  case InputEvent::Kind::KeyUp: {
    // Read before the change, the reverse of KeyDown, so that releasing Alt still has bit 29 set.
    // Control is tested after the change, so its own release no longer counts as held.
    bool alt = key_down(keys, VK_MENU);
    set_key(keys, event.vk, false);
    UINT message =
        (alt || event.vk == VK_MENU || event.vk == VK_F10) && !key_down(keys, VK_CONTROL) ? WM_SYSKEYUP : WM_KEYUP;
    // A release sets bits 30 and 31, giving 0xC0000001, or 0xE0000001 with Alt. The constants are
    // unsigned because bit 31 does not fit a positive int.
    LPARAM lp = LPARAM(1 | (alt ? 1u << 29 : 0u) | 1u << 30 | 1u << 31);
    push_input(queue, make_input(target, message, event.vk, lp, cursor, raw.time));
    break;
  }
  case InputEvent::Kind::Text:
    // GBK bytes one by one, a double-byte character as its lead then its trail byte.
    for (unsigned char byte : event.text)
      push_input(queue, make_input(target, WM_CHAR, byte, 1, cursor, raw.time));
    break;
  default:
    break;
  }
}

// Set while this thread is inside cook_input. Cooking sends messages, and a window procedure that
// looks at the queue would enter it again.
thread_local bool t_cooking = false;

}  // namespace

// Connects the display to the routing above; the sink is created on first use and lives as long as
// the process.
void install_input_sink() { display::set_input_sink(&sink()); }

// For callers that already hold windows_mutex().
HWND active_window_locked() { return state().active; }

// Cooks raw events in order, one at a time, until the input list holds a message the caller wants
// or nothing raw is left. Stopping early matters: cooking further would move the synchronous key
// state ahead of the message about to be retrieved. The predicate runs with the queue's mutex
// held.
void cook_input(const std::shared_ptr<Queue>& queue, const std::function<bool(const MSG&)>& wanted)
{
  // A nested call does nothing; the events still waiting are left for the outer loop, which keeps
  // them in order.
  if (t_cooking)
    return;
  t_cooking = true;
  for (;;) {
    Queue::RawInput raw;
    {
      std::lock_guard lock(queue->mutex);
      if (queue->raw.empty() || std::any_of(queue->input.begin(), queue->input.end(), wanted))
        break;
      // The event is taken out under the lock but cooked after it is released, because cooking
      // runs window procedures and locks the queue again to add the message.
      raw = std::move(queue->raw.front());
      queue->raw.pop_front();
    }
    switch (raw.event.kind) {
    case InputEvent::Kind::MouseMove:
    case InputEvent::Kind::ButtonDown:
    case InputEvent::Kind::ButtonUp:
      cook_mouse(queue, raw);
      break;
    default:
      cook_keys(queue, raw);
      break;
    }
  }
  t_cooking = false;
}

// Makes the hover message when it is due instead of queueing it ahead of time. Returns true and
// fills out only if the deadline has passed, tracking still belongs to this queue and the caller's
// filter accepts the message.
bool take_hover(const std::shared_ptr<Queue>& queue, const std::function<bool(const MSG&)>& passes, MSG* out)
{
  MSG msg{};
  {
    std::lock_guard lock(windows_mutex());
    if (queue->hover_due > clock_ticks())
      return false;
    InputState& input = state();
    auto window = input.track ? find_window_locked(input.track) : nullptr;
    // Tracking ended or moved to another thread's window, so this deadline is stale and is
    // removed.
    if (!window || window->queue != queue || !(input.track_flags & TME_HOVER)) {
      queue->hover_due = kNoDeadline;
      return false;
    }
    POINT origin = client_on_screen_locked(*window);
    bool nonclient = (input.track_flags & TME_NONCLIENT) != 0;
    msg = make_input(input.track, nonclient ? WM_NCMOUSEHOVER : WM_MOUSEHOVER, nonclient ? HTCLIENT : mouse_key_state(),
                     nonclient ? MAKELPARAM(input.cursor.x, input.cursor.y)
                               : MAKELPARAM(input.cursor.x - origin.x, input.cursor.y - origin.y),
                     input.cursor, GetTickCount());
    // Filtered out: the tracking and the deadline stay, and a later call with another filter can
    // still get the message.
    if (!passes(msg))
      return false;
    // A hover is reported once per request. TME_LEAVE stays pending if it was asked for; with no
    // flags left the window is no longer tracked.
    input.track_flags &= ~DWORD(TME_HOVER);
    queue->hover_due = kNoDeadline;
    if (!input.track_flags)
      input.track = nullptr;
  }
  *out = msg;
  return true;
}

Ticks hover_deadline(const std::shared_ptr<Queue>& queue)
{
  std::lock_guard lock(windows_mutex());
  return queue->hover_due;
}

// Tracking and the click memory are dropped at once. Capture, focus, active and foreground are
// cleared only if the handle no longer resolves, because for a window that still exists they are
// changed by the calls that also notify windows.
void forget_input_of_window(HWND hwnd)
{
  std::lock_guard lock(windows_mutex());
  InputState& input = state();
  if (input.track == hwnd) {
    input.track = nullptr;
    input.track_flags = 0;
  }
  if (input.last_click == hwnd)
    input.last_click = nullptr;
  if (!find_window_locked(hwnd)) {
    if (input.capture == hwnd)
      input.capture = nullptr;
    if (input.focus == hwnd)
      input.focus = nullptr;
    if (input.active == hwnd)
      input.active = nullptr;
    if (input.foreground == hwnd)
      input.foreground = nullptr;
  }
}

bool display_delivers_text() { return display::current().delivers_text(); }

// Gives the character for a key press, or 0 if it makes none, using the synchronous shift, control
// and Caps Lock state. delivers_text means the display sends text as events of its own.
int character_for_key(UINT vk, bool delivers_text)
{
  auto& keys = sync_keys();
  bool shift = key_down(keys, VK_SHIFT);
  bool control = key_down(keys, VK_CONTROL);
  bool caps = (keys[VK_CAPITAL] & 1) != 0;
  switch (vk) {
  case VK_RETURN:
    return '\r';
  case VK_BACK:
    return '\b';
  case VK_TAB:
    return control ? 0 : '\t';
  case VK_ESCAPE:
    return 0x1B;
  default:
    break;
  }
  // Checked before delivers_text, so control characters are made here with either kind of display:
  // Ctrl+C gives 3.
  if (control) {
    if (vk >= 'A' && vk <= 'Z')
      return int(vk - 'A' + 1);
    return 0;
  }
  // Printable characters arrive as Text events from such a display; making them here too would
  // type each one twice.
  if (delivers_text)
    return 0;
  // Shift and Caps Lock cancel out: either one alone gives a capital, both or neither a small
  // letter.
  if (vk >= 'A' && vk <= 'Z')
    return (shift != caps) ? int(vk) : int(vk - 'A' + 'a');
  // The string is indexed by digit in US layout, so Shift+2 gives '@'.
  if (vk >= '0' && vk <= '9')
    return shift ? ")!@#$%^&*("[vk - '0'] : int(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
    return int('0' + (vk - VK_NUMPAD0));
  struct Oem {
    UINT vk;
    char plain, shifted;
  };
  static const Oem oem[] = {{VK_SPACE, ' ', ' '},     {VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},
                            {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'},
                            {VK_OEM_2, '/', '?'},     {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},
                            {VK_OEM_5, '\\', '|'},    {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'},
                            {VK_MULTIPLY, '*', '*'},  {VK_ADD, '+', '+'},       {VK_SUBTRACT, '-', '-'},
                            {VK_DECIMAL, '.', '.'},   {VK_DIVIDE, '/', '/'}};
  for (const Oem& key : oem)
    if (key.vk == vk)
      return shift ? key.shifted : key.plain;
  return 0;
}

// Picks the window to activate when one goes away: its owner if that is usable, otherwise the
// first usable window in z-order of the same thread. Does nothing if the leaving window was
// neither active nor foreground.
void activate_next(HWND leaving)
{
  HWND next = nullptr;
  {
    std::lock_guard lock(windows_mutex());
    InputState& input = state();
    if (input.active != leaving && input.foreground != leaving)
      return;
    auto window = find_window_locked(leaving);
    if (window && window->owner)
      if (auto owner = find_window_locked(window->owner);
          owner && !owner->destroying && is_visible_locked(*owner) && is_enabled_locked(*owner))
        next = owner->handle;
    if (!next)
      for (HWND hwnd : top_level_z_order_locked())
        if (auto other = find_window_locked(hwnd);
            other && hwnd != leaving && !other->destroying && is_visible_locked(*other) && is_enabled_locked(*other) &&
            !(other->ex_style & WS_EX_NOACTIVATE) && other->thread_id == (window ? window->thread_id : 0)) {
          next = hwnd;
          break;
        }
  }
  // Called without the lock because it sends messages. A null next leaves no window active.
  SetActiveWindow(next);
}

// Clears a window out of the input state step by step while it can still receive messages:
// capture, visibility of a child, focus, visibility of a top-level window, activation, and last
// the remaining references. Each step reads the state afresh, since the messages of the one before
// may have changed it.
void screen_window_destroying(HWND hwnd)
{
  HWND capture = nullptr, focus = nullptr;
  bool visible = false, top_level = false;
  {
    std::lock_guard lock(windows_mutex());
    InputState& input = state();
    // Capture held by any window below the dying one is released too.
    if (input.capture && is_descendant_or_self_locked(hwnd, input.capture))
      capture = input.capture;
    auto window = find_window_locked(hwnd);
    if (window) {
      top_level = !window->parent;
      auto parent = window->parent ? find_window_locked(window->parent) : nullptr;
      // A child whose parent is itself being destroyed is not hidden on its own, as it goes with
      // the parent.
      visible = (window->style & WS_VISIBLE) && !(parent && parent->destroying);
    }
  }
  if (capture)
    ReleaseCapture();
  // A visible child is hidden as ShowWindow hides it: WM_SHOWWINDOW, and the focus to its parent.
  if (visible && !top_level)
    ShowWindow(hwnd, SW_HIDE);
  {
    // Looked up only now, because hiding a child above may already have moved the focus out of it.
    std::lock_guard lock(windows_mutex());
    InputState& input = state();
    if (input.focus && is_descendant_or_self_locked(hwnd, input.focus)) {
      focus = input.focus;
      input.focus = nullptr;
    }
  }
  if (focus)
    SendMessageA(focus, WM_KILLFOCUS, 0, 0);
  if (visible && top_level)
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The window is hidden by now and is excluded by handle as well, so it cannot be chosen as its
  // own successor.
  if (top_level)
    activate_next(hwnd);
  forget_input_of_window(hwnd);
}

}  // namespace plat::user

using namespace plat;
using namespace plat::user;

// A null handle gives up the capture. The state changes before the old window is told, so a
// GetCapture in its handler no longer finds the old capture.
HWND WINAPI SetCapture(HWND hWnd)
{
  HWND old;
  {
    std::lock_guard lock(windows_mutex());
    if (hWnd && !find_window_locked(hWnd)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    old = state().capture;
    state().capture = hWnd;
  }
  // Capturing the same window again is not a change and sends nothing.
  if (old && old != hWnd) {
    SendMessageA(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    scroll_capture_lost(old);
  }
  return old;
}

// Succeeds even with nothing captured. Capture is cleared before WM_CAPTURECHANGED is sent, so a
// handler that calls ReleaseCapture again finds null and does not recurse.
BOOL WINAPI ReleaseCapture()
{
  HWND old;
  {
    std::lock_guard lock(windows_mutex());
    old = state().capture;
    state().capture = nullptr;
  }
  if (old) {
    SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
    scroll_capture_lost(old);
  }
  return TRUE;
}

HWND WINAPI GetCapture()
{
  std::lock_guard lock(windows_mutex());
  auto window = state().capture ? find_window_locked(state().capture) : nullptr;
  // Capture held by another thread's window reads as null; GetFocus and GetActiveWindow apply the
  // same rule.
  return window && window->thread_id == GetCurrentThreadId() ? window->handle : nullptr;
}

// Changes the one tracking request shared by all windows. The messages come later: leaves from the
// mouse routing and cooking, hovers from take_hover.
BOOL WINAPI TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack)
{
  if (!lpEventTrack || lpEventTrack->cbSize != sizeof(TRACKMOUSEEVENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(windows_mutex());
  InputState& input = state();
  DWORD flags = lpEventTrack->dwFlags;
  // A query only fills in the caller's structure and does not look at its window handle.
  if (flags & TME_QUERY) {
    lpEventTrack->hwndTrack = input.track;
    lpEventTrack->dwFlags = input.track_flags;
    lpEventTrack->dwHoverTime = input.hover_time;
    return TRUE;
  }
  auto window = find_window_locked(lpEventTrack->hwndTrack);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  DWORD kinds = flags & (TME_HOVER | TME_LEAVE | TME_NONCLIENT);
  if (flags & TME_CANCEL) {
    if (input.track == window->handle) {
      // Cancels only the kinds named. Once neither hover nor leave remains, the whole request
      // goes, TME_NONCLIENT included.
      input.track_flags &= ~(kinds & (TME_HOVER | TME_LEAVE));
      if (!(input.track_flags & (TME_HOVER | TME_LEAVE))) {
        input.track = nullptr;
        input.track_flags = 0;
      }
      if (!(input.track_flags & TME_HOVER))
        window->queue->hover_due = kNoDeadline;
    }
    return TRUE;
  }
  // The deepest window at the pointer must be this very one: over one of its children, the window
  // counts as already left.
  HWND under = under_point_locked(input.cursor);
  if ((kinds & TME_LEAVE) && under != window->handle) {
    // Not over the window now: the leave comes at once.
    post_to_queue(window->queue, window->handle, (kinds & TME_NONCLIENT) ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
    kinds &= ~DWORD(TME_LEAVE);
    if (!(kinds & TME_HOVER))
      return TRUE;
  }
  if (input.track && input.track != window->handle)
    post_leave_locked(input);
  input.track = window->handle;
  // Flags are added to those pending, so asking for a hover and then for a leave on the same
  // window keeps both.
  input.track_flags |= kinds;
  if (kinds & TME_HOVER) {
    input.hover_time = lpEventTrack->dwHoverTime == HOVER_DEFAULT || lpEventTrack->dwHoverTime == 0
                           ? kHoverDefault
                           : lpEventTrack->dwHoverTime;
    input.hover_anchor = input.cursor;
    // The deadline is set before the queue is woken, so a thread that wakes up finds the new
    // value.
    window->queue->hover_due = clock_ticks() + input.hover_time;
    window->queue->wake_up(0);
  }
  return TRUE;
}

// Returns the window that had the focus before, or null if the request is refused. The top-level
// window is activated first if needed, and the state is then read again, because activation sends
// messages whose handlers may set the focus themselves.
HWND WINAPI SetFocus(HWND hWnd)
{
  HWND top = nullptr;
  if (hWnd) {
    std::lock_guard lock(windows_mutex());
    auto window = find_window_locked(hWnd);
    if (!window || window->destroying) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    top = top_level_of_locked(window)->handle;
    for (auto at = window; at; at = at->parent ? find_window_locked(at->parent) : nullptr)
      if (!is_enabled_locked(*at) && at->parent)
        return nullptr;
  }
  HWND old;
  {
    std::lock_guard lock(windows_mutex());
    old = state().focus;
  }
  if (old == hWnd)
    return old;
  if (top && GetActiveWindow() != top && GetForegroundWindow() != top)
    SetActiveWindow(top);
  {
    std::lock_guard lock(windows_mutex());
    old = state().focus;
    // A handler run by the activation has already put the focus here, and the messages went out
    // with that call.
    if (old == hWnd)
      return old;
    state().focus = hWnd;
  }
  if (old && IsWindow(old))
    SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
  bool still;
  {
    std::lock_guard lock(windows_mutex());
    // The WM_KILLFOCUS handler may have moved the focus on; WM_SETFOCUS is then withheld from a
    // window that no longer has it.
    still = state().focus == hWnd;
  }
  if (hWnd && still)
    SendMessageA(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND WINAPI GetFocus()
{
  std::lock_guard lock(windows_mutex());
  auto window = state().focus ? find_window_locked(state().focus) : nullptr;
  return window && window->thread_id == GetCurrentThreadId() ? window->handle : nullptr;
}

// Makes a window's top-level window active and foreground in one step, then tells the old window,
// takes the focus from it and tells the new one. A null handle only deactivates. The focus is
// never given to the new window here.
HWND WINAPI SetActiveWindow(HWND hWnd)
{
  HWND old;
  {
    std::lock_guard lock(windows_mutex());
    if (hWnd) {
      auto window = find_window_locked(hWnd);
      if (!window || window->message_only) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      hWnd = top_level_of_locked(window)->handle;
    }
    old = state().active;
    // Also ends recursion: a handler that activates the same window again finds it active and
    // returns.
    if (old == hWnd)
      return old;
    state().active = hWnd;
    state().foreground = hWnd;
  }
  // The desktop gives the keyboard to the window the program made active.
  for (HWND changed : {old, hWnd})
    if (changed)
      update_display_window(changed);
  if (old && IsWindow(old)) {
    SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
    SendMessageA(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0), reinterpret_cast<LPARAM>(hWnd));
  }
  HWND focus;
  {
    std::lock_guard lock(windows_mutex());
    focus = state().focus;
    // The focus stays if it already lies inside the new active window; otherwise it is cleared
    // before WM_KILLFOCUS goes out.
    if (focus && (!hWnd || !is_descendant_or_self_locked(hWnd, focus))) {
      state().focus = nullptr;
    } else {
      focus = nullptr;
    }
  }
  if (focus && IsWindow(focus))
    SendMessageA(focus, WM_KILLFOCUS, 0, 0);
  if (hWnd) {
    // Raises the window. SWP_NOACTIVATE is there because activation is already under way in this
    // call.
    SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageA(hWnd, WM_NCACTIVATE, TRUE, 0);
    SendMessageA(hWnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(hWnd) ? 1 : 0), reinterpret_cast<LPARAM>(old));
  }
  return old;
}

HWND WINAPI GetActiveWindow()
{
  std::lock_guard lock(windows_mutex());
  auto window = state().active ? find_window_locked(state().active) : nullptr;
  return window && window->thread_id == GetCurrentThreadId() ? window->handle : nullptr;
}

BOOL WINAPI SetForegroundWindow(HWND hWnd)
{
  if (!find_window(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  SetActiveWindow(hWnd);
  return TRUE;
}

HWND WINAPI GetForegroundWindow()
{
  std::lock_guard lock(windows_mutex());
  // Unlike GetActiveWindow, this answers for the whole process, whichever thread owns the window.
  return state().foreground;
}

SHORT WINAPI GetKeyState(int nVirtKey)
{
  BYTE v = sync_keys()[size_t(nVirtKey) & 0xFF];
  // Down becomes the high bit and the toggle the low bit: 0x81 gives 0x8001, a negative SHORT, and
  // 0x01 gives 1.
  return SHORT((v & 0x80 ? 0x8000 : 0) | (v & 1));
}

SHORT WINAPI GetAsyncKeyState(int vKey)
{
  BYTE v = async_keys()[size_t(vKey) & 0xFF];
  // Reports only whether the key is down now; the low bit stays clear.
  return SHORT(v & 0x80 ? 0x8000 : 0);
}

HCURSOR WINAPI SetCursor(HCURSOR hCursor)
{
  HCURSOR old;
  bool shown;
  {
    std::lock_guard lock(windows_mutex());
    old = state().cursor_handle;
    state().cursor_handle = hCursor;
    shown = state().show_count >= 0;
  }
  // While the cursor is hidden the new handle is only remembered, and ShowCursor applies it later.
  if (old != hCursor && shown)
    show_cursor(hCursor);
  return old;
}

HCURSOR WINAPI GetCursor()
{
  std::lock_guard lock(windows_mutex());
  return state().cursor_handle;
}

// Calls nest, and the display is touched only when the count crosses between -1 and 0. From 0, two
// hides give -1 and -2 with one change at the first; two shows then give -1 and 0 with one change
// at the second.
int WINAPI ShowCursor(BOOL bShow)
{
  int count;
  HCURSOR cursor;
  bool changed;
  {
    std::lock_guard lock(windows_mutex());
    int before = state().show_count;
    count = state().show_count += bShow ? 1 : -1;
    changed = (before >= 0) != (count >= 0);
    cursor = state().cursor_handle;
  }
  if (changed)
    show_cursor(count >= 0 ? cursor : nullptr);
  return count;
}

BOOL WINAPI GetCursorPos(LPPOINT lpPoint)
{
  if (!lpPoint)
    return FALSE;
  std::lock_guard lock(windows_mutex());
  *lpPoint = state().cursor;
  return TRUE;
}

// Moves the real pointer and also feeds a move through the sink, so GetCursorPos agrees at once
// and the window there gets its mouse input without waiting for the display to report the jump.
BOOL WINAPI SetCursorPos(int X, int Y)
{
  display::current().warp_pointer({X, Y});
  display::InputEvent event;
  event.kind = display::InputEvent::Kind::MouseMove;
  event.point = {X, Y};
  sink().input(event);
  return TRUE;
}
