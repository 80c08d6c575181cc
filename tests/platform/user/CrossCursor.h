// A cursor resource of the program's own for tests: 16 x 16 pixels, a red cross on transparent
// pixels, hot spot (3, 5), stored as the resource compiler stores cursors (an RT_CURSOR image with
// its hot spot before the DIB, and an RT_GROUP_CURSOR directory naming it).
#pragma once

#include <vector>

#include "plat/resources.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace testutil {

inline void register_cross_cursor(WORD image_id, WORD group_id)
{
  static std::vector<BYTE> image, group;
  image.clear();
  group.clear();
  auto put16 = [](std::vector<BYTE>& b, uint16_t v) {
    b.push_back(BYTE(v));
    b.push_back(BYTE(v >> 8));
  };
  auto put32 = [&](std::vector<BYTE>& b, uint32_t v) {
    put16(b, uint16_t(v));
    put16(b, uint16_t(v >> 16));
  };
  put16(image, 3);
  put16(image, 5);
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = 16;
  h.biHeight = 32;  // the colour rows and the mask rows
  h.biPlanes = 1;
  h.biBitCount = 32;
  const BYTE* raw = reinterpret_cast<const BYTE*>(&h);
  image.insert(image.end(), raw, raw + sizeof h);
  for (int y = 15; y >= 0; --y)  // bottom row first
    for (int x = 0; x < 16; ++x)
      put32(image, (x == 7 || y == 7) ? 0xFFFF0000u : 0u);
  for (int y = 15; y >= 0; --y) {
    uint16_t mask = 0;
    for (int x = 0; x < 16; ++x)
      if (!(x == 7 || y == 7))
        mask |= uint16_t(0x8000 >> x);
    image.push_back(BYTE(mask >> 8));
    image.push_back(BYTE(mask));
    image.push_back(0);
    image.push_back(0);
  }
  put16(group, 0);
  put16(group, 2);  // cursors
  put16(group, 1);
  put16(group, 16);
  put16(group, 32);
  put16(group, 1);
  put16(group, 32);
  put32(group, uint32_t(image.size()));
  put16(group, image_id);
  plat::register_resource(MAKEINTRESOURCE(1), MAKEINTRESOURCE(image_id), image.data(), image.size());
  plat::register_resource(MAKEINTRESOURCE(12), MAKEINTRESOURCE(group_id), group.data(), group.size());
}

}  // namespace testutil
