/*
 * Converts text between UTF-8, GBK and UTF-16 with iconv. The public functions each fix a pair of
 * encodings and share one helper, which is all or nothing: a failed conversion leaves no partial
 * text. UTF-16 goes to and from iconv as low byte first, so the result does not depend on the
 * machine's byte order.
 */
#include "Text.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace rc {

namespace {

bool convert(const char* to, const char* from, const char* in, size_t in_size, std::string& out)
{
  out.clear();
  iconv_t cd = iconv_open(to, from);
  if (cd == iconv_t(-1))
    return false;
  char* src = const_cast<char*>(in);
  size_t left = in_size;
  char buffer[4096];
  bool ok = true;
  while (left > 0) {
    char* dst = buffer;
    size_t room = sizeof buffer;
    size_t result = iconv(cd, &src, &left, &dst, &room);
    out.append(buffer, size_t(dst - buffer));
    // E2BIG only means that the buffer filled up: src and left have advanced, so the next turn
    // goes on from there.
    if (result == size_t(-1) && errno != E2BIG) {
      ok = false;
      break;
    }
  }
  iconv_close(cd);
  if (!ok)
    out.clear();
  return ok;
}

std::u16string from_le_bytes(const std::string& bytes)
{
  std::u16string text;
  // The bytes 2D 4E give 0x2D | 0x4E << 8 = 0x4E2D.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    text.push_back(char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
  return text;
}

}  // namespace

bool utf8_to_gbk(std::string_view utf8, std::string& out)
{
  return convert("GBK", "UTF-8", utf8.data(), utf8.size(), out);
}

bool gbk_to_utf16(std::string_view gbk, std::u16string& out)
{
  std::string bytes;
  if (!convert("UTF-16LE", "GBK", gbk.data(), gbk.size(), bytes))
    return false;
  out = from_le_bytes(bytes);
  return true;
}

bool utf8_to_utf16(std::string_view utf8, std::u16string& out)
{
  std::string bytes;
  if (!convert("UTF-16LE", "UTF-8", utf8.data(), utf8.size(), bytes))
    return false;
  out = from_le_bytes(bytes);
  return true;
}

bool utf16_to_gbk(std::u16string_view text, std::string& out)
{
  std::string bytes;
  for (char16_t c : text) {
    bytes.push_back(char(c & 0xFF));
    bytes.push_back(char(c >> 8));
  }
  return convert("GBK", "UTF-16LE", bytes.data(), bytes.size(), out);
}

}  // namespace rc
