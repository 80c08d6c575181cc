// Per-thread state of the class library: the handle maps, the object waiting for its window
// during creation, the message being handled, and the thread object.
#pragma once

#include <unordered_map>

#include "afx/afxwin.h"

namespace plat::afx {

struct ThreadState {
  std::unordered_map<HWND, CWnd*> permanent_windows;
  std::unordered_map<HWND, CWnd*> temporary_windows;
  std::unordered_map<HDC, CDC*> permanent_dcs;
  std::unordered_map<HDC, CDC*> temporary_dcs;
  std::unordered_map<HGDIOBJ, CGdiObject*> permanent_gdi;
  std::unordered_map<HGDIOBJ, CGdiObject*> temporary_gdi;
  std::unordered_map<HMENU, CMenu*> permanent_menus;
  std::unordered_map<HMENU, CMenu*> temporary_menus;
  HMENU tracking_menu = NULL;  // the popup CMenu::TrackPopupMenu runs
  CWnd* window_being_created = nullptr;
  MSG current{};
  CWinThread* thread = nullptr;
  bool thread_set = false;
  ~ThreadState();
};

ThreadState& thread_state();
// NULL once the calling thread's state is gone (objects destroyed during static destruction).
ThreadState* thread_state_if_alive();
void delete_temporary_gdi(ThreadState& state);
void delete_temporary_menus(ThreadState& state);
BOOL register_library_class(LPCSTR name, UINT style);

}  // namespace plat::afx
