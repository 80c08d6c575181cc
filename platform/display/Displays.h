// The displays behind plat::display::current(); internal to platform/display.
#pragma once

#include <map>
#include <mutex>

#include "plat/display.h"

namespace plat::display {

// Shared by both displays: the buffers and states the window layer handed in, which the test
// API reads.
struct BufferView {
  const BYTE* bits = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
};
struct Registry {
  std::mutex mutex;
  std::map<HWND, BufferView> buffers;
  std::map<HWND, WindowState> states;
};
Registry& registry();

// VRAK_SCREEN as "<w>x<h>", else 1366 x 768 (the same rule as GDI's).
SIZE configured_screen_size();

Display* make_headless_display();
// Null when SDL cannot open a video device.
Display* make_sdl_display();

}  // namespace plat::display
