/*
 * Works out which charset a web page uses and converts the page to UTF-8, with helpers for UTF-32
 * and GBK text. A caller passes the name from detect_charset to page_to_utf8, which decodes UTF-8
 * itself and leaves other charsets to iconv. Damaged input does not stop a conversion: next_utf8,
 * the decoder shared by the page and UTF-32 paths, puts U+FFFD in place of what it cannot read.
 */
#include "Charset.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>

#include "plat/text.h"

namespace plat::browser {

namespace {

// The cast keeps tolower defined for bytes above 0x7F, which may be negative as plain char.
std::string lower(std::string_view s)
{
  std::string out(s);
  for (char& c : out)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The charset token after "charset=" in `text` (quotes and blanks skipped), or empty.
std::string charset_param(std::string_view text)
{
  std::string low = lower(text);
  size_t at = low.find("charset");
  while (at != std::string::npos) {
    size_t i = at + 7;
    while (i < low.size() && (low[i] == ' ' || low[i] == '\t'))
      ++i;
    if (i < low.size() && low[i] == '=') {
      ++i;
      while (i < low.size() && (low[i] == ' ' || low[i] == '"' || low[i] == '\''))
        ++i;
      size_t start = i;
      while (i < low.size() && (std::isalnum(static_cast<unsigned char>(low[i])) || low[i] == '-' || low[i] == '_' ||
                                low[i] == ':' || low[i] == '.'))
        ++i;
      // When no value follows the equals sign, the search goes on to the next "charset" in the
      // text.
      if (i > start)
        return low.substr(start, i - start);
    }
    at = low.find("charset", at + 7);
  }
  return {};
}

std::string meta_charset(std::string_view body)
{
  // The search is limited to the first 4096 bytes. A tag with no closing bracket in that piece is
  // read to its end.
  std::string head = lower(body.substr(0, 4096));
  size_t at = head.find("<meta");
  while (at != std::string::npos) {
    size_t end = head.find('>', at);
    if (end == std::string::npos)
      end = head.size();
    std::string cs = charset_param(std::string_view(head).substr(at, end - at));
    if (!cs.empty())
      return cs;
    at = head.find("<meta", end);
  }
  return {};
}

// The name iconv knows for a declared charset; GB2312 and GBK pages are read as GB18030, their
// superset, as browsers do.
std::string iconv_name(const std::string& cs)
{
  if (cs == "gb2312" || cs == "gbk" || cs == "x-gbk" || cs == "cp936" || cs == "gb_2312-80" || cs == "euc-cn" ||
      cs == "csgb2312" || cs == "gb18030" || cs == "windows-936")
    return "GB18030";
  return cs;
}

// An undeclared charset counts as UTF-8. The names must be in lower case, as charset_param returns
// them.
bool is_utf8(const std::string& cs) { return cs.empty() || cs == "utf-8" || cs == "utf8" || cs == "unicode-1-1-utf-8"; }

// Each trailing byte carries 6 bits: U+4E2D becomes E4 B8 AD. The value must not exceed 0x10FFFF,
// which next_utf8 ensures.
void append_utf8(std::string& out, char32_t cp)
{
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// One UTF-8 character at s[i]; advances i. Bad sequences give U+FFFD and advance one byte.
char32_t next_utf8(std::string_view s, size_t& i)
{
  unsigned char c = static_cast<unsigned char>(s[i]);
  // The top bits of the lead byte give the number of trailing bytes; -1 marks a stray trailing
  // byte or an impossible lead.
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  // Also catches a sequence cut off by the end of the text. The added 1 lets a one-byte character
  // in the last position through.
  if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
    ++i;
    return extra == 0 ? c : 0xFFFD;
  }
  char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) {
      // Moving on by one byte keeps what follows: E4 41 42 gives U+FFFD, then A and B.
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (t & 0x3F);
  }
  static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms, such as C0 80 for zero, as well as surrogates and values beyond
  // Unicode.
  if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += extra + 1;
  return cp;
}

std::string clean_utf8(std::string_view s)
{
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();)
    append_utf8(out, next_utf8(s, i));
  return out;
}

}  // namespace

std::string detect_charset(std::string_view body, std::string_view content_type)
{
  // A byte order mark outranks the content type, which in turn outranks a meta tag.
  if (body.substr(0, 3) == "\xEF\xBB\xBF")
    return "utf-8";
  if (body.substr(0, 2) == "\xFF\xFE")
    return "utf-16le";
  if (body.substr(0, 2) == "\xFE\xFF")
    return "utf-16be";
  std::string cs = charset_param(content_type);
  if (cs.empty())
    cs = meta_charset(body);
  return cs.empty() ? "utf-8" : cs;
}

std::string page_to_utf8(std::string_view body, const std::string& charset)
{
  // The mark would otherwise stay in the text as U+FEFF.
  if (body.substr(0, 3) == "\xEF\xBB\xBF")
    body.remove_prefix(3);
  else if (body.substr(0, 2) == "\xFF\xFE" || body.substr(0, 2) == "\xFE\xFF")
    body.remove_prefix(2);
  if (is_utf8(charset))
    return clean_utf8(body);
  iconv_t cd = iconv_open("UTF-8", iconv_name(charset).c_str());
  // A charset unknown to iconv is read as UTF-8, so plain ASCII survives and bytes that do not fit
  // become U+FFFD.
  if (cd == (iconv_t)-1)
    return clean_utf8(body);
  std::string out;
  out.reserve(body.size() * 3 / 2 + 16);
  char* in = const_cast<char*>(body.data());
  size_t in_left = body.size();
  char buffer[4096];
  while (in_left > 0) {
    char* dst = buffer;
    size_t dst_left = sizeof buffer;
    size_t r = iconv(cd, &in, &in_left, &dst, &dst_left);
    // iconv may have converted part of the input before it stopped, so its output is kept on
    // errors too.
    out.append(buffer, size_t(dst - buffer));
    if (r == (size_t)-1) {
      if (errno == E2BIG)
        continue;
      // A byte that does not belong (EILSEQ) or a character cut off at the end (EINVAL).
      append_utf8(out, 0xFFFD);
      // Skipping the offending byte makes in_left shrink, so the loop ends on damaged input as
      // well.
      ++in;
      --in_left;
    }
  }
  iconv_close(cd);
  return clean_utf8(out);
}

std::u32string utf8_to_utf32(std::string_view utf8)
{
  std::u32string out;
  // Each code point uses up at least one byte, so the byte count is an upper bound.
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();)
    out += next_utf8(utf8, i);
  return out;
}

std::string utf8_to_gbk_lossy(std::string_view utf8) { return plat::utf32_to_gbk(utf8_to_utf32(utf8)); }

std::string gbk_to_utf8_lenient(std::string_view gbk)
{
  std::string out;
  if (plat::gbk_to_utf8(gbk, out))
    return out;
  // Text that does not convert comes back byte for byte, so the result need not be UTF-8.
  return std::string(gbk);
}

}  // namespace plat::browser
