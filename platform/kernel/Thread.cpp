// Threads on pthreads, with Windows handles: waitable, signalled at the thread's end, carrying
// the exit code.
#include <atomic>
#include <climits>
#include <pthread.h>
#include <unistd.h>

#include "plat/handles.h"
#include "win/crt.h"
#include "win/kernel.h"

namespace plat {

namespace {

// One thread made by CreateThread. Fields other than the start routine and the stop flag are
// guarded by wait_mutex().
class ThreadObject final : public Waitable {
public:
  bool is_signalled() const override { return ended; }

  LPTHREAD_START_ROUTINE start = nullptr;
  LPVOID parameter = nullptr;
  DWORD id = 0;
  DWORD suspend_count = 0;
  DWORD exit_code = STILL_ACTIVE;  // what GetExitCodeThread answers
  DWORD run_result = 0;            // what the thread function or ExitThread gave
  bool ended = false;
  std::atomic<bool> terminate{false};
};

// Open while the thread may run its function: not suspended any more, or told to stop.
class StartGate final : public Waitable {
public:
  explicit StartGate(const ThreadObject& thread) : m_thread(thread) {}
  bool is_signalled() const override { return m_thread.suspend_count == 0 || m_thread.terminate; }

private:
  const ThreadObject& m_thread;
};

// Signals the thread's handle when the thread's storage goes away. It is the first thread-local
// object of the thread, so its destructor runs after every later one (the user layer's queue)
// and after the stack has unwound, also when ExitThread ends the thread.
struct ThreadEnd {
  std::shared_ptr<ThreadObject> self;
  ~ThreadEnd()
  {
    if (!self)
      return;
    std::lock_guard lock(wait_mutex());
    if (!self->ended) {
      self->ended = true;
      self->exit_code = self->run_result;
    }
    notify_waiters();
  }
};

thread_local ThreadEnd t_end;

void* thread_main(void* argument)
{
  auto* holder = static_cast<std::shared_ptr<ThreadObject>*>(argument);
  std::shared_ptr<ThreadObject> self = std::move(*holder);
  delete holder;
  t_end.self = self;
  {
    std::lock_guard lock(wait_mutex());
    self->id = DWORD(gettid());
    notify_waiters();
  }
  StartGate gate(*self);
  Waitable* objects[] = {&gate};
  if (wait_for_objects(objects, WaitMode::Any, kNoDeadline) != WAIT_OBJECT_0)
    return nullptr;  // terminated before it ran
  DWORD code = self->start(self->parameter);
  std::lock_guard lock(wait_mutex());
  self->run_result = code;
  return nullptr;
}

}  // namespace

bool terminate_requested()
{
  ThreadObject* self = t_end.self.get();
  return self && self->terminate.load(std::memory_order_acquire);
}

}  // namespace plat

using namespace plat;

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                           LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId)
{
  if (!lpStartAddress) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return NULL;
  }
  auto thread = std::make_shared<ThreadObject>();
  thread->start = lpStartAddress;
  thread->parameter = lpParameter;
  thread->suspend_count = (dwCreationFlags & CREATE_SUSPENDED) ? 1 : 0;
  HANDLE handle = add_kernel_handle(thread);
  if (!handle)
    return NULL;

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  if (dwStackSize) {
    SIZE_T size = dwStackSize < SIZE_T(PTHREAD_STACK_MIN) ? SIZE_T(PTHREAD_STACK_MIN) : dwStackSize;
    pthread_attr_setstacksize(&attributes, size);
  }
  auto* holder = new std::shared_ptr<ThreadObject>(thread);
  pthread_t host_thread;
  int error = pthread_create(&host_thread, &attributes, thread_main, holder);
  pthread_attr_destroy(&attributes);
  if (error) {
    delete holder;
    close_kernel_handle(handle);
    SetLastError(error == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER);
    return NULL;
  }

  // The id is known once the thread has started; it reports it before anything else.
  struct IdKnown final : Waitable {
    const ThreadObject& thread;
    explicit IdKnown(const ThreadObject& t) : thread(t) {}
    bool is_signalled() const override { return thread.id != 0; }
  } id_known(*thread);
  Waitable* objects[] = {&id_known};
  wait_for_objects(objects, WaitMode::Any, kNoDeadline);
  if (lpThreadId) {
    std::lock_guard lock(wait_mutex());
    *lpThreadId = thread->id;
  }
  return handle;
}

DWORD WINAPI ResumeThread(HANDLE hThread)
{
  auto thread = find_kernel_object_as<ThreadObject>(hThread);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return DWORD(-1);
  }
  std::lock_guard lock(wait_mutex());
  DWORD previous = thread->suspend_count;
  if (previous > 0 && --thread->suspend_count == 0)
    notify_waiters();
  return previous;
}

void WINAPI ExitThread(DWORD dwExitCode)
{
  ThreadObject* self = t_end.self.get();
  if (self) {
    std::lock_guard lock(wait_mutex());
    self->run_result = dwExitCode;
  }
  // glibc unwinds the stack (destructors run), then ThreadEnd signals the handle.
  pthread_exit(nullptr);
}

BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode)
{
  auto thread = find_kernel_object_as<ThreadObject>(hThread);
  if (!thread || !lpExitCode) {
    SetLastError(thread ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard lock(wait_mutex());
  *lpExitCode = thread->exit_code;
  return TRUE;
}

BOOL WINAPI TerminateThread(HANDLE hThread, DWORD dwExitCode)
{
  auto thread = find_kernel_object_as<ThreadObject>(hThread);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard lock(wait_mutex());
  if (!thread->ended) {
    thread->ended = true;
    thread->exit_code = dwExitCode;
  }
  thread->terminate.store(true, std::memory_order_release);
  notify_waiters();
  return TRUE;
}

BOOL WINAPI SetThreadPriority(HANDLE hThread, int)
{
  if (!find_kernel_object_as<ThreadObject>(hThread)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

int WINAPI GetThreadPriority(HANDLE) { return THREAD_PRIORITY_NORMAL; }

DWORD WINAPI GetCurrentThreadId() { return DWORD(gettid()); }

DWORD WINAPI GetCurrentProcessId() { return DWORD(getpid()); }

HANDLE WINAPI GetCurrentProcess() { return reinterpret_cast<HANDLE>(intptr_t(-1)); }

uintptr_t _beginthreadex(void* security, unsigned stack_size, _beginthreadex_proc_type start_address, void* arglist,
                         unsigned initflag, unsigned* thrdaddr)
{
  // The runtime's start routine has the same shape as the kernel's.
  static_assert(sizeof(unsigned) == sizeof(DWORD));
  DWORD id = 0;
  HANDLE handle = CreateThread(static_cast<LPSECURITY_ATTRIBUTES>(security), stack_size,
                               reinterpret_cast<LPTHREAD_START_ROUTINE>(start_address), arglist, initflag, &id);
  if (handle && thrdaddr)
    *thrdaddr = id;
  return reinterpret_cast<uintptr_t>(handle);
}

void _endthreadex(unsigned retval) { ExitThread(retval); }
