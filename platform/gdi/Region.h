// A region as Windows keeps it: y-bands of x-spans. The rectangles are sorted by top, then by
// left; rectangles of one band share top and bottom, their spans never touch or overlap, and two
// touching bands never hold the same spans (they are coalesced). This canonical form makes
// equality a comparison of the lists and lets every operation sweep both inputs once.
#pragma once

#include <vector>

#include "win/gdi.h"

namespace plat::gdi {

class Region {
public:
  Region() = default;
  static Region from_rect(const RECT& rect);
  static Region from_rects(const RECT* rects, size_t count);
  static Region polygon(const POINT* points, const INT* counts, int polygons, int fill_mode);
  static Region ellipse(const RECT& box);
  static Region round_rect(const RECT& box, int corner_width, int corner_height);

  enum class Op { And, Or, Xor, Diff };
  static Region combine(const Region& a, const Region& b, Op op);

  const std::vector<RECT>& rects() const { return m_rects; }
  bool is_empty() const { return m_rects.empty(); }
  RECT bounds() const { return m_bounds; }
  int type() const { return m_rects.empty() ? NULLREGION : m_rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION; }
  bool contains(int x, int y) const;
  bool intersects(const RECT& rect) const;
  void offset(int dx, int dy);
  void intersect_rect(const RECT& rect);
  bool operator==(const Region& other) const;

  // Index of the first rectangle whose band may reach row y (bands ending at or above y skipped).
  size_t first_rect_reaching(int y) const;

  // Collects bands from the top down and keeps the canonical form.
  class Builder {
  public:
    // Spans are [left, right) pairs, sorted and disjoint; empty spans are dropped.
    void add_band(int top, int bottom, const std::vector<std::pair<int, int>>& spans);
    Region finish();

  private:
    std::vector<RECT> m_rects;
    size_t m_last_band_begin = 0;
  };

private:
  void update_bounds();
  std::vector<RECT> m_rects;
  RECT m_bounds{0, 0, 0, 0};
};

// Rectangle helpers on half-open rectangles.
inline bool rect_empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline RECT rect_intersect(const RECT& a, const RECT& b)
{
  RECT r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top, a.right < b.right ? a.right : b.right,
         a.bottom < b.bottom ? a.bottom : b.bottom};
  if (rect_empty(r))
    r = RECT{0, 0, 0, 0};
  return r;
}
inline RECT rect_normalized(int l, int t, int r, int b)
{
  RECT out{l < r ? l : r, t < b ? t : b, l < r ? r : l, t < b ? b : t};
  return out;
}

}  // namespace plat::gdi
