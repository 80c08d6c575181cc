// The records behind the window-manager calls: window classes, windows, per-thread queues and
// the sends in flight between threads. Internal to platform/user; the window layer (painting,
// input, display) extends the window record.
//
// Locks: windows_mutex() guards the window table and every field of every Window; each Queue
// has its own mutex for its lists and timers; send_mutex() guards the state of every
// SentMessage. A thread never calls a window procedure, posts or waits while holding any of
// them. Order when two are needed: windows_mutex, then a queue's mutex, then send_mutex.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plat/clock.h"
#include "plat/display.h"
#include "plat/handles.h"
#include "plat/scrollbar.h"
#include "win/user.h"

namespace plat::user {

struct WindowClass {
  std::string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int class_extra = 0;
  int window_extra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON small_icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::string menu_name;
  int live_windows = 0;  // guarded by the class table's lock
};

// NULL when no class of that name (or atom, given as MAKEINTATOM) exists.
std::shared_ptr<WindowClass> find_class(LPCSTR name_or_atom);
void class_window_count_changed(const std::shared_ptr<WindowClass>& window_class, int delta);

struct Queue;

struct Window {
  HWND handle = nullptr;
  DWORD thread_id = 0;
  std::shared_ptr<Queue> queue;
  std::shared_ptr<WindowClass> window_class;
  WNDPROC proc = nullptr;
  std::string text;
  DWORD style = 0;
  DWORD ex_style = 0;
  HWND parent = nullptr;  // WS_CHILD windows
  HWND owner = nullptr;   // popups and overlapped windows created with a parent
  bool message_only = false;
  UINT_PTR id = 0;  // a child's control id (the hMenu argument)
  HMENU menu = nullptr;
  HINSTANCE instance = nullptr;
  LONG_PTR user_data = 0;
  std::vector<BYTE> extra;
  // Where the creator asked the window to be; the window layer takes it from here.
  int x = 0, y = 0, cx = 0, cy = 0;
  std::vector<HWND> children;  // z-order, topmost first (new children go last)
  bool destroying = false;
  uint64_t creation = 0;  // order of creation, for searches

  // ---- Screen side (Screen.h) ----
  RECT window_rect{};     // in the parent's client coordinates; top-level windows: the screen
  RECT client_rect{};     // in the same coordinates
  HRGN region = nullptr;  // window region, window coordinates, owned
  HRGN update = nullptr;  // update region, client coordinates, owned; null when empty
  bool erase_pending = false;
  bool frame_pending = false;  // WM_NCPAINT due
  bool internal_paint = false;
  bool redraw_off = false;     // WM_SETREDRAW FALSE
  bool was_maximized = false;  // restore from minimized goes back to maximized
  RECT normal_rect{};          // the restored position while minimized or maximized
  bool has_normal_rect = false;
  bool need_size = false;  // an overlapped window's first WM_SIZE and WM_MOVE wait for its first show
  std::vector<std::pair<std::string, HANDLE>> props;
  // The window's own bars, [SB_HORZ] and [SB_VERT] (ScrollBars.cpp); a bar is shown while the
  // style has its WS_HSCROLL/WS_VSCROLL bit.
  scrollbar::Values scroll[2];
  UINT scroll_disabled[2] = {0, 0};  // ESB_ arrows
  bool scroll_tracking[2] = {false, false};
  HICON icons[2] = {nullptr, nullptr};
  // Top-level windows only.
  HBITMAP back_buffer = nullptr;
  BYTE* buffer_bits = nullptr;
  int buffer_width = 0, buffer_height = 0, buffer_pitch = 0;
  bool present_due = false;
  BYTE alpha = 255;
  COLORREF key = 0;
  DWORD layered_flags = 0;
};

// Under windows_mutex.
std::shared_ptr<Window> find_window_locked(HWND hwnd);

std::mutex& windows_mutex();
// The live window with this handle in this process, or null.
std::shared_ptr<Window> find_window(HWND hwnd);
// Calls the window's procedure (as it is at the time of the call) on the calling thread.
LRESULT call_window(const std::shared_ptr<Window>& window, UINT msg, WPARAM wp, LPARAM lp);
// Windows of a thread whose queue goes away vanish without messages.
void forget_windows_of_thread(DWORD thread_id);
// Top-level windows that FindWindow may see (not children, not message-only), in creation
// order: handle, owner thread, class name, title.
struct TopLevelEntry {
  HWND handle;
  DWORD thread_id;
  std::string class_name;
  std::string title;
};
std::vector<TopLevelEntry> top_level_windows();
// The live windows and window timers of this process (GetGuiResources).
size_t window_count();
size_t timer_count();
// The window and all windows below it (for message filters).
std::vector<HWND> window_and_descendants(HWND hwnd);

struct SentMessage {
  HWND hwnd = nullptr;
  UINT msg = 0;
  WPARAM wp = 0;
  LPARAM lp = 0;
  // WM_COPYDATA: the receiver's own copy, valid while its handler runs even if the sender gave up.
  std::vector<BYTE> copy;
  COPYDATASTRUCT copy_record{};
  bool has_copy = false;
  std::shared_ptr<Queue> sender;  // woken when the send completes
  // Guarded by send_mutex().
  bool started = false;
  bool done = false;
  bool abandoned = false;
  bool failed = false;  // the window or its thread went away before the send was handled
  DWORD error = 0;      // the last error a failure gives the sender
  LRESULT result = 0;
};
std::mutex& send_mutex();
void complete_send(const std::shared_ptr<SentMessage>& sent, LRESULT result, bool failed,
                   DWORD error = ERROR_INVALID_WINDOW_HANDLE);

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC proc = nullptr;
  Ticks due = 0;
};

struct Queue {
  explicit Queue(DWORD tid) : thread_id(tid) {}
  DWORD thread_id;
  std::shared_ptr<Event> wake = std::make_shared<Event>(Event::Reset::Auto, false);

  std::mutex mutex;  // guards everything below
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentMessage>> incoming;
  std::vector<Timer> timers;
  UINT_PTR next_thread_timer = 1;
  bool quit = false;
  int quit_code = 0;
  DWORD new_bits = 0;  // QS_ kinds added since the thread last looked at its queue
  Ticks last_look = 0;
  int waiting = 0;  // >0 while the thread waits for messages or for a reply
  bool gone = false;
  DWORD last_message_time = 0;

  // Raw input from the display, and the messages made of it (Input.cpp).
  struct RawInput {
    display::InputEvent event;
    DWORD time = 0;
  };
  std::deque<RawInput> raw;
  std::deque<MSG> input;
  Ticks hover_due = kNoDeadline;  // guarded by windows_mutex()

  // Only the owning thread touches this: the sends it is handling, innermost last.
  std::vector<std::shared_ptr<SentMessage>> handling;

  void wake_up(DWORD bits);  // with mutex NOT held
};

// The queue of the calling thread, made on first use.
std::shared_ptr<Queue> current_queue();
// The queue of a thread, or null when that thread has none (yet, or any more).
std::shared_ptr<Queue> queue_of_thread(DWORD thread_id);
// Removes a destroyed window's posted messages, timers and pending sends.
void purge_window(const std::shared_ptr<Queue>& queue, HWND hwnd);

// Posts into a queue; FALSE when the queue has gone.
bool post_to_queue(const std::shared_ptr<Queue>& queue, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// A send to a window of this process; `timeout` INFINITE for SendMessage. Answers false with
// the last error set on failure or time-out.
bool send_local(const std::shared_ptr<Window>& window, UINT msg, WPARAM wp, LPARAM lp, UINT flags, UINT timeout,
                LRESULT* result);
// Waits for a send made by this thread to complete, handling sends to the thread's own windows
// meanwhile unless `block`; false with ERROR_TIMEOUT when the deadline passes first.
bool wait_for_reply(const std::shared_ptr<SentMessage>& sent, Ticks deadline, bool block,
                    const std::shared_ptr<Queue>& target);

// Messages whose parameters are plain numbers, which may cross to another process.
bool message_has_plain_parameters(UINT msg);
// Messages below WM_USER whose parameters point at memory: they cannot be posted.
bool message_carries_pointer(UINT msg);

}  // namespace plat::user
