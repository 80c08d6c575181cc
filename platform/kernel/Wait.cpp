// The kernel's handle table, events and the one wait beneath every kernel wait.
//
// All waitable state is guarded by one mutex. Each blocked wait is listed with a condition
// variable of its own and re-checks its objects whenever it is woken. A state change that
// anyone may care about (threads ending, the manual clock, TerminateThread) wakes every listed
// wait; an event that is set wakes only the waits that hold it, so a message posted to one
// thread does not also wake, and hold up, every other waiting thread.
#include <atomic>
#include <ctime>
#include <pthread.h>
#include <sched.h>
#include <vector>

#include "plat/handles.h"
#include "win/kernel.h"

namespace plat {

namespace {

std::atomic<BlockingHook> g_blocking_hook{nullptr};

void before_blocking(DWORD milliseconds)
{
  if (milliseconds == 0)
    return;
  if (BlockingHook hook = g_blocking_hook.load(std::memory_order_acquire))
    hook();
}

// One blocked wait: its objects and a condition variable on the monotonic clock, paired with
// wait_mutex()'s native mutex. Listed only while the wait may sleep; guarded by wait_mutex().
struct Waiter {
  std::span<Waitable* const> objects;
  pthread_cond_t condition;
  Waiter* previous = nullptr;
  Waiter* next = nullptr;

  explicit Waiter(std::span<Waitable* const> waited) : objects(waited)
  {
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&condition, &attributes);
    pthread_condattr_destroy(&attributes);
  }
  ~Waiter() { pthread_cond_destroy(&condition); }
  Waiter(const Waiter&) = delete;
  Waiter& operator=(const Waiter&) = delete;
};

Waiter* g_waiters = nullptr;  // guarded by wait_mutex()

// Lists the wait for as long as it lives (the caller holds wait_mutex() throughout).
struct Listed {
  Waiter& waiter;
  explicit Listed(Waiter& w) : waiter(w)
  {
    waiter.next = g_waiters;
    if (g_waiters)
      g_waiters->previous = &waiter;
    g_waiters = &waiter;
  }
  ~Listed()
  {
    if (waiter.previous)
      waiter.previous->next = waiter.next;
    else
      g_waiters = waiter.next;
    if (waiter.next)
      waiter.next->previous = waiter.previous;
  }
};

void wake_waiters_of(const Waitable* object)
{
  for (Waiter* w = g_waiters; w; w = w->next) {
    for (Waitable* waited : w->objects) {
      if (waited == object) {
        pthread_cond_signal(&w->condition);
        break;
      }
    }
  }
}

void wait_until_woken(Waiter& waiter, std::unique_lock<std::mutex>& lock)
{
  pthread_cond_wait(&waiter.condition, lock.mutex()->native_handle());
}

void wait_until_woken_or(Waiter& waiter, std::unique_lock<std::mutex>& lock, Ticks milliseconds)
{
  timespec until{};
  clock_gettime(CLOCK_MONOTONIC, &until);
  Ticks capped = milliseconds > 86'400'000 ? 86'400'000 : milliseconds;
  until.tv_sec += time_t(capped / 1000);
  until.tv_nsec += long(capped % 1000) * 1'000'000;
  if (until.tv_nsec >= 1'000'000'000) {
    until.tv_nsec -= 1'000'000'000;
    ++until.tv_sec;
  }
  pthread_cond_timedwait(&waiter.condition, lock.mutex()->native_handle(), &until);
}

HandleTable<KernelObject>& kernel_table()
{
  // Never destroyed: threads may still close handles while the process exits.
  static HandleTable<KernelObject>* table = new HandleTable<KernelObject>;
  return *table;
}

}  // namespace

std::mutex& wait_mutex()
{
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

void notify_waiters()
{
  for (Waiter* w = g_waiters; w; w = w->next)
    pthread_cond_signal(&w->condition);
}

DWORD wait_for_objects(std::span<Waitable* const> objects, WaitMode mode, Ticks deadline)
{
  Waiter waiter(objects);
  std::unique_lock lock(wait_mutex());
  Listed listed(waiter);
  for (;;) {
    if (terminate_requested()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    if (!objects.empty()) {
      if (mode == WaitMode::Any) {
        for (size_t i = 0; i < objects.size(); ++i) {
          if (objects[i]->is_signalled()) {
            objects[i]->on_wait_satisfied();
            return DWORD(WAIT_OBJECT_0 + i);
          }
        }
      } else {
        bool all = true;
        for (Waitable* object : objects)
          all = all && object->is_signalled();
        if (all) {
          for (Waitable* object : objects)
            object->on_wait_satisfied();
          return WAIT_OBJECT_0;
        }
      }
    }
    Ticks now = clock_ticks();
    if (deadline != kNoDeadline && now >= deadline)
      return WAIT_TIMEOUT;
    // A manual clock moves only by advance_clock, which wakes everyone; the real one needs a
    // time-out of its own.
    if (deadline == kNoDeadline || clock_is_manual())
      wait_until_woken(waiter, lock);
    else
      wait_until_woken_or(waiter, lock, deadline - now);
  }
}

void Event::set()
{
  std::lock_guard lock(wait_mutex());
  m_set = true;
  wake_waiters_of(this);
}

void Event::reset()
{
  std::lock_guard lock(wait_mutex());
  m_set = false;
}

HANDLE add_kernel_handle(std::shared_ptr<KernelObject> object)
{
  uintptr_t value = kernel_table().insert(std::move(object));
  if (!value)
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> find_kernel_object(HANDLE handle) { return kernel_table().find(handle); }

std::shared_ptr<Waitable> find_waitable(HANDLE handle)
{
  auto waitable = std::dynamic_pointer_cast<Waitable>(find_kernel_object(handle));
  if (!waitable)
    SetLastError(ERROR_INVALID_HANDLE);
  return waitable;
}

bool close_kernel_handle(HANDLE handle) { return kernel_table().remove(handle) != nullptr; }

}  // namespace plat

using namespace plat;

BOOL WINAPI CloseHandle(HANDLE hObject)
{
  // The object dies outside the table's lock: a file's close may take a while.
  if (!close_kernel_handle(hObject)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR)
{
  auto event = std::make_shared<Event>(bManualReset ? Event::Reset::Manual : Event::Reset::Auto, bInitialState != 0);
  return add_kernel_handle(std::move(event));
}

BOOL WINAPI SetEvent(HANDLE hEvent)
{
  auto event = find_kernel_object_as<Event>(hEvent);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  event->set();
  return TRUE;
}

BOOL WINAPI ResetEvent(HANDLE hEvent)
{
  auto event = find_kernel_object_as<Event>(hEvent);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  event->reset();
  return TRUE;
}

void plat::set_blocking_hook(BlockingHook hook) { g_blocking_hook.store(hook, std::memory_order_release); }

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
  return WaitForMultipleObjects(1, &hHandle, FALSE, dwMilliseconds);
}

DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds)
{
  if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  plat::before_blocking(dwMilliseconds);
  Ticks deadline = deadline_after(dwMilliseconds);
  // The shared pointers keep the objects alive while another thread closes their handles.
  std::vector<std::shared_ptr<Waitable>> held;
  std::vector<Waitable*> objects;
  held.reserve(nCount);
  objects.reserve(nCount);
  for (DWORD i = 0; i < nCount; ++i) {
    auto waitable = find_waitable(lpHandles[i]);
    if (!waitable)
      return WAIT_FAILED;
    objects.push_back(waitable.get());
    held.push_back(std::move(waitable));
  }
  if (bWaitAll) {
    for (DWORD i = 0; i < nCount; ++i) {
      for (DWORD j = i + 1; j < nCount; ++j) {
        if (objects[i] == objects[j]) {
          SetLastError(ERROR_INVALID_PARAMETER);
          return WAIT_FAILED;
        }
      }
    }
  }
  return wait_for_objects(objects, bWaitAll ? WaitMode::All : WaitMode::Any, deadline);
}

void WINAPI Sleep(DWORD dwMilliseconds)
{
  if (dwMilliseconds == 0) {
    sched_yield();
    return;
  }
  plat::before_blocking(dwMilliseconds);
  wait_for_objects({}, WaitMode::Any, deadline_after(dwMilliseconds));
}
