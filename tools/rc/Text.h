// Text conversions of the resource compiler. Scripts are UTF-8; the program's text is GBK, and
// the binary resource formats hold UTF-16LE, so a narrow literal goes UTF-8 -> GBK -> UTF-16
// (which refuses characters that GBK cannot hold, as the program could not show them either).
#pragma once

#include <string>
#include <string_view>

namespace rc {

// Both answer false when the input is not valid in its encoding or holds a character that the
// other side cannot express.
bool utf8_to_gbk(std::string_view utf8, std::string& out);
bool gbk_to_utf16(std::string_view gbk, std::u16string& out);
bool utf8_to_utf16(std::string_view utf8, std::u16string& out);
bool utf16_to_gbk(std::u16string_view text, std::string& out);

}  // namespace rc
