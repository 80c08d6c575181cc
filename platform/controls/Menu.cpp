// Menu records and the menu functions that only change them (TrackPopupMenu lives in
// PopupMenu.cpp).
#include "Menu.h"
#include "plat/reader.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "DialogTemplate.h"
#include "plat/controls.h"
#include "plat/handles.h"
#include "plat/text.h"
#include "win/kernel.h"

namespace plat::controls {

namespace {

// Keeps the process-wide records behind menu handles and carries out the calls that build, search,
// change and destroy them. Handles resolve through one table, and an item refers to its submenu by
// handle rather than by pointer, so a submenu that is gone shows up as a failed lookup. The
// editing calls take the menu lock, find the item and change it in place. That lock is not
// recursive: code holding it must not call a function that takes it again, which is why the inner
// helpers expect it to be held already. Two more maps tie windows to their system menu and menu
// bar.
HandleTable<Menu>& menu_table()
{
  static HandleTable<Menu> table;
  return table;
}

// The system menu copy made for a window on its first GetSystemMenu call. Entries can outlive
// their window or menu; GetSystemMenu sweeps such leftovers out before it looks anything up.
struct SystemMenus {
  std::map<HWND, HMENU> by_window;
};
SystemMenus& system_menus()
{
  static SystemMenus menus;
  return menus;
}

// The menu bar set for a window. A null handle may be stored and means no bar; GetMenu checks that
// the stored handle is still live before answering it.
struct MenuBars {
  std::map<HWND, HMENU> by_window;
};
MenuBars& menu_bars()
{
  static MenuBars bars;
  return bars;
}

// Finds an item by command or position; with a command the search goes into popups and
// answers the menu that holds the item.
struct Found {
  // Shared ownership keeps the record alive while it is edited. The index holds good just as long
  // as the lock is held and the item list is unchanged.
  std::shared_ptr<Menu> menu;
  size_t index = 0;
};

// By position, the search covers the given menu alone. By command it goes depth first in item
// order and the first match wins, so a duplicate id further on is not reached. The depth limit
// ends the search in menus nested too deeply or containing themselves. The caller must hold the
// menu lock.
bool find_item(HMENU handle, UINT position, UINT flags, Found* found, int depth = 0)
{
  auto menu = find_menu(handle);
  if (!menu || depth > 32)
    return false;
  // MF_BYCOMMAND is zero, so the lack of MF_BYPOSITION is what selects the search by command.
  if (flags & MF_BYPOSITION) {
    if (position >= menu->items.size())
      return false;
    *found = {menu, position};
    return true;
  }
  for (size_t i = 0; i < menu->items.size(); ++i) {
    const MenuItem& item = menu->items[i];
    // A popup's id field holds its handle value, so popups are left out here and compared below,
    // after their contents have been searched.
    if (!(item.flags & MF_POPUP) && item.id == position) {
      *found = {menu, i};
      return true;
    }
    if (item.flags & MF_POPUP) {
      if (find_item(item.popup, position, flags, found, depth + 1))
        return true;
      // A popup's own handle also names it when used as a command.
      if (UINT(reinterpret_cast<UINT_PTR>(item.popup)) == position) {
        *found = {menu, i};
        return true;
      }
    }
  }
  return false;
}

// Resets the item and reads id and text as the flags direct, leaving the check bitmaps alone. It
// fails if MF_POPUP comes with a handle that is not a live menu, and by then the item is already
// partly overwritten, so callers pass a local item or a copy. The caller must hold the menu lock.
bool fill_item(MenuItem* item, UINT flags, UINT_PTR id, LPCSTR text)
{
  // MF_APPEND, MF_CHANGE and friends share their bits with item flags (MF_OWNERDRAW, MF_HILITE ...).
  item->flags = flags & ~UINT(MF_BYPOSITION);
  item->id = 0;
  item->popup = nullptr;
  item->text.clear();
  item->item_data = 0;
  item->bitmap = nullptr;
  if (flags & MF_POPUP) {
    // For a popup the id argument carries the submenu's handle. It is stored as the id too.
    HMENU popup = reinterpret_cast<HMENU>(id);
    if (!find_menu(popup))
      return false;
    item->popup = popup;
    item->id = id;
  } else {
    item->id = id;
  }
  if (flags & MF_SEPARATOR)
    return true;
  // The text argument changes meaning with the type: an opaque value for owner-drawn items, a
  // bitmap handle for bitmap items, a string otherwise. It must not be read as a string before
  // these cases are ruled out.
  if (flags & MF_OWNERDRAW)
    item->item_data = reinterpret_cast<ULONG_PTR>(text);
  else if (flags & MF_BITMAP)
    item->bitmap = reinterpret_cast<HBITMAP>(const_cast<char*>(text));
  else if (text)
    item->text = text;
  return true;
}

// Takes the menu out of the table before going into its popups. A popup that is reached twice, or
// that contains its own parent, is therefore no longer found the second time and the recursion
// ends there. The caller must hold the menu lock.
void destroy_menu_locked(HMENU handle, int depth)
{
  auto menu = menu_table().remove(handle);
  if (!menu || depth > 32)
    return;
  for (auto& item : menu->items)
    if (item.flags & MF_POPUP)
      destroy_menu_locked(item.popup, depth + 1);
}

}  // namespace

// Created on first use, so it is ready even when a menu function runs during static
// initialisation. It is a plain mutex: locking it twice on one thread is not allowed.
std::mutex& menu_mutex()
{
  static std::mutex mutex;
  return mutex;
}

// Takes no lock itself, so it can be called from code that already holds it. The shared pointer
// keeps the record usable even if the handle is removed from the table meanwhile.
std::shared_ptr<Menu> find_menu(HMENU menu)
{
  if (!menu)
    return nullptr;
  return menu_table().find(menu);
}

// The handle is the value the table gives out on insertion, cast to HMENU; it must be turned back
// into a record through find_menu.
HMENU new_menu(bool popup)
{
  auto menu = std::make_shared<Menu>();
  menu->popup = popup;
  uintptr_t value = menu_table().insert(menu);
  return reinterpret_cast<HMENU>(value);
}

// Working on a copy lets the caller draw or call window procedures without holding the lock. Popup
// handles in the copy can go stale, so they need a fresh lookup when used.
std::vector<MenuItem> menu_items(HMENU handle)
{
  std::lock_guard lock(menu_mutex());
  auto menu = find_menu(handle);
  return menu ? menu->items : std::vector<MenuItem>{};
}

// Must be called without the menu lock, since AppendMenuA takes it for each item. Commands the
// style does not allow are greyed rather than left out, so positions stay fixed: the separator is
// at 5 and Close at 6 for any style. A window with WS_THICKFRAME but no WS_MAXIMIZEBOX gets Size
// enabled and Maximize greyed.
HMENU build_system_menu(DWORD style)
{
  HMENU menu = new_menu(true);
  auto add = [&](UINT flags, UINT id, const char* text) { AppendMenuA(menu, flags, id, text); };
  bool sizable = style & WS_THICKFRAME;
  add(MF_STRING | MF_GRAYED, SC_RESTORE, "还原(&R)");
  add(MF_STRING, SC_MOVE, "移动(&M)");
  add(MF_STRING | (sizable ? 0 : MF_GRAYED), SC_SIZE, "大小(&S)");
  add(MF_STRING | ((style & WS_MINIMIZEBOX) ? 0 : MF_GRAYED), SC_MINIMIZE, "最小化(&N)");
  add(MF_STRING | ((style & WS_MAXIMIZEBOX) ? 0 : MF_GRAYED), SC_MAXIMIZE, "最大化(&X)");
  add(MF_SEPARATOR, 0, nullptr);
  add(MF_STRING, SC_CLOSE, "关闭(&C)\tAlt+F4");
  return menu;
}

// Walks the flat item list with a stack of open menus instead of recursion. The template has no
// item count: the loop ends when the last open menu is closed by MF_END, or fails when the reader
// runs into trouble. Must be called without the menu lock, because the menu functions used here
// take it.
HMENU load_menu_template(const void* bytes, size_t size)
{
  plat::Reader r(bytes, size);
  WORD version = r.u16();
  WORD header = r.u16();
  // Version 0 is the standard template; the extended format carries version 1 and is refused.
  if (!r.ok() || version != 0)
    return nullptr;
  // The second header word gives the number of bytes between the header and the first item.
  r.skip(header);
  HMENU bar = CreateMenu();
  // Each entry of the stack is an open menu; MF_END on an item closes the innermost one.
  std::vector<HMENU> stack{bar};
  while (!stack.empty()) {
    WORD flags = r.u16();
    WORD id = 0;
    // Popup entries have no id word in the template. Reading one would shift the text and
    // everything after it.
    if (!(flags & MF_POPUP))
      id = r.u16();
    std::string text = utf16_to_gbk(r.wide_text());
    // Popups are attached to their parent as soon as they are created, so destroying the bar also
    // frees what has been built so far.
    if (!r.ok()) {
      DestroyMenu(bar);
      return nullptr;
    }
    // MF_END has the same bit value as MF_HILITE, so leaving it in would store the last item of a
    // menu as highlighted. MF_POPUP is added back where it applies.
    UINT item_flags = flags & ~(MF_END | MF_POPUP);
    if (flags & MF_POPUP) {
      HMENU popup = CreatePopupMenu();
      AppendMenuA(stack.back(), item_flags | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), text.c_str());
      if (flags & MF_END) {
        // The parent ends after this popup; its items follow first.
        stack.back() = nullptr;
      }
      stack.push_back(popup);
      // The bar counts too, so at most 31 popups can be open inside one another.
      if (stack.size() > 32) {
        DestroyMenu(bar);
        return nullptr;
      }
      continue;
    }
    // An entry of all zeros with no text is how the template writes a separator.
    if (id == 0 && text.empty() && flags == 0)
      AppendMenuA(stack.back(), MF_SEPARATOR, 0, nullptr);
    else
      AppendMenuA(stack.back(), item_flags, id, text.c_str());
    if (flags & MF_END) {
      stack.pop_back();
      // Null entries are parents that already had their last entry; they close together with the
      // popup that was holding them open.
      while (!stack.empty() && stack.back() == nullptr)
        stack.pop_back();
    }
  }
  return bar;
}

}  // namespace plat::controls

using namespace plat::controls;

HMENU WINAPI CreateMenu()
{
  plat::register_control_classes();
  return new_menu(false);
}

HMENU WINAPI CreatePopupMenu()
{
  plat::register_control_classes();
  return new_menu(true);
}

BOOL WINAPI DestroyMenu(HMENU hMenu)
{
  std::lock_guard lock(menu_mutex());
  if (!find_menu(hMenu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  // Submenus go with the menu. The window maps are not touched: a bar or system menu entry naming
  // this handle simply fails its next lookup.
  destroy_menu_locked(hMenu, 0);
  return TRUE;
}

BOOL WINAPI IsMenu(HMENU hMenu)
{
  std::lock_guard lock(menu_mutex());
  return find_menu(hMenu) != nullptr;
}

HMENU WINAPI LoadMenuIndirectA(const void* lpMenuTemplate)
{
  if (!lpMenuTemplate)
    return nullptr;
  // An in-memory template carries no size; a menu template of any real use is far smaller.
  return load_menu_template(lpMenuTemplate, 1 << 20);
}

HMENU WINAPI LoadMenuA(HINSTANCE hInstance, LPCSTR lpMenuName)
{
  HRSRC found = FindResourceA(hInstance, lpMenuName, RT_MENU);
  if (!found) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  HGLOBAL loaded = LoadResource(hInstance, found);
  const void* bytes = LockResource(loaded);
  // The resource's own size bounds the parse, so a truncated template fails in the reader instead
  // of running past the data.
  DWORD size = SizeofResource(hInstance, found);
  if (!bytes)
    return nullptr;
  return load_menu_template(bytes, size);
}

BOOL WINAPI AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem)
{
  std::lock_guard lock(menu_mutex());
  auto menu = find_menu(hMenu);
  if (!menu) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  MenuItem item;
  // The item is built aside first, so a bad popup handle leaves the menu as it was.
  if (!fill_item(&item, uFlags, uIDNewItem, lpNewItem)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  menu->items.push_back(std::move(item));
  return TRUE;
}

BOOL WINAPI InsertMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem)
{
  std::lock_guard lock(menu_mutex());
  auto menu = find_menu(hMenu);
  if (!menu) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  MenuItem item;
  if (!fill_item(&item, uFlags, uIDNewItem, lpNewItem)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  if (uFlags & MF_BYPOSITION) {
    // A position past the end appends: with 3 items, position 7 becomes 3, and so does -1 passed
    // as unsigned.
    size_t at = uPosition >= menu->items.size() ? menu->items.size() : uPosition;
    menu->items.insert(menu->items.begin() + at, std::move(item));
    return TRUE;
  }
  Found found;
  if (!find_item(hMenu, uPosition, uFlags, &found)) {
    // An unknown command appends, as Windows does.
    menu->items.push_back(std::move(item));
    return TRUE;
  }
  // The new item goes in front of the one found, which may sit in a submenu of hMenu rather than
  // in hMenu itself.
  found.menu->items.insert(found.menu->items.begin() + found.index, std::move(item));
  return TRUE;
}

BOOL WINAPI ModifyMenuA(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem)
{
  std::lock_guard lock(menu_mutex());
  Found found;
  if (!find_item(hMnu, uPosition, uFlags, &found)) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  MenuItem& item = found.menu->items[found.index];
  // The change is made on a copy, so a failure in fill_item leaves the live item untouched. The
  // old popup also stays readable for the comparison below.
  MenuItem changed = item;
  if (!fill_item(&changed, uFlags, uIDNewItem, lpNewItem))
    return FALSE;
  changed.checked_bitmap = item.checked_bitmap;
  changed.unchecked_bitmap = item.unchecked_bitmap;
  // A popup replaced by something else is destroyed, as Windows does.
  if ((item.flags & MF_POPUP) && item.popup != changed.popup)
    destroy_menu_locked(item.popup, 0);
  item = std::move(changed);
  return TRUE;
}

// Shared by DeleteMenu and RemoveMenu, which differ just in what happens to a popup: deleting
// destroys it with its submenus, removing leaves its handle live for the caller to attach
// elsewhere or destroy.
static BOOL remove_item(HMENU hMenu, UINT uPosition, UINT uFlags, bool destroy)
{
  std::lock_guard lock(menu_mutex());
  Found found;
  if (!find_item(hMenu, uPosition, uFlags, &found)) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  // Copied before the erase, as the popup handle is still needed afterwards.
  MenuItem item = found.menu->items[found.index];
  found.menu->items.erase(found.menu->items.begin() + found.index);
  if (destroy && (item.flags & MF_POPUP))
    destroy_menu_locked(item.popup, 0);
  return TRUE;
}

BOOL WINAPI DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) { return remove_item(hMenu, uPosition, uFlags, true); }
BOOL WINAPI RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags)
{
  return remove_item(hMenu, uPosition, uFlags, false);
}

HMENU WINAPI GetSubMenu(HMENU hMenu, int nPos)
{
  std::lock_guard lock(menu_mutex());
  auto menu = find_menu(hMenu);
  if (!menu || nPos < 0 || size_t(nPos) >= menu->items.size())
    return nullptr;
  const MenuItem& item = menu->items[nPos];
  return (item.flags & MF_POPUP) ? item.popup : nullptr;
}

int WINAPI GetMenuItemCount(HMENU hMenu)
{
  std::lock_guard lock(menu_mutex());
  auto menu = find_menu(hMenu);
  if (!menu) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return -1;
  }
  return int(menu->items.size());
}

UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos)
{
  std::lock_guard lock(menu_mutex());
  auto menu = find_menu(hMenu);
  if (!menu || nPos < 0 || size_t(nPos) >= menu->items.size())
    return UINT(-1);
  const MenuItem& item = menu->items[nPos];
  if (item.flags & MF_POPUP)
    return UINT(-1);
  // A separator answers 0 whatever id it was given; -1 is kept for popups and bad positions.
  if (item.flags & MF_SEPARATOR)
    return 0;
  return UINT(item.id);
}

int WINAPI GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags)
{
  std::lock_guard lock(menu_mutex());
  Found found;
  if (!find_item(hMenu, uIDItem, flags, &found))
    return 0;
  const std::string& text = found.menu->items[found.index].text;
  // Without a buffer the answer is the full length in bytes, so a caller can size one and must add
  // a byte for the terminator.
  if (!lpString || cchMax <= 0)
    return int(text.size());
  size_t n = std::min(text.size(), size_t(cchMax - 1));
  // Never leave half a double-byte character at the cut.
  size_t i = 0;
  while (i < n) {
    // With cchMax 3, n is 2. For "a" followed by a double-byte character, i reaches 1 and the next
    // step would end at 3, so one byte is copied and 1 answered.
    size_t step = plat::is_gbk_lead_byte(BYTE(text[i])) && i + 1 < text.size() ? 2 : 1;
    if (i + step > n)
      break;
    i += step;
  }
  memcpy(lpString, text.data(), i);
  lpString[i] = 0;
  return int(i);
}

UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags)
{
  std::lock_guard lock(menu_mutex());
  Found found;
  if (!find_item(hMenu, uId, uFlags, &found))
    return UINT(-1);
  const MenuItem& item = found.menu->items[found.index];
  UINT state = item.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP | MF_POPUP |
                             MF_MENUBREAK | MF_MENUBARBREAK | MF_HILITE | MF_DEFAULT);
  if (item.flags & MF_POPUP) {
    auto popup = find_menu(item.popup);
    UINT count = popup ? UINT(std::min<size_t>(popup->items.size(), 255)) : 0;
    // For a popup the low byte holds the flags and the next byte the item count, capped at 255 to
    // fit. A plain popup with 5 items gives 0x10 | 0x500 = 0x510. The mask drops higher flag bits
    // that would mix with the count.
    state = (state & 0xFF) | (count << 8);
  }
  return state;
}

BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable)
{
  std::lock_guard lock(menu_mutex());
  Found found;
  if (!find_item(hMenu, uIDEnableItem, uEnable, &found))
    return -1;
  MenuItem& item = found.menu->items[found.index];
  UINT previous = item.flags & (MF_GRAYED | MF_DISABLED);
  // Both bits are replaced together, so MF_ENABLED, which is zero, clears them. Calling it on a
  // greyed item answers MF_GRAYED, the state before the change; an item not found answers -1.
  item.flags = (item.flags & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
  return BOOL(previous);
}

DWORD WINAPI CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck)
{
  std::lock_guard lock(menu_mutex());
  Found found;
  if (!find_item(hMenu, uIDCheckItem, uCheck, &found))
    return DWORD(-1);
  MenuItem& item = found.menu->items[found.index];
  DWORD previous = item.flags & MF_CHECKED;
  // MF_UNCHECKED is zero, so a call without MF_CHECKED clears the mark. The lookup flag in uCheck
  // is masked out and does not reach the item.
  item.flags = (item.flags & ~MF_CHECKED) | (uCheck & MF_CHECKED);
  return previous;
}

// Works on the given menu alone and does not go into submenus. The range includes both ends: with
// first 10, last 12 and check 11, items 10 and 12 lose their marks, 11 gains one and the rest stay
// as they are. The answer is TRUE just when the item to check was met inside the range.
BOOL WINAPI CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check, UINT flags)
{
  std::lock_guard lock(menu_mutex());
  auto menu = find_menu(hmenu);
  if (!menu)
    return FALSE;
  bool done = false;
  for (size_t i = 0; i < menu->items.size(); ++i) {
    MenuItem& item = menu->items[i];
    UINT key = (flags & MF_BYPOSITION) ? UINT(i) : UINT(item.id);
    if (key < first || key > last || (item.flags & MF_POPUP))
      continue;
    // The checked item becomes a radio item; the others of the group stop being ones.
    if (key == check) {
      item.flags |= MF_CHECKED | MFT_RADIOCHECK;
      done = true;
    } else {
      item.flags &= ~(MF_CHECKED | MFT_RADIOCHECK);
    }
  }
  return done;
}

BOOL WINAPI GetMenuItemInfoA(HMENU hMenu, UINT uItem, BOOL fByPosition, LPMENUITEMINFOA info)
{
  // Checked before fields beyond the size are touched, since a caller with a shorter structure
  // does not own that memory.
  if (!info || info->cbSize < sizeof(MENUITEMINFOA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(menu_mutex());
  Found found;
  if (!find_item(hMenu, uItem, fByPosition ? MF_BYPOSITION : MF_BYCOMMAND, &found)) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  const MenuItem& item = found.menu->items[found.index];
  const UINT kTypeBits = MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_MENUBREAK | MF_MENUBARBREAK | MFT_RADIOCHECK;
  if (info->fMask & (MIIM_FTYPE | MIIM_TYPE))
    info->fType = item.flags & kTypeBits;
  if (info->fMask & MIIM_STATE)
    info->fState = item.flags & (MFS_GRAYED | MFS_CHECKED | MFS_HILITE | MFS_DEFAULT);
  // A popup reports its handle value as its id, the same value find_item accepts as a command for
  // it.
  if (info->fMask & MIIM_ID)
    info->wID = (item.flags & MF_POPUP) ? UINT(reinterpret_cast<UINT_PTR>(item.popup)) : UINT(item.id);
  if (info->fMask & MIIM_SUBMENU)
    info->hSubMenu = (item.flags & MF_POPUP) ? item.popup : nullptr;
  if (info->fMask & MIIM_CHECKMARKS) {
    info->hbmpChecked = item.checked_bitmap;
    info->hbmpUnchecked = item.unchecked_bitmap;
  }
  if (info->fMask & MIIM_DATA)
    info->dwItemData = item.item_data;
  if (info->fMask & MIIM_BITMAP)
    info->hbmpItem = item.bitmap;
  // MIIM_STRING asks for the text outright. MIIM_TYPE gives it just when no type bit other than
  // the radio mark is set, since dwTypeData is otherwise not a string.
  bool text = (info->fMask & MIIM_STRING) || ((info->fMask & MIIM_TYPE) && !(item.flags & kTypeBits & ~MFT_RADIOCHECK));
  if (text) {
    // cch is the buffer size going in and the text length coming out. For a 6-byte text a call
    // without a buffer sets 6, and the caller then passes 7 to have room for the terminator. The
    // strlen relies on the copy being terminated.
    if (info->dwTypeData && info->cch > 0) {
      plat::Reader::copy_text(item.text.data(), item.text.size(), info->dwTypeData, info->cch);
      info->cch = UINT(strlen(info->dwTypeData));
    } else {
      info->cch = UINT(item.text.size());
    }
  }
  return TRUE;
}

// The handles are merely stored. Destroying the item or the menu does not delete the bitmaps, so
// they stay the caller's to free.
BOOL WINAPI SetMenuItemBitmaps(HMENU hMenu, UINT uPosition, UINT uFlags, HBITMAP hBitmapUnchecked,
                               HBITMAP hBitmapChecked)
{
  std::lock_guard lock(menu_mutex());
  Found found;
  if (!find_item(hMenu, uPosition, uFlags, &found))
    return FALSE;
  MenuItem& item = found.menu->items[found.index];
  item.unchecked_bitmap = hBitmapUnchecked;
  item.checked_bitmap = hBitmapChecked;
  return TRUE;
}

// With bRevert FALSE, answers the window's own copy, building it on first use. With TRUE, it
// destroys that copy and answers null; the next FALSE call builds a fresh one from the style of
// that moment.
HMENU WINAPI GetSystemMenu(HWND hWnd, BOOL bRevert)
{
  if (!IsWindow(hWnd))
    return nullptr;
  plat::register_control_classes();
  HMENU old = nullptr;
  {
    // The lock is confined to this block, because DestroyMenu and build_system_menu below take it
    // themselves.
    std::lock_guard lock(menu_mutex());
    auto& menus = system_menus().by_window;
    // A handle reused by a new window must not inherit a destroyed window's copy.
    for (auto it = menus.begin(); it != menus.end();) {
      if (!IsWindow(it->first) || !find_menu(it->second))
        it = menus.erase(it);
      else
        ++it;
    }
    auto it = menus.find(hWnd);
    if (it != menus.end()) {
      if (!bRevert)
        return it->second;
      old = it->second;
      menus.erase(it);
    }
  }
  if (old) {
    DestroyMenu(old);
    return nullptr;
  }
  if (bRevert)
    return nullptr;
  HMENU menu = build_system_menu(DWORD(GetWindowLongA(hWnd, GWL_STYLE)));
  std::lock_guard lock(menu_mutex());
  system_menus().by_window[hWnd] = menu;
  return menu;
}

BOOL WINAPI SetMenu(HWND hWnd, HMENU hMenu)
{
  if (!IsWindow(hWnd))
    return FALSE;
  std::lock_guard lock(menu_mutex());
  if (hMenu && !find_menu(hMenu))
    return FALSE;
  // The previous bar is replaced but not destroyed, so its handle remains the caller's to reuse or
  // free.
  menu_bars().by_window[hWnd] = hMenu;
  return TRUE;
}

HMENU WINAPI GetMenu(HWND hWnd)
{
  std::lock_guard lock(menu_mutex());
  auto it = menu_bars().by_window.find(hWnd);
  if (it == menu_bars().by_window.end() || !find_menu(it->second))
    return nullptr;
  return it->second;
}

BOOL WINAPI DrawMenuBar(HWND hWnd) { return IsWindow(hWnd); }
