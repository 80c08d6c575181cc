#include "net/OskLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "net/OskUtil.h"
#include "win/kernel.h"

namespace {

constexpr int kFormatLimit = 3999;  // characters of one formatted entry
constexpr int kBufferSize = 4096;

// The log's state. The lock is made on first use and lives for the whole process, so that an
// entry written before OskLogInit or after OskLogClose (static objects, late threads) is safe.
struct LogState {
  CRITICAL_SECTION lock;
  char name[MAX_PATH] = "OSKLog";
  DWORD flags = 0x80008;
  char format[kBufferSize];
  char line[kBufferSize];
  LogState() { InitializeCriticalSection(&lock); }
};

LogState& state()
{
  static LogState s;
  return s;
}

class Locker {
public:
  explicit Locker(CRITICAL_SECTION& cs) : m_cs(cs) { EnterCriticalSection(&m_cs); }
  ~Locker() { LeaveCriticalSection(&m_cs); }
  Locker(const Locker&) = delete;
  Locker& operator=(const Locker&) = delete;

private:
  CRITICAL_SECTION& m_cs;
};

inline bool is_lead(char c)
{
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 0x81 && u <= 0xFE;
}

// The longest prefix of text (length bytes) of at most limit bytes that ends on a character
// boundary.
size_t boundary_within(const char* text, size_t length, size_t limit)
{
  if (length <= limit)
    return length;
  size_t i = 0;
  while (i < limit) {
    size_t step = (is_lead(text[i]) && i + 1 < length) ? 2 : 1;
    if (i + step > limit)
      break;
    i += step;
  }
  return i;
}

}  // namespace

void OskLogInit(const char* name, DWORD flags)
{
  LogState& s = state();
  Locker lock(s.lock);
  if (name) {
    size_t n = boundary_within(name, strlen(name), sizeof s.name - 1);
    memcpy(s.name, name, n);
    s.name[n] = 0;
  }
  if (flags)
    s.flags = flags;
}

void OskLogClose()
{
  // The lock stays (see LogState); there is nothing else to release.
  LogState& s = state();
  Locker lock(s.lock);
}

void OskLogWrite(const char* format, ...)
{
  if (!format)
    return;
  LogState& s = state();
  Locker lock(s.lock);
  va_list args;
  va_start(args, format);
  int n = vsnprintf(s.format, kFormatLimit + 1, format, args);
  va_end(args);
  if (n < 0)
    return;
  if (n > kFormatLimit) {
    // The text went on past the limit, so a lead byte just before it lost its trail byte: the
    // cut falls before that character.
    int i = 0;
    while (i < kFormatLimit) {
      int step = is_lead(s.format[i]) ? 2 : 1;
      if (i + step > kFormatLimit)
        break;
      i += step;
    }
    s.format[i] = 0;
  }
  OskLogWriteLine(s.format);
}

void OskLogWriteLine(const char* text)
{
  if (!text)
    text = "";
  LogState& s = state();
  Locker lock(s.lock);

  SYSTEMTIME now;
  GetLocalTime(&now);
  const bool crlf = (s.flags & OSK_LOG_CRLF) != 0;
  int stamp = snprintf(s.line, sizeof s.line, "%04d/%02d/%02d  %02d:%02d:%02d  ", now.wYear, now.wMonth, now.wDay,
                       now.wHour, now.wMinute, now.wSecond);
  if (stamp < 0 || stamp >= kBufferSize)
    return;
  // The text is cut so that the line break always fits.
  size_t room = size_t(kBufferSize) - 1 - size_t(stamp) - (crlf ? 2 : 0);
  size_t n = boundary_within(text, strlen(text), room);
  memcpy(s.line + stamp, text, n);
  size_t length = size_t(stamp) + n;
  if (crlf) {
    s.line[length++] = '\r';
    s.line[length++] = '\n';
  }
  s.line[length] = 0;

  if (!(s.flags & OSK_LOG_TO_FILE))
    return;
  char folder[MAX_PATH];
  GetExeFolder(folder);
  char path[MAX_PATH];
  int p = snprintf(path, sizeof path, "%s%s%04d%02d%02d.log", folder, s.name, now.wYear, now.wMonth, now.wDay);
  if (p < 0 || p >= int(sizeof path))
    return;  // the path would not fit: the entry is lost rather than written elsewhere
  HANDLE file = CreateFile(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE)
    return;
  SetFilePointer(file, 0, NULL, FILE_END);
  DWORD written = 0;
  WriteFile(file, s.line, DWORD(length), &written, NULL);
  CloseHandle(file);
}
