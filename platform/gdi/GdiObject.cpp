/*
 * Builds the objects behind GDI handles and keeps the one table that maps a handle to its object.
 * An object is made first, then add_object puts it in the table and writes the handle back into
 * it; find_object and remove_object go from handle to object. Stock objects take the same path but
 * are made on first request and also held in function statics, so table and cache share one
 * object. The bitmap makers allocate zeroed pixels and set top and pitch so that Bitmap::row works
 * alike for both row orders.
 */
#include "GdiObject.h"

#include <cstring>
#include <mutex>

#include "DeviceContext.h"
#include "plat/gdi_surface.h"
#include "plat/handles.h"

#include "win/kernel.h"

namespace plat::gdi {

namespace {

// Stock objects stay in the table for good; DeleteObject of one succeeds and changes nothing.
// The values below 0x100 are held by placeholders for good, because brush parameters also
// take (HBRUSH)(COLOR_xxx + 1): a real brush must never have such a value.
size_t g_nReserved = 0;

plat::HandleTable<Object>& table()
{
  // The initialiser runs once, even when several threads arrive together. Handles go up in steps
  // of 4, so the loop ends when a placeholder gets 0xFC, the last multiple of 4 below 0x100; real
  // objects start above that.
  static auto* t = [] {
    auto* table = new plat::HandleTable<Object>;  // never destroyed: objects may be released during exit
    while (table->insert(std::make_shared<Object>(Kind::Reserved)) < 0xFC) {
    }
    g_nReserved = table->size();
    return table;
  }();
  return *t;
}

}  // namespace

void set_error(DWORD code) { SetLastError(code); }

HGDIOBJ add_object(std::shared_ptr<Object> object)
{
  // A null object leaves the last error alone, so the code set by a failed make_ddb still reaches
  // the caller.
  if (!object)
    return nullptr;
  // Taken before the move, which leaves `object` empty; the table's reference then keeps the
  // pointer valid.
  Object* raw = object.get();
  uintptr_t h = table().insert(std::move(object));
  if (!h) {
    set_error(kErrorNotEnoughMemory);
    return nullptr;
  }
  raw->handle = reinterpret_cast<HGDIOBJ>(h);
  return raw->handle;
}

std::shared_ptr<Object> find_object(HGDIOBJ handle)
{
  // Placeholders occupy real slots, so they are filtered out here and look like unknown handles to
  // callers.
  auto o = handle ? table().find(handle) : nullptr;
  return o && o->kind != Kind::Reserved ? o : nullptr;
}

std::shared_ptr<Object> remove_object(HGDIOBJ handle)
{
  // A stock object is returned but stays in the table, so the caller sees success and the handle
  // keeps working.
  auto o = find_object(handle);
  if (!o || o->stock)
    return o;
  return table().remove(handle);
}

std::shared_ptr<Dc> find_dc(HDC h) { return find_as<Dc>(h, Kind::Dc); }

std::shared_ptr<Bitmap> make_ddb(int width, int height, int bpp)
{
  // Both limits apply: 32768 x 2048 is exactly kMaxPixels and passes, 32768 x 2049 fails although
  // each side is allowed.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || (long long)width * height > kMaxPixels) {
    set_error(kErrorInvalidParameter);
    return nullptr;
  }
  auto b = std::make_shared<Bitmap>();
  b->width = width;
  b->height = height;
  b->bpp = bpp == 1 ? 1 : 32;
  b->ddb_bpp = bpp == 1 ? 1 : bpp;
  // Monochrome rows are padded to 16 bits: a width of 17 gives (17 + 15) / 16 * 2 = 4 bytes.
  b->stride = b->bpp == 1 ? ((width + 15) / 16) * 2 : width * 4;
  b->pitch = b->stride;
  b->storage.assign(size_t(b->stride) * size_t(height), 0);
  b->top = b->storage.data();
  return b;
}

std::shared_ptr<Bitmap> make_dib(const BITMAPINFO* info, UINT usage)
{
  if (!info)
    return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // INT32_MIN is refused because a negative height is negated below, and that value has no
  // positive counterpart in an int.
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN ||
      h.biPlanes != 1)
    return nullptr;
  int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
    return nullptr;
  if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && bpp == 32))
    return nullptr;
  // Counted from biSize, not from the size of the struct, so the colour table is also found behind
  // a longer header.
  const BYTE* after = reinterpret_cast<const BYTE*>(info) + h.biSize;
  if (h.biCompression == BI_BITFIELDS) {
    DWORD masks[3];
    std::memcpy(masks, after, sizeof masks);
    // Other channel orders are refused because read_row and write_row copy 32-bit pixels
    // unconverted, as 0xAARRGGBB.
    if (masks[0] != 0xFF0000 || masks[1] != 0xFF00 || masks[2] != 0xFF)
      return nullptr;
  }
  int width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  if (width > kMaxSide || height > kMaxSide || (long long)width * height > kMaxPixels)
    return nullptr;
  auto b = std::make_shared<Bitmap>();
  b->dib = true;
  b->width = width;
  b->height = height;
  b->bpp = bpp;
  b->top_down = h.biHeight < 0;
  b->header = h;
  // Just the basic header is kept, so its size field must say so even when the caller's header was
  // longer.
  b->header.biSize = sizeof(BITMAPINFOHEADER);
  // DIB rows are padded to 32 bits: 3 pixels of 24 bits are 72 bits, and (72 + 31) / 32 * 4 gives
  // 12 bytes.
  b->stride = ((width * bpp + 31) / 32) * 4;
  b->header.biSizeImage = DWORD(b->stride) * DWORD(height);
  b->storage.assign(size_t(b->stride) * size_t(height), 0);
  if (b->top_down) {
    b->top = b->storage.data();
    b->pitch = b->stride;
  } else {
    // Bottom-up storage begins with the lowest row, so the top row is the last one stored and a
    // step down goes back in memory.
    b->top = b->storage.data() + size_t(b->stride) * size_t(height - 1);
    b->pitch = -b->stride;
  }
  if (bpp <= 8) {
    // Zero or an oversized count means the full table, 16 entries for 4 bits. A shorter table is
    // kept short, and index_colour reads the indices past it as black.
    size_t n = h.biClrUsed && h.biClrUsed <= (1u << bpp) ? h.biClrUsed : (1u << bpp);
    b->colors.resize(n);
    if (usage == DIB_PAL_COLORS) {
      // Indices into a palette we do not keep: a grey ramp keeps the image readable.
      for (size_t i = 0; i < n; ++i) {
        // With 16 entries the step is 255 / 15 = 17, so entry 1 is 17 and entry 15 is 255; a
        // single entry is black and avoids dividing by zero.
        BYTE v = BYTE(n > 1 ? i * 255 / (n - 1) : 0);
        b->colors[i] = RGBQUAD{v, v, v, 0};
      }
    } else {
      std::memcpy(b->colors.data(), after, n * sizeof(RGBQUAD));
    }
  }
  return b;
}

std::shared_ptr<Bitmap> stock_mono_bitmap()
{
  static std::shared_ptr<Bitmap> b = [] {
    auto m = make_ddb(1, 1, 1);
    m->stock = true;
    add_object(m);
    return m;
  }();
  return b;
}

namespace {

std::shared_ptr<Object> make_stock_font(const char* face, int height, int weight, int charset, int pitch)
{
  auto f = std::make_shared<Font>();
  f->logfont.lfHeight = height;
  f->logfont.lfWeight = weight;
  f->logfont.lfCharSet = BYTE(charset);
  f->logfont.lfPitchAndFamily = BYTE(pitch);
  // The last byte is never written and stays zero from LOGFONTA's initialiser, so a name that is
  // cut off is still terminated.
  std::strncpy(f->logfont.lfFaceName, face, LF_FACESIZE - 1);
  return f;
}

std::shared_ptr<Object> make_stock(int index)
{
  // Returns the concrete type, so the DC_BRUSH case can still set dc_brush before the pointer
  // becomes a plain Object.
  auto brush = [](UINT style, COLORREF c) {
    auto b = std::make_shared<Brush>();
    b->style = style;
    b->color = c;
    return b;
  };
  auto pen = [](UINT style, COLORREF c) {
    auto p = std::make_shared<Pen>();
    p->style = style;
    p->color = c;
    return p;
  };
  switch (index) {
  case WHITE_BRUSH:
    return brush(BS_SOLID, RGB(255, 255, 255));
  case LTGRAY_BRUSH:
    return brush(BS_SOLID, RGB(192, 192, 192));
  case GRAY_BRUSH:
    return brush(BS_SOLID, RGB(128, 128, 128));
  case DKGRAY_BRUSH:
    return brush(BS_SOLID, RGB(64, 64, 64));
  case BLACK_BRUSH:
    return brush(BS_SOLID, RGB(0, 0, 0));
  case NULL_BRUSH:
    return brush(BS_NULL, 0);
  case WHITE_PEN:
    return pen(PS_SOLID, RGB(255, 255, 255));
  case BLACK_PEN:
    return pen(PS_SOLID, RGB(0, 0, 0));
  case NULL_PEN:
    return pen(PS_NULL, 0);
  case DC_BRUSH: {
    auto b = brush(BS_SOLID, RGB(255, 255, 255));
    b->dc_brush = true;
    return b;
  }
  case DC_PEN: {
    auto p = pen(PS_SOLID, 0);
    p->dc_pen = true;
    return p;
  }
  case OEM_FIXED_FONT:
    return make_stock_font("Terminal", 12, FW_NORMAL, OEM_CHARSET, FIXED_PITCH | FF_MODERN);
  case ANSI_FIXED_FONT:
    return make_stock_font("Courier", 13, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN);
  case ANSI_VAR_FONT:
    return make_stock_font("MS Sans Serif", 13, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS);
  case SYSTEM_FONT:
  case DEVICE_DEFAULT_FONT:
    return make_stock_font("System", 16, FW_NORMAL, GB2312_CHARSET, VARIABLE_PITCH | FF_SWISS);
  case SYSTEM_FIXED_FONT:
    return make_stock_font("Fixedsys", 16, FW_NORMAL, GB2312_CHARSET, FIXED_PITCH | FF_MODERN);
  case DEFAULT_GUI_FONT:
    return make_stock_font("宋体", -12, FW_NORMAL, GB2312_CHARSET, VARIABLE_PITCH | FF_SWISS);
  case DEFAULT_PALETTE: {
    auto p = std::make_shared<Palette>();
    static const BYTE base[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                     {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                     {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                     {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    for (auto& c : base)
      p->entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
    return p;
  }
  default:
    return nullptr;
  }
}

}  // namespace

std::shared_ptr<Object> stock_object(int index)
{
  static std::mutex lock;
  static std::shared_ptr<Object> objects[DC_PEN + 1];
  if (index < 0 || index > DC_PEN)
    return nullptr;
  // Held across creation, so two threads asking for the same index get one object and one handle.
  std::lock_guard<std::mutex> g(lock);
  if (!objects[index]) {
    auto o = make_stock(index);
    if (!o)
      return nullptr;
    // Set before the object gets its handle, so remove_object can never take it out of the table.
    o->stock = true;
    add_object(o);
    objects[index] = o;
  }
  return objects[index];
}

}  // namespace plat::gdi

namespace plat {

size_t gdi_object_count()
{
  // table() must run before g_nReserved is read, since its first call sets that count. Stock
  // objects made so far are included in the result.
  size_t n = gdi::table().size();
  return n - gdi::g_nReserved;
}

}  // namespace plat
