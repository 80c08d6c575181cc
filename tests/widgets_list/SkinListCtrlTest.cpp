// The report list: columns from a column layout, lookups by caption and item data,
// selection clearing, column locks against divider drags, custom-draw colours on screen, and
// the header's owner-drawn items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetTestSupport.h"
#include "widgets/CSkinListCtrl.h"

namespace {

// A list whose column locks a test can set (nothing in the client sets one).
class LockableList : public CSkinListCtrl {
public:
  // Writes the lock table directly with no range check, so the column must be a valid index.
  void lock(int column) { m_nColumnLocked[column] = 1; }
  CSkinHeaderCtrl& header() { return m_wndHeader; }
};

// The host answers the list's custom draw: the row whose data is 7 gets a red background.
class HostWnd : public CWnd {
public:
  // Off by default, so in the other tests the host answers 0 and the list draws with its own
  // colours.
  BOOL m_bColourRows = FALSE;

protected:
  afx_msg void OnListCustomDraw(NMHDR* pNMHDR, LRESULT* pResult)
  {
    NMLVCUSTOMDRAW draw{};
    memcpy(&draw, pNMHDR, sizeof draw);
    *pResult = 0;
    if (!m_bColourRows)
      return;
    // Custom draw comes in stages. The list first announces the whole painting, and it sends a
    // notification for each row only if that one is answered with CDRF_NOTIFYITEMDRAW.
    if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) {
      *pResult = CDRF_NOTIFYITEMDRAW;
    } else if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT && draw.nmcd.lItemlParam == 7) {
      // The colour goes into the list's own structure; the local copy serves for reading, and a
      // change to it would be lost.
      reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR)->clrTextBk = RGB(255, 0, 0);
      *pResult = CDRF_DODEFAULT;
    }
  }
  DECLARE_MESSAGE_MAP()
};

// The 1 is the child id the fixture gives the list; with another id the notifications would not
// reach the handler.
BEGIN_MESSAGE_MAP(HostWnd, CWnd)
  ON_NOTIFY(NM_CUSTOMDRAW, 1, OnListCustomDraw)
END_MESSAGE_MAP()

class SkinList : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 240, NULL, NULL));
    ASSERT_TRUE(
        m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 380, 220), &m_host, 1));
  }
  void TearDown() override
  {
    // The list is a child of the host, so it goes first, while its parent still exists.
    m_list.DestroyWindow();
    m_host.DestroyWindow();
  }

  struct Column {
    std::string caption;
    int width;
    int format;
  };
  // Reads the columns back from the control itself, so the tests compare what was really built and
  // not the specification string.
  std::vector<Column> columns()
  {
    std::vector<Column> out;
    const int count = m_list.GetHeaderCtrl()->GetItemCount();
    for (int i = 0; i < count; ++i) {
      char text[64] = {};
      LVCOLUMN column{};
      column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
      column.pszText = text;
      column.cchTextMax = sizeof text;
      EXPECT_TRUE(m_list.GetColumn(i, &column));
      // The format field may hold further bits, so the mask keeps the alignment alone: 0 for left,
      // 1 for right, 2 for centre.
      out.push_back({text, column.cx, column.fmt & LVCFMT_JUSTIFYMASK});
    }
    return out;
  }
  // Needs an empty list: rows go in from index 0 upwards, and rows already there would be pushed
  // down behind them.
  void add_rows(const std::vector<DWORD_PTR>& data)
  {
    for (size_t i = 0; i < data.size(); ++i) {
      ASSERT_EQ(m_list.InsertItem(int(i), ("row" + std::to_string(i)).c_str()), int(i));
      ASSERT_TRUE(m_list.SetItemData(int(i), data[i]));
    }
  }

  HostWnd m_host;
  LockableList m_list;
};

TEST_F(SkinList, ColumnsComeFromCompleteTriplesOfTheSpecification)
{
  // A column takes three fields: caption, width and alignment. "a|10|0|b|20" has five, so b lacks
  // its alignment and just a is built; "a|10" gives no column. The last two members mean nothing
  // when no column is expected.
  struct Case {
    const char* spec;
    std::vector<std::string> captions;
    int lastWidth;
    int lastFormat;
  } cases[] = {
      {"a|10|0|b|20|2|", {"a", "b"}, 20, LVCFMT_CENTER},
      {"a|10|0|b|20", {"a"}, 10, LVCFMT_LEFT},
      {"a|10", {}, 0, 0},
      {"", {}, 0, 0},
      {"用户名|100|0|总成绩|75|2|", {"用户名", "总成绩"}, 75, LVCFMT_CENTER},
      {"用户名|140|0|级别|60|0|积分|80|0|银子|60|0|旁观对象|100|1|",
       {"用户名", "级别", "积分", "银子", "旁观对象"},
       100,
       LVCFMT_RIGHT},
  };
  // All cases run on one list, so each build must also clear away what the one before it left: two
  // columns, then one, then none.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    m_list.SetColumnSpec(c.spec);
    m_list.BuildColumns();
    std::vector<Column> shown = columns();
    // Stops here on a wrong count, because the loop below indexes the expected captions by the
    // columns shown.
    ASSERT_EQ(shown.size(), c.captions.size());
    for (size_t i = 0; i < shown.size(); ++i)
      EXPECT_EQ(shown[i].caption, c.captions[i]);
    if (!shown.empty()) {
      EXPECT_EQ(shown.back().width, c.lastWidth);
      EXPECT_EQ(shown.back().format, c.lastFormat);
    }
  }
}

TEST_F(SkinList, ASecondBuildLeavesExactlyTheColumnsOfTheLastSpecification)
{
  m_list.SetColumnSpec("用户名|140|0|级别|60|0|积分|80|0|银子|60|0|旁观对象|100|0|");
  m_list.BuildColumns();
  // The row is added between the two builds, to show that replacing five columns by two does not
  // delete it.
  m_list.InsertItem(0, "someone");
  m_list.SetColumnSpec("用户名|100|0|总成绩|75|2|");
  m_list.BuildColumns();
  std::vector<Column> shown = columns();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].caption, "用户名");
  EXPECT_EQ(shown[0].width, 100);
  EXPECT_EQ(shown[1].caption, "总成绩");
  EXPECT_EQ(m_list.GetItemCount(), 1) << "rows stay";
}

TEST_F(SkinList, ColumnsAreFoundByCaptionInTheSpecificationIgnoringCase)
{
  m_list.SetColumnSpec("a|10|0|Score|20|2|银子|60|0|");
  m_list.BuildColumns();
  EXPECT_EQ(m_list.FindColumn("A"), 0);
  EXPECT_EQ(m_list.FindColumn("score"), 1);
  EXPECT_EQ(m_list.FindColumn("银子"), 2);
  EXPECT_EQ(m_list.FindColumn("10"), -1) << "widths are no captions";
  EXPECT_EQ(m_list.FindColumn("missing"), -1);
  // NULL is answered like an unknown caption.
  EXPECT_EQ(m_list.FindColumn(NULL), -1);
  // The answer follows the layout even before its columns are built.
  m_list.SetColumnSpec("x|10|0|a|10|0|");
  // The columns built earlier still have "a" in first place, so an answer of 0 would mean the
  // control was asked instead of the new layout.
  EXPECT_EQ(m_list.FindColumn("a"), 1);
}

TEST_F(SkinList, RowsAreFoundByTheirDataFirstRowFirst)
{
  m_list.SetColumnSpec("name|100|0|");
  m_list.BuildColumns();
  // 1001 stands in rows 0 and 2, and the lookup must give the first of them.
  add_rows({1001, 2002, 1001});
  EXPECT_EQ(m_list.FindItemByData(1001), 0);
  EXPECT_EQ(m_list.FindItemByData(2002), 1);
  EXPECT_EQ(m_list.FindItemByData(3003), -1);
  m_list.DeleteItem(0);
  // With row 0 gone, 2002 moves up to row 0 and the second 1001 from row 2 to row 1.
  EXPECT_EQ(m_list.FindItemByData(1001), 1);
}

TEST_F(SkinList, ClearingTheSelectionKeepsTheOtherStateBitsAndCountsTheRows)
{
  m_list.SetColumnSpec("name|100|0|");
  m_list.BuildColumns();
  EXPECT_EQ(m_list.ClearSelection(), 0);
  add_rows({1, 2, 3});
  m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  // Row 2 has the focus as well as the selection; clearing must take away the one and leave the
  // other.
  m_list.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // The result is the number of rows, not of those deselected: two were selected here, and the
  // answer is 3.
  EXPECT_EQ(m_list.ClearSelection(), 3);
  EXPECT_EQ(m_list.GetSelectedCount(), 0u);
  EXPECT_EQ(m_list.GetItemState(2, LVIS_FOCUSED), (UINT)LVIS_FOCUSED);
}

TEST_F(SkinList, ExtendedStylesAreAddedToTheCurrentOnes)
{
  m_list.SetExtendedStyle(LVS_EX_GRIDLINES);
  m_list.AddExtendedStyle(LVS_EX_FULLROWSELECT);
  EXPECT_EQ(m_list.GetExtendedStyle(), DWORD(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT));
}

TEST_F(SkinList, TheHeaderIsAttachedWhenTheListIsCreatedOrSubclassed)
{
  EXPECT_EQ(m_list.header().GetSafeHwnd(), ListView_GetHeader(m_list.GetSafeHwnd()));
  // Compares the objects, not just the handles: the list must hand out its own header member.
  EXPECT_EQ(m_list.GetHeaderCtrl(), &m_list.header());

  // This window and its header exist before the object takes it over, so the object sees no
  // creation message and has to attach the header while subclassing.
  HWND raw = ::CreateWindowExA(0, WC_LISTVIEW, "", WS_CHILD | LVS_REPORT, 0, 0, 100, 100, m_host.GetSafeHwnd(),
                               (HMENU)2, NULL, NULL);
  ASSERT_NE(raw, (HWND)NULL);
  LockableList subclassed;
  ASSERT_TRUE(subclassed.SubclassWindow(raw));
  EXPECT_EQ(subclassed.header().GetSafeHwnd(), ListView_GetHeader(raw));
  // The object is local to the test, so its window goes before it does.
  subclassed.DestroyWindow();
}

// Drags the divider at the right edge of column `column` by dx pixels with the mouse.
static void drag_divider(CSkinListCtrl& list, int column, int dx)
{
  CHeaderCtrl* header = list.GetHeaderCtrl();
  CRect item;
  ASSERT_TRUE(header->GetItemRect(column, &item));
  // One pixel inside the right edge is within the divider's grip. The rectangle is read on each
  // call, so the aim stays right after an earlier drag has moved the columns.
  POINT from = testutil::screen_point(header->GetSafeHwnd(), item.right - 1, item.Height() / 2);
  POINT to{from.x + dx, from.y};
  plat::display_test::mouse_move(from);
  plat::display_test::button_down(from);
  // Each step is handled before the next is sent, so that the header has begun tracking when the
  // move arrives.
  testutil::pump();
  plat::display_test::mouse_move(to);
  testutil::pump();
  plat::display_test::button_up(to);
  testutil::pump();
}

TEST_F(SkinList, ALockedColumnCannotBeResizedByDraggingItsDivider)
{
  m_list.SetColumnSpec("a|60|0|b|60|0|c|60|0|");
  m_list.BuildColumns();
  m_list.lock(1);
  testutil::pump();
  // Column 0 grows from 60 to 90, which moves the divider of column 1 from 120 to 150 before the
  // second drag.
  drag_divider(m_list, 0, 30);
  EXPECT_EQ(m_list.GetColumnWidth(0), 90) << "an unlocked column follows the drag";
  drag_divider(m_list, 1, 30);
  EXPECT_EQ(m_list.GetColumnWidth(1), 60);
}

TEST_F(SkinList, TheLockAnswersBothTrackNotificationsAndNothingOutsideItsTable)
{
  m_list.SetColumnSpec("a|60|0|b|60|0|");
  m_list.BuildColumns();
  m_list.lock(1);
  // The begin notification exists in an ANSI and a wide form, and TRUE forbids the drag in both.
  // Items -1 and 256 must get FALSE without a look into the table, and HDN_TRACKA gets FALSE even
  // for the locked column.
  struct Case {
    UINT code;
    int item;
    LRESULT answer;
  } cases[] = {
      {UINT(HDN_BEGINTRACKA), 1, TRUE},   {UINT(HDN_BEGINTRACKW), 1, TRUE},    {UINT(HDN_BEGINTRACKA), 0, FALSE},
      {UINT(HDN_BEGINTRACKA), -1, FALSE}, {UINT(HDN_BEGINTRACKA), 256, FALSE}, {UINT(HDN_TRACKA), 1, FALSE},
  };
  for (const Case& c : cases) {
    NMHEADER notify{};
    notify.hdr.hwndFrom = m_list.header().GetSafeHwnd();
    notify.hdr.idFrom = 0;
    notify.hdr.code = c.code;
    notify.iItem = c.item;
    // Sent to the list because a header notifies its parent, and that is the list and not the
    // host.
    EXPECT_EQ(::SendMessageA(m_list.GetSafeHwnd(), WM_NOTIFY, 0, (LPARAM)&notify), c.answer)
        << "code " << int(c.code) << " item " << c.item;
  }
}

TEST_F(SkinList, CustomDrawColoursOfTheParentReachTheScreen)
{
  m_list.SetColumnSpec("name|100|0|score|60|2|");
  m_list.BuildColumns();
  // A known white background for both rows, so that red can come only from the host's answer.
  m_list.SetBkColor(RGB(255, 255, 255));
  m_list.SetTextBkColor(RGB(255, 255, 255));
  add_rows({5, 7});
  m_host.m_bColourRows = TRUE;
  m_list.Invalidate();
  m_list.UpdateWindow();
  testutil::pump();
  CRect plain, coloured;
  ASSERT_TRUE(m_list.GetItemRect(0, &plain, LVIR_BOUNDS));
  ASSERT_TRUE(m_list.GetItemRect(1, &coloured, LVIR_BOUNDS));
  // Row 1 carries the data 7 that the host colours; row 0 carries 5 and must stay free of red.
  EXPECT_TRUE(testutil::client_has_colour(m_list.GetSafeHwnd(), coloured, RGB(255, 0, 0)));
  EXPECT_FALSE(testutil::client_has_colour(m_list.GetSafeHwnd(), plain, RGB(255, 0, 0)));
}

TEST_F(SkinList, AnOwnerDrawnHeaderItemIsFilledAndCaptionedInsideItsMargins)
{
  m_list.SetColumnSpec("a|60|0|W|60|0|");
  m_list.BuildColumns();
  HDC screen = ::GetDC(NULL);
  HDC mem = ::CreateCompatibleDC(screen);
  // Made from the screen's context because a new memory context holds a monochrome bitmap, and a
  // bitmap compatible with that would have no colours.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 60, 20);
  HGDIOBJ old = ::SelectObject(mem, bitmap);
  RECT all{0, 0, 60, 20};
  ::FillRect(mem, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
  ::SelectObject(mem, ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetTextColor(mem, RGB(0, 0, 0));
  SIZE space{};
  ::GetTextExtentPoint32(mem, " ", 1, &space);

  // Filled in by hand as the owner-draw message would have it; item 1 is the column captioned "W".
  DRAWITEMSTRUCT draw{};
  draw.CtlType = ODT_HEADER;
  draw.itemID = 1;
  draw.hDC = mem;
  draw.rcItem = all;
  m_list.header().DrawItem(&draw);

  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  // The bitmap was white before, so the face colour in two opposite corners shows that the whole
  // item was filled. (59, 19) is the last pixel, as the right and bottom edges are exclusive.
  EXPECT_EQ(::GetPixel(mem, 0, 0), face);
  EXPECT_EQ(::GetPixel(mem, 59, 19), face);
  bool caption = false, margin_clear = true;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 60; ++x) {
      if (::GetPixel(mem, x, y) == face)
        continue;
      caption = true;
      // The caption must begin at least two spaces in: with a space 3 pixels wide, columns 0 to 5
      // have to be bare. The right side is not examined.
      if (x < space.cx * 2)
        margin_clear = false;
    }
  }
  EXPECT_TRUE(caption);
  EXPECT_TRUE(margin_clear);
  ::SelectObject(mem, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(mem);
  ::ReleaseDC(NULL, screen);
}

TEST_F(SkinList, TheHeaderPaintsItsCaptionsOnScreen)
{
  // Wide capitals leave plenty of ink for the colour to be measured.
  m_list.SetColumnSpec("WWWW|80|0|MMMM|80|0|");
  m_list.BuildColumns();
  m_list.Invalidate();
  m_list.UpdateWindow();
  testutil::pump();
  HWND header = m_list.header().GetSafeHwnd();
  CRect item;
  ASSERT_TRUE(m_list.header().GetItemRect(0, &item));
  // The colour is compared for nearness and not equality; the item's rectangle is in the header's
  // own coordinates, so the header window is the one read.
  EXPECT_PRED2(testutil::colour_near, testutil::ink_colour(header, item, ::GetSysColor(COLOR_BTNFACE)),
               ::GetSysColor(COLOR_BTNTEXT));
}

}  // namespace
