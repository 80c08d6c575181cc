// Tooltips on the headless display with the manual clock: shown after the hover delay, hidden
// when the mouse leaves or clicks, texts from the tool or from its window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CommctrlHost.h"
#include "plat/clock.h"

namespace {

namespace dt = plat::display_test;
using namespace testutil;

// Hovers the mouse over a tool, moves a manual clock forward and checks when the tooltip appears,
// what it says and when it goes. The clock is a member, so it is in place before SetUp creates the
// windows, and advance() moves it and then pumps so that due timers are handled. A tool is either
// the child window m_tool, whose mouse messages the tooltip watches itself, or a rectangle of the
// host, whose messages the test must relay. The mouse is moved off the host before each test, so a
// hover starts from a known state.
class ToolTip : public ::testing::Test {
protected:
  void SetUp() override
  {
    plat::register_common_controls();
    m_host = make_host(100, 100, 300, 200);
    m_tool = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 20, 20, 80, 40, m_host, reinterpret_cast<HMENU>(7),
                             nullptr, nullptr);
    if (!m_tool) {  // the standard controls may not be there: any child window does
      WNDCLASSA wc{};
      wc.lpfnWndProc = DefWindowProcA;
      wc.lpszClassName = "ToolTipTestTool";
      // On a later test the class exists already and registering fails; creating the window below
      // works all the same.
      RegisterClassA(&wc);
      m_tool = CreateWindowExA(0, "ToolTipTestTool", "", WS_CHILD | WS_VISIBLE, 20, 20, 80, 40, m_host,
                               reinterpret_cast<HMENU>(7), nullptr, nullptr);
    }
    ASSERT_NE(m_tool, nullptr);
    m_tip = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP, 0, 0, 0, 0, m_host, nullptr, nullptr, nullptr);
    ASSERT_NE(m_tip, nullptr);
    // The host starts at (100,100), so (5,5) is off the host and the tool.
    dt::mouse_move(POINT{5, 5});
    pump();
  }
  void TearDown() override
  {
    DestroyWindow(m_tip);
    DestroyWindow(m_host);
    pump();
  }
  // TTF_IDISHWND says that uId holds a window handle. TTF_SUBCLASS lets the tooltip see that
  // window's mouse messages without relaying. The text is not const because the structure takes a
  // plain LPSTR.
  void add_window_tool(LPSTR text, UINT flags = TTF_IDISHWND | TTF_SUBCLASS)
  {
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = flags;
    ti.hwnd = m_host;
    ti.uId = reinterpret_cast<UINT_PTR>(m_tool);
    ti.lpszText = text;
    ASSERT_TRUE(SendMessageA(m_tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
  }
  void advance(plat::Ticks ms)
  {
    // The clock moves first; pumping before it would find no timer due.
    plat::advance_clock(ms);
    pump();
  }
  plat::ManualClockScope m_clock{1000};
  HWND m_host = nullptr;
  HWND m_tool = nullptr;
  HWND m_tip = nullptr;
};

TEST_F(ToolTip, ShowsAfterTheHoverDelayWithItsTextAndHidesOnLeave)
{
  char text[] = "同意";
  add_window_tool(text);
  SendMessageA(m_tip, TTM_SETDELAYTIME, TTDT_INITIAL, 300);
  dt::mouse_move(to_screen(m_tool, 10, 10));
  pump();
  EXPECT_FALSE(plat::tooltip_shown(m_tip));
  // Tests the limit exactly: nothing after 299 ms, shown once one more makes 300.
  advance(299);
  EXPECT_FALSE(plat::tooltip_shown(m_tip));
  advance(1);
  ASSERT_TRUE(plat::tooltip_shown(m_tip));
  EXPECT_EQ(plat::tooltip_text(m_tip), "同意");
  EXPECT_TRUE(GetWindowLongA(m_tip, GWL_STYLE) & WS_POPUP);
  DWORD ex = GetWindowLongA(m_tip, GWL_EXSTYLE);
  EXPECT_TRUE((ex & WS_EX_TOPMOST) && (ex & WS_EX_TOOLWINDOW));

  // The popup is sized to its text in the tooltip's font.
  HDC dc = CreateCompatibleDC(nullptr);
  // The width is measured in the font the tooltip is expected to use; another font would give a
  // different extent.
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE extent{};
  GetTextExtentPoint32(dc, text, int(strlen(text)), &extent);
  SelectObject(dc, old);
  DeleteDC(dc);
  RECT rc{};
  GetWindowRect(m_tip, &rc);
  // The popup must be wider than its text, but by less than 20 pixels of margin.
  EXPECT_GT(rc.right - rc.left, extent.cx);
  EXPECT_LT(rc.right - rc.left, extent.cx + 20);
  EXPECT_GE(rc.bottom - rc.top, extent.cy);

  // The tool covers 20 to 99 by 20 to 59 in the host, so (200,150) is on the host but off the
  // tool.
  dt::mouse_move(to_screen(m_host, 200, 150));
  pump();
  advance(100);
  EXPECT_FALSE(plat::tooltip_shown(m_tip));
  EXPECT_FALSE(IsWindowVisible(m_tip));
}

TEST_F(ToolTip, AClickHidesTheTipUntilTheMouseComesBack)
{
  char text[] = "单张";
  add_window_tool(text);
  POINT on_tool = to_screen(m_tool, 10, 10);
  dt::mouse_move(on_tool);
  pump();
  // No delay was set in this test, so the default initial delay applies, which is the double-click
  // time.
  advance(GetDoubleClickTime());
  ASSERT_TRUE(plat::tooltip_shown(m_tip));
  dt::click(on_tool);
  pump();
  EXPECT_FALSE(plat::tooltip_shown(m_tip));
  // The mouse still rests on the tool, yet no amount of waiting may bring the tip back; only
  // leaving and returning starts a new hover.
  advance(2000);
  EXPECT_FALSE(plat::tooltip_shown(m_tip));
  dt::mouse_move(to_screen(m_host, 200, 150));
  pump();
  advance(200);
  dt::mouse_move(on_tool);
  pump();
  advance(GetDoubleClickTime());
  EXPECT_TRUE(plat::tooltip_shown(m_tip));
}

TEST_F(ToolTip, ARectangleToolAsksItsWindowForTheTextThroughRelayedMessages)
{
  // uFlags stays 0, so uId is a plain number and the rectangle is in the host's client
  // coordinates. Nothing is subclassed, so the tooltip learns of mouse moves only from
  // TTM_RELAYEVENT.
  TOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = m_host;
  ti.uId = 42;
  ti.rect = RECT{150, 100, 250, 180};
  // Instead of storing a text, the tooltip asks the host with TTN_GETDISPINFOA when it needs one.
  ti.lpszText = LPSTR_TEXTCALLBACKA;
  ASSERT_TRUE(SendMessageA(m_tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
  EXPECT_EQ(SendMessageA(m_tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  UINT_PTR asked_for = 0;
  answer() = [&](NMHDR* nm) -> LRESULT {
    if (nm->code == TTN_GETDISPINFOA) {
      // The id tells which tool is asking and is compared with 42 after the tip is shown.
      asked_for = nm->idFrom;
      strcpy(reinterpret_cast<NMTTDISPINFOA*>(nm)->szText, "炸弹");
    }
    return 0;
  };
  POINT inside = to_screen(m_host, 160, 110);
  // The cursor is put at the same point that the relayed message reports, so both agree.
  SetCursorPos(inside.x, inside.y);
  pump();
  MSG msg{m_host, WM_MOUSEMOVE, 0, MAKELPARAM(160, 110), 0, inside};
  SendMessageA(m_tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
  advance(GetDoubleClickTime());
  ASSERT_TRUE(plat::tooltip_shown(m_tip));
  EXPECT_EQ(asked_for, 42u);
  EXPECT_EQ(plat::tooltip_text(m_tip), "炸弹");

  // Outside the rectangle the tip goes; deactivated it never comes.
  msg.lParam = MAKELPARAM(10, 110);
  // x 10 is left of the rectangle, which starts at 150, so the tip must go at once, without time
  // passing.
  SendMessageA(m_tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
  EXPECT_FALSE(plat::tooltip_shown(m_tip));
  SendMessageA(m_tip, TTM_ACTIVATE, FALSE, 0);
  msg.lParam = MAKELPARAM(160, 110);
  SendMessageA(m_tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
  // Twice the delay that sufficed above, so a tip that was merely late would be caught.
  advance(GetDoubleClickTime() * 2);
  EXPECT_FALSE(plat::tooltip_shown(m_tip));
}

TEST_F(ToolTip, UpdatedTextAndDeletedToolsAreKept)
{
  char first[] = "左排序", second[] = "右排序";
  // No TTF_SUBCLASS: this test reads and changes the tool's data and never hovers.
  add_window_tool(first, TTF_IDISHWND);
  TOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND;
  ti.hwnd = m_host;
  ti.uId = reinterpret_cast<UINT_PTR>(m_tool);
  ti.lpszText = second;
  // The tool is found again by hwnd and uId, so both must match the values used when it was added.
  SendMessageA(m_tip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
  char buffer[80] = {};
  ti.lpszText = buffer;
  // The same structure now points to the receiving buffer, and wParam passes its size.
  SendMessageA(m_tip, TTM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(&ti));
  EXPECT_STREQ(buffer, "右排序");
  // Setting the width returns the previous one; -1 means that no limit was set.
  EXPECT_EQ(SendMessageA(m_tip, TTM_SETMAXTIPWIDTH, 0, 400), -1);
  EXPECT_EQ(SendMessageA(m_tip, TTM_GETMAXTIPWIDTH, 0, 0), 400);
  SendMessageA(m_tip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  EXPECT_EQ(SendMessageA(m_tip, TTM_GETTOOLCOUNT, 0, 0), 0);
}

}  // namespace
