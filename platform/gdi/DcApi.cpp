// Device contexts, object selection and the DC's attributes.
#include <cstdlib>
#include <cstring>

#include "DeviceContext.h"
#include "plat/gdi_surface.h"

using namespace plat::gdi;

namespace {

// Builds a DC that isn't in the handle table yet; the callers pass it to add_object once nothing
// more can fail. Pen, brush, font and palette have to be filled here because SelectObject,
// SelectPalette and GetCurrentObject read their handles without a null check.
std::shared_ptr<Dc> new_dc(Dc::Type type)
{
  auto dc = std::make_shared<Dc>();
  dc->type = type;
  dc->state.pen = std::static_pointer_cast<Pen>(stock_object(BLACK_PEN));
  dc->state.brush = std::static_pointer_cast<Brush>(stock_object(WHITE_BRUSH));
  dc->state.font = std::static_pointer_cast<Font>(stock_object(SYSTEM_FONT));
  dc->state.palette = std::static_pointer_cast<Palette>(stock_object(DEFAULT_PALETTE));
  // Only a memory DC draws on a bitmap held in its state, so only it starts with the stock
  // monochrome one. SelectObject relies on that when it reads the handle of the bitmap being
  // replaced.
  if (type == Dc::Type::Memory)
    dc->state.bitmap = stock_mono_bitmap();
  return dc;
}

// Declares dc in the caller's scope and returns fail from the calling function on a bad handle. It
// expands to several statements, so use it once per scope and never as the body of an if without
// braces. The shared_ptr keeps the DC alive until that function returns.
#define DC_OR(h, fail)                                                                                                 \
  auto dc = find_dc(h);                                                                                                \
  if (!dc) {                                                                                                           \
    set_error(kErrorInvalidHandle);                                                                                    \
    return fail;                                                                                                       \
  }

}  // namespace

HDC WINAPI CreateCompatibleDC(HDC hdc)
{
  // A null handle is accepted. Any other one is only checked for being a DC, since the new DC
  // takes no settings from it.
  if (hdc && !find_dc(hdc)) {
    set_error(kErrorInvalidHandle);
    return nullptr;
  }
  return static_cast<HDC>(add_object(new_dc(Dc::Type::Memory)));
}

BOOL WINAPI DeleteDC(HDC hdc)
{
  if (!find_dc(hdc)) {
    set_error(kErrorInvalidHandle);
    return FALSE;
  }
  remove_object(hdc);
  return TRUE;
}

int WINAPI SaveDC(HDC hdc)
{
  DC_OR(hdc, 0);
  // The copy holds shared_ptrs to the selected objects, so they stay alive while the saved state
  // exists. The returned depth doubles as the level to pass to RestoreDC, the first save being 1.
  dc->saved.push_back(dc->state);
  return int(dc->saved.size());
}

BOOL WINAPI RestoreDC(HDC hdc, int n)
{
  DC_OR(hdc, FALSE);
  int count = int(dc->saved.size());
  // With three saved states, n = -1 gives index 2 (the latest), n = 1 gives index 0 and n = 2
  // gives index 1. n = 0 gives -1 and fails the range check below, as does n = -4.
  int index = n < 0 ? count + n : n - 1;  // index of the state to restore
  if (index < 0 || index >= count)
    return FALSE;
  dc->state = dc->saved[size_t(index)];
  // The restored state and the ones saved after it are dropped: restoring level 2 of three leaves
  // only level 1 on the stack.
  dc->saved.resize(size_t(index));
  // The restored state can carry another bitmap than the current one, so the clip is reported as
  // changed, as SelectObject does after replacing a bitmap.
  dc->clip_changed();
  return TRUE;
}

int WINAPI GetDeviceCaps(HDC hdc, int index)
{
  DC_OR(hdc, 0);
  SIZE screen = plat::screen_size();
  switch (index) {
  case DRIVERVERSION:
    return 0x4000;
  case TECHNOLOGY:
    return DT_RASDISPLAY;
  case HORZSIZE:
    // Millimetres at the 96 dots an inch reported below: 25.4 / 96 is 254 / 960 in integers. A
    // width of 1366 pixels gives 361, rounded down.
    return screen.cx * 254 / 960;
  case VERTSIZE:
    return screen.cy * 254 / 960;
  case HORZRES:
  case DESKTOPHORZRES:
    return screen.cx;
  case VERTRES:
  case DESKTOPVERTRES:
    return screen.cy;
  case BITSPIXEL:
    // SelectObject compares the depth of colour DDBs with this value, so changing it changes which
    // bitmaps a memory DC accepts.
    return 32;
  case PLANES:
    return 1;
  case NUMBRUSHES:
  case NUMPENS:
  case NUMCOLORS:
    return -1;
  case NUMFONTS:
    return 0;
  case RASTERCAPS:
    return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
  case LOGPIXELSX:
  case LOGPIXELSY:
    return 96;
  case SIZEPALETTE:
  case NUMRESERVED:
    return 0;
  case COLORRES:
    return 24;
  case VREFRESH:
    return 60;
  case SHADEBLENDCAPS:
    return 0x3F;
  default:
    return 0;
  }
}

// The object's kind decides which slot of the state is replaced, and the casts rely on kind
// matching the object's real class. The previous object's handle is returned so that the caller
// can select it back.
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h)
{
  DC_OR(hdc, nullptr);
  auto o = find_object(h);
  if (!o) {
    set_error(kErrorInvalidHandle);
    return nullptr;
  }
  HGDIOBJ old = nullptr;
  switch (o->kind) {
  case Kind::Pen:
    // The old handle is read before the assignment, which may release the last reference to the
    // old object. The other cases keep the same order.
    old = dc->state.pen->handle;
    dc->state.pen = std::static_pointer_cast<Pen>(o);
    return old;
  case Kind::Brush:
    old = dc->state.brush->handle;
    dc->state.brush = std::static_pointer_cast<Brush>(o);
    return old;
  case Kind::Font:
    old = dc->state.font->handle;
    dc->state.font = std::static_pointer_cast<Font>(o);
    return old;
  case Kind::Bitmap: {
    if (dc->type != Dc::Type::Memory)
      return nullptr;
    // Monochrome bitmaps and DIB sections fit every memory DC; a colour DDB only one of the
    // screen's depth.
    auto* b = static_cast<Bitmap*>(o.get());
    if (!b->dib && !b->is_mono() && b->ddb_bpp != GetDeviceCaps(hdc, BITSPIXEL))
      return nullptr;
    // selected_into isn't cleared when a DC moves on to another bitmap, so it is only a hint. The
    // bitmap is refused only if the recorded DC still exists and still holds it. Stock bitmaps may
    // sit in many DCs at once, and selecting a bitmap again into its own DC is allowed.
    if (!b->stock && b->selected_into && b->selected_into != hdc) {
      auto other = find_dc(b->selected_into);
      if (other && other->state.bitmap.get() == b)
        return nullptr;
    }
    b->selected_into = hdc;
    old = dc->state.bitmap->handle;
    dc->state.bitmap = std::static_pointer_cast<Bitmap>(o);
    dc->clip_changed();
    return old;
  }
  case Kind::Region:
    // For a region the result isn't a previous handle but the int returned by SelectClipRgn,
    // carried in the pointer type.
    return reinterpret_cast<HGDIOBJ>(intptr_t(SelectClipRgn(hdc, static_cast<HRGN>(h))));
  default:
    set_error(kErrorInvalidParameter);
    return nullptr;
  }
}

HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type)
{
  DC_OR(hdc, nullptr);
  switch (type) {
  case OBJ_PEN:
    return dc->state.pen->handle;
  case OBJ_BRUSH:
    return dc->state.brush->handle;
  case OBJ_FONT:
    return dc->state.font->handle;
  case OBJ_PAL:
    return dc->state.palette->handle;
  case OBJ_BITMAP:
    // Goes through target() rather than state.bitmap, so surface DCs are covered as well; a DC
    // without a bitmap yields null.
    return dc->target() ? dc->target()->handle : nullptr;
  default:
    return nullptr;
  }
}

BOOL WINAPI DeleteObject(HGDIOBJ h)
{
  auto o = find_object(h);
  // DCs are turned away here and have to go through DeleteDC. A DC that still has the deleted
  // object selected keeps it alive through its own shared_ptr.
  if (!o || o->kind == Kind::Dc) {
    set_error(kErrorInvalidHandle);
    return FALSE;
  }
  remove_object(h);
  return TRUE;
}

HGDIOBJ WINAPI GetStockObject(int i)
{
  auto o = stock_object(i);
  return o ? o->handle : nullptr;
}

DWORD WINAPI GetObjectType(HGDIOBJ h)
{
  auto o = find_object(h);
  if (!o)
    return 0;
  if (o->kind == Kind::Dc)
    return static_cast<Dc*>(o.get())->type == Dc::Type::Memory ? OBJ_MEMDC : OBJ_DC;
  // The enumerator is returned as it stands, so the values of Kind must equal the OBJ_ constants.
  // DCs are handled above because one kind covers both OBJ_MEMDC and OBJ_DC.
  return DWORD(o->kind);
}

int WINAPI GetObject(HANDLE h, int c, LPVOID pv)
{
  auto o = find_object(h);
  if (!o) {
    set_error(kErrorInvalidHandle);
    return 0;
  }
  // Without a buffer, returns the size needed. Otherwise copies at most c bytes and returns the
  // number copied, so a short buffer gets a truncated structure and a zero or negative c gets 0.
  auto copy_out = [&](const void* src, int size) {
    if (!pv)
      return size;
    int n = c < size ? c : size;
    if (n <= 0)
      return 0;
    std::memcpy(pv, src, size_t(n));
    return n;
  };
  switch (o->kind) {
  case Kind::Bitmap: {
    auto* b = static_cast<Bitmap*>(o.get());
    // Zeroed first, so bmBits stays null for a bitmap that isn't a DIB section. The leading BITMAP
    // member also serves the plain answer below.
    DIBSECTION ds{};
    ds.dsBm.bmType = 0;
    ds.dsBm.bmWidth = b->width;
    ds.dsBm.bmHeight = b->height;
    ds.dsBm.bmWidthBytes = b->reported_stride();
    ds.dsBm.bmPlanes = 1;
    ds.dsBm.bmBitsPixel = WORD(b->reported_bpp());
    if (b->dib) {
      ds.dsBm.bmBits = b->storage.data();
      ds.dsBmih = b->header;
      if (b->header.biCompression == BI_BITFIELDS) {
        ds.dsBitfields[0] = 0xFF0000;
        ds.dsBitfields[1] = 0xFF00;
        ds.dsBitfields[2] = 0xFF;
      }
      // The full DIBSECTION goes out only if c has room for it; a smaller c falls through to the
      // BITMAP part. A size query with a null buffer and c = 0 therefore reports sizeof(BITMAP),
      // even for a DIB section.
      if (c >= int(sizeof(DIBSECTION)))
        return copy_out(&ds, sizeof(DIBSECTION));
    }
    // Unlike the other kinds, a bitmap is never truncated: a buffer too small for BITMAP gets
    // nothing.
    if (c < int(sizeof(BITMAP)) && pv)
      return 0;
    return copy_out(&ds.dsBm, sizeof(BITMAP));
  }
  case Kind::Pen: {
    auto* p = static_cast<Pen*>(o.get());
    // LOGPEN keeps the width in the x member of a POINT; y is unused and set to 0.
    LOGPEN lp{p->style, POINT{p->width, 0}, p->color};
    return copy_out(&lp, sizeof lp);
  }
  case Kind::Brush: {
    auto* b = static_cast<Brush*>(o.get());
    LOGBRUSH lb{b->style, b->color, ULONG_PTR(b->hatch)};
    return copy_out(&lb, sizeof lb);
  }
  case Kind::Font:
    return copy_out(&static_cast<Font*>(o.get())->logfont, sizeof(LOGFONTA));
  case Kind::Palette: {
    // A palette reports only its number of entries, as a WORD. The colours come from
    // GetPaletteEntries.
    WORD n = WORD(static_cast<Palette*>(o.get())->entries.size());
    return copy_out(&n, sizeof n);
  }
  default:
    return 0;
  }
}

// ---- Origins -----------------------------------------------------------------------------------

namespace {

// Shared by the setters of the viewport, window and brush origins, with the member pointer
// choosing the field. The previous value is stored in old before the change; relative adds x and y
// to it instead of replacing it.
BOOL set_point(HDC hdc, POINT DcState::*field, int x, int y, LPPOINT old, bool relative)
{
  DC_OR(hdc, FALSE);
  POINT& p = dc->state.*field;
  if (old)
    *old = p;
  if (relative) {
    p.x += x;
    p.y += y;
  } else {
    p = POINT{x, y};
  }
  return TRUE;
}

BOOL get_point(HDC hdc, POINT DcState::*field, LPPOINT out)
{
  DC_OR(hdc, FALSE);
  if (out)
    *out = dc->state.*field;
  return TRUE;
}

}  // namespace

BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
  return set_point(hdc, &DcState::viewport_org, x, y, lppt, false);
}
BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT lppt) { return get_point(hdc, &DcState::viewport_org, lppt); }
BOOL WINAPI OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
  return set_point(hdc, &DcState::viewport_org, x, y, lppt, true);
}
BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
  return set_point(hdc, &DcState::window_org, x, y, lppt, false);
}
BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT lppt) { return get_point(hdc, &DcState::window_org, lppt); }
BOOL WINAPI OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
  return set_point(hdc, &DcState::window_org, x, y, lppt, true);
}
BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
  return set_point(hdc, &DcState::brush_org, x, y, lppt, false);
}

BOOL WINAPI GetDCOrgEx(HDC hdc, LPPOINT lppt)
{
  DC_OR(hdc, FALSE);
  // The origin belongs to the DC itself and not to its state, so SaveDC and RestoreDC don't affect
  // it.
  if (lppt)
    *lppt = dc->origin;
  return TRUE;
}

int WINAPI SetMapMode(HDC hdc, int mode)
{
  DC_OR(hdc, 0);
  // MM_TEXT is the only mode supported, so logical units are pixels and coordinate conversion
  // needs no scaling. Other modes return 0 and change nothing.
  return mode == MM_TEXT ? MM_TEXT : 0;
}

int WINAPI GetMapMode(HDC hdc)
{
  DC_OR(hdc, 0);
  return MM_TEXT;
}

BOOL WINAPI LPtoDP(HDC hdc, LPPOINT pts, int c)
{
  DC_OR(hdc, FALSE);
  for (int i = 0; i < c; ++i)
    pts[i] = POINT{dc->to_dev_x(pts[i].x), dc->to_dev_y(pts[i].y)};
  return TRUE;
}

BOOL WINAPI DPtoLP(HDC hdc, LPPOINT pts, int c)
{
  DC_OR(hdc, FALSE);
  for (int i = 0; i < c; ++i) {
    // Takes off the viewport origin and adds the window origin. With window_org.x = 10 and
    // viewport_org.x = 30, device x 50 becomes logical 30.
    pts[i].x = pts[i].x + dc->state.window_org.x - dc->state.viewport_org.x;
    pts[i].y = pts[i].y + dc->state.window_org.y - dc->state.viewport_org.y;
  }
  return TRUE;
}

// ---- Attributes --------------------------------------------------------------------------------

#define DC_ATTR(Set, Get, Type, field, fail, valid)                                                                    \
  Type WINAPI Set(HDC hdc, Type v)                                                                                     \
  {                                                                                                                    \
    DC_OR(hdc, fail);                                                                                                  \
    if (!(valid)) {                                                                                                    \
      set_error(kErrorInvalidParameter);                                                                               \
      return fail;                                                                                                     \
    }                                                                                                                  \
    Type old = Type(dc->state.field);                                                                                  \
    dc->state.field = decltype(dc->state.field)(v);                                                                    \
    return old;                                                                                                        \
  }                                                                                                                    \
  Type WINAPI Get(HDC hdc)                                                                                             \
  {                                                                                                                    \
    DC_OR(hdc, fail);                                                                                                  \
    return Type(dc->state.field);                                                                                      \
  }

// Each line makes a setter returning the previous value and a getter. The last argument is an
// expression over the new value v; if it is false, the state is untouched. Where 0 marks failure,
// it isn't a legal mode, so callers can tell the two apart. Character spacing may well be 0, so
// that pair reports failure with 0x80000000 instead.
DC_ATTR(SetTextColor, GetTextColor, COLORREF, text_color, CLR_INVALID, true)
DC_ATTR(SetBkColor, GetBkColor, COLORREF, bk_color, CLR_INVALID, true)
DC_ATTR(SetBkMode, GetBkMode, int, bk_mode, 0, v == TRANSPARENT || v == OPAQUE)
DC_ATTR(SetROP2, GetROP2, int, rop2, 0, v >= R2_BLACK && v <= R2_WHITE)
DC_ATTR(SetStretchBltMode, GetStretchBltMode, int, stretch_mode, 0, v >= BLACKONWHITE && v <= HALFTONE)
DC_ATTR(SetPolyFillMode, GetPolyFillMode, int, poly_fill_mode, 0, v == ALTERNATE || v == WINDING)
DC_ATTR(SetTextAlign, GetTextAlign, UINT, text_align, GDI_ERROR, true)
DC_ATTR(SetTextCharacterExtra, GetTextCharacterExtra, int, char_extra, int(0x80000000), true)

COLORREF WINAPI SetDCBrushColor(HDC hdc, COLORREF color)
{
  DC_OR(hdc, CLR_INVALID);
  COLORREF old = dc->state.dc_brush_color;
  // Kept in the state, so SaveDC and RestoreDC cover it along with the other attributes.
  dc->state.dc_brush_color = color;
  return old;
}

COLORREF WINAPI SetDCPenColor(HDC hdc, COLORREF color)
{
  DC_OR(hdc, CLR_INVALID);
  COLORREF old = dc->state.dc_pen_color;
  dc->state.dc_pen_color = color;
  return old;
}

BOOL WINAPI GdiFlush(void) { return TRUE; }

// ---- Palettes ----------------------------------------------------------------------------------

HPALETTE WINAPI CreatePalette(CONST LOGPALETTE* lp)
{
  if (!lp || lp->palNumEntries == 0) {
    set_error(kErrorInvalidParameter);
    return nullptr;
  }
  auto p = std::make_shared<Palette>();
  // palPalEntry is declared with one element but runs on past the structure, so the caller's block
  // must really hold palNumEntries entries.
  p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  return static_cast<HPALETTE>(add_object(p));
}

// The third argument is ignored. A handle that isn't a palette leaves the current selection in
// place and returns null.
HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hpal, BOOL)
{
  DC_OR(hdc, nullptr);
  auto p = find_as<Palette>(hpal, Kind::Palette);
  if (!p)
    return nullptr;
  HPALETTE old = static_cast<HPALETTE>(dc->state.palette->handle);
  dc->state.palette = p;
  return old;
}

UINT WINAPI RealizePalette(HDC hdc)
{
  DC_OR(hdc, GDI_ERROR);
  // No entries are ever remapped: the device reports 32-bit pixels and no palette capability.
  return 0;
}

UINT WINAPI GetPaletteEntries(HPALETTE hpal, UINT start, UINT count, LPPALETTEENTRY out)
{
  auto p = find_as<Palette>(hpal, Kind::Palette);
  if (!p)
    return 0;
  UINT n = UINT(p->entries.size());
  // Without a buffer, start and count are ignored and the total number of entries is returned.
  if (!out)
    return n;
  UINT copied = 0;
  // Stops at the end of the palette or after count entries, whichever comes first. With 256
  // entries, start = 254 and count = 10 copy 2; a start past the end copies none.
  for (UINT i = start; i < n && copied < count; ++i)
    out[copied++] = p->entries[i];
  return copied;
}

UINT WINAPI GetNearestPaletteIndex(HPALETTE hpal, COLORREF c)
{
  auto p = find_as<Palette>(hpal, Kind::Palette);
  if (!p || p->entries.empty())
    return CLR_INVALID;
  UINT best = 0;
  long best_d = -1;
  for (UINT i = 0; i < p->entries.size(); ++i) {
    const auto& e = p->entries[i];
    // Squared distance over the three channels, at most 3 * 255 * 255, which fits a long. For grey
    // 100, black scores 30000 and white 72075, so black wins.
    long d = long(e.peRed - GetRValue(c)) * (e.peRed - GetRValue(c)) +
             long(e.peGreen - GetGValue(c)) * (e.peGreen - GetGValue(c)) +
             long(e.peBlue - GetBValue(c)) * (e.peBlue - GetBValue(c));
    // best_d = -1 marks that nothing has been compared yet. The strict comparison keeps the lowest
    // index when distances are equal.
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

COLORREF WINAPI GetNearestColor(HDC hdc, COLORREF c)
{
  DC_OR(hdc, CLR_INVALID);
  // A monochrome target can show only white or black, chosen by lightness. Otherwise the colour is
  // kept and only its top byte is cleared.
  if (dc->is_mono())
    return colour_is_light(c & 0xFFFFFF) ? RGB(255, 255, 255) : 0;
  return c & 0xFFFFFF;
}

// ---- The surface interface ---------------------------------------------------------------------

namespace plat {

// Hands out a pointer into the bitmap without a reference to it, so the caller must keep the
// bitmap alive while using the pixels. The pitch can be negative, as create_bitmap_on_pixels
// permits.
BOOL bitmap_pixels(HBITMAP bitmap, BitmapPixels* out)
{
  auto b = find_bitmap(bitmap);
  if (!b || !out)
    return FALSE;
  *out = BitmapPixels{b->top, b->width, b->height, b->pitch, b->bpp};
  return TRUE;
}

HBITMAP create_surface_bitmap(int width, int height)
{
  // The depth is fixed at 32 bits because create_surface_dc accepts no other.
  auto b = make_ddb(width, height, 32);
  return b ? static_cast<HBITMAP>(add_object(b)) : nullptr;
}

HBITMAP create_bitmap_on_pixels(BYTE* bits, int width, int height, int pitch)
{
  int need = width * 4;
  // The size of the pitch must cover a row of 4-byte pixels, in either direction. For width 100,
  // both 400 and -400 pass while 396 fails.
  if (!bits || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || (pitch < need && -pitch < need)) {
    set_error(kErrorInvalidParameter);
    return nullptr;
  }
  auto b = std::make_shared<Bitmap>();
  b->width = width;
  b->height = height;
  b->bpp = 32;
  // The pixels aren't copied, so the caller's memory has to outlive the bitmap. bits addresses the
  // top row; a negative pitch means that later rows lie at lower addresses.
  b->top = bits;
  b->pitch = pitch;
  b->stride = pitch < 0 ? -pitch : pitch;
  return static_cast<HBITMAP>(add_object(b));
}

// Without a surface, the result is an Info DC that has no bitmap. The DC enters the handle table
// only at the end, so a failure on the way needs no cleanup.
HDC create_surface_dc(HBITMAP surface, POINT origin, HRGN visible)
{
  std::shared_ptr<Bitmap> b;
  if (surface) {
    b = find_bitmap(surface);
    if (!b || b->bpp != 32) {
      set_error(kErrorInvalidParameter);
      return nullptr;
    }
  }
  auto dc = new_dc(b ? Dc::Type::Surface : Dc::Type::Info);
  dc->surface_bitmap = b;
  dc->origin = origin;
  if (visible) {
    auto r = find_region(visible);
    if (!r) {
      set_error(kErrorInvalidHandle);
      return nullptr;
    }
    dc->visible = r->region;
  }
  return static_cast<HDC>(add_object(dc));
}

BOOL set_surface_dc_visible(HDC hdc, POINT origin, HRGN visible)
{
  DC_OR(hdc, FALSE);
  // Memory and Info DCs are refused; only a DC made with a surface can be moved this way.
  if (dc->type != Dc::Type::Surface)
    return FALSE;
  dc->origin = origin;
  if (visible) {
    auto r = find_region(visible);
    if (!r)
      return FALSE;
    dc->visible = r->region;
  } else {
    // A null region removes an earlier restriction instead of keeping it.
    dc->visible.reset();
  }
  // Must follow the updates of both origin and visible region, so that the clip is worked out from
  // the new values.
  dc->clip_changed();
  return TRUE;
}

BOOL set_dc_window(HDC hdc, HWND window)
{
  DC_OR(hdc, FALSE);
  dc->window = window;
  return TRUE;
}

HWND dc_window(HDC hdc)
{
  DC_OR(hdc, nullptr);
  return dc->window;
}

SIZE screen_size()
{
  // The environment is read on the first call only; later changes to the variable have no effect,
  // and every caller sees the same size.
  static SIZE size = [] {
    SIZE s{1366, 768};
    if (const char* v = std::getenv("VRAK_SCREEN")) {
      char* end = nullptr;
      long w = std::strtol(v, &end, 10);
      // The form is width, x, height: "1920x1080" stops the first number at the x and reads 1080
      // after it. A missing separator or a size out of range keeps the default of 1366 by 768.
      if (end && (*end == 'x' || *end == 'X')) {
        long h = std::strtol(end + 1, nullptr, 10);
        if (w >= 320 && w <= 16384 && h >= 200 && h <= 16384)
          s = SIZE{LONG(w), LONG(h)};
      }
    }
    return s;
  }();
  return size;
}

}  // namespace plat
