// The controls that scroll their content by their own window bars, on the headless display: the
// rich edit, the list view, the list box and the combo box's drop-down list. Each test scrolls
// by the mouse on the bar (arrow, track, thumb) and by the control's own keys or wheel, and
// checks where the content and the bar stand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "plat/clock.h"
#include "platform/controls/listview/CommctrlHost.h"
#include "platform/user/PrivateRuntimeDir.h"
#include "plat/controls.h"
#include "win/controls.h"
#include "win/richedit.h"

static testutil::PrivateRuntimeDir g_runtime_dir;

namespace {

namespace dt = plat::display_test;
using namespace testutil;

constexpr int kBar = 17;  // SM_CXVSCROLL and SM_CYHSCROLL

// Pictures go to VRAK_TEST_PNG_DIR when it is set (to look at them), else the private folder.
void write_png(HWND hwnd, const char* name)
{
  const char* folder = getenv("VRAK_TEST_PNG_DIR");
  std::string path = std::string(folder && *folder ? folder : g_runtime_dir.path().c_str()) + "/" + name;
  dt::Pixels pixels;
  ASSERT_TRUE(dt::window_pixels(hwnd, &pixels));
  EXPECT_TRUE(dt::write_png(pixels, path));
}

// The track of a bar: the bar colour dotted with the highlight colour.
bool is_track(COLORREF colour)
{
  return colour == GetSysColor(COLOR_SCROLLBAR) || colour == GetSysColor(COLOR_BTNHIGHLIGHT);
}

// Where a window's vertical and horizontal bars are on the screen: right of and below its
// client area.
struct Bars {
  RECT vertical;
  RECT horizontal;
};

Bars bars_of(HWND hwnd)
{
  RECT client;
  GetClientRect(hwnd, &client);
  POINT origin = to_screen(hwnd, 0, 0);
  OffsetRect(&client, origin.x, origin.y);
  return {{client.right, client.top, client.right + kBar, client.bottom},
          {client.left, client.bottom, client.right, client.bottom + kBar}};
}

// Mouse work on a vertical bar of the window's own.
void click_down_arrow(HWND hwnd)
{
  RECT bar = bars_of(hwnd).vertical;
  dt::click({bar.left + 8, bar.bottom - 5});
  pump();
}

void click_track_below_thumb(HWND hwnd)
{
  RECT bar = bars_of(hwnd).vertical;
  dt::click({bar.left + 8, bar.bottom - kBar - 3});
  pump();
}

// Drags the thumb, while it is at the top, past the bottom of the bar.
void drag_thumb_to_bottom(HWND hwnd)
{
  RECT bar = bars_of(hwnd).vertical;
  dt::button_down({bar.left + 8, bar.top + kBar + 2});
  pump();
  dt::mouse_move({bar.left + 8, bar.bottom + 40});
  pump();
  dt::button_up({bar.left + 8, bar.bottom + 40});
  pump();
}

bool has_style(HWND hwnd, DWORD bits) { return (DWORD(GetWindowLongA(hwnd, GWL_STYLE)) & bits) == bits; }

class ScrollingControls : public ::testing::Test {
protected:
  void SetUp() override
  {
    plat::register_control_classes();
    plat::register_common_controls();
    m_host = make_host(40, 40, 520, 320);
    ASSERT_NE(m_host, nullptr);
  }
  void TearDown() override
  {
    DestroyWindow(m_host);
    pump();
  }
  HWND child(LPCSTR cls, DWORD style, int x, int y, int cx, int cy, DWORD ex_style = 0)
  {
    HWND hwnd = CreateWindowExA(ex_style, cls, "", WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, m_host,
                                reinterpret_cast<HMENU>(UINT_PTR(100)), nullptr, nullptr);
    EXPECT_NE(hwnd, nullptr) << cls;
    return hwnd;
  }
  HWND m_host = nullptr;
};

TEST_F(ScrollingControls, ARichEditOfTwoHundredLinesScrollsByItsBar)
{
  HWND edit = child(RICHEDIT_CLASSA, WS_VSCROLL | ES_MULTILINE | ES_READONLY, 10, 10, 200, 120);
  std::string text;
  for (int i = 1; i <= 200; ++i)
    text += "第" + std::to_string(i) + "行 line " + std::to_string(i) + (i < 200 ? "\r\n" : "");
  SetWindowTextA(edit, text.c_str());
  pump();
  write_png(m_host, "richedit_bar.png");
  ASSERT_TRUE(has_style(edit, WS_VSCROLL));
  RECT client;
  GetClientRect(edit, &client);
  EXPECT_EQ(client.right, 200 - kBar);
  ClientPixels pixels(edit);
  EXPECT_EQ(pixels.at(client.right + 3, 3), GetSysColor(COLOR_BTNFACE));  // the up arrow
  EXPECT_TRUE(is_track(pixels.at(client.right + 8, 60)));
  EXPECT_EQ(pixels.at(client.right + 3, kBar + 2), GetSysColor(COLOR_BTNFACE));  // the thumb at the top

  auto first = [&] { return int(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0)); };
  auto line_y = [&](int line) {
    POINT at{};
    SendMessageA(edit, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at), SendMessageA(edit, EM_LINEINDEX, line, 0));
    return int(at.y);
  };
  EXPECT_EQ(first(), 0);
  click_down_arrow(edit);
  EXPECT_EQ(first(), 1);
  int line_height = line_y(3) - line_y(2);
  ASSERT_GT(line_height, 0);
  click_track_below_thumb(edit);
  EXPECT_GE(first(), 1 + 120 / line_height - 1);
  EXPECT_LE(first(), 1 + 120 / line_height + 1);
  SendMessageA(edit, WM_VSCROLL, SB_TOP, 0);
  pump();
  drag_thumb_to_bottom(edit);
  // The last line shows, wholly, at the bottom.
  EXPECT_GT(line_y(199), 0);
  EXPECT_LE(line_y(199) + line_height, client.bottom);
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(edit, SB_VERT, &si);
  EXPECT_EQ(si.nPos, si.nMax - int(si.nPage) + 1);
  write_png(m_host, "richedit_bar_bottom.png");

  // The wheel moves the bar with the text.
  SetFocus(edit);
  dt::wheel(to_screen(edit, 50, 50), WHEEL_DELTA);
  pump();
  GetScrollInfo(edit, SB_VERT, &si);
  EXPECT_LT(si.nPos, si.nMax - int(si.nPage) + 1);
}

TEST_F(ScrollingControls, AListViewOfSeventyTwoRowsScrollsByItsBars)
{
  HWND list = child(WC_LISTVIEWA, LVS_REPORT | LVS_SHOWSELALWAYS, 10, 10, 260, 140, WS_EX_CLIENTEDGE);
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  const char* captions[] = {"玩家", "积分", "局数"};
  for (int c = 0; c < 3; ++c) {
    LVCOLUMNA column{};
    column.mask = LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.cx = 120;
    column.pszText = const_cast<char*>(captions[c]);
    column.iSubItem = c;
    SendMessageA(list, LVM_INSERTCOLUMNA, WPARAM(c), reinterpret_cast<LPARAM>(&column));
  }
  for (int i = 0; i < 72; ++i) {
    std::string name = "玩家" + std::to_string(i + 1), score = std::to_string(i * 10);
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = name.data();
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    item.iSubItem = 1;
    item.pszText = score.data();
    SendMessageA(list, LVM_SETITEMTEXTA, WPARAM(i), reinterpret_cast<LPARAM>(&item));
  }
  pump();
  write_png(m_host, "listview_bars.png");
  // Columns 360 wide in a list 256 wide inside its edge: both bars.
  ASSERT_TRUE(has_style(list, WS_VSCROLL | WS_HSCROLL));
  RECT client;
  GetClientRect(list, &client);
  EXPECT_EQ(client.right, 256 - kBar);
  EXPECT_EQ(client.bottom, 136 - kBar);
  int per_page = int(SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0));
  ASSERT_GT(per_page, 2);
  auto top = [&] { return int(SendMessageA(list, LVM_GETTOPINDEX, 0, 0)); };

  click_down_arrow(list);
  EXPECT_EQ(top(), 1);
  click_track_below_thumb(list);
  EXPECT_EQ(top(), 1 + per_page);
  SendMessageA(list, WM_VSCROLL, SB_TOP, 0);
  drag_thumb_to_bottom(list);
  EXPECT_EQ(top(), 72 - per_page);
  RECT last{LVIR_BOUNDS, 0, 0, 0};
  SendMessageA(list, LVM_GETITEMRECT, 71, reinterpret_cast<LPARAM>(&last));
  EXPECT_LE(last.bottom, client.bottom);
  EXPECT_EQ(GetScrollPos(list, SB_VERT), 72 - per_page);
  // Keys move the bar with the rows.
  SetFocus(list);
  dt::key_press(VK_HOME);
  pump();
  EXPECT_EQ(GetScrollPos(list, SB_VERT), 0);

  // Sideways: the header and the rows move together.
  HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  RECT bar = bars_of(list).horizontal;
  dt::click({bar.right - 5, bar.top + 8});
  pump();
  RECT header_rect;
  GetWindowRect(header, &header_rect);
  POINT header_left{header_rect.left, header_rect.top};
  ScreenToClient(list, &header_left);
  RECT cell{LVIR_BOUNDS, 1, 0, 0};
  SendMessageA(list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&cell));
  EXPECT_LT(header_left.x, 0);
  EXPECT_EQ(header_left.x, -GetScrollPos(list, SB_HORZ));
  EXPECT_EQ(cell.left, 120 + header_left.x);
  dt::click({bar.right - kBar - 3, bar.top + 8});  // the track: to the end
  pump();
  EXPECT_EQ(GetScrollPos(list, SB_HORZ), 360 - int(client.right));
  GetWindowRect(header, &header_rect);
  EXPECT_EQ(header_rect.right, to_screen(list, client.right, 0).x);  // the header still reaches the edge
  int clicked = -1;
  answer() = [&](NMHDR* nm) -> LRESULT {
    if (nm->code == NM_CLICK)
      clicked = reinterpret_cast<NMITEMACTIVATE*>(nm)->iSubItem;
    return 0;
  };
  dt::click(to_screen(list, client.right - 10, 30));  // the right end shows the last column
  pump();
  EXPECT_EQ(clicked, 2);
  write_png(m_host, "listview_bars_scrolled.png");
}

TEST_F(ScrollingControls, GridLinesLeaveTheFocusRectangleWhole)
{
  HWND list = child(WC_LISTVIEWA, LVS_REPORT | LVS_SHOWSELALWAYS, 10, 10, 240, 100);
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  LVCOLUMNA column{};
  column.mask = LVCF_WIDTH | LVCF_TEXT;
  column.cx = 100;
  column.pszText = const_cast<char*>("名字");
  SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  for (int i = 0; i < 3; ++i) {
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = const_cast<char*>("甲乙");
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
  LVITEMA state{};
  state.stateMask = LVIS_FOCUSED;
  state.state = LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
  SetFocus(list);
  pump();
  write_png(m_host, "listview_grid_focus.png");
  RECT row{LVIR_BOUNDS, 0, 0, 0};
  SendMessageA(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
  ClientPixels pixels(list);
  COLORREF grid = GetSysColor(COLOR_BTNFACE);
  int off_grid_bottom = 0, off_grid_right = 0;
  for (int x = row.left + 1; x < row.right - 1; ++x)
    off_grid_bottom += pixels.at(x, row.bottom - 1) != grid;
  for (int y = row.top + 1; y < row.bottom - 1; ++y)
    off_grid_right += pixels.at(row.right - 1, y) != grid;
  // The dotted focus lines: every other pixel of the bottom and right edges.
  EXPECT_GE(off_grid_bottom, (row.right - row.left) / 2 - 2);
  EXPECT_GE(off_grid_right, (row.bottom - row.top) / 2 - 2);
}

TEST_F(ScrollingControls, AListBoxOfFortyItemsScrollsByItsBarAndHidesItWhenAllFit)
{
  HWND list = child("ListBox", WS_VSCROLL | WS_BORDER | LBS_NOTIFY, 10, 10, 150, 122);
  for (int i = 1; i <= 40; ++i)
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("第" + std::to_string(i) + "项").c_str()));
  pump();
  write_png(m_host, "listbox_bar.png");
  ASSERT_TRUE(has_style(list, WS_VSCROLL));
  RECT client;
  GetClientRect(list, &client);
  EXPECT_EQ(client.right, 148 - kBar);
  ClientPixels pixels(list);
  EXPECT_EQ(pixels.at(client.right + 8, client.bottom - 8), GetSysColor(COLOR_BTNTEXT));  // the down triangle
  int rows = client.bottom / int(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
  auto top = [&] { return int(SendMessageA(list, LB_GETTOPINDEX, 0, 0)); };

  click_down_arrow(list);
  EXPECT_EQ(top(), 1);
  click_track_below_thumb(list);
  EXPECT_EQ(top(), 1 + rows);
  SendMessageA(list, WM_VSCROLL, SB_TOP, 0);
  drag_thumb_to_bottom(list);
  EXPECT_EQ(top(), 40 - rows);
  RECT last{};
  SendMessageA(list, LB_GETITEMRECT, 39, reinterpret_cast<LPARAM>(&last));
  EXPECT_LE(last.bottom, client.bottom);
  // The keys and the wheel move the bar too.
  SetFocus(list);
  dt::key_press(VK_HOME);
  pump();
  EXPECT_EQ(GetScrollPos(list, SB_VERT), 0);
  dt::wheel(to_screen(list, 20, 20), -WHEEL_DELTA);
  pump();
  EXPECT_EQ(GetScrollPos(list, SB_VERT), 3);

  // All items in view: no bar, or a disabled one with LBS_DISABLENOSCROLL.
  HWND few = child("ListBox", WS_VSCROLL | WS_BORDER, 200, 10, 120, 122);
  HWND kept = child("ListBox", WS_VSCROLL | WS_BORDER | LBS_DISABLENOSCROLL, 340, 10, 120, 122);
  for (HWND box : {few, kept})
    for (const char* s : {"甲", "乙", "丙"})
      SendMessageA(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  pump();
  EXPECT_FALSE(has_style(few, WS_VSCROLL));
  GetClientRect(few, &client);
  EXPECT_EQ(client.right, 118);
  ASSERT_TRUE(has_style(kept, WS_VSCROLL));
  GetClientRect(kept, &client);
  EXPECT_EQ(ClientPixels(kept).at(client.right + 8, client.bottom - 8), GetSysColor(COLOR_GRAYTEXT));
  click_down_arrow(kept);
  EXPECT_EQ(SendMessageA(kept, LB_GETTOPINDEX, 0, 0), 0);
  write_png(m_host, "listbox_bars.png");
}

TEST_F(ScrollingControls, ADroppedListScrollsByItsBarAndStaysOpen)
{
  HWND combo = child("ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL, 10, 10, 150, 160);
  for (int i = 1; i <= 30; ++i)
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("选项" + std::to_string(i)).c_str()));
  SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
  pump();
  HWND list = plat::combo_list_window(combo);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(IsWindowVisible(list));
  ASSERT_TRUE(has_style(list, WS_VSCROLL));
  write_png(list, "combo_list_bar.png");
  // One border, the window's own: the items start right inside it.
  EXPECT_EQ(ClientPixels(list).at(-1, 30), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_EQ(ClientPixels(list).at(0, 30), GetSysColor(COLOR_WINDOW));
  click_down_arrow(list);
  EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 1);
  EXPECT_TRUE(IsWindowVisible(list));
  EXPECT_EQ(GetCapture(), combo);
  // A click on an item still chooses it.
  RECT item{};
  SendMessageA(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
  dt::click(to_screen(list, 20, (item.top + item.bottom) / 2));
  pump();
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
}

// What a "ScrollBar" control tells its parent, applied to the control as a parent would.
std::vector<int> g_bar_codes;

LRESULT CALLBACK bar_parent_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  if (msg == WM_VSCROLL && lp) {
    HWND bar = reinterpret_cast<HWND>(lp);
    g_bar_codes.push_back(LOWORD(wp));
    int pos = GetScrollPos(bar, SB_CTL);
    if (LOWORD(wp) == SB_LINEDOWN)
      SetScrollPos(bar, SB_CTL, pos + 1, TRUE);
    else if (LOWORD(wp) == SB_THUMBTRACK || LOWORD(wp) == SB_THUMBPOSITION)
      SetScrollPos(bar, SB_CTL, short(HIWORD(wp)), TRUE);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

TEST_F(ScrollingControls, TheScrollBarControlRepeatsAHeldArrowAndDragsItsThumbLikeAWindowBar)
{
  plat::ManualClockScope clock;
  WNDCLASSA wc{};
  wc.lpfnWndProc = bar_parent_proc;
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = "BarParent";
  RegisterClassA(&wc);
  HWND parent =
      CreateWindowExA(0, "BarParent", "", WS_CHILD | WS_VISIBLE, 300, 10, 100, 220, m_host, nullptr, nullptr, nullptr);
  HWND bar = CreateWindowExA(0, "ScrollBar", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 10, 10, 16, 200, parent, nullptr,
                             nullptr, nullptr);
  ASSERT_NE(bar, nullptr);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
  SetScrollInfo(bar, SB_CTL, &si, TRUE);
  pump();
  g_bar_codes.clear();
  POINT arrow = to_screen(bar, 8, 200 - 5);
  dt::button_down(arrow);
  pump();
  plat::advance_clock(400);
  pump();
  plat::advance_clock(50);
  pump();
  dt::button_up(arrow);
  pump();
  EXPECT_EQ(g_bar_codes, (std::vector<int>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}));
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 3);
  // The thumb dragged past the end stops at max - page + 1.
  SetScrollPos(bar, SB_CTL, 0, TRUE);
  g_bar_codes.clear();
  dt::button_down(to_screen(bar, 8, 16 + 2));
  pump();
  dt::mouse_move(to_screen(bar, 8, 260));
  pump();
  dt::button_up(to_screen(bar, 8, 260));
  pump();
  ASSERT_GE(g_bar_codes.size(), 3u);
  EXPECT_EQ(g_bar_codes[g_bar_codes.size() - 2], SB_THUMBPOSITION);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 90);
  write_png(parent, "scrollbar_control.png");
}

}  // namespace
