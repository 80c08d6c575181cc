/*
 * Intersects the target bitmap's bounds with the visible and clip regions, cached in surface
 * pixels for drawing or fresh in device coordinates.
 */
#include "DeviceContext.h"

namespace plat::gdi {

const Region& Dc::clip()
{
  if (m_clip_valid)
    return m_clip;
  // Set before the target check, so a missing target caches an empty region until clip_changed().
  m_clip_valid = true;
  Bitmap* t = target();
  if (!t) {
    m_clip = Region();
    return m_clip;
  }
  m_clip = Region::from_rect(RECT{0, 0, t->width, t->height});
  if (visible) {
    Region v = *visible;
    v.offset(origin.x, origin.y);
    m_clip = Region::combine(m_clip, v, Region::Op::And);
  }
  if (state.clip) {
    Region c = *state.clip;
    c.offset(origin.x, origin.y);
    m_clip = Region::combine(m_clip, c, Region::Op::And);
  }
  return m_clip;
}

Region Dc::device_bounds() const
{
  Bitmap* t = target();
  if (!t)
    return Region();
  // Origin (10, 20) on a 100x50 surface gives (-10, -20, 90, 30).
  Region r = Region::from_rect(RECT{-origin.x, -origin.y, t->width - origin.x, t->height - origin.y});
  if (visible)
    r = Region::combine(r, *visible, Region::Op::And);
  return r;
}

}  // namespace plat::gdi
