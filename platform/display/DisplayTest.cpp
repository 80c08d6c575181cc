// The test API: pixels of the registered buffers, PNG output, and injected input.
#include "plat/display_test.h"

#include <algorithm>
#include <cstdio>
#include <png.h>

#include "Displays.h"

namespace plat::display_test {

using display::InputEvent;

// Outside the picture this gives 0xFFFFFFFF, which no pixel can equal because RGB leaves the top
// byte zero. Inside, red and blue change places: a stored 0x00112233 comes back as the COLORREF
// 0x00332211.
COLORREF Pixels::at(int x, int y) const
{
  if (x < 0 || y < 0 || x >= width || y >= height)
    return 0xFFFFFFFF;
  uint32_t v = data[size_t(y) * size_t(width) + size_t(x)];
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// Reads the live buffer rather than a presented frame, so it needs no earlier present. With a
// locator installed, a window inside a top-level one is cut out of that one's buffer; without one,
// the handle itself must be a registered buffer's key.
bool window_pixels(HWND window, Pixels* out)
{
  HWND top = window;
  RECT part{};
  bool whole = true;
  if (auto locate = display::window_locator()) {
    if (!locate(window, &top, &part))
      return false;
    whole = false;
  }
  auto& registry = display::registry();
  // Held until the copy is done, so that set_buffer or remove_window cannot replace or erase the
  // entry meanwhile.
  std::lock_guard lock(registry.mutex);
  auto it = registry.buffers.find(top);
  if (it == registry.buffers.end() || !it->second.bits)
    return false;
  const auto& buffer = it->second;
  if (whole)
    part = {0, 0, buffer.width, buffer.height};
  // Clips the part to the buffer: {-5, 10, 50, 40} in a 40 x 30 buffer gives 40 x 20 pixels from
  // (0, 10). A part wholly outside gives an empty picture and still returns true.
  int left = std::max<int>(part.left, 0), top_row = std::max<int>(part.top, 0);
  int right = std::min<int>(part.right, buffer.width), bottom = std::min<int>(part.bottom, buffer.height);
  out->width = std::max(0, right - left);
  out->height = std::max(0, bottom - top_row);
  out->data.assign(size_t(out->width) * size_t(out->height), 0);
  for (int y = 0; y < out->height; ++y) {
    const BYTE* row = buffer.bits + ptrdiff_t(top_row + y) * buffer.pitch + ptrdiff_t(left) * 4;
    for (int x = 0; x < out->width; ++x) {
      const BYTE* p = row + x * 4;
      // Bytes 33 22 11 in memory become 0x00112233; the fourth byte is dropped.
      out->data[size_t(y) * size_t(out->width) + size_t(x)] =
          uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
  }
  return true;
}

// The result tells which cursor is on. The standard shape is filled in even under a custom
// picture, while image stays untouched unless a picture is set; either pointer may be null.
bool shown_cursor(display::Cursor* standard, display::CursorImage* image)
{
  auto& registry = display::registry();
  std::lock_guard lock(registry.mutex);
  if (standard)
    *standard = registry.cursor;
  if (image && registry.custom_cursor)
    *image = registry.cursor_image;
  return registry.custom_cursor;
}

// Call this before the frames of interest: record_presented_locked keeps nothing while the flag is
// off.
void keep_presented_frames()
{
  std::lock_guard lock(display::registry().mutex);
  display::registry().keep_presented = true;
}

// Looks the handle up directly, without the locator, so only a window that was itself presented is
// found.
bool presented_pixels(HWND window, Pixels* out)
{
  auto& registry = display::registry();
  std::lock_guard lock(registry.mutex);
  auto it = registry.presented.find(window);
  if (it == registry.presented.end())
    return false;
  out->width = it->second.width;
  out->height = it->second.height;
  out->data = it->second.pixels;
  return true;
}

bool write_png(const Pixels& pixels, const std::string& path)
{
  if (pixels.width <= 0 || pixels.height <= 0)
    return false;
  FILE* file = fopen(path.c_str(), "wb");
  if (!file)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Built before setjmp, so a libpng error jumping back does not skip its destructor.
  std::vector<png_byte> row(size_t(pixels.width) * 3);
  bool ok = png && info;
  // With no error handlers given, libpng reports a failure by jumping back here with a nonzero
  // value, which leads to the else branch.
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(pixels.width), png_uint_32(pixels.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < pixels.height; ++y) {
      for (int x = 0; x < pixels.width; ++x) {
        uint32_t v = pixels.data[size_t(y) * size_t(pixels.width) + size_t(x)];
        row[size_t(x) * 3] = png_byte(v >> 16);
        row[size_t(x) * 3 + 1] = png_byte(v >> 8);
        row[size_t(x) * 3 + 2] = png_byte(v);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  } else {
    ok = false;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // fclose comes first so that the file is closed after a failure too; its own result catches data
  // that could not be flushed.
  return fclose(file) == 0 && ok;
}

bool window_state(HWND window, display::WindowState* out)
{
  auto& registry = display::registry();
  std::lock_guard lock(registry.mutex);
  auto it = registry.states.find(window);
  if (it == registry.states.end())
    return false;
  *out = it->second;
  return true;
}

namespace {

// Takes the same deliver path as real input, so without a sink the event is dropped.
void mouse(InputEvent::Kind kind, POINT point, int button, int wheel_delta = 0)
{
  InputEvent event;
  event.kind = kind;
  event.point = point;
  event.button = button;
  event.wheel = wheel_delta;
  display::deliver(event);
}

void key(InputEvent::Kind kind, UINT vk)
{
  InputEvent event;
  event.kind = kind;
  event.vk = vk;
  display::deliver(event);
}

}  // namespace

void mouse_move(POINT screen) { mouse(InputEvent::Kind::MouseMove, screen, 0); }
void button_down(POINT screen, int button) { mouse(InputEvent::Kind::ButtonDown, screen, button); }
void button_up(POINT screen, int button) { mouse(InputEvent::Kind::ButtonUp, screen, button); }
void click(POINT screen, int button)
{
  button_down(screen, button);
  button_up(screen, button);
}
void double_click(POINT screen, int button)
{
  click(screen, button);
  click(screen, button);
}
// The SDL display sends 120 for each wheel step, so a delta of 240 stands for two.
void wheel(POINT screen, int delta) { mouse(InputEvent::Kind::Wheel, screen, 0, delta); }
void key_down(UINT vk) { key(InputEvent::Kind::KeyDown, vk); }
void key_up(UINT vk) { key(InputEvent::Kind::KeyUp, vk); }
void key_press(UINT vk)
{
  key_down(vk);
  key_up(vk);
}
// Sends the bytes unconverted as one event. Key events carry no text, so typing has to be injected
// here.
void text(const std::string& gbk)
{
  InputEvent event;
  event.kind = InputEvent::Kind::Text;
  event.text = gbk;
  display::deliver(event);
}

}  // namespace plat::display_test
