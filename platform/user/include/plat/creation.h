// A per-thread hook that sees a window between the moment its handle exists and its first
// message. The class library uses it to attach its object to windows of any class (a control
// class too) so that WM_NCCREATE and WM_CREATE already go through the object's message map.
//
// The hook is taken by the next window this thread creates: CreateWindowEx clears it once the
// window record stands, then calls it with the new handle before WM_NCCREATE is sent. Windows
// the hook itself creates, and later ones, do not see it. A call that fails before the record
// exists (unknown class, bad parent) leaves the hook in place, so a caller restores the one it
// replaced after CreateWindowEx returns, whatever the outcome.
#pragma once

#include "win/base.h"

namespace plat {

struct WindowCreationHook {
  void (*callback)(HWND hwnd, void* context) = nullptr;
  void* context = nullptr;
};

// Sets this thread's hook (an empty one removes it); returns the hook it replaces.
WindowCreationHook set_window_creation_hook(WindowCreationHook hook);

}  // namespace plat
