// Region objects and the DC's clip region.
#include <cstring>

#include "DeviceContext.h"
#include "Raster.h"

using namespace plat::gdi;

namespace {

// Wraps a region in a new object and returns its handle. The creation functions below end here
// once their arguments pass, so an empty region also gets a handle.
HRGN add_region(Region r)
{
  auto o = std::make_shared<RegionObject>();
  o->region = std::move(r);
  return static_cast<HRGN>(add_object(o));
}

// Logical to device coordinates is treated as a plain shift, so moving the region by the image of
// the origin is enough.
Region to_device(const Dc& dc, Region r)
{
  r.offset(dc.to_dev_x(0), dc.to_dev_y(0));
  return r;
}

}  // namespace

HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2)
{
  // The corners may come in either order, since from_rect sorts them.
  return add_region(Region::from_rect(RECT{x1, y1, x2, y2}));
}
HRGN WINAPI CreateRectRgnIndirect(CONST RECT* r)
{
  return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}
HRGN WINAPI CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h)
{
  return add_region(Region::round_rect(RECT{x1, y1, x2, y2}, w, h));
}
HRGN WINAPI CreateEllipticRgn(int x1, int y1, int x2, int y2)
{
  return add_region(Region::ellipse(RECT{x1, y1, x2, y2}));
}
HRGN WINAPI CreateEllipticRgnIndirect(CONST RECT* r)
{
  return r ? CreateEllipticRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}

HRGN WINAPI CreatePolygonRgn(CONST POINT* pts, int n, int mode)
{
  if (!pts || n < 2 || (mode != ALTERNATE && mode != WINDING)) {
    set_error(kErrorInvalidParameter);
    return nullptr;
  }
  // Region::polygon takes an array of point counts, so the single count needs an address.
  INT count = n;
  return add_region(Region::polygon(pts, &count, 1, mode));
}

HRGN WINAPI CreatePolyPolygonRgn(CONST POINT* pts, CONST INT* counts, int polys, int mode)
{
  if (!pts || !counts || polys <= 0 || (mode != ALTERNATE && mode != WINDING)) {
    set_error(kErrorInvalidParameter);
    return nullptr;
  }
  // The counts are checked before a point is read, because Region::polygon uses them to step
  // through the point array. The polygons are then scanned together, so with ALTERNATE one inside
  // another makes a hole.
  for (int i = 0; i < polys; ++i)
    if (counts[i] < 2) {
      set_error(kErrorInvalidParameter);
      return nullptr;
    }
  return add_region(Region::polygon(pts, counts, polys, mode));
}

// No data is an invalid parameter; a header of another kind, or a size too small for the
// rectangles the header counts, fails without a last error. No rectangles is an empty region.
HRGN WINAPI ExtCreateRegion(CONST VOID*, DWORD n, CONST RGNDATA* data)
{
  if (!data) {
    set_error(kErrorInvalidParameter);
    return nullptr;
  }
  // The order of these tests matters. The header must fit before its fields are read, and dwSize
  // must not exceed n before the unsigned subtraction. Dividing the remaining bytes avoids a
  // product that could overflow: with a 32-byte header and 16-byte rectangles, n = 72 leaves room
  // for 2.
  if (n < sizeof(RGNDATAHEADER) || data->rdh.iType != RDH_RECTANGLES || data->rdh.dwSize < sizeof(RGNDATAHEADER) ||
      data->rdh.dwSize > n || (n - data->rdh.dwSize) / sizeof(RECT) < data->rdh.nCount)
    return nullptr;
  std::vector<RECT> rects(data->rdh.nCount);
  if (!rects.empty())
    std::memcpy(rects.data(), reinterpret_cast<const BYTE*>(data) + data->rdh.dwSize, rects.size() * sizeof(RECT));
  // The input rectangles may overlap or be unsorted; from_rects rebuilds them as bands.
  return add_region(Region::from_rects(rects.data(), rects.size()));
}

DWORD WINAPI GetRegionData(HRGN h, DWORD n, LPRGNDATA out)
{
  auto r = find_region(h);
  if (!r) {
    set_error(kErrorInvalidHandle);
    return 0;
  }
  const auto& rects = r->region.rects();
  DWORD need = DWORD(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  // Without a buffer the call just reports the size needed, which for an empty region is the
  // header alone.
  if (!out)
    return need;
  if (n < need) {
    set_error(kErrorInvalidParameter);
    return 0;
  }
  // The header is built locally and copied in; the rectangles follow directly after it, in the
  // order the region holds them.
  RGNDATAHEADER hdr{sizeof(RGNDATAHEADER), RDH_RECTANGLES, DWORD(rects.size()), DWORD(rects.size() * sizeof(RECT)),
                    r->region.bounds()};
  std::memcpy(out, &hdr, sizeof hdr);
  if (!rects.empty())
    std::memcpy(reinterpret_cast<BYTE*>(out) + sizeof hdr, rects.data(), rects.size() * sizeof(RECT));
  return need;
}

int WINAPI CombineRgn(HRGN dst, HRGN a, HRGN b, int mode)
{
  auto d = find_region(dst), ra = find_region(a);
  if (!d || !ra || mode < RGN_AND || mode > RGN_COPY) {
    set_error(kErrorInvalidParameter);
    return ERROR;
  }
  // A copy never looks at b, so b is resolved only after this branch and may be null here.
  if (mode == RGN_COPY) {
    d->region = ra->region;
    return d->region.type();
  }
  auto rb = find_region(b);
  if (!rb) {
    set_error(kErrorInvalidParameter);
    return ERROR;
  }
  // The table follows the order of the RGN_ constants from RGN_AND on, so RGN_DIFF picks the
  // fourth entry. combine() finishes its result before the assignment, so dst may also be one of
  // the sources.
  static const Region::Op ops[] = {Region::Op::And, Region::Op::Or, Region::Op::Xor, Region::Op::Diff};
  d->region = Region::combine(ra->region, rb->region, ops[mode - RGN_AND]);
  return d->region.type();
}

int WINAPI OffsetRgn(HRGN h, int x, int y)
{
  auto r = find_region(h);
  if (!r)
    return ERROR;
  r->region.offset(x, y);
  return r->region.type();
}

BOOL WINAPI PtInRegion(HRGN h, int x, int y)
{
  auto r = find_region(h);
  return r && r->region.contains(x, y);
}

BOOL WINAPI RectInRegion(HRGN h, CONST RECT* rect)
{
  auto r = find_region(h);
  return r && rect && r->region.intersects(*rect);
}

int WINAPI GetRgnBox(HRGN h, LPRECT out)
{
  auto r = find_region(h);
  if (!r || !out)
    return ERROR;
  *out = r->region.bounds();
  return r->region.type();
}

BOOL WINAPI EqualRgn(HRGN a, HRGN b)
{
  auto ra = find_region(a), rb = find_region(b);
  // ERROR is zero, so an unknown handle gives the same answer as two different regions.
  if (!ra || !rb)
    return ERROR;
  return ra->region == rb->region;
}

BOOL WINAPI SetRectRgn(HRGN h, int l, int t, int r, int b)
{
  auto reg = find_region(h);
  if (!reg)
    return FALSE;
  // The object stays and just its contents are replaced, so the handle keeps its value.
  reg->region = Region::from_rect(RECT{l, t, r, b});
  return TRUE;
}

BOOL WINAPI FillRgn(HDC hdc, HRGN h, HBRUSH hbr)
{
  auto dc = find_dc(hdc);
  auto r = find_region(h);
  auto brush = find_brush(hbr);
  if (!dc || !r || !brush)
    return FALSE;
  // The shift to surface coordinates is done on a copy, as the region object must keep its own
  // coordinates.
  Region area = r->region;
  area.offset(dc->sx(0), dc->sy(0));
  fill_area(*dc, area, *brush, 0xF0);
  return TRUE;
}

BOOL WINAPI PaintRgn(HDC hdc, HRGN h)
{
  auto dc = find_dc(hdc);
  auto r = find_region(h);
  if (!dc || !r)
    return FALSE;
  Region area = r->region;
  area.offset(dc->sx(0), dc->sy(0));
  // The selected brush and the DC's raster operation are used here, where FillRgn takes its brush
  // from the caller and a fixed operation.
  fill_area(*dc, area, *dc->state.brush, rop2_to_rop3(dc->state.rop2));
  return TRUE;
}

BOOL WINAPI InvertRgn(HDC hdc, HRGN h)
{
  auto dc = find_dc(hdc);
  auto r = find_region(h);
  if (!dc || !r)
    return FALSE;
  Region area = r->region;
  area.offset(dc->sx(0), dc->sy(0));
  fill_area(*dc, area, *dc->state.brush, 0x55);
  return TRUE;
}

// The frame is the region less the region moved by w and h in each of the four directions.
BOOL WINAPI FrameRgn(HDC hdc, HRGN h, HBRUSH hbr, int w, int hh)
{
  auto dc = find_dc(hdc);
  auto r = find_region(h);
  auto brush = find_brush(hbr);
  if (!dc || !r || !brush || w < 0 || hh < 0)
    return FALSE;
  Region inner = r->region;
  // A pixel stays in inner if the pixels w to its left and right and hh above and below it are in
  // the region too. A 10 by 10 square with w = 2 and hh = 1 leaves columns 2 to 7 and rows 1 to 8,
  // so the frame is 2 wide at the sides and 1 high at top and bottom. Zero for both leaves no
  // frame.
  for (auto [dx, dy] : {std::pair{w, 0}, std::pair{-w, 0}, std::pair{0, hh}, std::pair{0, -hh}}) {
    Region moved = r->region;
    moved.offset(dx, dy);
    inner = Region::combine(inner, moved, Region::Op::And);
  }
  Region frame = Region::combine(r->region, inner, Region::Op::Diff);
  frame.offset(dc->sx(0), dc->sy(0));
  fill_area(*dc, frame, *brush, 0xF0);
  return TRUE;
}

// ---- Clipping ----------------------------------------------------------------------------------

int WINAPI ExtSelectClipRgn(HDC hdc, HRGN h, int mode)
{
  auto dc = find_dc(hdc);
  if (!dc)
    return ERROR;
  // A null handle means no clip region at all and makes sense with RGN_COPY alone; the other modes
  // need a second operand.
  if (!h) {
    if (mode != RGN_COPY)
      return ERROR;
    dc->state.clip.reset();
  } else {
    auto r = find_region(h);
    if (!r || mode < RGN_AND || mode > RGN_COPY)
      return ERROR;
    if (mode == RGN_COPY) {
      // The clip is a copy in device coordinates, taken without a shift. Later changes to the
      // region object do not reach the DC.
      dc->state.clip = r->region;
    } else {
      // Without a clip region the whole device area stands in as the first operand.
      Region current = dc->state.clip ? *dc->state.clip : dc->device_bounds();
      static const Region::Op ops[] = {Region::Op::And, Region::Op::Or, Region::Op::Xor, Region::Op::Diff};
      dc->state.clip = Region::combine(current, r->region, ops[mode - RGN_AND]);
    }
  }
  // Follows the change to state.clip, as in the other functions here that alter the clip.
  dc->clip_changed();
  // The stored clip may reach beyond the device, so the returned type describes the part inside
  // it.
  Region effective =
      dc->state.clip ? Region::combine(*dc->state.clip, dc->device_bounds(), Region::Op::And) : dc->device_bounds();
  return effective.type();
}

int WINAPI SelectClipRgn(HDC hdc, HRGN h) { return ExtSelectClipRgn(hdc, h, RGN_COPY); }

namespace {

int clip_with_rect(HDC hdc, int l, int t, int r, int b, Region::Op op)
{
  auto dc = find_dc(hdc);
  if (!dc)
    return ERROR;
  // The rectangle comes in logical coordinates and must be shifted before it meets the clip, which
  // is kept in device coordinates.
  Region rect = to_device(*dc, Region::from_rect(RECT{l, t, r, b}));
  Region current = dc->state.clip ? *dc->state.clip : dc->device_bounds();
  dc->state.clip = Region::combine(current, rect, op);
  dc->clip_changed();
  return Region::combine(*dc->state.clip, dc->device_bounds(), Region::Op::And).type();
}

}  // namespace

int WINAPI IntersectClipRect(HDC hdc, int l, int t, int r, int b)
{
  return clip_with_rect(hdc, l, t, r, b, Region::Op::And);
}
int WINAPI ExcludeClipRect(HDC hdc, int l, int t, int r, int b)
{
  return clip_with_rect(hdc, l, t, r, b, Region::Op::Diff);
}

int WINAPI OffsetClipRgn(HDC hdc, int x, int y)
{
  auto dc = find_dc(hdc);
  if (!dc)
    return ERROR;
  // With no clip region there is nothing to move, and the device area stays where it is.
  if (dc->state.clip)
    dc->state.clip->offset(x, y);
  dc->clip_changed();
  Region effective =
      dc->state.clip ? Region::combine(*dc->state.clip, dc->device_bounds(), Region::Op::And) : dc->device_bounds();
  return effective.type();
}

int WINAPI GetClipBox(HDC hdc, LPRECT out)
{
  auto dc = find_dc(hdc);
  if (!dc || !out)
    return ERROR;
  Region effective =
      dc->state.clip ? Region::combine(*dc->state.clip, dc->device_bounds(), Region::Op::And) : dc->device_bounds();
  RECT b = effective.bounds();
  // The device position of the logical origin is subtracted to go back: with the origin at 10, a
  // left side at 15 becomes 5. An empty clip skips this, as shifting would turn its zeros into a
  // position.
  int dx = dc->to_dev_x(0), dy = dc->to_dev_y(0);  // device -> logical
  *out = effective.is_empty() ? RECT{0, 0, 0, 0} : RECT{b.left - dx, b.top - dy, b.right - dx, b.bottom - dy};
  return effective.type();
}

int WINAPI GetClipRgn(HDC hdc, HRGN h)
{
  auto dc = find_dc(hdc);
  auto r = find_region(h);
  // Three answers: -1 for a bad handle, 0 when the DC has no clip region, with h left untouched,
  // and 1 when h has received a copy.
  if (!dc || !r)
    return -1;
  if (!dc->state.clip)
    return 0;
  r->region = *dc->state.clip;
  return 1;
}

BOOL WINAPI PtVisible(HDC hdc, int x, int y)
{
  auto dc = find_dc(hdc);
  if (!dc)
    return -1;
  // The clip from clip() is tested in surface coordinates, hence sx and sy in place of the to_dev
  // functions. An unknown DC gives -1, apart from the 0 and 1 of a real test.
  return dc->clip().contains(dc->sx(x), dc->sy(y));
}

BOOL WINAPI RectVisible(HDC hdc, CONST RECT* r)
{
  auto dc = find_dc(hdc);
  if (!dc || !r)
    return FALSE;
  return dc->clip().intersects(RECT{dc->sx(r->left), dc->sy(r->top), dc->sx(r->right), dc->sy(r->bottom)});
}
