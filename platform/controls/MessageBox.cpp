// MessageBox: a dialog built on the fly (icon, text, one to three buttons), run modally on the
// caller's thread. Scripted answers (plat/controls.h) press the button at once; every box is
// logged with its text.
#include <algorithm>
#include <vector>

#include "Controls.h"
#include "Dialog.h"
#include "plat/controls.h"

namespace plat::controls {

// Builds a message box from its type bits as a dialog with child controls, runs it and answers the
// id of the button that ended it. MessageBoxA measures the text, places the window, creates the
// controls and sends WM_INITDIALOG before it enters the modal loop. The type travels to box_proc
// as a window property, and both sides take their buttons from the same list, so the layout and
// the command handling agree. The record is logged after the loop, when the answer is known.
void log_message_box(const plat::MessageBoxRecord& record);

namespace {

constexpr int kTextId = 0xFFFF;
constexpr int kIconId = 0x14;
// A private message to box_proc; wParam carries the button id to answer with.
const UINT kScriptedAnswer = WM_USER + 0x5A;

struct Button {
  int id;
  const char* text;
};

// The order is the left-to-right and tab order, and the default button number counts along it. A
// type outside the listed ones gets the single OK button, so the list is not empty.
std::vector<Button> buttons_for(UINT type)
{
  switch (type & MB_TYPEMASK) {
  case MB_OKCANCEL:
    return {{IDOK, "确定"}, {IDCANCEL, "取消"}};
  case MB_ABORTRETRYIGNORE:
    return {{IDABORT, "中止(&A)"}, {IDRETRY, "重试(&R)"}, {IDIGNORE, "忽略(&I)"}};
  case MB_YESNOCANCEL:
    return {{IDYES, "是(&Y)"}, {IDNO, "否(&N)"}, {IDCANCEL, "取消"}};
  case MB_YESNO:
    return {{IDYES, "是(&Y)"}, {IDNO, "否(&N)"}};
  case MB_RETRYCANCEL:
    return {{IDRETRY, "重试(&R)"}, {IDCANCEL, "取消"}};
  default:
    return {{IDOK, "确定"}};
  }
}

bool has_button(UINT type, int id)
{
  for (const Button& b : buttons_for(type))
    if (b.id == id)
      return true;
  return false;
}

INT_PTR CALLBACK box_proc(HWND dialog, UINT msg, WPARAM wp, LPARAM)
{
  // Messages that arrive before the property is set read a null value, which is type 0, the same
  // as MB_OK.
  UINT type = UINT(reinterpret_cast<UINT_PTR>(GetPropA(dialog, "plat.mbtype")));
  switch (msg) {
  case WM_INITDIALOG:
    // FALSE keeps the default focus handling out of it; MessageBoxA sets the focus to the default
    // button itself.
    return FALSE;
  case kScriptedAnswer:
    EndDialog(dialog, INT_PTR(wp));
    return TRUE;
  case WM_COMMAND: {
    int id = LOWORD(wp);
    if (id == IDCANCEL && !has_button(type, IDCANCEL)) {
      // Esc and the close box answer the only button of an OK box; others have no way out.
      if ((type & MB_TYPEMASK) == MB_OK)
        EndDialog(dialog, IDOK);
      return TRUE;
    }
    if (has_button(type, id))
      EndDialog(dialog, id);
    return TRUE;
  }
  case WM_CLOSE:
    // Closing takes the same path as Esc, so the rule for boxes without a Cancel button is kept in
    // one place.
    SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
  case WM_DESTROY:
    // Window properties have to be removed before the window is gone; the system does not do it
    // for the owner.
    RemovePropA(dialog, "plat.mbtype");
    return FALSE;
  default:
    return FALSE;
  }
}

// Null means no icon, and the layout then drops both the icon's width and the gap beside it.
LPCSTR icon_for(UINT type)
{
  switch (type & MB_ICONMASK) {
  case MB_ICONHAND:
    return IDI_HAND;
  case MB_ICONQUESTION:
    return IDI_QUESTION;
  case MB_ICONEXCLAMATION:
    return IDI_EXCLAMATION;
  case MB_ICONASTERISK:
    return IDI_ASTERISK;
  default:
    return nullptr;
  }
}

}  // namespace

}  // namespace plat::controls

using namespace plat::controls;

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
  plat::register_control_classes();
  plat::MessageBoxRecord record;
  record.owner = hWnd;
  record.text = lpText ? lpText : "";
  record.caption = lpCaption ? lpCaption : "错误";
  record.type = uType;
  // A child window is replaced by its top-level ancestor, and a dead handle counts as no owner.
  HWND owner = hWnd && IsWindow(hWnd) ? GetAncestor(hWnd, GA_ROOT) : nullptr;

  // 1. Measure the text and lay the box out.
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  int screen_w = GetSystemMetrics(SM_CXSCREEN);
  // The text wraps at three fifths of the screen width but not below 200: a 1920-pixel screen
  // gives 1152. DT_CALCRECT draws nothing and fits the rectangle to the text.
  RECT text_rect = {0, 0, std::max(200, screen_w * 3 / 5), 0};
  DrawText(dc, record.text.c_str(), int(record.text.size()), &text_rect,
           DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(dc, old);
  DeleteDC(dc);
  LPCSTR icon_name = icon_for(uType);
  const int margin = 12, icon = icon_name ? 32 : 0, gap = icon_name ? 12 : 0;
  const int button_w = 75, button_h = 23, button_gap = 8;
  auto buttons = buttons_for(uType);
  // Three buttons need 3 * 75 + 2 * 8 = 241 pixels.
  int buttons_w = int(buttons.size()) * button_w + int(buttons.size() - 1) * button_gap;
  int text_w = text_rect.right - text_rect.left, text_h = std::max<int>(text_rect.bottom - text_rect.top, icon);
  // The wider of the text row and the button row decides. With an icon, a 100 by 13 text and three
  // buttons the rows need 168 and 265, so the client is 265 wide and 12 + 32 + 12 + 23 + 12 = 91
  // high.
  int client_w = std::max(margin * 2 + icon + gap + text_w, margin * 2 + buttons_w);
  int client_h = margin + text_h + margin + button_h + margin;
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  DWORD ex_style = WS_EX_DLGMODALFRAME | ((uType & (MB_TOPMOST | MB_SYSTEMMODAL)) ? WS_EX_TOPMOST : 0);
  RECT window = {0, 0, client_w, client_h};
  AdjustWindowRectEx(&window, style, FALSE, ex_style);
  // The adjusted rectangle starts at negative coordinates. Moving it to the origin makes right and
  // bottom the full width and height, which the centring below relies on.
  OffsetRect(&window, -window.left, -window.top);
  RECT area;
  if (owner && IsWindowVisible(owner))
    GetWindowRect(owner, &area);
  else
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  OffsetRect(&window, area.left + ((area.right - area.left) - window.right) / 2,
             area.top + ((area.bottom - area.top) - window.bottom) / 2);

  // 2. The dialog and its controls.
  HWND dialog =
      create_dialog_window(ex_style, "#32770", record.caption.c_str(), style, window, owner, box_proc, font, false);
  if (!dialog)
    return 0;
  SetPropA(dialog, "plat.mbtype", reinterpret_cast<HANDLE>(UINT_PTR(uType)));
  if (icon_name) {
    HWND icon_ctl = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE | SS_ICON, margin, margin, icon, icon,
                                    dialog, reinterpret_cast<HMENU>(UINT_PTR(kIconId)), nullptr, nullptr);
    SendMessageA(icon_ctl, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, icon_name)), 0);
  }
  // Centres a text lower than the icon beside it: 13 against 32 pixels gives 12 + 19 / 2 = 21.
  int text_top = margin + (text_h - (text_rect.bottom - text_rect.top)) / 2;
  HWND text_ctl = CreateWindowExA(0, "Static", record.text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                                  margin + icon + gap, text_top, text_w + 1, text_rect.bottom - text_rect.top, dialog,
                                  reinterpret_cast<HMENU>(UINT_PTR(kTextId)), nullptr, nullptr);
  SendMessageA(text_ctl, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // MB_DEFBUTTON2 is 0x100 and gives index 1. A number past the last button, such as MB_DEFBUTTON3
  // on an OK and Cancel box, falls back to the first.
  int default_index = int((uType & MB_DEFMASK) >> 8);
  if (default_index >= int(buttons.size()))
    default_index = 0;
  int x = (client_w - buttons_w) / 2;
  HWND default_button = nullptr;
  for (int i = 0; i < int(buttons.size()); ++i) {
    // WS_GROUP on the first button alone makes the buttons one group, so the arrow keys move among
    // them.
    DWORD bs = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
               (i == default_index ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    HWND b =
        CreateWindowExA(0, "Button", buttons[size_t(i)].text, bs, x, client_h - margin - button_h, button_w, button_h,
                        dialog, reinterpret_cast<HMENU>(UINT_PTR(buttons[size_t(i)].id)), nullptr, nullptr);
    SendMessageA(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (i == default_index)
      default_button = b;
    x += button_w + button_gap;
  }
  if (DialogState* s = dialog_state(dialog)) {
    s->default_id = UINT(buttons[size_t(default_index)].id);
    s->initial_focus = default_button;
  }
  // Matches box_proc, which ignores IDCANCEL for these types. GetSystemMenu gives this window its
  // own copy, so greying Close does not affect other windows.
  if (!has_button(uType, IDCANCEL) && (uType & MB_TYPEMASK) != MB_OK)
    EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(default_button), 0);
  if (default_button)
    SetFocus(default_button);

  // 3. A scripted answer presses its button once the loop runs; the loop is the real one.
  int scripted = scripted_message_box_answer();
  // Posted rather than sent, because sending would end the dialog before its loop had started.
  // Zero or less means that no answer is scripted.
  if (scripted > 0)
    PostMessageA(dialog, kScriptedAnswer, WPARAM(scripted), 0);
  INT_PTR answer = run_modal(dialog, owner);
  record.answer = int(answer);
  log_message_box(record);
  return int(answer);
}
