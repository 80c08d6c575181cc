/*
 * Supplies monotonic ticks and Unix time in milliseconds, either from the host's clocks or from a
 * manual pair that moves only when told. Readers test the flag first and take the mutex only in
 * manual mode. Switching or advancing the clock ends by notifying the waiters, whose deadlines may
 * have passed by then.
 */
#include "plat/clock.h"

#include <atomic>
#include <mutex>
#include <time.h>

#include "plat/handles.h"

namespace plat {

namespace {

// The manual clock's state; read without a lock on the fast path through the flag.
std::atomic<bool> g_manual{false};
std::mutex g_manual_mutex;
Ticks g_manual_ticks = 0;
int64_t g_manual_unix_ms = 0;

int64_t read_host(clockid_t id)
{
  timespec ts{};
  clock_gettime(id, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

void wake_everyone()
{
  std::lock_guard lock(wait_mutex());
  notify_waiters();
}

}  // namespace

Ticks clock_ticks()
{
  if (g_manual.load(std::memory_order_acquire)) {
    std::lock_guard lock(g_manual_mutex);
    return g_manual_ticks;
  }
  return Ticks(read_host(CLOCK_MONOTONIC));
}

int64_t clock_unix_ms()
{
  if (g_manual.load(std::memory_order_acquire)) {
    std::lock_guard lock(g_manual_mutex);
    return g_manual_unix_ms;
  }
  return read_host(CLOCK_REALTIME);
}

void use_manual_clock(Ticks start_ticks, int64_t start_unix_ms)
{
  {
    std::lock_guard lock(g_manual_mutex);
    g_manual_ticks = start_ticks;
    g_manual_unix_ms = start_unix_ms;
    // Set after both start values and under the lock, so a reader that sees the flag also finds
    // the values.
    g_manual.store(true, std::memory_order_release);
  }
  wake_everyone();
}

void advance_clock(Ticks milliseconds)
{
  {
    std::lock_guard lock(g_manual_mutex);
    if (!g_manual.load(std::memory_order_relaxed))
      return;
    g_manual_ticks += milliseconds;
    g_manual_unix_ms += int64_t(milliseconds);
  }
  wake_everyone();
}

void use_real_clock()
{
  g_manual.store(false, std::memory_order_release);
  wake_everyone();
}

bool clock_is_manual() { return g_manual.load(std::memory_order_acquire); }

Ticks deadline_after(uint32_t milliseconds)
{
  // 0xFFFFFFFF, Win32's INFINITE, asks for no deadline; otherwise it would be added as a count of
  // milliseconds.
  if (milliseconds == 0xFFFFFFFFu)
    return kNoDeadline;
  return clock_ticks() + milliseconds;
}

}  // namespace plat
