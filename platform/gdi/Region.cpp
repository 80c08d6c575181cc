/*
 * Builds regions of pixels from rectangles, polygons and rounded boxes, and combines, moves and
 * queries them. Apart from the single rectangle, a shape is cut into horizontal strips from top to
 * bottom, and the x-spans of a strip go to a Builder, whose finish() turns the collected
 * rectangles into a Region with its bounds. combine() works the same way with two finished regions
 * as input. The point and rectangle queries depend on the order the Builder leaves behind: they
 * find their first rectangle by binary search and stop at the first one that starts too low.
 */
#include "Region.h"

#include <algorithm>
#include <cmath>

namespace plat::gdi {

using Spans = std::vector<std::pair<int, int>>;

// Bands must arrive from top to bottom, because rectangles are appended and just the latest band
// is considered for joining. Spans that touch each other are not joined here, so the caller merges
// them first.
void Region::Builder::add_band(int top, int bottom, const Spans& spans)
{
  if (bottom <= top)
    return;
  // Empty spans are not stored, so they must not count in the comparison below. A band with
  // nothing to store leaves a gap, and later bands cannot join across it.
  size_t count = 0;
  for (auto& s : spans)
    if (s.second > s.first)
      ++count;
  if (count == 0)
    return;
  // Coalesce with the band above when it touches this one and holds the same spans.
  if (!m_rects.empty() && m_rects.back().bottom == top) {
    // The last band runs from m_last_band_begin to the end of the list. Equal counts keep the
    // index i below within that band.
    size_t prev_count = m_rects.size() - m_last_band_begin;
    if (prev_count == count) {
      bool same = true;
      size_t i = m_last_band_begin;
      for (auto& s : spans) {
        if (s.second <= s.first)
          continue;
        if (m_rects[i].left != s.first || m_rects[i].right != s.second) {
          same = false;
          break;
        }
        ++i;
      }
      if (same) {
        // Joining moves the bottom down: span {2, 5} in row 0 and again in row 1 becomes one
        // rectangle from 0 to 2. m_last_band_begin stays put, so a third equal band can join too.
        for (size_t j = m_last_band_begin; j < m_rects.size(); ++j)
          m_rects[j].bottom = bottom;
        return;
      }
    }
  }
  m_last_band_begin = m_rects.size();
  for (auto& s : spans)
    if (s.second > s.first)
      m_rects.push_back(RECT{s.first, top, s.second, bottom});
}

Region Region::Builder::finish()
{
  Region r;
  r.m_rects = std::move(m_rects);
  r.update_bounds();
  // A moved-from vector has an unspecified value, so it is cleared, and the band index returns to
  // zero with it. The builder can then start another region.
  m_rects.clear();
  m_last_band_begin = 0;
  return r;
}

void Region::update_bounds()
{
  if (m_rects.empty()) {
    m_bounds = RECT{0, 0, 0, 0};
    return;
  }
  // Bands are in order, so the first rectangle has the top and the last one the bottom. Left and
  // right may come from any band and need the full pass.
  RECT b = m_rects.front();
  b.bottom = m_rects.back().bottom;
  for (auto& r : m_rects) {
    b.left = std::min(b.left, r.left);
    b.right = std::max(b.right, r.right);
  }
  m_bounds = b;
}

Region Region::from_rect(const RECT& rect)
{
  Region r;
  RECT n = rect_normalized(rect.left, rect.top, rect.right, rect.bottom);
  if (!rect_empty(n))
    r.m_rects.push_back(n);
  r.update_bounds();
  return r;
}

// The union of any rectangles: one sweep over the rows where a rectangle starts or ends.
Region Region::from_rects(const RECT* rects, size_t count)
{
  std::vector<RECT> in;
  in.reserve(count);
  std::vector<int> ys;
  for (size_t i = 0; i < count; ++i) {
    RECT n = rect_normalized(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
    if (rect_empty(n))
      continue;
    in.push_back(n);
    ys.push_back(n.top);
    ys.push_back(n.bottom);
  }
  // This sort must come before the sweep takes pointers into the vector, since sorting moves
  // values between elements.
  std::sort(in.begin(), in.end(), [](const RECT& a, const RECT& b) { return a.top < b.top; });
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  Builder builder;
  std::vector<const RECT*> active;
  size_t next = 0;
  Spans spans;
  // No rectangle starts or ends between two neighbouring rows of ys, so one set of spans serves
  // the whole strip. {0, 0, 10, 10} and {5, 5, 15, 15} give rows 0, 5, 10, 15 and the spans 0-10,
  // 0-15 and 5-15.
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    int y = ys[k];
    while (next < in.size() && in[next].top <= y)
      active.push_back(&in[next++]);
    active.erase(std::remove_if(active.begin(), active.end(), [y](const RECT* r) { return r->bottom <= y; }),
                 active.end());
    spans.clear();
    for (auto* r : active)
      spans.emplace_back(r->left, r->right);
    std::sort(spans.begin(), spans.end());
    Spans merged;
    for (auto& s : spans) {
      // Touching spans join as well: {0, 5} and {5, 9} become {0, 9}. The max keeps a span lying
      // inside the earlier one from shortening it.
      if (!merged.empty() && s.first <= merged.back().second)
        merged.back().second = std::max(merged.back().second, s.second);
      else
        merged.push_back(s);
    }
    builder.add_band(y, ys[k + 1], merged);
  }
  return builder.finish();
}

namespace {

// Walks the bands of one region downwards. The index never moves back, so the rows asked for must
// not decrease.
struct BandCursor {
  const std::vector<RECT>& rects;
  size_t i = 0;
  // Spans of the band covering row y (empty when none).
  void spans_at(int y, Spans& out)
  {
    out.clear();
    while (i < rects.size() && rects[i].bottom <= y)
      ++i;
    // The scan uses its own index because the same band may cover the next row asked for as well.
    size_t j = i;
    if (j < rects.size() && rects[j].top <= y) {
      int top = rects[j].top;
      while (j < rects.size() && rects[j].top == top) {
        out.emplace_back(rects[j].left, rects[j].right);
        ++j;
      }
    }
  }
};

// Sweeps over the ends of both span lists, tracking whether x is inside a and inside b. For Xor of
// {0, 10} and {5, 15} the result turns on at 0, off at 5, on at 10 and off at 15, which gives {0,
// 5} and {10, 15}.
void combine_spans(const Spans& a, const Spans& b, Region::Op op, Spans& out)
{
  out.clear();
  std::vector<std::pair<int, int>> edges;  // (x, which: 0 = a toggles, 1 = b toggles)
  edges.reserve((a.size() + b.size()) * 2);
  for (auto& s : a) {
    edges.emplace_back(s.first, 0);
    edges.emplace_back(s.second, 0);
  }
  for (auto& s : b) {
    edges.emplace_back(s.first, 1);
    edges.emplace_back(s.second, 1);
  }
  std::sort(edges.begin(), edges.end());
  bool in_a = false, in_b = false, inside = false;
  int start = 0;
  for (size_t k = 0; k < edges.size();) {
    int x = edges[k].first;
    // All edges at one x are taken before the result is judged; otherwise a span ending where
    // another begins would split the output there.
    while (k < edges.size() && edges[k].first == x) {
      if (edges[k].second == 0)
        in_a = !in_a;
      else
        in_b = !in_b;
      ++k;
    }
    bool now = false;
    switch (op) {
    case Region::Op::And:
      now = in_a && in_b;
      break;
    case Region::Op::Or:
      now = in_a || in_b;
      break;
    case Region::Op::Xor:
      now = in_a != in_b;
      break;
    case Region::Op::Diff:
      now = in_a && !in_b;
      break;
    }
    if (now && !inside)
      start = x;
    if (!now && inside && x > start) {
      if (!out.empty() && out.back().second == start)
        out.back().second = x;
      else
        out.emplace_back(start, x);
    }
    inside = now;
  }
}

}  // namespace

// Both inputs are constant between neighbouring rows of ys, so sampling the upper row is enough.
// The result grows in a separate builder, so it may be assigned to a or b afterwards.
Region Region::combine(const Region& a, const Region& b, Op op)
{
  std::vector<int> ys;
  ys.reserve((a.m_rects.size() + b.m_rects.size()) * 2);
  for (auto& r : a.m_rects) {
    ys.push_back(r.top);
    ys.push_back(r.bottom);
  }
  for (auto& r : b.m_rects) {
    ys.push_back(r.top);
    ys.push_back(r.bottom);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  Builder builder;
  BandCursor ca{a.m_rects}, cb{b.m_rects};
  Spans sa, sb, out;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    ca.spans_at(ys[k], sa);
    cb.spans_at(ys[k], sb);
    combine_spans(sa, sb, op, out);
    builder.add_band(ys[k], ys[k + 1], out);
  }
  return builder.finish();
}

size_t Region::first_rect_reaching(int y) const
{
  // Bottoms never decrease along the list, which is what the binary search needs. If no rectangle
  // ends below y, the result is the size of the list.
  auto it =
      std::upper_bound(m_rects.begin(), m_rects.end(), y, [](int value, const RECT& r) { return value < r.bottom; });
  return size_t(it - m_rects.begin());
}

bool Region::contains(int x, int y) const
{
  for (size_t i = first_rect_reaching(y); i < m_rects.size() && m_rects[i].top <= y; ++i)
    if (x >= m_rects[i].left && x < m_rects[i].right)
      return true;
  return false;
}

bool Region::intersects(const RECT& rect) const
{
  RECT n = rect_normalized(rect.left, rect.top, rect.right, rect.bottom);
  if (rect_empty(n))
    return false;
  // Unlike contains(), this may pass through several bands, down to the last one starting above
  // the bottom of the rectangle.
  for (size_t i = first_rect_reaching(n.top); i < m_rects.size() && m_rects[i].top < n.bottom; ++i)
    if (m_rects[i].left < n.right && m_rects[i].right > n.left)
      return true;
  return false;
}

void Region::offset(int dx, int dy)
{
  // Moving all rectangles alike keeps their order and gaps, so the bands need no rebuilding.
  for (auto& r : m_rects) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  }
  update_bounds();
}

void Region::intersect_rect(const RECT& rect)
{
  RECT b = m_bounds;
  // A rectangle that covers the bounds cannot cut anything off, which saves the sweep.
  if (rect.left <= b.left && rect.top <= b.top && rect.right >= b.right && rect.bottom >= b.bottom)
    return;
  *this = combine(*this, from_rect(rect), Op::And);
}

bool Region::operator==(const Region& other) const
{
  if (m_rects.size() != other.m_rects.size())
    return false;
  for (size_t i = 0; i < m_rects.size(); ++i) {
    const RECT &p = m_rects[i], &q = other.m_rects[i];
    if (p.left != q.left || p.top != q.top || p.right != q.right || p.bottom != q.bottom)
      return false;
  }
  return true;
}

// Pixels belong to a polygon when their centres lie inside it (left and top edges in, right and
// bottom edges out), with the crossing count (ALTERNATE) or the winding number (WINDING).
Region Region::polygon(const POINT* points, const INT* counts, int polygons, int fill_mode)
{
  struct Edge {
    double x0, y0, x1, y1;
    int dir;
  };
  std::vector<Edge> edges;
  int ymin = INT32_MAX, ymax = INT32_MIN;
  const POINT* p = points;
  for (int k = 0; k < polygons; ++k) {
    int n = counts[k];
    for (int i = 0; i < n; ++i) {
      const POINT& a = p[i];
      const POINT& b = p[(i + 1) % n];
      ymin = std::min<int>(ymin, a.y);
      ymax = std::max<int>(ymax, a.y);
      // A horizontal edge never crosses a row of pixel centres, and its zero height would be the
      // divisor below. Its points still count for the range of rows.
      if (a.y == b.y)
        continue;
      edges.push_back(Edge{double(a.x), double(a.y), double(b.x), double(b.y), b.y > a.y ? 1 : -1});
    }
    p += n;
  }
  Builder builder;
  if (edges.empty())
    return builder.finish();
  std::vector<std::pair<double, int>> xs;
  Spans spans;
  for (int y = ymin; y < ymax; ++y) {
    double yc = y + 0.5;
    xs.clear();
    for (auto& e : edges) {
      double lo = std::min(e.y0, e.y1), hi = std::max(e.y0, e.y1);
      if (yc < lo || yc >= hi)
        continue;
      double x = e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0);
      xs.emplace_back(x, e.dir);
    }
    std::sort(xs.begin(), xs.end());
    spans.clear();
    int winding = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      winding += xs[i].second;
      // ALTERNATE fills from an even crossing to the next one; WINDING fills while the edge
      // directions so far do not cancel out.
      bool inside = fill_mode == WINDING ? winding != 0 : (i % 2) == 0;
      if (!inside)
        continue;
      // Pixel x has its centre at x + 0.5. Crossings at 2.5 and 6.5 give the span {2, 6}: the
      // centre of pixel 2 lies on the left edge and is in, that of pixel 6 lies on the right edge
      // and is out.
      int l = int(std::ceil(xs[i].first - 0.5)), r = int(std::ceil(xs[i + 1].first - 0.5));
      if (r <= l)
        continue;
      // With WINDING, neighbouring filled intervals share a crossing and would otherwise reach the
      // builder as touching spans.
      if (!spans.empty() && spans.back().second >= l)
        spans.back().second = std::max(spans.back().second, r);
      else
        spans.emplace_back(l, r);
    }
    builder.add_band(y, y + 1, spans);
  }
  return builder.finish();
}

namespace {

// Half-width of an ellipse of radii (rx, ry) at vertical distance dy from its centre.
double ellipse_half_width(double rx, double ry, double dy)
{
  double t = 1.0 - (dy * dy) / (ry * ry);
  return t <= 0 ? 0 : rx * std::sqrt(t);
}

}  // namespace

// Corners as large as the box leave no straight sides. A reversed box gives negative sizes here,
// and round_rect takes their absolute value.
Region Region::ellipse(const RECT& box) { return round_rect(box, box.right - box.left, box.bottom - box.top); }

Region Region::round_rect(const RECT& box_in, int corner_width, int corner_height)
{
  RECT box = rect_normalized(box_in.left, box_in.top, box_in.right, box_in.bottom);
  Builder builder;
  if (rect_empty(box))
    return builder.finish();
  int w = box.right - box.left, h = box.bottom - box.top;
  // The corner sizes are diameters, limited to the box so that opposite corners cannot overlap.
  double rx = std::min(std::abs(corner_width), w) / 2.0, ry = std::min(std::abs(corner_height), h) / 2.0;
  Spans spans(1);
  for (int y = box.top; y < box.bottom; ++y) {
    double yc = y + 0.5;
    double inset = 0;
    if (rx > 0 && ry > 0) {
      double top_c = box.top + ry, bottom_c = box.bottom - ry;
      // Between the corner centres dy is 0, the half-width is the full rx and the inset vanishes.
      // For an ellipse in a 4 by 4 box, row 0 has dy 1.5 and an inset of about 0.68, giving the
      // span {1, 3}; row 1 has dy 0.5 and gives {0, 4}.
      double dy = yc < top_c ? top_c - yc : yc > bottom_c ? yc - bottom_c : 0;
      inset = rx - ellipse_half_width(rx, ry, dy);
    }
    int l = int(std::ceil(box.left + inset - 0.5)), r = int(std::ceil(box.right - inset - 0.5));
    spans[0] = {l, r};
    builder.add_band(y, y + 1, spans);
  }
  return builder.finish();
}

}  // namespace plat::gdi
