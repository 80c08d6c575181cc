// The skin library stand-in. The client links it directly; the first six calls stand where the
// platform's library is called by ordinal (load 3, unload 2, switch 5, skin a window 12, before
// hiding 39, colour 9), the other four by their own names.
//
// A skin is a folder with a skin.ini: [BitmapResource] NAME = path of a bitmap relative to the
// folder (backslashes), [SkinColors] N = "r g b". Windows are not painted by the skin: the client
// paints its own panes, and what it asks of the skin (named bitmaps, regions, colours) is served.
// All calls may come from any thread.
#pragma once

#include "win/base.h"

// Loads the skin of the skin.ini at the path; non-zero on success. A loaded skin is replaced.
int WINAPI SkinLoad(LPCSTR pszSkinIni, int nFlags);
// Releases the current skin and every bitmap it handed out.
int WINAPI SkinUnload();
// Changes to another skin: as SkinLoad, keeping the skinned windows.
int WINAPI SkinSwitch(LPCSTR pszSkinIni, int nFlags);
// Marks a window as skinned; non-zero when the window handle is not null.
int WINAPI SkinWindow(HWND hWnd, int nFlags);
// Told before a skinned window is hidden.
int WINAPI SkinBeforeHide(HWND hWnd);
// A colour of the current skin by index (index 2 is the separator line of dialogs).
COLORREF WINAPI SkinColor(int nIndex);

// The current skin's bitmap of that name, or NULL. The skin owns it until it is unloaded or
// switched; callers draw with it and never free it.
HBITMAP WINAPI skinppGetBitmapRes(LPCSTR pszName);
BOOL WINAPI skinppSetDialogEraseBkgnd(HWND hWnd, BOOL bErase);
BOOL WINAPI skinppSetBackgroundDC(HWND hWnd, HDC hdc);
// A region of every pixel of the bitmap whose colour is not the key; the caller owns it.
HRGN WINAPI skinppCreateRgnFromFile(HBITMAP hBitmap, COLORREF crKey);

namespace plat {
// For tests: what the skin was told.
bool skin_window_is_skinned(HWND hWnd);
bool skin_dialog_erases(HWND hWnd);
HDC skin_background_dc(HWND hWnd);
// How often the window was told of its hiding while it was still visible.
int skin_hide_notices(HWND hWnd);
}  // namespace plat
