// Double-byte text helpers of the class library: GBK lead bytes are 0x81..0xFE.
#pragma once

namespace plat {

inline bool is_gbk_lead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Length of the character at p: 2 for a lead byte followed by a non-zero byte, else 1 (0 at the
// terminator).
inline int gbk_char_length(const char* p)
{
  if (!*p)
    return 0;
  return is_gbk_lead(static_cast<unsigned char>(*p)) && p[1] ? 2 : 1;
}

// The largest offset <= n in the first length bytes of text that falls on a character start.
inline int gbk_floor_boundary(const char* text, int length, int n)
{
  int i = 0;
  while (i < length) {
    int step = (is_gbk_lead(static_cast<unsigned char>(text[i])) && i + 1 < length) ? 2 : 1;
    if (i + step > n)
      break;
    i += step;
  }
  return i < n ? i : n;
}

}  // namespace plat
