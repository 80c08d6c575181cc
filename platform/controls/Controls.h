// Shared pieces of the control window procedures: per-window state, fonts, colours from the
// parent's WM_CTLCOLOR answer, notifications and a few drawing helpers.
#pragma once

#include <string>

#include "win/controls.h"
#include "win/kernel.h"

namespace plat::controls {

LRESULT CALLBACK button_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK static_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK edit_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK listbox_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK combobox_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK scrollbar_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK dialog_class_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK menu_popup_proc(HWND, UINT, WPARAM, LPARAM);

extern const char* const kComboListClass;  // the drop-down list popup of combo boxes
extern const char* const kMenuPopupClass;

// The state object of a control lives in window extra slot 0 from WM_NCCREATE to WM_NCDESTROY.
template <class T>
T* state_of(HWND hwnd)
{
  return reinterpret_cast<T*>(GetWindowLongPtrA(hwnd, 0));
}
template <class T>
T* attach_state(HWND hwnd)
{
  T* state = new T();
  SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
  return state;
}
template <class T>
void detach_state(HWND hwnd)
{
  T* state = state_of<T>(hwnd);
  SetWindowLongPtrA(hwnd, 0, 0);
  delete state;
}

DWORD style_of(HWND hwnd);
std::string text_of(HWND hwnd);
HFONT default_gui_font();
// The font a control draws with: its WM_SETFONT font, else the default GUI font.
inline HFONT font_or_default(HFONT font) { return font ? font : default_gui_font(); }

// Sends WM_COMMAND (control id, code) to the parent (the owner for a popup list).
void notify_parent(HWND control, WORD code);
// Asks the parent for the control's colours (WM_CTLCOLORxxx) and answers the brush to fill with;
// without an answer the defaults: `text` on `back`.
HBRUSH control_colours(HWND control, HDC dc, UINT message);

// Text drawn in the disabled look (grey).
void draw_text(HDC dc, const std::string& text, RECT* rect, UINT format, bool enabled);
void fill_rect(HDC dc, const RECT& rect, COLORREF colour);
void frame_rect(HDC dc, const RECT& rect, COLORREF colour);

// Message box script (MessageBoxScript.cpp).
int scripted_message_box_answer();
void wire_string_loader();

int copy_gbk_bounded(const std::string& text, char* buffer, int size);

}  // namespace plat::controls
