// The dialog manager: dialogs from DLGTEMPLATE/DLGTEMPLATEEX (dialog units from the template
// font), DefDlgProc, EndDialog and the modal loop, and the dialog item helpers.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "Controls.h"
#include "Dialog.h"
#include "DialogTemplate.h"
#include "plat/controls.h"

namespace plat::controls {

namespace {

// Builds dialogs from templates, runs them and gives them their default behaviour. A template is
// parsed, its font yields the base units, and these turn template coordinates into pixels for the
// hidden window and its controls; WM_INITDIALOG follows, then the window may be shown. Each dialog
// carries a DialogState as a window property, from just after the window is created until
// WM_NCDESTROY deletes it, so code that can run a dialog procedure must check the window again
// before using the state. EndDialog only marks, hides and wakes; run_modal sees the mark, leaves
// its loop and destroys the window.
const char kStateProp[] = "plat.dialog";

// One hook per thread: a hook set on one thread is not called for dialogs that another thread
// creates.
thread_local plat::DialogCreatedHook t_created_hook = nullptr;

// The dialog base units Windows measures for the faces that templates name (the width from the
// average of the 52 letters, the height the font's cell). The faces that render them here are
// wider and taller, so measuring those would make every template, and every picture sized to
// fit one, larger than on Windows. 宋体 and its kin draw Latin letters half an em wide in a cell
// one em high, at any size; the Latin dialog faces are known at their usual 8 points.
struct KnownUnits {
  const char* face;
  int height;  // the LOGFONT height: negative for a character height, positive for a cell
  SIZE units;
};
// An entry counts only when face and height both match. An 8 point Tahoma has the height
// -MulDiv(8, 96, 72) = -11 and gets 6 by 13; at other heights the font is measured instead.
const KnownUnits kKnownUnits[] = {
    {"MS Shell Dlg", -11, {6, 13}}, {"MS Shell Dlg 2", -11, {6, 13}}, {"MS Sans Serif", -11, {6, 13}},
    {"Tahoma", -11, {6, 13}},       {"System", 16, {8, 16}},
};
const char* const kSongFaces[] = {"宋体", "新宋体", "SimSun", "NSimSun"};

bool known_units(HFONT font, SIZE* units)
{
  LOGFONTA lf{};
  if (!font || !GetObject(font, sizeof lf, &lf))
    return false;
  if (lf.lfHeight < 0)
    for (const char* face : kSongFaces)
      if (strcasecmp(face, lf.lfFaceName) == 0) {
        // Half an em is rounded up: a 9 point font has lfHeight -12 and gives 6 by 12, while
        // lfHeight -15 gives 8 by 15. Only character heights (negative) take this path.
        int em = -lf.lfHeight;
        *units = {(em + 1) / 2, em};
        return true;
      }
  for (const KnownUnits& k : kKnownUnits)
    if (k.height == lf.lfHeight && strcasecmp(k.face, lf.lfFaceName) == 0) {
      *units = k.units;
      return true;
    }
  return false;
}

// A window is a child only with WS_CHILD and without WS_POPUP, as the window layer decides.
bool is_child_style(DWORD style) { return (style & (WS_CHILD | WS_POPUP)) == WS_CHILD; }

// For these messages the dialog procedure's return value is itself the answer, such as a brush or
// the WM_INITDIALOG focus choice. For others it only says "handled", and the answer is read from
// DWLP_MSGRESULT.
bool returns_value_directly(UINT msg)
{
  switch (msg) {
  case WM_CTLCOLORMSGBOX:
  case WM_CTLCOLOREDIT:
  case WM_CTLCOLORLISTBOX:
  case WM_CTLCOLORBTN:
  case WM_CTLCOLORDLG:
  case WM_CTLCOLORSCROLLBAR:
  case WM_CTLCOLORSTATIC:
  case WM_COMPAREITEM:
  case WM_VKEYTOITEM:
  case WM_CHARTOITEM:
  case WM_QUERYDRAGICON:
  case WM_INITDIALOG:
    return true;
  default:
    return false;
  }
}

// Sets *owns only for a font created here. The stock font, used when the template names none or
// creation fails, is shared and must not be deleted by the dialog.
HFONT template_font(const DialogTemplate& t, bool* owns)
{
  *owns = false;
  if (!t.has_font || t.point_size == 0x7FFF)
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  int height = -MulDiv(int(t.point_size), 96, 72);
  HFONT font = CreateFont(height, 0, 0, 0, t.weight ? int(t.weight) : FW_NORMAL, t.italic, FALSE, FALSE,
                          t.charset ? t.charset : DEFAULT_CHARSET, 0, 0, 0, 0, t.face.c_str());
  if (!font)
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  *owns = true;
  return font;
}

// Four horizontal units make one base width and eight vertical units one base height. With a base
// of 6 by 13, a width of 50 becomes 75 pixels and a height of 14 becomes 23 (22.75 rounded). Sizes
// are converted apart from positions, so equal controls come out equal wherever they stand.
RECT map_units(const DialogState* s, short x, short y, short cx, short cy)
{
  RECT r;
  r.left = MulDiv(x, s->base_x, 4);
  r.top = MulDiv(y, s->base_y, 8);
  r.right = r.left + MulDiv(cx, s->base_x, 4);
  r.bottom = r.top + MulDiv(cy, s->base_y, 8);
  return r;
}

// A hidden or minimised owner has no useful place on the screen, so the work area stands in for
// it, as it does when there is no owner.
void center_on(HWND owner, RECT* window)
{
  RECT area;
  if (owner && IsWindowVisible(owner) && !IsIconic(owner))
    GetWindowRect(owner, &area);
  else
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  int w = window->right - window->left, h = window->bottom - window->top;
  int x = area.left + (area.right - area.left - w) / 2;
  int y = area.top + (area.bottom - area.top - h) / 2;
  *window = {x, y, x + w, y + h};
}

void keep_on_screen(RECT* window)
{
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  int w = window->right - window->left, h = window->bottom - window->top;
  int x = window->left, y = window->top;
  // Right and bottom are corrected before left and top, so a window larger than the work area
  // keeps its top left corner visible. With a work area from 0 to 1024, a window 1100 wide at x =
  // 50 first moves to -76 and then to 0.
  if (x + w > work.right)
    x = work.right - w;
  if (y + h > work.bottom)
    y = work.bottom - h;
  if (x < work.left)
    x = work.left;
  if (y < work.top)
    y = work.top;
  *window = {x, y, x + w, y + h};
}

// Disabling has to hit the top-level window, since the caller may pass a child window as the
// parent.
HWND root_owner(HWND owner)
{
  if (!owner)
    return nullptr;
  HWND root = GetAncestor(owner, GA_ROOT);
  return root ? root : owner;
}

HWND first_tab_item(HWND dialog) { return GetNextDlgTabItem(dialog, nullptr, FALSE); }

// Returns null on failure, and also when the dialog was destroyed while it handled WM_INITDIALOG.
// For a modal dialog it disables the owner but does not run the loop; run_modal takes over from
// there.
HWND create_from_template(HINSTANCE instance, const void* bytes, size_t size, HWND parent, DLGPROC proc, LPARAM param,
                          bool modal)
{
  plat::register_control_classes();
  DialogTemplate t;
  if (!parse_dialog_template(bytes, size, &t)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  bool owns_font = false;
  HFONT font = template_font(t, &owns_font);
  SIZE units = font_base_units(font);
  // No window exists yet to hold the state, so a temporary one carries the base units into
  // map_units.
  DialogState probe;
  probe.base_x = units.cx;
  probe.base_y = units.cy;

  DWORD style = t.style;
  DWORD ex_style = t.ex_style;
  if (style & DS_MODALFRAME)
    ex_style |= WS_EX_DLGMODALFRAME;
  if (style & DS_SYSMODAL)  // what is left of system-modal dialogs: they stay above the others
    ex_style |= WS_EX_TOPMOST;
  // A control dialog is a page inside another dialog: it has no caption, and WS_EX_CONTROLPARENT
  // lets tab navigation of the outer dialog enter its controls.
  if (style & DS_CONTROL) {
    style &= ~(WS_CAPTION | WS_SYSMENU);
    ex_style |= WS_EX_CONTROLPARENT;
  }
  // This comes before the position is worked out, so the coordinates of a modal popup are relative
  // to the client area of the root window, not of the child that was passed in.
  if (!is_child_style(style) && parent && modal)
    parent = GetAncestor(parent, GA_ROOT) ? GetAncestor(parent, GA_ROOT) : parent;
  RECT client = map_units(&probe, t.x, t.y, t.cx, t.cy);
  // The template gives the size of the client area. The frame is added around it and the result
  // moved back to 0,0, so that the offsets below place the outer corner of the window.
  RECT window = {0, 0, client.right - client.left, client.bottom - client.top};
  AdjustWindowRectEx(&window, style, FALSE, ex_style);
  OffsetRect(&window, -window.left, -window.top);
  if (is_child_style(style)) {
    OffsetRect(&window, client.left, client.top);
  } else {
    // For a popup the template position is relative to the parent's client area, or to the screen
    // with DS_ABSALIGN or without a parent. A child dialog skips this, as its position is already
    // in parent coordinates.
    POINT origin = {client.left, client.top};
    if (parent && !(style & DS_ABSALIGN))
      ClientToScreen(parent, &origin);
    OffsetRect(&window, origin.x, origin.y);
    if (style & (DS_CENTER | DS_CENTERMOUSE))
      center_on(parent, &window);
    keep_on_screen(&window);
  }
  std::string class_name = "#32770";
  if (t.window_class.ordinal == 0 && !t.window_class.text.empty())
    class_name = t.window_class.text;
  // WS_VISIBLE is held back so that the user does not see the dialog before its controls exist and
  // WM_INITDIALOG has run. The template's own style is checked for it at the end.
  HWND dialog = create_dialog_window(ex_style, class_name.c_str(), t.title.c_str(), style & ~WS_VISIBLE, window, parent,
                                     proc, font, owns_font);
  if (!dialog) {
    // Without a window there is no state to take over the font, so it is released here.
    if (owns_font)
      DeleteObject(font);
    return nullptr;
  }
  DialogState* s = dialog_state(dialog);
  s->base_x = units.cx;
  s->base_y = units.cy;
  // Must be set before WM_INITDIALOG is sent: a procedure that calls EndDialog from there gets its
  // owner enabled again only if the state says modal.
  s->modal = modal;
  // A modal dialog's owner is disabled before the dialog initialises, as Windows does.
  HWND owner = modal ? root_owner(parent) : nullptr;
  if (owner && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    s->disabled_owner = owner;
  }
  if (t.has_font)
    SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  for (const DialogItem& item : t.items) {
    const char* cls =
        item.window_class.ordinal ? predefined_class_name(item.window_class.ordinal) : item.window_class.text.c_str();
    // The ordinal matches no predefined class. The owner was disabled above, so it is enabled
    // again before the dialog goes; otherwise the application would stay locked.
    if (!cls) {
      if (s->disabled_owner)
        EnableWindow(s->disabled_owner, TRUE);
      DestroyWindow(dialog);
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    // An ordinal title names an icon or bitmap resource; the static reads it from this form.
    char ordinal_title[5] = {char(0xFF), char(0xFF), char(item.title.ordinal & 0xFF), char(item.title.ordinal >> 8), 0};
    const char* title = item.title.ordinal ? ordinal_title : item.title.text.c_str();
    RECT r = map_units(s, item.x, item.y, item.cx, item.cy);
    // The low 16 bits of the id travel in the menu parameter, which is the control id for a child
    // window. WS_EX_NOPARENTNOTIFY spares the dialog a WM_PARENTNOTIFY for each control.
    HWND control =
        CreateWindowExA(item.ex_style | WS_EX_NOPARENTNOTIFY, cls, title, item.style | WS_CHILD, r.left, r.top,
                        r.right - r.left, r.bottom - r.top, dialog, reinterpret_cast<HMENU>(UINT_PTR(item.id & 0xFFFF)),
                        instance, item.creation_data.empty() ? nullptr : (void*)item.creation_data.data());
    if (!control) {
      // With DS_NOFAILCREATE the dialog goes on without the failed control; otherwise one failure
      // undoes the whole dialog.
      if (t.style & DS_NOFAILCREATE)
        continue;
      if (s->disabled_owner)
        EnableWindow(s->disabled_owner, TRUE);
      DestroyWindow(dialog);
      return nullptr;
    }
    // Template order is the dialog's z-order, which is its tab order.
    SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The first default push button of the template is the dialog's default.
    if ((item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && lstrcmpiA(cls, "Button") == 0)
      s->default_id = UINT(item.id & 0xFFFF);
  }
  // The candidate is looked up only now, when all controls are in place and in tab order. The
  // dialog procedure receives it in wParam and answers nonzero to accept it.
  HWND focus = first_tab_item(dialog);
  LRESULT set_focus = SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), param);
  // The dialog procedure may have destroyed the dialog, and the state went with it, so s must not
  // be touched before this check.
  if (!IsWindow(dialog))
    return nullptr;
  // The candidate may have been destroyed during WM_INITDIALOG, hence the second IsWindow. A
  // DS_CONTROL page leaves the focus to the dialog around it.
  if (set_focus && focus && IsWindow(focus) && !(style & DS_CONTROL)) {
    s->initial_focus = focus;
    set_dialog_focus(focus);
  } else if (!set_focus) {
    // The dialog procedure placed the focus itself; keep where it went.
    HWND now = GetFocus();
    if (now && IsChild(dialog, now))
      s->initial_focus = now;
  }
  // A dialog that already ended during WM_INITDIALOG is not shown, so it does not flash up.
  if ((t.style & WS_VISIBLE) && !s->ended) {
    ShowWindow(dialog, SW_SHOWNORMAL);
    UpdateWindow(dialog);
  }
  return dialog;
}

}  // namespace

// Null for a window that is no dialog, for a dialog still inside CreateWindowExA and for one past
// WM_NCDESTROY. Callers must expect all three.
DialogState* dialog_state(HWND dialog) { return static_cast<DialogState*>(GetPropA(dialog, kStateProp)); }

// A null font means the system font. Known faces are answered from the tables and the rest are
// measured.
SIZE font_base_units(HFONT font)
{
  SIZE known;
  if (known_units(font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), &known))
    return known;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
  SIZE extent{};
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  GetTextExtentPoint32(dc, kLetters, 52, &extent);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  SIZE units;
  // The 52 letters are averaged with rounding: dividing by 26 gives twice the average, and adding
  // 1 before halving rounds it up from one half. An extent of 338 gives 13, then 14 / 2 = 7 for a
  // true average of 6.5.
  units.cx = (extent.cx / 26 + 1) / 2;
  units.cy = tm.tmHeight;
  if (units.cx <= 0)
    units.cx = 8;
  if (units.cy <= 0)
    units.cy = 16;
  return units;
}

void set_dialog_focus(HWND control)
{
  if (!control)
    return;
  // Controls that report DLGC_HASSETSEL, such as edits, get their whole text selected, so that
  // typing replaces it, as users expect when they tab into a field.
  if (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
    SendMessageA(control, EM_SETSEL, 0, -1);
  SetFocus(control);
}

// The state is attached after CreateWindowExA returns, so messages sent during creation, WM_CREATE
// among them, do not reach the dialog procedure. On failure the font stays with the caller; on
// success the state holds it.
HWND create_dialog_window(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, RECT window_rect, HWND parent,
                          DLGPROC proc, HFONT font, bool owns_font)
{
  plat::register_control_classes();
  HWND dialog = CreateWindowExA(ex_style, class_name, title, style, window_rect.left, window_rect.top,
                                window_rect.right - window_rect.left, window_rect.bottom - window_rect.top, parent,
                                nullptr, nullptr, nullptr);
  if (!dialog)
    return nullptr;
  auto* s = new DialogState();
  s->proc = proc;
  s->font = font;
  s->owns_font = owns_font;
  SIZE units = font_base_units(font);
  s->base_x = units.cx;
  s->base_y = units.cy;
  SetPropA(dialog, kStateProp, s);
  SetWindowLongPtrA(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  // At this point the dialog has its state but no template controls yet, and WM_INITDIALOG is
  // still to come.
  if (t_created_hook)
    t_created_hook(dialog);
  return dialog;
}

// Takes a dialog that already exists, runs messages until it ends, and destroys it. The result is
// the one given to EndDialog, or -1 when the window has no state or was destroyed during the loop.
INT_PTR run_modal(HWND dialog, HWND owner)
{
  DialogState* s = dialog_state(dialog);
  if (!s)
    return -1;
  s->modal = true;
  owner = root_owner(owner);
  // A template dialog comes with its owner already disabled and recorded. An owner that something
  // else had disabled is not recorded, so it stays disabled afterwards.
  if (!s->disabled_owner && owner && owner != dialog && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    s->disabled_owner = owner;
  }
  // Kept in a local because the state may be gone after the loop, when this is the only record
  // that the owner must be enabled again.
  bool disabled_owner = s->disabled_owner != nullptr;
  if (!s->ended) {
    ShowWindow(dialog, SW_SHOWNORMAL);
    SetForegroundWindow(dialog);
    UpdateWindow(dialog);
    HWND focus = GetFocus();
    if (!focus || (focus != dialog && !IsChild(dialog, focus))) {
      // A hidden dialog could not take the focus: give it now.
      HWND target = s->initial_focus && IsChild(dialog, s->initial_focus) ? s->initial_focus : first_tab_item(dialog);
      set_dialog_focus(target);
    }
  }
  bool quit = false;
  WPARAM quit_code = 0;
  // The order matters: once the window is gone its state is deleted, and IsWindow keeps s->ended
  // from being read.
  while (IsWindow(dialog) && !s->ended) {
    MSG msg;
    BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      quit = true;
      quit_code = msg.wParam;
      break;
    }
    if (got == -1)
      break;
    // IsDialogMessageA gets each message first, to handle keys such as Tab, Enter and Escape; what
    // it does not take is dispatched normally, including messages for other windows of the thread.
    if (!IsDialogMessageA(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  INT_PTR result = IsWindow(dialog) ? s->result : -1;
  // After EndDialog the recorded owner is null and nothing is left to do. It is still set when the
  // loop stopped on WM_QUIT or an error. If the window was destroyed without EndDialog, the local
  // flag decides.
  HWND still_disabled = IsWindow(dialog) ? s->disabled_owner : (disabled_owner ? owner : nullptr);
  // The owner is enabled before the dialog is destroyed, because Windows does not activate a
  // disabled window and would hand activation to some other one.
  if (still_disabled && IsWindow(still_disabled))
    EnableWindow(still_disabled, TRUE);
  if (IsWindow(dialog))
    DestroyWindow(dialog);
  if (owner && IsWindow(owner))
    SetActiveWindow(owner);
  // The loop has consumed WM_QUIT, so it is posted again with the same code; otherwise the outer
  // message loop would keep running.
  if (quit)
    PostQuitMessage(int(quit_code));
  return result;
}

}  // namespace plat::controls

namespace plat {

void set_dialog_created_hook(DialogCreatedHook hook) { controls::t_created_hook = hook; }

}  // namespace plat

using namespace plat::controls;

LRESULT CALLBACK plat::controls::dialog_class_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  return DefDlgProcA(hwnd, msg, wp, lp);
}

LRESULT WINAPI DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam)
{
  // The dialog procedure goes first and the defaults below run only when it returns zero. While
  // the window has no state the procedure is skipped and the defaults apply.
  DialogState* s = dialog_state(hDlg);
  if (s && s->proc) {
    // Clears the answer of an earlier message, so that a procedure that handles this one without
    // setting a result returns 0.
    s->msg_result = 0;
    SetWindowLongPtrA(hDlg, DWLP_MSGRESULT, 0);
    INT_PTR handled = s->proc(hDlg, Msg, wParam, lParam);
    s = dialog_state(hDlg);  // the procedure may have destroyed the dialog
    if (handled) {
      if (returns_value_directly(Msg))
        return handled;
      LONG_PTR result = GetWindowLongPtrA(hDlg, DWLP_MSGRESULT);
      return result ? result : (s ? s->msg_result : 0);
    }
    // The dialog is gone, so the defaults below, which work on its state and controls, no longer
    // apply.
    if (!s && Msg != WM_NCDESTROY)
      return DefWindowProcA(hDlg, Msg, wParam, lParam);
  }
  switch (Msg) {
  case WM_CLOSE: {
    // Closing is turned into a Cancel command, so the dialog procedure decides what happens. A
    // disabled Cancel button blocks closing; a dialog without one still gets the command, with a
    // null control handle.
    HWND cancel = GetDlgItem(hDlg, IDCANCEL);
    if (cancel && !IsWindowEnabled(cancel))
      return 0;
    PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
    return 0;
  }
  case DM_GETDEFID:
    if (s && s->default_id) {
      WORD id = WORD(s->default_id);
      return MAKELRESULT(id, DC_HASDEFID);
    }
    return 0;
  case DM_SETDEFID: {
    if (!s)
      return FALSE;
    // The old button loses its default look before the new one gains it, so two buttons do not
    // both appear as default. The WM_GETDLGCODE answers keep BM_SETSTYLE away from controls that
    // are not push buttons. The id is stored even if no control has it.
    HWND old = GetDlgItem(hDlg, int(s->default_id));
    HWND now = GetDlgItem(hDlg, int(wParam));
    if (old && old != now && (SendMessageA(old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
      SendMessageA(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    if (now && (SendMessageA(now, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
      SendMessageA(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    s->default_id = UINT(wParam);
    return TRUE;
  }
  case WM_CTLCOLORMSGBOX:
  case WM_CTLCOLORBTN:
  case WM_CTLCOLORDLG:
  case WM_CTLCOLORSTATIC:
  case WM_CTLCOLORSCROLLBAR: {
    HDC dc = reinterpret_cast<HDC>(wParam);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
  }
  case WM_CTLCOLOREDIT:
  case WM_CTLCOLORLISTBOX: {
    HDC dc = reinterpret_cast<HDC>(wParam);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
  }
  case WM_ERASEBKGND: {
    HDC dc = reinterpret_cast<HDC>(wParam);
    // The dialog sends the message to itself so that its procedure can choose the background
    // brush; the case above answers if it does not.
    HBRUSH brush = reinterpret_cast<HBRUSH>(SendMessageA(hDlg, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hDlg)));
    if (!brush)
      brush = GetSysColorBrush(COLOR_BTNFACE);
    RECT rc;
    GetClientRect(hDlg, &rc);
    FillRect(dc, &rc, brush);
    return 1;
  }
  case WM_SETFONT:
    if (s)
      s->font = reinterpret_cast<HFONT>(wParam);
    return 0;
  case WM_GETFONT:
    return s ? reinterpret_cast<LRESULT>(s->font) : 0;
  case WM_ACTIVATE:
    if (!s)
      break;
    // Leaving the dialog remembers the focused control and coming back restores it. The control
    // may have been destroyed or moved elsewhere in between, hence the checks.
    if (LOWORD(wParam) == WA_INACTIVE) {
      HWND focus = GetFocus();
      if (focus && IsChild(hDlg, focus))
        s->saved_focus = focus;
    } else if (s->saved_focus && IsWindow(s->saved_focus) && IsChild(hDlg, s->saved_focus)) {
      SetFocus(s->saved_focus);
    }
    return 0;
  case WM_SETFOCUS: {
    HWND target = s && s->saved_focus && IsWindow(s->saved_focus) && IsChild(hDlg, s->saved_focus)
                      ? s->saved_focus
                      : GetNextDlgTabItem(hDlg, nullptr, FALSE);
    if (target)
      set_dialog_focus(target);
    return 0;
  }
  case WM_NEXTDLGCTL: {
    // A nonzero low word of lParam means that wParam is the window to focus. Otherwise wParam is a
    // direction: zero for the next tab stop, nonzero for the previous one.
    HWND target = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(hDlg, GetFocus(), wParam != 0);
    if (target)
      set_dialog_focus(target);
    return 0;
  }
  // The last message a window gets, so the state can go now. Removing the property first makes
  // later dialog_state calls return null instead of a dangling pointer.
  case WM_NCDESTROY: {
    DialogState* state = static_cast<DialogState*>(RemovePropA(hDlg, "plat.dialog"));
    if (state) {
      if (state->owns_font && state->font)
        DeleteObject(state->font);
      delete state;
    }
    return DefWindowProcA(hDlg, Msg, wParam, lParam);
  }
  default:
    break;
  }
  return DefWindowProcA(hDlg, Msg, wParam, lParam);
}

HWND WINAPI CreateDialogIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA lpTemplate, HWND hWndParent,
                                       DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
  if (!lpTemplate) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // An in-memory template carries no size; the reader stops at its items' end.
  return create_from_template(hInstance, lpTemplate, 1 << 20, hWndParent, lpDialogFunc, dwInitParam, false);
}

// Sets the last error only when the resource is not found. The bytes point into the loaded module
// and must not be freed.
static bool find_template(HINSTANCE instance, LPCSTR name, const void** bytes, size_t* size)
{
  HRSRC found = FindResourceA(instance, name, RT_DIALOG);
  if (!found) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return false;
  }
  *bytes = LockResource(LoadResource(instance, found));
  *size = SizeofResource(instance, found);
  return *bytes != nullptr;
}

HWND WINAPI CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam)
{
  const void* bytes = nullptr;
  size_t size = 0;
  if (!find_template(hInstance, lpTemplateName, &bytes, &size))
    return nullptr;
  return create_from_template(hInstance, bytes, size, hWndParent, lpDialogFunc, dwInitParam, false);
}

INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA hDialogTemplate, HWND hWndParent,
                                       DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
  if (!hDialogTemplate) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  HWND dialog = create_from_template(hInstance, hDialogTemplate, 1 << 20, hWndParent, lpDialogFunc, dwInitParam, true);
  if (!dialog)
    return -1;
  return run_modal(dialog, hWndParent);
}

INT_PTR WINAPI DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam)
{
  const void* bytes = nullptr;
  size_t size = 0;
  if (!find_template(hInstance, lpTemplateName, &bytes, &size))
    return -1;
  HWND dialog = create_from_template(hInstance, bytes, size, hWndParent, lpDialogFunc, dwInitParam, true);
  if (!dialog)
    return -1;
  return run_modal(dialog, hWndParent);
}

// Does not destroy the dialog. It may be called inside the dialog procedure, even during
// WM_INITDIALOG, when callers further up still use the window; a modal dialog is destroyed by
// run_modal.
BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult)
{
  DialogState* s = dialog_state(hDlg);
  if (!s) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  s->ended = true;
  s->result = nResult;
  if (s->modal && s->disabled_owner) {
    // The owner comes back before the dialog hides, so activation returns to it.
    if (IsWindow(s->disabled_owner))
      EnableWindow(s->disabled_owner, TRUE);
    s->disabled_owner = nullptr;
  }
  SetWindowPos(hDlg, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  PostMessageA(hDlg, WM_NULL, 0, 0);  // wakes the modal loop
  return TRUE;
}

// Converts each edge by itself, taking the rectangle as positions rather than as a size. With a
// base of 6 by 13, {4, 8, 54, 22} becomes {6, 13, 81, 36}.
BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect)
{
  DialogState* s = dialog_state(hDlg);
  if (!s || !lpRect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  lpRect->left = MulDiv(lpRect->left, s->base_x, 4);
  lpRect->right = MulDiv(lpRect->right, s->base_x, 4);
  lpRect->top = MulDiv(lpRect->top, s->base_y, 8);
  lpRect->bottom = MulDiv(lpRect->bottom, s->base_y, 8);
  return TRUE;
}

LONG WINAPI GetDialogBaseUnits()
{
  SIZE units = font_base_units(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
  return MAKELONG(units.cx, units.cy);
}

UINT WINAPI GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax)
{
  if (!lpString || cchMax <= 0)
    return 0;
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  if (!item) {
    // The buffer is emptied for a missing control, so the caller does not read old contents.
    lpString[0] = 0;
    return 0;
  }
  return UINT(GetWindowTextA(item, lpString, cchMax));
}

BOOL WINAPI SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString)
{
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  return item ? SetWindowTextA(item, lpString ? lpString : "") : FALSE;
}

// Accepts blanks, an optional sign if bSigned, digits and trailing blanks, nothing else. Every
// failure returns 0, which is also a valid value, so only lpTranslated tells them apart: "0" sets
// it to TRUE and "12a" leaves it FALSE.
UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned)
{
  if (lpTranslated)
    *lpTranslated = FALSE;
  char text[64] = {};
  if (!GetDlgItemTextA(hDlg, nIDDlgItem, text, sizeof(text)) && !GetDlgItem(hDlg, nIDDlgItem))
    return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t')
    ++p;
  bool negative = false;
  if (bSigned && (*p == '-' || *p == '+'))
    negative = *p++ == '-';
  if (*p < '0' || *p > '9')
    return 0;
  unsigned long long value = 0;
  while (*p >= '0' && *p <= '9') {
    value = value * 10 + unsigned(*p++ - '0');
    // Checked after each digit, so the 64-bit value cannot overflow however long the text is. The
    // signed limit is 2147483648 because that is valid after a minus sign; without one it is
    // refused further down.
    if (value > (bSigned ? 0x80000000ull : 0xFFFFFFFFull))
      return 0;  // out of range: not translated
  }
  while (*p == ' ' || *p == '\t')
    ++p;
  if (*p)
    return 0;
  if (bSigned && !negative && value > 0x7FFFFFFF)
    return 0;
  if (lpTranslated)
    *lpTranslated = TRUE;
  // The negation is done in 64 bits, where -2147483648 causes no overflow, and the result is
  // returned as its bit pattern: "-5" gives 0xFFFFFFFB, which the caller casts back to int.
  return negative ? UINT(-static_cast<long long>(value)) : UINT(value);
}

BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned)
{
  char text[16];
  if (bSigned)
    snprintf(text, sizeof(text), "%d", int(uValue));
  else
    snprintf(text, sizeof(text), "%u", uValue);
  return SetDlgItemTextA(hDlg, nIDDlgItem, text);
}

BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck)
{
  HWND item = GetDlgItem(hDlg, nIDButton);
  if (!item)
    return FALSE;
  SendMessageA(item, BM_SETCHECK, uCheck, 0);
  return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton)
{
  HWND item = GetDlgItem(hDlg, nIDButton);
  return item ? UINT(SendMessageA(item, BM_GETCHECK, 0, 0)) : 0;
}

// Every existing control in the id range is set, so the one chosen is checked and the others
// cleared. Gaps in the range are skipped, and the result is FALSE only when no id in it has a
// control.
BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
  bool found = false;
  for (int id = nIDFirstButton; id <= nIDLastButton; ++id) {
    HWND item = GetDlgItem(hDlg, id);
    if (!item)
      continue;
    found = true;
    SendMessageA(item, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return found;
}

// A missing control gives 0, which the caller cannot tell from a control that answered 0.
LRESULT WINAPI SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam)
{
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  return item ? SendMessageA(item, Msg, wParam, lParam) : 0;
}
