// Page text at the engine's edges: pages arrive in the charset they declare, litehtml reads
// UTF-8, glyphs want code points and the program reads GBK.
#pragma once

#include <string>
#include <string_view>

namespace plat::browser {

// The charset a page declares: a byte-order mark, then the Content-Type header's parameter,
// then a <meta> in its first 4 KiB; "utf-8" when none. Names come back lower case.
std::string detect_charset(std::string_view body, std::string_view content_type);
// The page as UTF-8 (a byte-order mark dropped). Bytes that are not valid in the charset
// become U+FFFD; an unknown charset is read as UTF-8.
std::string page_to_utf8(std::string_view body, const std::string& charset);

std::u32string utf8_to_utf32(std::string_view utf8);   // invalid sequences become U+FFFD
std::string utf8_to_gbk_lossy(std::string_view utf8);  // characters without a GBK form become '?'
// GBK program text (URLs, headers) as UTF-8; text that is not valid GBK is taken as it is.
std::string gbk_to_utf8_lenient(std::string_view gbk);

}  // namespace plat::browser
