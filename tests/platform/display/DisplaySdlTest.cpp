// The SDL display under a private Xvfb: a painted window appears on the X screen with the same
// pixels as its back buffer, drawing before a pause shows during it, shaped and colour-keyed
// windows get their shape (and clicks outside it reach the window below), and a cursor of the
// program's own shows its picture. Skips only when Xvfb cannot start.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <atomic>
#include <cstring>
#include <ctime>
#include <thread>

#include "../user/CrossCursor.h"
#include "../user/PrivateRuntimeDir.h"
#include "XUser.h"
#include "XvfbScreen.h"
#include "plat/display_test.h"
#include "plat/resources.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

// X's own headers last: their macros (None, Bool, True ...) must not reach ours.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>

extern char** environ;

static testutil::PrivateRuntimeDir g_runtime_dir;

namespace {

namespace dt = plat::display_test;
using testutil::screenshot;
using testutil::Xvfb;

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
void use_sdl(const std::string& display);

int show_and_compare(const std::string& display)
{
  use_sdl(display);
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

// Runs `body` in a child process under its own X server; the child's exit status is the result.
void expect_in_child(int (*body)(const std::string&))
{
  Xvfb server;
  if (!server.start())
    GTEST_SKIP() << "Xvfb could not start";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    fflush(stderr);
    _exit(body(server.display()));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

void use_sdl(const std::string& display)
{
  setenv("DISPLAY", display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("VRAK_DISPLAY", "sdl", 1);
  unsetenv("WAYLAND_DISPLAY");
}

void pump()
{
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&msg);
}

// The screen's colour at a point, or 0xFFFFFFFF when no screenshot could be taken.
uint32_t screen_at(const std::string& display, int x, int y)
{
  int width, height;
  std::vector<uint32_t> screen;
  if (!screenshot(display, &width, &height, &screen) || x >= width || y >= height)
    return 0xFFFFFFFF;
  return screen[size_t(y) * size_t(width) + size_t(x)];
}

TEST(SdlDisplay, AWindowOnTheXScreenShowsItsBackBuffer) { expect_in_child(show_and_compare); }

// Cards raised through GetDC before a pause: the thread sleeps and never goes idle, yet the
// screen shows them during its sleep.
int cards_before_a_pause(const std::string& display)
{
  if (int failed = show_and_compare(display))
    return failed;
  HWND hwnd = FindWindowA("SdlPattern", nullptr);
  if (!hwnd)
    return 10;
  HDC dc = GetDC(hwnd);
  HBRUSH yellow = CreateSolidBrush(RGB(250, 220, 0));
  RECT card{10, 10, 30, 70};
  FillRect(dc, &card, yellow);
  DeleteObject(yellow);
  ReleaseDC(hwnd, dc);
  std::atomic<bool> seen{false}, asleep{true};
  std::thread watcher([&] {
    for (int i = 0; i < 60 && !seen && asleep; ++i)
      if (screen_at(display, 50 + 20, 60 + 40) == 0xFADC00)
        seen = true;
  });
  for (int i = 0; i < 10 && !seen; ++i)
    Sleep(300);  // no message is taken meanwhile
  asleep = false;
  watcher.join();
  if (!seen) {
    fprintf(stderr, "the cards did not show during the pause\n");
    return 11;
  }
  return 0;
}

TEST(SdlDisplay, CardsDrawnBeforeAPauseShowDuringIt) { expect_in_child(cards_before_a_pause); }

// ---- Shapes ------------------------------------------------------------------------------------

std::atomic<int> g_below_clicks{0};
std::atomic<bool> g_below_captures{false};  // "below" takes the mouse at a press, as a drag does
std::atomic<long> g_below_last_move{-1};     // its last move's client point, x * 10000 + y

LRESULT CALLBACK solid_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  switch (msg) {
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH fill = CreateSolidBrush(COLORREF(GetWindowLongPtrA(hwnd, GWLP_USERDATA)));
    FillRect(dc, &client, fill);
    DeleteObject(fill);
    char title[16] = {};
    GetWindowTextA(hwnd, title, sizeof title);
    if (std::strcmp(title, "keyed") == 0) {  // a blue card on the key colour
      HBRUSH blue = CreateSolidBrush(RGB(20, 40, 230));
      RECT card{40, 20, 80, 60};
      FillRect(dc, &card, blue);
      DeleteObject(blue);
    }
    EndPaint(hwnd, &ps);
    return 0;
  }
  case WM_LBUTTONDOWN: {
    char title[16] = {};
    GetWindowTextA(hwnd, title, sizeof title);
    if (std::strcmp(title, "below") == 0) {
      ++g_below_clicks;
      if (g_below_captures)
        SetCapture(hwnd);
    }
    return 0;
  }
  case WM_MOUSEMOVE:
    if (GetCapture() == hwnd)
      g_below_last_move = long(GET_X_LPARAM(lp)) * 10000 + GET_Y_LPARAM(lp);
    return 0;
  case WM_LBUTTONUP:
    if (GetCapture() == hwnd)
      ReleaseCapture();
    return 0;
  case WM_ERASEBKGND:
    return 1;
  default:
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

HWND solid_window(const char* title, COLORREF colour, int x, int y, int cx, int cy, DWORD ex_style = 0)
{
  HWND hwnd = CreateWindowExA(ex_style, "SdlSolid", title, WS_POPUP, x, y, cx, cy, nullptr, nullptr, nullptr, nullptr);
  if (hwnd)
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, LONG_PTR(colour));
  return hwnd;
}

::Window x_window_named(::Display* x, ::Window under, const char* name)
{
  char* found = nullptr;
  if (XFetchName(x, under, &found) && found) {
    bool same = std::strcmp(found, name) == 0;
    XFree(found);
    if (same)
      return under;
  }
  ::Window root, parent, *children = nullptr;
  unsigned count = 0;
  ::Window result = 0;
  if (XQueryTree(x, under, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !result; ++i)
      result = x_window_named(x, children[i], name);
    if (children)
      XFree(children);
  }
  return result;
}

// Pixels of the window's bounding shape that disagree with `expected` farther than a pixel
// from where `expected` changes; -1 while the window has no shape of its own.
int shape_mismatches(::Display* x, ::Window window, int width, int height,
                     const std::function<bool(int, int)>& expected)
{
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(x, window, ShapeBounding, &count, &ordering);
  bool whole = count == 1 && rects[0].x == 0 && rects[0].y == 0 && rects[0].width == width && rects[0].height == height;
  auto in_shape = [&](int px, int py) {
    for (int i = 0; i < count; ++i)
      if (px >= rects[i].x && px < rects[i].x + rects[i].width && py >= rects[i].y && py < rects[i].y + rects[i].height)
        return true;
    return false;
  };
  int bad = whole ? -1 : 0;
  for (int py = 0; py < height && bad >= 0; ++py)
    for (int px = 0; px < width; ++px) {
      bool want = expected(px, py);
      if (in_shape(px, py) == want)
        continue;
      bool edge = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          edge = edge || expected(px + dx, py + dy) != want;
      if (!edge)
        ++bad;
    }
  if (rects)
    XFree(rects);
  return bad;
}

void click_at(::Display* x, int px, int py)
{
  XTestFakeMotionEvent(x, -1, px, py, CurrentTime);
  XTestFakeButtonEvent(x, 1, True, CurrentTime);
  XTestFakeButtonEvent(x, 1, False, CurrentTime);
  XSync(x, False);
}

int64_t host_ms()
{
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Three windows: "below", a colour-keyed one with a card over it, and "round" with an
// elliptic region, shown last so that SDL gives it the keyboard. Waits for their shapes on
// the X server; 0 when they are there.
int show_shaped_windows(const std::string& display, ::Display** x_out)
{
  use_sdl(display);
  WNDCLASSA wc{};
  wc.lpfnWndProc = solid_proc;
  wc.lpszClassName = "SdlSolid";
  if (!RegisterClassA(&wc))
    return 2;
  HWND below = solid_window("below", RGB(240, 240, 240), 0, 0, 400, 200);
  HWND keyed = solid_window("keyed", RGB(255, 0, 255), 20, 20, 120, 80, WS_EX_LAYERED);
  HWND round = solid_window("round", RGB(10, 200, 60), 200, 20, 100, 80);
  if (!below || !keyed || !round)
    return 3;
  SetLayeredWindowAttributes(keyed, RGB(255, 0, 255), 0, LWA_COLORKEY);
  SetWindowRgn(round, CreateEllipticRgn(0, 0, 100, 80), FALSE);
  HRGN ellipse = CreateEllipticRgn(0, 0, 100, 80);
  for (HWND hwnd : {below, keyed, round}) {
    ShowWindow(hwnd, SW_SHOWNA);
    UpdateWindow(hwnd);
  }
  ::Display* x = XOpenDisplay(display.c_str());
  if (!x)
    return 4;
  *x_out = x;
  auto card = [](int px, int py) { return px >= 40 && px < 80 && py >= 20 && py < 60; };
  auto oval = [&](int px, int py) { return PtInRegion(ellipse, px, py) != FALSE; };
  int keyed_bad = -1, round_bad = -1;
  // Bounds in real time wide enough for a machine loaded by tests side by side.
  for (int64_t end = host_ms() + 20000; (keyed_bad != 0 || round_bad != 0) && host_ms() < end;) {
    pump();
    usleep(50 * 1000);
    ::Window xk = x_window_named(x, DefaultRootWindow(x), "keyed");
    ::Window xr = x_window_named(x, DefaultRootWindow(x), "round");
    keyed_bad = xk ? shape_mismatches(x, xk, 120, 80, card) : -1;
    round_bad = xr ? shape_mismatches(x, xr, 100, 80, oval) : -1;
  }
  DeleteObject(ellipse);
  if (keyed_bad != 0 || round_bad != 0) {
    fprintf(stderr, "shapes differ: keyed %d, round %d pixels\n", keyed_bad, round_bad);
    return 5;
  }
  return 0;
}

bool wait_until(const std::function<bool()>& done)
{
  for (int64_t end = host_ms() + 20000; !done() && host_ms() < end;) {
    usleep(50 * 1000);
    pump();
  }
  return done();
}

int shaped_windows(const std::string& display)
{
  ::Display* x = nullptr;
  if (int failed = show_shaped_windows(display, &x))
    return failed;
  // Clicks on the key colour and outside the ellipse go through to the window below, and the
  // pointer never enters "round": a grab of the pointer by the window with the keyboard (SDL's
  // own capture of the mouse) took it there, and on a loaded machine the next click with it.
  ::Window xr = x_window_named(x, DefaultRootWindow(x), "round");
  XSelectInput(x, xr, EnterWindowMask);
  XSync(x, False);
  click_at(x, 20 + 5, 20 + 5);
  click_at(x, 200 + 3, 20 + 3);
  wait_until([] { return g_below_clicks >= 2; });
  XSync(x, False);
  int entered = 0;
  for (XEvent event; XCheckTypedWindowEvent(x, xr, EnterNotify, &event);)
    ++entered;
  XCloseDisplay(x);
  if (g_below_clicks != 2 || entered) {
    fprintf(stderr, "%d of 2 clicks reached the window below; the pointer entered round %d times\n",
            g_below_clicks.load(), entered);
    return 6;
  }
  return 0;
}

TEST(SdlDisplay, RegionsAndColourKeysShapeTheirWindows) { expect_in_child(shaped_windows); }

// A window that took the mouse at a press follows the pointer's moves beyond its edges until
// the release, as a drag of a scroll bar's thumb or a window's caption does.
int drag_beyond_the_window(const std::string& display)
{
  ::Display* x = nullptr;
  if (int failed = show_shaped_windows(display, &x))
    return failed;
  click_at(x, 20 + 5, 20 + 5);  // activates "below"
  if (!wait_until([] { return g_below_clicks >= 1; }))
    return 6;
  usleep(200 * 1000);
  pump();
  g_below_captures = true;
  XTestFakeMotionEvent(x, -1, 10, 10, CurrentTime);
  XTestFakeButtonEvent(x, 1, True, CurrentTime);
  XSync(x, False);
  if (!wait_until([] { return g_below_clicks >= 2; }))
    return 7;
  const POINT path[] = {{450, 250}, {500, 300}, {520, 310}};
  for (const POINT& p : path) {
    XTestFakeMotionEvent(x, -1, p.x, p.y, CurrentTime);
    XSync(x, False);
    usleep(50 * 1000);
  }
  bool followed = wait_until([] { return g_below_last_move == 520L * 10000 + 310; });
  XTestFakeButtonEvent(x, 1, False, CurrentTime);
  XSync(x, False);
  XCloseDisplay(x);
  if (!followed) {
    long last = g_below_last_move;
    fprintf(stderr, "the last move the window had was at %ld,%ld\n", last / 10000, last % 10000);
    return 8;
  }
  return 0;
}

TEST(SdlDisplay, AWindowThatTookTheMouseFollowsItBeyondItsEdges) { expect_in_child(drag_beyond_the_window); }

// ---- Keys --------------------------------------------------------------------------------------

std::string g_keys_typed;  // WM_CHAR characters, and "<R>" for a Return key down

LRESULT CALLBACK keys_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  if (msg == WM_CHAR && wp >= '0' && wp <= '9')
    g_keys_typed += char(wp);
  else if (msg == WM_KEYDOWN && wp == VK_RETURN)
    g_keys_typed += "<R>";
  return solid_proc(hwnd, msg, wp, lp);
}

// Keys typed on the X server reach the active window's focus, also after another window was
// shown without activation and hidden again (a wait text, say): without a window manager the
// X server's keyboard went with that window and then to nobody.
int keys_to_the_active_window(const std::string& display)
{
  use_sdl(display);
  WNDCLASSA wc{};
  wc.lpfnWndProc = keys_proc;
  wc.lpszClassName = "SdlKeys";
  WNDCLASSA solid{};
  solid.lpfnWndProc = solid_proc;
  solid.lpszClassName = "SdlSolid";
  if (!RegisterClassA(&wc) || !RegisterClassA(&solid))
    return 2;
  HWND typed = CreateWindowExA(0, "SdlKeys", "typed", WS_POPUP, 100, 100, 300, 200, nullptr, nullptr, nullptr, nullptr);
  HWND passing = solid_window("passing", RGB(200, 200, 60), 500, 100, 200, 80);
  if (!typed || !passing)
    return 3;
  SetWindowLongPtrA(typed, GWLP_USERDATA, LONG_PTR(RGB(240, 240, 240)));
  ShowWindow(typed, SW_SHOW);
  SetFocus(typed);
  testutil::XUser user;
  if (!user.open(display))
    return 4;
  auto wait_for = [&](const char* name, bool viewable) {
    for (int64_t end = host_ms() + 10000; host_ms() < end; usleep(20 * 1000)) {
      pump();
      if ((user.window_titled(name) != 0) == viewable)
        return true;
    }
    return false;
  };
  if (!wait_for("typed", true))
    return 5;
  ShowWindow(passing, SW_SHOWNA);
  if (!wait_for("passing", true))
    return 6;
  ShowWindow(passing, SW_HIDE);
  if (!wait_for("passing", false))
    return 7;
  usleep(200 * 1000);
  pump();
  user.move_pointer(250, 200);
  if (!user.type("12\n"))
    return 8;
  for (int64_t end = host_ms() + 10000; g_keys_typed != "12<R>" && host_ms() < end; usleep(20 * 1000))
    pump();
  user.close();
  if (g_keys_typed != "12<R>") {
    fprintf(stderr, "typed \"%s\", not \"12<R>\"\n", g_keys_typed.c_str());
    return 9;
  }
  return 0;
}

TEST(SdlDisplay, KeysReachTheActiveWindowAfterAnotherWindowCameAndWent) { expect_in_child(keys_to_the_active_window); }

// ---- Cursors -----------------------------------------------------------------------------------

int custom_cursor(const std::string& display)
{
  use_sdl(display);
  testutil::register_cross_cursor(7301, 7300);
  WNDCLASSA wc{};
  wc.lpfnWndProc = solid_proc;
  wc.lpszClassName = "SdlSolid";  // no class cursor: the program's SetCursor stays
  if (!RegisterClassA(&wc))
    return 2;
  HWND hwnd = solid_window("cursor", RGB(240, 240, 240), 100, 100, 200, 150);
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  HCURSOR cross = LoadCursorA(nullptr, MAKEINTRESOURCE(7300));
  if (!cross)
    return 3;
  ::Display* x = XOpenDisplay(display.c_str());
  if (!x)
    return 4;
  XTestFakeMotionEvent(x, -1, 180, 160, CurrentTime);
  XSync(x, False);
  usleep(200 * 1000);
  pump();
  SetCursor(cross);
  bool shown = false;
  for (int attempt = 0; attempt < 40 && !shown; ++attempt) {
    usleep(50 * 1000);
    XFixesCursorImage* image = XFixesGetCursorImage(x);
    if (image) {
      shown = image->width == 16 && image->height == 16 && image->xhot == 3 && image->yhot == 5 &&
              (image->pixels[7 * 16 + 2] & 0xFFFFFFFF) == 0xFFFF0000 && (image->pixels[0] >> 24) == 0;
      XFree(image);
    }
  }
  XCloseDisplay(x);
  if (!shown) {
    fprintf(stderr, "the cursor's own picture is not shown\n");
    return 5;
  }
  return 0;
}

TEST(SdlDisplay, ACursorOfTheProgramShowsItsPicture) { expect_in_child(custom_cursor); }

}  // namespace
