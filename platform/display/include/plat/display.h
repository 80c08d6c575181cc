// Where top-level windows appear: the interface between the window layer (platform/user) and
// a display. The window layer owns every window and its 32-bit BGRA back buffer and tells the
// display what to show; the display hands raw input back through an InputSink, which routes it
// to the thread of the window concerned. The display never calls the window layer otherwise and
// never waits on a window's thread.
//
// Two displays exist: headless (the default without a desktop, and in tests: nothing is shown;
// plat/display_test.h reads pixels and injects input) and SDL2 (VRAK_DISPLAY=sdl, or when
// DISPLAY or WAYLAND_DISPLAY is set and VRAK_DISPLAY is not "headless"): one SDL window per
// visible top-level window, driven by one display thread that owns SDL.
#pragma once

#include <string>
#include <vector>

#include "win/base.h"

namespace plat::display {

// What the window layer says about one top-level window.
struct WindowState {
  RECT rect{};  // on the screen
  bool visible = false;
  bool topmost = false;
  bool tool_window = false;
  BYTE alpha = 255;      // layered opacity
  bool has_key = false;  // layered colour key
  COLORREF key = 0;
  bool has_shape = false;   // a window region
  std::vector<RECT> shape;  // its rectangles, in window coordinates
  std::string title;        // GBK
  bool active = false;      // the process's active window: the keyboard comes to it
};

struct InputEvent {
  // Close: the desktop asked to close `window` (its title bar button).
  enum class Kind { MouseMove, ButtonDown, ButtonUp, Wheel, KeyDown, KeyUp, Text, Close };
  Kind kind = Kind::MouseMove;
  POINT point{};          // screen coordinates (mouse kinds)
  int button = 0;         // 0 left, 1 right, 2 middle
  int wheel = 0;          // WHEEL_DELTA units, positive away from the user
  UINT vk = 0;            // virtual key (key kinds)
  std::string text;       // GBK bytes (Text)
  HWND window = nullptr;  // the top-level window the event arrived in, when the display knows
};

class InputSink {
public:
  virtual ~InputSink() = default;
  // Called on the display thread (SDL) or the injecting thread (headless); must not block.
  virtual void input(const InputEvent& event) = 0;
};

// Standard cursor shapes the display can show (the IDC_ numbers).
enum class Cursor {
  Arrow = 32512,
  IBeam = 32513,
  Wait = 32514,
  Cross = 32515,
  SizeNWSE = 32642,
  SizeNESW = 32643,
  SizeWE = 32644,
  SizeNS = 32645,
  SizeAll = 32646,
  No = 32648,
  Hand = 32649,
  AppStarting = 32650,
  Hidden = 0
};

// A cursor picture of the program's own (a cursor resource or file, CreateIconIndirect).
struct CursorImage {
  uintptr_t id = 0;  // the cursor handle: the same id shows the same picture
  int width = 0;
  int height = 0;
  POINT hotspot{};
  std::vector<uint32_t> pixels;  // premultiplied 0xAARRGGBB, top row first
};

class Display {
public:
  virtual ~Display() = default;
  virtual const char* name() const = 0;
  virtual SIZE screen_size() const = 0;
  // True when typed text arrives as Text events (so TranslateMessage makes no characters from
  // printable keys).
  virtual bool delivers_text() const = 0;

  // The back buffer of a top-level window: top row `bits`, `pitch` bytes from row to row. The
  // pixels stay valid until the next set_buffer or remove_window for the window. Called on the
  // window's thread.
  virtual void set_buffer(HWND window, const BYTE* bits, int width, int height, int pitch) = 0;
  virtual void update_window(HWND window, const WindowState& state) = 0;
  // The owner has painted: show the buffer. Called on the window's thread, which does not paint
  // meanwhile; the display copies what it needs before it returns.
  virtual void present(HWND window) = 0;
  virtual void remove_window(HWND window) = 0;

  virtual void set_cursor(Cursor cursor) = 0;
  virtual void set_cursor_image(const CursorImage& image) = 0;
  virtual void warp_pointer(POINT screen) = 0;
  virtual void flash(HWND window) = 0;
  virtual void beep() = 0;
};

// The display of the process, chosen on first use from the environment.
Display& current();

// The window layer installs its sink before it shows any window.
void set_input_sink(InputSink* sink);
InputSink* input_sink();
void deliver(const InputEvent& event);  // to the sink, if any

// Lets the test API find a window's pixels: the top-level window holding `window` and the
// window's rectangle in that top-level window's buffer. Installed by the window layer.
using WindowLocator = bool (*)(HWND window, HWND* top_level, RECT* in_buffer);
void set_window_locator(WindowLocator locator);
WindowLocator window_locator();

}  // namespace plat::display
