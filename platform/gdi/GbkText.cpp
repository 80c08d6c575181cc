/*
 * Turns GBK bytes or UTF-16 units into one TextChar per character, each with a code point and a
 * wide flag. GBK pairs are looked up in a table that the first decode_gbk call builds; wide text
 * needs no table and gets its flag from code point ranges. Both decoders clear the output first,
 * leave it empty for null input, and take a negative length as zero-terminated.
 */
#include "GbkText.h"

#include <iconv.h>

#include <cstring>
#include <memory>

namespace plat::gdi {

namespace {

// All two-byte GBK codes, converted once through iconv: index (lead - 0x81) * 192 + (trail - 0x40).
struct GbkTable {
  std::unique_ptr<char32_t[]> map{new char32_t[126 * 192]};
  GbkTable()
  {
    std::fill(map.get(), map.get() + 126 * 192, U'\0');
    iconv_t cd = iconv_open("UTF-32LE", "GBK");
    // Without a converter the map stays all zero, so each lead byte decodes to '?'.
    if (cd == (iconv_t)-1)
      return;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
      for (int trail = 0x40; trail <= 0xFE; ++trail) {
        if (trail == 0x7F)
          continue;
        char in[2] = {char(lead), char(trail)};
        unsigned char out[8];
        char* ip = in;
        char* op = reinterpret_cast<char*>(out);
        size_t il = 2, ol = sizeof out;
        // Four of the eight bytes left means exactly one UTF-32 unit was written.
        if (iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && ol == 4) {
          char32_t cp =
              char32_t(out[0]) | (char32_t(out[1]) << 8) | (char32_t(out[2]) << 16) | (char32_t(out[3]) << 24);
          map[size_t((lead - 0x81) * 192 + (trail - 0x40))] = cp;
        }
        // Resets the converter so a rejected pair can't affect the next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
      }
    }
    iconv_close(cd);
  }
};

const GbkTable& table()
{
  static const GbkTable t;
  return t;
}

bool is_wide_cp(char32_t c)
{
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

void decode_gbk(const char* s, int n, std::vector<TextChar>& out)
{
  out.clear();
  if (!s)
    return;
  if (n < 0)
    n = int(std::strlen(s));
  out.reserve(size_t(n));
  const auto& t = table();
  for (int i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.push_back(TextChar{c, false});
    } else if (c == 0x80) {
      out.push_back(TextChar{0x20AC, false});
    } else if (is_gbk_lead(c) && i + 1 < n) {
      unsigned char trail = static_cast<unsigned char>(s[i + 1]);
      // D6 D0 gives 85 * 192 + 144 = 16464, the slot of U+4E2D. Zero means no mapping.
      char32_t cp = trail >= 0x40 && trail <= 0xFE ? t.map[size_t((c - 0x81) * 192 + (trail - 0x40))] : 0;
      if (cp) {
        out.push_back(TextChar{cp, true});
        ++i;
      } else {
        // Only the lead byte is consumed; the next byte is decoded on its own.
        out.push_back(TextChar{U'?', false});
      }
    } else {
      out.push_back(TextChar{U'?', false});
    }
  }
}

void decode_wide(const WCHAR* s, int n, std::vector<TextChar>& out)
{
  out.clear();
  if (!s)
    return;
  if (n < 0) {
    n = 0;
    while (s[n])
      ++n;
  }
  for (int i = 0; i < n; ++i) {
    char32_t c = char32_t(s[i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && char32_t(s[i + 1]) >= 0xDC00 && char32_t(s[i + 1]) <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. An unpaired surrogate passes through
      // unchanged.
      c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
      ++i;
    }
    out.push_back(TextChar{c, is_wide_cp(c)});
  }
}

}  // namespace plat::gdi
