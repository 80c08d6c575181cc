/*
 * Ties menu handles to CMenu objects through two maps in the thread state. Permanent entries come
 * from Attach and belong to objects that destroy their menu, while temporary entries are wrappers
 * made by FromHandle that merely borrow the handle. Creating and loading go through Attach, and
 * destroying goes through Detach, which keeps the map in step with m_hMenu. Since the maps are per
 * thread, a menu attached on one thread looks unattached on another.
 */
#include "AfxState.h"
#include "afx/afxwin.h"

IMPLEMENT_DYNCREATE(CMenu, CObject)

using plat::afx::thread_state;

namespace plat::afx {

void delete_temporary_menus(ThreadState& state)
{
  // The map is emptied before the deletes, so a lookup made meanwhile cannot return a wrapper that
  // is being destroyed.
  auto doomed = std::move(state.temporary_menus);
  state.temporary_menus.clear();
  for (auto& [hmenu, menu] : doomed) {
    // With the handle cleared, ~CMenu leaves the borrowed menu alone.
    menu->m_hMenu = NULL;
    delete menu;
  }
}

}  // namespace plat::afx

// Destroys the menu only if this object is its permanent owner. The thread state is tested first
// because FromHandlePermanent needs it, and a static CMenu can outlive it.
CMenu::~CMenu()
{
  if (m_hMenu != NULL && plat::afx::thread_state_if_alive() && FromHandlePermanent(m_hMenu) == this)
    DestroyMenu();
}

CMenu* CMenu::FromHandlePermanent(HMENU hMenu)
{
  if (hMenu == NULL)
    return nullptr;
  auto& map = thread_state().permanent_menus;
  auto it = map.find(hMenu);
  return it == map.end() ? nullptr : it->second;
}

// The pointer of a temporary wrapper stays valid until DeleteTempMap runs or an object attaches
// the same handle, so callers should not store it.
CMenu* CMenu::FromHandle(HMENU hMenu)
{
  if (hMenu == NULL)
    return nullptr;
  if (CMenu* menu = FromHandlePermanent(hMenu))
    return menu;
  auto& temps = thread_state().temporary_menus;
  auto it = temps.find(hMenu);
  if (it != temps.end())
    return it->second;
  auto* menu = new CMenu;
  menu->m_hMenu = hMenu;
  temps.emplace(hMenu, menu);
  return menu;
}

void CMenu::DeleteTempMap() { plat::afx::delete_temporary_menus(thread_state()); }

// Takes ownership of the handle. A NULL handle gives FALSE, which is how the create and load
// methods report failure.
BOOL CMenu::Attach(HMENU hMenu)
{
  ASSERT(m_hMenu == NULL);
  if (hMenu == NULL)
    return FALSE;
  auto& state = thread_state();
  auto it = state.temporary_menus.find(hMenu);
  if (it != state.temporary_menus.end()) {
    // An existing wrapper goes away, so that the handle is in one map at a time.
    it->second->m_hMenu = NULL;
    delete it->second;
    state.temporary_menus.erase(it);
  }
  state.permanent_menus[hMenu] = this;
  m_hMenu = hMenu;
  return TRUE;
}

HMENU CMenu::Detach()
{
  HMENU hMenu = m_hMenu;
  // Uses the state only if it still exists, so Detach also works while the thread is shutting
  // down.
  if (auto* state = plat::afx::thread_state_if_alive(); state && hMenu) {
    auto it = state->permanent_menus.find(hMenu);
    if (it != state->permanent_menus.end() && it->second == this)
      state->permanent_menus.erase(it);
  }
  m_hMenu = NULL;
  return hMenu;
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
BOOL CMenu::LoadMenu(LPCTSTR lpszResourceName) { return Attach(::LoadMenuA(AfxGetResourceHandle(), lpszResourceName)); }
BOOL CMenu::LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCE(nIDResource)); }
BOOL CMenu::LoadMenuIndirect(const void* lpMenuTemplate) { return Attach(::LoadMenuIndirectA(lpMenuTemplate)); }

BOOL CMenu::DestroyMenu()
{
  if (m_hMenu == NULL)
    return FALSE;
  return ::DestroyMenu(Detach());
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
  return ::AppendMenuA(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
  return ::InsertMenuA(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
  return ::ModifyMenuA(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags) { return ::DeleteMenu(m_hMenu, nPosition, nFlags); }
BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags) { return ::RemoveMenu(m_hMenu, nPosition, nFlags); }
// Returns the item's previous state. The system's -1 for a missing item arrives here as
// 0xFFFFFFFF.
UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
{
  return (UINT)::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable);
}
UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck)
{
  return (UINT)::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck);
}
BOOL CMenu::CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags)
{
  return ::CheckMenuRadioItem(m_hMenu, nIDFirst, nIDLast, nIDItem, nFlags);
}
UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }
int CMenu::GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const
{
  return ::GetMenuStringA(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
}
int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
  // The first call, without a buffer, only measures. A length of 4 then gets a buffer of 5 to hold
  // the terminator.
  int length = ::GetMenuStringA(m_hMenu, nIDItem, NULL, 0, nFlags);
  if (length <= 0) {
    rString.Empty();
    return 0;
  }
  ::GetMenuStringA(m_hMenu, nIDItem, rString.GetBuffer(length + 1), length + 1, nFlags);
  rString.ReleaseBuffer();
  return rString.GetLength();
}
int CMenu::GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
UINT CMenu::GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
// The submenu still belongs to its parent menu, so the result is normally a temporary wrapper, or
// nullptr if the item opens no submenu.
CMenu* CMenu::GetSubMenu(int nPos) const { return FromHandle(::GetSubMenu(m_hMenu, nPos)); }

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect)
{
  auto& state = thread_state();
  // The call blocks until the menu closes. Saving the outer menu lets a popup opened from within
  // another one restore it afterwards.
  HMENU outer = state.tracking_menu;
  state.tracking_menu = m_hMenu;
  BOOL result = ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->GetSafeHwnd() : NULL, lpRect);
  state.tracking_menu = outer;
  return result;
}

void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}
void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}
