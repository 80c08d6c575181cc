// The "SysListView32" class in report form: a header (child id 0) over rows of cells. Rows carry
// item data, an image of the small image list and the focus and selection states; every state
// change goes through LVN_ITEMCHANGING (a nonzero answer refuses it) and LVN_ITEMCHANGED.
// Clicks select (one row with LVS_SINGLESEL; Ctrl and Shift extend otherwise) and tell the
// parent NM_CLICK, NM_DBLCLK and NM_RCLICK; header notifications go on to the parent, and a
// header click becomes LVN_COLUMNCLICK. The rows scroll vertically by whole rows, and
// horizontally by pixels when the columns are wider than the list: the header moves with them.
//
// Every view style is drawn as a report. The image lists are destroyed with the list unless it
// has LVS_SHAREIMAGELISTS. An item inserted without LVIF_IMAGE has no image.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "ListView.h"
#include "plat/scrollbar.h"

namespace plat::commctrl {

// Null until WM_NCCREATE has attached the state and again once WM_NCDESTROY has detached it, so
// code that can run around those moments tests the result.
ListState* list_state(HWND hwnd) { return state_of<ListState>(hwnd); }

// The column vector runs parallel to the header's items: insert_column and delete_column change
// both, and an index into one is used as an index into the other.
int column_count(const ListState& s) { return int(s.columns.size()); }

// Widths are kept by the header control alone, so a width the user dragged is seen here with
// nothing to synchronise. Without a header, or when it refuses the index, the width is 0.
int column_width(const ListState& s, int column)
{
  HDITEMA item{};
  item.mask = HDI_WIDTH;
  if (!s.header || !SendMessageA(s.header, HDM_GETITEMA, WPARAM(column), reinterpret_cast<LPARAM>(&item)))
    return 0;
  return item.cxy;
}

// The header's format word also carries bits of its own, such as HDF_STRING; the mask leaves just
// the ones that have a list view meaning.
int column_format(const ListState& s, int column)
{
  HDITEMA item{};
  item.mask = HDI_FORMAT;
  if (!s.header || !SendMessageA(s.header, HDM_GETITEMA, WPARAM(column), reinterpret_cast<LPARAM>(&item)))
    return 0;
  return item.fmt & (LVCFMT_JUSTIFYMASK | LVCFMT_IMAGE | LVCFMT_BITMAP_ON_RIGHT | LVCFMT_COL_HAS_IMAGES);
}

// Sums the widths to the left, in content coordinates, so callers subtract scroll_x themselves.
// With widths 100, 50 and 80, column 2 starts at 150, and passing the column count gives the total
// of 230.
int column_left(const ListState& s, int column)
{
  int x = 0;
  for (int c = 0; c < column; ++c)
    x += column_width(s, c);
  return x;
}

int total_width(const ListState& s) { return column_left(s, column_count(s)); }

// Counts whole rows; a row cut off at the bottom is left out. A client height of 200 with a header
// of 20 and rows of 17 gives 180 / 17 = 10. The result can be 0 in a small window, so callers that
// step or divide by a page raise it to 1.
int rows_per_page(HWND hwnd, const ListState& s)
{
  RECT client{};
  GetClientRect(hwnd, &client);
  return std::max(0, int(client.bottom - s.header_height) / std::max(1, s.row_height));
}

// Client coordinates, with both scroll positions applied. With a header of 20, rows of 16 and top
// 5, item 7 starts at 20 + 2 * 16 = 52. Items above the top row get a y under the header or
// negative, so the rectangle may lie outside the visible part.
RECT row_rect(HWND hwnd, const ListState& s, int item)
{
  RECT client{};
  GetClientRect(hwnd, &client);
  int y = s.header_height + (item - s.top) * s.row_height;
  // Without columns there is no width to add up, so the row reaches to the client's right edge.
  int right = column_count(s) ? total_width(s) - s.scroll_x : client.right;
  return RECT{-s.scroll_x, y, right, y + s.row_height};
}

// Without columns the whole row counts as the one cell, whatever column was asked for; hit_test
// and item_rect rely on that.
RECT cell_rect(HWND hwnd, const ListState& s, int item, int column)
{
  RECT row = row_rect(hwnd, s, item);
  if (!column_count(s))
    return row;
  int left = column_left(s, column) - s.scroll_x;
  return RECT{left, row.top, left + column_width(s, column), row.bottom};
}

// A missing list gives 0 by 0, so callers can add the image width to their layout without testing
// for a list first.
SIZE small_image_size(const ListState& s)
{
  int cx = 0, cy = 0;
  if (!s.small_images || !ImageList_GetIconSize(s.small_images, &cx, &cy))
    return SIZE{0, 0};
  return SIZE{cx, cy};
}

// Returns the stored text, or asks the parent by LVN_GETDISPINFO when the cell was set to
// LPSTR_TEXTCALLBACKA. A row may hold fewer cells than there are columns; a missing cell reads as
// empty. As the parent can run in here, a call may have side effects on the list.
std::string cell_text(HWND hwnd, ListState& s, int item, int column)
{
  if (item < 0 || item >= int(s.items.size()))
    return {};
  const ListItem& row = s.items[size_t(item)];
  if (column < 0 || column >= int(row.cells.size()))
    return {};
  if (!row.cells[size_t(column)].callback)
    return row.cells[size_t(column)].text;
  NMLVDISPINFOA info{};
  char buffer[260] = {};
  info.item.mask = LVIF_TEXT;
  info.item.iItem = item;
  info.item.iSubItem = column;
  info.item.pszText = buffer;
  info.item.cchTextMax = sizeof buffer;
  info.item.lParam = row.param;
  send_notify(hwnd, LVN_GETDISPINFOA, &info.hdr);
  // The parent may either write into the buffer or point pszText at a string of its own, so
  // pszText is read back instead of the buffer. An answer that is null or again the callback
  // marker counts as no text.
  if (!info.item.pszText || info.item.pszText == LPSTR_TEXTCALLBACKA)
    return {};
  // The length is capped at 4096 characters, however long the parent's string is.
  return std::string(info.item.pszText, strnlen(info.item.pszText, 4096));
}

namespace {

// Measures in a memory DC with the list's font, or the GUI font when none was set. The old object
// is selected back before the DC is deleted, so the font is no longer in use by it.
int text_width(ListState& s, const std::string& text)
{
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, s.font ? s.font : gui_font());
  SIZE size{};
  GetTextExtentPoint32(dc, text.c_str(), int(text.size()), &size);
  SelectObject(dc, old);
  DeleteDC(dc);
  return int(size.cx);
}

// The taller of the text line and the small image decides: a font height of 13 gives 15, and an
// image of 16 raises that to 16. It has to run after a font or image list change and before the
// scroll range is computed, which depends on the row height.
void compute_row_height(ListState& s)
{
  int height = font_height(s.font) + 2;
  SIZE image = small_image_size(s);
  s.row_height = std::max(height, int(image.cy));
}

void redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, TRUE); }

// The last page stays filled: 30 rows at 10 per page allow a top of at most 20. When all rows fit,
// top is forced to 0.
void clamp_top(HWND hwnd, ListState& s)
{
  int max_top = std::max(0, int(s.items.size()) - rows_per_page(hwnd, s));
  s.top = std::clamp(s.top, 0, max_top);
}

int client_width(HWND hwnd)
{
  RECT client{};
  GetClientRect(hwnd, &client);
  return client.right;
}

// Columns 500 wide in a client of 300 allow a scroll_x of 0 to 200; columns that fit force it back
// to 0.
void clamp_x(HWND hwnd, ListState& s)
{
  s.scroll_x = std::clamp(s.scroll_x, 0, std::max(0, total_width(s) - client_width(hwnd)));
}

// Declared ahead because update_scroll has to move the header when clamping changes scroll_x.
void layout_header(HWND hwnd, ListState& s);

// The bars follow the rows and the columns. Each bar takes room from the other's direction, so
// a second round settles what the first one showed or hid.
void update_scroll(HWND hwnd, ListState& s)
{
  // Showing or hiding a bar changes the client area, and the resulting WM_SIZE calls this function
  // again from inside SetScrollInfo. The flag ends that nested call; the second round of the loop
  // picks up the new size.
  if (s.updating_scroll)
    return;
  s.updating_scroll = true;
  // Kept to find out at the end whether clamping moved the columns, for instance after one became
  // narrower.
  int old_x = s.scroll_x;
  bool bars = !(GetWindowLongA(hwnd, GWL_STYLE) & LVS_NOSCROLL);
  for (int round = 0; round < 2; ++round) {
    clamp_top(hwnd, s);
    clamp_x(hwnd, s);
    // With LVS_NOSCROLL the positions are still clamped, but the bars are left alone.
    if (!bars)
      break;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // nMax is inclusive: 30 rows give the range 0 to 29, and with a page of 10 the thumb stops at
    // 29 - 10 + 1 = 20, the same limit clamp_top uses.
    info.nMax = std::max(0, int(s.items.size()) - 1);
    info.nPage = UINT(std::max(1, rows_per_page(hwnd, s)));
    info.nPos = s.top;
    SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
    info.nMax = std::max(0, total_width(s) - 1);
    info.nPage = UINT(std::max(1, client_width(hwnd)));
    info.nPos = s.scroll_x;
    SetScrollInfo(hwnd, SB_HORZ, &info, TRUE);
  }
  s.updating_scroll = false;
  // The header is a window of its own and does not follow scroll_x by itself, so it is laid out
  // again when the clamp changed the value.
  if (s.scroll_x != old_x)
    layout_header(hwnd, s);
}

// Asks the header for its place at the top of the client area and records its height, from which
// the row positions and the page size are computed. Callers that change the height therefore run
// this before update_scroll.
void layout_header(HWND hwnd, ListState& s)
{
  RECT client{};
  GetClientRect(hwnd, &client);
  if (!s.header)
    return;
  RECT rest = client;
  WINDOWPOS pos{};
  HDLAYOUT layout{&rest, &pos};
  bool hidden = GetWindowLongA(hwnd, GWL_STYLE) & LVS_NOCOLUMNHEADER;
  if (!hidden && SendMessageA(s.header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout))) {
    s.header_height = pos.cy;
    // Scrolled columns: the header starts left of the list and reaches its right edge still.
    SetWindowPos(s.header, nullptr, pos.x - s.scroll_x, pos.y, pos.cx + s.scroll_x, pos.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  } else {
    // A height of 0 lets the rows start at the top of the client area when the header is hidden or
    // gives no layout.
    s.header_height = 0;
    ShowWindow(s.header, SW_HIDE);
  }
}

// Takes a target out of range as well, since it is clamped before the comparison. Nothing is
// redrawn when the clamped position equals the old one, for example when scrolling up at the first
// row.
void scroll_to(HWND hwnd, ListState& s, int top)
{
  int old = s.top;
  s.top = top;
  clamp_top(hwnd, s);
  if (s.top != old) {
    update_scroll(hwnd, s);
    redraw(hwnd);
  }
}

void scroll_x_to(HWND hwnd, ListState& s, int x)
{
  int old = s.scroll_x;
  s.scroll_x = x;
  clamp_x(hwnd, s);
  if (s.scroll_x != old) {
    update_scroll(hwnd, s);
    // update_scroll compares against the scroll_x it finds on entry, which is already the new one
    // here, so it would not move the header; that has to be done explicitly.
    layout_header(hwnd, s);
    redraw(hwnd);
  }
}

// The columns' widths changed: the horizontal bar and the header follow.
void columns_changed(HWND hwnd, ListState& s)
{
  // The scroll position is clamped first, because layout_header places the header by scroll_x.
  update_scroll(hwnd, s);
  layout_header(hwnd, s);
  redraw(hwnd);
}

// Scrolls as little as needed. With top 5 and 10 rows per page, item 17 moves the top to 17 - 10 +
// 1 = 8, which makes it the last whole row; an item above the top becomes the top row. An index
// out of range does nothing.
void ensure_visible(HWND hwnd, ListState& s, int item)
{
  if (item < 0 || item >= int(s.items.size()))
    return;
  // At least 1, so that in a window lower than one row the item itself becomes the top row.
  int per_page = std::max(1, rows_per_page(hwnd, s));
  if (item < s.top)
    scroll_to(hwnd, s, item);
  else if (item >= s.top + per_page)
    scroll_to(hwnd, s, item - per_page + 1);
}

// Returns the parent's answer, which matters for the notifications that can be refused or cut
// short. An item of -1 stands for the list as a whole.
LRESULT notify_list(HWND hwnd, UINT code, int item, int sub_item, UINT new_state, UINT old_state, UINT changed,
                    LPARAM param, POINT pt = POINT{})
{
  NMLISTVIEW nm{};
  nm.iItem = item;
  nm.iSubItem = sub_item;
  nm.uNewState = new_state;
  nm.uOldState = old_state;
  nm.uChanged = changed;
  nm.ptAction = pt;
  nm.lParam = param;
  return send_notify(hwnd, code, &nm.hdr);
}

// Sets the state bits of one item with LVN_ITEMCHANGING/LVN_ITEMCHANGED; false when refused.
bool set_one_state(HWND hwnd, ListState& s, int item, UINT state, UINT mask)
{
  if (item < 0 || item >= int(s.items.size()))
    return false;
  UINT old = s.items[size_t(item)].state;
  // Bits outside the mask keep their value. With focused = 1 and selected = 2, an old state of 3,
  // state 0 and mask 2 give 1: the selection goes and the focus stays.
  UINT now = (old & ~mask) | (state & mask);
  // A state that is already right counts as success and sends no notifications.
  if (now == old)
    return true;
  LPARAM param = s.items[size_t(item)].param;
  if (notify_list(hwnd, LVN_ITEMCHANGING, item, 0, now, old, LVIF_STATE, param))
    return false;
  // The parent may have deleted rows while it handled LVN_ITEMCHANGING, so the index is checked
  // again, and the row is looked up anew instead of through a reference kept from before.
  if (item >= int(s.items.size()))
    return false;
  s.items[size_t(item)].state = now;
  RECT rc = row_rect(hwnd, s, item);
  InvalidateRect(hwnd, &rc, TRUE);
  // Sent after the new state is stored, so a parent that queries the item from its handler reads
  // the new value.
  notify_list(hwnd, LVN_ITEMCHANGED, item, 0, now, old, LVIF_STATE, param);
  return true;
}

// The state change the caller asked for, with what follows from it: one focused row, and one
// selected row with LVS_SINGLESEL.
bool set_state(HWND hwnd, ListState& s, int item, UINT state, UINT mask)
{
  // A negative index means every row. The focus bit is taken out of the mask, since one row at
  // most should have the focus.
  if (item < 0) {
    bool all = true;
    // The call stands before the && on purpose: with the operands swapped, the first refusal would
    // short-circuit and leave the remaining rows untouched.
    for (int i = 0; i < int(s.items.size()); ++i)
      all = set_one_state(hwnd, s, i, state, mask & ~LVIS_FOCUSED) && all;
    return all;
  }
  if (item >= int(s.items.size()))
    return false;
  // The other rows lose the focus first, so the parent hears of the loss before the gain.
  if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
    for (int i = 0; i < int(s.items.size()); ++i)
      if (i != item && (s.items[size_t(i)].state & LVIS_FOCUSED))
        set_one_state(hwnd, s, i, 0, LVIS_FOCUSED);
  // Without LVS_SINGLESEL a programmatic selection adds to what is selected; callers that want to
  // replace it use select_only.
  if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED) && (GetWindowLongA(hwnd, GWL_STYLE) & LVS_SINGLESEL))
    for (int i = 0; i < int(s.items.size()); ++i)
      if (i != item && (s.items[size_t(i)].state & LVIS_SELECTED))
        set_one_state(hwnd, s, i, 0, LVIS_SELECTED);
  return set_one_state(hwnd, s, item, state, mask);
}

// The focus lives in the rows' state bits and not in an index of its own, so it moves with its row
// on insertion, deletion and sorting, at the price of a scan. -1 when no row has it.
int focused_item(const ListState& s)
{
  for (int i = 0; i < int(s.items.size()); ++i)
    if (s.items[size_t(i)].state & LVIS_FOCUSED)
      return i;
  return -1;
}

// Clears the selection elsewhere before it selects the item. With -1 it just clears, and the focus
// and the mark stay where they were.
void select_only(HWND hwnd, ListState& s, int item)
{
  for (int i = 0; i < int(s.items.size()); ++i)
    if (i != item && (s.items[size_t(i)].state & LVIS_SELECTED))
      set_one_state(hwnd, s, i, 0, LVIS_SELECTED);
  if (item >= 0) {
    set_state(hwnd, s, item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // The mark is the anchor from which a later Shift click extends.
    s.mark = item;
  }
}

// Hit test in client coordinates: the row and column under the point, and the LVHT_ flags.
int hit_test(HWND hwnd, ListState& s, POINT pt, int* sub_item, UINT* flags, bool any_column)
{
  RECT client{};
  GetClientRect(hwnd, &client);
  *sub_item = -1;
  // Outside the client area the vertical direction wins: a point at (-5, -5) is reported as above
  // and not also as to the left.
  if (pt.x < 0 || pt.y < 0 || pt.x >= client.right || pt.y >= client.bottom) {
    *flags = pt.y < 0 ? LVHT_ABOVE : pt.y >= client.bottom ? LVHT_BELOW : pt.x < 0 ? LVHT_TOLEFT : LVHT_TORIGHT;
    return -1;
  }
  *flags = LVHT_NOWHERE;
  if (pt.y < s.header_height)
    return -1;
  // With top 5, a header of 20 and rows of 16, y = 55 gives 5 + 35 / 16 = 7. The header area was
  // excluded before, so the division never sees a negative number.
  int item = s.top + (pt.y - s.header_height) / std::max(1, s.row_height);
  if (item >= int(s.items.size()))
    return -1;
  // At least one round, so that a list without columns can still be hit; cell_rect then answers
  // with the whole row.
  int columns = std::max(1, column_count(s));
  int column = -1;
  for (int c = 0; c < columns; ++c) {
    RECT cell = cell_rect(hwnd, s, item, c);
    if (pt.x >= cell.left && pt.x < cell.right) {
      column = c;
      break;
    }
  }
  // The point lies right of the last column, which is no item even with full row selection.
  if (column < 0)
    return -1;
  bool full_row = s.ex_style & LVS_EX_FULLROWSELECT;
  *sub_item = column;
  // A later column counts as the item just with LVS_EX_FULLROWSELECT or when the caller asks for
  // any column. The column has been stored already at this point, so callers look at it after a
  // returned index of 0 or more.
  if (column > 0 && !full_row && !any_column)
    return -1;
  SIZE image = small_image_size(s);
  // The icon area ends after a margin of 2, the indent in image widths, and the image: an image
  // width of 16 and an indent of 1 give 2 + 16 + 16 = 34 pixels from the cell's left edge.
  int image_right = cell_rect(hwnd, s, item, 0).left + 2 + s.items[size_t(item)].indent * image.cx + image.cx;
  *flags = column == 0 && s.small_images && pt.x < image_right ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
  return item;
}

// Mouse notifications carry NMITEMACTIVATE, which has room for the modifier keys, where
// notify_list sends NMLISTVIEW.
void notify_activate(HWND hwnd, UINT code, int item, int sub_item, POINT pt, UINT keys)
{
  NMITEMACTIVATE nm{};
  nm.iItem = item;
  nm.iSubItem = sub_item;
  nm.ptAction = pt;
  nm.uKeyFlags = keys;
  send_notify(hwnd, code, &nm.hdr);
}

UINT key_flags()
{
  UINT flags = 0;
  // GetKeyState sets the high bit of its short result for a key that is down, which makes the
  // value negative.
  if (GetKeyState(VK_SHIFT) < 0)
    flags |= 0x0004;  // LVKF_SHIFT
  if (GetKeyState(VK_CONTROL) < 0)
    flags |= 0x0002;  // LVKF_CONTROL
  return flags;
}

// Applies the selection rules of a left click. Ctrl toggles one row, Shift selects the range from
// the mark, and a plain click selects that row alone. With LVS_SINGLESEL the modifiers are
// ignored, and Shift without a valid mark acts as a plain click.
void click_select(HWND hwnd, ListState& s, int item, WPARAM keys)
{
  bool multi = !(GetWindowLongA(hwnd, GWL_STYLE) & LVS_SINGLESEL);
  // A click beside the items clears the selection, except with Ctrl in a multiple selection list,
  // where the user is still collecting rows.
  if (item < 0) {
    if (!(multi && (keys & MK_CONTROL)))
      select_only(hwnd, s, -1);
    return;
  }
  if (multi && (keys & MK_CONTROL)) {
    UINT selected = s.items[size_t(item)].state & LVIS_SELECTED;
    // The selected bit is in the mask but in the state just when the row was not selected, which
    // makes the toggle; the focus moves to the row either way.
    set_state(hwnd, s, item, (selected ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    s.mark = item;
  } else if (multi && (keys & MK_SHIFT) && s.mark >= 0 && s.mark < int(s.items.size())) {
    // The mark is not moved, so repeated Shift clicks pivot on it: with mark 3, a click on 7
    // selects 3 to 7, and a following click on 1 selects 1 to 3 and drops 4 to 7.
    int low = std::min(s.mark, item), high = std::max(s.mark, item);
    for (int i = 0; i < int(s.items.size()); ++i)
      set_one_state(hwnd, s, i, i >= low && i <= high ? LVIS_SELECTED : 0, LVIS_SELECTED);
    set_state(hwnd, s, item, LVIS_FOCUSED, LVIS_FOCUSED);
  } else {
    select_only(hwnd, s, item);
  }
  ensure_visible(hwnd, s, item);
}

bool delete_item(HWND hwnd, ListState& s, int item)
{
  if (item < 0 || item >= int(s.items.size()))
    return false;
  // Sent while the row still exists, so the parent can use the item data, typically to free what
  // it points to.
  notify_list(hwnd, LVN_DELETEITEM, item, 0, 0, 0, 0, s.items[size_t(item)].param);
  // The handler may itself have removed rows, so the index is checked again before the erase.
  if (item >= int(s.items.size()))
    return false;
  s.items.erase(s.items.begin() + item);
  // The mark keeps pointing at the same row: with mark 5, deleting row 2 makes it 4. Deleting the
  // marked row leaves no anchor.
  if (s.mark == item)
    s.mark = -1;
  else if (s.mark > item)
    --s.mark;
  // Also clamps top, which may lie too far down now that there is one row less.
  update_scroll(hwnd, s);
  redraw(hwnd);
  return true;
}

void delete_all(HWND hwnd, ListState& s)
{
  if (s.items.empty())
    return;
  // A nonzero answer tells that the parent does not want a LVN_DELETEITEM for each row; otherwise
  // the rows are announced one by one while they all still exist.
  if (!notify_list(hwnd, LVN_DELETEALLITEMS, -1, 0, 0, 0, 0, 0))
    for (int i = 0; i < int(s.items.size()); ++i)
      notify_list(hwnd, LVN_DELETEITEM, i, 0, 0, 0, 0, s.items[size_t(i)].param);
  s.items.clear();
  s.top = 0;
  s.mark = -1;
  update_scroll(hwnd, s);
  redraw(hwnd);
}

// Cells are created on demand, so a row holds cells up to the last column that was given text.
// Gaps in between are filled with default cells.
void set_cell_text(ListItem& row, int column, LPCSTR text)
{
  if (column >= int(row.cells.size()))
    row.cells.resize(size_t(column) + 1);
  ListCell& cell = row.cells[size_t(column)];
  // LPSTR_TEXTCALLBACKA is a marker value, so the pointer is compared and not the characters.
  cell.callback = text == LPSTR_TEXTCALLBACKA;
  cell.text = text_from(text);
}

// Goes through cell_text, so callback cells are resolved by the parent before the copy. A missing
// or empty output buffer yields 0.
int copy_cell(HWND hwnd, ListState& s, int item, int column, LVITEMA* out)
{
  if (!out->pszText || out->cchTextMax <= 0)
    return 0;
  return copy_text(cell_text(hwnd, s, item, column), out->pszText, out->cchTextMax);
}

// One cell is addressable even without columns, because an item has a text of its own before the
// first column is inserted.
int max_cells(const ListState& s) { return std::max(1, column_count(s)); }

BOOL set_item(HWND hwnd, ListState& s, const LVITEMA& in)
{
  if (in.iItem < 0 || in.iItem >= int(s.items.size()) || in.iSubItem < 0 || in.iSubItem >= max_cells(s))
    return FALSE;
  ListItem& row = s.items[size_t(in.iItem)];
  if (in.mask & LVIF_TEXT)
    set_cell_text(row, in.iSubItem, in.pszText);
  // Image, item data and indent belong to the row as a whole and are taken just through column 0;
  // for other columns these mask bits are ignored.
  if (in.iSubItem == 0) {
    if (in.mask & LVIF_IMAGE)
      row.image = in.iImage;
    if (in.mask & LVIF_PARAM)
      row.param = in.lParam;
    if (in.mask & LVIF_INDENT)
      row.indent = std::max(0, in.iIndent);
  }
  RECT rc = row_rect(hwnd, s, in.iItem);
  InvalidateRect(hwnd, &rc, TRUE);
  // The state comes last because it notifies the parent, which may change the list; the row
  // reference is not used after that. A refusal by the parent becomes the result, though the other
  // fields have been stored by then.
  if (in.iSubItem == 0 && (in.mask & LVIF_STATE))
    return set_state(hwnd, s, in.iItem, in.state, in.stateMask) ? TRUE : FALSE;
  return TRUE;
}

BOOL get_item(HWND hwnd, ListState& s, LVITEMA* out)
{
  if (!out || out->iItem < 0 || out->iItem >= int(s.items.size()) || out->iSubItem < 0 || out->iSubItem >= max_cells(s))
    return FALSE;
  const ListItem& row = s.items[size_t(out->iItem)];
  if (out->mask & LVIF_TEXT)
    copy_cell(hwnd, s, out->iItem, out->iSubItem, out);
  // Just column 0 has an image; other columns answer I_IMAGENONE. Item data, state and indent are
  // the row's and are returned for whichever column was asked.
  if (out->mask & LVIF_IMAGE)
    out->iImage = out->iSubItem == 0 ? row.image : I_IMAGENONE;
  if (out->mask & LVIF_PARAM)
    out->lParam = row.param;
  if (out->mask & LVIF_STATE)
    out->state = row.state & out->stateMask;
  if (out->mask & LVIF_INDENT)
    out->iIndent = row.indent;
  return TRUE;
}

int insert_item(HWND hwnd, ListState& s, const LVITEMA* in)
{
  // Further columns are filled by set_item after the row exists, so a nonzero subitem is refused
  // here.
  if (!in || in->iSubItem != 0)
    return -1;
  // An index past the end appends: with 3 rows, 99 becomes 3. The caller learns the real index
  // from the result.
  int index = std::clamp(in->iItem, 0, int(s.items.size()));
  ListItem row;
  if (in->mask & LVIF_TEXT)
    set_cell_text(row, 0, in->pszText);
  if (in->mask & LVIF_IMAGE)
    row.image = in->iImage;
  if (in->mask & LVIF_PARAM)
    row.param = in->lParam;
  if (in->mask & LVIF_INDENT)
    row.indent = std::max(0, in->iIndent);
  // The wanted state is not written into the new row but applied by set_state once it is in the
  // list, so that the notifications go out and the single focus and selection rules hold.
  UINT state = (in->mask & LVIF_STATE) ? (in->state & in->stateMask) : 0;
  s.items.insert(s.items.begin() + index, std::move(row));
  // A mark at or below the insertion point moves down with its row.
  if (s.mark >= index)
    ++s.mark;
  notify_list(hwnd, LVN_INSERTITEM, index, 0, 0, 0, 0, s.items[size_t(index)].param);
  if (state)
    set_state(hwnd, s, index, state, state);
  update_scroll(hwnd, s);
  redraw(hwnd);
  return index;
}

// The search begins after start, so passing the last hit finds the next one, and -1 begins at the
// first row. Item data is compared when LVFI_PARAM is set, and the text is not looked at then.
int find_item(ListState& s, HWND hwnd, int start, const LVFINDINFOA* find)
{
  if (!find)
    return -1;
  int count = int(s.items.size());
  if (count == 0)
    return -1;
  int first = start < 0 ? 0 : start + 1;
  // With wrapping each row is visited once and start comes last: 5 rows and start 2 give 3, 4, 0,
  // 1, 2. Without it the search ends after 3 and 4, and a start at or past the last row leaves
  // nothing to do.
  int steps = (find->flags & LVFI_WRAP) ? count : count - first;
  for (int n = 0; n < steps; ++n) {
    int i = (first + n) % count;
    if (find->flags & LVFI_PARAM) {
      if (s.items[size_t(i)].param == find->lParam)
        return i;
    } else if ((find->flags & (LVFI_STRING | LVFI_PARTIAL)) && find->psz) {
      std::string text = cell_text(hwnd, s, i, 0);
      bool partial = find->flags & LVFI_PARTIAL;
      size_t length = strlen(find->psz);
      // Case is ignored in both forms; the partial one compares just the length of the search
      // text, so "ab" finds "Abc".
      if (partial ? strncasecmp(text.c_str(), find->psz, length) == 0 : strcasecmp(text.c_str(), find->psz) == 0)
        return i;
    }
  }
  return -1;
}

int next_item(const ListState& s, int start, UINT flags)
{
  UINT want = 0;
  if (flags & LVNI_FOCUSED)
    want |= LVIS_FOCUSED;
  if (flags & LVNI_SELECTED)
    want |= LVIS_SELECTED;
  if (flags & LVNI_CUT)
    want |= LVIS_CUT;
  if (flags & LVNI_DROPHILITED)
    want |= LVIS_DROPHILITED;
  int count = int(s.items.size());
  // All wanted bits must be set. With no state flags want is 0 and the next row matches whatever
  // its state.
  auto matches = [&](int i) { return (s.items[size_t(i)].state & want) == want; };
  // In a report no item has a neighbour to the left or right.
  if (flags & (LVNI_TOLEFT | LVNI_TORIGHT))
    return -1;
  if (flags & LVNI_ABOVE) {
    // Walks upwards from the row before start. A start past the end is cut to the count, so the
    // walk begins at the last row.
    for (int i = std::min(start, count) - 1; i >= 0; --i)
      if (matches(i))
        return i;
    return -1;
  }
  // Downwards is also the default when no direction flag is given; -1 starts at the first row.
  for (int i = start < 0 ? 0 : start + 1; i < count; ++i)
    if (matches(i))
      return i;
  return -1;
}

int insert_column(HWND hwnd, ListState& s, int index, const LVCOLUMNA* in)
{
  if (!in || !s.header)
    return -1;
  index = std::clamp(index, 0, column_count(s));
  HDITEMA item{};
  item.mask = HDI_WIDTH | HDI_FORMAT | HDI_TEXT;
  item.cxy = (in->mask & LVCF_WIDTH) ? std::max(0, in->cx) : 0;
  item.fmt = HDF_STRING | ((in->mask & LVCF_FMT) ? (in->fmt & LVCFMT_JUSTIFYMASK) : HDF_LEFT);
  static char empty[] = "";
  // The header is handed an empty string when no usable text was given, since HDI_TEXT is set in
  // any case and the callback marker is not a readable string.
  item.pszText = (in->mask & LVCF_TEXT) && in->pszText && in->pszText != LPSTR_TEXTCALLBACKA ? in->pszText : empty;
  // The header goes first: if it refuses the item, the column vector has not been touched and the
  // two still match.
  if (SendMessageA(s.header, HDM_INSERTITEMA, WPARAM(index), reinterpret_cast<LPARAM>(&item)) < 0)
    return -1;
  ListColumn column;
  // The subitem number is stored for get_column to hand back; cell_text finds a cell by its column
  // position and not by this number.
  column.sub_item = (in->mask & LVCF_SUBITEM) ? in->iSubItem : index;
  column.image = (in->mask & LVCF_IMAGE) ? in->iImage : -1;
  column.order = (in->mask & LVCF_ORDER) ? in->iOrder : index;
  bool first_column = s.columns.empty();
  s.columns.insert(s.columns.begin() + index, column);
  // The cells at and right of the new column move one column to the right; the very first
  // column takes over the items' own text.
  if (!first_column)
    for (auto& row : s.items)
      if (index < int(row.cells.size()))
        row.cells.insert(row.cells.begin() + index, ListCell{});
  columns_changed(hwnd, s);
  return index;
}

// Removes the column from the header, from the vector and from the rows that have a cell for it,
// so that later cells move one column to the left along with their headers.
BOOL delete_column(HWND hwnd, ListState& s, int index)
{
  if (index < 0 || index >= column_count(s))
    return FALSE;
  SendMessageA(s.header, HDM_DELETEITEM, WPARAM(index), 0);
  s.columns.erase(s.columns.begin() + index);
  for (auto& row : s.items) {
    if (index < int(row.cells.size()))
      row.cells.erase(row.cells.begin() + index);
    // A row keeps at least one cell, as column 0 stays addressable when the last column is gone.
    if (row.cells.empty())
      row.cells.resize(1);
  }
  columns_changed(hwnd, s);
  return TRUE;
}

// The answer is put together from two sources: caption, format and width come from the header, and
// the subitem number, image and order from the list's own column record.
BOOL get_column(ListState& s, int index, LVCOLUMNA* out)
{
  if (!out || index < 0 || index >= column_count(s))
    return FALSE;
  HDITEMA item{};
  item.mask = HDI_WIDTH | HDI_FORMAT;
  if (out->mask & LVCF_TEXT) {
    item.mask |= HDI_TEXT;
    // The header writes the caption straight into the caller's buffer, so the caller must have set
    // pszText and cchTextMax along with LVCF_TEXT.
    item.pszText = out->pszText;
    item.cchTextMax = out->cchTextMax;
  }
  if (!SendMessageA(s.header, HDM_GETITEMA, WPARAM(index), reinterpret_cast<LPARAM>(&item)))
    return FALSE;
  if (out->mask & LVCF_FMT)
    out->fmt = item.fmt & LVCFMT_JUSTIFYMASK;
  if (out->mask & LVCF_WIDTH)
    out->cx = item.cxy;
  if (out->mask & LVCF_SUBITEM)
    out->iSubItem = s.columns[size_t(index)].sub_item;
  if (out->mask & LVCF_IMAGE)
    out->iImage = s.columns[size_t(index)].image;
  if (out->mask & LVCF_ORDER)
    out->iOrder = s.columns[size_t(index)].order;
  return TRUE;
}

BOOL set_column(HWND hwnd, ListState& s, int index, const LVCOLUMNA* in)
{
  if (!in || index < 0 || index >= column_count(s))
    return FALSE;
  HDITEMA item{};
  if (in->mask & LVCF_WIDTH) {
    item.mask |= HDI_WIDTH;
    item.cxy = std::max(0, in->cx);
  }
  if (in->mask & LVCF_FMT) {
    item.mask |= HDI_FORMAT;
    item.fmt = HDF_STRING | (in->fmt & LVCFMT_JUSTIFYMASK);
  }
  if (in->mask & LVCF_TEXT) {
    item.mask |= HDI_TEXT;
    static char empty[] = "";
    item.pszText = in->pszText && in->pszText != LPSTR_TEXTCALLBACKA ? in->pszText : empty;
  }
  if (in->mask & LVCF_SUBITEM)
    s.columns[size_t(index)].sub_item = in->iSubItem;
  if (in->mask & LVCF_IMAGE)
    s.columns[size_t(index)].image = in->iImage;
  if (in->mask & LVCF_ORDER)
    s.columns[size_t(index)].order = in->iOrder;
  // Skipped when just the subitem, image or order changed, as the header holds none of these.
  if (item.mask)
    SendMessageA(s.header, HDM_SETITEMA, WPARAM(index), reinterpret_cast<LPARAM>(&item));
  redraw(hwnd);
  return TRUE;
}

BOOL set_column_width(HWND hwnd, ListState& s, int index, int width)
{
  if (index < 0 || index >= column_count(s))
    return FALSE;
  // Both special widths are negative numbers, so they are recognised before the final clamp turns
  // other negative widths into 0.
  if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
    int widest = 0;
    for (int i = 0; i < int(s.items.size()); ++i)
      widest = std::max(widest, text_width(s, cell_text(hwnd, s, i, index)));
    // A widest text of 80 in column 0 with images of 16 becomes 80 + 12 + 16 = 108; other columns
    // get just the padding of 12.
    widest += 12 + (index == 0 ? int(small_image_size(s).cx) : 0);
    if (width == LVSCW_AUTOSIZE_USEHEADER) {
      char caption[260] = {};
      HDITEMA item{};
      item.mask = HDI_TEXT;
      item.pszText = caption;
      item.cchTextMax = sizeof caption;
      SendMessageA(s.header, HDM_GETITEMA, WPARAM(index), reinterpret_cast<LPARAM>(&item));
      widest = std::max(widest, text_width(s, caption) + 12);
      // Fitted to its header, the last column also takes the room left in the client: with a
      // client width of 400 and the column starting at 250, it becomes at least 150 wide.
      if (index == column_count(s) - 1) {
        RECT client{};
        GetClientRect(hwnd, &client);
        widest = std::max(widest, int(client.right) - column_left(s, index));
      }
    }
    width = widest;
  }
  HDITEMA item{};
  item.mask = HDI_WIDTH;
  item.cxy = std::max(0, width);
  SendMessageA(s.header, HDM_SETITEMA, WPARAM(index), reinterpret_cast<LPARAM>(&item));
  columns_changed(hwnd, s);
  return TRUE;
}

BOOL item_rect(HWND hwnd, ListState& s, int item, int column, RECT* rc)
{
  if (!rc || item < 0 || item >= int(s.items.size()))
    return FALSE;
  // On input rc->left holds the LVIR_ code of the part wanted. It is read here because the same
  // structure receives the result.
  int code = rc->left;
  RECT row = row_rect(hwnd, s, item);
  SIZE image = small_image_size(s);
  RECT first = cell_rect(hwnd, s, item, 0);
  // With a first cell from 0 to 100, images of 16 and no indent, the icon spans 2 to 18 and the
  // label 20 to 100. Without images the icon has no width and the label begins right at 2.
  int image_left = first.left + 2 + s.items[size_t(item)].indent * image.cx;
  RECT icon{image_left, row.top, image_left + image.cx, row.bottom};
  RECT label{icon.right + (image.cx ? 2 : 0), row.top, first.right, row.bottom};
  // Later columns have no icon, so LVIR_ICON yields a rectangle of no width at the cell's left
  // edge, and other codes yield the whole cell.
  if (column > 0) {
    if (column >= column_count(s))
      return FALSE;
    RECT cell = cell_rect(hwnd, s, item, column);
    *rc = code == LVIR_ICON ? RECT{cell.left, cell.top, cell.left, cell.bottom} : cell;
    return TRUE;
  }
  switch (code) {
  case LVIR_ICON:
    *rc = icon;
    break;
  case LVIR_LABEL:
    *rc = label;
    break;
  case LVIR_SELECTBOUNDS:
    *rc = (s.ex_style & LVS_EX_FULLROWSELECT) ? row : RECT{icon.left, row.top, label.right, row.bottom};
    break;
  case LVIR_BOUNDS:
    *rc = row;
    break;
  default:
    return FALSE;
  }
  return TRUE;
}

// Returns the list that was in the slot without destroying it, so it is the caller's from then on;
// on_destroy frees just the lists still set. A kind other than small or state selects the normal
// slot.
HIMAGELIST set_image_list(HWND hwnd, ListState& s, int which, HIMAGELIST list)
{
  HIMAGELIST* slot = which == LVSIL_SMALL ? &s.small_images : which == LVSIL_STATE ? &s.state_images : &s.normal_images;
  HIMAGELIST old = *slot;
  *slot = list;
  // A new small image list can change the row height, and with it the number of rows per page that
  // update_scroll works from.
  compute_row_height(s);
  update_scroll(hwnd, s);
  redraw(hwnd);
  return old;
}

void on_create(HWND hwnd, ListState& s)
{
  s.background = GetSysColor(COLOR_WINDOW);
  s.text = GetSysColor(COLOR_WINDOWTEXT);
  s.text_background = GetSysColor(COLOR_WINDOW);
  DWORD style = GetWindowLongA(hwnd, GWL_STYLE);
  // The header is created without WS_VISIBLE and with no size; layout_header places and shows it,
  // or leaves it hidden with LVS_NOCOLUMNHEADER.
  DWORD header_style = WS_CHILD | HDS_HORZ | HDS_FULLDRAG | ((style & LVS_NOSORTHEADER) ? 0 : HDS_BUTTONS);
  s.header =
      CreateWindowExA(0, WC_HEADERA, "", header_style, 0, 0, 0, 0, hwnd, reinterpret_cast<HMENU>(0), nullptr, nullptr);
  if (s.header)
    SendMessageA(s.header, WM_SETFONT, reinterpret_cast<WPARAM>(gui_font()), FALSE);
  compute_row_height(s);
  layout_header(hwnd, s);
}

void on_destroy(HWND hwnd, ListState& s)
{
  // Done while the list window and its state still exist, so that the parent gets its delete
  // notifications and can free the item data.
  delete_all(hwnd, s);
  if (!(GetWindowLongA(hwnd, GWL_STYLE) & LVS_SHAREIMAGELISTS)) {
    for (HIMAGELIST list : {s.normal_images, s.small_images, s.state_images})
      if (list)
        ImageList_Destroy(list);
  }
  // Cleared even when the lists are shared, so that nothing later in the teardown uses a handle
  // that may be gone.
  s.normal_images = s.small_images = s.state_images = nullptr;
}

LRESULT on_header_notify(HWND hwnd, NMHDR* nm)
{
  // The parent sees the header's notifications as they are, and answers the ones that ask.
  HWND parent = GetParent(hwnd);
  // The parent is asked first, and its answer is returned to the header, which lets it refuse
  // changes that the header asks about.
  LRESULT answer = parent ? SendMessageA(parent, WM_NOTIFY, WPARAM(nm->idFrom), reinterpret_cast<LPARAM>(nm)) : 0;
  switch (nm->code) {
  case HDN_ITEMCHANGEDA:
  case HDN_ENDTRACKA:
    // The state is fetched anew because the parent has just run its own code and the list may no
    // longer have one.
    if (ListState* s = list_state(hwnd))
      columns_changed(hwnd, *s);
    break;
  case HDN_ITEMCLICKA: {
    auto* header = reinterpret_cast<NMHEADERA*>(nm);
    // LVN_COLUMNCLICK concerns no row, so the item is -1 and the column travels in the subitem
    // field.
    notify_list(hwnd, LVN_COLUMNCLICK, -1, header->iItem, 0, 0, 0, 0);
    break;
  }
  default:
    break;
  }
  return answer;
}

void on_key(HWND hwnd, ListState& s, WPARAM key)
{
  NMLVKEYDOWN nm{};
  nm.wVKey = WORD(key);
  // The parent hears of the key before the list acts on it, also when there are no rows or the key
  // means nothing here. The row count is read afterwards because the handler may change the rows.
  send_notify(hwnd, LVN_KEYDOWN, &nm.hdr);
  int count = int(s.items.size());
  if (count == 0)
    return;
  int focus = focused_item(s);
  int per_page = std::max(1, rows_per_page(hwnd, s));
  int target = focus;
  switch (key) {
  case VK_UP:
    target = focus < 0 ? 0 : focus - 1;
    break;
  case VK_DOWN:
    target = focus < 0 ? 0 : focus + 1;
    break;
  case VK_HOME:
    target = 0;
    break;
  case VK_END:
    target = count - 1;
    break;
  case VK_PRIOR:
    // May go below 0 or, for the next page, past the end; the clamp after the switch brings it
    // back. With focus 2 and 10 rows per page, Page Up gives -8 and ends at 0.
    target = focus - per_page;
    break;
  case VK_NEXT:
    target = focus + per_page;
    break;
  case VK_RETURN: {
    NMHDR hdr{};
    send_notify(hwnd, NM_RETURN, &hdr);
    return;
  }
  default:
    return;
  }
  target = std::clamp(target, 0, count - 1);
  // Moving by key replaces the selection; Shift and Ctrl do not extend it as they do for clicks.
  select_only(hwnd, s, target);
  ensure_visible(hwnd, s, target);
}

void on_vscroll(HWND hwnd, ListState& s, WPARAM wparam)
{
  int page = std::max(1, rows_per_page(hwnd, s));
  // Works in rows: a line is 1 and a page is the number of whole rows. scroll_to clamps the target
  // and moves the bar.
  scroll_to(hwnd, s, scrollbar::scroll_target(hwnd, SB_VERT, wparam, s.top, 1, page, int(s.items.size())));
}

void on_hscroll(HWND hwnd, ListState& s, WPARAM wparam)
{
  // The horizontal position is in pixels, so a line step of 1 would hardly move the columns.
  constexpr int kLine = 16;
  int page = std::max(1, client_width(hwnd));
  scroll_x_to(hwnd, s, scrollbar::scroll_target(hwnd, SB_HORZ, wparam, s.scroll_x, kLine, page, total_width(s)));
}

}  // namespace

LRESULT CALLBACK listview_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
  ListState* s = list_state(hwnd);
  if (!s) {
    // The state is attached before the default handling of WM_NCCREATE, so the messages that
    // follow find it. Anything arriving earlier gets the default handling.
    if (msg == WM_NCCREATE)
      attach_state<ListState>(hwnd);
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  }
  switch (msg) {
  case WM_CREATE:
    on_create(hwnd, *s);
    return 0;
  case WM_DESTROY:
    on_destroy(hwnd, *s);
    return 0;
  case WM_NCDESTROY:
    // The state is gone after this, so s must not be used for the rest of the message.
    detach_state<ListState>(hwnd);
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  case WM_SIZE:
    // The header comes first, since update_scroll computes the rows per page from its height.
    layout_header(hwnd, *s);
    update_scroll(hwnd, *s);
    redraw(hwnd);
    return 0;
  case WM_STYLECHANGED:
    if (wparam == WPARAM(GWL_STYLE) && s->header) {
      DWORD style = GetWindowLongA(hwnd, GWL_STYLE);
      // The button bit is removed and then set again according to LVS_NOSORTHEADER, so switching
      // that style at run time works both ways while the header's other style bits stay.
      DWORD header_style = GetWindowLongA(s->header, GWL_STYLE) & ~DWORD(HDS_BUTTONS);
      SetWindowLongA(s->header, GWL_STYLE, LONG(header_style | ((style & LVS_NOSORTHEADER) ? 0 : HDS_BUTTONS)));
      layout_header(hwnd, *s);
      update_scroll(hwnd, *s);
      redraw(hwnd);
    }
    return 0;
  case WM_SETFONT:
    s->font = reinterpret_cast<HFONT>(wparam);
    if (s->header)
      SendMessageA(s->header, WM_SETFONT, wparam, lparam);
    // The order matters: the new row height and then the header height must be known before the
    // scroll range is computed from them.
    compute_row_height(*s);
    layout_header(hwnd, *s);
    update_scroll(hwnd, *s);
    if (LOWORD(lparam))
      redraw(hwnd);
    return 0;
  case WM_GETFONT:
    return reinterpret_cast<LRESULT>(s->font);
  case WM_ERASEBKGND: {
    // With CLR_NONE nothing is filled, and the 0 reports the background as not erased.
    if (s->background == CLR_NONE)
      return 0;
    RECT client{};
    GetClientRect(hwnd, &client);
    // The strip under the header is left out, as the header paints it itself.
    client.top = s->header_height;
    fill_solid(reinterpret_cast<HDC>(wparam), client, s->background);
    return 1;
  }
  case WM_PAINT: {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc)
      paint_list(hwnd, *s, dc);
    EndPaint(hwnd, &ps);
    return 0;
  }
  case WM_PRINTCLIENT:
    paint_list(hwnd, *s, reinterpret_cast<HDC>(wparam));
    return 0;
  case WM_SETCURSOR:
    if (reinterpret_cast<HWND>(wparam) != hwnd)
      return DefWindowProcA(hwnd, msg, wparam, lparam);
    return set_class_cursor(hwnd, lparam, IDC_ARROW) ? TRUE : DefWindowProcA(hwnd, msg, wparam, lparam);
  case WM_GETDLGCODE:
    return DLGC_WANTARROWS | DLGC_WANTCHARS;
  case WM_SETFOCUS: {
    s->has_focus = true;
    NMHDR hdr{};
    send_notify(hwnd, NM_SETFOCUS, &hdr);
    redraw(hwnd);
    return 0;
  }
  case WM_KILLFOCUS: {
    s->has_focus = false;
    NMHDR hdr{};
    send_notify(hwnd, NM_KILLFOCUS, &hdr);
    redraw(hwnd);
    return 0;
  }
  case WM_KEYDOWN:
    on_key(hwnd, *s, wparam);
    return 0;
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK:
  case WM_RBUTTONDOWN: {
    // Taken before the hit test, since the focus change notifies the parent, which could alter the
    // rows; the index found afterwards belongs to the current ones.
    if (GetFocus() != hwnd)
      SetFocus(hwnd);
    POINT pt{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    int sub_item = -1;
    UINT flags = 0;
    int item = hit_test(hwnd, *s, pt, &sub_item, &flags, false);
    if (msg == WM_RBUTTONDOWN) {
      // A right click on a row that is already selected keeps the whole selection and moves just
      // the focus, so a context menu can act on several rows. Elsewhere it selects the row, or
      // clears when there is none.
      if (item < 0)
        select_only(hwnd, *s, -1);
      else if (!(s->items[size_t(item)].state & LVIS_SELECTED))
        select_only(hwnd, *s, item);
      else
        set_state(hwnd, *s, item, LVIS_FOCUSED, LVIS_FOCUSED);
      s->right_down = true;
    } else {
      // A double click passes no keys and so selects the row alone; with Ctrl held it would
      // otherwise toggle the row a second time and undo the first click.
      click_select(hwnd, *s, item, msg == WM_LBUTTONDBLCLK ? 0 : wparam);
      // False after a double click, so the button release that follows it sends no further
      // NM_CLICK.
      s->left_down = msg == WM_LBUTTONDOWN;
    }
    // The place of the press is kept, and the notification on release reports it, not what is
    // under the pointer by then.
    s->down_item = item;
    s->down_sub_item = item >= 0 ? sub_item : -1;
    s->down_point = pt;
    if (msg == WM_LBUTTONDBLCLK) {
      notify_activate(hwnd, NM_DBLCLK, item, s->down_sub_item, pt, key_flags());
      if (item >= 0)
        notify_activate(hwnd, LVN_ITEMACTIVATE, item, s->down_sub_item, pt, key_flags());
    }
    return 0;
  }
  case WM_LBUTTONUP:
    if (s->left_down) {
      // Cleared before the parent is told, so a nested message from its handler cannot report the
      // same click twice.
      s->left_down = false;
      notify_activate(hwnd, NM_CLICK, s->down_item, s->down_sub_item, s->down_point, key_flags());
    }
    return 0;
  case WM_RBUTTONUP:
    if (s->right_down) {
      s->right_down = false;
      NMITEMACTIVATE nm{};
      nm.iItem = s->down_item;
      nm.iSubItem = s->down_sub_item;
      nm.ptAction = s->down_point;
      nm.uKeyFlags = key_flags();
      // A nonzero answer means the parent dealt with the click itself. The window is checked
      // because a handler may have destroyed the list, and the steps below still need it.
      if (!send_notify(hwnd, NM_RCLICK, &nm.hdr) && IsWindow(hwnd)) {
        POINT screen{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        // WM_CONTEXTMENU carries screen coordinates, while the button message came in client
        // coordinates.
        ClientToScreen(hwnd, &screen);
        SendMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(screen.x, screen.y));
      }
    }
    return 0;
  case WM_CONTEXTMENU: {
    HWND parent = GetParent(hwnd);
    return parent ? SendMessageA(parent, WM_CONTEXTMENU, wparam, lparam) : 0;
  }
  case WM_CAPTURECHANGED:
    return 0;
  case WM_MOUSEWHEEL: {
    int delta = GET_WHEEL_DELTA_WPARAM(wparam);
    UINT lines = 3;
    SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    // Turning the wheel away from the user is positive and scrolls up, hence the minus: 120 with 3
    // lines gives -3 rows.
    int rows = -delta * int(lines) / WHEEL_DELTA;
    // Small steps of a fine wheel would round to 0, so they move one row: a delta of 30 gives -90
    // / 120 = 0 and becomes -1.
    if (rows == 0 && delta != 0)
      rows = delta > 0 ? -1 : 1;
    scroll_to(hwnd, *s, s->top + rows);
    return 0;
  }
  case WM_VSCROLL:
    on_vscroll(hwnd, *s, wparam);
    return 0;
  case WM_HSCROLL:
    on_hscroll(hwnd, *s, wparam);
    return 0;
  case WM_NOTIFY: {
    auto* nm = reinterpret_cast<NMHDR*>(lparam);
    if (nm && nm->hwndFrom == s->header)
      return on_header_notify(hwnd, nm);
    return 0;
  }
  case WM_DRAWITEM: {
    // Draw requests sent to the list by its children are passed on, since the drawing code of an
    // owner-drawn header item is in the parent.
    HWND parent = GetParent(hwnd);
    return parent ? SendMessageA(parent, WM_DRAWITEM, wparam, lparam) : 0;
  }

  case LVM_GETBKCOLOR:
    return LRESULT(s->background);
  case LVM_SETBKCOLOR:
    s->background = COLORREF(lparam);
    redraw(hwnd);
    return TRUE;
  case LVM_GETTEXTCOLOR:
    return LRESULT(s->text);
  case LVM_SETTEXTCOLOR:
    s->text = COLORREF(lparam);
    redraw(hwnd);
    return TRUE;
  case LVM_GETTEXTBKCOLOR:
    return LRESULT(s->text_background);
  case LVM_SETTEXTBKCOLOR:
    s->text_background = COLORREF(lparam);
    redraw(hwnd);
    return TRUE;
  case LVM_GETIMAGELIST:
    return reinterpret_cast<LRESULT>(int(wparam) == LVSIL_SMALL   ? s->small_images
                                     : int(wparam) == LVSIL_STATE ? s->state_images
                                                                  : s->normal_images);
  case LVM_SETIMAGELIST:
    return reinterpret_cast<LRESULT>(set_image_list(hwnd, *s, int(wparam), reinterpret_cast<HIMAGELIST>(lparam)));
  case LVM_GETITEMCOUNT:
    return LRESULT(s->items.size());
  case LVM_SETITEMCOUNT:
    // A hint about the rows to come: it reserves memory, capped at 100000 rows, and adds none.
    s->items.reserve(std::min<size_t>(wparam, 100000));
    return TRUE;
  case LVM_GETITEMA:
    return get_item(hwnd, *s, reinterpret_cast<LVITEMA*>(lparam));
  case LVM_SETITEMA: {
    auto* in = reinterpret_cast<const LVITEMA*>(lparam);
    return in ? set_item(hwnd, *s, *in) : FALSE;
  }
  case LVM_INSERTITEMA:
    return insert_item(hwnd, *s, reinterpret_cast<const LVITEMA*>(lparam));
  case LVM_DELETEITEM:
    return delete_item(hwnd, *s, int(wparam)) ? TRUE : FALSE;
  case LVM_DELETEALLITEMS:
    delete_all(hwnd, *s);
    return TRUE;
  case LVM_GETCALLBACKMASK:
    return LRESULT(s->callback_mask);
  case LVM_SETCALLBACKMASK:
    s->callback_mask = UINT(wparam);
    return TRUE;
  case LVM_GETNEXTITEM:
    return next_item(*s, int(wparam), UINT(LOWORD(lparam)));
  case LVM_FINDITEMA:
    return find_item(*s, hwnd, int(wparam), reinterpret_cast<const LVFINDINFOA*>(lparam));
  case LVM_GETITEMRECT:
    return item_rect(hwnd, *s, int(wparam), 0, reinterpret_cast<RECT*>(lparam));
  case LVM_GETSUBITEMRECT: {
    auto* rc = reinterpret_cast<RECT*>(lparam);
    if (!rc)
      return FALSE;
    // On input rc->top holds the column and rc->left the LVIR_ code; item_rect reads the code and
    // then overwrites the structure.
    int column = rc->top;
    if (column == 0 && rc->left == LVIR_BOUNDS)
      return item_rect(hwnd, *s, int(wparam), 0, rc);
    if (column == 0)
      return item_rect(hwnd, *s, int(wparam), 0, rc);
    return item_rect(hwnd, *s, int(wparam), column, rc);
  }
  case LVM_GETITEMPOSITION: {
    auto* pt = reinterpret_cast<POINT*>(lparam);
    if (!pt || int(wparam) < 0 || int(wparam) >= int(s->items.size()))
      return FALSE;
    RECT row = row_rect(hwnd, *s, int(wparam));
    *pt = POINT{row.left, row.top};
    return TRUE;
  }
  case LVM_GETSTRINGWIDTHA: {
    auto* text = reinterpret_cast<LPCSTR>(lparam);
    return text ? text_width(*s, text) : 0;
  }
  case LVM_HITTEST:
  case LVM_SUBITEMHITTEST: {
    auto* info = reinterpret_cast<LVHITTESTINFO*>(lparam);
    if (!info)
      return -1;
    int sub_item = -1;
    UINT flags = 0;
    // LVM_SUBITEMHITTEST accepts each column, while LVM_HITTEST finds later columns just with full
    // row selection.
    info->iItem = hit_test(hwnd, *s, info->pt, &sub_item, &flags, msg == LVM_SUBITEMHITTEST);
    info->flags = flags;
    info->iSubItem = info->iItem >= 0 ? sub_item : (msg == LVM_SUBITEMHITTEST ? -1 : 0);
    return info->iItem;
  }
  case LVM_ENSUREVISIBLE:
    if (int(wparam) < 0 || int(wparam) >= int(s->items.size()))
      return FALSE;
    ensure_visible(hwnd, *s, int(wparam));
    return TRUE;
  case LVM_SCROLL: {
    if (int(wparam))
      scroll_x_to(hwnd, *s, s->scroll_x + int(wparam));
    int dy = int(lparam);
    // The vertical distance comes in pixels and is turned into whole rows: with rows of 16, 40
    // gives 2. A distance shorter than a row still moves by one.
    int rows = dy / std::max(1, s->row_height);
    if (rows == 0 && dy != 0)
      rows = dy > 0 ? 1 : -1;
    scroll_to(hwnd, *s, s->top + rows);
    return TRUE;
  }
  case LVM_REDRAWITEMS:
  case LVM_UPDATE:
    redraw(hwnd);
    return TRUE;
  case LVM_ARRANGE:
    return TRUE;
  case LVM_GETEDITCONTROL:
    return 0;
  case LVM_GETCOLUMNA:
    return get_column(*s, int(wparam), reinterpret_cast<LVCOLUMNA*>(lparam));
  case LVM_SETCOLUMNA:
    return set_column(hwnd, *s, int(wparam), reinterpret_cast<const LVCOLUMNA*>(lparam));
  case LVM_INSERTCOLUMNA:
    return insert_column(hwnd, *s, int(wparam), reinterpret_cast<const LVCOLUMNA*>(lparam));
  case LVM_DELETECOLUMN:
    return delete_column(hwnd, *s, int(wparam));
  case LVM_GETCOLUMNWIDTH:
    return int(wparam) >= 0 && int(wparam) < column_count(*s) ? column_width(*s, int(wparam)) : 0;
  case LVM_SETCOLUMNWIDTH:
    // The width sits in the low word and is read as signed, so that 0xFFFF arrives as -1 and the
    // automatic widths are recognised.
    return set_column_width(hwnd, *s, int(wparam), int(short(LOWORD(lparam))));
  case LVM_GETHEADER:
    return reinterpret_cast<LRESULT>(s->header);
  case LVM_GETVIEWRECT: {
    auto* rc = reinterpret_cast<RECT*>(lparam);
    if (!rc)
      return FALSE;
    *rc = RECT{0, 0, total_width(*s), int(s->items.size()) * s->row_height};
    return TRUE;
  }
  case LVM_GETORIGIN: {
    auto* pt = reinterpret_cast<POINT*>(lparam);
    if (pt)
      *pt = POINT{0, 0};
    return FALSE;  // report views have no origin
  }
  case LVM_GETTOPINDEX:
    return s->top;
  case LVM_GETCOUNTPERPAGE:
    return rows_per_page(hwnd, *s);
  case LVM_SETITEMSTATE: {
    auto* in = reinterpret_cast<const LVITEMA*>(lparam);
    if (!in)
      return FALSE;
    // An index of -1 is allowed here and applies the change to all rows, which is how a caller
    // selects or clears everything.
    return set_state(hwnd, *s, int(wparam), in->state, in->stateMask) ? TRUE : FALSE;
  }
  case LVM_GETITEMSTATE:
    if (int(wparam) < 0 || int(wparam) >= int(s->items.size()))
      return 0;
    return LRESULT(s->items[size_t(wparam)].state & UINT(lparam));
  case LVM_GETITEMTEXTA: {
    auto* out = reinterpret_cast<LVITEMA*>(lparam);
    if (!out || int(wparam) < 0 || int(wparam) >= int(s->items.size()))
      return 0;
    return copy_cell(hwnd, *s, int(wparam), out->iSubItem, out);
  }
  case LVM_SETITEMTEXTA: {
    auto* in = reinterpret_cast<const LVITEMA*>(lparam);
    if (!in)
      return FALSE;
    // Works on a copy whose mask is reduced to the text, so whatever else the caller's structure
    // holds is not applied. The row index comes from wparam.
    LVITEMA item = *in;
    item.iItem = int(wparam);
    item.mask = LVIF_TEXT;
    return set_item(hwnd, *s, item);
  }
  case LVM_SORTITEMS: {
    auto compare = reinterpret_cast<PFNLVCOMPARE>(lparam);
    if (!compare)
      return FALSE;
    LPARAM sort_param = LPARAM(wparam);
    // The callback is given the item data of the two rows, not their indices. Rows it calls equal
    // keep their order, and state, image and cells move with their row.
    std::stable_sort(s->items.begin(), s->items.end(),
                     [&](const ListItem& a, const ListItem& b) { return compare(a.param, b.param, sort_param) < 0; });
    redraw(hwnd);
    return TRUE;
  }
  case LVM_GETSELECTEDCOUNT:
    return std::count_if(s->items.begin(), s->items.end(), [](const ListItem& i) { return i.state & LVIS_SELECTED; });
  case LVM_SETEXTENDEDLISTVIEWSTYLE: {
    DWORD old = s->ex_style;
    // A mask of 0 means all bits. Otherwise just the masked ones change: an old style of 0x21 with
    // mask 0x20 and value 0 becomes 0x01.
    DWORD mask = wparam ? DWORD(wparam) : 0xFFFFFFFF;
    s->ex_style = (old & ~mask) | (DWORD(lparam) & mask);
    redraw(hwnd);
    return LRESULT(old);
  }
  case LVM_GETEXTENDEDLISTVIEWSTYLE:
    return LRESULT(s->ex_style);
  case LVM_GETCOLUMNORDERARRAY: {
    auto* out = reinterpret_cast<int*>(lparam);
    // wparam is the size of the caller's array, which must hold an entry for each column. The
    // order written is the plain one, 0, 1, 2 and so on.
    if (!out || int(wparam) < column_count(*s))
      return FALSE;
    for (int c = 0; c < column_count(*s); ++c)
      out[c] = c;
    return TRUE;
  }
  case LVM_SETCOLUMNORDERARRAY:
    return FALSE;  // columns stay in their own order
  case LVM_GETSELECTIONMARK:
    return s->mark;
  case LVM_SETSELECTIONMARK: {
    int old = s->mark;
    // Keeps the mark at -1 or a valid row: an index past the end and any negative one both become
    // -1.
    s->mark = int(lparam) < int(s->items.size()) ? std::max(-1, int(lparam)) : -1;
    return old;
  }
  default:
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  }
}

}  // namespace plat::commctrl
