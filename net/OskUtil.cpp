/*
 * Helpers for splitting text and paths, converting bytes to and from hex, obtaining the host list
 * key and small powers of two. They keep no state between calls. The text scans step over
 * double-byte characters as a unit, because a trail byte can have the same value as '|' or a
 * backslash.
 */
#include "net/OskUtil.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Trail bytes can fall into this range too, so the answer only holds at a character boundary;
// scans must start at the beginning of the text.
inline bool is_lead(char c)
{
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 0x81 && u <= 0xFE;
}

// Copies at most size - 1 bytes of text and a terminator, cutting on a character boundary.
void copy_bounded(char* target, size_t size, const char* text)
{
  // size must be at least 1. A lead byte right before the terminator counts as one byte, so the
  // scan cannot step past the end.
  size_t n = 0;
  while (text[n]) {
    size_t step = (is_lead(text[n]) && text[n + 1]) ? 2 : 1;
    if (n + step > size - 1)
      break;
    n += step;
  }
  memcpy(target, text, n);
  target[n] = 0;
}

}  // namespace

// Splits in place: bars become terminators and the fields point into text, which must outlive
// them. "a|b|c" with count 2 gives "a" and "b", with rest at "c". With fewer fields than count,
// the remaining entries are not touched and rest stays null.
int SplitByBar(char* text, char** fields, int count, char** rest)
{
  if (rest)
    *rest = NULL;
  if (!text || !fields || count < 1)
    return 0;
  int taken = 0;
  char* p = text;
  for (;;) {
    fields[taken++] = p;
    while (*p && *p != '|')
      p += (is_lead(*p) && p[1]) ? 2 : 1;
    if (!*p)
      return taken;
    *p++ = 0;
    if (taken == count) {
      if (rest)
        *rest = p;
      return taken;
    }
  }
}

void CopyString(char* target, const char* source, int length)
{
  if (!target || !source)
    return;
  if (length == -1)
    strcpy(target, source);
  else if (length > 0)
    strncpy(target, source, size_t(length));
}

// Joins the chosen parts in path order. "C:\dir\a.b.txt" splits into "C:", "\dir\", "a.b" and
// ".txt". The path is cut to MAX_PATH - 1 bytes, so an output of MAX_PATH bytes suffices.
void SplitPathParts(const char* path, int flags, char* output)
{
  if (!output)
    return;
  output[0] = 0;
  if (!path)
    return;
  char buffer[MAX_PATH];
  copy_bounded(buffer, sizeof buffer, path);

  // Drive "X:", then the directory up to the last separator, then name and extension split at
  // the name's last '.'.
  const char* drive_end = buffer;
  if (buffer[0] && !is_lead(buffer[0]) && buffer[1] == ':')
    drive_end = buffer + 2;
  const char* name = drive_end;
  for (const char* p = drive_end; *p; p += (is_lead(*p) && p[1]) ? 2 : 1) {
    if (*p == '\\' || *p == '/')
      name = p + 1;
  }
  const char* end = name + strlen(name);
  // Starting at the end makes the extension empty when the name has no dot.
  const char* ext = end;
  for (const char* p = name; *p; p += (is_lead(*p) && p[1]) ? 2 : 1) {
    if (*p == '.')
      ext = p;
  }

  size_t out = 0;
  auto put = [&](const char* from, const char* to) {
    memcpy(output + out, from, size_t(to - from));
    out += size_t(to - from);
  };
  if (flags & SPP_DRIVE)
    put(buffer, drive_end);
  if (flags & SPP_DIR)
    put(drive_end, name);
  if (flags & SPP_NAME)
    put(name, ext);
  if (flags & SPP_EXT)
    put(ext, end);
  output[out] = 0;
}

void BytesToHex(const BYTE* bytes, int count, CString& string)
{
  if (!bytes || count <= 0)
    return;
  static const char kDigits[] = "0123456789abcdef";
  // The digits go after the text already in string.
  int start = string.GetLength();
  char* p = string.GetBufferSetLength(start + 2 * count) + start;
  for (int i = 0; i < count; ++i) {
    *p++ = kDigits[bytes[i] >> 4];
    *p++ = kDigits[bytes[i] & 15];
  }
  string.ReleaseBuffer(start + 2 * count);
}

BOOL HexToBytes(const char* text, BYTE* bytes, int count)
{
  if (!text || !bytes || count <= 0 || strlen(text) != size_t(2) * count)
    return FALSE;
  auto digit = [](char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
  };
  // All digits are checked before the first write, so a bad text leaves bytes unchanged.
  for (int i = 0; i < 2 * count; ++i)
    if (digit(text[i]) < 0)
      return FALSE;
  for (int i = 0; i < count; ++i)
    bytes[i] = BYTE(digit(text[2 * i]) << 4 | digit(text[2 * i + 1]));
  return TRUE;
}

BOOL GetHostListKey(BYTE key[16])
{
  const char* const kPieces[] = {"vrak", "-host", "-list", "-1"};
  int n = 0;
  // The pieces add up to exactly 16 bytes, filling the key.
  for (const char* piece : kPieces)
    for (const char* c = piece; *c && n < 16; ++c)
      key[n++] = BYTE(*c);
  const char* setting = getenv(VRAK_HOST_LIST_KEY_ENV);
  if (!setting || !*setting)
    return TRUE;
  // A setting must be 32 hex digits; otherwise the answer is FALSE and key still holds the
  // built-in bytes.
  return HexToBytes(setting, key, 16);
}

// Rounds down: 10 goes to 5, 2, 1 and gives 3. Values of 1 or less give 0.
int IntLog2(int n)
{
  int shifts = 0;
  while (n > 1) {
    n >>= 1;
    ++shifts;
  }
  return shifts;
}

int PowerOfTwo(int n)
{
  if (n <= 0)
    return 1;
  if (n >= 32)
    return 0;  // every bit shifted out
  // The unsigned shift keeps n = 31 defined; converted to int, that result is negative.
  return int(1u << n);
}
