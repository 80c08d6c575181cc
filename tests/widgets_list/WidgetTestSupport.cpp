/*
 * Test helpers that drive real windows without the program's own loop and judge them by what was
 * drawn. A test calls pump to let input and paint messages take effect, then looks at pixels. Each
 * lookup takes a fresh capture of the whole window and moves client points into it by way of
 * screen coordinates. A failed capture gives CLR_INVALID or false.
 */
#include "WidgetTestSupport.h"

#include <algorithm>
#include <cstdlib>

#include "platform/user/PrivateRuntimeDir.h"

static testutil::PrivateRuntimeDir g_runtime_dir;

// The dialog manager registers the control classes in the program; the tests make controls
// with CreateWindowEx directly.
static const bool g_classes = [] {
  ::InitCommonControls();
  return true;
}();

namespace testutil {

void pump()
{
  MSG msg;
  while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
    // A message taken by pre-translation must not be dispatched as well, or the window would
    // handle it twice.
    if (CWnd::WalkPreTranslateTree(NULL, &msg))
      continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}

POINT screen_point(HWND window, int x, int y)
{
  POINT pt{x, y};
  ::ClientToScreen(window, &pt);
  return pt;
}

// Client coordinates become coordinates of the window's pixels (frame included).
static POINT client_to_window(HWND window, int x, int y)
{
  // With the window at screen (100, 100) and its client origin at (103, 126), client point (0, 0)
  // becomes (3, 26).
  POINT pt = screen_point(window, x, y);
  RECT frame{};
  ::GetWindowRect(window, &frame);
  return POINT{pt.x - frame.left, pt.y - frame.top};
}

COLORREF client_pixel(HWND window, int x, int y)
{
  plat::display_test::Pixels pixels;
  if (!plat::display_test::window_pixels(window, &pixels))
    return CLR_INVALID;
  POINT at = client_to_window(window, x, y);
  return pixels.at(at.x, at.y);
}

bool client_has_colour(HWND window, const RECT& area, COLORREF colour)
{
  plat::display_test::Pixels pixels;
  if (!plat::display_test::window_pixels(window, &pixels))
    return false;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      POINT at = client_to_window(window, x, y);
      // Points outside the capture are skipped, so the area may reach past the window; its right
      // and bottom edges are exclusive.
      if (at.x >= 0 && at.y >= 0 && at.x < pixels.width && at.y < pixels.height && pixels.at(at.x, at.y) == colour)
        return true;
    }
  }
  return false;
}

// The largest difference in one channel, not the sum: RGB(10, 20, 30) against RGB(12, 60, 25)
// gives 40.
static int channel_distance(COLORREF a, COLORREF b)
{
  int d = 0;
  d = std::max(d, std::abs(int(GetRValue(a)) - int(GetRValue(b))));
  d = std::max(d, std::abs(int(GetGValue(a)) - int(GetGValue(b))));
  d = std::max(d, std::abs(int(GetBValue(a)) - int(GetBValue(b))));
  return d;
}

COLORREF ink_colour(HWND window, const RECT& area, COLORREF background)
{
  plat::display_test::Pixels pixels;
  if (!plat::display_test::window_pixels(window, &pixels))
    return CLR_INVALID;
  COLORREF best = background;
  int best_distance = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      POINT at = client_to_window(window, x, y);
      if (at.x < 0 || at.y < 0 || at.x >= pixels.width || at.y >= pixels.height)
        continue;
      COLORREF c = pixels.at(at.x, at.y);
      int d = channel_distance(c, background);
      // Strictly greater, so the first of equally distant pixels wins.
      if (d > best_distance) {
        best_distance = d;
        best = c;
      }
    }
  }
  return best;
}

bool colour_near(COLORREF a, COLORREF b) { return channel_distance(a, b) <= 48; }

}  // namespace testutil
