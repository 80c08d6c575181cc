// The "ComboBox" class: a selection field (an edit child for CBS_DROPDOWN and CBS_SIMPLE, drawn
// text for CBS_DROPDOWNLIST) and a list. The drop-down list is a topmost popup shown below the
// field; while it is open the combo box holds the mouse capture, so a click outside closes it.
// The window's height is the field's: heights given to CreateWindow and SetWindowPos set how
// tall the dropped list may be.
#include <algorithm>
#include <cstring>

#include "Controls.h"
#include "ListBox.h"
#include "plat/controls.h"

namespace plat::controls {

namespace {

// Child id of the edit. WM_COMMAND recognises the edit by its window handle and not by this id.
constexpr int kEditId = 1001;

// State of one combo box. The current selection is not kept here: it lives in the list and is read
// through current().
struct ComboState {
  // Exists from WM_CREATE to WM_DESTROY, for every kind of combo box.
  HWND list = nullptr;
  // Null for CBS_DROPDOWNLIST, so testing it is how most handlers tell an editable field from a
  // drawn one.
  HWND edit = nullptr;
  WNDPROC edit_proc = nullptr;
  HFONT font = nullptr;
  bool dropped = false;
  bool focused = false;
  bool setting_text = false;  // our own WM_SETTEXT on the edit: no CBN_EDITCHANGE
  int field_height = 0;       // 0: from the font
  int list_height = 100;      // what the creator's height leaves for the list
  // A minimum only: the dropped list is never narrower than the field.
  int dropped_width = 0;
  // The selection open_list found, -1 for none. Cancelling restores it, and accepting compares
  // with it to decide on CBN_SELCHANGE.
  int selection_before_drop = -1;
  bool sizing_self = false;  // our own field-height change: keep the list height
};

// The low two bits are a number from 1 to 3 and not flags: CBS_DROPDOWNLIST (3) has the bits of
// both other kinds, so compare with ==.
UINT kind_of(HWND hwnd) { return style_of(hwnd) & 3; }

int font_height(HFONT font)
{
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font_or_default(font));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  // The font must leave the DC before DeleteDC; it belongs to someone else and is not deleted
  // here.
  SelectObject(dc, old);
  DeleteDC(dc);
  return tm.tmHeight > 0 ? tm.tmHeight : 14;
}

// A height set by CB_SETITEMHEIGHT wins; otherwise it is the font's plus 8, so a 16-pixel font
// gives a field of 24.
int field_height(ComboState* s) { return s->field_height > 0 ? s->field_height : font_height(s->font) + 8; }
int button_width() { return GetSystemMetrics(SM_CXVSCROLL); }

void update_field_size(HWND hwnd, ComboState* s)
{
  // A simple combo box shows its list permanently, so it keeps the height it was given.
  if (kind_of(hwnd) == CBS_SIMPLE)
    return;
  RECT rc;
  GetWindowRect(hwnd, &rc);
  // SetWindowPos sends WM_WINDOWPOSCHANGING before it returns. Without this flag that handler
  // would store the field's height as the room for the list.
  s->sizing_self = true;
  SetWindowPos(hwnd, nullptr, 0, 0, rc.right - rc.left, field_height(s), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  s->sizing_self = false;
}

void layout_edit(HWND hwnd, ComboState* s)
{
  if (!s->edit)
    return;
  RECT rc;
  GetClientRect(hwnd, &rc);
  int h = kind_of(hwnd) == CBS_SIMPLE ? field_height(s) : rc.bottom - rc.top;
  // In a client area 100 wide with a 17-pixel button the edit gets 100 - 3 - 18 = 79; in a simple
  // combo box it gets 94. The max calls keep a tiny window from giving a negative size.
  MoveWindow(s->edit, 3, 2,
             std::max<int>(0, rc.right - rc.left - 3 - (kind_of(hwnd) == CBS_SIMPLE ? 3 : button_width() + 1)),
             std::max(0, h - 4), TRUE);
}

// Answers -1 (LB_ERR) when nothing is selected; callers test for a negative index.
int current(ComboState* s) { return int(SendMessageA(s->list, LB_GETCURSEL, 0, 0)); }

std::string item_text(ComboState* s, int index)
{
  LRESULT length = SendMessageA(s->list, LB_GETTEXTLEN, WPARAM(index), 0);
  if (length == LB_ERR || length < 0)
    return {};
  // One byte more than the length for the terminating zero LB_GETTEXT writes; the resize below
  // then cuts the string at that zero.
  std::string text(size_t(length) + 1, '\0');
  SendMessageA(s->list, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(strlen(text.c_str()));
  return text;
}

// Copies the list's selection into the field, or empties an edit when there is none. It sends no
// CBN_SELCHANGE: callers that act for the user do so themselves, after this.
void show_selection_in_field(HWND hwnd, ComboState* s)
{
  int i = current(s);
  if (s->edit) {
    // The edit sends EN_UPDATE and EN_CHANGE from inside SetWindowTextA, so the flag has to cover
    // exactly that call.
    s->setting_text = true;
    SetWindowTextA(s->edit, i >= 0 ? item_text(s, i).c_str() : "");
    s->setting_text = false;
    SendMessageA(s->edit, EM_SETSEL, 0, -1);
  }
  InvalidateRect(hwnd, nullptr, FALSE);
}

// The one way an open list closes. Opened on item 2 and moved to 5, accepting sends CBN_SELENDOK,
// CBN_CLOSEUP, then CBN_SELCHANGE; cancelling sends CBN_SELENDCANCEL and CBN_CLOSEUP and selects 2
// again.
void close_list(HWND hwnd, ComboState* s, bool accept)
{
  if (!s->dropped)
    return;
  // Cleared before anything else, because ReleaseCapture below sends WM_CAPTURECHANGED, and that
  // handler would otherwise close the list a second time, as a cancel.
  s->dropped = false;
  ShowWindow(s->list, SW_HIDE);
  // When the list closes because another window took the capture, that window must keep it.
  if (GetCapture() == hwnd)
    ReleaseCapture();
  int now = current(s);
  if (!accept) {
    SendMessageA(s->list, LB_SETCURSEL, WPARAM(s->selection_before_drop), 0);
    now = s->selection_before_drop;
  }
  notify_parent(hwnd, accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
  notify_parent(hwnd, CBN_CLOSEUP);
  // Accepting the item that was already selected is not a change: an edit keeps its typed text and
  // the parent gets no CBN_SELCHANGE.
  if (accept && now != s->selection_before_drop) {
    show_selection_in_field(hwnd, s);
    notify_parent(hwnd, CBN_SELCHANGE);
  }
  InvalidateRect(hwnd, nullptr, FALSE);
}

void open_list(HWND hwnd, ComboState* s)
{
  if (s->dropped || kind_of(hwnd) == CBS_SIMPLE)
    return;
  // Sent before the count and selection are read, so a parent may fill the list in answer to it.
  notify_parent(hwnd, CBN_DROPDOWN);
  s->selection_before_drop = current(s);
  RECT rc;
  GetWindowRect(hwnd, &rc);
  int count = int(SendMessageA(s->list, LB_GETCOUNT, 0, 0));
  int item = list_item_height(s->list);
  // An empty list still shows one blank row; the 2 is the border, one pixel at the top and one at
  // the bottom.
  int height = std::max(1, count) * item + 2;
  // What the creator's height leaves below the field, but at least one row. Height 100, field 24
  // and rows of 16 leave 76, cut to 4 whole rows: 4 * 16 + 2 = 66. Three items need only 50 and
  // get that.
  int room = std::max(item + 2, s->list_height - int(rc.bottom - rc.top));
  if (!(style_of(hwnd) & CBS_NOINTEGRALHEIGHT))
    room = (room - 2) / item * item + 2;
  height = std::min(height, std::max(room, item + 2));
  int width = std::max<int>(rc.right - rc.left, s->dropped_width);
  int y = rc.bottom;
  SIZE screen = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  // Opens upwards only when the list does not fit below and does fit above. On a 768-high screen,
  // a field from 730 to 754 with a 66-high list opens at 664.
  if (y + height > screen.cy && rc.top - height >= 0)
    y = rc.top - height;
  SendMessageA(s->list, WM_SETFONT, reinterpret_cast<WPARAM>(s->font), FALSE);
  // SWP_NOACTIVATE leaves the focus in the field, so keys still reach field_key and no focus loss
  // closes the list again.
  SetWindowPos(s->list, HWND_TOPMOST, rc.left, y, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  s->dropped = true;
  SetCapture(hwnd);
  InvalidateRect(hwnd, nullptr, FALSE);
}

// Moves the selection with the user's notification. With absolute set, only the sign of delta
// counts: negative is the first item, otherwise the last.
void select_by_key(HWND hwnd, ComboState* s, int delta, bool absolute)
{
  int count = int(SendMessageA(s->list, LB_GETCOUNT, 0, 0));
  if (count == 0)
    return;
  int i = current(s);
  // With nothing selected, a step in either direction lands on item 0. At the last of five items,
  // Down clamps to 4 again and the return below keeps the parent from hearing of it.
  int next = absolute ? (delta < 0 ? 0 : count - 1) : std::clamp(i < 0 ? 0 : i + delta, 0, count - 1);
  if (next == i)
    return;
  SendMessageA(s->list, LB_SETCURSEL, WPARAM(next), 0);
  show_selection_in_field(hwnd, s);
  notify_parent(hwnd, CBN_SELCHANGE);
}

// Keys of the field, for the edit child and for a drop-down list combo box alike. Answers true
// when the key was the combo box's.
bool field_key(HWND hwnd, ComboState* s, WPARAM vk)
{
  // GetKeyState sets the high bit of a SHORT while the key is down, which makes it negative.
  bool alt = GetKeyState(VK_MENU) < 0;
  switch (vk) {
  case VK_F4:
    s->dropped ? close_list(hwnd, s, true) : open_list(hwnd, s);
    return true;
  case VK_DOWN:
  case VK_UP:
    if (alt) {
      s->dropped ? close_list(hwnd, s, true) : open_list(hwnd, s);
      return true;
    }
    // In an open list the arrows move only the list's selection; field and parent learn of it when
    // close_list accepts.
    if (s->dropped) {
      int count = int(SendMessageA(s->list, LB_GETCOUNT, 0, 0));
      int i = current(s);
      // The upper bound is kept at 0 or more because std::clamp needs its bounds in order, and an
      // empty list would give -1.
      int next = std::clamp(i + (vk == VK_DOWN ? 1 : -1), 0, std::max(0, count - 1));
      SendMessageA(s->list, LB_SETCURSEL, WPARAM(next), 0);
      return true;
    }
    select_by_key(hwnd, s, vk == VK_DOWN ? 1 : -1, false);
    return true;
  case VK_RETURN:
    if (s->dropped) {
      close_list(hwnd, s, true);
      return true;
    }
    // With the list closed, Enter and Escape are not the combo box's and go on to the edit.
    return false;
  case VK_ESCAPE:
    if (s->dropped) {
      close_list(hwnd, s, false);
      return true;
    }
    return false;
  default:
    return false;
  }
}

// Put in front of the edit's own procedure in WM_CREATE. It takes the combo box's keys and reports
// the focus; whatever it does not answer goes on to the procedure it replaced.
LRESULT CALLBACK combo_edit_proc(HWND edit, UINT msg, WPARAM wp, LPARAM lp)
{
  HWND combo = GetParent(edit);
  ComboState* s = combo ? state_of<ComboState>(combo) : nullptr;
  WNDPROC base = s && s->edit_proc ? s->edit_proc : edit_proc;
  if (!s)
    return CallWindowProcA(base, edit, msg, wp, lp);
  switch (msg) {
  case WM_KEYDOWN:
    // Taken keys never reach the edit, so Up and Down change the selection instead of moving the
    // caret.
    if (field_key(combo, s, wp))
      return 0;
    break;
  case WM_CHAR:
    if (s->dropped && (wp == '\r' || wp == 0x1B))
      return 0;
    break;
  case WM_GETDLGCODE: {
    LRESULT code = CallWindowProcA(base, edit, msg, wp, lp);
    // While the list is open the dialog manager must pass on Enter and Escape; it would otherwise
    // press the default or Cancel button with them.
    return s->dropped ? code | DLGC_WANTALLKEYS : code;
  }
  case WM_SETFOCUS:
    if (!s->focused) {
      s->focused = true;
      notify_parent(combo, CBN_SETFOCUS);
    }
    break;
  case WM_KILLFOCUS: {
    HWND to = reinterpret_cast<HWND>(wp);
    // Focus going to the combo box itself is no departure, since its WM_SETFOCUS sends it straight
    // back to the edit. Anywhere else accepts the open list before CBN_KILLFOCUS.
    if (to != combo) {
      close_list(combo, s, true);
      s->focused = false;
      notify_parent(combo, CBN_KILLFOCUS);
    }
    break;
  }
  default:
    break;
  }
  return CallWindowProcA(base, edit, msg, wp, lp);
}

void paint(HWND hwnd, HDC dc, ComboState* s)
{
  RECT rc;
  GetClientRect(hwnd, &rc);
  bool enabled = IsWindowEnabled(hwnd);
  HGDIOBJ old_font = SelectObject(dc, font_or_default(s->font));
  RECT field = rc;
  if (kind_of(hwnd) == CBS_SIMPLE)
    field.bottom = field.top + field_height(s);
  HBRUSH back = control_colours(hwnd, dc, kind_of(hwnd) == CBS_DROPDOWNLIST ? WM_CTLCOLORLISTBOX : WM_CTLCOLOREDIT);
  FillRect(dc, &rc, back);
  frame_rect(dc, field, GetSysColor(COLOR_BTNSHADOW));
  if (kind_of(hwnd) != CBS_SIMPLE) {
    RECT button = {field.right - button_width() - 1, field.top + 1, field.right - 1, field.bottom - 1};
    fill_rect(dc, button, GetSysColor(s->dropped ? COLOR_3DLIGHT : COLOR_BTNFACE));
    // The arrow: a small triangle pointing down.
    HPEN pen = CreatePen(0, 1, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    HGDIOBJ old_pen = SelectObject(dc, pen);
    int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2 - 1;
    // LineTo leaves out its end point, so the rows are 7, 5, 3 and 1 pixels wide and the triangle
    // ends in a tip.
    for (int i = 0; i < 4; ++i) {
      MoveToEx(dc, cx - 3 + i, cy + i, nullptr);
      LineTo(dc, cx + 4 - i, cy + i);
    }
    SelectObject(dc, old_pen);
    DeleteObject(pen);
    if (kind_of(hwnd) == CBS_DROPDOWNLIST) {
      RECT text_rect = {field.left + 2, field.top + 2, button.left - 1, field.bottom - 2};
      int i = current(s);
      // The highlight shows in the field only while the list is closed.
      bool show_focus = s->focused && !s->dropped;
      if (show_focus) {
        fill_rect(dc, text_rect, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      } else if (!enabled) {
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
      }
      DWORD style = style_of(hwnd);
      // With no selection there is no item to describe, so the parent is not asked to draw and the
      // field stays blank.
      if ((style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) && i >= 0) {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_COMBOBOX;
        dis.CtlID = UINT(GetDlgCtrlID(hwnd));
        dis.itemID = UINT(i);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = ODS_COMBOBOXEDIT | (show_focus ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
        dis.hwndItem = hwnd;
        dis.hDC = dc;
        dis.rcItem = text_rect;
        dis.itemData = ULONG_PTR(SendMessageA(s->list, LB_GETITEMDATA, WPARAM(i), 0));
        if (HWND parent = GetParent(hwnd))
          SendMessageA(parent, WM_DRAWITEM, WPARAM(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
      } else if (i >= 0) {
        std::string text = item_text(s, i);
        SetBkMode(dc, TRANSPARENT);
        RECT inner = text_rect;
        inner.left += 1;
        // DT_NOPREFIX shows an ampersand in the item as it is instead of underlining the next
        // letter.
        DrawText(dc, text.c_str(), int(text.size()), &inner, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      }
      if (show_focus)
        DrawFocusRect(dc, &text_rect);
    }
  }
  SelectObject(dc, old_font);
}

// Messages that go to the list as they are, with the LB_ result meaning the CB_ one.
UINT list_message(UINT msg)
{
  // Results need no translation because LB_ERR and CB_ERR are both -1. The answer 0 means the
  // message is not simply forwarded.
  switch (msg) {
  case CB_ADDSTRING:
    return LB_ADDSTRING;
  case CB_INSERTSTRING:
    return LB_INSERTSTRING;
  case CB_DELETESTRING:
    return LB_DELETESTRING;
  case CB_GETCOUNT:
    return LB_GETCOUNT;
  case CB_GETCURSEL:
    return LB_GETCURSEL;
  case CB_GETLBTEXT:
    return LB_GETTEXT;
  case CB_GETLBTEXTLEN:
    return LB_GETTEXTLEN;
  case CB_FINDSTRING:
    return LB_FINDSTRING;
  case CB_FINDSTRINGEXACT:
    return LB_FINDSTRINGEXACT;
  case CB_GETITEMDATA:
    return LB_GETITEMDATA;
  case CB_SETITEMDATA:
    return LB_SETITEMDATA;
  default:
    return 0;
  }
}

}  // namespace

void combo_list_chosen(HWND combo, int index)
{
  ComboState* s = state_of<ComboState>(combo);
  // A choice reported after the list has closed is dropped.
  if (!s || !s->dropped)
    return;
  if (index >= 0)
    SendMessageA(s->list, LB_SETCURSEL, WPARAM(index), 0);
  // A negative index cancels and brings the earlier selection back.
  close_list(combo, s, index >= 0);
}

LRESULT CALLBACK combobox_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  ComboState* s = state_of<ComboState>(hwnd);
  if (!s && msg != WM_NCCREATE)
    return DefWindowProcA(hwnd, msg, wp, lp);
  switch (msg) {
  case WM_NCCREATE: {
    s = attach_state<ComboState>(hwnd);
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
    // The creator's height is taken here because WM_CREATE shrinks the window to the field, after
    // which it could no longer be read.
    s->list_height = std::max(cs->cy, 0);
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  case WM_CREATE: {
    DWORD style = style_of(hwnd);
    s->list = create_combo_list(hwnd, style);
    // Answering -1 from WM_CREATE makes CreateWindow destroy the window and return null.
    if (!s->list)
      return -1;
    if (kind_of(hwnd) != CBS_DROPDOWNLIST) {
      DWORD edit_style = WS_CHILD | WS_VISIBLE | ((style & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0) |
                         ((style & CBS_UPPERCASE) ? ES_UPPERCASE : 0) | ((style & CBS_LOWERCASE) ? ES_LOWERCASE : 0);
      // The size is a placeholder; layout_edit below places the edit.
      s->edit = CreateWindowExA(0, "Edit", "", edit_style, 0, 0, 10, 10, hwnd,
                                reinterpret_cast<HMENU>(UINT_PTR(kEditId)), nullptr, nullptr);
      if (!s->edit)
        return -1;
      s->edit_proc = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrA(s->edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&combo_edit_proc)));
    }
    // The window gets its field height first, because layout_edit computes the edit's size from
    // the client area.
    update_field_size(hwnd, s);
    layout_edit(hwnd, s);
    return 0;
  }
  case WM_DESTROY:
    if (s->list) {
      // The list is a popup and not a child, so it is destroyed here explicitly; the edit goes
      // with its parent.
      DestroyWindow(s->list);
      s->list = nullptr;
    }
    return 0;
  case WM_NCDESTROY:
    detach_state<ComboState>(hwnd);
    return DefWindowProcA(hwnd, msg, wp, lp);
  case WM_WINDOWPOSCHANGING: {
    auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
    if (pos && !(pos->flags & SWP_NOSIZE) && kind_of(hwnd) != CBS_SIMPLE) {
      // A requested height of 200 becomes the list's room while the window itself stays at the
      // field height, say 24. A simple combo box takes the height as it is.
      if (!s->sizing_self)
        s->list_height = pos->cy;
      pos->cy = field_height(s);
    }
    return 0;
  }
  case WM_SIZE:
    layout_edit(hwnd, s);
    return 0;
  case WM_ERASEBKGND:
    return 1;
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc)
      paint(hwnd, dc, s);
    EndPaint(hwnd, &ps);
    return 0;
  }
  case WM_SETFONT:
    s->font = reinterpret_cast<HFONT>(wp);
    if (s->edit)
      SendMessageA(s->edit, WM_SETFONT, wp, lp);
    SendMessageA(s->list, WM_SETFONT, wp, FALSE);
    // Without a fixed field height the field follows the font, so it is resized before the edit is
    // laid out in it.
    update_field_size(hwnd, s);
    layout_edit(hwnd, s);
    if (LOWORD(lp))
      InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
  case WM_GETFONT:
    return reinterpret_cast<LRESULT>(s->font);
  case WM_ENABLE:
    if (s->edit)
      EnableWindow(s->edit, BOOL(wp));
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
  case WM_SETTEXT: {
    DefWindowProcA(hwnd, msg, wp, lp);
    const char* text = reinterpret_cast<const char*>(lp);
    if (s->edit) {
      s->setting_text = true;
      SetWindowTextA(s->edit, text ? text : "");
      s->setting_text = false;
      return TRUE;
    }
    // Without an edit, setting the text means selecting the item that equals it. Starting at -1
    // searches the whole list; no match answers CB_ERR and leaves the selection alone.
    int i = int(SendMessageA(s->list, LB_FINDSTRINGEXACT, WPARAM(-1), lp));
    if (i < 0)
      return CB_ERR;
    SendMessageA(s->list, LB_SETCURSEL, WPARAM(i), 0);
    InvalidateRect(hwnd, nullptr, FALSE);
    return TRUE;
  }
  case WM_GETTEXT:
    if (s->edit)
      return SendMessageA(s->edit, WM_GETTEXT, wp, lp);
    {
      int i = current(s);
      // The buffer size is capped before the cast, since a huge WPARAM would turn negative as an
      // int.
      return copy_gbk_bounded(i >= 0 ? item_text(s, i) : std::string(), reinterpret_cast<char*>(lp),
                              int(std::min<WPARAM>(wp, 0x7FFFFFFF)));
    }
  case WM_GETTEXTLENGTH:
    if (s->edit)
      return SendMessageA(s->edit, WM_GETTEXTLENGTH, 0, 0);
    return LRESULT(current(s) >= 0 ? item_text(s, current(s)).size() : 0);
  case WM_GETDLGCODE: {
    LRESULT code = DLGC_WANTCHARS | DLGC_WANTARROWS;
    return s->dropped ? code | DLGC_WANTALLKEYS : code;
  }
  case WM_SETFOCUS:
    if (s->edit) {
      // The edit's procedure then reports CBN_SETFOCUS, so nothing is sent from here.
      SetFocus(s->edit);
      return 0;
    }
    if (!s->focused) {
      s->focused = true;
      notify_parent(hwnd, CBN_SETFOCUS);
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    return 0;
  case WM_KILLFOCUS:
    // With an edit, this is only the hand-over of the focus to it; combo_edit_proc reports the
    // real loss.
    if (s->edit)
      return 0;
    close_list(hwnd, s, true);
    s->focused = false;
    notify_parent(hwnd, CBN_KILLFOCUS);
    InvalidateRect(hwnd, nullptr, FALSE);
    return 0;
  case WM_COMMAND:
    if (s->edit && reinterpret_cast<HWND>(lp) == s->edit) {
      WORD code = HIWORD(wp);
      // The edit's notifications become the combo box's own, except for text the combo box set
      // itself.
      if (code == EN_CHANGE && !s->setting_text)
        notify_parent(hwnd, CBN_EDITCHANGE);
      else if (code == EN_UPDATE && !s->setting_text)
        notify_parent(hwnd, CBN_EDITUPDATE);
    }
    return 0;
  case WM_KEYDOWN:
    // Home and End pick the first and last item only in a drop-down list; in the other kinds they
    // belong to the edit's caret.
    if (!field_key(hwnd, s, wp) && kind_of(hwnd) == CBS_DROPDOWNLIST) {
      if (wp == VK_HOME || wp == VK_END)
        select_by_key(hwnd, s, wp == VK_HOME ? -1 : 1, true);
    }
    return 0;
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK: {
    POINT pt = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    if (s->dropped) {
      // With the capture, clicks anywhere arrive here: inside the list they choose on release,
      // on its bar they scroll it; elsewhere they close the list.
      POINT screen = pt;
      ClientToScreen(hwnd, &screen);
      LRESULT hit = SendMessageA(s->list, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
      if (hit == HTVSCROLL) {
        // The list may take the capture to scroll; WM_CAPTURECHANGED therefore leaves it open when
        // the list is the new holder.
        SendMessageA(s->list, WM_NCLBUTTONDOWN, WPARAM(hit), MAKELPARAM(screen.x, screen.y));
        return 0;
      }
      POINT in_list = pt;
      MapWindowPoints(hwnd, s->list, &in_list, 1);
      RECT list_rc;
      GetClientRect(s->list, &list_rc);
      if (PtInRect(&list_rc, in_list)) {
        list_track_point(s->list, in_list);
        return 0;
      }
      RECT rc;
      GetClientRect(hwnd, &rc);
      // A press on the field or its button accepts what the list has selected; one anywhere else
      // cancels.
      close_list(hwnd, s, PtInRect(&rc, pt) != FALSE);
      return 0;
    }
    if (kind_of(hwnd) == CBS_SIMPLE)
      return 0;
    SetFocus(s->edit ? s->edit : hwnd);
    RECT rc;
    GetClientRect(hwnd, &rc);
    // With an edit, only the button opens the list; a drop-down list opens from the whole field.
    bool on_button = pt.x >= rc.right - button_width() - 1;
    if (kind_of(hwnd) == CBS_DROPDOWNLIST || on_button)
      open_list(hwnd, s);
    return 0;
  }
  case WM_MOUSEMOVE:
    if (s->dropped) {
      POINT pt = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      MapWindowPoints(hwnd, s->list, &pt, 1);
      list_track_point(s->list, pt);
    }
    return 0;
  case WM_LBUTTONUP:
    if (s->dropped) {
      POINT pt = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      MapWindowPoints(hwnd, s->list, &pt, 1);
      int index = list_item_from_point(s->list, pt);
      // Releasing the click that opened the list finds no item under the pointer, so the list
      // stays open. Dragging on into the list and releasing there chooses.
      if (index >= 0)
        combo_list_chosen(hwnd, index);
    }
    return 0;
  case WM_CAPTURECHANGED:
    // lp is the window that gets the capture. Our own ReleaseCapture does not get past this test,
    // since close_list has already cleared dropped.
    if (s->dropped && reinterpret_cast<HWND>(lp) != hwnd && reinterpret_cast<HWND>(lp) != s->list)
      close_list(hwnd, s, false);
    return 0;
  case WM_CANCELMODE:
    close_list(hwnd, s, false);
    return 0;
  case CB_SETCURSEL: {
    LRESULT r = SendMessageA(s->list, LB_SETCURSEL, wp, 0);
    // Updated even when the call failed, because index -1 clears the selection and still answers
    // LB_ERR. The program made this change, so no CBN_SELCHANGE follows.
    show_selection_in_field(hwnd, s);
    return r == LB_ERR ? CB_ERR : r;
  }
  case CB_SELECTSTRING: {
    LRESULT r = SendMessageA(s->list, LB_SELECTSTRING, wp, lp);
    if (r != LB_ERR)
      show_selection_in_field(hwnd, s);
    return r == LB_ERR ? CB_ERR : r;
  }
  case CB_RESETCONTENT:
    SendMessageA(s->list, LB_RESETCONTENT, 0, 0);
    if (s->edit) {
      s->setting_text = true;
      SetWindowTextA(s->edit, "");
      s->setting_text = false;
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    return CB_OKAY;
  case CB_DELETESTRING: {
    // Compared before the deletion, which changes the selection and shifts the later indexes.
    bool was_current = int(wp) == current(s);
    LRESULT r = SendMessageA(s->list, LB_DELETESTRING, wp, lp);
    if (was_current)
      InvalidateRect(hwnd, nullptr, FALSE);
    return r == LB_ERR ? CB_ERR : r;
  }
  case CB_LIMITTEXT:
    if (!s->edit)
      return FALSE;
    SendMessageA(s->edit, EM_LIMITTEXT, wp, 0);
    return TRUE;
  case CB_GETEDITSEL:
    return s->edit ? SendMessageA(s->edit, EM_GETSEL, wp, lp) : CB_ERR;
  case CB_SETEDITSEL:
    if (!s->edit)
      return CB_ERR;
    // The two positions are 16-bit values and need their sign: 0xFFFF has to become -1, so lp =
    // 0xFFFF0000 selects from 0 to the end.
    SendMessageA(s->edit, EM_SETSEL, WPARAM(short(LOWORD(lp))), LPARAM(short(HIWORD(lp))));
    return TRUE;
  case CB_SHOWDROPDOWN:
    wp ? open_list(hwnd, s) : close_list(hwnd, s, true);
    return TRUE;
  case CB_GETDROPPEDSTATE:
    return s->dropped;
  case CB_SETDROPPEDWIDTH:
    // Only stored; the next open_list uses it.
    s->dropped_width = int(wp);
    return s->dropped_width;
  case CB_GETDROPPEDWIDTH: {
    RECT rc;
    GetWindowRect(hwnd, &rc);
    return std::max<int>(s->dropped_width, rc.right - rc.left);
  }
  case CB_SETITEMHEIGHT:
    // Index -1 means the field; any other value sets the height of the list's rows.
    if (int(wp) == -1) {
      if (LOWORD(lp) == 0 || LOWORD(lp) > 255)
        return CB_ERR;
      // The 6 is the field's border, taken off again by CB_GETITEMHEIGHT: setting 18 makes a field
      // of 24 and reads back as 18.
      s->field_height = LOWORD(lp) + 6;
      update_field_size(hwnd, s);
      layout_edit(hwnd, s);
      return 0;
    }
    return SendMessageA(s->list, LB_SETITEMHEIGHT, 0, lp);
  case CB_GETITEMHEIGHT:
    if (int(wp) == -1)
      return field_height(s) - 6;
    return SendMessageA(s->list, LB_GETITEMHEIGHT, 0, 0);
  case CB_GETDROPPEDCONTROLRECT:
    if (lp) {
      RECT rc;
      GetWindowRect(hwnd, &rc);
      // Screen coordinates of field and list together, from the field's top and as tall as the
      // creator allowed.
      rc.bottom = rc.top + s->list_height;
      *reinterpret_cast<RECT*>(lp) = rc;
    }
    return TRUE;
  default:
    if (UINT lb = list_message(msg)) {
      LRESULT r = SendMessageA(s->list, lb, wp, lp);
      if (msg == CB_INSERTSTRING || msg == CB_ADDSTRING)
        InvalidateRect(hwnd, nullptr, FALSE);
      return r;
    }
    break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace plat::controls

HWND plat::combo_list_window(HWND combo)
{
  char name[16] = {};
  GetClassNameA(combo, name, sizeof(name));
  // Checked before the state is read, because state_of would take another class's state for a
  // ComboState. Longer class names are cut to 15 characters and still do not match.
  if (lstrcmpiA(name, "ComboBox") != 0)
    return nullptr;
  auto* s = plat::controls::state_of<plat::controls::ComboState>(combo);
  return s ? s->list : nullptr;
}
