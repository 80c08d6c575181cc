// A person at an X server of a test's own, for tests that drive another process's windows as a
// player would: top-level windows found by their title, the pointer moved and keys typed through
// the XTest extension. No X11 type shows here, so the window layer's headers can sit beside it.
#pragma once

#include <string>
#include <vector>

namespace testutil {

class XUser {
public:
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
  };
  XUser() = default;
  XUser(const XUser&) = delete;
  XUser& operator=(const XUser&) = delete;
  ~XUser();
  // False when the display cannot be opened or has no XTest.
  bool open(const std::string& display);
  // Lets the X server go: before it is stopped, or Xlib ends the process when it goes.
  void close();
  // A viewable top-level window whose title (_NET_WM_NAME, else WM_NAME) is the UTF-8 text; 0
  // when there is none.
  unsigned long window_titled(const std::string& utf8);
  // The window's title in UTF-8.
  std::string title(unsigned long window);
  // The viewable top-level windows, the bottom one first.
  std::vector<unsigned long> windows();
  // Where the window lies on the screen; false once it is gone or not viewable.
  bool placed(unsigned long window, Rect* out);
  void move_pointer(int x, int y);
  // A left click there.
  void click(int x, int y);
  // The window with the keyboard focus; 0 for none, 1 for the window under the pointer.
  unsigned long focus();
  // Each character as a key press and release: digits, lower-case letters and ' '; '\n' is Return.
  bool type(const std::string& text);
  // One key by its keysym name ("Return", "Escape").
  bool press(const char* keysym);

private:
  void* m_display = nullptr;
};

}  // namespace testutil
