// The headless display: nothing is shown. Buffers and window states are kept for the test API,
// which reads the buffers as they are (the window layer paints straight into them).
#include <cstdio>
#include <cstdlib>

#include "Displays.h"

namespace plat::display {

Registry& registry()
{
  static Registry* shared = new Registry;  // never destroyed: threads may outlive statics
  return *shared;
}

void record_presented_locked(HWND window)
{
  if (!registry().keep_presented)
    return;
  auto it = registry().buffers.find(window);
  if (it == registry().buffers.end() || !it->second.bits)
    return;
  const BufferView& view = it->second;
  Frame& frame = registry().presented[window];
  frame.width = view.width;
  frame.height = view.height;
  frame.pixels.resize(size_t(view.width) * size_t(view.height));
  for (int y = 0; y < view.height; ++y) {
    const BYTE* row = view.bits + ptrdiff_t(y) * view.pitch;
    for (int x = 0; x < view.width; ++x)
      frame.pixels[size_t(y) * size_t(view.width) + size_t(x)] =
          uint32_t(row[x * 4]) | uint32_t(row[x * 4 + 1]) << 8 | uint32_t(row[x * 4 + 2]) << 16;
  }
}

SIZE configured_screen_size()
{
  static SIZE size = [] {
    SIZE s{1366, 768};
    int w = 0, h = 0;
    if (const char* v = std::getenv("VRAK_SCREEN"))
      if (sscanf(v, "%d%*[xX]%d", &w, &h) == 2 && w >= 320 && h >= 200 && w <= 16384 && h <= 16384)
        s = {w, h};
    return s;
  }();
  return size;
}

namespace {

class HeadlessDisplay final : public Display {
public:
  const char* name() const override { return "headless"; }
  SIZE screen_size() const override { return configured_screen_size(); }
  bool delivers_text() const override { return false; }
  void set_buffer(HWND window, const BYTE* bits, int width, int height, int pitch) override
  {
    std::lock_guard lock(registry().mutex);
    registry().buffers[window] = {bits, width, height, pitch};
  }
  void update_window(HWND window, const WindowState& state) override
  {
    std::lock_guard lock(registry().mutex);
    registry().states[window] = state;
  }
  // Nothing is shown, but the frame is kept as a screen would have it, for tests.
  void present(HWND window) override
  {
    std::lock_guard lock(registry().mutex);
    record_presented_locked(window);
  }
  void remove_window(HWND window) override
  {
    std::lock_guard lock(registry().mutex);
    registry().buffers.erase(window);
    registry().states.erase(window);
    registry().presented.erase(window);
  }
  void set_cursor(Cursor cursor) override
  {
    std::lock_guard lock(registry().mutex);
    registry().cursor = cursor;
    registry().custom_cursor = false;
  }
  void set_cursor_image(const CursorImage& image) override
  {
    std::lock_guard lock(registry().mutex);
    registry().custom_cursor = true;
    registry().cursor_image = image;
  }
  void warp_pointer(POINT) override {}
  void flash(HWND) override {}
  void beep() override {}
};

}  // namespace

Display* make_headless_display() { return new HeadlessDisplay; }

}  // namespace plat::display
