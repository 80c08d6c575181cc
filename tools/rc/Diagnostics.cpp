/*
 * Both functions format a printf-style message into one line on stderr and end the process, so
 * callers can rely on nothing after a failed check being run.
 */
#include "Diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace rc {

void fail(const Location& where, const char* format, ...)
{
  std::fprintf(stderr, "%s:%d: error: ", where.file.c_str(), where.line);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::exit(1);
}

void fail_without_location(const char* format, ...)
{
  std::fputs("vrak-rc: error: ", stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::exit(1);
}

}  // namespace rc
