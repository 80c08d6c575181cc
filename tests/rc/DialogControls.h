// The controls of an extended dialog template as the compiler wrote it: (id, style) of each.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace testutil {

inline std::vector<std::pair<uint32_t, uint32_t>> control_styles(const std::vector<uint8_t>& d)
{
  auto r16 = [&](size_t at) { return uint16_t(d.at(at) | d.at(at + 1) << 8); };
  auto r32 = [&](size_t at) { return r16(at) | uint32_t(r16(at + 2)) << 16; };
  auto skip_name = [&](size_t& at) {
    if (r16(at) == 0xFFFF) {
      at += 4;
      return;
    }
    while (r16(at))
      at += 2;
    at += 2;
  };
  std::vector<std::pair<uint32_t, uint32_t>> out;
  if (d.size() < 26)
    return out;
  size_t at = 26;
  for (int i = 0; i < 3; ++i)  // menu, class, caption
    skip_name(at);
  if (r32(12) & 0x40) {  // DS_SETFONT: size, weight, italic, character set, face
    at += 6;
    skip_name(at);
  }
  for (uint16_t n = r16(16); n; --n) {
    at = (at + 3) & ~size_t(3);
    out.emplace_back(r32(at + 20), r32(at + 8));
    at += 24;
    skip_name(at);  // class
    skip_name(at);  // title
    at += 2 + r16(at);
  }
  return out;
}

}  // namespace testutil
