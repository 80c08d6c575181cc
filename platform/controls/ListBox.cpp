// The "ListBox" class and the drop-down list of combo boxes: strings (sorted with LBS_SORT) with
// item data, one selection (or several with LBS_MULTIPLESEL/LBS_EXTENDEDSEL), owner-drawn items,
// LBN_SELCHANGE/LBN_DBLCLK with LBS_NOTIFY. Items scroll by the wheel, the keys, the selection
// and, for a list made with WS_VSCROLL (a drop-down list: its combo box), its vertical bar, which
// shows while there are more items than rows (always with LBS_DISABLENOSCROLL).
#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

#include "Controls.h"
#include "ListBox.h"
#include "plat/controls.h"
#include "plat/scrollbar.h"

namespace plat::controls {

namespace {

// Keeps a window's items in a ListState and turns window messages into changes of that state, for
// stand-alone list boxes and for the popup lists of combo boxes. Input and LB_ messages arrive in
// listbox_proc, which calls small helpers to select, scroll, insert or search. These end in
// redraw, which adjusts the scroll bar and invalidates the window, so drawing happens later in
// paint. When the state's combo field is set, styles and owner-draw messages follow the combo box,
// and a choice is reported through combo_list_chosen instead of a notification.
struct Item {
  std::string text;
  ULONG_PTR data = 0;
  bool selected = false;
};

struct ListState {
  std::vector<Item> items;
  // -1 when there is none. Code that adds or removes items must shift it so that it stays on the
  // same item.
  int current = -1;  // selection (single) or caret item (multiple)
  // Index of the first row shown; clamp_top keeps it in range after the items or the window
  // change.
  int top = 0;
  int item_height = 0;  // 0 until measured
  HFONT font = nullptr;
  bool focused = false;
  // True while a single-selection list follows the mouse with the button held down.
  bool tracking = false;
  HWND combo = nullptr;  // set for a combo box's drop-down list
  // Taken from the creation style; update_bar does nothing without it.
  bool wants_vscroll = false;
  // Set while update_bar runs, to stop it from entering itself.
  bool updating_bar = false;
};

// Decides which field of an item carries its content. A list box that is not owner-drawn holds
// strings regardless of LBS_HASSTRINGS; an owner-drawn one without that style holds the caller's
// value in data, and its text stays empty.
bool has_strings(HWND hwnd, ListState* s)
{
  DWORD style = style_of(hwnd);
  if (s->combo)
    style = style_of(s->combo);
  bool owner_draw = style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
  return !owner_draw || (style & LBS_HASSTRINGS);
}

// The owner-draw bits have the same values in list box and combo box styles, so one test serves
// both.
bool owner_drawn(HWND hwnd, ListState* s)
{
  DWORD style = s->combo ? style_of(s->combo) : style_of(hwnd);
  return style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
}

// A combo box's list has a single selection whatever its style bits say.
bool multiple(HWND hwnd, ListState* s) { return !s->combo && (style_of(hwnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)); }

// Owner-drawn lists report to the combo box's parent, with the combo box's id.
HWND report_window(HWND hwnd, ListState* s) { return s->combo ? GetParent(s->combo) : GetParent(hwnd); }
HWND report_control(HWND hwnd, ListState* s) { return s->combo ? s->combo : hwnd; }

// Measures on first use and caches the result, so the owner is asked once and one height serves
// all rows. The default is the font's height plus 2, or 16 without usable metrics.
int item_height(HWND hwnd, ListState* s)
{
  if (s->item_height > 0)
    return s->item_height;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font_or_default(s->font));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  int height = tm.tmHeight > 0 ? tm.tmHeight + 2 : 16;
  if (owner_drawn(hwnd, s)) {
    MEASUREITEMSTRUCT mis{};
    HWND ctl = report_control(hwnd, s);
    mis.CtlType = s->combo ? ODT_COMBOBOX : ODT_LISTBOX;
    mis.CtlID = UINT(GetDlgCtrlID(ctl));
    // The default is filled in beforehand, so a parent that ignores WM_MEASUREITEM leaves a usable
    // height. An answer of 0 is ignored too, which keeps the divisions by the row height valid.
    mis.itemHeight = UINT(height);
    if (HWND parent = report_window(hwnd, s))
      SendMessageA(parent, WM_MEASUREITEM, WPARAM(mis.CtlID), reinterpret_cast<LPARAM>(&mis));
    if (mis.itemHeight > 0)
      height = int(mis.itemHeight);
  }
  s->item_height = height;
  return height;
}

int visible_rows(HWND hwnd, ListState* s)
{
  RECT rc;
  GetClientRect(hwnd, &rc);
  // Counts whole rows: 100 pixels with rows of 18 make 5. The minimum of 1 keeps paging and
  // scrolling moving in a window lower than one row.
  return std::max(1, int(rc.bottom - rc.top) / item_height(hwnd, s));
}

// The top index stops where the last page is full.
void clamp_top(HWND hwnd, ListState* s)
{
  // With 20 items and 5 rows the last top index is 15. When all items fit, the upper limit is 0
  // and the list returns to its start.
  s->top = std::clamp(s->top, 0, std::max(0, int(s->items.size()) - visible_rows(hwnd, s)));
}

void update_bar(HWND hwnd, ListState* s)
{
  // SetScrollInfo may show or hide the bar, which changes the client area and sends WM_SIZE; that
  // handler comes back here through redraw. The flag ends the loop.
  if (!s->wants_vscroll || s->updating_bar)
    return;
  s->updating_bar = true;
  clamp_top(hwnd, s);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
  if (style_of(hwnd) & LBS_DISABLENOSCROLL)
    si.fMask |= SIF_DISABLENOSCROLL;
  // The range is inclusive, hence the count minus 1. For 20 items and 5 rows, a range of 0 to 19
  // with a page of 5 gives a last position of 15, the same limit as clamp_top's.
  si.nMax = std::max(0, int(s->items.size()) - 1);
  si.nPage = UINT(visible_rows(hwnd, s));
  si.nPos = s->top;
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
  s->updating_bar = false;
}

void ensure_visible(HWND hwnd, ListState* s, int index)
{
  if (index < 0)
    return;
  int rows = visible_rows(hwnd, s);
  // Scrolls no further than needed: with 5 rows and top 0, index 7 gives top 3 and becomes the
  // last full row.
  if (index < s->top)
    s->top = index;
  else if (index >= s->top + rows)
    s->top = index - rows + 1;
  clamp_top(hwnd, s);
}

// Every change of the items or the top index: the bar follows, then the items are drawn again.
void redraw(HWND hwnd, ListState* s)
{
  update_bar(hwnd, s);
  InvalidateRect(hwnd, nullptr, FALSE);
}

void scroll_to(HWND hwnd, ListState* s, int top)
{
  s->top = top;
  // update_bar clamps as well, but it returns early for a list without a bar, so out-of-range
  // targets are caught here.
  clamp_top(hwnd, s);
  redraw(hwnd, s);
}

void notify(HWND hwnd, ListState* s, WORD code)
{
  // A combo box's list sends no notifications of its own; LBS_NOTIFY matters for the others.
  if (s->combo)
    return;
  if (style_of(hwnd) & LBS_NOTIFY)
    notify_parent(hwnd, code);
}

// Moves the selection without telling the parent, so programs that set it by message get no
// LBN_SELCHANGE. An index past the end counts as no selection. In a multiple-selection list this
// moves the caret and leaves the selected flags alone.
void set_current(HWND hwnd, ListState* s, int index)
{
  if (index >= int(s->items.size()))
    index = -1;
  if (!multiple(hwnd, s)) {
    for (auto& item : s->items)
      item.selected = false;
    if (index >= 0)
      s->items[size_t(index)].selected = true;
  }
  s->current = index;
  ensure_visible(hwnd, s, index);
  redraw(hwnd, s);
}

void paint(HWND hwnd, HDC dc, ListState* s)
{
  RECT rc;
  GetClientRect(hwnd, &rc);
  HGDIOBJ old_font = SelectObject(dc, font_or_default(s->font));
  HBRUSH back = s->combo ? GetSysColorBrush(COLOR_WINDOW) : control_colours(hwnd, dc, WM_CTLCOLORLISTBOX);
  if (s->combo) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  }
  FillRect(dc, &rc, back);
  // Remembered before the loop, because selected rows change the DC's text colour and later rows
  // need the original one back.
  COLORREF text_colour = GetTextColor(dc);
  int h = item_height(hwnd, s);
  bool enabled = IsWindowEnabled(hwnd);
  for (int i = s->top; i < int(s->items.size()); ++i) {
    // With top 3 and rows of 18, item 5 covers 36 to 54. The loop stops at the first row that
    // starts below the window, so a partly visible last row is still drawn.
    RECT item = {rc.left, rc.top + (i - s->top) * h, rc.right, rc.top + (i - s->top + 1) * h};
    if (item.top >= rc.bottom)
      break;
    const Item& it = s->items[size_t(i)];
    if (owner_drawn(hwnd, s)) {
      DRAWITEMSTRUCT dis{};
      HWND ctl = report_control(hwnd, s);
      dis.CtlType = s->combo ? ODT_COMBOBOX : ODT_LISTBOX;
      dis.CtlID = UINT(GetDlgCtrlID(ctl));
      dis.itemID = UINT(i);
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = (it.selected ? ODS_SELECTED : 0) | (enabled ? 0 : ODS_DISABLED) |
                      (s->focused && i == s->current ? ODS_FOCUS : 0);
      dis.hwndItem = ctl;
      dis.hDC = dc;
      dis.rcItem = item;
      dis.itemData = it.data;
      // The parent draws the whole row, including selection and focus, which it learns from
      // itemState. The code below is for the list's own drawing.
      if (HWND parent = report_window(hwnd, s))
        SendMessageA(parent, WM_DRAWITEM, WPARAM(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
      continue;
    }
    if (it.selected) {
      fill_rect(dc, item, GetSysColor(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
      SetTextColor(dc, enabled ? text_colour : GetSysColor(COLOR_GRAYTEXT));
    }
    // Keeps the text from painting its own background over the row's fill.
    SetBkMode(dc, TRANSPARENT);
    RECT text_rect = item;
    text_rect.left += 2;
    DrawText(dc, it.text.c_str(), int(it.text.size()), &text_rect,
             DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_EXPANDTABS);
    if (s->focused && i == s->current && !s->combo)
      DrawFocusRect(dc, &item);
  }
  SelectObject(dc, old_font);
}

int find(HWND hwnd, ListState* s, int after, const char* text, bool exact)
{
  if (!text || s->items.empty())
    return LB_ERR;
  int n = int(s->items.size());
  // The search begins after the given item, wraps round, and tests that item last: with 5 items
  // and after = 3 the order is 4, 0, 1, 2, 3. An index of -1 or past the end starts at 0; after
  // the last item the modulo leads back to 0.
  int start = (after < 0 || after >= n) ? 0 : after + 1;
  size_t len = strlen(text);
  bool strings = has_strings(hwnd, s);
  for (int k = 0; k < n; ++k) {
    int i = (start + k) % n;
    const Item& it = s->items[size_t(i)];
    if (!strings) {
      // Without strings the argument is a value and not a pointer to text, so it is compared with
      // data and never dereferenced.
      if (it.data == reinterpret_cast<ULONG_PTR>(text))
        return i;
      continue;
    }
    // Case is ignored in both modes; without exact, an item matches when it begins with the text.
    if (exact ? strcasecmp(it.text.c_str(), text) == 0 : strncasecmp(it.text.c_str(), text, len) == 0)
      return i;
  }
  return LB_ERR;
}

int insert(HWND hwnd, ListState* s, int at, LPARAM lp, bool sorted)
{
  Item item;
  if (has_strings(hwnd, s)) {
    const char* text = reinterpret_cast<const char*>(lp);
    item.text = text ? text : "";
  } else {
    item.data = ULONG_PTR(lp);
  }
  if (s->items.size() >= 0x7FFFFFF)
    return LB_ERRSPACE;
  if (sorted && has_strings(hwnd, s)) {
    at = 0;
    // Passing over equal strings puts a new one behind its equals, so they keep the order in which
    // they were added.
    while (at < int(s->items.size()) && strcasecmp(s->items[size_t(at)].text.c_str(), item.text.c_str()) <= 0)
      ++at;
  } else if (at < 0 || at > int(s->items.size())) {
    at = int(s->items.size());
  }
  s->items.insert(s->items.begin() + at, std::move(item));
  // Keeps the selection on its item: with current at 2, an insertion at 1 makes it 3. A value of
  // -1 is below all positions and stays.
  if (s->current >= at)
    ++s->current;
  redraw(hwnd, s);
  return at;
}

// Must run before the item is erased, since it reads the item's data; the owner may use the
// message to free what data refers to. Lists of plain strings that draw themselves send nothing.
void delete_item_notice(HWND hwnd, ListState* s, int index)
{
  if (has_strings(hwnd, s) && !owner_drawn(hwnd, s))
    return;
  DELETEITEMSTRUCT dis{};
  HWND ctl = report_control(hwnd, s);
  dis.CtlType = s->combo ? ODT_COMBOBOX : ODT_LISTBOX;
  dis.CtlID = UINT(GetDlgCtrlID(ctl));
  dis.itemID = UINT(index);
  dis.hwndItem = ctl;
  dis.itemData = s->items[size_t(index)].data;
  if (HWND parent = report_window(hwnd, s))
    SendMessageA(parent, WM_DELETEITEM, WPARAM(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
}

int index_at(HWND hwnd, ListState* s, POINT pt)
{
  RECT rc;
  GetClientRect(hwnd, &rc);
  if (!PtInRect(&rc, pt))
    return -1;
  // With top 3 and rows of 18, a point at y = 40 is on item 5. The empty area below the last item
  // gives -1, like a point outside the window.
  int i = s->top + int(pt.y - rc.top) / item_height(hwnd, s);
  return i < int(s->items.size()) ? i : -1;
}

void user_select(HWND hwnd, ListState* s, int index)
{
  if (index < 0)
    return;
  if (multiple(hwnd, s)) {
    // Toggles on each call, so callers must call once per click or key press.
    s->items[size_t(index)].selected = !s->items[size_t(index)].selected;
    s->current = index;
    redraw(hwnd, s);
    notify(hwnd, s, LBN_SELCHANGE);
    return;
  }
  // The comparison has to come before set_current, which overwrites the old index. A click on the
  // current item scrolls it into view but sends no LBN_SELCHANGE.
  bool change = s->current != index;
  set_current(hwnd, s, index);
  if (change)
    notify(hwnd, s, LBN_SELCHANGE);
}

}  // namespace

int list_item_height(HWND list)
{
  ListState* s = state_of<ListState>(list);
  return s ? item_height(list, s) : 16;
}

int list_item_from_point(HWND list, POINT pt)
{
  ListState* s = state_of<ListState>(list);
  return s ? index_at(list, s, pt) : -1;
}

// Moves the highlight to the row under the pointer and tells nobody. A point on no row keeps the
// last highlight; comparing with the current index avoids a redraw on every mouse move. The point
// is in the list's client coordinates.
void list_track_point(HWND list, POINT pt)
{
  ListState* s = state_of<ListState>(list);
  if (!s)
    return;
  int index = index_at(list, s, pt);
  if (index >= 0 && index != s->current)
    set_current(list, s, index);
}

HWND create_combo_list(HWND combo, DWORD combo_style)
{
  HWND owner = GetAncestor(combo, GA_ROOT);
  // The list has the combo box's vertical bar.
  DWORD style = WS_POPUP | WS_BORDER | (combo_style & CBS_SORT ? LBS_SORT : 0) | (combo_style & WS_VSCROLL) |
                (combo_style & CBS_DISABLENOSCROLL ? LBS_DISABLENOSCROLL : 0);
  // WS_EX_NOACTIVATE lets the popup appear without taking activation from the combo box's window.
  HWND list = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kComboListClass, "", style, 0, 0, 10,
                              10, owner, nullptr, nullptr, nullptr);
  if (!list)
    return nullptr;
  // The link is made after creation, so messages handled inside CreateWindowExA still find combo
  // null.
  if (ListState* s = state_of<ListState>(list))
    s->combo = combo;
  return list;
}

LRESULT CALLBACK listbox_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  ListState* s = state_of<ListState>(hwnd);
  // Messages can arrive before WM_NCCREATE has attached the state and after WM_NCDESTROY has
  // detached it; the default procedure takes them.
  if (!s && msg != WM_NCCREATE)
    return DefWindowProcA(hwnd, msg, wp, lp);
  switch (msg) {
  case WM_NCCREATE:
    attach_state<ListState>(hwnd);
    return DefWindowProcA(hwnd, msg, wp, lp);
  case WM_CREATE:
    // Remembered here because Windows changes the window's WS_VSCROLL bit as the bar is shown and
    // hidden, so the style cannot answer this later.
    s->wants_vscroll = DWORD(reinterpret_cast<const CREATESTRUCTA*>(lp)->style) & WS_VSCROLL;
    update_bar(hwnd, s);
    return 0;
  case WM_SIZE:
    clamp_top(hwnd, s);
    redraw(hwnd, s);
    return 0;
  case WM_VSCROLL:
    // A press on a dropped list's bar had the capture: it goes back to the combo box.
    if (LOWORD(wp) == SB_ENDSCROLL && s->combo && IsWindowVisible(hwnd))
      SetCapture(s->combo);
    // Positions are item indexes: a line step is 1 and a page is the number of whole rows.
    scroll_to(hwnd, s,
              scrollbar::scroll_target(hwnd, SB_VERT, wp, s->top, 1, visible_rows(hwnd, s), int(s->items.size())));
    return 0;
  case WM_DESTROY:
    // Owners hear of the items from last to first while the state is still attached; it is
    // detached in WM_NCDESTROY.
    for (int i = int(s->items.size()) - 1; i >= 0; --i)
      delete_item_notice(hwnd, s, i);
    return 0;
  case WM_NCDESTROY:
    detach_state<ListState>(hwnd);
    return DefWindowProcA(hwnd, msg, wp, lp);
  case WM_ERASEBKGND:
    // paint fills the whole client area, so erasing first would only add flicker.
    return 1;
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc)
      paint(hwnd, dc, s);
    EndPaint(hwnd, &ps);
    return 0;
  }
  case WM_PRINTCLIENT:
    paint(hwnd, reinterpret_cast<HDC>(wp), s);
    return 0;
  case WM_SETFONT:
    s->font = reinterpret_cast<HFONT>(wp);
    // A height of 0 makes item_height measure again with the new font. Owner-drawn lists keep
    // theirs, which came from the owner.
    if (!owner_drawn(hwnd, s))
      s->item_height = 0;
    if (LOWORD(lp))
      redraw(hwnd, s);
    return 0;
  case WM_GETFONT:
    return reinterpret_cast<LRESULT>(s->font);
  case WM_GETDLGCODE:
    return DLGC_WANTARROWS | DLGC_WANTCHARS;
  case WM_SETFOCUS:
    s->focused = true;
    redraw(hwnd, s);
    notify(hwnd, s, LBN_SETFOCUS);
    return 0;
  case WM_KILLFOCUS:
    s->focused = false;
    redraw(hwnd, s);
    notify(hwnd, s, LBN_KILLFOCUS);
    return 0;
  case WM_MOUSEACTIVATE:
    // A click on the dropped list must not take activation away from the combo box.
    return s->combo ? MA_NOACTIVATE : DefWindowProcA(hwnd, msg, wp, lp);
  case WM_LBUTTONDOWN: {
    POINT pt = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    if (s->combo) {
      list_track_point(hwnd, pt);
      return 0;
    }
    SetFocus(hwnd);
    user_select(hwnd, s, index_at(hwnd, s, pt));
    // Dragging is limited to single selection: user_select toggles in the other mode, so each
    // mouse move would flip the item under the pointer.
    if (!multiple(hwnd, s)) {
      s->tracking = true;
      SetCapture(hwnd);
    }
    return 0;
  }
  case WM_MOUSEMOVE: {
    POINT pt = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    if (s->combo) {
      list_track_point(hwnd, pt);
      return 0;
    }
    if (s->tracking)
      user_select(hwnd, s, index_at(hwnd, s, pt));
    return 0;
  }
  case WM_LBUTTONUP: {
    POINT pt = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    if (s->combo) {
      // The choice is made on release. Off the rows the index is -1, and the combo box is told
      // that too.
      combo_list_chosen(s->combo, index_at(hwnd, s, pt));
      return 0;
    }
    if (s->tracking) {
      s->tracking = false;
      ReleaseCapture();
    }
    return 0;
  }
  // Losing the capture to another window ends the drag, even if no button-up message arrives here.
  case WM_CAPTURECHANGED:
    s->tracking = false;
    return 0;
  case WM_LBUTTONDBLCLK: {
    POINT pt = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    if (s->combo) {
      combo_list_chosen(s->combo, index_at(hwnd, s, pt));
      return 0;
    }
    if (index_at(hwnd, s, pt) >= 0)
      notify(hwnd, s, LBN_DBLCLK);
    return 0;
  }
  case WM_MOUSEWHEEL: {
    // The direction alone counts: a delta of 120 or 240 scrolls 3 rows alike. scroll_to stops at
    // the ends.
    scroll_to(hwnd, s, s->top + (GET_WHEEL_DELTA_WPARAM(wp) > 0 ? -3 : 3));
    return 0;
  }
  case WM_KEYDOWN: {
    int n = int(s->items.size());
    // Without this check, n - 1 would be -1 for an empty list and the keys would produce indexes
    // of no item.
    if (n == 0)
      return 0;
    int rows = visible_rows(hwnd, s);
    int at = s->current;
    switch (wp) {
    case VK_UP:
      // With nothing selected, current is -1: both Up and Down then land on item 0, through max
      // here and through -1 + 1 there.
      at = std::max(0, at - 1);
      break;
    case VK_DOWN:
      at = std::min(n - 1, at + 1);
      break;
    case VK_HOME:
      at = 0;
      break;
    case VK_END:
      at = n - 1;
      break;
    case VK_PRIOR:
      at = std::max(0, at - rows);
      break;
    case VK_NEXT:
      at = std::min(n - 1, at + rows);
      break;
    case VK_SPACE:
      if (multiple(hwnd, s) && at >= 0)
        user_select(hwnd, s, at);
      return 0;
    default:
      return 0;
    }
    if (multiple(hwnd, s)) {
      // With multiple selection the movement keys carry the caret alone; Space toggles the item,
      // and the parent hears of that, not of the movement.
      s->current = at;
      ensure_visible(hwnd, s, at);
      redraw(hwnd, s);
    } else {
      user_select(hwnd, s, at);
    }
    return 0;
  }
  case LB_ADDSTRING: {
    DWORD style = s->combo ? 0 : style_of(hwnd);
    bool sorted = (style & LBS_SORT) || (s->combo && (style_of(s->combo) & CBS_SORT));
    return insert(hwnd, s, -1, lp, sorted);
  }
  case LB_INSERTSTRING:
    // An explicit position overrides sorting, so a sorted list can end up out of order.
    return insert(hwnd, s, int(wp), lp, false);
  case LB_DELETESTRING: {
    int i = int(wp);
    if (i < 0 || i >= int(s->items.size()))
      return LB_ERR;
    // The notice comes first because the erase destroys the data it reports.
    delete_item_notice(hwnd, s, i);
    s->items.erase(s->items.begin() + i);
    // Deleting the selected item leaves no selection. Deleting an earlier one shifts the index:
    // with current at 4, removing item 2 makes it 3.
    if (s->current == i)
      s->current = -1;
    else if (s->current > i)
      --s->current;
    redraw(hwnd, s);
    return LRESULT(s->items.size());
  }
  case LB_RESETCONTENT:
    for (int i = int(s->items.size()) - 1; i >= 0; --i)
      delete_item_notice(hwnd, s, i);
    s->items.clear();
    s->current = -1;
    s->top = 0;
    redraw(hwnd, s);
    return 0;
  case LB_GETCOUNT:
    return LRESULT(s->items.size());
  case LB_GETCURSEL:
    if (multiple(hwnd, s))
      return s->current;
    return s->current;
  case LB_SETCURSEL:
    if (multiple(hwnd, s))
      return LB_ERR;
    if (int(wp) < 0 || int(wp) >= int(s->items.size())) {
      set_current(hwnd, s, -1);
      return int(wp) == -1 ? LB_ERR : LB_ERR;
    }
    set_current(hwnd, s, int(wp));
    return LRESULT(wp);
  case LB_SETSEL: {
    if (!multiple(hwnd, s))
      return LB_ERR;
    int i = int(lp);
    // An index of -1 applies to all items and leaves the caret in place; a single item also takes
    // the caret.
    if (i == -1) {
      for (auto& item : s->items)
        item.selected = wp != 0;
    } else if (i >= 0 && i < int(s->items.size())) {
      s->items[size_t(i)].selected = wp != 0;
      s->current = i;
    } else {
      return LB_ERR;
    }
    redraw(hwnd, s);
    return 0;
  }
  case LB_GETSEL: {
    int i = int(wp);
    if (i < 0 || i >= int(s->items.size()))
      return LB_ERR;
    return s->items[size_t(i)].selected ? 1 : 0;
  }
  case LB_GETSELCOUNT: {
    if (!multiple(hwnd, s))
      return LB_ERR;
    return LRESULT(std::count_if(s->items.begin(), s->items.end(), [](const Item& i) { return i.selected; }));
  }
  case LB_GETTEXT: {
    int i = int(wp);
    if (i < 0 || i >= int(s->items.size()) || !lp)
      return LB_ERR;
    if (!has_strings(hwnd, s)) {
      *reinterpret_cast<ULONG_PTR*>(lp) = s->items[size_t(i)].data;
      return sizeof(ULONG_PTR);
    }
    const std::string& text = s->items[size_t(i)].text;
    // The buffer must hold the length from LB_GETTEXTLEN plus one byte for the terminator, which
    // the returned length leaves out.
    memcpy(reinterpret_cast<char*>(lp), text.c_str(), text.size() + 1);
    return LRESULT(text.size());
  }
  case LB_GETTEXTLEN: {
    int i = int(wp);
    if (i < 0 || i >= int(s->items.size()))
      return LB_ERR;
    return has_strings(hwnd, s) ? LRESULT(s->items[size_t(i)].text.size()) : LRESULT(sizeof(ULONG_PTR));
  }
  case LB_FINDSTRING:
  case LB_FINDSTRINGEXACT:
    return find(hwnd, s, int(wp), reinterpret_cast<const char*>(lp), msg == LB_FINDSTRINGEXACT);
  case LB_SELECTSTRING: {
    int i = find(hwnd, s, int(wp), reinterpret_cast<const char*>(lp), false);
    if (i >= 0)
      set_current(hwnd, s, i);
    return i;
  }
  case LB_GETITEMDATA: {
    int i = int(wp);
    if (i < 0 || i >= int(s->items.size()))
      return LB_ERR;
    return LRESULT(s->items[size_t(i)].data);
  }
  case LB_SETITEMDATA: {
    int i = int(wp);
    if (i < 0 || i >= int(s->items.size()))
      return LB_ERR;
    // In a list without strings this replaces the item's content, the value that searches compare
    // and LB_GETTEXT returns.
    s->items[size_t(i)].data = ULONG_PTR(lp);
    return 0;
  }
  case LB_SETITEMHEIGHT:
    // Accepts 1 to 255. The value replaces the measured height for all rows, so the owner is not
    // asked afterwards.
    if (LOWORD(lp) == 0 || LOWORD(lp) > 255)
      return LB_ERR;
    s->item_height = LOWORD(lp);
    redraw(hwnd, s);
    return 0;
  case LB_GETITEMHEIGHT:
    return item_height(hwnd, s);
  case LB_GETTOPINDEX:
    return s->top;
  case LB_SETTOPINDEX:
    // The minimum of 1 lets index 0 through on an empty list. A valid index near the end is still
    // clamped: with 20 items and 5 rows, 18 gives 15.
    if (int(wp) < 0 || int(wp) >= std::max(1, int(s->items.size())))
      return LB_ERR;
    scroll_to(hwnd, s, int(wp));
    return 0;
  case LB_GETITEMRECT: {
    int i = int(wp);
    if (i < 0 || i >= int(s->items.size()) || !lp)
      return LB_ERR;
    RECT rc;
    GetClientRect(hwnd, &rc);
    // Items scrolled out of view still get a rectangle, outside the client area: with top 3 and
    // rows of 18, item 1 spans -36 to -18.
    int h = item_height(hwnd, s);
    *reinterpret_cast<RECT*>(lp) = {rc.left, rc.top + (i - s->top) * h, rc.right, rc.top + (i - s->top + 1) * h};
    return 1;
  }
  case LB_ITEMFROMPOINT: {
    POINT pt = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    int i = index_at(hwnd, s, pt);
    // The low word is the index and the high word tells a miss: item 4 answers 0x00000004, a point
    // on no item 0x00010000.
    WORD index = WORD(i < 0 ? 0 : i), outside = WORD(i < 0 ? 1 : 0);
    return MAKELRESULT(index, outside);
  }
  default:
    break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace plat::controls
