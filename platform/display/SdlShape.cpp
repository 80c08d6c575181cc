#include "SdlShape.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <algorithm>

namespace plat::display {

std::vector<RECT> window_shape(int width, int height, const std::vector<RECT>* region, const uint8_t* frame,
                               const COLORREF* key)
{
  std::vector<uint8_t> inside(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), region ? 0 : 1);
  if (region)
    for (const RECT& r : *region)
      for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, height); ++y)
        for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, width); ++x)
          inside[size_t(y) * size_t(width) + size_t(x)] = 1;
  if (frame && key) {
    uint8_t red = GetRValue(*key), green = GetGValue(*key), blue = GetBValue(*key);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint8_t* p = frame + (size_t(y) * size_t(width) + size_t(x)) * 4;
        if (p[0] == blue && p[1] == green && p[2] == red)
          inside[size_t(y) * size_t(width) + size_t(x)] = 0;
      }
  }
  // Runs of each row; a run that continues the one above with the same columns extends it.
  std::vector<RECT> rects;
  std::vector<size_t> previous_row, this_row;
  for (int y = 0; y < height; ++y) {
    this_row.clear();
    for (int x = 0; x < width;) {
      if (!inside[size_t(y) * size_t(width) + size_t(x)]) {
        ++x;
        continue;
      }
      int start = x;
      while (x < width && inside[size_t(y) * size_t(width) + size_t(x)])
        ++x;
      auto above = std::find_if(previous_row.begin(), previous_row.end(), [&](size_t i) {
        return rects[i].left == start && rects[i].right == x && rects[i].bottom == y;
      });
      if (above != previous_row.end()) {
        rects[*above].bottom = y + 1;
        this_row.push_back(*above);
      } else {
        rects.push_back({start, y, x, y + 1});
        this_row.push_back(rects.size() - 1);
      }
    }
    previous_row.swap(this_row);
  }
  return rects;
}

bool set_window_shape(SDL_Window* window, const std::vector<RECT>* shape)
{
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return false;
  ::Display* display = info.info.x11.display;
  ::Window xwindow = info.info.x11.window;
  int event_base = 0, error_base = 0;
  if (!XShapeQueryExtension(display, &event_base, &error_base))
    return false;
  if (!shape) {
    XShapeCombineMask(display, xwindow, ShapeBounding, 0, 0, 0 /* None */, ShapeSet);
  } else {
    std::vector<XRectangle> rects;
    rects.reserve(shape->size());
    for (const RECT& r : *shape)
      rects.push_back(
          {short(r.left), short(r.top), (unsigned short)(r.right - r.left), (unsigned short)(r.bottom - r.top)});
    XShapeCombineRectangles(display, xwindow, ShapeBounding, 0, 0, rects.data(), int(rects.size()), ShapeSet, Unsorted);
  }
  XFlush(display);
  return true;
}

}  // namespace plat::display
