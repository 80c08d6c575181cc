// The dialog manager's records: what a dialog window keeps (its procedure, font and base units,
// default button, modal state) and the pieces MessageBox shares with DialogBox.
#pragma once

#include "win/controls.h"

namespace plat::controls {

struct DialogState {
  DLGPROC proc = nullptr;
  HFONT font = nullptr;
  bool owns_font = false;
  int base_x = 8;  // dialog base units of the dialog's font
  int base_y = 16;
  UINT default_id = IDOK;
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;
  HWND saved_focus = nullptr;
  HWND initial_focus = nullptr;   // where the focus goes once the dialog shows, if it has none
  HWND disabled_owner = nullptr;  // the owner a modal dialog disabled, until it is enabled again
  LRESULT msg_result = 0;         // DWLP_MSGRESULT for classes without the dialog extra bytes
};

DialogState* dialog_state(HWND dialog);
// A dialog window of class "#32770" at the given window rectangle (screen or parent coordinates),
// with its state attached; NULL on failure.
HWND create_dialog_window(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, RECT window_rect, HWND parent,
                          DLGPROC proc, HFONT font, bool owns_font);
// Runs the modal loop of a created dialog: disables the owner, shows the dialog, pumps the
// thread's queue until EndDialog, destroys the dialog and answers its result.
INT_PTR run_modal(HWND dialog, HWND owner);
// The base units of a font as dialogs compute them.
SIZE font_base_units(HFONT font);
void set_dialog_focus(HWND control);

}  // namespace plat::controls
