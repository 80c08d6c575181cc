// Test access to the display: a window's pixels as the display shows them, PNG output, and
// input injected as the display would deliver it (routed to the window under the point, or the
// capture window, or for keys the focus, and posted to that window's own thread). The messages
// arrive when that thread next pumps its queue.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plat/display.h"

namespace plat::display_test {

// BGRA pixels, top row first, width * height entries as 0x00RRGGBB (the unused fourth byte
// is cleared).
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> data;
  COLORREF at(int x, int y) const;  // as RGB(r, g, b)
};

// The back buffer of the top-level window, or for a child its rectangle of its top-level
// window's buffer (window coordinates, frame included). False for an unknown window.
bool window_pixels(HWND window, Pixels* out);
bool write_png(const Pixels& pixels, const std::string& path);
// The frame a top-level window last presented to the display: what a screen shows of it (a
// window's buffer can hold drawing that is not presented yet). Frames are kept from the call of
// keep_presented_frames on; false before a window's first kept frame.
void keep_presented_frames();
bool presented_pixels(HWND window, Pixels* out);

// The cursor the display was last told to show: false with its standard shape, or true with
// the program's own picture.
bool shown_cursor(display::Cursor* standard, display::CursorImage* image);

// The last state the window layer gave the display for a top-level window.
bool window_state(HWND window, display::WindowState* out);

void mouse_move(POINT screen);
void button_down(POINT screen, int button = 0);
void button_up(POINT screen, int button = 0);
void click(POINT screen, int button = 0);         // down and up
void double_click(POINT screen, int button = 0);  // down, up, down, up
void wheel(POINT screen, int delta);
void key_down(UINT vk);
void key_up(UINT vk);
void key_press(UINT vk);  // down and up
void text(const std::string& gbk);

}  // namespace plat::display_test
