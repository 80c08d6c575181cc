/*
 * Drives the window layer through its public calls: message queues, sends between threads, timers,
 * creation hooks, styles and object counts. Two fixtures register a window class each, whose
 * procedure records what arrives, test_proc in the running test's log and order_proc in g_seen,
 * and tests compare the record with the expected order. Where a window must belong to a second
 * thread, that thread makes it and publishes the handle, because a window's messages are handled
 * on the thread that made it. Tests that check when a timer fires install a manual clock first, so
 * that time moves only when they advance it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "PrivateRuntimeDir.h"
#include "plat/clock.h"
#include "plat/creation.h"
#include "plat/tokens.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

// Constructed before main, so XDG_RUNTIME_DIR is set before a test makes its first window, and
// removed at exit.
static testutil::PrivateRuntimeDir g_runtime_dir;

namespace {

// Values from WM_APP up are left to applications, so these two can't collide with a system
// message.
constexpr UINT WM_TEST = WM_APP + 10;
constexpr UINT WM_TEST_BACK = WM_APP + 11;

// Points at the m_log of the running UserMessages test and is null otherwise, when note drops its
// line. The mutex is needed because test_proc also runs on the worker threads of some tests.
std::vector<std::string>* g_log = nullptr;
std::mutex g_log_mutex;

void note(const std::string& line)
{
  std::lock_guard lock(g_log_mutex);
  if (g_log)
    g_log->push_back(line);
}

HWND g_back_target = nullptr;

// Logs the creation and destruction messages and answers the two test messages with sums, so that
// a sender can tell from the result which path its message took.
LRESULT CALLBACK test_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  char title[64] = "";
  if (msg == WM_CREATE || msg == WM_DESTROY || msg == WM_NCDESTROY)
    GetWindowTextA(hwnd, title, sizeof title);
  switch (msg) {
  case WM_NCCREATE: {
    // The title comes from the create struct here and from the window itself in the later
    // messages. The break matters: DefWindowProcA must answer WM_NCCREATE with nonzero or the
    // creation ends.
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
    note(std::string("nccreate ") + (cs->lpszName ? cs->lpszName : ""));
    break;
  }
  case WM_CREATE: {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
    note(std::string("create ") + title + " " + std::to_string(cs->cx) + "x" + std::to_string(cs->cy));
    // A creation parameter of 99 is the tests' signal to refuse. Answering -1 to WM_CREATE makes
    // CreateWindowExA destroy the window and return null.
    return reinterpret_cast<intptr_t>(cs->lpCreateParams) == 99 ? -1 : 0;
  }
  case WM_DESTROY:
    note(std::string("destroy ") + title);
    return 0;
  case WM_NCDESTROY:
    note(std::string("ncdestroy ") + title);
    return 0;
  case WM_TEST:
    // Sent from another thread: call back into the sender's window while it waits.
    if (g_back_target)
      return SendMessageA(g_back_target, WM_TEST_BACK, wp, 0) + 1 + (InSendMessage() ? 100 : 0);
    // With no back target the answer is the plain sum, which the subclassing test relies on.
    return LRESULT(wp + lp);
  case WM_TEST_BACK:
    return LRESULT(wp) + 40;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

class UserMessages : public ::testing::Test {
protected:
  void SetUp() override
  {
    WNDCLASSA wc{};
    wc.lpfnWndProc = test_proc;
    // Gives each window two pointer-sized slots, at offsets 0 and 8.
    wc.cbWndExtra = 16;
    wc.lpszClassName = "UserTestWindow";
    // The result is ignored because the class normally survives from the test before, and
    // registering it again then fails harmlessly. A test that unregisters it gets it back here.
    RegisterClassA(&wc);
    g_log = &m_log;
  }
  void TearDown() override
  {
    // Taking the lock means no thread is halfway through a push_back when the pointer is cleared,
    // and later notes can't reach the log that dies with the fixture.
    std::lock_guard lock(g_log_mutex);
    g_log = nullptr;
  }
  HWND make(const char* title, HWND parent = nullptr, DWORD style = WS_OVERLAPPEDWINDOW)
  {
    return CreateWindowExA(0, "UserTestWindow", title, style, 1, 2, 130, 40, parent, nullptr, nullptr, nullptr);
  }
  std::vector<std::string> m_log;
};

}  // namespace

TEST_F(UserMessages, AThreadReceivesPostsOnlyOnceItHasAQueue)
{
  std::atomic<DWORD> tid{0};
  // Both events are manual-reset, so a wait that starts after SetEvent still gets through.
  HANDLE may_start = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE has_queue = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<UINT> got{0};
  std::thread worker([&] {
    tid = GetCurrentThreadId();
    WaitForSingleObject(may_start, INFINITE);
    MSG msg;
    // Finds no message, but the look itself gives the thread its queue. Without it the posts below
    // could still be refused.
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    SetEvent(has_queue);
    while (GetMessageA(&msg, nullptr, 0, 0))
      got = msg.message;
  });
  // The worker stores its id before it waits, so from here on the thread is known to run but to
  // have no queue yet.
  while (!tid)
    std::this_thread::yield();
  SetLastError(0);
  EXPECT_FALSE(PostThreadMessageA(tid, WM_TEST, 1, 2));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_THREAD_ID));
  SetEvent(may_start);
  WaitForSingleObject(has_queue, INFINITE);
  EXPECT_TRUE(PostThreadMessageA(tid, WM_TEST, 1, 2));
  // GetMessageA returns zero for WM_QUIT, so the loop ends without storing it and got keeps
  // WM_TEST.
  EXPECT_TRUE(PostThreadMessageA(tid, WM_QUIT, 0, 0));
  worker.join();
  EXPECT_EQ(got.load(), WM_TEST);
  // The thread has ended: its queue has gone with it.
  EXPECT_FALSE(PostThreadMessageA(tid, WM_TEST, 1, 2));
  CloseHandle(may_start);
  CloseHandle(has_queue);
}

TEST_F(UserMessages, PostToNullReachesTheCallingThreadAndQuitEndsTheLoop)
{
  EXPECT_TRUE(PostMessageA(nullptr, WM_TEST, 5, 6));
  // The quit is delivered only once the posted messages are used up, so WM_TEST still comes out
  // first although both are pending.
  PostQuitMessage(3);
  MSG msg{};
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_TEST);
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(msg.wParam, 5u);
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, UINT(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
  // The quit was taken by the GetMessageA call above and is not reported a second time.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(UserMessages, PeekFiltersByWindowAndRangeAndLeavesTheRest)
{
  HWND a = make("a"), b = make("b");
  PostMessageA(a, WM_TEST, 1, 0);
  PostMessageA(b, WM_TEST, 2, 0);
  PostMessageA(b, WM_TEST_BACK, 3, 0);
  MSG msg{};
  // The filter skips message 2, which is older and for the same window, and PM_NOREMOVE leaves
  // message 3 in place for the last read.
  ASSERT_TRUE(PeekMessageA(&msg, b, WM_TEST_BACK, WM_TEST_BACK, PM_NOREMOVE));
  EXPECT_EQ(msg.wParam, 3u);
  ASSERT_TRUE(PeekMessageA(&msg, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 2u);
  // Message 1 is the oldest of all, but the calls filtered on b passed over it.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 1u);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  SetLastError(0);
  // WM_COPYDATA carries a pointer that is valid only while its sender waits, so it may be sent but
  // not posted.
  EXPECT_FALSE(PostMessageA(a, WM_COPYDATA, 0, 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_MESSAGE_SYNC_ONLY));
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST_F(UserMessages, CreationAndDestructionSendTheirMessagesInOrder)
{
  HWND parent = make("parent");
  ASSERT_NE(parent, nullptr);
  HWND child = make("child", parent, WS_CHILD);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(GetParent(child), parent);
  // Handles stay below 2^31, so one kept in a signed 32-bit value comes back unchanged.
  EXPECT_LT(reinterpret_cast<uintptr_t>(parent), uintptr_t(1) << 31);
  EXPECT_FALSE(UnregisterClassA("UserTestWindow", nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_HAS_WINDOWS));
  // Drops the creation lines so that the comparison covers the destruction alone.
  m_log.clear();
  EXPECT_TRUE(DestroyWindow(parent));
  // WM_DESTROY goes down from parent to child, while WM_NCDESTROY comes back up, so a parent
  // outlives its children.
  EXPECT_EQ(m_log,
            (std::vector<std::string>{"destroy parent", "destroy child", "ncdestroy child", "ncdestroy parent"}));
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));
  // Succeeds now that no window of the class is left, and shows that class names ignore case. The
  // next SetUp registers the class again.
  EXPECT_TRUE(UnregisterClassA("usertestwindow", nullptr));
}

TEST_F(UserMessages, CreationGetsTheCreateStructAndCanBeRefused)
{
  HWND hwnd = make("first");
  EXPECT_EQ(m_log, (std::vector<std::string>{"nccreate first", "create first 130x40"}));
  char text[8];
  // The count leaves out the terminating null: "first" gives 5.
  EXPECT_EQ(GetWindowTextA(hwnd, text, sizeof text), 5);
  EXPECT_TRUE(SetWindowTextA(hwnd, "a longer title"));
  EXPECT_EQ(GetWindowTextLengthA(hwnd), 14);
  // Eight bytes hold seven characters and the null, so the 14-character title is cut and the count
  // tells what was copied.
  EXPECT_EQ(GetWindowTextA(hwnd, text, sizeof text), 7);
  EXPECT_STREQ(text, "a longe");
  char name[64];
  EXPECT_EQ(GetClassNameA(hwnd, name, sizeof name), 14);
  EXPECT_STREQ(name, "UserTestWindow");
  DestroyWindow(hwnd);

  m_log.clear();
  HWND refused = CreateWindowExA(0, "UserTestWindow", "no", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                 reinterpret_cast<LPVOID>(intptr_t(99)));
  EXPECT_EQ(refused, nullptr);
  // Only the last line is checked: a window refused in WM_CREATE has already passed WM_NCCREATE,
  // so it must still get its WM_NCDESTROY.
  EXPECT_EQ(m_log.back(), "ncdestroy no");
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CANNOT_FIND_WND_CLASS));
}

namespace {
// Must hold the replaced procedure before WM_TEST is sent, because subclass_proc forwards
// everything through it.
WNDPROC g_previous = nullptr;
LRESULT CALLBACK subclass_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  // The factor of ten marks answers that went through the subclass.
  if (msg == WM_TEST)
    return CallWindowProcA(g_previous, hwnd, msg, wp, lp) * 10;
  return CallWindowProcA(g_previous, hwnd, msg, wp, lp);
}
}  // namespace

TEST_F(UserMessages, WindowWordsAndSubclassing)
{
  HWND hwnd = make("words");
  // The call returns the value it replaces, which is 0 for a new window.
  EXPECT_EQ(SetWindowLongPtrA(hwnd, GWLP_USERDATA, 1234), 0);
  EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_USERDATA), 1234);
  // Offset 8 is the second slot of the 16 extra bytes.
  EXPECT_EQ(SetWindowLongPtrA(hwnd, 8, -5), 0);
  EXPECT_EQ(GetWindowLongPtrA(hwnd, 8), -5);
  EXPECT_EQ(GetWindowLongA(hwnd, 12), -1);  // the upper half of -5
  // Eight bytes from offset 9 would end at 17, past the 16 extra bytes, so the read is refused.
  EXPECT_EQ(GetWindowLongPtrA(hwnd, 9), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_INDEX));
  EXPECT_EQ(DWORD(GetWindowLongA(hwnd, GWL_STYLE)), DWORD(WS_OVERLAPPEDWINDOW));
  g_previous =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclass_proc)));
  EXPECT_EQ(g_previous, test_proc);
  // test_proc answers 2 + 3 = 5 and subclass_proc makes it 50.
  EXPECT_EQ(SendMessageA(hwnd, WM_TEST, 2, 3), 50);
  DWORD pid = 0;
  EXPECT_EQ(GetWindowThreadProcessId(hwnd, &pid), GetCurrentThreadId());
  EXPECT_EQ(pid, GetCurrentProcessId());
  DestroyWindow(hwnd);
}

TEST_F(UserMessages, ACrossThreadSendIsAnsweredWhileTheSenderHandlesACallBack)
{
  HWND own = make("own");
  // Set before the other thread starts, so its handler sees the target on the first send.
  g_back_target = own;
  std::atomic<HWND> other{nullptr};
  std::thread owner([&] {
    // Made on this thread so that its sends have to cross threads. The loop below must run for
    // them to be answered.
    HWND hwnd = make("other");
    other = hwnd;
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0))
      DispatchMessageA(&msg);
    DestroyWindow(hwnd);
  });
  while (!other)
    std::this_thread::yield();
  // False here because the test's thread is not handling a sent message, unlike test_proc on the
  // other thread during the send below.
  EXPECT_FALSE(InSendMessage());
  // other's handler sends WM_TEST_BACK to our window (2 + 40), adds 1 and 100 for InSendMessage.
  EXPECT_EQ(SendMessageA(other, WM_TEST, 2, 0), 143);
  DWORD_PTR result = 0;
  EXPECT_TRUE(SendMessageTimeoutA(other, WM_TEST, 3, 0, SMTO_NORMAL, 5000, &result));
  // The same path with 3: 3 + 40 from our window, then 1 and 100, give 144.
  EXPECT_EQ(result, 144u);
  // Cleared so that later tests get the plain sum from WM_TEST and don't send to a destroyed
  // window.
  g_back_target = nullptr;
  PostMessageA(other, WM_QUIT, 0, 0);
  owner.join();
  EXPECT_FALSE(IsWindow(other));
  DestroyWindow(own);
}

TEST_F(UserMessages, ASendToAThreadThatDoesNotPumpTimesOutAndIsNotDeliveredLater)
{
  // Static, because a lambda used as a window procedure can't capture anything, and atomic because
  // it is counted on one thread and read on another.
  static std::atomic<int> handled{0};
  WNDCLASSA wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_TEST)
      ++handled;
    return DefWindowProcA(h, m, w, l);
  };
  wc.lpszClassName = "Counting";
  RegisterClassA(&wc);
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<HWND> other{nullptr};
  std::thread blocked([&] {
    HWND hwnd = CreateWindowExA(0, "Counting", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    other = hwnd;
    // A plain wait on an event does not handle sent messages, so the send below can't be answered
    // until release is set.
    WaitForSingleObject(release, INFINITE);
    MSG msg;
    // Pumps everything left over. If the timed-out send were still pending, it would be handled
    // here and counted.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&msg);
    DestroyWindow(hwnd);
  });
  while (!other)
    std::this_thread::yield();
  // An unlikely starting value, which shows that a timed-out send leaves the result alone.
  DWORD_PTR result = 77;
  SetLastError(0);
  EXPECT_FALSE(SendMessageTimeoutA(other, WM_TEST, 0, 0, SMTO_NORMAL, 100, &result));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
  EXPECT_EQ(result, 77u);
  SetEvent(release);
  // The count is read only after the join, when the worker has finished pumping.
  blocked.join();
  EXPECT_EQ(handled.load(), 0);
  CloseHandle(release);
}

TEST_F(UserMessages, AbortIfHungGivesUpAtOnceOnAThreadThatStoppedLooking)
{
  // Installed before the thread starts, so the thread's last look at its queue is measured on the
  // manual clock too.
  plat::ManualClockScope clock(1000);
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<HWND> other{nullptr};
  std::thread blocked([&] {
    HWND hwnd = make("hung");
    other = hwnd;
    // Not a message wait: the thread counts as hung once 5 seconds pass.
    while (WaitForSingleObject(release, 0) != WAIT_OBJECT_0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    DestroyWindow(hwnd);
  });
  while (!other)
    std::this_thread::yield();
  // Six seconds pass at once, which is over the five-second limit, without the test waiting for
  // them.
  plat::advance_clock(6000);
  DWORD_PTR result = 0;
  // The timeout of 60000 ms is far longer than needed, so the failure comes from the hung check
  // and not from the time running out.
  EXPECT_FALSE(SendMessageTimeoutA(other, WM_TEST, 0, 0, SMTO_ABORTIFHUNG, 60000, &result));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
  SetEvent(release);
  blocked.join();
  CloseHandle(release);
}

TEST_F(UserMessages, TimersFireOnlyWhenPumpedAndMissedPeriodsGiveOneMessage)
{
  plat::ManualClockScope clock(0);
  HWND hwnd = make("timers");
  // For a window's timer the caller chooses the id, and SetTimer returns it.
  EXPECT_EQ(SetTimer(hwnd, 7, 1000, nullptr), 7u);
  MSG msg{};
  // No time has passed on the manual clock, so the timer is not due.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  // The thread was busy for 30 seconds: one message, not thirty.
  plat::advance_clock(30000);
  // Posted after the timer fell due, yet it is read first below.
  PostMessageA(hwnd, WM_TEST, 0, 0);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT(WM_TEST));  // posted messages come first
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT(WM_TIMER));
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  // Setting the id again replaces the timer and its period.
  EXPECT_EQ(SetTimer(hwnd, 7, 5000, nullptr), 7u);
  // The clock is now at 31000, when the old one-second period would have fired. The new one counts
  // from the second SetTimer call and is due at 35000.
  plat::advance_clock(1000);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  plat::advance_clock(4000);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT(WM_TIMER));
  EXPECT_TRUE(KillTimer(hwnd, 7));
  plat::advance_clock(10000);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  // The timer is already gone, so a second kill reports failure.
  EXPECT_FALSE(KillTimer(hwnd, 7));
  DestroyWindow(hwnd);
}

namespace {
// Atomic because the procedure runs on the worker thread while the test reads the count.
std::atomic<int> g_timer_calls{0};
void CALLBACK count_timer(HWND, UINT, UINT_PTR, DWORD) { ++g_timer_calls; }
}  // namespace

TEST_F(UserMessages, ThreadTimersCallTheirProcedureAndAWaitingLoopWakesWhenTheClockMoves)
{
  g_timer_calls = 0;  // counted afresh on every run (--gtest_repeat)
  plat::ManualClockScope clock(0);
  std::atomic<UINT_PTR> id{0};
  std::atomic<bool> waiting{false};
  std::thread worker([&] {
    // Without a window the system picks the id, so it has to be kept for the comparison and for
    // KillTimer.
    id = SetTimer(nullptr, 0, 30000, count_timer);
    // Set after SetTimer, so the clock can't be advanced before the timer has its starting time.
    waiting = true;
    MSG msg;
    // A timer procedure runs from DispatchMessageA, not from GetMessageA, so the message must be
    // dispatched to be counted.
    if (GetMessageA(&msg, nullptr, 0, 0) && msg.message == WM_TIMER && msg.wParam == id.load())
      DispatchMessageA(&msg);
    KillTimer(nullptr, id);
  });
  while (!waiting)
    std::this_thread::yield();
  EXPECT_NE(id.load(), 0u);
  // Gives the worker time to block in GetMessageA, so that the advance below has to wake a waiting
  // thread.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(g_timer_calls.load(), 0);
  plat::advance_clock(30000);
  worker.join();
  EXPECT_EQ(g_timer_calls.load(), 1);
  // A posted WM_TIMER with a made-up procedure calls nothing.
  PostMessageA(nullptr, WM_TIMER, 1, reinterpret_cast<LPARAM>(count_timer));
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  // The address is a real function, but no timer was set with it, so the dispatch must not call
  // it.
  DispatchMessageA(&msg);
  EXPECT_EQ(g_timer_calls.load(), 1);
}

TEST_F(UserMessages, MsgWaitAnswersForAHandleForNewInputAndForTheTimeOut)
{
  // Auto-reset and signalled at the start: the first wait uses the signal up, and the second finds
  // nothing and times out.
  HANDLE event = CreateEventA(nullptr, FALSE, TRUE, nullptr);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 1000, QS_ALLINPUT), WAIT_OBJECT_0);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 30, QS_ALLINPUT), DWORD(WAIT_TIMEOUT));
  DWORD tid = GetCurrentThreadId();
  std::thread poster([tid] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    PostThreadMessageA(tid, WM_TEST, 0, 0);
  });
  // The result after the last handle stands for input: with one handle, that is WAIT_OBJECT_0 + 1.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 10000, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
  poster.join();
  // Still there but no longer new once looked at.
  MSG msg;
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  // The look above marked the message as seen, and the wait answers only to input that arrived
  // since.
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT), DWORD(WAIT_TIMEOUT));
  // The high word names the kinds still in the queue, whether seen or not, while the low word
  // holds only the new ones.
  EXPECT_EQ(HIWORD(GetQueueStatus(QS_ALLINPUT)), QS_POSTMESSAGE);
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  CloseHandle(event);
}

TEST_F(UserMessages, MessageOnlyWindowsAreFoundOnlyUnderHwndMessage)
{
  // The parent HWND_MESSAGE makes a message-only window, which takes messages but is left out of
  // top-level searches.
  HWND hidden = CreateWindowExA(0, "UserTestWindow", "hidden", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  HWND shown = make("shown");
  EXPECT_EQ(FindWindowExA(HWND_MESSAGE, nullptr, "UserTestWindow", nullptr), hidden);
  // Both windows have this class, so finding the second shows that the message-only one was
  // skipped.
  EXPECT_EQ(FindWindowA("usertestwindow", nullptr), shown);
  EXPECT_EQ(FindWindowA(nullptr, "hidden"), nullptr);
  EXPECT_EQ(FindWindowA(nullptr, "SHOWN"), shown);
  DestroyWindow(hidden);
  DestroyWindow(shown);
}

namespace {

// Written by subclass_new_window before the window's first message, because hooked_proc forwards
// every message through it.
WNDPROC g_hooked_super = nullptr;

// Adds its line before forwarding, so the log shows it ahead of test_proc's own line for the same
// message.
LRESULT CALLBACK hooked_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  if (msg == WM_NCCREATE)
    note("hooked nccreate");
  return CallWindowProcA(g_hooked_super, hwnd, msg, wp, lp);
}

// Subclasses the new window, and makes a window of its own to show that it sees only the first.
void subclass_new_window(HWND hwnd, void* context)
{
  // The context is the test's vector, which counts how often the hook ran and for which windows.
  auto* hooked = static_cast<std::vector<HWND>*>(context);
  hooked->push_back(hwnd);
  // The procedure is replaced before WM_NCCREATE is sent, so hooked_proc sees that message as
  // well.
  g_hooked_super =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&hooked_proc)));
  // The size check keeps the hook from making windows endlessly if it were ever called for its own
  // inner window.
  if (hooked->size() == 1)
    DestroyWindow(
        CreateWindowExA(0, "UserTestWindow", "inner", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr));
}

}  // namespace

TEST_F(UserMessages, TheCreationHookSeesOnlyTheNextWindowBeforeItsFirstMessage)
{
  std::vector<HWND> hooked;
  // A call that fails before the window exists leaves the hook for the next one.
  plat::set_window_creation_hook({&subclass_new_window, &hooked});
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "x", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_TRUE(hooked.empty());

  // The hook left over from the failed creation is used up here, so the inner window and the
  // second one are made without it.
  HWND first = make("first");
  HWND second = make("second");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(hooked.size(), 1u);
  EXPECT_EQ(hooked[0], first);
  // The inner window made by the hook and the second window went straight to their class.
  std::vector<std::string> expected{"nccreate inner",      "create inner 5x5", "destroy inner",
                                    "ncdestroy inner",     "hooked nccreate",  "nccreate first",
                                    "create first 130x40", "nccreate second",  "create second 130x40"};
  // The inner window's lines come first because its whole life passes inside the hook, before the
  // first window gets WM_NCCREATE.
  EXPECT_EQ(m_log, expected);
  // The setter returns the hook it replaces, and a null callback shows that none was left pending.
  EXPECT_EQ(plat::set_window_creation_hook({}).callback, nullptr);
  DestroyWindow(first);
  DestroyWindow(second);
}

TEST(UserTokens, PointersRoundTripAndUnknownTokensGiveNull)
{
  int a = 0, b = 0;
  DWORD ta = plat::token_for_pointer(&a), tb = plat::token_for_pointer(&b);
  EXPECT_NE(ta, 0u);
  EXPECT_NE(ta, tb);
  // A token fits a positive 32-bit value and is never 0, which is kept for the null pointer.
  EXPECT_LT(ta, 0x80000000u);
  // Asking again for the same pointer gives the same token and not a second one.
  EXPECT_EQ(plat::token_for_pointer(&a), ta);
  EXPECT_EQ(plat::pointer_for_token(ta), &a);
  plat::release_token(ta);
  EXPECT_EQ(plat::pointer_for_token(ta), nullptr);
  EXPECT_EQ(plat::pointer_for_token(0x12345), nullptr);
  EXPECT_EQ(plat::token_for_pointer(nullptr), 0u);
}

TEST(UserRegisteredMessages, OneValuePerNameIgnoringCase)
{
  UINT a = RegisterWindowMessageA("VrakTestMessage");
  // Registered messages lie in the range from 0xC000 to 0xFFFF, above WM_APP and its private
  // messages.
  EXPECT_GE(a, 0xC000u);
  EXPECT_EQ(RegisterWindowMessageA("vraktestmessage"), a);
  EXPECT_NE(RegisterWindowMessageA("VrakOtherMessage"), a);
}

// ---- Creation, destruction and style changes in the order Windows sends their messages ----

namespace {

// Holds the parameters as plain numbers. An lp that pointed at a struct is stale once the message
// has returned, so tests may compare it but not follow it.
struct Seen {
  HWND hwnd;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};
// Needs no lock, unlike g_log: each window of this class is made on the test's own thread, so
// order_proc runs only there.
std::vector<Seen> g_seen;
// A WM_STYLECHANGING handler's say: bits it adds to the new style.
DWORD g_style_added = 0;

// Limits the record to the messages the expected lists name. Adding one here changes what the
// exact comparisons in the UserOrder tests see.
bool watched(UINT msg)
{
  switch (msg) {
  case WM_GETMINMAXINFO:
  case WM_NCCREATE:
  case WM_CREATE:
  case WM_SIZE:
  case WM_MOVE:
  case WM_SHOWWINDOW:
  case WM_PARENTNOTIFY:
  case WM_DESTROY:
  case WM_SETFOCUS:
  case WM_STYLECHANGING:
  case WM_STYLECHANGED:
  case WM_CANCELMODE:
  case WM_ENABLE:
    return true;
  default:
    return false;
  }
}

// Records a message before acting on it, so nested messages sent by DefWindowProcA come after the
// one that caused them.
LRESULT CALLBACK order_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  if (watched(msg))
    g_seen.push_back({hwnd, msg, wp, lp});
  if (msg == WM_GETMINMAXINFO) {
    auto* info = reinterpret_cast<MINMAXINFO*>(lp);
    // Caps the size a window may be given at 300 x 200, which the test of the size limits counts
    // on.
    info->ptMaxTrackSize = {300, 200};
    return 0;
  }
  // The struct is changed in place before the new style is stored, so the added bits end up in the
  // window.
  if (msg == WM_STYLECHANGING)
    reinterpret_cast<STYLESTRUCT*>(lp)->styleNew |= g_style_added;
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// Starts each test with an empty record and no added style bits. A test must destroy its windows,
// because a class that still has some can't be unregistered in TearDown.
class UserOrder : public ::testing::Test {
protected:
  void SetUp() override
  {
    WNDCLASSA wc{};
    wc.lpfnWndProc = order_proc;
    wc.lpszClassName = "UserOrderWindow";
    RegisterClassA(&wc);
    g_seen.clear();
    g_style_added = 0;
  }
  void TearDown() override { UnregisterClassA("UserOrderWindow", nullptr); }
  static HWND make(DWORD style, HWND parent = nullptr, DWORD ex_style = 0, int cx = 150, int cy = 100)
  {
    return CreateWindowExA(ex_style, "UserOrderWindow", "", style, 5, 6, cx, cy, parent, nullptr, nullptr, nullptr);
  }
  // The messages one window got, in order.
  static std::vector<UINT> of(HWND hwnd)
  {
    // The parent and child share the class and so g_seen, and this picks out one window's part of
    // it.
    std::vector<UINT> list;
    for (auto& s : g_seen)
      if (s.hwnd == hwnd)
        list.push_back(s.msg);
    return list;
  }
};

}  // namespace

TEST_F(UserOrder, CreationSendsSizeAndMoveAfterCreateExceptToOverlappedWindows)
{
  struct Case {
    const char* what;
    DWORD style;
    bool child;
    std::vector<UINT> messages;
  } cases[] = {
      {"overlapped: limits first, size and move wait for the show",
       WS_OVERLAPPEDWINDOW,
       false,
       {WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE}},
      {"popup", WS_POPUP, false, {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}},
      {"sizable popup: asked its limits",
       WS_POPUP | WS_THICKFRAME,
       false,
       {WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}},
      {"child", WS_CHILD, true, {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}},
      {"visible child: shown after its size",
       WS_CHILD | WS_VISIBLE,
       true,
       {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}},
  };
  // A popup that serves as parent for the child cases. It gets messages of its own, which of()
  // leaves out.
  HWND parent = make(WS_POPUP);
  for (auto& c : cases) {
    g_seen.clear();
    HWND hwnd = make(c.style, c.child ? parent : nullptr);
    ASSERT_NE(hwnd, nullptr) << c.what;
    EXPECT_EQ(of(hwnd), c.messages) << c.what;
    DestroyWindow(hwnd);
  }
  DestroyWindow(parent);
}

TEST_F(UserOrder, AnOverlappedWindowIsKeptToItsLimitsAndSizedAtItsFirstShow)
{
  // Asks for 500 x 50, which is wider than the 300 that order_proc answers.
  HWND hwnd = make(WS_OVERLAPPEDWINDOW, nullptr, 0, 500, 50);
  RECT r;
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.right - r.left, 300);  // the answered maximum tracking width
  // The height is raised to the system's minimum tracking height when that is above 50, and
  // otherwise stays as asked.
  EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYMINTRACK) > 50 ? GetSystemMetrics(SM_CYMINTRACK) : 50);
  g_seen.clear();
  ShowWindow(hwnd, SW_SHOW);
  std::vector<UINT> shown = of(hwnd);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), UINT(WM_SHOWWINDOW));
  // The size and move that creation held back arrive with the first show, once each.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), UINT(WM_SIZE)), 1);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), UINT(WM_MOVE)), 1);
  // Later shows without a change size nothing.
  ShowWindow(hwnd, SW_HIDE);
  g_seen.clear();
  ShowWindow(hwnd, SW_SHOW);
  for (auto& s : g_seen)
    EXPECT_NE(s.msg, UINT(WM_SIZE));
  DestroyWindow(hwnd);
}

TEST_F(UserOrder, ParentsHearOfChildrenMadeAndDestroyedUnlessTheyAskNotTo)
{
  HWND parent = make(WS_POPUP | WS_VISIBLE);
  struct Case {
    const char* what;
    DWORD ex_style;
    bool notifies;
  } cases[] = {{"a plain child", 0, true}, {"a child with WS_EX_NOPARENTNOTIFY", WS_EX_NOPARENTNOTIFY, false}};
  for (auto& c : cases) {
    g_seen.clear();
    // For a child window the menu argument carries its id, here 7, which comes back in the
    // parent's notes.
    HWND child = CreateWindowExA(c.ex_style, "UserOrderWindow", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent,
                                 reinterpret_cast<HMENU>(7), nullptr, nullptr);
    DestroyWindow(child);
    std::vector<Seen> notes;
    for (auto& s : g_seen)
      if (s.hwnd == parent && s.msg == WM_PARENTNOTIFY)
        notes.push_back(s);
    // Two notes are expected, one for the creation and one for the destruction. The assert also
    // protects the indexing below.
    ASSERT_EQ(notes.size(), c.notifies ? 2u : 0u) << c.what;
    if (!c.notifies)
      continue;
    // The low word of wParam is the event and the high word the child's id.
    EXPECT_EQ(notes[0].wp, MAKEWPARAM(WM_CREATE, 7));
    EXPECT_EQ(notes[0].lp, reinterpret_cast<LPARAM>(child));
    EXPECT_EQ(notes[1].wp, MAKEWPARAM(WM_DESTROY, 7));
    // The create note comes before the child is shown; the destroy note before anything else.
    auto at = [&](HWND hwnd, UINT msg, WPARAM wp) {
      // Gives the position of the first match, or the size of the record if there is none, which
      // ranks a missing message after all the recorded ones.
      for (size_t i = 0; i < g_seen.size(); ++i)
        if (g_seen[i].hwnd == hwnd && g_seen[i].msg == msg && g_seen[i].wp == wp)
          return i;
      return g_seen.size();
    };
    EXPECT_LT(at(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, 7)), at(child, WM_SHOWWINDOW, TRUE));
    EXPECT_LT(at(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, 7)), at(child, WM_SHOWWINDOW, FALSE));
  }
  DestroyWindow(parent);
}

TEST_F(UserOrder, DestroyingAFocusedVisibleChildHidesItAndGivesTheFocusToItsParent)
{
  HWND parent = make(WS_POPUP | WS_VISIBLE);
  HWND child = make(WS_CHILD | WS_VISIBLE, parent);
  // The focus must be on the child, or the destruction would have none to hand back to the parent.
  SetFocus(child);
  ASSERT_EQ(GetFocus(), child);
  g_seen.clear();
  DestroyWindow(child);
  EXPECT_EQ(GetFocus(), parent);
  std::vector<UINT> seen = of(child);
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.front(), UINT(WM_SHOWWINDOW));
  EXPECT_EQ(seen.back(), UINT(WM_DESTROY));
  // The parent hears of the destruction first and gets the focus afterwards.
  EXPECT_EQ(of(parent), (std::vector<UINT>{WM_PARENTNOTIFY, WM_SETFOCUS}));
  DestroyWindow(parent);
}

TEST_F(UserOrder, StyleChangesAreAnnouncedAndKeepTheBitsWindowsKeeps)
{
  HWND hwnd = make(WS_POPUP);
  struct Case {
    const char* what;
    int index;
    DWORD asked;
    DWORD added_by_handler;
    DWORD stored;
  } cases[] = {
      {"a style as asked", GWL_STYLE, WS_POPUP | WS_BORDER, 0, WS_POPUP | WS_BORDER},
      {"WM_STYLECHANGING may change it", GWL_STYLE, WS_POPUP, WS_DISABLED, WS_POPUP | WS_DISABLED},
      {"a modal frame brings the window edge", GWL_EXSTYLE, WS_EX_DLGMODALFRAME, 0,
       WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE},
      {"no window edge without a frame that has one", GWL_EXSTYLE, WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW, 0,
       WS_EX_TOOLWINDOW},
      {"topmost is not set this way", GWL_EXSTYLE, WS_EX_TOPMOST, 0, 0},
  };
  // The cases share one window, so each starts from the styles the one before left, and the old
  // value is read anew every time.
  for (auto& c : cases) {
    g_style_added = c.added_by_handler;
    DWORD before = DWORD(GetWindowLongA(hwnd, c.index));
    g_seen.clear();
    EXPECT_EQ(DWORD(SetWindowLongA(hwnd, c.index, LONG(c.asked))), before) << c.what;
    EXPECT_EQ(DWORD(GetWindowLongA(hwnd, c.index)), c.stored) << c.what;
    // Both messages are sent even when the stored style differs from the one asked for.
    ASSERT_EQ(of(hwnd), (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED})) << c.what;
    EXPECT_EQ(g_seen[0].wp, WPARAM(c.index));
  }
  g_style_added = 0;
  // A thick frame brings the edge that a later extended style keeps.
  SetWindowLongA(hwnd, GWL_STYLE, LONG(WS_POPUP | WS_THICKFRAME));
  // Asks for no extended style at all, yet the window edge stays because the thick frame calls for
  // it.
  SetWindowLongA(hwnd, GWL_EXSTYLE, 0);
  EXPECT_EQ(DWORD(GetWindowLongA(hwnd, GWL_EXSTYLE)), DWORD(WS_EX_WINDOWEDGE));
  DestroyWindow(hwnd);
}

TEST_F(UserOrder, DisablingAWindowCancelsItsModeFirst)
{
  HWND hwnd = make(WS_POPUP | WS_VISIBLE);
  HWND child = make(WS_CHILD | WS_VISIBLE, hwnd);
  SetCapture(child);
  g_seen.clear();
  // EnableWindow returns whether the window was disabled before, so the first call gives FALSE and
  // the second TRUE.
  EXPECT_FALSE(EnableWindow(hwnd, FALSE));
  EXPECT_EQ(of(hwnd), (std::vector<UINT>{WM_CANCELMODE, WM_ENABLE}));
  EXPECT_EQ(GetCapture(), nullptr);  // a child's capture ends with its parent's disabling
  g_seen.clear();
  EXPECT_TRUE(EnableWindow(hwnd, TRUE));
  // Enabling the window again has no mode to cancel, so only WM_ENABLE arrives.
  EXPECT_EQ(of(hwnd), (std::vector<UINT>{WM_ENABLE}));
  DestroyWindow(hwnd);
}

TEST_F(UserOrder, AnotherThreadSetsAndKillsTimersOfAWindowThatGetsThemOnItsOwnThread)
{
  plat::ManualClockScope clock(0);
  HWND hwnd = make(WS_POPUP);
  UINT_PTR set = 0;
  BOOL killed = FALSE;
  std::thread other([&] {
    // Timer 43 is set and killed on the same foreign thread, so only 42 is left when the clock
    // moves.
    set = SetTimer(hwnd, 42, 100, nullptr);
    SetTimer(hwnd, 43, 100, nullptr);
    killed = KillTimer(hwnd, 43);
  });
  // The join makes set and killed readable here without a lock.
  other.join();
  EXPECT_EQ(set, 42u);
  EXPECT_TRUE(killed);
  plat::advance_clock(100);
  MSG msg{};
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT(WM_TIMER));
  EXPECT_EQ(msg.hwnd, hwnd);
  EXPECT_EQ(msg.wParam, 42u);
  // Timer 43 would have been due at the same moment, so an empty answer shows that its kill took
  // effect.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_TRUE(KillTimer(hwnd, 42));
  DestroyWindow(hwnd);
}

TEST_F(UserMessages, TheProcessCountsItsWindowsTimersAndGdiObjectsAsItMakesAndFreesThem)
{
  HANDLE self = GetCurrentProcess();
  DestroyWindow(make("first"));  // what the first window makes for good (the desktop, stock objects)
  // The counts to which both kinds must return at the end.
  DWORD user = GetGuiResources(self, GR_USEROBJECTS), gdi = GetGuiResources(self, GR_GDIOBJECTS);
  HWND parent = make("parent");
  HWND child = make("child", parent, WS_CHILD);
  ASSERT_NE(child, nullptr);
  ASSERT_NE(SetTimer(child, 7, 1000, nullptr), 0u);
  ASSERT_NE(SetTimer(child, 7, 500, nullptr), 0u);  // the same timer again
  // Two windows and one timer: setting id 7 again replaces the timer and adds nothing.
  EXPECT_EQ(GetGuiResources(self, GR_USEROBJECTS), user + 3);
  DWORD withWindows = GetGuiResources(self, GR_GDIOBJECTS);  // a top-level window has its back buffer
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  EXPECT_EQ(GetGuiResources(self, GR_GDIOBJECTS), withWindows + 1);
  DeleteObject(brush);
  DestroyWindow(parent);  // its child and the child's timer go with it
  EXPECT_EQ(GetGuiResources(self, GR_USEROBJECTS), user);
  // Equal to the first count only if the parent's back buffer has been freed with its window.
  EXPECT_EQ(GetGuiResources(self, GR_GDIOBJECTS), gdi);
  // An unknown kind of object counts as 0, as does a null process.
  EXPECT_EQ(GetGuiResources(self, 9), 0u);
  EXPECT_EQ(GetGuiResources(nullptr, GR_GDIOBJECTS), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}
