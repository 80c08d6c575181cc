// Windows' own scroll bars on the headless display: the non-client area they take, how they
// look, and what clicks, held buttons and drags on them send.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "PrivateRuntimeDir.h"
#include "plat/clock.h"
#include "plat/display_test.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

static testutil::PrivateRuntimeDir g_runtime_dir;

namespace {

namespace dt = plat::display_test;

constexpr int kBar = 17;  // SM_CXVSCROLL
constexpr COLORREF kClient = RGB(250, 240, 200);

struct Scroll {
  UINT msg;
  int code;
  int pos;
};

std::vector<Scroll> g_scrolls;
std::vector<UINT> g_seen;  // every message, in order
RECT g_client_in_create{};
RECT g_nccalcsize_inset{};  // what the "Inset" class takes off each side itself
int g_posts = 0;

// Applies what the bar sends to the bar, as a window that scrolls its content would.
void follow(HWND hwnd, int bar, int code)
{
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(hwnd, bar, &si);
  int pos = si.nPos;
  switch (code) {
  case SB_LINEUP:
    --pos;
    break;
  case SB_LINEDOWN:
    ++pos;
    break;
  case SB_PAGEUP:
    pos -= int(si.nPage);
    break;
  case SB_PAGEDOWN:
    pos += int(si.nPage);
    break;
  case SB_THUMBTRACK:
  case SB_THUMBPOSITION:
    pos = si.nTrackPos;
    break;
  default:
    return;
  }
  SetScrollPos(hwnd, bar, pos, TRUE);
}

LRESULT CALLBACK bar_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  g_seen.push_back(msg);
  switch (msg) {
  case WM_NCCALCSIZE:
    if (GetClassLongPtrA(hwnd, GCLP_HBRBACKGROUND) == 0) {  // the "Inset" class
      RECT* r = wp ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lp)->rgrc[0] : reinterpret_cast<RECT*>(lp);
      r->left += g_nccalcsize_inset.left;
      r->top += g_nccalcsize_inset.top;
      r->right -= g_nccalcsize_inset.right;
      r->bottom -= g_nccalcsize_inset.bottom;
      return 0;
    }
    break;
  case WM_CREATE:
    GetClientRect(hwnd, &g_client_in_create);
    return 0;
  case WM_VSCROLL:
  case WM_HSCROLL: {
    int bar = msg == WM_VSCROLL ? SB_VERT : SB_HORZ;
    SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
    GetScrollInfo(hwnd, bar, &si);
    g_scrolls.push_back({msg, LOWORD(wp), LOWORD(wp) == SB_THUMBTRACK ? si.nTrackPos : short(HIWORD(wp))});
    follow(hwnd, bar, LOWORD(wp));
    return 0;
  }
  case WM_APP:
    ++g_posts;
    return 0;
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH brush = CreateSolidBrush(kClient);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    EndPaint(hwnd, &ps);
    return 0;
  }
  default:
    break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

void pump()
{
  MSG msg;
  for (int i = 0; i < 100000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

std::vector<int> codes(UINT msg = WM_VSCROLL)
{
  std::vector<int> found;
  for (const Scroll& s : g_scrolls)
    if (s.msg == msg)
      found.push_back(s.code);
  return found;
}

class ScrollBars : public ::testing::Test {
protected:
  void SetUp() override
  {
    static bool registered = false;
    if (!registered) {
      WNDCLASSA wc{};
      wc.lpfnWndProc = bar_proc;
      wc.lpszClassName = "Inset";
      RegisterClassA(&wc);
      wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
      wc.lpszClassName = "BarTest";
      RegisterClassA(&wc);
      registered = true;
    }
    g_scrolls.clear();
    g_seen.clear();
    g_posts = 0;
  }
  void TearDown() override
  {
    for (HWND hwnd : m_windows)
      if (IsWindow(hwnd))
        DestroyWindow(hwnd);
    pump();
  }
  HWND make(DWORD style, DWORD ex_style, int x, int y, int cx, int cy, HWND parent = nullptr, LPCSTR cls = "BarTest")
  {
    HWND hwnd = CreateWindowExA(ex_style, cls, "", style, x, y, cx, cy, parent, nullptr, nullptr, nullptr);
    EXPECT_NE(hwnd, nullptr);
    m_windows.push_back(hwnd);
    return hwnd;
  }
  // A 300 x 200 popup at (100, 100) with a vertical bar over 0..99, a page of 10.
  HWND vertical_window()
  {
    HWND hwnd = make(WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 100, 100, 300, 200);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    pump();
    g_scrolls.clear();
    return hwnd;
  }
  std::vector<HWND> m_windows;
};

// Pictures go to VRAK_TEST_PNG_DIR when it is set (to look at them), else the private folder.
std::string png_path(const char* name)
{
  const char* folder = getenv("VRAK_TEST_PNG_DIR");
  return std::string(folder && *folder ? folder : g_runtime_dir.path().c_str()) + "/" + name;
}

// The track of a bar: the bar colour dotted with the highlight colour.
bool is_track(COLORREF colour)
{
  return colour == GetSysColor(COLOR_SCROLLBAR) || colour == GetSysColor(COLOR_BTNHIGHLIGHT);
}

COLORREF pixel(HWND top, int x, int y)
{
  dt::Pixels pixels;
  if (!dt::window_pixels(top, &pixels))
    return CLR_INVALID;
  return pixels.at(x, y);
}

TEST_F(ScrollBars, TheClientAreaLeavesRoomForBarsAndEdgesAlreadyInWmCreate)
{
  struct Case {
    DWORD style;
    DWORD ex_style;
    LONG width, height;  // of the client area of a 200 x 100 child
  };
  const Case cases[] = {
      {0, 0, 200, 100},
      {WS_VSCROLL, 0, 200 - kBar, 100},
      {WS_HSCROLL, 0, 200, 100 - kBar},
      {WS_VSCROLL | WS_HSCROLL, 0, 200 - kBar, 100 - kBar},
      {WS_BORDER | WS_VSCROLL, 0, 198 - kBar, 98},
      {WS_VSCROLL | WS_HSCROLL, WS_EX_CLIENTEDGE, 196 - kBar, 96 - kBar},
  };
  HWND top = make(WS_POPUP | WS_VISIBLE, 0, 0, 0, 400, 300);
  for (const Case& c : cases) {
    g_seen.clear();
    g_client_in_create = {};
    HWND child = make(WS_CHILD | WS_VISIBLE | c.style, c.ex_style, 10, 10, 200, 100, top);
    EXPECT_EQ(g_client_in_create.right, c.width) << std::hex << c.style;
    EXPECT_EQ(g_client_in_create.bottom, c.height) << std::hex << c.style;
    RECT client;
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, c.width);
    auto create = std::find(g_seen.begin(), g_seen.end(), UINT(WM_CREATE));
    EXPECT_NE(std::find(g_seen.begin(), create, UINT(WM_NCCALCSIZE)), create) << "WM_NCCALCSIZE before WM_CREATE";
    EXPECT_EQ(std::count(g_seen.begin(), g_seen.end(), UINT(WM_NCCALCSIZE)), 1);
  }
  // A window that answers WM_NCCALCSIZE itself sees its own client area in WM_CREATE, and its
  // client origin moves by what it took.
  g_nccalcsize_inset = {5, 7, 3, 2};
  HWND inset = make(WS_CHILD | WS_VISIBLE, 0, 20, 30, 100, 60, top, "Inset");
  EXPECT_EQ(g_client_in_create.right, 92);
  EXPECT_EQ(g_client_in_create.bottom, 51);
  POINT origin{0, 0};
  ClientToScreen(inset, &origin);
  EXPECT_EQ(origin.x, 25);
  EXPECT_EQ(origin.y, 37);
  // And on a size change.
  SetWindowPos(inset, nullptr, 0, 0, 50, 40, SWP_NOMOVE | SWP_NOZORDER);
  RECT client;
  GetClientRect(inset, &client);
  EXPECT_EQ(client.right, 42);
  EXPECT_EQ(client.bottom, 31);
}

TEST_F(ScrollBars, BarsAreDrawnAndHitTestedInTheNonClientArea)
{
  HWND top = make(WS_POPUP | WS_VISIBLE, 0, 100, 100, 260, 160);
  HWND child = make(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL, 0, 10, 10, 200, 120, top);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 25, 0, 0};
  SetScrollInfo(child, SB_VERT, &si, TRUE);
  SetScrollInfo(child, SB_HORZ, &si, TRUE);
  pump();
  dt::Pixels pixels;
  ASSERT_TRUE(dt::window_pixels(top, &pixels));
  EXPECT_TRUE(dt::write_png(pixels, png_path("window_bars.png")));
  // The child spans x 10..210, y 10..130; inside its 1-pixel border the bars take the right
  // and bottom 17 pixels, the size box their corner.
  const int right = 10 + 200 - 1, bottom = 10 + 120 - 1;
  EXPECT_EQ(pixel(top, right - kBar - 1, 60), kClient);
  EXPECT_TRUE(is_track(pixel(top, right - kBar + 8, 10 + 1 + kBar + 40)));                 // track
  EXPECT_EQ(pixel(top, right - kBar + 3, 10 + 1 + 3), GetSysColor(COLOR_BTNFACE));         // up arrow
  EXPECT_EQ(pixel(top, right - kBar + 8, 10 + 1 + 8), GetSysColor(COLOR_BTNTEXT));         // its triangle
  EXPECT_EQ(pixel(top, right - kBar + 3, 10 + 1 + kBar + 3), GetSysColor(COLOR_BTNFACE));  // the thumb
  EXPECT_TRUE(is_track(pixel(top, 60, bottom - kBar + 8)));
  EXPECT_EQ(pixel(top, right - 3, bottom - 3), GetSysColor(COLOR_BTNFACE));  // size box
  EXPECT_EQ(pixel(top, right, 60), GetSysColor(COLOR_WINDOWFRAME));          // border
  // Hit tests name the parts; a click on the bar is no client click.
  auto hit = [&](int x, int y) { return SendMessageA(child, WM_NCHITTEST, 0, MAKELPARAM(100 + x, 100 + y)); };
  EXPECT_EQ(hit(right - 5, 60), HTVSCROLL);
  EXPECT_EQ(hit(60, bottom - 5), HTHSCROLL);
  EXPECT_EQ(hit(right - 5, bottom - 5), HTSIZE);
  EXPECT_EQ(hit(60, 60), HTCLIENT);
  EXPECT_EQ(hit(right, 60), HTBORDER);
  g_seen.clear();
  dt::click({100 + right - 5, 100 + 60});
  pump();
  EXPECT_EQ(std::count(g_seen.begin(), g_seen.end(), UINT(WM_LBUTTONDOWN)), 0);
  EXPECT_EQ(codes(), (std::vector<int>{SB_PAGEDOWN, SB_ENDSCROLL}));
}

TEST_F(ScrollBars, BarsComeBackWhenASiblingOverThemGoesAway)
{
  HWND top = make(WS_POPUP | WS_VISIBLE, 0, 100, 100, 260, 160);
  HWND child = make(WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 10, 10, 200, 120, top);
  HWND cover = make(WS_CHILD | WS_VISIBLE, 0, 150, 0, 100, 160, top);
  SetWindowPos(cover, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  pump();
  EXPECT_EQ(pixel(top, 200, 10 + 3), kClient);  // the cover paints where the up arrow is
  ShowWindow(cover, SW_HIDE);
  pump();
  EXPECT_EQ(pixel(top, 210 - kBar + 3, 10 + 3), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(pixel(top, 210 - kBar + 8, 10 + 8), GetSysColor(COLOR_BTNTEXT));
  (void)child;
}

TEST_F(ScrollBars, ArrowsAndTrackSendLinesAndPagesAndRepeatWhileTheButtonIsHeld)
{
  plat::ManualClockScope clock;
  HWND hwnd = vertical_window();
  const int x = 100 + 300 - 8;
  dt::click({x, 100 + 200 - 5});
  pump();
  EXPECT_EQ(codes(), (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL}));
  EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 1);
  SetScrollPos(hwnd, SB_VERT, 0, TRUE);

  // Held in the track below the thumb: a page at once, then again after the delay and at
  // every interval until the thumb reaches the pointer.
  g_scrolls.clear();
  dt::button_down({x, 100 + 100});
  pump();
  EXPECT_EQ(codes(), (std::vector<int>{SB_PAGEDOWN}));
  plat::advance_clock(plat::Ticks(399));
  pump();
  EXPECT_EQ(codes().size(), 1u);
  plat::advance_clock(1);
  pump();
  EXPECT_EQ(codes().size(), 2u);
  for (int i = 0; i < 10; ++i) {
    plat::advance_clock(50);
    pump();
  }
  // Thumb 16 pixels on a 166-pixel track: its top passes the pointer's 100 at position 50.
  EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 50);
  EXPECT_EQ(codes().size(), 5u);
  // The other windows of the thread go on meanwhile.
  HWND other = make(WS_POPUP, 0, 0, 0, 10, 10);
  PostMessageA(other, WM_APP, 0, 0);
  pump();
  EXPECT_EQ(g_posts, 1);
  dt::button_up({x, 100 + 100});
  pump();
  EXPECT_EQ(codes().back(), SB_ENDSCROLL);
  EXPECT_EQ(GetCapture(), nullptr);
  plat::advance_clock(500);
  pump();
  EXPECT_EQ(codes().size(), 6u);

  // A held arrow repeats while the pointer stays on it, and stops when it leaves.
  g_scrolls.clear();
  dt::button_down({x, 100 + 5});
  pump();
  plat::advance_clock(400);
  pump();
  plat::advance_clock(50);
  pump();
  EXPECT_EQ(codes(), (std::vector<int>{SB_LINEUP, SB_LINEUP, SB_LINEUP}));
  dt::mouse_move({x, 100 + 100});
  pump();
  plat::advance_clock(50);
  pump();
  EXPECT_EQ(codes().size(), 3u);
  dt::button_up({x, 100 + 100});
  pump();
  EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 47);
}

TEST_F(ScrollBars, DraggingTheThumbTracksItAndEndsWithItsPosition)
{
  HWND hwnd = vertical_window();
  const int x = 100 + 300 - 8;
  g_seen.clear();
  dt::button_down({x, 100 + kBar + 3});
  pump();
  dt::mouse_move({x, 100 + 90});
  pump();
  SCROLLINFO si{sizeof si, SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(hwnd, SB_VERT, &si));
  EXPECT_EQ(si.nTrackPos, (90 - 3 - kBar) * 90 / 150);
  dt::mouse_move({x, 100 + 199});
  pump();
  dt::button_up({x, 100 + 199});
  pump();
  ASSERT_GE(g_scrolls.size(), 3u);
  EXPECT_EQ(g_scrolls[0].code, SB_THUMBTRACK);
  const Scroll& position = g_scrolls[g_scrolls.size() - 2];
  EXPECT_EQ(position.code, SB_THUMBPOSITION);
  EXPECT_EQ(position.pos, 90);  // max - page + 1
  EXPECT_EQ(g_scrolls.back().code, SB_ENDSCROLL);
  EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 90);
  // The window's own procedure saw no client mouse messages for the drag.
  for (UINT msg : {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP})
    EXPECT_EQ(std::count(g_seen.begin(), g_seen.end(), msg), 0) << msg;
  dt::Pixels pixels;
  ASSERT_TRUE(dt::window_pixels(hwnd, &pixels));
  EXPECT_TRUE(dt::write_png(pixels, png_path("window_bar_bottom.png")));
  EXPECT_EQ(pixel(hwnd, 300 - 8, 200 - kBar - 8), GetSysColor(COLOR_BTNFACE));  // the thumb at the end
  EXPECT_TRUE(is_track(pixel(hwnd, 300 - 8, kBar + 8)));
}

TEST_F(ScrollBars, APageThatCoversTheRangeHidesTheBarUnlessItAsksToDisable)
{
  HWND hwnd = vertical_window();
  RECT client;
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, 300 - kBar);
  // Without redraw the thumb stays drawn where it was; with it, it moves at once.
  SetScrollPos(hwnd, SB_VERT, 45, FALSE);
  EXPECT_EQ(pixel(hwnd, 300 - 8, kBar + 4), GetSysColor(COLOR_BTNFACE));
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 95, 0};
  EXPECT_EQ(SetScrollInfo(hwnd, SB_VERT, &si, TRUE), 90);  // clamped to max - page + 1
  EXPECT_TRUE(is_track(pixel(hwnd, 300 - 8, kBar + 4)));
  EXPECT_EQ(pixel(hwnd, 300 - 8, 200 - kBar - 4), GetSysColor(COLOR_BTNFACE));

  si = {sizeof si, SIF_PAGE, 0, 0, 100, 0, 0};
  g_seen.clear();
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
  EXPECT_FALSE(GetWindowLongA(hwnd, GWL_STYLE) & WS_VSCROLL);
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, 300);
  EXPECT_NE(std::find(g_seen.begin(), g_seen.end(), UINT(WM_SIZE)), g_seen.end());
  EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 0);

  si = {sizeof si, SIF_PAGE | SIF_DISABLENOSCROLL, 0, 0, 100, 0, 0};
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
  EXPECT_TRUE(GetWindowLongA(hwnd, GWL_STYLE) & WS_VSCROLL);
  pump();
  EXPECT_EQ(pixel(hwnd, 300 - kBar + 8, 8), GetSysColor(COLOR_GRAYTEXT));  // a grey arrow, no thumb
  EXPECT_TRUE(is_track(pixel(hwnd, 300 - kBar + 3, kBar + 3)));
  dt::click({100 + 300 - 8, 100 + 200 - 5});
  pump();
  EXPECT_TRUE(g_scrolls.empty());

  // Scrollable again: shown and enabled. A disabled arrow takes no clicks, the other does.
  si = {sizeof si, SIF_PAGE, 0, 0, 10, 0, 0};
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
  SetScrollPos(hwnd, SB_VERT, 5, TRUE);
  EXPECT_TRUE(EnableScrollBar(hwnd, SB_VERT, ESB_DISABLE_DOWN));
  EXPECT_FALSE(EnableScrollBar(hwnd, SB_VERT, ESB_DISABLE_DOWN));
  dt::click({100 + 300 - 8, 100 + 200 - 5});
  dt::click({100 + 300 - 8, 100 + 5});
  pump();
  EXPECT_EQ(codes(), (std::vector<int>{SB_LINEUP, SB_ENDSCROLL}));

  // A disabled window shows and takes it in its bars.
  EnableWindow(hwnd, FALSE);
  EXPECT_EQ(pixel(hwnd, 300 - kBar + 8, 8), GetSysColor(COLOR_GRAYTEXT));
  EnableWindow(hwnd, TRUE);
  EXPECT_EQ(pixel(hwnd, 300 - kBar + 8, 8), GetSysColor(COLOR_BTNTEXT));

  // ShowScrollBar and SetScrollRange change the bars and the client area with them.
  ShowScrollBar(hwnd, SB_BOTH, TRUE);
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.bottom, 200 - kBar);
  ShowScrollBar(hwnd, SB_HORZ, FALSE);
  SetScrollRange(hwnd, SB_VERT, 0, 0, TRUE);
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 200);
}

}  // namespace
