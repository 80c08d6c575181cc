// The one clock of the process. GetTickCount, GetLocalTime, GetSystemTime, _time64 and every
// kernel time-out read it. By default it follows the host (a monotonic tick count and the wall
// clock); a test installs a manual clock, sets where it starts and advances it by hand. Every
// waiter whose deadline is on this clock re-checks when the clock moves, so advancing a manual
// clock by 30 s ends a 30-second wait at once.
//
// Thread-safe; switching clocks while other threads wait is allowed (they re-check).
#pragma once

#include <cstdint>

namespace plat {

// Milliseconds since the clock's start; never goes backwards. GetTickCount is its low 32 bits.
using Ticks = uint64_t;
constexpr Ticks kNoDeadline = UINT64_MAX;

Ticks clock_ticks();
// Milliseconds since 1970-01-01 UTC.
int64_t clock_unix_ms();

// Installs the manual clock: it stands still at the given tick count and wall time until
// advance_clock moves both. May be called again to reset it.
void use_manual_clock(Ticks start_ticks = 0, int64_t start_unix_ms = 1'700'000'000'000);
void advance_clock(Ticks milliseconds);  // only with the manual clock; wakes every waiter
void use_real_clock();
bool clock_is_manual();

// Converts a Win32 time-out in milliseconds (INFINITE = 0xFFFFFFFF) into a deadline.
Ticks deadline_after(uint32_t milliseconds);

// For tests: the manual clock for the scope's lifetime, the real clock afterwards.
class ManualClockScope {
public:
  explicit ManualClockScope(Ticks start_ticks = 0, int64_t start_unix_ms = 1'700'000'000'000)
  {
    use_manual_clock(start_ticks, start_unix_ms);
  }
  ~ManualClockScope() { use_real_clock(); }
  ManualClockScope(const ManualClockScope&) = delete;
  ManualClockScope& operator=(const ManualClockScope&) = delete;
};

}  // namespace plat
