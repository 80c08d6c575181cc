// An X server of a test's own (Xvfb on a display number it picks itself, -displayfd), so tests
// started side by side never share or race for one, and the screen it shows, read through xwd.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testutil {

class Xvfb {
public:
  Xvfb() = default;
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  ~Xvfb() { stop(); }
  // False when the server cannot start; the screen is given as Xvfb takes it ("800x600x24").
  bool start(const std::string& screen = "800x600x24");
  void stop();
  const std::string& display() const { return m_display; }

private:
  pid_t m_pid = 0;
  std::string m_display;
};

// The root window through xwd, as 0x00RRGGBB pixels, top row first.
bool screenshot(const std::string& display, int* width, int* height, std::vector<uint32_t>* pixels);

}  // namespace testutil
