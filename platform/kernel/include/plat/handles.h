// Handles and waitable objects.
//
// HandleTable<T> gives out small handle values for shared objects: multiples of 4 from 4 up,
// below 2^31, never 0 and never INVALID_HANDLE_VALUE, and not given again soon after a value is
// removed, so a stale handle finds nothing. Other modules use it for their own handle kinds.
//
// The kernel's own handles (events, threads, processes, files, find handles) live in one table
// of KernelObject; CloseHandle removes them. Waitable is the base of everything that
// WaitForSingleObject/WaitForMultipleObjects can wait for. Its signalled state is read and
// changed only under wait_mutex(); whoever changes it calls notify_waiters() afterwards.
//
// platform/user builds MsgWaitForMultipleObjects and its message waits on wait_for_objects():
// it puts an Event of its own (set when a message arrives) after the caller's objects and
// passes the deadline of its next timer.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <unordered_map>

#include "win/base.h"
#include "plat/clock.h"

namespace plat {

template <class T>
class HandleTable {
public:
  HandleTable() = default;
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  // 0 when the table is full (2^29 live handles).
  uintptr_t insert(std::shared_ptr<T> object)
  {
    std::lock_guard lock(m_mutex);
    for (uint32_t tries = 0; tries < kLimit / 4; ++tries) {
      uintptr_t value = m_next;
      m_next = m_next + 4 >= kLimit ? 4 : m_next + 4;
      if (!m_objects.contains(value)) {
        m_objects.emplace(value, std::move(object));
        return value;
      }
    }
    return 0;
  }
  std::shared_ptr<T> find(uintptr_t value) const
  {
    std::lock_guard lock(m_mutex);
    auto it = m_objects.find(value);
    return it == m_objects.end() ? nullptr : it->second;
  }
  // The removed object, or null when the value was not in the table.
  std::shared_ptr<T> remove(uintptr_t value)
  {
    std::lock_guard lock(m_mutex);
    auto it = m_objects.find(value);
    if (it == m_objects.end())
      return nullptr;
    auto object = std::move(it->second);
    m_objects.erase(it);
    return object;
  }
  size_t size() const
  {
    std::lock_guard lock(m_mutex);
    return m_objects.size();
  }

  std::shared_ptr<T> find(const void* handle) const { return find(reinterpret_cast<uintptr_t>(handle)); }
  std::shared_ptr<T> remove(const void* handle) { return remove(reinterpret_cast<uintptr_t>(handle)); }

private:
  static constexpr uintptr_t kLimit = uintptr_t(1) << 31;
  mutable std::mutex m_mutex;
  std::unordered_map<uintptr_t, std::shared_ptr<T>> m_objects;
  uintptr_t m_next = 4;
};

class KernelObject {
public:
  virtual ~KernelObject() = default;
};

// The lock that guards the signalled state of every Waitable.
std::mutex& wait_mutex();
// Wakes every waiter to re-check its objects and deadline. Call with wait_mutex() held, right
// after changing a state.
void notify_waiters();

class Waitable : public KernelObject {
public:
  // Both are called with wait_mutex() held.
  virtual bool is_signalled() const = 0;
  // A wait was satisfied by this object: an auto-reset event resets itself here.
  virtual void on_wait_satisfied() {}
};

enum class WaitMode { Any, All };

// Waits until one object (Any: the lowest index among the signalled) or every object (All) is
// signalled, or the deadline on the plat clock passes. Answers WAIT_OBJECT_0 + index (Any),
// WAIT_OBJECT_0 (All) or WAIT_TIMEOUT. A thread asked to stop by TerminateThread gets
// WAIT_FAILED with ERROR_INVALID_HANDLE at once. No objects: a plain sleep until the deadline.
DWORD wait_for_objects(std::span<Waitable* const> objects, WaitMode mode, Ticks deadline);

class Event final : public Waitable {
public:
  enum class Reset { Manual, Auto };
  Event(Reset reset, bool initially_set) : m_reset(reset), m_set(initially_set) {}
  void set();
  void reset();
  bool is_signalled() const override { return m_set; }
  void on_wait_satisfied() override
  {
    if (m_reset == Reset::Auto)
      m_set = false;
  }

private:
  Reset m_reset;
  bool m_set;
};

// The kernel's handle table.
HANDLE add_kernel_handle(std::shared_ptr<KernelObject> object);  // NULL when full
std::shared_ptr<KernelObject> find_kernel_object(HANDLE handle);
template <class T>
std::shared_ptr<T> find_kernel_object_as(HANDLE handle)
{
  return std::dynamic_pointer_cast<T>(find_kernel_object(handle));
}
// The waitable behind a handle, or null (with ERROR_INVALID_HANDLE set) when there is none.
std::shared_ptr<Waitable> find_waitable(HANDLE handle);
bool close_kernel_handle(HANDLE handle);

// Called on the calling thread when Sleep, WaitForSingleObject or WaitForMultipleObjects may
// block (a time-out other than 0), before the wait: the window layer shows what the thread drew
// so far, so drawing before a pause is seen during it. One hook for the process; null removes it.
using BlockingHook = void (*)();
void set_blocking_hook(BlockingHook hook);

// True on a thread that TerminateThread asked to stop. Message loops end when they see it.
bool terminate_requested();

}  // namespace plat
