/*
 * Runs small thread functions through the Win32 and C runtime thread calls and checks handles,
 * exit codes and locks. Each test passes a struct or counter from its own stack to the threads,
 * which write their results there, and then waits on the thread handle before it reads them. That
 * wait also keeps the stack data alive while a thread still uses it, so it has to come before the
 * test returns. The lock tests do the same with several threads on one critical section, then
 * check the interlocked calls on a single thread.
 */
#include <gtest/gtest.h>

#include "plat/handles.h"
#include "win/crt.h"
#include "win/kernel.h"

namespace {

struct Block {
  HANDLE go;
  DWORD seen_id = 0;
  LONG volatile ran = 0;
};

DWORD WINAPI record_and_return(LPVOID p)
{
  auto* b = static_cast<Block*>(p);
  b->seen_id = GetCurrentThreadId();
  InterlockedIncrement(&b->ran);
  return 1234;
}

TEST(Threads, ASuspendedThreadRunsOnlyAfterResumeAndSignalsItsHandleWithTheExitCode)
{
  Block block{};
  DWORD id = 0;
  HANDLE thread = CreateThread(NULL, 0, record_and_return, &block, CREATE_SUSPENDED, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());
  // The handle value stays below 2^31, so it survives being stored in a signed 32-bit integer.
  EXPECT_LT(reinterpret_cast<uintptr_t>(thread), uintptr_t(1) << 31);

  // The timeout proves that the suspended thread leaves its handle unsignalled; the exit code
  // query below still succeeds and gives STILL_ACTIVE.
  EXPECT_EQ(WaitForSingleObject(thread, 30), DWORD(WAIT_TIMEOUT));
  EXPECT_EQ(block.ran, 0);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, DWORD(STILL_ACTIVE));

  // ResumeThread answers the suspend count from before the call: 1 here from CREATE_SUSPENDED, and
  // 0 further down, when the thread has already ended.
  EXPECT_EQ(ResumeThread(thread), 1u);
  EXPECT_EQ(WaitForSingleObject(thread, 5000), DWORD(WAIT_OBJECT_0));
  EXPECT_EQ(block.ran, 1);
  EXPECT_EQ(block.seen_id, id);
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 1234u);
  EXPECT_EQ(ResumeThread(thread), 0u);
  EXPECT_TRUE(CloseHandle(thread));
  EXPECT_FALSE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

unsigned __stdcall runtime_thread(void* p)
{
  InterlockedExchangeAdd(static_cast<LONG volatile*>(p), 5);
  // Ends the thread inside the call, so the exit code is 77 and not the 0 of the return below.
  _endthreadex(77);
  return 0;  // not reached
}

TEST(Threads, BeginThreadExAndEndThreadExCarryTheExitCode)
{
  LONG volatile counter = 0;
  unsigned id = 0;
  HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, runtime_thread, (void*)&counter, 0, &id));
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  ASSERT_EQ(WaitForSingleObject(thread, 5000), DWORD(WAIT_OBJECT_0));
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, 77u);
  EXPECT_EQ(counter, 5);
  CloseHandle(thread);
}

struct Stuck {
  HANDLE never;
  DWORD wait_result = 0;
  LONG volatile returned = 0;
};

DWORD WINAPI wait_forever(LPVOID p)
{
  auto* s = static_cast<Stuck*>(p);
  s->wait_result = WaitForSingleObject(s->never, INFINITE);
  // Set after wait_result is written, so a test that sees returned as 1 can read the plain field.
  InterlockedExchange(&s->returned, 1);
  return 5;
}

TEST(Threads, TerminateSignalsAtOnceWithTheGivenCodeAndEndsTheThreadsWait)
{
  Stuck stuck{CreateEvent(NULL, TRUE, FALSE, NULL)};
  HANDLE thread = CreateThread(NULL, 0, wait_forever, &stuck, 0, NULL);
  ASSERT_NE(thread, nullptr);
  // Gives the thread time to enter its wait, so that the termination finds it blocked.
  Sleep(20);
  ASSERT_TRUE(TerminateThread(thread, 9));
  // A zero timeout means the handle must already be signalled when TerminateThread returns.
  EXPECT_EQ(WaitForSingleObject(thread, 0), DWORD(WAIT_OBJECT_0));
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, 9u);
  // The host thread itself leaves its wait and returns; its own result does not replace the code.
  for (int i = 0; i < 500 && !stuck.returned; ++i)
    Sleep(2);
  // The loop allows about a second (500 times 2 ms). The thread writes into this stack frame, so
  // it must be done before the test returns.
  EXPECT_EQ(stuck.returned, 1);
  EXPECT_EQ(stuck.wait_result, WAIT_FAILED);
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, 9u);
  CloseHandle(thread);
  CloseHandle(stuck.never);
}

TEST(Threads, TerminatingASuspendedThreadNeverRunsIt)
{
  Block block{};
  HANDLE thread = CreateThread(NULL, 0, record_and_return, &block, CREATE_SUSPENDED, NULL);
  ASSERT_TRUE(TerminateThread(thread, 3));
  EXPECT_EQ(WaitForSingleObject(thread, 0), DWORD(WAIT_OBJECT_0));
  // Leaves time for a thread that was wrongly started to show itself in ran.
  Sleep(20);
  EXPECT_EQ(block.ran, 0);
  CloseHandle(thread);
}

struct Shared {
  CRITICAL_SECTION lock;
  int plain = 0;  // guarded by lock
  LONG volatile counted = 0;
};

DWORD WINAPI hammer(LPVOID p)
{
  auto* s = static_cast<Shared*>(p);
  for (int i = 0; i < 20000; ++i) {
    EnterCriticalSection(&s->lock);
    EnterCriticalSection(&s->lock);  // recursive
    // A plain increment, so lost updates would show if the lock let two threads in: 4 threads
    // times 20000 rounds must give exactly 80000.
    ++s->plain;
    LeaveCriticalSection(&s->lock);
    LeaveCriticalSection(&s->lock);
    InterlockedIncrement(&s->counted);
  }
  return 0;
}

TEST(Locks, CriticalSectionsAreRecursiveAndExcludeOtherThreads)
{
  Shared shared;
  InitializeCriticalSection(&shared.lock);
  HANDLE threads[4];
  for (HANDLE& t : threads)
    t = CreateThread(NULL, 0, hammer, &shared, 0, NULL);
  EXPECT_EQ(WaitForMultipleObjects(4, threads, TRUE, 20000), DWORD(WAIT_OBJECT_0));
  EXPECT_EQ(shared.plain, 80000);
  EXPECT_EQ(shared.counted, 80000);
  EXPECT_EQ(shared.lock.RecursionCount, 0);

  EnterCriticalSection(&shared.lock);
  EXPECT_EQ(shared.lock.OwningThread, GetCurrentThreadId());
  struct Try {
    static DWORD WINAPI run(LPVOID p) { return TryEnterCriticalSection(static_cast<CRITICAL_SECTION*>(p)); }
  };
  // The attempt needs a second thread, because the owner would simply enter again. The BOOL answer
  // travels back as the exit code.
  HANDLE other = CreateThread(NULL, 0, Try::run, &shared.lock, 0, NULL);
  WaitForSingleObject(other, 5000);
  // Starts at 1 so that a failed query cannot pass for the expected 0.
  DWORD entered = 1;
  GetExitCodeThread(other, &entered);
  EXPECT_EQ(entered, 0u);
  LeaveCriticalSection(&shared.lock);
  for (HANDLE t : threads)
    CloseHandle(t);
  CloseHandle(other);
  DeleteCriticalSection(&shared.lock);
}

TEST(Locks, InterlockedOperationsAnswerAsWindowsDoes)
{
  // Increment and decrement answer the new value, the exchange calls the old one; v goes 5, 6, 5,
  // 9, 12 and finally 1.
  LONG volatile v = 5;
  EXPECT_EQ(InterlockedIncrement(&v), 6);
  EXPECT_EQ(InterlockedDecrement(&v), 5);
  EXPECT_EQ(InterlockedExchange(&v, 9), 5);
  EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
  EXPECT_EQ(v, 12);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 7), 12);  // no match: unchanged
  EXPECT_EQ(v, 12);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
  EXPECT_EQ(v, 1);
}

}  // namespace
