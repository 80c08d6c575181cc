/*
 * Appends formatted lines to the file an environment variable names, and does nothing when it is
 * unset or empty.
 */
#include "SoundRecord.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace plat::sound {

void record(const char* format, ...)
{
  const char* path = std::getenv("VRAK_SOUND_RECORD");
  if (!path || !*path)
    return;
  // Longer text is cut to 1023 characters.
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  // Keeps lines from different threads from mixing.
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", line);
    std::fclose(f);
  }
}

}  // namespace plat::sound
