// What the common controls share: their window procedures, the per-window state slot, the
// WM_NOTIFY helper and a few drawing helpers.
#pragma once

#include <string>

#include "Controls.h"
#include "win/commctrl.h"
#include "win/kernel.h"

namespace plat::commctrl {

LRESULT CALLBACK listview_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK header_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK tooltip_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK richedit_proc(HWND, UINT, WPARAM, LPARAM);

// The per-window state slot is the standard controls' own.
using plat::controls::attach_state;
using plat::controls::detach_state;
using plat::controls::state_of;

inline DWORD style_of(HWND hwnd) { return DWORD(GetWindowLongA(hwnd, GWL_STYLE)); }
inline HFONT gui_font() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// Fills the header (the control, its id and the code) and sends WM_NOTIFY to `to` (the
// control's parent when NULL). Answers the handler's result, 0 without a parent.
LRESULT send_notify(HWND control, UINT code, NMHDR* header, HWND to = nullptr);

void fill_solid(HDC dc, const RECT& rect, COLORREF colour);
// The line height of a font: its tmHeight.
int font_height(HFONT font);
// A bounded copy with a terminator that never cuts a double-byte character; answers the bytes
// copied (without the terminator).
int copy_text(const std::string& text, char* buffer, int size);
// A string from a caller's pointer, empty for NULL and LPSTR_TEXTCALLBACK.
std::string text_from(LPCSTR text);
// The cursor the control shows for the client area.
BOOL set_class_cursor(HWND hwnd, LPARAM hit, LPCSTR cursor);

}  // namespace plat::commctrl
