// Text conversion at the platform's edges: program text is GBK (code page 936), the host speaks
// UTF-8 (file names, window titles, the system browser) and glyphs are UTF-32.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// Both answer false (and leave out empty) when the input is not valid in its encoding or holds
// a character the other side cannot express.
bool gbk_to_utf8(std::string_view gbk, std::string& out);
bool utf8_to_gbk(std::string_view utf8, std::string& out);
// Invalid bytes become U+FFFD; never fails.
std::u32string gbk_to_utf32(std::string_view gbk);
// Characters without a GBK form become '?'.
std::string utf32_to_gbk(std::u32string_view text);

inline bool is_gbk_lead_byte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

}  // namespace plat
