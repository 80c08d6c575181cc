// Where a token came from, and the one way the compiler reports a fault: the message names the
// file and line ("res/vrak.rc:12: error: ...") and the tool exits with status 1, so the build
// stops. Nothing has been written at that point: the output files are written only at the end.
#pragma once

#include <string>

namespace rc {

struct Location {
  std::string file;
  int line = 0;
};

[[noreturn]] void fail(const Location& where, const char* format, ...) __attribute__((format(printf, 2, 3)));
[[noreturn]] void fail_without_location(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace rc
