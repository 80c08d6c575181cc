// Shapes of SDL windows: which pixels of a top-level window are part of it (a window region, a
// colour key, or both), and handing that shape to the window system. Internal to
// platform/display; called on the display thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "win/base.h"

struct SDL_Window;

namespace plat::display {

// The window's pixels as rows of rectangles (window coordinates): those inside `region` (when
// given) whose colour in `frame` (BGRA rows of `width` pixels, when given) is not `key`.
std::vector<RECT> window_shape(int width, int height, const std::vector<RECT>* region, const uint8_t* frame,
                               const COLORREF* key);

// Gives the window the shape (null: rectangular again). False where the window system has no
// shapes (only X11's shape extension is used), which leaves the window rectangular.
bool set_window_shape(SDL_Window* window, const std::vector<RECT>* shape);

}  // namespace plat::display
