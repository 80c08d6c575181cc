// Wall-clock and tick functions, all read from the plat clock.
#include <ctime>

#include "plat/clock.h"
#include "win/crt.h"
#include "win/kernel.h"

namespace {

// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr int64_t kEpochDifference = 116444736000000000LL;

// The high half is widened before the shift, which would otherwise lose it. A value with the top
// bit set comes out negative.
int64_t filetime_value(const FILETIME& ft) { return int64_t((uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime); }

FILETIME make_filetime(int64_t value)
{
  FILETIME ft;
  ft.dwLowDateTime = DWORD(uint64_t(value) & 0xFFFFFFFFu);
  ft.dwHighDateTime = DWORD(uint64_t(value) >> 32);
  return ft;
}

void fill(const std::tm& tm, int milliseconds, LPSYSTEMTIME st)
{
  // std::tm counts years from 1900 and months from 0; SYSTEMTIME holds the full year and months
  // from 1.
  st->wYear = WORD(tm.tm_year + 1900);
  st->wMonth = WORD(tm.tm_mon + 1);
  st->wDayOfWeek = WORD(tm.tm_wday);
  st->wDay = WORD(tm.tm_mday);
  st->wHour = WORD(tm.tm_hour);
  st->wMinute = WORD(tm.tm_min);
  st->wSecond = WORD(tm.tm_sec);
  st->wMilliseconds = WORD(milliseconds);
}

// Rounds down so that milliseconds stay within 0..999 before 1970 too: -1 ms becomes second -1 and
// 999 ms, where plain division would give 0 and -1.
void split_ms(int64_t unix_ms, time_t& seconds, int& milliseconds)
{
  seconds = time_t(unix_ms / 1000);
  milliseconds = int(unix_ms % 1000);
  if (milliseconds < 0) {
    milliseconds += 1000;
    --seconds;
  }
}

// Seconds east of UTC at the given moment, in the host's time zone.
long local_offset(time_t at)
{
  std::tm tm{};
  localtime_r(&at, &tm);
  return tm.tm_gmtoff;
}

}  // namespace

// Keeps the low 32 bits, so the count wraps to 0 after about 49.7 days; take differences in
// unsigned arithmetic.
DWORD WINAPI GetTickCount() { return DWORD(plat::clock_ticks() & 0xFFFFFFFFu); }

ULONGLONG WINAPI GetTickCount64() { return plat::clock_ticks(); }

void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime)
{
  time_t seconds;
  int ms;
  split_ms(plat::clock_unix_ms(), seconds, ms);
  std::tm tm{};
  localtime_r(&seconds, &tm);
  fill(tm, ms, lpSystemTime);
}

void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime)
{
  time_t seconds;
  int ms;
  split_ms(plat::clock_unix_ms(), seconds, ms);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  fill(tm, ms, lpSystemTime);
}

// One millisecond is 10000 units of 100 ns, so the result advances in whole milliseconds.
void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime)
{
  *lpSystemTimeAsFileTime = make_filetime(plat::clock_unix_ms() * 10000 + kEpochDifference);
}

BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime)
{
  if (!lpFileTime || !lpSystemTime || filetime_value(*lpFileTime) < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t unix_100ns = filetime_value(*lpFileTime) - kEpochDifference;
  // Rounds down on both sides of 1970: one unit before the epoch gives -(10000 / 10000) = -1 ms,
  // which becomes 23:59:59.999 on 31 December 1969.
  int64_t unix_ms = unix_100ns >= 0 ? unix_100ns / 10000 : -((-unix_100ns + 9999) / 10000);
  time_t seconds;
  int ms;
  split_ms(unix_ms, seconds, ms);
  std::tm tm{};
  if (!gmtime_r(&seconds, &tm)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  fill(tm, ms, lpSystemTime);
  return TRUE;
}

BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME lpFileTime)
{
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked before it indexes kDays, so the order of these tests matters. February
  // passes with 29 days here; the leap-year test below settles it.
  if (!st || !lpFileTime || st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 ||
      st->wDay < 1 || st->wDay > kDays[st->wMonth - 1] || st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59 ||
      st->wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Gregorian rule: 2000 is a leap year, 1900 is not.
  bool leap = (st->wYear % 4 == 0 && st->wYear % 100 != 0) || st->wYear % 400 == 0;
  if (st->wMonth == 2 && st->wDay == 29 && !leap) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::tm tm{};
  tm.tm_year = st->wYear - 1900;
  tm.tm_mon = st->wMonth - 1;
  tm.tm_mday = st->wDay;
  tm.tm_hour = st->wHour;
  tm.tm_min = st->wMinute;
  tm.tm_sec = st->wSecond;
  // timegm reads the fields as UTC, whatever the host's zone; wDayOfWeek is ignored. For
  // 1601-01-01 00:00 it gives -11644473600, which makes the final file time 0.
  int64_t seconds = int64_t(timegm(&tm));
  *lpFileTime = make_filetime((seconds * 1000 + st->wMilliseconds) * 10000 + kEpochDifference);
  return TRUE;
}

BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime)
{
  if (!lpFileTime || !lpLocalFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t value = filetime_value(*lpFileTime);
  // Whole seconds serve only to look up the zone offset; the shift is applied to the full value,
  // so its 100-ns part survives. At UTC+8 it adds 28800 * 10000000 units.
  time_t at = time_t((value - kEpochDifference) / 10000000);
  *lpLocalFileTime = make_filetime(value + int64_t(local_offset(at)) * 10000000);
  return TRUE;
}

BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime)
{
  if (!lpLocalFileTime || !lpFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t value = filetime_value(*lpLocalFileTime);
  // The offset depends on the UTC moment, which is not known yet. The local value is first read as
  // if it were UTC, then corrected by the offset found there, and the offset at that corrected
  // moment is used. At UTC+8, local 20:00 is looked up again at 12:00 UTC.
  time_t guess = time_t((value - kEpochDifference) / 10000000);
  long offset = local_offset(guess - local_offset(guess));
  *lpFileTime = make_filetime(value - int64_t(offset) * 10000000);
  return TRUE;
}

__time64_t _time64(__time64_t* timer)
{
  int64_t ms = plat::clock_unix_ms();
  // Rounds down for times before 1970 as well: -1 ms gives second -1, not 0.
  __time64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
  if (timer)
    *timer = seconds;
  return seconds;
}
