// Calendar time of the class library: CTime holds seconds since 1970 (UTC) and answers its
// parts in local time; CTimeSpan is a signed number of seconds. GetCurrentTime reads the
// kernel's clock, so tests that replace that clock move CTime as well.
#pragma once

#include <ctime>

#include "afx/CString.h"
#include "win/base.h"

#ifdef GetCurrentTime
#undef GetCurrentTime
#endif

// Both classes wrap a single count of seconds, and their arithmetic and comparisons work on that
// count alone; calendar and time zone matter only where a CTime is built from parts or taken
// apart. Two times subtract to a span, and a span shifts a time or combines with another span. The
// parts of a span are not stored but worked out on each call, as the total in one unit less the
// next larger total converted to that unit.
class CTimeSpan {
public:
  CTimeSpan() = default;
  CTimeSpan(time_t span) : m_timeSpan(span) {}
  // The cast comes before the first multiplication so that the sum is done in time_t and not in
  // LONG. 1 day, 2 hours, 3 minutes and 4 seconds give 93784. Parts may exceed their usual range:
  // 90 minutes count as an hour and a half.
  CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
      : m_timeSpan(((time_t(lDays) * 24 + nHours) * 60 + nMins) * 60 + nSecs)
  {
  }

  // Division truncates toward zero, so a negative span has negative parts: -90000 seconds is -1
  // day and -1 hour.
  LONGLONG GetDays() const { return m_timeSpan / (24 * 3600); }
  LONGLONG GetTotalHours() const { return m_timeSpan / 3600; }
  // For 93784 seconds, 26 total hours less 1 * 24 leaves 2.
  LONG GetHours() const { return LONG(GetTotalHours() - GetDays() * 24); }
  LONGLONG GetTotalMinutes() const { return m_timeSpan / 60; }
  LONG GetMinutes() const { return LONG(GetTotalMinutes() - GetTotalHours() * 60); }
  LONGLONG GetTotalSeconds() const { return m_timeSpan; }
  // For 93784 seconds, 1563 total minutes make 93780, which leaves 4.
  LONG GetSeconds() const { return LONG(GetTotalSeconds() - GetTotalMinutes() * 60); }
  time_t GetTimeSpan() const { return m_timeSpan; }

  // %D days, %H hours, %M minutes, %S seconds, %% a percent sign.
  CString Format(LPCTSTR pFormat) const;

  CTimeSpan operator+(CTimeSpan span) const { return CTimeSpan(m_timeSpan + span.m_timeSpan); }
  CTimeSpan operator-(CTimeSpan span) const { return CTimeSpan(m_timeSpan - span.m_timeSpan); }
  CTimeSpan& operator+=(CTimeSpan span)
  {
    m_timeSpan += span.m_timeSpan;
    return *this;
  }
  CTimeSpan& operator-=(CTimeSpan span)
  {
    m_timeSpan -= span.m_timeSpan;
    return *this;
  }
  bool operator==(CTimeSpan span) const { return m_timeSpan == span.m_timeSpan; }
  bool operator!=(CTimeSpan span) const { return m_timeSpan != span.m_timeSpan; }
  bool operator<(CTimeSpan span) const { return m_timeSpan < span.m_timeSpan; }
  bool operator>(CTimeSpan span) const { return m_timeSpan > span.m_timeSpan; }
  bool operator<=(CTimeSpan span) const { return m_timeSpan <= span.m_timeSpan; }
  bool operator>=(CTimeSpan span) const { return m_timeSpan >= span.m_timeSpan; }

private:
  time_t m_timeSpan = 0;
};

class CTime {
public:
  // The macro of the same name is undefined above; otherwise the preprocessor would rewrite this
  // declaration and its callers.
  static CTime GetCurrentTime();

  // A default time is 0, the start of 1970 in UTC; there is no separate mark for "not set".
  CTime() = default;
  CTime(time_t time) : m_time(time) {}
  // Local date and time; nDST -1 lets the system decide.
  CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
  CTime(const SYSTEMTIME& st, int nDST = -1);
  CTime(const FILETIME& ft, int nDST = -1);

  time_t GetTime() const { return m_time; }
  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 = Sunday
  struct tm* GetLocalTm(struct tm* ptm) const;
  struct tm* GetGmtTm(struct tm* ptm) const;
  BOOL GetAsSystemTime(SYSTEMTIME& st) const;

  // strftime's conversions, in local time (FormatGmt: in UTC).
  CString Format(LPCTSTR pFormat) const;
  CString FormatGmt(LPCTSTR pFormat) const;

  CTimeSpan operator-(CTime time) const { return CTimeSpan(m_time - time.m_time); }
  CTime operator-(CTimeSpan span) const { return CTime(m_time - span.GetTimeSpan()); }
  // Adds elapsed seconds, not calendar days: a span of one day is 86400 seconds, so the local hour
  // can shift when daylight saving changes in between.
  CTime operator+(CTimeSpan span) const { return CTime(m_time + span.GetTimeSpan()); }
  CTime& operator+=(CTimeSpan span)
  {
    m_time += span.GetTimeSpan();
    return *this;
  }
  CTime& operator-=(CTimeSpan span)
  {
    m_time -= span.GetTimeSpan();
    return *this;
  }
  bool operator==(CTime time) const { return m_time == time.m_time; }
  bool operator!=(CTime time) const { return m_time != time.m_time; }
  bool operator<(CTime time) const { return m_time < time.m_time; }
  bool operator>(CTime time) const { return m_time > time.m_time; }
  bool operator<=(CTime time) const { return m_time <= time.m_time; }
  bool operator>=(CTime time) const { return m_time >= time.m_time; }

private:
  time_t m_time = 0;
};
