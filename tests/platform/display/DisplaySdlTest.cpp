// The SDL display under a private Xvfb: a painted window appears on the X screen with the same
// pixels as its back buffer. Skips only when Xvfb cannot start.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "../user/PrivateRuntimeDir.h"
#include "plat/display_test.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

extern char** environ;

static testutil::PrivateRuntimeDir g_runtime_dir;

namespace {

namespace dt = plat::display_test;

// An X server of our own on a free display number, stopped when the test ends.
class Xvfb {
public:
  bool start()
  {
    for (int number = 91; number < 160; ++number) {
      if (std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
        continue;
      std::string display = ":" + std::to_string(number);
      const char* argv[] = {"Xvfb", display.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp", nullptr};
      if (posix_spawnp(&m_pid, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return false;
      std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
      for (int i = 0; i < 100; ++i) {
        if (std::filesystem::exists(socket)) {
          m_display = display;
          return true;
        }
        int status;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
          m_pid = 0;
          break;  // lost the race for this number; try the next
        }
        usleep(30 * 1000);
      }
      stop();
    }
    return false;
  }
  void stop()
  {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
      m_pid = 0;
    }
  }
  ~Xvfb() { stop(); }
  const std::string& display() const { return m_display; }

private:
  pid_t m_pid = 0;
  std::string m_display;
};

uint32_t be32(const std::vector<unsigned char>& d, size_t at)
{
  return uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | uint32_t(d[at + 3]);
}

int shift_of(uint32_t mask)
{
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// The root window through xwd, as 0x00RRGGBB pixels.
bool screenshot(const std::string& display, int* width, int* height, std::vector<uint32_t>* pixels)
{
  std::string command = "xwd -root -silent -display " + display;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    perror("popen");
    return false;
  }
  std::vector<unsigned char> data;
  unsigned char chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
    data.insert(data.end(), chunk, chunk + n);
  int status = pclose(pipe);
  if (status != 0 || data.size() < 100) {
    fprintf(stderr, "xwd: status %d, %zu bytes\n", status, data.size());
    return false;
  }
  uint32_t header = be32(data, 0), w = be32(data, 16), h = be32(data, 20), byte_order = be32(data, 28);
  uint32_t bpp = be32(data, 44), stride = be32(data, 48), red = be32(data, 56), green = be32(data, 60),
           blue = be32(data, 64), ncolors = be32(data, 76);
  size_t at = size_t(header) + size_t(ncolors) * 12;
  size_t pixel_bytes = bpp == 32 ? 4 : bpp == 24 ? 3 : 0;
  if (!pixel_bytes || size_t(stride) < w * pixel_bytes || at + size_t(stride) * h > data.size()) {
    fprintf(stderr, "xwd: %u bits a pixel, %zu bytes\n", bpp, data.size());
    return false;
  }
  *width = int(w);
  *height = int(h);
  pixels->assign(size_t(w) * h, 0);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const unsigned char* p = data.data() + at + size_t(y) * stride + size_t(x) * pixel_bytes;
      uint32_t v = 0;
      for (size_t i = 0; i < pixel_bytes; ++i)
        v |= uint32_t(p[i]) << (byte_order == 0 ? 8 * i : 8 * (pixel_bytes - 1 - i));
      uint32_t r = (v & red) >> shift_of(red), g = (v & green) >> shift_of(green), b = (v & blue) >> shift_of(blue);
      (*pixels)[size_t(y) * w + x] = r << 16 | g << 8 | b;
    }
  return true;
}

LRESULT CALLBACK pattern_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT left{0, 0, 60, 80}, right{60, 0, 120, 80}, square{40, 20, 80, 60};
    HBRUSH red = CreateSolidBrush(RGB(220, 20, 20)), blue = CreateSolidBrush(RGB(20, 40, 230)),
           green = CreateSolidBrush(RGB(10, 200, 60));
    FillRect(dc, &left, red);
    FillRect(dc, &right, blue);
    FillRect(dc, &square, green);
    DeleteObject(red);
    DeleteObject(blue);
    DeleteObject(green);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// Runs in a child process, so that the display thread never outlives the X server: answers 0
// when the screen shows the window's back buffer, else a code with a message on stderr.
int show_and_compare(const std::string& display)
{
  setenv("DISPLAY", display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("VRAK_DISPLAY", "sdl", 1);
  unsetenv("WAYLAND_DISPLAY");
  WNDCLASSA wc{};
  wc.lpfnWndProc = pattern_proc;
  wc.lpszClassName = "SdlPattern";
  if (!RegisterClassA(&wc))
    return 2;
  if (GetSystemMetrics(SM_CXSCREEN) != 800) {
    fprintf(stderr, "screen width %d, not the server's 800\n", GetSystemMetrics(SM_CXSCREEN));
    return 3;
  }
  const int left = 50, top = 60;
  HWND hwnd = CreateWindowExA(0, "SdlPattern", "pattern", WS_POPUP | WS_VISIBLE, left, top, 120, 80, nullptr, nullptr,
                              nullptr, nullptr);
  if (!hwnd)
    return 4;
  UpdateWindow(hwnd);
  dt::Pixels expected;
  if (!dt::window_pixels(hwnd, &expected) || expected.at(10, 10) != RGB(220, 20, 20))
    return 5;
  // The display thread shows the frame on its own time: look until it is there.
  int mismatches = -1;
  for (int attempt = 0; attempt < 80 && mismatches != 0; ++attempt) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&msg);
    int width, height;
    std::vector<uint32_t> screen;
    if (screenshot(display, &width, &height, &screen) && width >= left + 120 && height >= top + 80) {
      mismatches = 0;
      for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x)
          if (screen[size_t(top + y) * size_t(width) + size_t(left + x)] !=
              expected.data[size_t(y) * size_t(expected.width) + size_t(x)])
            ++mismatches;
    }
    if (mismatches != 0)
      usleep(100 * 1000);
  }
  if (mismatches != 0) {
    fprintf(stderr, "%d of %d pixels differ on the screen\n", mismatches, expected.width * expected.height);
    return 6;
  }
  return 0;
}

TEST(SdlDisplay, AWindowOnTheXScreenShowsItsBackBuffer)
{
  Xvfb server;
  if (!server.start())
    GTEST_SKIP() << "Xvfb could not start";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    fflush(stderr);
    _exit(show_and_compare(server.display()));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
