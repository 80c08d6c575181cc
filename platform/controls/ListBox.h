// What the combo box needs of its drop-down list (a "ComboLBox" popup run by ListBox.cpp).
#pragma once

#include "win/controls.h"

namespace plat::controls {

// The list reports to its combo box: an item was chosen by the mouse (index, -1 for none).
void combo_list_chosen(HWND combo, int index);
// Creates the drop-down list of a combo box (hidden, topmost popup owned by the combo's window).
HWND create_combo_list(HWND combo, DWORD combo_style);
// The list's height for `rows` items in pixels, and its item height.
int list_item_height(HWND list);
// Hover tracking of the dropped list in its own client coordinates.
void list_track_point(HWND list, POINT pt);
int list_item_from_point(HWND list, POINT pt);

}  // namespace plat::controls
