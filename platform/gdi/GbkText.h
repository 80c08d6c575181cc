// GBK (code page 936) text at the drawing edge: program text is GBK bytes, glyphs want code
// points. Lead bytes are 0x81..0xFE; a lead byte without a valid trail byte stands alone.
#pragma once

#include <vector>

#include "win/base.h"

namespace plat::gdi {

struct TextChar {
  char32_t cp;
  bool wide;  // a double-byte (or East Asian wide) character: a line may break before and after it
};

inline bool is_gbk_lead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
void decode_gbk(const char* s, int n, std::vector<TextChar>& out);
// WCHAR text: one code point per unit, UTF-16 surrogate pairs joined.
void decode_wide(const WCHAR* s, int n, std::vector<TextChar>& out);

}  // namespace plat::gdi
