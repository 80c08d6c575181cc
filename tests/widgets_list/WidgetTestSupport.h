// Helpers of the list and link tests: a host window, a pump that runs the class library's
// pre-translation as the application's loop does, and pixel lookups.
#pragma once

#include "afx/afxwin.h"
#include "plat/display_test.h"

namespace testutil {

// Pumps the thread's queue until it is empty, offering each message to PreTranslateMessage of
// its window and their parents first.
void pump();

// The colour at (x, y) of a window's client area, as the display shows it.
COLORREF client_pixel(HWND window, int x, int y);

// Screen coordinates of a point in a window's client area.
POINT screen_point(HWND window, int x, int y);

// Whether any pixel of the client rectangle has the colour.
bool client_has_colour(HWND window, const RECT& area, COLORREF colour);

// The pixel of the area farthest from the background colour: where text is drawn, its most
// covered pixel, close to the text colour even with smoothed glyphs. The background itself when
// nothing else is there.
COLORREF ink_colour(HWND window, const RECT& area, COLORREF background);
// Whether two colours differ by at most 48 in each channel (smoothing and rounding).
bool colour_near(COLORREF a, COLORREF b);

}  // namespace testutil
