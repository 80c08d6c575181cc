/*
 * Reduces a window's region and colour key to a list of rectangles and hands such a list to the
 * X11 shape extension. The two functions share no state: what window_shape returns is in the form
 * set_window_shape takes. An empty list there means a window with no visible area, while a null
 * pointer removes the shape.
 */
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
  // With a region every pixel starts outside and its rectangles, clipped to the window, switch
  // pixels on; without one all start inside.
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
  // Runs of each row, left to right; a run with the same columns as one of the row above
  // extends that rectangle down (both rows' runs are in column order, so one pass finds it).
  std::vector<RECT> rects;
  // Indices into rects, not pointers, because push_back can move the elements.
  std::vector<size_t> previous_row, this_row;
  for (int y = 0; y < height; ++y) {
    this_row.clear();
    size_t above = 0;
    const uint8_t* row = inside.data() + size_t(y) * size_t(width);
    for (int x = 0; x < width;) {
      if (!row[x]) {
        ++x;
        continue;
      }
      int start = x;
      while (x < width && row[x])
        ++x;
      // Example: above runs [2,5) and [8,10), the runs [2,5) and [7,10) extend the first rectangle
      // and start a new one.
      while (above < previous_row.size() && rects[previous_row[above]].left < start)
        ++above;
      if (above < previous_row.size() && rects[previous_row[above]].left == start &&
          rects[previous_row[above]].right == x) {
        rects[previous_row[above]].bottom = y + 1;
        this_row.push_back(previous_row[above]);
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
  // SDL reads this version to know the struct layout, so it must be set before the query.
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
  // Xlib buffers requests; without the flush the new shape could wait for later traffic.
  XFlush(display);
  return true;
}

}  // namespace plat::display
