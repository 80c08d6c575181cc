// The report list view and its header on the headless display: rows and columns, custom draw
// colours in the pixels, clicks, header drags and row heights.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "CommctrlHost.h"
#include "platform/user/PrivateRuntimeDir.h"

// Drives report list views with messages and with simulated mouse input, then checks the replies,
// the notifications sent to the host window and the painted pixels. Each list is a child of the
// fixture's host, so its notifications go there: notices() holds what arrived, and a function
// assigned to answer() chooses the reply. Mouse input and repainting take effect once pump() has
// run, so the tests pump before they look. The tests that judge one action clear the notices
// first, to shut out those from building the list. The runtime directory object is static so that
// it exists before the first test starts.
static testutil::PrivateRuntimeDir g_runtime_dir;

namespace {

namespace dt = plat::display_test;
using namespace testutil;

// The fixture creates only the host. Each test makes its own list, because the styles under test
// differ.
class ListView : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The list view class has to be registered before make_list() can create a window of it.
    plat::register_common_controls();
    m_host = make_host(50, 50, 400, 300);
    ASSERT_NE(m_host, nullptr);
  }
  void TearDown() override
  {
    // TearDown also runs when SetUp stopped at its assertion, and the handle may then be null.
    // Destroying the host takes its child lists with it.
    if (IsWindow(m_host))
      DestroyWindow(m_host);
    pump();
  }
  HWND make_list(DWORD style = LVS_REPORT | LVS_SHOWSELALWAYS, DWORD ex = LVS_EX_FULLROWSELECT)
  {
    // The list is 300 x 200, and the fixed click points in the tests rely on that size.
    HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | style, 10, 10, 300, 200, m_host,
                                reinterpret_cast<HMENU>(1), nullptr, nullptr);
    EXPECT_NE(list, nullptr);
    // A mask of 0 in wParam means the whole extended style is replaced, so passing 0 for ex clears
    // full-row selection.
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LPARAM(ex));
    return list;
  }
  // Returns void because the ASSERT macros may only be used in functions that do.
  static void add_column(HWND list, int index, const char* caption, int width, int fmt = LVCFMT_LEFT)
  {
    LVCOLUMNA column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = fmt;
    column.cx = width;
    column.pszText = const_cast<char*>(caption);
    column.iSubItem = index;
    ASSERT_EQ(SendMessageA(list, LVM_INSERTCOLUMNA, WPARAM(index), reinterpret_cast<LPARAM>(&column)), index);
  }
  // Returns the index the control gave the row, or -1 on failure. The row text goes to column 0;
  // set_text() fills the other columns.
  static int add_row(HWND list, int index, const char* text, LPARAM data)
  {
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = index;
    item.pszText = const_cast<char*>(text);
    item.lParam = data;
    return int(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  }
  static void set_text(HWND list, int row, int column, const char* text)
  {
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = const_cast<char*>(text);
    // The row travels in wParam; from the structure this message needs only the column and the
    // text.
    ASSERT_TRUE(SendMessageA(list, LVM_SETITEMTEXTA, WPARAM(row), reinterpret_cast<LPARAM>(&item)));
  }
  static std::string text(HWND list, int row, int column)
  {
    // Zeroed first, so a call that writes nothing yields an empty string. Text beyond 127 bytes is
    // cut off.
    char buffer[128] = {};
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    SendMessageA(list, LVM_GETITEMTEXTA, WPARAM(row), reinterpret_cast<LPARAM>(&item));
    return buffer;
  }
  static RECT item_rect(HWND list, int row, int code = LVIR_BOUNDS)
  {
    // LVM_GETITEMRECT reads the wanted part from the left member and then overwrites the rectangle
    // with its answer.
    RECT rc{code, 0, 0, 0};
    SendMessageA(list, LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&rc));
    return rc;
  }
  // The search starts with the row after start, so -1 begins at row 0. It returns the row found or
  // -1.
  static int find_data(HWND list, LPARAM data, int start = -1, UINT extra = 0)
  {
    LVFINDINFOA find{};
    find.flags = LVFI_PARAM | extra;
    find.lParam = data;
    return int(SendMessageA(list, LVM_FINDITEMA, WPARAM(start), reinterpret_cast<LPARAM>(&find)));
  }
  HWND m_host = nullptr;
};

TEST_F(ListView, RowsAreFoundByTheirItemData)
{
  HWND list = make_list();
  add_column(list, 0, "用户名", 100);
  // The value 7 appears twice, at rows 0 and 2, so the start position decides which row is found.
  const LPARAM data[] = {7, 9, 7, 3};
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(add_row(list, i, "row", data[i]), i);
  EXPECT_EQ(find_data(list, 7), 0);
  EXPECT_EQ(find_data(list, 7, 0), 2);
  // Only row 3 follows row 2 and it holds 3, so nothing matches. With LVFI_WRAP in the next check
  // the search goes on from the top and finds row 0.
  EXPECT_EQ(find_data(list, 7, 2), -1);
  EXPECT_EQ(find_data(list, 7, 2, LVFI_WRAP), 0);
  EXPECT_EQ(find_data(list, 3), 3);
  EXPECT_EQ(find_data(list, 8), -1);
  // Rows inserted in front move the others down.
  ASSERT_EQ(add_row(list, 0, "first", 11), 0);
  // The row holding 3 was at index 3 and the insertion in front moved it to 4; the data moved
  // along with its row.
  EXPECT_EQ(find_data(list, 3), 4);
  ASSERT_TRUE(SendMessageA(list, LVM_DELETEITEM, 0, 0));
  EXPECT_EQ(find_data(list, 11), -1);
  EXPECT_NE(find_notice(LVN_DELETEITEM), nullptr);
}

TEST_F(ListView, AColumnInsertedAtPositionTwoShiftsTheOthersRight)
{
  HWND list = make_list();
  add_column(list, 0, "用户名", 100);
  add_column(list, 1, "总成绩", 75, LVCFMT_CENTER);
  add_column(list, 2, "第1局", 75, LVCFMT_CENTER);
  add_row(list, 0, "甲", 1);
  set_text(list, 0, 1, "10");
  set_text(list, 0, 2, "5");

  // Columns from position 2 on move right together with their cells: the "5" in column 2 must turn
  // up in column 3, and the new column 2 starts out empty.
  add_column(list, 2, "第2局", 60, LVCFMT_RIGHT);
  HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(GetDlgCtrlID(header), 0);
  EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 4);
  EXPECT_EQ(text(list, 0, 0), "甲");
  EXPECT_EQ(text(list, 0, 1), "10");
  EXPECT_EQ(text(list, 0, 2), "");
  EXPECT_EQ(text(list, 0, 3), "5");

  char caption[32] = {};
  LVCOLUMNA column{};
  column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
  column.pszText = caption;
  column.cchTextMax = sizeof caption;
  // Column 3 is the former column 2, so it must still have its caption, alignment and width of 75.
  // Width 60 belongs to the new column.
  ASSERT_TRUE(SendMessageA(list, LVM_GETCOLUMNA, 3, reinterpret_cast<LPARAM>(&column)));
  EXPECT_STREQ(caption, "第1局");
  EXPECT_EQ(column.fmt, LVCFMT_CENTER);
  EXPECT_EQ(column.cx, 75);
  EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 2, 0), 60);
  ASSERT_TRUE(SendMessageA(list, LVM_SETCOLUMNWIDTH, 2, 90));
  HDITEMA item{};
  item.mask = HDI_WIDTH;
  // The width was set through the list and is read here from the header, so the two must agree.
  SendMessageA(header, HDM_GETITEMA, 2, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(item.cxy, 90);

  // Deleting every column, always column 0, leaves none.
  while (SendMessageA(header, HDM_GETITEMCOUNT, 0, 0) > 0)
    ASSERT_TRUE(SendMessageA(list, LVM_DELETECOLUMN, 0, 0));
  // A column count of zero makes the deletion fail. The assertion in the loop above also ends the
  // test if a deletion fails, so the loop cannot spin forever.
  EXPECT_FALSE(SendMessageA(list, LVM_DELETECOLUMN, 0, 0));
}

TEST_F(ListView, CustomDrawColoursReachThePixels)
{
  HWND list = make_list(LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER);
  add_column(list, 0, "a", 100);
  add_column(list, 1, "b", 100);
  for (int i = 0; i < 3; ++i)
    add_row(list, i, "", i);
  const COLORREF red = RGB(255, 0, 0), green = RGB(0, 200, 0);
  // The control asks in stages, and each reply decides whether the next stage comes.
  // CDRF_NOTIFYITEMDRAW brings one call per row, and CDRF_NOTIFYSUBITEMDRAW, returned for row 1
  // only, brings one call per cell.
  answer() = [&](NMHDR* nm) -> LRESULT {
    if (nm->code != NM_CUSTOMDRAW)
      return 0;
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(nm);
    switch (cd->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      if (cd->nmcd.dwItemSpec == 1) {
        cd->clrTextBk = red;
        return CDRF_NOTIFYSUBITEMDRAW;
      }
      if (cd->nmcd.dwItemSpec == 2)
        return CDRF_SKIPDEFAULT;
      return CDRF_DODEFAULT;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
      // Column 0 is left alone here, so the red set in the row stage has to carry over into its
      // cell; only column 1 turns green.
      if (cd->iSubItem == 1)
        cd->clrTextBk = green;
      SelectObject(cd->nmcd.hdc, GetStockObject(DEFAULT_GUI_FONT));
      // CDRF_NEWFONT tells the control that the font in the DC was changed.
      return CDRF_NEWFONT;
    default:
      return CDRF_DODEFAULT;
    }
  };
  // Repaints the whole list with the answer function in place.
  InvalidateRect(list, nullptr, TRUE);
  pump();
  RECT row0 = item_rect(list, 0), row1 = item_rect(list, 1), row2 = item_rect(list, 2);
  // The middle of each row is sampled, away from its edges. The rows have empty texts, so no glyph
  // can cover the point. x 50 lies in column 0 and x 150 in column 1.
  int y0 = (row0.top + row0.bottom) / 2, y1 = (row1.top + row1.bottom) / 2, y2 = (row2.top + row2.bottom) / 2;
  EXPECT_EQ(client_pixel(list, 50, y0), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(client_pixel(list, 50, y1), red);
  EXPECT_EQ(client_pixel(list, 150, y1), green);
  // Row 2 answered CDRF_SKIPDEFAULT, so only the window background shows there.
  EXPECT_EQ(client_pixel(list, 50, y2), GetSysColor(COLOR_WINDOW));
}

TEST_F(ListView, ADoubleClickOnARowNotifiesItsIndex)
{
  HWND list = make_list(LVS_REPORT | LVS_SINGLESEL);
  add_column(list, 0, "a", 100);
  add_column(list, 1, "b", 100);
  for (int i = 0; i < 4; ++i)
    add_row(list, i, "row", 100 + i);
  pump();
  RECT row = item_rect(list, 2);
  // x 150 is in column 1. The list has full-row selection, so a click there counts for the row,
  // and the notice must also name sub-item 1.
  dt::double_click(to_screen(list, 150, (row.top + row.bottom) / 2));
  pump();
  const Notice* dbl = find_notice(NM_DBLCLK);
  ASSERT_NE(dbl, nullptr);
  EXPECT_EQ(dbl->item, 2);
  EXPECT_EQ(dbl->sub_item, 1);
  const Notice* click = find_notice(NM_CLICK);
  ASSERT_NE(click, nullptr);
  EXPECT_EQ(click->item, 2);
  // Searching from -1 includes row 0. The double click must have left row 2 selected, focused and
  // set as the selection mark.
  EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED), 2);
  EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 2);
  EXPECT_EQ(SendMessageA(list, LVM_GETSELECTIONMARK, 0, 0), 2);

  // A click below the rows selects nothing and reports no row.
  notices().clear();
  // y 190 is near the bottom of the 200 pixel high list, below the header and the four rows.
  dt::click(to_screen(list, 50, 190));
  pump();
  ASSERT_NE(find_notice(NM_CLICK), nullptr);
  EXPECT_EQ(find_notice(NM_CLICK)->item, -1);
  EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
}

TEST_F(ListView, SingleSelectionKeepsOneRowAndARefusedChangeKeepsTheState)
{
  HWND list = make_list(LVS_REPORT | LVS_SINGLESEL);
  add_column(list, 0, "a", 100);
  for (int i = 0; i < 3; ++i)
    add_row(list, i, "row", i);
  LVITEMA state{};
  // stateMask names the bits to change and state gives their new values, so only the selected bit
  // is touched.
  state.state = state.stateMask = LVIS_SELECTED;
  ASSERT_TRUE(SendMessageA(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state)));
  // With LVS_SINGLESEL, selecting row 1 must drop row 0, which leaves a count of 1 and not 2.
  ASSERT_TRUE(SendMessageA(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state)));
  EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMSTATE, 1, LVIS_SELECTED), LVIS_SELECTED);

  // TRUE in reply to LVN_ITEMCHANGING refuses the change. The answer is installed only now, so the
  // two selections above went through.
  answer() = [](NMHDR* nm) -> LRESULT { return nm->code == LVN_ITEMCHANGING ? TRUE : 0; };
  EXPECT_FALSE(SendMessageA(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&state)));
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMSTATE, 2, LVIS_SELECTED), 0);
}

TEST_F(ListView, BeginTrackAnsweredTrueKeepsTheColumnWidth)
{
  // The reply given to the start of the drag, the width expected after it, and whether an
  // end-of-drag notice is expected.
  struct Case {
    LRESULT answer;
    int expected;
    bool ends;
  };
  // The drag covers 40 pixels. Refused, the column stays at 100 and no end is reported; allowed,
  // it becomes 100 + 40 = 140.
  for (Case c : {Case{TRUE, 100, false}, Case{FALSE, 140, true}}) {
    HWND list = make_list();
    add_column(list, 0, "a", 100);
    add_column(list, 1, "b", 80);
    pump();
    notices().clear();
    answer() = [&](NMHDR* nm) -> LRESULT { return nm->code == HDN_BEGINTRACKA ? c.answer : 0; };
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    RECT rc{};
    GetClientRect(header, &rc);
    // Column 0 is 100 wide, so x 100 in the header is the divider between the two columns, where a
    // press starts resizing column 0.
    POINT start = to_screen(header, 100, rc.bottom / 2);
    dt::mouse_move(start);
    dt::button_down(start);
    // Pumped after each step, so that the press is handled as the start of a drag before the mouse
    // moves on.
    pump();
    dt::mouse_move(POINT{start.x + 40, start.y});
    pump();
    dt::button_up(POINT{start.x + 40, start.y});
    pump();
    ASSERT_NE(find_notice(HDN_BEGINTRACKA), nullptr);
    EXPECT_EQ(find_notice(HDN_BEGINTRACKA)->item, 0);
    EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0), c.expected);
    EXPECT_EQ(find_notice(HDN_ENDTRACKA) != nullptr, c.ends);
    // The next round creates its list at the same place with the same id, so this one has to go
    // first.
    DestroyWindow(list);
  }
}

TEST_F(ListView, AHeaderClickIsAColumnClickUnlessTheHeaderDoesNotSort)
{
  for (DWORD nosort : {DWORD(0), DWORD(LVS_NOSORTHEADER)}) {
    HWND list = make_list(LVS_REPORT | nosort);
    add_column(list, 0, "a", 100);
    add_column(list, 1, "b", 80);
    pump();
    notices().clear();
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    // Column 1 spans x 100 to 179, so 140 is in its middle, away from the dividers where a press
    // would resize.
    dt::click(to_screen(header, 140, 5));
    pump();
    const Notice* column = find_notice(LVN_COLUMNCLICK);
    if (nosort) {
      EXPECT_EQ(column, nullptr);
    } else {
      ASSERT_NE(column, nullptr);
      EXPECT_EQ(column->sub_item, 1);
      EXPECT_NE(find_notice(HDN_ITEMCLICKA), nullptr);  // the parent hears the header too
    }
    DestroyWindow(list);
  }
}

TEST_F(ListView, TheSmallImageListsHeightSetsTheRowHeight)
{
  // With LVS_SHAREIMAGELISTS the image lists stay the test's property, which is why it destroys
  // them itself at the end.
  HWND list = make_list(LVS_REPORT | LVS_SHAREIMAGELISTS);
  add_column(list, 0, "a", 100);
  add_row(list, 0, "a", 0);
  add_row(list, 1, "b", 0);
  RECT plain = item_rect(list, 0);
  int text_row = plain.bottom - plain.top;
  EXPECT_GT(text_row, 8);
  // Both image lists stay empty; only their image height of 24 or 4 matters here.
  HIMAGELIST tall = ImageList_Create(1, 24, ILC_COLOR8, 0, 1);
  HIMAGELIST low = ImageList_Create(1, 4, ILC_COLOR8, 0, 1);
  SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(tall));
  RECT row = item_rect(list, 1);
  // The taller of image and text decides, so the test holds for a display font higher than 24
  // pixels too.
  EXPECT_EQ(row.bottom - row.top, std::max(24, text_row));
  // Rows follow each other without a gap, so the distance between two tops equals the row height.
  EXPECT_EQ(item_rect(list, 1).top - item_rect(list, 0).top, row.bottom - row.top);
  // Setting a list returns the one it replaces. The new one is only 4 high, so the row falls back
  // to the text height instead of shrinking to 4.
  EXPECT_EQ(SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(low)),
            reinterpret_cast<LRESULT>(tall));
  row = item_rect(list, 0);
  EXPECT_EQ(row.bottom - row.top, text_row);
  DestroyWindow(list);
  // The list shared its image lists: they are still there.
  EXPECT_TRUE(ImageList_Destroy(tall));
  EXPECT_TRUE(ImageList_Destroy(low));
}

TEST_F(ListView, ImageListsGoWithAListThatDoesNotShareThem)
{
  HWND list = make_list();
  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 1, 1);
  SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
  DestroyWindow(list);
  // Without the sharing style the control destroyed the image list along with itself, so the
  // handle is already dead.
  EXPECT_FALSE(ImageList_Destroy(images));
}

TEST_F(ListView, HitTestsFindRowsAndCellsButNotTheHeader)
{
  // Extended style 0 turns off the full-row selection that make_list() sets by default.
  HWND list = make_list(LVS_REPORT, 0);
  add_column(list, 0, "a", 100);
  add_column(list, 1, "b", 100);
  for (int i = 0; i < 3; ++i)
    add_row(list, i, "row", i);
  RECT row1 = item_rect(list, 1);
  LVHITTESTINFO hit{};
  hit.pt = POINT{20, (row1.top + row1.bottom) / 2};
  EXPECT_EQ(SendMessageA(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
  EXPECT_TRUE(hit.flags & LVHT_ONITEM);
  // Without full-row selection only the first column hits; the sub-item test finds the cell.
  hit.pt.x = 150;
  EXPECT_EQ(SendMessageA(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);
  // The sub-item test returns the row and writes the column into the structure.
  EXPECT_EQ(SendMessageA(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
  EXPECT_EQ(hit.iSubItem, 1);
  hit.pt = POINT{20, 2};  // the header
  EXPECT_EQ(SendMessageA(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);
  hit.pt = POINT{20, 190};  // below the rows
  EXPECT_EQ(SendMessageA(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);
  EXPECT_TRUE(hit.flags & LVHT_NOWHERE);
}

TEST_F(ListView, RowsScrollWithTheWheelTheBarAndEnsureVisible)
{
  HWND list = make_list(LVS_REPORT);
  add_column(list, 0, "a", 100);
  for (int i = 0; i < 50; ++i)
    add_row(list, i, "row", i);
  int per_page = int(SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0));
  ASSERT_GT(per_page, 2);
  // The rows must not fit on one page, or there would be nothing to scroll.
  ASSERT_LT(per_page, 50);
  EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 0);
  ASSERT_TRUE(SendMessageA(list, LVM_ENSUREVISIBLE, 40, FALSE));
  // Scrolling goes just far enough for row 40 to be the last full row. With 10 rows per page the
  // top would be 40 - 10 + 1 = 31, showing 31 to 40.
  EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 40 - per_page + 1);
  SendMessageA(list, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 0);
  SetFocus(list);  // the wheel goes to the focus
  pump();
  dt::wheel(to_screen(list, 50, 100), -WHEEL_DELTA);
  pump();
  // One wheel notch towards the user moves three rows.
  EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 3);
  SendMessageA(list, WM_VSCROLL, SB_BOTTOM, 0);
  // At the bottom the last page is full: with 10 per page the top is row 40 and the last row is
  // 49.
  EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 50 - per_page);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &info));
  EXPECT_EQ(info.nPos, 50 - per_page);
  // nMax is the index of the last row and not the row count: 50 rows give 49.
  EXPECT_EQ(info.nMax, 49);
  // The rows rectangle moves with the scroll.
  EXPECT_LT(item_rect(list, 0).top, 0);
}

}  // namespace
