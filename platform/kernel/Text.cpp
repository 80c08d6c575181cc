// GBK, UTF-8 and UTF-32 conversions through iconv. Each thread keeps its own descriptors.
#include "plat/text.h"

#include <cerrno>
#include <iconv.h>

namespace plat {

namespace {

// Set when the thread's converters went with its thread_local objects; trivially destructible,
// so it can be read to the thread's very end.
thread_local bool t_converters_gone = false;

class Converter {
public:
  Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~Converter()
  {
    if (m_cd != iconv_t(-1))
      iconv_close(m_cd);
    m_cd = iconv_t(-1);
    t_converters_gone = true;
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts as much as it can; answers the number of input bytes consumed. Stops at an
  // invalid or unconvertible sequence (or a sequence cut at the end).
  size_t run(const char* in, size_t in_size, std::string& out)
  {
    if (m_cd == iconv_t(-1))
      return 0;
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    char* source = const_cast<char*>(in);
    size_t left = in_size;
    char buffer[1024];
    while (left > 0) {
      char* target = buffer;
      size_t room = sizeof buffer;
      size_t r = iconv(m_cd, &source, &left, &target, &room);
      out.append(buffer, size_t(target - buffer));
      if (r == size_t(-1) && errno != E2BIG)
        break;
    }
    return in_size - left;
  }

private:
  iconv_t m_cd;
};

enum Direction { kGbkToUtf8, kUtf8ToGbk, kGbkToUtf32, kUtf32ToGbk };
const char* const kCodes[][2] = {{"UTF-8", "GBK"}, {"GBK", "UTF-8"}, {"UTF-32LE", "GBK"}, {"GBK", "UTF-32LE"}};

// Through the thread's own converter; text converted after it went (by the destructors of
// other thread_local or static objects, as at the program's exit) through one of its own.
template <Direction D>
size_t convert(const char* in, size_t in_size, std::string& out)
{
  if (!t_converters_gone) {
    thread_local Converter cached(kCodes[D][0], kCodes[D][1]);
    return cached.run(in, in_size, out);
  }
  Converter once(kCodes[D][0], kCodes[D][1]);
  return once.run(in, in_size, out);
}

bool all_ascii(std::string_view text)
{
  for (unsigned char c : text) {
    if (c >= 0x80)
      return false;
  }
  return true;
}

}  // namespace

bool gbk_to_utf8(std::string_view gbk, std::string& out)
{
  out.clear();
  if (all_ascii(gbk)) {
    out.assign(gbk);
    return true;
  }
  if (convert<kGbkToUtf8>(gbk.data(), gbk.size(), out) == gbk.size())
    return true;
  out.clear();
  return false;
}

bool utf8_to_gbk(std::string_view utf8, std::string& out)
{
  out.clear();
  if (all_ascii(utf8)) {
    out.assign(utf8);
    return true;
  }
  if (convert<kUtf8ToGbk>(utf8.data(), utf8.size(), out) == utf8.size())
    return true;
  out.clear();
  return false;
}

std::u32string gbk_to_utf32(std::string_view gbk)
{
  std::u32string result;
  result.reserve(gbk.size());
  size_t i = 0;
  std::string bytes;
  while (i < gbk.size()) {
    unsigned char c = static_cast<unsigned char>(gbk[i]);
    if (c < 0x80) {
      result.push_back(char32_t(c));
      ++i;
      continue;
    }
    // A run of non-ASCII bytes goes through iconv; a bad sequence becomes U+FFFD.
    size_t end = i;
    while (end < gbk.size() && static_cast<unsigned char>(gbk[end]) >= 0x80)
      end += is_gbk_lead_byte(static_cast<unsigned char>(gbk[end])) && end + 1 < gbk.size() ? 2 : 1;
    if (end > gbk.size())
      end = gbk.size();
    // Trail bytes may be ASCII (0x40..0x7E): take a lead byte's partner along.
    while (i < end) {
      bytes.clear();
      size_t used = convert<kGbkToUtf32>(gbk.data() + i, end - i, bytes);
      for (size_t k = 0; k + 4 <= bytes.size(); k += 4) {
        char32_t ch = char32_t(static_cast<unsigned char>(bytes[k])) |
                      char32_t(static_cast<unsigned char>(bytes[k + 1])) << 8 |
                      char32_t(static_cast<unsigned char>(bytes[k + 2])) << 16 |
                      char32_t(static_cast<unsigned char>(bytes[k + 3])) << 24;
        result.push_back(ch);
      }
      i += used;
      if (i < end) {
        result.push_back(U'\uFFFD');
        i += is_gbk_lead_byte(static_cast<unsigned char>(gbk[i])) && i + 1 < end ? 2 : 1;
      }
    }
  }
  return result;
}

std::string utf32_to_gbk(std::u32string_view text)
{
  std::string result;
  std::string bytes;
  for (char32_t ch : text) {
    if (ch < 0x80) {
      result.push_back(char(ch));
      continue;
    }
    char in[4] = {char(ch & 0xFF), char((ch >> 8) & 0xFF), char((ch >> 16) & 0xFF), char((ch >> 24) & 0xFF)};
    bytes.clear();
    if (convert<kUtf32ToGbk>(in, 4, bytes) == 4)
      result += bytes;
    else
      result.push_back('?');
  }
  return result;
}

}  // namespace plat
