#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "PrivateRuntimeDir.h"
#include "plat/clock.h"
#include "plat/creation.h"
#include "plat/tokens.h"
#include "win/kernel.h"
#include "win/user.h"

static testutil::PrivateRuntimeDir g_runtime_dir;

namespace {

constexpr UINT WM_TEST = WM_APP + 10;
constexpr UINT WM_TEST_BACK = WM_APP + 11;

std::vector<std::string>* g_log = nullptr;
std::mutex g_log_mutex;

void note(const std::string& line)
{
  std::lock_guard lock(g_log_mutex);
  if (g_log)
    g_log->push_back(line);
}

HWND g_back_target = nullptr;

LRESULT CALLBACK test_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  char title[64] = "";
  if (msg == WM_CREATE || msg == WM_DESTROY || msg == WM_NCDESTROY)
    GetWindowTextA(hwnd, title, sizeof title);
  switch (msg) {
  case WM_NCCREATE: {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
    note(std::string("nccreate ") + (cs->lpszName ? cs->lpszName : ""));
    break;
  }
  case WM_CREATE: {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
    note(std::string("create ") + title + " " + std::to_string(cs->cx) + "x" + std::to_string(cs->cy));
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
    wc.cbWndExtra = 16;
    wc.lpszClassName = "UserTestWindow";
    RegisterClassA(&wc);
    g_log = &m_log;
  }
  void TearDown() override
  {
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
  HANDLE may_start = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE has_queue = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<UINT> got{0};
  std::thread worker([&] {
    tid = GetCurrentThreadId();
    WaitForSingleObject(may_start, INFINITE);
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    SetEvent(has_queue);
    while (GetMessageA(&msg, nullptr, 0, 0))
      got = msg.message;
  });
  while (!tid)
    std::this_thread::yield();
  SetLastError(0);
  EXPECT_FALSE(PostThreadMessageA(tid, WM_TEST, 1, 2));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_THREAD_ID));
  SetEvent(may_start);
  WaitForSingleObject(has_queue, INFINITE);
  EXPECT_TRUE(PostThreadMessageA(tid, WM_TEST, 1, 2));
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
  PostQuitMessage(3);
  MSG msg{};
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_TEST);
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(msg.wParam, 5u);
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, UINT(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(UserMessages, PeekFiltersByWindowAndRangeAndLeavesTheRest)
{
  HWND a = make("a"), b = make("b");
  PostMessageA(a, WM_TEST, 1, 0);
  PostMessageA(b, WM_TEST, 2, 0);
  PostMessageA(b, WM_TEST_BACK, 3, 0);
  MSG msg{};
  ASSERT_TRUE(PeekMessageA(&msg, b, WM_TEST_BACK, WM_TEST_BACK, PM_NOREMOVE));
  EXPECT_EQ(msg.wParam, 3u);
  ASSERT_TRUE(PeekMessageA(&msg, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 2u);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 1u);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  SetLastError(0);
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
  EXPECT_LT(reinterpret_cast<uintptr_t>(parent), uintptr_t(1) << 31);
  EXPECT_FALSE(UnregisterClassA("UserTestWindow", nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_HAS_WINDOWS));
  m_log.clear();
  EXPECT_TRUE(DestroyWindow(parent));
  EXPECT_EQ(m_log,
            (std::vector<std::string>{"destroy parent", "destroy child", "ncdestroy child", "ncdestroy parent"}));
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_TRUE(UnregisterClassA("usertestwindow", nullptr));
}

TEST_F(UserMessages, CreationGetsTheCreateStructAndCanBeRefused)
{
  HWND hwnd = make("first");
  EXPECT_EQ(m_log, (std::vector<std::string>{"nccreate first", "create first 130x40"}));
  char text[8];
  EXPECT_EQ(GetWindowTextA(hwnd, text, sizeof text), 5);
  EXPECT_TRUE(SetWindowTextA(hwnd, "a longer title"));
  EXPECT_EQ(GetWindowTextLengthA(hwnd), 14);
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
  EXPECT_EQ(m_log.back(), "ncdestroy no");
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CANNOT_FIND_WND_CLASS));
}

namespace {
WNDPROC g_previous = nullptr;
LRESULT CALLBACK subclass_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  if (msg == WM_TEST)
    return CallWindowProcA(g_previous, hwnd, msg, wp, lp) * 10;
  return CallWindowProcA(g_previous, hwnd, msg, wp, lp);
}
}  // namespace

TEST_F(UserMessages, WindowWordsAndSubclassing)
{
  HWND hwnd = make("words");
  EXPECT_EQ(SetWindowLongPtrA(hwnd, GWLP_USERDATA, 1234), 0);
  EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_USERDATA), 1234);
  EXPECT_EQ(SetWindowLongPtrA(hwnd, 8, -5), 0);
  EXPECT_EQ(GetWindowLongPtrA(hwnd, 8), -5);
  EXPECT_EQ(GetWindowLongA(hwnd, 12), -1);  // the upper half of -5
  EXPECT_EQ(GetWindowLongPtrA(hwnd, 9), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_INDEX));
  EXPECT_EQ(DWORD(GetWindowLongA(hwnd, GWL_STYLE)), DWORD(WS_OVERLAPPEDWINDOW));
  g_previous =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclass_proc)));
  EXPECT_EQ(g_previous, test_proc);
  EXPECT_EQ(SendMessageA(hwnd, WM_TEST, 2, 3), 50);
  DWORD pid = 0;
  EXPECT_EQ(GetWindowThreadProcessId(hwnd, &pid), GetCurrentThreadId());
  EXPECT_EQ(pid, GetCurrentProcessId());
  DestroyWindow(hwnd);
}

TEST_F(UserMessages, ACrossThreadSendIsAnsweredWhileTheSenderHandlesACallBack)
{
  HWND own = make("own");
  g_back_target = own;
  std::atomic<HWND> other{nullptr};
  std::thread owner([&] {
    HWND hwnd = make("other");
    other = hwnd;
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0))
      DispatchMessageA(&msg);
    DestroyWindow(hwnd);
  });
  while (!other)
    std::this_thread::yield();
  EXPECT_FALSE(InSendMessage());
  // other's handler sends WM_TEST_BACK to our window (2 + 40), adds 1 and 100 for InSendMessage.
  EXPECT_EQ(SendMessageA(other, WM_TEST, 2, 0), 143);
  DWORD_PTR result = 0;
  EXPECT_TRUE(SendMessageTimeoutA(other, WM_TEST, 3, 0, SMTO_NORMAL, 5000, &result));
  EXPECT_EQ(result, 144u);
  g_back_target = nullptr;
  PostMessageA(other, WM_QUIT, 0, 0);
  owner.join();
  EXPECT_FALSE(IsWindow(other));
  DestroyWindow(own);
}

TEST_F(UserMessages, ASendToAThreadThatDoesNotPumpTimesOutAndIsNotDeliveredLater)
{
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
    WaitForSingleObject(release, INFINITE);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&msg);
    DestroyWindow(hwnd);
  });
  while (!other)
    std::this_thread::yield();
  DWORD_PTR result = 77;
  SetLastError(0);
  EXPECT_FALSE(SendMessageTimeoutA(other, WM_TEST, 0, 0, SMTO_NORMAL, 100, &result));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
  EXPECT_EQ(result, 77u);
  SetEvent(release);
  blocked.join();
  EXPECT_EQ(handled.load(), 0);
  CloseHandle(release);
}

TEST_F(UserMessages, AbortIfHungGivesUpAtOnceOnAThreadThatStoppedLooking)
{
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
  plat::advance_clock(6000);
  DWORD_PTR result = 0;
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
  EXPECT_EQ(SetTimer(hwnd, 7, 1000, nullptr), 7u);
  MSG msg{};
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  // The thread was busy for 30 seconds: one message, not thirty.
  plat::advance_clock(30000);
  PostMessageA(hwnd, WM_TEST, 0, 0);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT(WM_TEST));  // posted messages come first
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT(WM_TIMER));
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  // Setting the id again replaces the timer and its period.
  EXPECT_EQ(SetTimer(hwnd, 7, 5000, nullptr), 7u);
  plat::advance_clock(1000);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  plat::advance_clock(4000);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT(WM_TIMER));
  EXPECT_TRUE(KillTimer(hwnd, 7));
  plat::advance_clock(10000);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(KillTimer(hwnd, 7));
  DestroyWindow(hwnd);
}

namespace {
std::atomic<int> g_timer_calls{0};
void CALLBACK count_timer(HWND, UINT, UINT_PTR, DWORD) { ++g_timer_calls; }
}  // namespace

TEST_F(UserMessages, ThreadTimersCallTheirProcedureAndAWaitingLoopWakesWhenTheClockMoves)
{
  plat::ManualClockScope clock(0);
  std::atomic<UINT_PTR> id{0};
  std::atomic<bool> waiting{false};
  std::thread worker([&] {
    id = SetTimer(nullptr, 0, 30000, count_timer);
    waiting = true;
    MSG msg;
    if (GetMessageA(&msg, nullptr, 0, 0) && msg.message == WM_TIMER && msg.wParam == id.load())
      DispatchMessageA(&msg);
    KillTimer(nullptr, id);
  });
  while (!waiting)
    std::this_thread::yield();
  EXPECT_NE(id.load(), 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(g_timer_calls.load(), 0);
  plat::advance_clock(30000);
  worker.join();
  EXPECT_EQ(g_timer_calls.load(), 1);
  // A posted WM_TIMER with a made-up procedure calls nothing.
  PostMessageA(nullptr, WM_TIMER, 1, reinterpret_cast<LPARAM>(count_timer));
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  DispatchMessageA(&msg);
  EXPECT_EQ(g_timer_calls.load(), 1);
}

TEST_F(UserMessages, MsgWaitAnswersForAHandleForNewInputAndForTheTimeOut)
{
  HANDLE event = CreateEventA(nullptr, FALSE, TRUE, nullptr);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 1000, QS_ALLINPUT), WAIT_OBJECT_0);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 30, QS_ALLINPUT), DWORD(WAIT_TIMEOUT));
  DWORD tid = GetCurrentThreadId();
  std::thread poster([tid] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    PostThreadMessageA(tid, WM_TEST, 0, 0);
  });
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 10000, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
  poster.join();
  // Still there but no longer new once looked at.
  MSG msg;
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT), DWORD(WAIT_TIMEOUT));
  EXPECT_EQ(HIWORD(GetQueueStatus(QS_ALLINPUT)), QS_POSTMESSAGE);
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  CloseHandle(event);
}

TEST_F(UserMessages, MessageOnlyWindowsAreFoundOnlyUnderHwndMessage)
{
  HWND hidden = CreateWindowExA(0, "UserTestWindow", "hidden", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  HWND shown = make("shown");
  EXPECT_EQ(FindWindowExA(HWND_MESSAGE, nullptr, "UserTestWindow", nullptr), hidden);
  EXPECT_EQ(FindWindowA("usertestwindow", nullptr), shown);
  EXPECT_EQ(FindWindowA(nullptr, "hidden"), nullptr);
  EXPECT_EQ(FindWindowA(nullptr, "SHOWN"), shown);
  DestroyWindow(hidden);
  DestroyWindow(shown);
}

namespace {

WNDPROC g_hooked_super = nullptr;

LRESULT CALLBACK hooked_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  if (msg == WM_NCCREATE)
    note("hooked nccreate");
  return CallWindowProcA(g_hooked_super, hwnd, msg, wp, lp);
}

// Subclasses the new window, and makes a window of its own to show that it sees only the first.
void subclass_new_window(HWND hwnd, void* context)
{
  auto* hooked = static_cast<std::vector<HWND>*>(context);
  hooked->push_back(hwnd);
  g_hooked_super =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&hooked_proc)));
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
  EXPECT_EQ(m_log, expected);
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
  EXPECT_LT(ta, 0x80000000u);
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
  EXPECT_GE(a, 0xC000u);
  EXPECT_EQ(RegisterWindowMessageA("vraktestmessage"), a);
  EXPECT_NE(RegisterWindowMessageA("VrakOtherMessage"), a);
}
