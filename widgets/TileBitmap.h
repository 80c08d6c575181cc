// Tiling a rectangle with a bitmap on a grid anchored at the drawing context's origin, so that
// neighbouring rectangles tiled one after the other join without a seam.
#pragma once

#include "afx/CDC.h"

// Nothing is drawn for a bitmap without pixels; answers whether anything was.
BOOL TileBitmapAligned(CDC* pDC, HBITMAP hBitmap, const CRect& rect);
