/*
 * Turns a count of seconds since 1970 into calendar fields, Windows time structures and text, and
 * back. Calendar parts come in through from_local and are read as local time, while a FILETIME is
 * only rescaled. Each field getter breaks m_time down afresh through GetLocalTm, so a change of
 * time zone shows in the next call. CTime's two formatters share format_tm; CTimeSpan::Format
 * expands its own few codes.
 */
#include "afx/CTime.h"

#include <cstdio>
#include <cstring>

#include "win/kernel.h"

namespace {

// 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
constexpr ULONGLONG kEpochDifference = 116444736000000000ull;

// mktime carries out-of-range parts over: month 13 of 2023 becomes tm_mon 12, which is January
// 2024. It answers -1 for a time it cannot represent.
time_t from_local(int year, int month, int day, int hour, int minute, int second, int dst)
{
  struct tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // A negative dst leaves it to mktime to decide whether daylight saving applies on that date.
  t.tm_isdst = dst < 0 ? -1 : (dst ? 1 : 0);
  return mktime(&t);
}

CString format_tm(const struct tm* t, LPCTSTR pFormat)
{
  // t is null when the caller's time conversion failed, so that case ends as an empty string.
  if (!t || !pFormat || !*pFormat)
    return CString();
  char buffer[512];
  // strftime answers 0 when the text and its terminator do not fit, so an overlong result comes
  // out empty, not cut short.
  size_t n = strftime(buffer, sizeof buffer, pFormat, t);
  return CString(buffer, int(n));
}

}  // namespace

CTime CTime::GetCurrentTime()
{
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  ULONGLONG ticks = (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return CTime(time_t((ticks - kEpochDifference) / 10000000ull));
}

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
    : m_time(from_local(nYear, nMonth, nDay, nHour, nMin, nSec, nDST))
{
}

CTime::CTime(const SYSTEMTIME& st, int nDST)
    : m_time(from_local(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST))
{
}

// A file time is UTC; it is taken as it is.
CTime::CTime(const FILETIME& ft, int)
{
  ULONGLONG ticks = (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  // The subtraction is unsigned and would wrap for times before 1970, so those become 0. 15000000
  // ticks past the epoch give 1; the half second is dropped.
  m_time = ticks >= kEpochDifference ? time_t((ticks - kEpochDifference) / 10000000ull) : 0;
}

struct tm* CTime::GetLocalTm(struct tm* ptm) const
{
  if (!ptm)
    return nullptr;
  time_t t = m_time;
  return localtime_r(&t, ptm);
}

struct tm* CTime::GetGmtTm(struct tm* ptm) const
{
  if (!ptm)
    return nullptr;
  time_t t = m_time;
  return gmtime_r(&t, ptm);
}

int CTime::GetYear() const
{
  struct tm t = {};
  GetLocalTm(&t);
  return t.tm_year + 1900;
}

int CTime::GetMonth() const
{
  struct tm t = {};
  GetLocalTm(&t);
  return t.tm_mon + 1;
}

int CTime::GetDay() const
{
  struct tm t = {};
  GetLocalTm(&t);
  return t.tm_mday;
}

int CTime::GetHour() const
{
  struct tm t = {};
  GetLocalTm(&t);
  return t.tm_hour;
}

int CTime::GetMinute() const
{
  struct tm t = {};
  GetLocalTm(&t);
  return t.tm_min;
}

int CTime::GetSecond() const
{
  struct tm t = {};
  GetLocalTm(&t);
  return t.tm_sec;
}

int CTime::GetDayOfWeek() const
{
  struct tm t = {};
  GetLocalTm(&t);
  // tm_wday counts from Sunday = 0, so this answers 1 for Sunday to 7 for Saturday.
  return t.tm_wday + 1;
}

BOOL CTime::GetAsSystemTime(SYSTEMTIME& st) const
{
  struct tm t;
  if (!GetLocalTm(&t))
    return FALSE;
  st.wYear = WORD(t.tm_year + 1900);
  st.wMonth = WORD(t.tm_mon + 1);
  // SYSTEMTIME also counts Sunday as 0, so no 1 is added here, unlike in GetDayOfWeek.
  st.wDayOfWeek = WORD(t.tm_wday);
  st.wDay = WORD(t.tm_mday);
  st.wHour = WORD(t.tm_hour);
  st.wMinute = WORD(t.tm_min);
  st.wSecond = WORD(t.tm_sec);
  st.wMilliseconds = 0;
  return TRUE;
}

CString CTime::Format(LPCTSTR pFormat) const
{
  struct tm t;
  return format_tm(GetLocalTm(&t), pFormat);
}

CString CTime::FormatGmt(LPCTSTR pFormat) const
{
  struct tm t;
  return format_tm(GetGmtTm(&t), pFormat);
}

CString CTimeSpan::Format(LPCTSTR pFormat) const
{
  CString out;
  if (!pFormat)
    return out;
  for (const char* p = pFormat; *p; ++p) {
    // Testing p[1] keeps a '%' at the very end as plain text; otherwise the step below would land
    // on the terminator and the loop would run past it.
    if (*p != '%' || !p[1]) {
      out += *p;
      continue;
    }
    char piece[32];
    switch (*++p) {
    case 'D':
      snprintf(piece, sizeof piece, "%lld", static_cast<long long>(GetDays()));
      break;
    case 'H':
      snprintf(piece, sizeof piece, "%02ld", static_cast<long>(GetHours()));
      break;
    case 'M':
      snprintf(piece, sizeof piece, "%02ld", static_cast<long>(GetMinutes()));
      break;
    case 'S':
      snprintf(piece, sizeof piece, "%02ld", static_cast<long>(GetSeconds()));
      break;
    case '%':
      snprintf(piece, sizeof piece, "%%");
      break;
    default:
      // An unknown code keeps its percent sign: "%x" stays "%x".
      snprintf(piece, sizeof piece, "%%%c", *p);
      break;
    }
    out += piece;
  }
  return out;
}
