/*
 * Checks waits on events and threads, first on one thread with zero timeouts and then with worker
 * threads that block until an event is set. Workers get a pointer to an argument struct on the
 * test's stack or heap, store their wait result in it, and are joined through their thread handle
 * before the struct goes. A short real sleep before an event is set lets the workers reach their
 * waits. The last tests swap in a manual clock, so that timeouts and the system time move when the
 * test advances them.
 */
#include <atomic>
#include <memory>
#include <vector>
#include <unistd.h>
#include <gtest/gtest.h>

#include "plat/clock.h"
#include "plat/handles.h"
#include "win/crt.h"
#include "win/kernel.h"

namespace {

// Owns a handle and closes it at the end of the scope. It must not be copied, since both copies
// would close the same handle; the vectors below therefore hold it through unique_ptr.
struct Handle {
  HANDLE h;
  explicit Handle(HANDLE value) : h(value) {}
  ~Handle()
  {
    if (h)
      CloseHandle(h);
  }
  operator HANDLE() const { return h; }
};

TEST(Events, ManualResetStaysSignalledUntilReset)
{
  Handle event(CreateEvent(NULL, TRUE, FALSE, NULL));
  ASSERT_NE(event.h, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), DWORD(WAIT_TIMEOUT));
  ASSERT_TRUE(SetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), DWORD(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(event, 0), DWORD(WAIT_OBJECT_0));
  ASSERT_TRUE(ResetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), DWORD(WAIT_TIMEOUT));
}

TEST(Events, AutoResetReleasesOneWaitOnly)
{
  // Auto-reset and signalled from the start: the first wait succeeds and resets it, so the second
  // times out.
  Handle event(CreateEvent(NULL, FALSE, TRUE, NULL));
  EXPECT_EQ(WaitForSingleObject(event, 0), DWORD(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(event, 0), DWORD(WAIT_TIMEOUT));
}

TEST(Waits, AnyAnswersTheLowestSignalledIndexAndResetsOnlyThatOne)
{
  Handle a(CreateEvent(NULL, FALSE, FALSE, NULL)), b(CreateEvent(NULL, FALSE, TRUE, NULL)),
      c(CreateEvent(NULL, FALSE, TRUE, NULL));
  HANDLE all[] = {a, b, c};
  // Only b and c are signalled. The first call answers index 1 and resets b alone, the second
  // finds c at index 2, and the third finds nothing left.
  EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), DWORD(WAIT_OBJECT_0 + 1));
  EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), DWORD(WAIT_OBJECT_0 + 2));
  EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), DWORD(WAIT_TIMEOUT));
}

TEST(Waits, AllWaitsForEveryObjectAndTakesNothingBefore)
{
  Handle a(CreateEvent(NULL, FALSE, TRUE, NULL)), b(CreateEvent(NULL, FALSE, FALSE, NULL));
  HANDLE both[] = {a, b};
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), DWORD(WAIT_TIMEOUT));
  // The auto-reset event that was ready is still ready: a failed wait-all consumes nothing.
  EXPECT_EQ(WaitForSingleObject(a, 0), DWORD(WAIT_OBJECT_0));
  // The wait above has just reset a, so both events are set again before the wait-all, which then
  // resets the two together.
  SetEvent(a);
  SetEvent(b);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), DWORD(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(a, 0), DWORD(WAIT_TIMEOUT));
  EXPECT_EQ(WaitForSingleObject(b, 0), DWORD(WAIT_TIMEOUT));
}

TEST(Waits, BadHandlesAndCountsFail)
{
  HANDLE bogus = reinterpret_cast<HANDLE>(uintptr_t(0x7ffffff0));
  // Clears the last error so that the code checked below must come from the failed wait.
  SetLastError(0);
  EXPECT_EQ(WaitForSingleObject(bogus, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_EQ(WaitForMultipleObjects(0, nullptr, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(CloseHandle(bogus));
  EXPECT_FALSE(SetEvent(NULL));
}

TEST(Waits, ARealTimeOutExpires)
{
  Handle event(CreateEvent(NULL, TRUE, FALSE, NULL));
  DWORD start = GetTickCount();
  EXPECT_EQ(WaitForSingleObject(event, 30), DWORD(WAIT_TIMEOUT));
  // The unsigned difference stays right even if the tick count wraps between the two readings.
  EXPECT_GE(GetTickCount() - start, 30u);
}

TEST(Waits, AnotherThreadsSetEventWakesAnInfiniteWait)
{
  Handle event(CreateEvent(NULL, FALSE, FALSE, NULL));
  std::atomic<bool> woke{false};
  struct Args {
    HANDLE event;
    std::atomic<bool>* woke;
  } args{event, &woke};
  Handle thread(CreateThread(
      NULL, 0,
      [](LPVOID p) -> DWORD {
        auto* a = static_cast<Args*>(p);
        DWORD r = WaitForSingleObject(a->event, INFINITE);
        a->woke->store(true);
        return r;
      },
      &args, 0, NULL));
  // If the thread is slow to start, the test still ends: the auto-reset event stays signalled
  // until the wait takes it.
  Sleep(20);
  EXPECT_FALSE(woke.load());
  SetEvent(event);
  // Joins the thread before woke and args, which it uses through pointers, leave the scope.
  EXPECT_EQ(WaitForSingleObject(thread, 5000), DWORD(WAIT_OBJECT_0));
  EXPECT_TRUE(woke.load());
}

// Each thread waits on an event of its own and one they share; setting an event wakes the
// waits that hold it, whichever place they take among the waits, and leaves the others waiting.
TEST(Waits, SettingAnEventWakesEveryWaitThatHoldsItAndNoOther)
{
  constexpr int kThreads = 8;
  Handle shared(CreateEvent(NULL, TRUE, FALSE, NULL));
  struct Args {
    HANDLE handles[2];
    // The initial value stands for a wait that has not returned yet; the checks on the odd threads
    // rely on it.
    std::atomic<DWORD> result{0xFFFFFFFF};
  };
  std::vector<std::unique_ptr<Handle>> own, threads;
  std::vector<std::unique_ptr<Args>> args;
  for (int i = 0; i < kThreads; ++i) {
    own.push_back(std::make_unique<Handle>(CreateEvent(NULL, FALSE, FALSE, NULL)));
    args.push_back(std::make_unique<Args>());
    // A thread's own event is at index 0 and the shared one at index 1, so the stored result tells
    // which of them ended the wait.
    args.back()->handles[0] = own.back()->h;
    args.back()->handles[1] = shared;
    threads.push_back(std::make_unique<Handle>(CreateThread(
        NULL, 0,
        [](LPVOID p) -> DWORD {
          auto* a = static_cast<Args*>(p);
          a->result.store(WaitForMultipleObjects(2, a->handles, FALSE, INFINITE));
          return 0;
        },
        args.back().get(), 0, NULL)));
  }
  Sleep(20);
  // Every other one by its own event, the middle ones first.
  for (int i : {4, 2, 6, 0}) {
    SetEvent(*own[size_t(i)]);
    // Joining the thread makes sure its result is stored before it is read.
    EXPECT_EQ(WaitForSingleObject(*threads[size_t(i)], 5000), DWORD(WAIT_OBJECT_0)) << i;
    EXPECT_EQ(args[size_t(i)]->result.load(), DWORD(WAIT_OBJECT_0)) << i;
  }
  for (int i = 1; i < kThreads; i += 2)
    EXPECT_EQ(args[size_t(i)]->result.load(), DWORD(0xFFFFFFFF)) << i;
  // The shared event is manual-reset, so this one call releases all four odd threads; an
  // auto-reset event would release just one.
  SetEvent(shared);
  for (int i = 1; i < kThreads; i += 2) {
    EXPECT_EQ(WaitForSingleObject(*threads[size_t(i)], 5000), DWORD(WAIT_OBJECT_0)) << i;
    EXPECT_EQ(args[size_t(i)]->result.load(), DWORD(WAIT_OBJECT_0 + 1)) << i;
  }
}

TEST(Waits, AWaitForAllIsWokenByEachOfItsEventsSetFromOtherThreads)
{
  Handle first(CreateEvent(NULL, FALSE, FALSE, NULL)), second(CreateEvent(NULL, FALSE, FALSE, NULL));
  struct Args {
    HANDLE handles[2];
    std::atomic<DWORD> result{0xFFFFFFFF};
  } args;
  args.handles[0] = first;
  args.handles[1] = second;
  Handle waiter(CreateThread(
      NULL, 0,
      [](LPVOID p) -> DWORD {
        auto* a = static_cast<Args*>(p);
        a->result.store(WaitForMultipleObjects(2, a->handles, TRUE, INFINITE));
        return 0;
      },
      &args, 0, NULL));
  auto set_from_a_thread = [](HANDLE event) {
    // The event handle itself is the thread parameter, so no argument struct has to outlive this
    // lambda. The caller owns the returned thread handle.
    return CreateThread(
        NULL, 0,
        [](LPVOID p) -> DWORD {
          SetEvent(static_cast<HANDLE>(p));
          return 0;
        },
        event, 0, NULL);
  };
  Sleep(20);
  Handle setter1(set_from_a_thread(first));
  EXPECT_EQ(WaitForSingleObject(setter1, 5000), DWORD(WAIT_OBJECT_0));
  // The first event is certainly set by now; the pause gives a wait that wrongly ended on one
  // event time to store its result.
  Sleep(20);
  EXPECT_EQ(args.result.load(), DWORD(0xFFFFFFFF));
  Handle setter2(set_from_a_thread(second));
  EXPECT_EQ(WaitForSingleObject(waiter, 5000), DWORD(WAIT_OBJECT_0));
  EXPECT_EQ(args.result.load(), DWORD(WAIT_OBJECT_0));
  // Both were taken by the wait.
  EXPECT_EQ(WaitForSingleObject(first, 0), DWORD(WAIT_TIMEOUT));
  EXPECT_EQ(WaitForSingleObject(second, 0), DWORD(WAIT_TIMEOUT));
}

TEST(ManualClock, AThirtySecondWaitEndsWhenTheTestAdvancesTheClock)
{
  plat::ManualClockScope clock(1000);
  Handle event(CreateEvent(NULL, TRUE, FALSE, NULL));
  struct Args {
    HANDLE event;
    std::atomic<int> started{0};
    DWORD result = 0;
  } args{event};
  Handle thread(CreateThread(
      NULL, 0,
      [](LPVOID p) -> DWORD {
        auto* a = static_cast<Args*>(p);
        // Counted before the wait begins, so a count of 2 shows that both threads run, not that
        // their deadlines are taken.
        a->started++;
        a->result = WaitForSingleObject(a->event, 30000);
        return 0;
      },
      &args, 0, NULL));
  Handle sleeper(CreateThread(
      NULL, 0,
      [](LPVOID p) -> DWORD {
        static_cast<Args*>(p)->started++;
        Sleep(30000);
        return 7;
      },
      &args, 0, NULL));
  // Both threads must have taken their deadlines before the clock moves: a thread that starts
  // late would count its 30 seconds from the advanced clock.
  while (args.started.load() < 2)
    usleep(1000);
  // The real pause covers the gap between counting and waiting. The tick count checked next must
  // still be 1000, as real time does not move the manual clock.
  usleep(100000);
  EXPECT_EQ(GetTickCount(), 1000u);
  // The deadlines lie at 1000 + 30000 = 31000. This step reaches 30999, one millisecond short, and
  // the next one reaches them.
  plat::advance_clock(29999);
  // Still waiting: the real clock plays no part.
  EXPECT_EQ(WaitForSingleObject(thread, 0), DWORD(WAIT_TIMEOUT));
  plat::advance_clock(1);
  plat::use_real_clock();  // the joins below wait on real time
  EXPECT_EQ(WaitForSingleObject(thread, 5000), DWORD(WAIT_OBJECT_0));
  EXPECT_EQ(args.result, DWORD(WAIT_TIMEOUT));
  EXPECT_EQ(WaitForSingleObject(sleeper, 5000), DWORD(WAIT_OBJECT_0));
}

TEST(ManualClock, DrivesTickCountTimeAndSystemTime)
{
  // 2024-02-29 23:59:59.500 UTC
  plat::ManualClockScope clock(0xFFFFFFF0ull, 1709251199500LL);
  EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
  plat::advance_clock(500);
  EXPECT_EQ(GetTickCount(), 500u - 16u);  // wraps like the 32-bit count
  SYSTEMTIME st;
  GetSystemTime(&st);
  // Half a second after 23:59:59.500 on 29 February of a leap year is exactly midnight on 1 March.
  EXPECT_EQ(st.wYear, 2024);
  EXPECT_EQ(st.wMonth, 3);
  EXPECT_EQ(st.wDay, 1);
  EXPECT_EQ(st.wHour, 0);
  EXPECT_EQ(st.wSecond, 0);
  EXPECT_EQ(st.wMilliseconds, 0);
  // 1709251199500 ms plus 500 ms is 1709251200000 ms, which is 1709251200 whole seconds.
  EXPECT_EQ(_time64(nullptr), 1709251200);
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  SYSTEMTIME back;
  ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
  // Compares the whole structure, so the day of the week has to agree too.
  EXPECT_EQ(memcmp(&back, &st, sizeof st), 0);
  FILETIME again;
  ASSERT_TRUE(SystemTimeToFileTime(&back, &again));
  EXPECT_EQ(again.dwLowDateTime, ft.dwLowDateTime);
  EXPECT_EQ(again.dwHighDateTime, ft.dwHighDateTime);
}

}  // namespace
