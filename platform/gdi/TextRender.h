// Text runs: measuring and drawing a line of characters with the DC's font, colours, background
// mode and alignment, turned by the font's escapement (quarter turns: 900 runs upward, 1800
// leftward, 2700 downward; the reference point turns with the text).
#pragma once

#include <vector>

#include "DeviceContext.h"
#include "Font.h"
#include "GbkText.h"

namespace plat::gdi {

// Advances of each character (glyph advance + the DC's character extra).
int measure_run(Dc& dc, const TextChar* chars, int n, std::vector<int>* advances);

// Draws the run with its reference point at logical (x, y) aligned by `align` (TA_ flags).
// `dx` overrides the advances; ETO_OPAQUE fills `rect` with the background colour first and
// ETO_CLIPPED clips to it. `underline_mask` (optional, n entries) underlines single characters.
void draw_run(Dc& dc, int x, int y, const TextChar* chars, int n, const INT* dx, UINT options, const RECT* rect,
              UINT align, const std::vector<bool>* underline_mask = nullptr);

// The quarter turn of a font's escapement: 0..3.
int quarter_turns(const LOGFONTA& lf);

}  // namespace plat::gdi
