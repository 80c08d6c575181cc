// Menus: the records behind HMENU. A menu is a list of items (text, command id or popup,
// state flags, owner-draw data, check bitmaps); handles come from a table of their own, so a
// destroyed menu's handle finds nothing. Menus are process-wide; one lock guards them all, and
// no window procedure is called while it is held.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win/controls.h"

namespace plat::controls {

struct MenuItem {
  UINT flags = 0;  // MF_ type and state bits as given (MF_POPUP, MF_OWNERDRAW, MF_GRAYED ...)
  UINT_PTR id = 0;
  HMENU popup = nullptr;
  std::string text;          // GBK; empty for separators and owner-drawn items
  ULONG_PTR item_data = 0;   // owner-drawn items: the value given as lpNewItem
  HBITMAP bitmap = nullptr;  // MF_BITMAP items
  HBITMAP checked_bitmap = nullptr;
  HBITMAP unchecked_bitmap = nullptr;
};

struct Menu {
  bool popup = false;
  std::vector<MenuItem> items;
};

std::mutex& menu_mutex();
// The live menu, or null. Use it under menu_mutex().
std::shared_ptr<Menu> find_menu(HMENU menu);
HMENU new_menu(bool popup);

// A copy of one item (taken under the lock) for drawing and tracking.
struct MenuItemView {
  MenuItem item;
  int position = -1;
};
// The items of a menu as they are now; empty for a bad handle.
std::vector<MenuItem> menu_items(HMENU menu);
// The system menu items a window's styles allow.
HMENU build_system_menu(DWORD style);

// Parses a MENU (or MENUEX-less standard) template into a new menu bar; NULL when malformed.
HMENU load_menu_template(const void* bytes, size_t size);

}  // namespace plat::controls
