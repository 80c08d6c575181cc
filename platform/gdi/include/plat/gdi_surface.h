// What the window side (GetDC, BeginPaint, the displays) and tests need of GDI beyond the Windows
// calls: DCs that draw into a BGRA surface with a device origin and a visible region, direct
// access to a bitmap's pixels, and the screen-size setting.
//
// Surfaces are 32-bit bitmaps (a DDB from create_surface_bitmap or CreateCompatibleBitmap, or a
// 32-bit DIB section). GDI writes every channel it draws: colours from COLORREF land with
// alpha 0, blits copy the source's alpha, so a display must treat the fourth byte as unused.
// Drawing into a surface is not locked; the owner thread paints, and whoever presents the
// pixels on another thread must synchronise with it.
#pragma once

#include "win/gdi.h"

namespace plat {

// A view of a bitmap's pixels. `bits` points to the top row; `pitch` is the signed distance in
// bytes from one row to the next one below (negative for bottom-up DIB sections).
struct BitmapPixels {
  BYTE* bits = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
  int bits_per_pixel = 0;
};

// Fills `out` with the pixels of `bitmap`; FALSE for a handle that is not a bitmap. The view
// stays valid while the bitmap lives (a bitmap selected into a DC outlives its DeleteObject
// until the DC lets it go).
BOOL bitmap_pixels(HBITMAP bitmap, BitmapPixels* out);

// The GDI objects of the process that hold a handle (DCs, bitmaps, pens, brushes, fonts,
// regions, palettes, the stock objects made so far): what GetGuiResources reports for GDI.
size_t gdi_object_count();

// A 32-bit top-down surface bitmap of `width` x `height`, zero-filled (black, alpha 0).
HBITMAP create_surface_bitmap(int width, int height);

// A 32-bit bitmap over memory that the caller owns and keeps alive until DeleteObject (and
// until no DC holds it): `bits` is the top row, `pitch` the signed row distance in bytes.
HBITMAP create_bitmap_on_pixels(BYTE* bits, int width, int height, int pitch);

// A DC that draws into `surface` (a 32-bit bitmap; NULL makes an information DC that draws
// nothing but answers GetDeviceCaps and makes screen-compatible bitmaps). Device point (0, 0)
// is the surface's pixel `origin`; `visible` (device coordinates, copied; NULL = the whole
// surface) bounds every drawing operation beneath the DC's own clip region, as a window's
// visible region does. Release it with DeleteDC. The DC keeps the surface alive.
HDC create_surface_dc(HBITMAP surface, POINT origin, HRGN visible);

// Moves a surface DC to a new origin and visible region (window moved, children changed).
BOOL set_surface_dc_visible(HDC dc, POINT origin, HRGN visible);

// Tags a DC with the window it paints (for WindowFromDC and ReleaseDC in the window layer).
BOOL set_dc_window(HDC dc, HWND window);
HWND dc_window(HDC dc);

// System colours for FillRect's (HBRUSH)(COLOR_xxx + 1) form and for DrawEdge. GDI starts with
// the classic Windows colours; the window layer hands in its GetSysColor.
void set_system_colour_source(COLORREF (*colour)(int index));
COLORREF system_colour(int index);

// The screen size every module uses: the environment variable VRAK_SCREEN as "<w>x<h>"
// (e.g. "1366x768"), else 1366 x 768. Read once.
SIZE screen_size();

}  // namespace plat
