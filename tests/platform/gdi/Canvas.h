// A 32-bit memory DC over a bitmap, for pixel tests.
#pragma once

#include <string>

#include "plat/gdi_surface.h"

namespace testutil {

struct Canvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  int width, height;

  Canvas(int w, int h, COLORREF fill = RGB(255, 255, 255)) : width(w), height(h)
  {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateCompatibleBitmap(nullptr, w, h);
    old = SelectObject(dc, bitmap);
    clear(fill);
  }
  ~Canvas()
  {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  void clear(COLORREF c)
  {
    HBRUSH b = CreateSolidBrush(c);
    RECT r{0, 0, width, height};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  // The bitmap's pixel, whatever the DC's clip (GetPixel answers CLR_INVALID outside it).
  COLORREF at(int x, int y) const
  {
    plat::BitmapPixels px;
    plat::bitmap_pixels(bitmap, &px);
    uint32_t w = reinterpret_cast<const uint32_t*>(px.bits + y * px.pitch)[x];
    return RGB((w >> 16) & 0xFF, (w >> 8) & 0xFF, w & 0xFF);
  }
  // Pixels that differ from `background` inside the rectangle.
  int count_not(COLORREF background, RECT r) const
  {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (at(x, y) != background)
          ++n;
    return n;
  }
  int count_not(COLORREF background) const { return count_not(background, RECT{0, 0, width, height}); }
  // Bounding box of the pixels that differ from `background` (empty when none).
  RECT ink_box(COLORREF background) const
  {
    RECT b{width, height, 0, 0};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (at(x, y) != background) {
          if (x < b.left)
            b.left = x;
          if (y < b.top)
            b.top = y;
          if (x + 1 > b.right)
            b.right = x + 1;
          if (y + 1 > b.bottom)
            b.bottom = y + 1;
        }
    if (b.right <= b.left)
      b = RECT{0, 0, 0, 0};
    return b;
  }
  // A string of all pixels, to compare two drawings.
  std::string snapshot() const
  {
    std::string s;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        COLORREF c = at(x, y);
        s.append(reinterpret_cast<const char*>(&c), 3);
      }
    return s;
  }
};

}  // namespace testutil
