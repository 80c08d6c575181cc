// Per-thread message queues: posting, sending between threads, the message loop calls, waits
// and timers.
//
// A queue is made for a thread on its first message call and lives in a thread_local holder;
// when the thread ends, its windows vanish and the sends waiting on it fail. Every change to a
// queue sets its auto-reset wake event, on which the thread waits (plat::wait_for_objects) with
// its next timer's deadline on the plat clock; the event only says "look again", the lists are
// the truth.
#include <algorithm>
#include <map>

#include "MessagePort.h"
#include "Screen.h"
#include "win/kernel.h"

namespace plat::user {

namespace {

// In clock ticks, which are milliseconds here: SetTimer adds its millisecond period straight to
// clock_ticks().
constexpr Ticks kHungAfter = 5000;
constexpr size_t kMaxPosted = 10000;

// The map shares ownership with the thread's holder, so a caller that looked a queue up can keep
// using it after the thread has gone. In such a queue `gone` is set, and both posting and sending
// check it under the queue's mutex.
struct QueueTable {
  std::mutex mutex;
  std::map<DWORD, std::shared_ptr<Queue>> by_thread;
};

QueueTable& queues()
{
  static QueueTable* table = new QueueTable;  // never destroyed: threads may outlive statics
  return *table;
}

// Setting `gone` and emptying `incoming` under one lock leaves no gap: a send is either in the
// swapped list and failed below, or finds `gone` set and fails in send_local.
void fail_pending(const std::shared_ptr<Queue>& queue)
{
  std::deque<std::shared_ptr<SentMessage>> pending;
  {
    std::lock_guard lock(queue->mutex);
    queue->gone = true;
    pending.swap(queue->incoming);
    queue->posted.clear();
    queue->timers.clear();
  }
  // Done after the unlock because complete_send locks the sender's queue. Two ending threads that
  // had sent to each other could otherwise each hold their own queue while waiting for the
  // other's.
  for (auto& sent : pending)
    complete_send(sent, 0, true);
}

// Owns the calling thread's queue; the thread's end takes it down.
struct QueueHolder {
  std::shared_ptr<Queue> queue;
  ~QueueHolder()
  {
    if (!queue)
      return;
    {
      // The queue leaves the table first, so new lookups by thread id fail before the queue is
      // drained. The block ends the table lock early, so it is not held while senders are woken.
      auto& table = queues();
      std::lock_guard lock(table.mutex);
      table.by_thread.erase(queue->thread_id);
    }
    fail_pending(queue);
    forget_windows_of_thread(queue->thread_id);
  }
};

thread_local QueueHolder t_queue;

bool in_range(UINT msg, UINT min, UINT max)
{
  // Zero for both bounds means no range at all, as GetMessage and PeekMessage define it. Otherwise
  // both ends are included.
  if (min == 0 && max == 0)
    return true;
  return msg >= min && msg <= max;
}

// Which hwnd values a filter lets through.
struct Filter {
  HWND hwnd = nullptr;
  std::vector<HWND> windows;  // for a window filter: it and its descendants
  UINT min = 0, max = 0;

  bool window_passes(HWND target) const
  {
    if (!hwnd)
      return true;
    // The handle value -1 selects only messages without a window, such as those from
    // PostThreadMessageA and thread timers.
    if (hwnd == reinterpret_cast<HWND>(LONG_PTR(-1)))
      return target == nullptr;
    return std::find(windows.begin(), windows.end(), target) != windows.end();
  }
  bool passes(const MSG& msg) const
  {
    // WM_QUIT gets through whatever the window or range, so a loop with a narrow filter can still
    // end.
    return msg.message == WM_QUIT || (window_passes(msg.hwnd) && in_range(msg.message, min, max));
  }
};

// Runs on the receiving thread with no lock held, since the window procedure may send, post or set
// timers itself. The window is looked up again because it may have been destroyed since the send
// was queued; the sender then gets a failure instead of waiting on.
void handle_send(const std::shared_ptr<Queue>& queue, const std::shared_ptr<SentMessage>& sent)
{
  auto window = find_window(sent->hwnd);
  if (!window || window->thread_id != queue->thread_id) {
    complete_send(sent, 0, true);
    return;
  }
  LPARAM lp = sent->has_copy ? reinterpret_cast<LPARAM>(&sent->copy_record) : sent->lp;
  // `handling` works as a stack: a procedure that sends to another thread may handle further sends
  // while it waits, so the innermost one is at the back. Only the owning thread touches it, hence
  // no lock.
  queue->handling.push_back(sent);
  LRESULT result = call_window(window, sent->msg, sent->wp, lp);
  queue->handling.pop_back();
  complete_send(sent, result, false);
}

// Handles every send waiting for the thread; answers whether there was one.
bool handle_incoming_sends(const std::shared_ptr<Queue>& queue)
{
  bool any = false;
  for (;;) {
    std::shared_ptr<SentMessage> sent;
    {
      // Takes one send per lock, because handling it can add to or remove from `incoming`.
      std::lock_guard lock(queue->mutex);
      if (queue->incoming.empty())
        return any;
      sent = std::move(queue->incoming.front());
      queue->incoming.pop_front();
    }
    {
      // The sender may have timed out between the pop and this point. `abandoned` and `started`
      // are both changed under send_mutex(), so a send given up by now is dropped without calling
      // the window.
      std::lock_guard lock(send_mutex());
      if (sent->abandoned || sent->done)
        continue;
      sent->started = true;
    }
    any = true;
    handle_send(queue, sent);
  }
}

// The caller holds the queue's mutex. With a filter, only timers it lets through count: a due
// timer that next_message may not return would otherwise make each of its waits end at once, and
// the loop would spin. With timers due at 1200 and 1500 the answer is 1200; with none it is
// kNoDeadline.
Ticks earliest_due_locked(const Queue& queue, const Filter* filter)
{
  Ticks due = kNoDeadline;
  for (auto& timer : queue.timers)
    if (!filter || (filter->window_passes(timer.hwnd) && in_range(WM_TIMER, filter->min, filter->max)))
      due = std::min(due, timer.due);
  return due;
}

MSG make_msg(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  MSG m{};
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wp;
  m.lParam = lp;
  m.time = GetTickCount();
  return m;
}

// The heart of GetMessage and PeekMessage, in Windows' order: sends, posted messages, input,
// the quit state, then only when nothing else is there paints, mouse hover and timers.
bool next_message(const std::shared_ptr<Queue>& queue, MSG* out, const Filter& filter, bool remove, bool wait)
{
  for (;;) {
    handle_incoming_sends(queue);
    cook_input(queue, [&](const MSG& m) { return filter.passes(m); });
    {
      std::lock_guard lock(queue->mutex);
      Ticks now = clock_ticks();
      // Clearing the bits marks everything queued so far as seen, which is what
      // MsgWaitForMultipleObjects and GetQueueStatus go by. `last_look` is what is_hung measures
      // from.
      queue->new_bits = 0;
      queue->last_look = now;
      // Messages the filter refuses stay in place and keep their order for a later call. Anything
      // posted once this lock is released also sets the wake event, so the wait further down
      // returns at once and the message is not missed.
      for (auto* list : {&queue->posted, &queue->input}) {
        for (auto it = list->begin(); it != list->end(); ++it) {
          if (filter.passes(*it)) {
            *out = *it;
            if (remove)
              list->erase(it);
            queue->last_message_time = out->time;
            return true;
          }
        }
      }
      // Quit is a flag, not a list entry, so it shows only when no posted or input message
      // matches, and two PostQuitMessage calls give one WM_QUIT with the later code.
      if (queue->quit) {
        *out = make_msg(nullptr, WM_QUIT, WPARAM(queue->quit_code), 0);
        if (remove)
          queue->quit = false;
        return true;
      }
    }
    // `remove` plays no part for paints: the message is made from the window's state and not taken
    // from a list, so the same window can be reported again while it still needs painting.
    if (in_range(WM_PAINT, filter.min, filter.max)) {
      if (HWND hwnd = window_to_paint(queue->thread_id, [&](HWND h) { return filter.window_passes(h); })) {
        *out = make_msg(hwnd, WM_PAINT, 0, 0);
        return true;
      }
    }
    present_painted(queue->thread_id);
    if (take_hover(
            queue, [&](const MSG& m) { return filter.passes(m); }, out)) {
      if (!remove) {
        // A peek leaves it for the next look.
        std::lock_guard lock(queue->mutex);
        queue->input.push_front(*out);
      }
      return true;
    }
    caret_tick(queue->thread_id);
    Ticks screen_deadline = std::min(hover_deadline(queue), caret_due(queue->thread_id));
    Ticks deadline;
    {
      std::lock_guard lock(queue->mutex);
      Ticks now = clock_ticks();
      Timer* ready = nullptr;
      // Picks the timer that has been due longest. At 1000, with timers due at 900 and 950, the
      // first wins; if its period is 100 it is next due at 1100, so the other gets its turn on the
      // next call. A peek without removal leaves the due time alone and will find the same timer
      // again.
      if (in_range(WM_TIMER, filter.min, filter.max)) {
        for (auto& timer : queue->timers)
          if (timer.due <= now && filter.window_passes(timer.hwnd) && (!ready || timer.due < ready->due))
            ready = &timer;
      }
      if (ready) {
        *out = make_msg(ready->hwnd, WM_TIMER, ready->id, reinterpret_cast<LPARAM>(ready->proc));
        // Missed periods are not made up: the next one counts from now.
        if (remove)
          ready->due = now + ready->elapse;
        queue->last_message_time = out->time;
        return true;
      }
      if (!wait)
        return false;
      deadline = std::min(earliest_due_locked(*queue, &filter), screen_deadline);
      // Counted under the same lock as the last check, so is_hung does not take an idle thread,
      // blocked here for longer than the limit, for a stuck one.
      ++queue->waiting;
    }
    Waitable* wake = queue->wake.get();
    wait_for_objects({&wake, 1}, WaitMode::Any, deadline);
    {
      std::lock_guard lock(queue->mutex);
      --queue->waiting;
    }
    // Ends the caller's message loop when termination is requested, with exit code 0 and
    // regardless of the filter.
    if (terminate_requested()) {
      *out = make_msg(nullptr, WM_QUIT, 0, 0);
      return true;
    }
  }
}

// Fails with the last error set when the window is unknown or belongs to another thread, as a
// thread can only take messages for its own windows. The descendants are listed here once, so that
// matching needs no window lookups while the queue is locked.
bool make_filter(HWND hwnd, UINT min, UINT max, Filter* filter)
{
  filter->hwnd = hwnd;
  filter->min = min;
  filter->max = max;
  if (hwnd && hwnd != reinterpret_cast<HWND>(LONG_PTR(-1))) {
    auto window = find_window(hwnd);
    if (!window || window->thread_id != GetCurrentThreadId()) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
    filter->windows = window_and_descendants(hwnd);
  }
  return true;
}

// A thread counts as hung when it is not waiting in any of the calls here and has not looked for
// messages for more than the limit. If it last looked at 10000, it is still fine at 15000 and hung
// at 15001.
bool is_hung(const std::shared_ptr<Queue>& queue)
{
  std::lock_guard lock(queue->mutex);
  return queue->waiting == 0 && clock_ticks() - queue->last_look > kHungAfter;
}

}  // namespace

// The bits go in before the event is set, so the woken thread finds them. Zero bits wake the
// thread without reporting anything new, as for a finished send or a changed timer. The caller
// must not hold the queue's mutex, which is taken here.
void Queue::wake_up(DWORD bits)
{
  {
    std::lock_guard lock(mutex);
    new_bits |= bits;
  }
  wake->set();
}

// One lock for the state of every send: done, failed, result, started and abandoned. The code here
// does not hold it together with a queue's mutex, so the two have no order to get wrong.
std::mutex& send_mutex()
{
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

// The first completion wins. After ReplyMessage has answered, the call made when the window
// procedure returns finds `done` set and changes nothing.
void complete_send(const std::shared_ptr<SentMessage>& sent, LRESULT result, bool failed, DWORD error)
{
  std::shared_ptr<Queue> sender;
  {
    std::lock_guard lock(send_mutex());
    if (sent->done)
      return;
    sent->done = true;
    sent->failed = failed;
    sent->error = error;
    sent->result = result;
    // Copied out so that the wake, which locks the sender's queue, happens after send_mutex() is
    // released.
    sender = sent->sender;
  }
  if (sender)
    sender->wake_up(0);
}

// Copies the queue list first, so that the table's lock is not held while each queue is locked in
// turn.
size_t timer_count()
{
  std::vector<std::shared_ptr<Queue>> all;
  {
    std::lock_guard lock(queues().mutex);
    for (auto& entry : queues().by_thread)
      all.push_back(entry.second);
  }
  size_t n = 0;
  for (auto& queue : all) {
    std::lock_guard lock(queue->mutex);
    n += queue->timers.size();
  }
  return n;
}

// Creates the queue on first use, so merely asking for it makes the thread able to receive posts.
// Starting `last_look` at the present keeps a new thread from counting as hung before its first
// look.
std::shared_ptr<Queue> current_queue()
{
  if (!t_queue.queue) {
    screen_init();
    auto queue = std::make_shared<Queue>(GetCurrentThreadId());
    queue->last_look = clock_ticks();
    auto& table = queues();
    std::lock_guard lock(table.mutex);
    table.by_thread[queue->thread_id] = queue;
    t_queue.queue = std::move(queue);
  }
  return t_queue.queue;
}

// Null when the thread has made no message call yet or has ended; this does not create a queue for
// it.
std::shared_ptr<Queue> queue_of_thread(DWORD thread_id)
{
  auto& table = queues();
  std::lock_guard lock(table.mutex);
  auto it = table.by_thread.find(thread_id);
  return it == table.by_thread.end() ? nullptr : it->second;
}

// Drops what is still queued for a window and fails the sends that have not been picked up. Their
// senders are woken after the unlock, for the same reason as in fail_pending.
void purge_window(const std::shared_ptr<Queue>& queue, HWND hwnd)
{
  std::vector<std::shared_ptr<SentMessage>> failed;
  {
    std::lock_guard lock(queue->mutex);
    std::erase_if(queue->posted, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
    std::erase_if(queue->timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
    for (auto it = queue->incoming.begin(); it != queue->incoming.end();) {
      if ((*it)->hwnd == hwnd) {
        failed.push_back(std::move(*it));
        it = queue->incoming.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& sent : failed)
    complete_send(sent, 0, true);
}

// Fails with the last error set when the queue's thread has ended or the queue is full: with 10000
// messages waiting, the next one is refused. The message's time is that of the post, not of its
// retrieval.
bool post_to_queue(const std::shared_ptr<Queue>& queue, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  {
    std::lock_guard lock(queue->mutex);
    if (queue->gone) {
      SetLastError(hwnd ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_THREAD_ID);
      return false;
    }
    if (queue->posted.size() >= kMaxPosted) {
      SetLastError(ERROR_NOT_ENOUGH_QUOTA);
      return false;
    }
    queue->posted.push_back(make_msg(hwnd, msg, wp, lp));
    queue->new_bits |= QS_POSTMESSAGE;
  }
  queue->wake->set();
  return true;
}

// Waits on the caller's own wake event, which complete_send sets. Other things set it too, so each
// wake-up checks the send again. Returns true only for a successful reply; otherwise the last
// error is set.
bool wait_for_reply(const std::shared_ptr<SentMessage>& sent, Ticks deadline, bool block,
                    const std::shared_ptr<Queue>& target)
{
  auto queue = current_queue();
  for (;;) {
    // Handling sends while waiting prevents a deadlock: if A sends to B, and B's procedure sends
    // back to A, A answers here and B can finish. With `block` the thread handles none until its
    // own send ends.
    if (!block)
      handle_incoming_sends(queue);
    {
      std::lock_guard lock(send_mutex());
      // Checked before the deadline, so a reply that has arrived by now counts even if the time is
      // up.
      if (sent->done) {
        if (sent->failed)
          SetLastError(sent->error);
        return !sent->failed;
      }
      if (deadline != kNoDeadline && clock_ticks() >= deadline)
        sent->abandoned = true;
    }
    if (sent->abandoned) {
      if (target) {
        std::lock_guard lock(target->mutex);
        // A send still queued is taken out. If the target has already popped it, it either sees
        // `abandoned` and skips it or finishes a call in progress; the shared pointer keeps the
        // record alive for that.
        std::erase(target->incoming, sent);
      }
      SetLastError(ERROR_TIMEOUT);
      return false;
    }
    {
      std::lock_guard lock(queue->mutex);
      ++queue->waiting;
    }
    Waitable* wake = queue->wake.get();
    wait_for_objects({&wake, 1}, WaitMode::Any, deadline);
    {
      std::lock_guard lock(queue->mutex);
      --queue->waiting;
    }
    if (terminate_requested()) {
      std::lock_guard lock(send_mutex());
      sent->abandoned = true;
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
  }
}

// A window of the calling thread gets a direct call, with flags and timeout unused. For another
// thread's window the send is queued, its thread woken and the reply awaited. `result` is
// meaningful only when this returns true.
bool send_local(const std::shared_ptr<Window>& window, UINT msg, WPARAM wp, LPARAM lp, UINT flags, UINT timeout,
                LRESULT* result)
{
  auto own = current_queue();
  if (window->thread_id == own->thread_id) {
    *result = call_window(window, msg, wp, lp);
    return true;
  }
  auto target = window->queue;
  if ((flags & SMTO_ABORTIFHUNG) && is_hung(target)) {
    SetLastError(ERROR_TIMEOUT);
    return false;
  }
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = window->handle;
  sent->msg = msg;
  sent->wp = wp;
  sent->lp = lp;
  sent->sender = own;
  if (msg == WM_COPYDATA && lp) {
    // The receiver gets its own copy, so the bytes outlive a sender that gives up.
    auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
    // A size without data is refused before the copy would read from null. A size of zero is
    // allowed and gives the receiver a null data pointer.
    if (cds->cbData && !cds->lpData) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    sent->copy.assign(static_cast<const BYTE*>(cds->lpData), static_cast<const BYTE*>(cds->lpData) + cds->cbData);
    sent->copy_record = {cds->dwData, cds->cbData, sent->copy.empty() ? nullptr : sent->copy.data()};
    sent->has_copy = true;
  }
  {
    // `gone` is tested under the lock that fail_pending sets it under, so nothing can be queued to
    // an ended thread and leave its sender waiting.
    std::lock_guard lock(target->mutex);
    if (target->gone) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
    target->incoming.push_back(sent);
    target->new_bits |= QS_SENDMESSAGE;
  }
  target->wake->set();
  Ticks deadline = timeout == INFINITE ? kNoDeadline : deadline_after(timeout);
  bool ok = wait_for_reply(sent, deadline, (flags & SMTO_BLOCK) != 0, target);
  std::lock_guard lock(send_mutex());
  *result = sent->result;
  return ok;
}

// Messages whose parameters point at the sender's memory. PostMessageA and PostThreadMessageA
// refuse them, because a post returns at once and the memory could be gone by the time the message
// is read.
bool message_carries_pointer(UINT msg)
{
  switch (msg) {
  case WM_CREATE:
  case WM_NCCREATE:
  case WM_SETTEXT:
  case WM_GETTEXT:
  case WM_COPYDATA:
  case WM_NOTIFY:
  case WM_NCCALCSIZE:
  case WM_WINDOWPOSCHANGING:
  case WM_WINDOWPOSCHANGED:
  case WM_GETMINMAXINFO:
  case WM_DRAWITEM:
  case WM_MEASUREITEM:
  case WM_DELETEITEM:
  case WM_COMPAREITEM:
  case WM_STYLECHANGING:
  case WM_STYLECHANGED:
    return true;
  default:
    return false;
  }
}

// Answers true only for the ranges and messages listed, so an unlisted one counts as not plain. It
// is not the opposite of message_carries_pointer: WM_TIMER, whose lParam can be a procedure's
// address, gets false from both.
bool message_has_plain_parameters(UINT msg)
{
  if (msg >= WM_USER)
    return true;
  if (msg >= WM_KEYFIRST && msg <= WM_KEYLAST)
    return true;
  if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST)
    return true;
  switch (msg) {
  case WM_NULL:
  case WM_MOVE:
  case WM_SIZE:
  case WM_ACTIVATE:
  case WM_SETFOCUS:
  case WM_KILLFOCUS:
  case WM_ENABLE:
  case WM_CLOSE:
  case WM_QUIT:
  case WM_SHOWWINDOW:
  case WM_ACTIVATEAPP:
  case WM_COMMAND:
  case WM_SYSCOMMAND:
    return true;
  default:
    return false;
  }
}

}  // namespace plat::user

using namespace plat;
using namespace plat::user;
namespace port = plat::user::port;

// Returns -1 on bad arguments, which is also nonzero, so a loop has to test for more than "not
// zero". The answer of next_message needs no check, as a waiting call returns only with a message.
BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax)
{
  auto queue = current_queue();
  Filter filter;
  if (!lpMsg || !make_filter(hWnd, wMsgFilterMin, wMsgFilterMax, &filter)) {
    if (!lpMsg)
      SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  next_message(queue, lpMsg, filter, true, true);
  return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

// FALSE stands both for "no message" and for a bad argument. Of the flags only PM_REMOVE is looked
// at.
BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
  auto queue = current_queue();
  Filter filter;
  if (!lpMsg || !make_filter(hWnd, wMsgFilterMin, wMsgFilterMax, &filter))
    return FALSE;
  return next_message(queue, lpMsg, filter, (wRemoveMsg & PM_REMOVE) != 0, false) ? TRUE : FALSE;
}

// Returns TRUE for any key down, even one that yields no character.
BOOL WINAPI TranslateMessage(const MSG* lpMsg)
{
  if (!lpMsg || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN))
    return FALSE;
  int character = character_for_key(UINT(lpMsg->wParam), display_delivers_text());
  if (character) {
    MSG msg = *lpMsg;
    msg.message = lpMsg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    msg.wParam = WPARAM(character);
    auto queue = current_queue();
    std::lock_guard lock(queue->mutex);
    // At the front, the character comes before keys already waiting: with the next key down
    // queued, this key's character is still read first. It keeps the window, time and lParam of
    // its key down.
    queue->input.push_front(msg);
  }
  return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* lpMsg)
{
  if (!lpMsg)
    return 0;
  if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
    // Only the procedure of a live timer is called, never a number someone posted.
    TIMERPROC proc = nullptr;
    // The procedure is copied out and called after the unlock, since it may well call SetTimer or
    // KillTimer, which lock this same queue.
    auto queue = current_queue();
    {
      std::lock_guard lock(queue->mutex);
      for (auto& timer : queue->timers)
        if (timer.hwnd == lpMsg->hwnd && timer.id == lpMsg->wParam &&
            reinterpret_cast<LPARAM>(timer.proc) == lpMsg->lParam)
          proc = timer.proc;
    }
    if (proc)
      proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
    return 0;
  }
  if (!lpMsg->hwnd)
    return 0;
  auto window = find_window(lpMsg->hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (window->thread_id != GetCurrentThreadId()) {
    SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
    return 0;
  }
  return call_window(window, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
  if (message_carries_pointer(Msg)) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return FALSE;
  }
  // Without a window the message goes to the calling thread's own queue, and DispatchMessageA
  // later ignores it unless it is a timer message with a procedure.
  if (!hWnd)
    return post_to_queue(current_queue(), nullptr, Msg, wParam, lParam);
  if (auto window = find_window(hWnd))
    return post_to_queue(window->queue, hWnd, Msg, wParam, lParam);
  if (port::is_remote(hWnd))
    return port::remote_post(hWnd, Msg, wParam, lParam);
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return FALSE;
}

// The target must already have a queue, so a new thread has to make a message call before others
// can post to it.
BOOL WINAPI PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam)
{
  if (message_carries_pointer(Msg)) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return FALSE;
  }
  auto queue = queue_of_thread(idThread);
  if (!queue) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  return post_to_queue(queue, nullptr, Msg, wParam, lParam);
}

void WINAPI PostQuitMessage(int nExitCode)
{
  // The block ends the lock before wake_up, which takes the same mutex.
  auto queue = current_queue();
  {
    std::lock_guard lock(queue->mutex);
    queue->quit = true;
    queue->quit_code = nExitCode;
  }
  queue->wake_up(QS_POSTMESSAGE);
}

LRESULT WINAPI SendMessageTimeoutA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags, UINT uTimeout,
                                   PDWORD_PTR lpdwResult)
{
  LRESULT result = 0;
  bool ok;
  if (auto window = find_window(hWnd)) {
    ok = send_local(window, Msg, wParam, lParam, fuFlags, uTimeout, &result);
  } else if (hWnd && port::is_remote(hWnd)) {
    ok = port::remote_send(hWnd, Msg, wParam, lParam, fuFlags, uTimeout, &result);
  } else {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    ok = false;
  }
  // On failure the caller's result variable is left as it was.
  if (ok && lpdwResult)
    *lpdwResult = DWORD_PTR(result);
  return ok ? TRUE : FALSE;
}

// Waits without limit. A return of 0 can be the window's answer or a failure.
LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
  LRESULT result = 0;
  if (auto window = find_window(hWnd)) {
    if (!send_local(window, Msg, wParam, lParam, SMTO_NORMAL, INFINITE, &result))
      return 0;
    return result;
  }
  if (hWnd && port::is_remote(hWnd)) {
    if (!port::remote_send(hWnd, Msg, wParam, lParam, SMTO_NORMAL, INFINITE, &result))
      return 0;
    return result;
  }
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return 0;
}

// Releases the sender of the innermost send being handled while the window procedure carries on;
// what the procedure returns later is dropped. FALSE when no send is being handled or it was
// already answered.
BOOL WINAPI ReplyMessage(LRESULT lResult)
{
  auto queue = current_queue();
  if (queue->handling.empty())
    return FALSE;
  auto sent = queue->handling.back();
  {
    std::lock_guard lock(send_mutex());
    if (sent->done)
      return FALSE;
  }
  complete_send(sent, lResult, false);
  return TRUE;
}

// Reads the holder directly so that asking does not create a queue. It stays true after
// ReplyMessage, until the window procedure returns.
BOOL WINAPI InSendMessage() { return t_queue.queue && !t_queue.queue->handling.empty(); }

DWORD WINAPI MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll, DWORD dwMilliseconds,
                                       DWORD dwWakeMask)
{
  // The wake event takes one slot of the wait, which leaves 63 for the caller's handles. Waiting
  // for all of them is not supported.
  if (fWaitAll || nCount >= MAXIMUM_WAIT_OBJECTS || (nCount && !pHandles)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  auto queue = current_queue();
  // Holds a reference to each object for the whole wait, so one closed by another thread meanwhile
  // is not freed under it.
  std::vector<std::shared_ptr<Waitable>> keep;
  std::vector<Waitable*> objects;
  for (DWORD i = 0; i < nCount; ++i) {
    auto waitable = find_waitable(pHandles[i]);
    if (!waitable)
      return WAIT_FAILED;
    objects.push_back(waitable.get());
    keep.push_back(std::move(waitable));
  }
  objects.push_back(queue->wake.get());
  // Fixed once before the loop, so wake-ups that match nothing in the mask do not lengthen the
  // timeout.
  Ticks deadline = deadline_after(dwMilliseconds);
  for (;;) {
    Ticks timer_due = kNoDeadline;
    // Caret blinks and mouse hovers are made when the thread next looks at its queue.
    Ticks screen_due = (dwWakeMask & (QS_TIMER | QS_PAINT | QS_MOUSE))
                           ? std::min(hover_deadline(queue), caret_due(queue->thread_id))
                           : kNoDeadline;
    {
      std::lock_guard lock(queue->mutex);
      // Messages an earlier look has already seen do not end the wait, because that look cleared
      // their bits. Unhandled sends count regardless.
      DWORD bits = queue->new_bits | (queue->incoming.empty() ? 0 : QS_SENDMESSAGE);
      if (bits & dwWakeMask)
        return WAIT_OBJECT_0 + nCount;
      if (dwWakeMask & QS_TIMER)
        timer_due = earliest_due_locked(*queue, nullptr);
      timer_due = std::min(timer_due, screen_due);
      if (timer_due <= clock_ticks())
        return WAIT_OBJECT_0 + nCount;
      ++queue->waiting;
    }
    DWORD result = wait_for_objects(objects, WaitMode::Any, std::min(deadline, timer_due));
    {
      std::lock_guard lock(queue->mutex);
      --queue->waiting;
    }
    // A wake by the queue's own event is not returned here: the loop goes round to see whether
    // what arrived is in the mask. With two handles, a return of WAIT_OBJECT_0 + 2 therefore means
    // the queue has something.
    if (result == WAIT_FAILED || result < WAIT_OBJECT_0 + nCount)
      return result;
    // A timeout caused by a timer or the caret, not by the caller's limit, goes round again and is
    // reported as queue activity above.
    if (result == WAIT_TIMEOUT && deadline != kNoDeadline && clock_ticks() >= deadline)
      return WAIT_TIMEOUT;
  }
}

BOOL WINAPI WaitMessage()
{
  return MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 ? TRUE : FALSE;
}

// The low word holds what is new since the last look, the high word what is there now. After one
// post, asking for QS_POSTMESSAGE gives 0x00080008 and asking again gives 0x00080000. The call
// clears the new bits of every kind, not only those asked for.
DWORD WINAPI GetQueueStatus(UINT flags)
{
  auto queue = current_queue();
  std::lock_guard lock(queue->mutex);
  DWORD current = 0;
  if (!queue->posted.empty() || queue->quit)
    current |= QS_POSTMESSAGE;
  if (!queue->incoming.empty())
    current |= QS_SENDMESSAGE;
  if (!queue->input.empty() || !queue->raw.empty())
    current |= (queue->new_bits & QS_INPUT) ? (queue->new_bits & QS_INPUT) : DWORD(QS_MOUSEMOVE);
  if (earliest_due_locked(*queue, nullptr) <= clock_ticks())
    current |= QS_TIMER;
  DWORD added = queue->new_bits & current;
  queue->new_bits = 0;
  return MAKELONG(added & flags, current & flags);
}

// Set when a posted, input or timer message is returned, even by a peek; paints and WM_QUIT leave
// it unchanged.
DWORD WINAPI GetMessageTime()
{
  auto queue = current_queue();
  std::lock_guard lock(queue->mutex);
  return queue->last_message_time;
}

UINT WINAPI RegisterWindowMessageA(LPCSTR lpString)
{
  if (!lpString || !*lpString) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return port::register_message(lpString);
}

namespace {

// A window's timer lives in its own thread's queue, whichever thread of the process sets or
// kills it; thread timers live in the caller's queue.
std::shared_ptr<Queue> timer_queue(HWND hwnd)
{
  if (!hwnd)
    return current_queue();
  auto window = find_window(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return window->queue;
}

}  // namespace

UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc)
{
  auto queue = timer_queue(hWnd);
  if (!queue)
    return 0;
  // A period of 0 becomes the system minimum of 10 ms.
  UINT elapse = std::clamp<UINT>(uElapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  UINT_PTR id = nIDEvent;
  {
    std::lock_guard lock(queue->mutex);
    Ticks due = clock_ticks() + elapse;
    // Setting a timer that exists restarts it with the new period and procedure. A thread timer
    // asked for with id 0 matches none and gets a fresh id.
    auto existing = std::find_if(queue->timers.begin(), queue->timers.end(), [&](const Timer& t) {
      return t.hwnd == hWnd && t.id == nIDEvent && (hWnd || nIDEvent);
    });
    if (existing != queue->timers.end()) {
      existing->elapse = elapse;
      existing->proc = lpTimerFunc;
      existing->due = due;
    } else {
      if (!hWnd) {
        auto taken = [&](UINT_PTR candidate) {
          return std::any_of(queue->timers.begin(), queue->timers.end(),
                             [&](const Timer& t) { return !t.hwnd && t.id == candidate; });
        };
        // Ids for thread timers run up to 0x7FFF and then start again at 1, skipping those in use.
        // The id the caller passed is not used for a new thread timer, so the returned one must be
        // kept.
        do {
          id = queue->next_thread_timer;
          queue->next_thread_timer = queue->next_thread_timer >= 0x7FFF ? 1 : queue->next_thread_timer + 1;
        } while (taken(id));
      }
      queue->timers.push_back({hWnd, id, elapse, lpTimerFunc, due});
    }
  }
  // The owning thread may be waiting with a later deadline.
  if (queue->thread_id != GetCurrentThreadId())
    queue->wake_up(0);
  // A window timer may have id 0, but 0 means failure to the caller, so 1 is returned for it.
  return hWnd ? (id ? id : 1) : id;
}

BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent)
{
  auto queue = timer_queue(hWnd);
  if (!queue)
    return FALSE;
  // The owning thread needs no wake: at worst it wakes at the old deadline, finds nothing due and
  // waits again. As next_message makes timer messages on demand, none of its own are left queued.
  std::lock_guard lock(queue->mutex);
  auto before = queue->timers.size();
  std::erase_if(queue->timers, [&](const Timer& t) { return t.hwnd == hWnd && t.id == uIDEvent; });
  if (queue->timers.size() == before) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}
