// The Windows runtime's string and number extras.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Internal.h"
#include "plat/text.h"
#include "win/crt.h"

using namespace plat;
using namespace plat::kernel;

namespace {

// Copies at most room - 1 bytes and terminates them. A null out is skipped because the parts of
// _splitpath are optional; room must be at least 1, or the unsigned subtraction wraps.
void put(char* out, size_t room, const char* from, size_t length)
{
  if (!out)
    return;
  size_t n = length < room - 1 ? length : room - 1;
  memcpy(out, from, n);
  out[n] = '\0';
}

// Collects the digits lowest first and copies them out backwards. The do loop runs once even for
// 0, which gives "0". The longest result is 64 binary digits, so the caller's buffer may need 65
// bytes with the terminator.
char* format_unsigned(uint64_t value, bool negative, char* buffer, int radix)
{
  if (!buffer)
    return buffer;
  if (radix < 2 || radix > 36) {
    buffer[0] = '\0';
    return buffer;
  }
  char digits[72];
  int n = 0;
  do {
    int d = int(value % unsigned(radix));
    digits[n++] = char(d < 10 ? '0' + d : 'a' + d - 10);
    value /= unsigned(radix);
  } while (value);
  char* p = buffer;
  if (negative)
    *p++ = '-';
  while (n)
    *p++ = digits[--n];
  *p = '\0';
  return buffer;
}

// Radix 10 writes a sign; other radixes show the value's bits, as the runtime does.
char* format_signed(int64_t value, unsigned bits, char* buffer, int radix)
{
  // Subtracting as unsigned also gives the magnitude of the lowest int64_t, which has no positive
  // counterpart.
  if (radix == 10 && value < 0)
    return format_unsigned(uint64_t(0) - uint64_t(value), true, buffer, radix);
  // With 32 bits, -1 becomes 0xFFFFFFFF and prints as "ffffffff" in radix 16. Width 64 has its own
  // case because shifting by 64 is undefined.
  uint64_t mask = bits == 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
  return format_unsigned(uint64_t(value) & mask, false, buffer, radix);
}

}  // namespace

// Each part keeps its punctuation: "C:\d\a.b.txt" gives "C:", "\d\", "a.b" and ".txt". All outputs
// are emptied first, so a part that the path lacks comes back as an empty string.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext)
{
  if (drive)
    *drive = '\0';
  if (dir)
    *dir = '\0';
  if (fname)
    *fname = '\0';
  if (ext)
    *ext = '\0';
  if (!path)
    return;
  const char* p = path;
  if (p[0] && p[1] == ':') {
    put(drive, _MAX_DRIVE, p, 2);
    p += 2;
  }
  // The last separator and the last dot after it, stepping over GBK characters whole.
  const char* last_separator = nullptr;
  const char* last_dot = nullptr;
  for (const char* q = p; *q;) {
    // A GBK trail byte may equal the backslash, which would otherwise split the path inside a
    // character.
    if (is_gbk_lead_byte(static_cast<unsigned char>(*q)) && q[1]) {
      q += 2;
      continue;
    }
    if (*q == '\\' || *q == '/') {
      last_separator = q;
      // A dot before a separator belongs to a folder name, so "a.b\c" has no extension.
      last_dot = nullptr;
    } else if (*q == '.') {
      last_dot = q;
    }
    ++q;
  }
  const char* name = p;
  if (last_separator) {
    put(dir, _MAX_DIR, p, size_t(last_separator + 1 - p));
    name = last_separator + 1;
  }
  const char* end = name + strlen(name);
  if (last_dot) {
    put(fname, _MAX_FNAME, name, size_t(last_dot - name));
    put(ext, _MAX_EXT, last_dot, size_t(end - last_dot));
  } else {
    put(fname, _MAX_FNAME, name, size_t(end - name));
  }
}

// Adds the punctuation that the parts lack: "C", "\a", "b" and "txt" give "C:\a\b.txt". The result
// is built in full and then cut to _MAX_PATH - 1 bytes.
void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext)
{
  if (!path)
    return;
  std::string result;
  if (drive && *drive) {
    result += drive[0];
    result += ':';
  }
  if (dir && *dir) {
    result += dir;
    // The last character is a separator only when it is no GBK trail byte.
    size_t i = 0, last = 0;
    while (i < result.size()) {
      last = i;
      i += is_gbk_lead_byte(static_cast<unsigned char>(result[i])) && i + 1 < result.size() ? 2 : 1;
    }
    if (!(result[last] == '\\' || result[last] == '/'))
      result += '\\';
  }
  if (fname)
    result += fname;
  if (ext && *ext) {
    if (*ext != '.')
      result += '.';
    result += ext;
  }
  put(path, _MAX_PATH, result.data(), result.size());
}

int _stricmp(const char* a, const char* b)
{
  for (;; ++a, ++b) {
    // Bytes are compared as unsigned, so those above 0x7F sort after ASCII. Equal zero bytes end
    // the loop with 0.
    int x = static_cast<unsigned char>(ascii_lower(*a)), y = static_cast<unsigned char>(ascii_lower(*b));
    if (x != y || !x)
      return x - y;
  }
}

int _strnicmp(const char* a, const char* b, size_t n)
{
  for (size_t i = 0; i < n; ++i) {
    int x = static_cast<unsigned char>(ascii_lower(a[i])), y = static_cast<unsigned char>(ascii_lower(b[i]));
    if (x != y || !x)
      return x - y;
  }
  return 0;
}

int _mbscmp(const unsigned char* a, const unsigned char* b)
{
  int r = strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b));
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

char* _strlwr(char* s)
{
  for (char* p = s; p && *p; ++p) {
    // Trail bytes can fall in the range of the ASCII letters; changing one would turn the
    // character into another.
    if (is_gbk_lead_byte(static_cast<unsigned char>(*p)) && p[1]) {
      ++p;
      continue;
    }
    *p = ascii_lower(*p);
  }
  return s;
}

char* _strupr(char* s)
{
  for (char* p = s; p && *p; ++p) {
    if (is_gbk_lead_byte(static_cast<unsigned char>(*p)) && p[1]) {
      ++p;
      continue;
    }
    if (*p >= 'a' && *p <= 'z')
      *p = char(*p - ('a' - 'A'));
  }
  return s;
}

char* _strdup(const char* s) { return s ? strdup(s) : nullptr; }

char* _itoa(int value, char* buffer, int radix) { return format_signed(value, 32, buffer, radix); }

// A Windows long has 32 bits while the host's may have 64, so only the low 32 count.
char* _ltoa(long value, char* buffer, int radix) { return format_signed(int32_t(value), 32, buffer, radix); }

char* _ultoa(unsigned long value, char* buffer, int radix)
{
  return format_unsigned(uint32_t(value), false, buffer, radix);
}

char* _i64toa(int64_t value, char* buffer, int radix) { return format_signed(value, 64, buffer, radix); }

int64_t _atoi64(const char* s)
{
  if (!s)
    return 0;
  errno = 0;
  // Values out of range clamp to the nearest int64_t limit, and text without digits gives 0.
  long long v = strtoll(s, nullptr, 10);
  return int64_t(v);
}

int _vsnprintf(char* buffer, size_t count, const char* format, va_list args)
{
  if (!buffer || count == 0)
    return -1;
  int n = vsnprintf(buffer, count, format, args);
  // "abcd" with a count of 4 leaves no room for the terminator: the buffer becomes "abc" and the
  // result is -1 instead of the length.
  if (n < 0 || size_t(n) >= count) {
    buffer[count - 1] = '\0';
    return -1;
  }
  return n;
}

int _snprintf(char* buffer, size_t count, const char* format, ...)
{
  va_list args;
  va_start(args, format);
  int n = _vsnprintf(buffer, count, format, args);
  va_end(args);
  return n;
}
