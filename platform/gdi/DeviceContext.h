// A device context: the drawing state (selected objects, colours, modes, origins, clip region)
// and the surface it draws on. A memory DC draws into its selected bitmap; a surface DC (made
// by the window layer) into a window's back buffer at a device origin, bounded by a visible
// region; an information DC draws nothing.
//
// Coordinates: logical -> device by (- window origin + viewport origin); device -> surface by
// the DC origin. Clip regions are kept in device coordinates, as SelectClipRgn takes them. The
// clip in surface coordinates (visible ∩ clip ∩ surface) is recomputed when one of them changes.
#pragma once

#include <optional>
#include <vector>

#include "GdiObject.h"

namespace plat::gdi {

struct DcState {
  std::shared_ptr<Pen> pen;
  std::shared_ptr<Brush> brush;
  std::shared_ptr<Font> font;
  std::shared_ptr<Bitmap> bitmap;  // memory DCs
  std::shared_ptr<Palette> palette;
  COLORREF text_color = RGB(0, 0, 0);
  COLORREF bk_color = RGB(255, 255, 255);
  COLORREF dc_brush_color = RGB(255, 255, 255);
  COLORREF dc_pen_color = RGB(0, 0, 0);
  int bk_mode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int stretch_mode = BLACKONWHITE;
  int poly_fill_mode = ALTERNATE;
  UINT text_align = TA_LEFT | TA_TOP;
  int char_extra = 0;
  POINT viewport_org{0, 0};
  POINT window_org{0, 0};
  POINT brush_org{0, 0};
  POINT current{0, 0};
  std::optional<Region> clip;  // device coordinates; none = no clip region
};

struct Dc : Object {
  enum class Type { Memory, Surface, Info };
  Dc() : Object(Kind::Dc) {}

  Type type = Type::Memory;
  DcState state;
  std::vector<DcState> saved;
  std::shared_ptr<Bitmap> surface_bitmap;  // surface DCs
  POINT origin{0, 0};                      // surface DCs: device (0, 0) in surface pixels
  std::optional<Region> visible;           // surface DCs: device coordinates
  HWND window = nullptr;

  // The bitmap drawn on, or null (information DC).
  Bitmap* target() const { return type == Type::Memory ? state.bitmap.get() : surface_bitmap.get(); }
  bool is_mono() const
  {
    Bitmap* t = target();
    return t && t->is_mono();
  }

  int to_dev_x(int x) const { return x - state.window_org.x + state.viewport_org.x; }
  int to_dev_y(int y) const { return y - state.window_org.y + state.viewport_org.y; }
  // Logical -> surface pixels.
  int sx(int x) const { return to_dev_x(x) + origin.x; }
  int sy(int y) const { return to_dev_y(y) + origin.y; }
  POINT to_surface(POINT p) const { return POINT{sx(p.x), sy(p.y)}; }

  // The clip in surface pixels.
  const Region& clip();
  void clip_changed() { m_clip_valid = false; }
  // The region that bounds drawing in device coordinates (visible region, else the surface).
  Region device_bounds() const;

private:
  Region m_clip;
  bool m_clip_valid = false;
};

// Colour conversions for a target bitmap.
inline uint32_t colorref_to_pixel(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline COLORREF pixel_to_colorref(uint32_t p) { return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16); }
// Monochrome pixels travel as 0 or all ones so that raster operations work bitwise.
inline uint32_t mono_word(bool white) { return white ? 0xFFFFFFFFu : 0u; }
inline bool colour_is_light(COLORREF c)
{
  return (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) >= 127500;
}
// A COLORREF as a pixel of the DC's target (a palette index or PALETTERGB resolves to RGB).
uint32_t color_for_target(const Dc& dc, COLORREF c);

}  // namespace plat::gdi
