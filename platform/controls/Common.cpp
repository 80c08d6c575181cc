// Class registration and the helpers every control shares.
#include <mutex>

#include "Controls.h"
#include "plat/commctrl.h"
#include "plat/controls.h"

namespace plat::controls {

// Supplies what the control window procedures have in common and registers their window classes.
// The helpers keep no state of their own: they read the control's window data, ask or notify its
// parent with SendMessage, or draw into the DC they are given. Registration runs once per process,
// for whichever caller comes first, and both public init functions go through it before they turn
// to the common controls.
const char* const kComboListClass = "ComboLBox";
const char* const kMenuPopupClass = "#32768";

DWORD style_of(HWND hwnd) { return DWORD(GetWindowLongA(hwnd, GWL_STYLE)); }

std::string text_of(HWND hwnd)
{
  int length = GetWindowTextLengthA(hwnd);
  if (length <= 0)
    return {};
  // GetWindowTextA also writes a terminating zero, so the buffer is one longer than the text and
  // the resize cuts it to what was copied. A length of 5 gives a 6-byte buffer and, when 5
  // characters come back, a string of size 5.
  std::string text(size_t(length) + 1, '\0');
  int got = GetWindowTextA(hwnd, text.data(), length + 1);
  text.resize(got > 0 ? size_t(got) : 0);
  return text;
}

HFONT default_gui_font() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

void notify_parent(HWND control, WORD code)
{
  HWND parent = GetParent(control);
  if (!parent)
    return;
  SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

// The default colours go into the DC before the parent is asked, so a parent that changes only one
// of them keeps the other default. With no parent, or a null answer, the brush is the system one
// that matches the background colour set here. The caller must not delete the result.
HBRUSH control_colours(HWND control, HDC dc, UINT message)
{
  bool window_colours = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
  SetTextColor(dc, GetSysColor(window_colours ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
  SetBkColor(dc, GetSysColor(window_colours ? COLOR_WINDOW : COLOR_BTNFACE));
  SetBkMode(dc, OPAQUE);
  HWND parent = GetParent(control);
  HBRUSH brush = nullptr;
  if (parent)
    brush = reinterpret_cast<HBRUSH>(
        SendMessageA(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
  if (!brush)
    brush = GetSysColorBrush(window_colours ? COLOR_WINDOW : COLOR_BTNFACE);
  return brush;
}

void draw_text(HDC dc, const std::string& text, RECT* rect, UINT format, bool enabled)
{
  if (!enabled) {
    COLORREF old = SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawText(dc, text.c_str(), int(text.size()), rect, format);
    SetTextColor(dc, old);
    return;
  }
  DrawText(dc, text.c_str(), int(text.size()), rect, format);
}

void fill_rect(HDC dc, const RECT& rect, COLORREF colour)
{
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

void frame_rect(HDC dc, const RECT& rect, COLORREF colour)
{
  HBRUSH brush = CreateSolidBrush(colour);
  FrameRect(dc, &rect, brush);
  DeleteObject(brush);
}

}  // namespace plat::controls

namespace plat {

void register_control_classes()
{
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace plat::controls;
    struct Entry {
      const char* name;
      WNDPROC proc;
      UINT style;
      int extra;
      LPCSTR cursor;
    };
    const Entry entries[] = {
        {"Button", button_proc, CS_DBLCLKS | CS_PARENTDC, sizeof(void*), IDC_ARROW},
        {"Static", static_proc, CS_DBLCLKS | CS_PARENTDC, sizeof(void*), IDC_ARROW},
        {"Edit", edit_proc, CS_DBLCLKS | CS_PARENTDC, sizeof(void*), IDC_IBEAM},
        {"ListBox", listbox_proc, CS_DBLCLKS | CS_PARENTDC, sizeof(void*), IDC_ARROW},
        {kComboListClass, listbox_proc, CS_DBLCLKS | CS_SAVEBITS, sizeof(void*), IDC_ARROW},
        {"ComboBox", combobox_proc, CS_DBLCLKS | CS_PARENTDC, sizeof(void*), IDC_ARROW},
        {"ScrollBar", scrollbar_proc, CS_DBLCLKS | CS_PARENTDC, sizeof(void*), IDC_ARROW},
        {"#32770", dialog_class_proc, CS_DBLCLKS | CS_SAVEBITS, DLGWINDOWEXTRA, IDC_ARROW},
        {kMenuPopupClass, menu_popup_proc, CS_DBLCLKS | CS_SAVEBITS, sizeof(void*), IDC_ARROW},
    };
    for (const auto& e : entries) {
      WNDCLASSA wc{};
      // CS_GLOBALCLASS lets every module in the process create windows of these classes, whatever
      // instance it passes.
      wc.style = e.style | CS_GLOBALCLASS;
      wc.lpfnWndProc = e.proc;
      wc.cbWndExtra = e.extra;
      wc.hCursor = LoadCursorA(nullptr, e.cursor);
      wc.lpszClassName = e.name;
      RegisterClassA(&wc);
    }
    wire_string_loader();
  });
}

}  // namespace plat

void WINAPI InitCommonControls()
{
  plat::register_control_classes();
  plat::register_common_controls();
}

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce)
{
  // A null or wrongly sized structure is refused before anything is registered.
  if (!picce || picce->dwSize != sizeof(INITCOMMONCONTROLSEX))
    return FALSE;
  plat::register_control_classes();
  plat::register_common_controls();
  return TRUE;
}
