// The "Button" class: push buttons (default or not), check boxes (two or three states, manual or
// automatic), radio buttons with automatic group handling, group boxes and owner-drawn buttons.
// A click is a press and release inside the button (mouse with capture, or the space bar);
// BN_CLICKED goes to the parent after the automatic check change.
#include "Controls.h"
#include "plat/controls.h"

namespace plat::controls {

namespace {

// Per-window state, attached in WM_NCCREATE and detached in WM_NCDESTROY. The check mark and the
// pressed look are independent: a checked box can also be pushed while the mouse holds it.
struct ButtonState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;  // drawn pressed
  bool focused = false;
  bool tracking = false;  // mouse captured since a press in the button
  bool key_down = false;  // space bar pressed
  // Null until WM_SETFONT; painting then goes through font_or_default. The handle stays the
  // sender's and is not deleted here.
  HFONT font = nullptr;
  // Borrowed like the font: BM_SETIMAGE hands the previous handle back to its caller and deletes
  // nothing.
  HANDLE image = nullptr;
  UINT image_type = IMAGE_BITMAP;
};

// The type bits hold one number, not flags, so types are compared with == and not tested bit by
// bit.
UINT type_of(HWND hwnd) { return style_of(hwnd) & BS_TYPEMASK; }

bool is_check_box(UINT type)
{
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}
bool is_radio(UINT type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

void redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

void draw_image(HDC dc, ButtonState* s, const RECT& area, bool enabled, int shift)
{
  int w = 0, h = 0;
  if (s->image_type == IMAGE_ICON) {
    ICONINFO info{};
    if (!GetIconInfo(static_cast<HICON>(s->image), &info))
      return;
    BITMAP bm{};
    // An icon without a colour bitmap has only a mask of double height, with the AND and XOR
    // halves stacked. A 32x64 mask therefore stands for an icon 32 high.
    GetObject(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bm), &bm);
    w = bm.bmWidth;
    h = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
    // GetIconInfo creates both bitmaps for the caller, so each paint has to delete them or it
    // would leak GDI objects.
    if (info.hbmColor)
      DeleteObject(info.hbmColor);
    if (info.hbmMask)
      DeleteObject(info.hbmMask);
  } else {
    BITMAP bm{};
    // An image handle that GetObject does not accept draws nothing.
    if (!GetObject(s->image, sizeof(bm), &bm))
      return;
    w = bm.bmWidth;
    h = bm.bmHeight;
  }
  // Centred, then moved by the pressed offset: a 32-wide image in a 100-wide area starts at 34, or
  // 35 when pressed. A larger image sticks out equally on both sides.
  int x = area.left + (area.right - area.left - w) / 2 + shift;
  int y = area.top + (area.bottom - area.top - h) / 2 + shift;
  UINT kind = s->image_type == IMAGE_ICON ? DST_ICON : DST_BITMAP;
  DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(s->image), 0, x, y, w, h,
             kind | (enabled ? DSS_NORMAL : DSS_DISABLED));
}

void paint_push(HWND hwnd, HDC dc, ButtonState* s, const RECT& rc, bool enabled)
{
  DWORD style = style_of(hwnd);
  control_colours(hwnd, dc, WM_CTLCOLORBTN);
  bool pressed = s->pushed || (style & BS_PUSHLIKE && s->check == BST_CHECKED);
  fill_rect(dc, rc, GetSysColor(pressed ? COLOR_3DLIGHT : COLOR_BTNFACE));
  RECT frame = rc;
  // The default button has a second, outer frame; the ordinary frame moves one pixel inwards to
  // make room for it.
  if (type_of(hwnd) == BS_DEFPUSHBUTTON) {
    frame_rect(dc, frame, GetSysColor(COLOR_WINDOWFRAME));
    InflateRect(&frame, -1, -1);
  }
  frame_rect(dc, frame, GetSysColor(pressed ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW));
  int shift = pressed ? 1 : 0;
  RECT text_rect = rc;
  InflateRect(&text_rect, -4, -2);
  OffsetRect(&text_rect, shift, shift);
  // An image style without an image set falls back to the window text.
  if ((style & (BS_BITMAP | BS_ICON)) && s->image) {
    draw_image(dc, s, rc, enabled, shift);
  } else {
    std::string text = text_of(hwnd);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    UINT format = DT_CENTER | ((style & BS_MULTILINE) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER));
    // DT_VCENTER works only with DT_SINGLELINE, so wrapped text is measured and centred by hand.
    // In 40 pixels, text 26 high moves down by 7; text taller than the room gives a negative dy
    // and stays at the top.
    if (style & BS_MULTILINE) {
      RECT measure = text_rect;
      DrawText(dc, text.c_str(), int(text.size()), &measure, format | DT_CALCRECT);
      int dy = ((text_rect.bottom - text_rect.top) - (measure.bottom - measure.top)) / 2;
      if (dy > 0)
        text_rect.top += dy;
    }
    draw_text(dc, text, &text_rect, format, enabled);
  }
  if (s->focused) {
    RECT focus = rc;
    InflateRect(&focus, -3, -3);
    DrawFocusRect(dc, &focus);
  }
}

void paint_check(HWND hwnd, HDC dc, ButtonState* s, const RECT& rc, bool enabled)
{
  DWORD style = style_of(hwnd);
  UINT type = type_of(hwnd);
  HBRUSH back = control_colours(hwnd, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &rc, back);
  const int box = 13;
  int top = rc.top + (rc.bottom - rc.top - box) / 2;
  bool left_text = style & BS_LEFTTEXT;
  // Right and bottom are filled in below from the left and top. In a 20-high button the 13-pixel
  // mark starts 3 pixels down.
  RECT mark = {left_text ? rc.right - box : rc.left, top, 0, 0};
  mark.right = mark.left + box;
  mark.bottom = mark.top + box;
  COLORREF face = GetSysColor(s->pushed || !enabled ? COLOR_BTNFACE : COLOR_WINDOW);
  COLORREF ink = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  if (is_radio(type)) {
    HBRUSH brush = CreateSolidBrush(face);
    HPEN pen = CreatePen(0, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ old_brush = SelectObject(dc, brush);
    HGDIOBJ old_pen = SelectObject(dc, pen);
    Ellipse(dc, mark.left, mark.top, mark.right, mark.bottom);
    if (s->check == BST_CHECKED) {
      HBRUSH dot = CreateSolidBrush(ink);
      SelectObject(dc, dot);
      HPEN dot_pen = CreatePen(0, 1, ink);
      SelectObject(dc, dot_pen);
      // Four pixels off each side of the 13-pixel circle leave a 5-pixel dot.
      Ellipse(dc, mark.left + 4, mark.top + 4, mark.right - 4, mark.bottom - 4);
      // Selecting the circle's brush and pen again frees the dot's own from the DC, since a
      // selected GDI object must not be deleted. The same reason puts old_brush and old_pen back
      // before the last two deletions.
      SelectObject(dc, brush);
      SelectObject(dc, pen);
      DeleteObject(dot);
      DeleteObject(dot_pen);
    }
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(brush);
    DeleteObject(pen);
  } else {
    fill_rect(dc, mark, s->check == BST_INDETERMINATE ? GetSysColor(COLOR_3DLIGHT) : face);
    frame_rect(dc, mark, GetSysColor(COLOR_BTNSHADOW));
    if (s->check != BST_UNCHECKED) {
      // A tick of three-pixel strokes: down from the left, then up to the right.
      HPEN pen = CreatePen(0, 1, s->check == BST_INDETERMINATE ? GetSysColor(COLOR_GRAYTEXT) : ink);
      HGDIOBJ old = SelectObject(dc, pen);
      for (int i = 0; i < 7; ++i) {
        int x = mark.left + 3 + i;
        // For i = 0 to 6 the stroke tops are 5, 6, 7, 8, 7, 6, 5 below the mark's top, so the
        // lowest point is at i = 3.
        int y = mark.top + (i < 3 ? 5 + i : 9 - (i - 2));
        MoveToEx(dc, x, y, nullptr);
        // LineTo leaves out its end point, so y to y + 3 paints three pixels.
        LineTo(dc, x, y + 3);
      }
      SelectObject(dc, old);
      DeleteObject(pen);
    }
  }
  RECT text_rect = rc;
  if (left_text)
    text_rect.right = mark.left - 4;
  else
    text_rect.left = mark.right + 4;
  std::string text = text_of(hwnd);
  UINT format = (style & BS_MULTILINE) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
  // BS_CENTER is BS_LEFT and BS_RIGHT together, so both bits have to be compared first; a plain
  // test for BS_RIGHT would also catch centred text.
  if ((style & BS_CENTER) == BS_CENTER)
    format |= DT_CENTER;
  else if (style & BS_RIGHT)
    format |= DT_RIGHT;
  draw_text(dc, text, &text_rect, format, enabled);
  // The focus rectangle goes round the measured text and not the whole control, so a button
  // without text shows none.
  if (s->focused && !text.empty()) {
    RECT focus = text_rect;
    DrawText(dc, text.c_str(), int(text.size()), &focus, format | DT_CALCRECT);
    // The measured rectangle starts at the top of the text area, while DT_VCENTER text sits in the
    // middle. With 14 of 20 pixels used, it moves down by 3.
    if (format & DT_VCENTER) {
      int h = focus.bottom - focus.top;
      focus.top = text_rect.top + (text_rect.bottom - text_rect.top - h) / 2;
      focus.bottom = focus.top + h;
    }
    InflateRect(&focus, 1, 1);
    DrawFocusRect(dc, &focus);
  }
}

void paint_group(HWND hwnd, HDC dc, const RECT& rc, bool enabled)
{
  HBRUSH back = control_colours(hwnd, dc, WM_CTLCOLORSTATIC);
  std::string text = text_of(hwnd);
  SIZE extent{};
  GetTextExtentPoint32(dc, text.c_str(), int(text.size()), &extent);
  RECT frame = rc;
  // The frame starts half a text height down, so its top line runs through the middle of the
  // label.
  frame.top += extent.cy / 2;
  RECT inner = frame;
  InflateRect(&inner, -1, -1);
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  if (!text.empty()) {
    // The label starts 8 pixels in and is 4 wider than its text, which leaves 2 pixels of
    // background on either side. Filling it interrupts the etched line, so the frame has to be
    // drawn first.
    RECT label = {rc.left + 8, rc.top, rc.left + 8 + extent.cx + 4, rc.top + extent.cy};
    if (label.right > rc.right)
      label.right = rc.right;
    FillRect(dc, &label, back);
    label.left += 2;
    draw_text(dc, text, &label, DT_SINGLELINE | DT_LEFT | DT_TOP, enabled);
  }
}

// Shared by WM_PAINT and WM_PRINTCLIENT, so it draws only into the DC it is given and puts that
// DC's font back at the end.
void paint(HWND hwnd, HDC dc, ButtonState* s, UINT action)
{
  RECT rc;
  GetClientRect(hwnd, &rc);
  bool enabled = IsWindowEnabled(hwnd);
  HGDIOBJ old_font = SelectObject(dc, font_or_default(s->font));
  UINT type = type_of(hwnd);
  if (type == BS_OWNERDRAW) {
    // The parent does the drawing. SendMessage returns only when it has finished, so the structure
    // can live on the stack.
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = UINT(GetDlgCtrlID(hwnd));
    dis.itemAction = action;
    dis.itemState = (s->pushed ? ODS_SELECTED : 0) | (s->focused ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED) |
                    (s->check == BST_CHECKED ? ODS_CHECKED : 0);
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    dis.rcItem = rc;
    control_colours(hwnd, dc, WM_CTLCOLORBTN);
    HWND parent = GetParent(hwnd);
    if (parent)
      SendMessageA(parent, WM_DRAWITEM, WPARAM(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
  } else if (type == BS_GROUPBOX) {
    paint_group(hwnd, dc, rc, enabled);
  } else if (is_check_box(type) || is_radio(type)) {
    paint_check(hwnd, dc, s, rc, enabled);
  } else {
    paint_push(hwnd, dc, s, rc, enabled);
  }
  SelectObject(dc, old_font);
}

// Every change of the pressed look comes through here. The early return matters during a drag:
// each WM_MOUSEMOVE calls this, but only crossing the button's edge notifies and repaints.
void set_pushed(HWND hwnd, ButtonState* s, bool pushed)
{
  if (s->pushed == pushed)
    return;
  s->pushed = pushed;
  if (style_of(hwnd) & BS_NOTIFY)
    notify_parent(hwnd, pushed ? BN_HILITE : BN_UNHILITE);
  redraw(hwnd);
}

void set_check(HWND hwnd, ButtonState* s, UINT check)
{
  UINT type = type_of(hwnd);
  // Types that hold no check state ignore the call; owner-drawn and push-like buttons may keep one
  // for their drawing.
  if (!is_check_box(type) && !is_radio(type) && type != BS_OWNERDRAW && !(style_of(hwnd) & BS_PUSHLIKE))
    return;
  // A two-state button cannot be indeterminate, so 2 becomes checked. This runs before the range
  // check, which turns 3 and above into unchecked.
  if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
    check = BST_CHECKED;
  if (check > BST_INDETERMINATE)
    check = BST_UNCHECKED;
  if (s->check == check)
    return;
  s->check = check;
  // A checked radio button is the one a Tab into its group lands on.
  if (is_radio(type)) {
    DWORD style = style_of(hwnd);
    SetWindowLongA(hwnd, GWL_STYLE, LONG(check == BST_CHECKED ? style | WS_TABSTOP : style & ~WS_TABSTOP));
  }
  redraw(hwnd);
}

// The automatic state change of a click, then the notification.
void click(HWND hwnd, ButtonState* s)
{
  UINT type = type_of(hwnd);
  // Types not listed here change no check mark of their own: a plain BS_CHECKBOX or BS_RADIOBUTTON
  // waits for the parent's BM_SETCHECK.
  switch (type) {
  case BS_AUTOCHECKBOX:
    set_check(hwnd, s, s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    break;
  case BS_AUTO3STATE:
    // Cycles unchecked, checked, indeterminate, and back: 0, 1, 2, 0.
    set_check(hwnd, s, (s->check + 1) % 3);
    break;
  case BS_AUTORADIOBUTTON: {
    set_check(hwnd, s, BST_CHECKED);
    HWND parent = GetParent(hwnd);
    if (parent) {
      // GetNextDlgGroupItem wraps round at the end of the group, so coming back to this button
      // ends the loop. Only automatic radio buttons are cleared; other controls in the group are
      // passed over.
      for (HWND other = GetNextDlgGroupItem(parent, hwnd, FALSE); other && other != hwnd;
           other = GetNextDlgGroupItem(parent, other, FALSE)) {
        if ((style_of(other) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
          SendMessageA(other, BM_SETCHECK, BST_UNCHECKED, 0);
      }
    }
    break;
  }
  default:
    break;
  }
  notify_parent(hwnd, BN_CLICKED);
}

// Decides whether the second press of a double click is reported as BN_DOUBLECLICKED. For the
// other types it counts as an ordinary press, so fast clicking toggles a check box each time.
bool notifies_double_clicks(HWND hwnd)
{
  UINT type = type_of(hwnd);
  return (style_of(hwnd) & BS_NOTIFY) || type == BS_RADIOBUTTON || type == BS_OWNERDRAW || type == BS_USERBUTTON;
}

}  // namespace

LRESULT CALLBACK button_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  ButtonState* s = state_of<ButtonState>(hwnd);
  // Some messages arrive before WM_NCCREATE has attached the state or after WM_NCDESTROY has
  // detached it; they get the default handling.
  if (!s && msg != WM_NCCREATE)
    return DefWindowProcA(hwnd, msg, wp, lp);
  switch (msg) {
  case WM_NCCREATE:
    attach_state<ButtonState>(hwnd);
    return DefWindowProcA(hwnd, msg, wp, lp);
  case WM_CREATE:
    return 0;
  case WM_NCDESTROY:
    detach_state<ButtonState>(hwnd);
    return DefWindowProcA(hwnd, msg, wp, lp);
  case WM_ERASEBKGND:
    // Claims the background as erased to avoid flicker: paint_push and paint_check fill the whole
    // client area, while a group box draws only its frame and label.
    return 1;
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc)
      paint(hwnd, dc, s, ODA_DRAWENTIRE);
    EndPaint(hwnd, &ps);
    return 0;
  }
  case WM_PRINTCLIENT:
    paint(hwnd, reinterpret_cast<HDC>(wp), s, ODA_DRAWENTIRE);
    return 0;
  case WM_SETFONT:
    s->font = reinterpret_cast<HFONT>(wp);
    if (LOWORD(lp))
      redraw(hwnd);
    return 0;
  case WM_GETFONT:
    return reinterpret_cast<LRESULT>(s->font);
  case WM_SETTEXT: {
    // The default procedure stores the text, which the later repaint reads back through text_of.
    LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
    InvalidateRect(hwnd, nullptr, TRUE);
    return r;
  }
  case WM_ENABLE:
    redraw(hwnd);
    return 0;
  // The dialog manager acts on these codes: it moves the default button among the push buttons and
  // checks radio buttons as the arrow keys reach them.
  case WM_GETDLGCODE: {
    UINT type = type_of(hwnd);
    if (type == BS_DEFPUSHBUTTON)
      return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW || type == BS_PUSHBOX)
      return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    if (is_radio(type))
      return DLGC_BUTTON | DLGC_RADIOBUTTON;
    if (type == BS_GROUPBOX)
      return DLGC_STATIC;
    return DLGC_BUTTON;
  }
  case WM_LBUTTONDBLCLK:
    if (notifies_double_clicks(hwnd)) {
      notify_parent(hwnd, BN_DOUBLECLICKED);
      return 0;
    }
    [[fallthrough]];
  case WM_LBUTTONDOWN:
    if (type_of(hwnd) == BS_GROUPBOX)
      return 0;
    SetFocus(hwnd);
    SetCapture(hwnd);
    s->tracking = true;
    set_pushed(hwnd, s, true);
    return 0;
  case WM_MOUSEMOVE:
    if (s->tracking) {
      RECT rc;
      GetClientRect(hwnd, &rc);
      // With the mouse captured, points outside the button arrive too, and left of or above it
      // they are negative. The signed macros keep -5 as -5, where LOWORD would give 65531.
      POINT pt = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      set_pushed(hwnd, s, PtInRect(&rc, pt));
    }
    return 0;
  case WM_LBUTTONUP:
    if (s->tracking) {
      // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that handler would
      // otherwise take the release for a lost capture.
      s->tracking = false;
      // Saved because the next call resets it. The click comes last, so nothing here touches s
      // after the parent has handled BN_CLICKED.
      bool was_pushed = s->pushed;
      set_pushed(hwnd, s, false);
      ReleaseCapture();
      RECT rc;
      GetClientRect(hwnd, &rc);
      POINT pt = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      if (was_pushed && PtInRect(&rc, pt))
        click(hwnd, s);
    }
    return 0;
  case WM_CAPTURECHANGED:
    // Another window took the capture in mid-press: the button pops up and no click follows.
    if (s->tracking) {
      s->tracking = false;
      set_pushed(hwnd, s, false);
    }
    return 0;
  case WM_CANCELMODE:
    if (s->tracking) {
      s->tracking = false;
      ReleaseCapture();
      set_pushed(hwnd, s, false);
    }
    return 0;
  case WM_KEYDOWN:
    // Ignored while the mouse holds the button. Auto-repeat sends this again and again, but
    // set_pushed does nothing after the first time.
    if (wp == VK_SPACE && !s->tracking) {
      s->key_down = true;
      set_pushed(hwnd, s, true);
      return 0;
    }
    break;
  case WM_KEYUP:
    // Needs the matching press, so a space bar pressed in another window and released here does
    // not click.
    if (wp == VK_SPACE && s->key_down) {
      s->key_down = false;
      set_pushed(hwnd, s, false);
      click(hwnd, s);
      return 0;
    }
    break;
  case WM_CHAR:
    return 0;
  case WM_SETFOCUS:
    s->focused = true;
    redraw(hwnd);
    if (style_of(hwnd) & BS_NOTIFY)
      notify_parent(hwnd, BN_SETFOCUS);
    return 0;
  case WM_KILLFOCUS:
    s->focused = false;
    // Losing the focus cancels a space-bar press; with key_down cleared, the later key release
    // does not click.
    if (s->key_down) {
      s->key_down = false;
      set_pushed(hwnd, s, false);
    }
    redraw(hwnd);
    if (style_of(hwnd) & BS_NOTIFY)
      notify_parent(hwnd, BN_KILLFOCUS);
    return 0;
  case BM_GETCHECK:
    return s->check;
  case BM_SETCHECK:
    set_check(hwnd, s, UINT(wp));
    return 0;
  case BM_GETSTATE:
    // The check value fills the low two bits and the flags lie above: checked, pushed and focused
    // give 1 + 4 + 8 = 13.
    return s->check | (s->pushed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0);
  case BM_SETSTATE:
    // Changes the look only. No capture or click comes from it, and the next mouse or key release
    // may undo it.
    set_pushed(hwnd, s, wp != 0);
    return 0;
  case BM_SETSTYLE: {
    DWORD style = style_of(hwnd);
    // Only the low 16 bits, which belong to the button class, are replaced. Style 0x50010000 with
    // wp = 1 becomes 0x50010001, so WS_CHILD, WS_VISIBLE and WS_TABSTOP survive.
    SetWindowLongA(hwnd, GWL_STYLE, LONG((style & ~0xFFFFu) | (DWORD(wp) & 0xFFFF)));
    if (LOWORD(lp))
      InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
  }
  // Runs the click directly, without the pressed look, focus or capture of a real one; a disabled
  // button ignores it.
  case BM_CLICK:
    if (IsWindowEnabled(hwnd))
      click(hwnd, s);
    return 0;
  case BM_SETIMAGE: {
    HANDLE old = s->image;
    s->image = reinterpret_cast<HANDLE>(lp);
    s->image_type = UINT(wp) == IMAGE_ICON ? IMAGE_ICON : IMAGE_BITMAP;
    redraw(hwnd);
    return reinterpret_cast<LRESULT>(old);
  }
  case BM_GETIMAGE:
    // Answers 0 when the caller asks for the other kind, so a bitmap is not taken for an icon.
    return UINT(wp) == s->image_type ? reinterpret_cast<LRESULT>(s->image) : 0;
  default:
    break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace plat::controls
