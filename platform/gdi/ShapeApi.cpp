// Pens, brushes, lines and filled shapes. Shapes are built as regions of pixels (surface
// coordinates) and painted through the clip, so overlapping pen stamps never paint twice and
// the binary raster operation applies once per pixel.
#include <algorithm>
#include <cmath>
#include <map>

#include "Raster.h"
#include "plat/gdi_surface.h"

using namespace plat::gdi;

namespace {

// While this is null, system_colour() answers from the table below.
COLORREF (*g_sys_colour)(int) = nullptr;

// Classic Windows colours by COLOR_ index, until the window layer hands in its own.
COLORREF classic_colour(int index)
{
  static const COLORREF table[] = {RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128),
                                   RGB(212, 208, 200), RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),
                                   RGB(0, 0, 0),       RGB(255, 255, 255), RGB(212, 208, 200), RGB(212, 208, 200),
                                   RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255), RGB(212, 208, 200),
                                   RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
                                   RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),
                                   RGB(255, 255, 225), RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240),
                                   RGB(192, 192, 192), RGB(49, 106, 197),  RGB(236, 233, 216)};
  // The table covers indices 0 to 30; anything else gives black.
  return index >= 0 && index < int(sizeof table / sizeof table[0]) ? table[index] : 0;
}

constexpr int kColor3dFace = 15, kColor3dShadow = 16, kColor3dHilight = 20, kColor3dDkShadow = 21, kColor3dLight = 22;

// A brush handle, or the (HBRUSH)(COLOR_xxx + 1) form of a system colour.
std::shared_ptr<Brush> brush_or_system(HBRUSH h)
{
  uintptr_t v = reinterpret_cast<uintptr_t>(h);
  // The values 1 to 31 stand for the colour indices 0 to 30, so (HBRUSH)6 is index 5, white in the
  // classic table. The brush is made afresh for the call and gets no handle, so it follows a
  // changed colour source and disappears with its last user. Null goes on to find_brush.
  if (v >= 1 && v <= 31) {
    auto b = std::make_shared<Brush>();
    b->color = plat::system_colour(int(v - 1));
    return b;
  }
  return find_brush(h);
}

// Pixels collected row by row, then turned into a region.
class PixelSet {
public:
  void add(int x, int y) { m_rows[y].emplace_back(x, x + 1); }
  void add_span(int y, int l, int r)
  {
    // The test comes before the map access, because m_rows[y] creates the row. Without it an empty
    // span would make empty() report pixels where there are none.
    if (r > l)
      m_rows[y].emplace_back(l, r);
  }
  bool empty() const { return m_rows.empty(); }
  Region region()
  {
    // Pixels may have been added more than once, as neighbouring pen stamps overlap. The union in
    // from_rects reduces them to one, which keeps an XOR-like operation from undoing itself. The
    // set is not emptied by this.
    std::vector<RECT> rects;
    for (auto& [y, spans] : m_rows)
      for (auto& s : spans)
        rects.push_back(RECT{s.first, y, s.second, y + 1});
    return Region::from_rects(rects.data(), rects.size());
  }

private:
  std::map<int, std::vector<std::pair<int, int>>> m_rows;
};

// Dash lengths in pixels (on, off, on, off ...) of the cosmetic pen styles.
const std::vector<int>& dash_pattern(UINT style)
{
  static const std::vector<int> none, dash{18, 6}, dot{3, 3}, dashdot{9, 6, 3, 6}, dashdotdot{9, 3, 3, 3, 3, 3};
  switch (style & PS_STYLE_MASK) {
  case PS_DASH:
    return dash;
  case PS_DOT:
    return dot;
  case PS_DASHDOT:
    return dashdot;
  case PS_DASHDOTDOT:
    return dashdotdot;
  default:
    // Solid and the remaining styles get the empty list, which line_pixels reads as no dashing.
    return none;
  }
}

// A pen marked dc_pen takes the colour the DC has at the time of drawing, not one stored in the
// pen.
COLORREF pen_colour(const Dc& dc, const Pen& pen) { return pen.dc_pen ? dc.state.dc_pen_color : pen.color; }

// Adds a round dot of the given width around (x, y), one span per row. Width 5 has radius 2.5 and
// offsets -2 to 2; the half-widths of 1.5, 2.29 and 2.5 make rows of 3, 5, 5, 5 and 3 pixels.
void stamp(PixelSet& set, int x, int y, int width)
{
  if (width <= 1) {
    set.add(x, y);
    return;
  }
  double r = width / 2.0;
  // An even width has no middle pixel, so the extra one goes right and down: width 4 runs from -1
  // to 2. The clamps below hold the rounded spans to this range.
  int lo = -(width - 1) / 2, hi = width / 2;
  for (int dy = lo; dy <= hi; ++dy) {
    double half = std::sqrt(std::max(0.0, r * r - dy * dy));
    int dl = std::max(lo, int(std::floor(-half + 0.5))), dr = std::min(hi, int(std::ceil(half - 0.5)));
    set.add_span(y + dy, x + dl, x + dr + 1);
  }
}

// A line from a to b (surface pixels), the end pixel left out, as GDI draws it.
void line_pixels(PixelSet& on, PixelSet& off, POINT a, POINT b, const Pen& pen, int& dash_pos)
{
  const auto& dashes = dash_pattern(pen.style);
  int period = 0;
  for (int d : dashes)
    period += d;
  int width = pen.width < 1 ? 1 : pen.width;
  // Bresenham's algorithm with dy kept negative, so one error term serves all directions. From (0,
  // 0) to (4, 2) it visits (0, 0), (1, 1), (2, 1) and (3, 2). Equal end points draw nothing.
  int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1, err = dx + dy;
  int x = a.x, y = a.y;
  while (x != b.x || y != b.y) {
    bool lit = true;
    if (period) {
      // Finds the dash that holds this pixel; even entries are lit. With {3, 3} the period is 6,
      // so position 4 falls in the second entry, a gap, and position 7 wraps to 1 and is lit. The
      // position counts pixels along the longer axis, not true length.
      int p = dash_pos % period, acc = 0;
      for (size_t i = 0; i < dashes.size(); ++i) {
        acc += dashes[i];
        if (p < acc) {
          lit = (i % 2) == 0;
          break;
        }
      }
      // The counter belongs to the caller, so the pattern runs on across the corners of a
      // polyline.
      ++dash_pos;
    }
    stamp(lit ? on : off, x, y, width);
    // Both tests use the error from before the step, so x and y can move together for a diagonal
    // step.
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void paint_pen(Dc& dc, PixelSet& on, PixelSet& off)
{
  const Pen& pen = *dc.state.pen;
  if (!on.empty())
    paint_colour(dc, on.region(), pen_colour(dc, pen), dc.state.rop2);
  // The gaps of a dashed line are painted in the background colour in OPAQUE mode and left alone
  // otherwise.
  if (!off.empty() && dc.state.bk_mode == OPAQUE)
    paint_colour(dc, off.region(), dc.state.bk_color, dc.state.rop2);
}

bool pen_visible(const Dc& dc) { return (dc.state.pen->style & PS_STYLE_MASK) != PS_NULL; }

void draw_polyline(Dc& dc, const POINT* pts, int n, bool closed)
{
  if (!pen_visible(dc) || n < 2)
    return;
  // All segments are collected before anything is painted, so pixels shared by crossing or wide
  // segments are painted once per set. Each segment leaves out its end pixel and the next one
  // starts with it; in an open line the very last point stays undrawn.
  PixelSet on, off;
  int dash = 0;
  for (int i = 0; i + 1 < n; ++i)
    line_pixels(on, off, dc.to_surface(pts[i]), dc.to_surface(pts[i + 1]), *dc.state.pen, dash);
  if (closed)
    line_pixels(on, off, dc.to_surface(pts[n - 1]), dc.to_surface(pts[0]), *dc.state.pen, dash);
  paint_pen(dc, on, off);
}

// Fill and outline of a box shape: `make(box)` gives the region of a box in surface pixels.
template <typename Make>
void draw_box_shape(Dc& dc, int l, int t, int r, int b, Make make)
{
  // Mapping can swap the sides, and callers may pass them in either order, so the box is
  // normalised after conversion.
  RECT box = rect_normalized(dc.sx(l), dc.sy(t), dc.sx(r), dc.sy(b));
  const Brush& brush = *dc.state.brush;
  uint8_t rop = rop2_to_rop3(dc.state.rop2);
  if (!pen_visible(dc)) {
    // Without a pen the shape is one pixel smaller at the right and bottom.
    if (brush.style != BS_NULL)
      fill_area(dc, make(RECT{box.left, box.top, box.right - 1, box.bottom - 1}), brush, rop);
    return;
  }
  int w = std::max(1, dc.state.pen->width);
  bool inside = (dc.state.pen->style & PS_STYLE_MASK) == PS_INSIDEFRAME;
  // The pen is centred on the border pixels, except with PS_INSIDEFRAME, where it stays within the
  // box. A box from 10 to 20 with width 3 gives outer 9 to 21 and inner 12 to 18: the pen covers 9
  // to 11 around pixel 10 and 18 to 20 around pixel 19.
  RECT outer =
      inside ? box : RECT{box.left - (w - 1) / 2, box.top - (w - 1) / 2, box.right + w / 2, box.bottom + w / 2};
  RECT inner{outer.left + w, outer.top + w, outer.right - w, outer.bottom - w};
  // A pen too wide for the box leaves no interior, and the ring below is then the whole outer
  // shape.
  Region inner_region = rect_empty(inner) ? Region() : make(inner);
  if (brush.style != BS_NULL && !inner_region.is_empty())
    fill_area(dc, inner_region, brush, rop);
  // Removing the inner region keeps the fill and the outline apart, so no pixel gets both. It is
  // removed even when a null brush left it unpainted.
  Region ring = Region::combine(make(outer), inner_region, Region::Op::Diff);
  paint_colour(dc, ring, pen_colour(dc, *dc.state.pen), dc.state.rop2);
}

}  // namespace

namespace plat {

// Passing null returns to the classic table. Colours are looked up at each use, so the new source
// counts from the next call on.
void set_system_colour_source(COLORREF (*colour)(int)) { g_sys_colour = colour; }
COLORREF system_colour(int index) { return g_sys_colour ? g_sys_colour(index) : classic_colour(index); }

}  // namespace plat

HPEN WINAPI CreatePen(int style, int width, COLORREF color)
{
  if ((style & PS_STYLE_MASK) > PS_INSIDEFRAME) {
    set_error(kErrorInvalidParameter);
    return nullptr;
  }
  auto p = std::make_shared<Pen>();
  p->style = UINT(style);
  // Zero and negative widths become one pixel.
  p->width = width < 1 ? 1 : width;
  // Styled pens are cosmetic: wider ones draw solid, as on Windows.
  if (p->width > 1 && (style & PS_STYLE_MASK) >= PS_DASH && (style & PS_STYLE_MASK) <= PS_DASHDOTDOT)
    p->style = PS_SOLID;
  p->color = color;
  return static_cast<HPEN>(add_object(p));
}

HPEN WINAPI CreatePenIndirect(CONST LOGPEN* lp)
{
  // The width of a LOGPEN is a point, of which just x is used.
  return lp ? CreatePen(int(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor) : nullptr;
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color)
{
  auto b = std::make_shared<Brush>();
  b->color = color;
  return static_cast<HBRUSH>(add_object(b));
}

HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF color)
{
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) {
    set_error(kErrorInvalidParameter);
    return nullptr;
  }
  auto b = std::make_shared<Brush>();
  b->style = BS_HATCHED;
  b->hatch = hatch;
  b->color = color;
  return static_cast<HBRUSH>(add_object(b));
}

HBRUSH WINAPI CreatePatternBrush(HBITMAP hbm)
{
  auto src = find_bitmap(hbm);
  if (!src) {
    set_error(kErrorInvalidHandle);
    return nullptr;
  }
  // The brush keeps its own copy, so the bitmap may be deleted afterwards.
  auto copy = std::make_shared<Bitmap>(*src);
  // The copy took over these fields from the source, but it is a separate bitmap without a handle
  // of its own and must not pass for a stock object.
  copy->handle = nullptr;
  copy->stock = false;
  if (src->storage.empty()) {  // over caller memory: copy the pixels
    copy->storage.resize(size_t(src->stride) * size_t(src->height));
    // Rows are fetched through row() because the caller's memory may be laid out differently. The
    // copy is packed from the top row down, so top and pitch are set to match.
    for (int y = 0; y < src->height; ++y)
      std::copy_n(src->row(y), src->stride, copy->storage.data() + size_t(y) * src->stride);
    copy->top = copy->storage.data();
    copy->pitch = copy->stride;
  } else {
    // The copied top pointer still points into the source's storage. The same offset in the new
    // storage gives the matching row, and the pitch still fits because the layout is unchanged.
    ptrdiff_t off = src->top - src->storage.data();
    copy->top = copy->storage.data() + off;
  }
  auto b = std::make_shared<Brush>();
  b->style = BS_PATTERN;
  b->pattern = copy;
  return static_cast<HBRUSH>(add_object(b));
}

HBRUSH WINAPI CreateBrushIndirect(CONST LOGBRUSH* lb)
{
  if (!lb)
    return nullptr;
  // lbHatch changes its meaning with the style: a hatch index for BS_HATCHED, a bitmap handle for
  // BS_PATTERN. BS_NULL returns the shared stock brush and creates nothing.
  switch (lb->lbStyle) {
  case BS_SOLID:
    return CreateSolidBrush(lb->lbColor);
  case BS_NULL:
    return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  case BS_HATCHED:
    return CreateHatchBrush(int(lb->lbHatch), lb->lbColor);
  case BS_PATTERN:
    return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
  default:
    set_error(kErrorInvalidParameter);
    return nullptr;
  }
}

BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT old)
{
  auto dc = find_dc(hdc);
  if (!dc)
    return FALSE;
  if (old)
    *old = dc->state.current;
  // The position is kept in logical coordinates and converted when a line is drawn. The old
  // position is handed out before it is overwritten.
  dc->state.current = POINT{x, y};
  return TRUE;
}

BOOL WINAPI GetCurrentPositionEx(HDC hdc, LPPOINT out)
{
  auto dc = find_dc(hdc);
  if (!dc || !out)
    return FALSE;
  *out = dc->state.current;
  return TRUE;
}

BOOL WINAPI LineTo(HDC hdc, int x, int y)
{
  auto dc = find_dc(hdc);
  if (!dc)
    return FALSE;
  POINT pts[2] = {dc->state.current, POINT{x, y}};
  draw_polyline(*dc, pts, 2, false);
  // The position moves even when the pen is PS_NULL and nothing was drawn. The end pixel was left
  // out, so a following LineTo starts by drawing it.
  dc->state.current = pts[1];
  return TRUE;
}

BOOL WINAPI Polyline(HDC hdc, CONST POINT* pts, int n)
{
  auto dc = find_dc(hdc);
  if (!dc || !pts || n < 2)
    return FALSE;
  draw_polyline(*dc, pts, n, false);
  return TRUE;
}

BOOL WINAPI PolylineTo(HDC hdc, CONST POINT* pts, int n)
{
  auto dc = find_dc(hdc);
  if (!dc || !pts || n < 1)
    return FALSE;
  // The current position becomes the first point, so a single point is enough here, where Polyline
  // needs two and leaves the position alone.
  std::vector<POINT> all{dc->state.current};
  all.insert(all.end(), pts, pts + n);
  draw_polyline(*dc, all.data(), int(all.size()), false);
  dc->state.current = pts[n - 1];
  return TRUE;
}

BOOL WINAPI Polygon(HDC hdc, CONST POINT* pts, int n)
{
  auto dc = find_dc(hdc);
  if (!dc || !pts || n < 2)
    return FALSE;
  if (dc->state.brush->style != BS_NULL) {
    // The region is built from pixels, so the points are converted in a copy first; draw_polyline
    // gets the original points, as it converts them itself.
    std::vector<POINT> s(pts, pts + n);
    for (auto& p : s)
      p = dc->to_surface(p);
    INT count = n;
    fill_area(*dc, Region::polygon(s.data(), &count, 1, dc->state.poly_fill_mode), *dc->state.brush,
              rop2_to_rop3(dc->state.rop2));
  }
  // The outline comes after the fill so that it lies on top, and it closes the shape back to the
  // first point.
  draw_polyline(*dc, pts, n, true);
  return TRUE;
}

BOOL WINAPI Rectangle(HDC hdc, int l, int t, int r, int b)
{
  auto dc = find_dc(hdc);
  if (!dc)
    return FALSE;
  draw_box_shape(*dc, l, t, r, b, [](const RECT& box) { return Region::from_rect(box); });
  return TRUE;
}

BOOL WINAPI RoundRect(HDC hdc, int l, int t, int r, int b, int w, int h)
{
  auto dc = find_dc(hdc);
  if (!dc)
    return FALSE;
  // The outer and the inner shape get the same corner size; round_rect limits it when the inner
  // box is smaller.
  draw_box_shape(*dc, l, t, r, b, [w, h](const RECT& box) { return Region::round_rect(box, w, h); });
  return TRUE;
}

BOOL WINAPI Ellipse(HDC hdc, int l, int t, int r, int b)
{
  auto dc = find_dc(hdc);
  if (!dc)
    return FALSE;
  // The inner ellipse has radii from its own smaller box, so the outline follows both curves.
  draw_box_shape(*dc, l, t, r, b, [](const RECT& box) { return Region::ellipse(box); });
  return TRUE;
}

int WINAPI FillRect(HDC hdc, CONST RECT* rc, HBRUSH hbr)
{
  auto dc = find_dc(hdc);
  auto brush = brush_or_system(hbr);
  if (!dc || !rc || !brush)
    return FALSE;
  fill_rect(*dc, RECT{dc->sx(rc->left), dc->sy(rc->top), dc->sx(rc->right), dc->sy(rc->bottom)}, *brush, 0xF0);
  return TRUE;
}

int WINAPI FrameRect(HDC hdc, CONST RECT* rc, HBRUSH hbr)
{
  auto dc = find_dc(hdc);
  auto brush = brush_or_system(hbr);
  if (!dc || !rc || !brush)
    return FALSE;
  RECT o{dc->sx(rc->left), dc->sy(rc->top), dc->sx(rc->right), dc->sy(rc->bottom)};
  // An empty rectangle is a success with nothing to draw.
  if (rect_empty(o))
    return TRUE;
  RECT i{o.left + 1, o.top + 1, o.right - 1, o.bottom - 1};
  Region ring = Region::combine(Region::from_rect(o), Region::from_rect(i), Region::Op::Diff);
  fill_area(*dc, ring, *brush, 0xF0);
  return TRUE;
}

BOOL WINAPI InvertRect(HDC hdc, CONST RECT* rc)
{
  auto dc = find_dc(hdc);
  if (!dc || !rc)
    return FALSE;
  fill_rect(*dc, RECT{dc->sx(rc->left), dc->sy(rc->top), dc->sx(rc->right), dc->sy(rc->bottom)}, *dc->state.brush,
            0x55);
  return TRUE;
}

BOOL WINAPI DrawFocusRect(HDC hdc, CONST RECT* rc)
{
  auto dc = find_dc(hdc);
  if (!dc || !rc)
    return FALSE;
  RECT o{dc->sx(rc->left), dc->sy(rc->top), dc->sx(rc->right), dc->sy(rc->bottom)};
  if (rect_empty(o))
    return TRUE;
  PixelSet dots;
  for (int x = o.left; x < o.right; ++x) {
    // The pattern is counted from the corner of the rectangle, not from the surface, so the same
    // rectangle gives the same dots: a left side at 10 and a width of 5 light 10, 12 and 14.
    if (((x - o.left) & 1) == 0) {
      dots.add(x, o.top);
      if (o.bottom - 1 > o.top)
        dots.add(x, o.bottom - 1);
    }
  }
  // The corner rows belong to the loop above, so this one starts below the top and ends before the
  // bottom.
  for (int y = o.top + 1; y < o.bottom - 1; ++y) {
    if (((y - o.top) & 1) == 0) {
      dots.add(o.left, y);
      if (o.right - 1 > o.left)
        dots.add(o.right - 1, y);
    }
  }
  // XOR with white inverts the dots, so drawing the same rectangle a second time removes it.
  paint_colour(*dc, dots.region(), RGB(255, 255, 255), R2_XORPEN);
  return TRUE;
}

// 3-D edges: the outer border first, then the inner one a pixel further in, each with a
// top-left and a bottom-right colour.
BOOL WINAPI DrawEdge(HDC hdc, LPRECT rc, UINT edge, UINT flags)
{
  auto dc = find_dc(hdc);
  if (!dc || !rc)
    return FALSE;
  // Works on a copy that shrinks with each border; the caller's rectangle changes only with
  // BF_ADJUST.
  RECT r = *rc;
  struct Border {
    UINT raised, sunken;
    int raised_tl, raised_br, sunken_tl, sunken_br;
  };
  const Border borders[2] = {
      {BDR_RAISEDOUTER, BDR_SUNKENOUTER, kColor3dLight, kColor3dDkShadow, kColor3dShadow, kColor3dHilight},
      {BDR_RAISEDINNER, BDR_SUNKENINNER, kColor3dHilight, kColor3dShadow, kColor3dDkShadow, kColor3dLight}};
  for (const Border& b : borders) {
    int tl, br;
    // When both bits of a border are set, raised wins. A border with neither is skipped and takes
    // no space.
    if (edge & b.raised) {
      tl = b.raised_tl;
      br = b.raised_br;
    } else if (edge & b.sunken) {
      tl = b.sunken_tl;
      br = b.sunken_br;
    } else {
      continue;
    }
    // BF_MONO goes before BF_FLAT, and both give the two sides one colour in place of the raised
    // or sunken pair.
    if (flags & BF_MONO)
      tl = br = 6;  // COLOR_WINDOWFRAME
    else if (flags & BF_FLAT)
      tl = br = kColor3dShadow;
    COLORREF ctl = plat::system_colour(tl), cbr = plat::system_colour(br);
    auto line = [&](int l, int t, int rr, int bb, COLORREF c) {
      Brush brush;
      brush.color = c;
      fill_rect(*dc, RECT{dc->sx(l), dc->sy(t), dc->sx(rr), dc->sy(bb)}, brush, 0xF0);
    };
    if (flags & BF_TOP)
      line(r.left, r.top, r.right, r.top + 1, ctl);
    if (flags & BF_LEFT)
      line(r.left, r.top, r.left + 1, r.bottom, ctl);
    // Bottom and right are drawn after top and left, so their colour wins in the two corners they
    // share.
    if (flags & BF_BOTTOM)
      line(r.left, r.bottom - 1, r.right, r.bottom, cbr);
    if (flags & BF_RIGHT)
      line(r.right - 1, r.top, r.right, r.bottom, cbr);
    // Just the sides that were asked for move in. With all four, a rectangle from 0 to 10 has the
    // outer border at 0 and 9, the inner one at 1 and 8, and 2 to 8 left for the middle.
    if (flags & BF_LEFT)
      ++r.left;
    if (flags & BF_TOP)
      ++r.top;
    if (flags & BF_RIGHT)
      --r.right;
    if (flags & BF_BOTTOM)
      --r.bottom;
  }
  // Fills what the borders left over, so it must follow the loop.
  if (flags & BF_MIDDLE) {
    Brush face;
    face.color = plat::system_colour(kColor3dFace);
    fill_rect(*dc, RECT{dc->sx(r.left), dc->sy(r.top), dc->sx(r.right), dc->sy(r.bottom)}, face, 0xF0);
  }
  if (flags & BF_ADJUST)
    *rc = r;
  return TRUE;
}
