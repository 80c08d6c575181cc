// The displays behind plat::display::current(); internal to platform/display.
#pragma once

#include <map>
#include <mutex>
#include <vector>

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
// The last frame each top-level window presented, as the display got it (0x00RRGGBB pixels).
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};
struct Registry {
  std::mutex mutex;
  std::map<HWND, BufferView> buffers;
  std::map<HWND, WindowState> states;
  std::map<HWND, Frame> presented;
  bool keep_presented = false;  // copies cost a frame each: only once a test asks for them
  // The cursor last set: a standard shape, or the picture when `custom`.
  Cursor cursor = Cursor::Arrow;
  bool custom_cursor = false;
  CursorImage cursor_image;
};
Registry& registry();
// Keeps a copy of the window's buffer as its presented frame; with registry().mutex held.
void record_presented_locked(HWND window);

// VRAK_SCREEN as "<w>x<h>", else 1366 x 768 (the same rule as GDI's).
SIZE configured_screen_size();

Display* make_headless_display();
// Null when SDL cannot open a video device.
Display* make_sdl_display();

}  // namespace plat::display
