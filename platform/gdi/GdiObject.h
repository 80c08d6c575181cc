// The GDI objects behind the handles and the table that hands the handles out.
//
// Every object is reference counted: the table holds one reference until DeleteObject, and a DC
// holds one for each object selected into it (and in each saved state). So deleting an object
// that is still selected only invalidates its handle; the pixels, pen or font stay usable by
// that DC until it selects something else, and nothing is ever freed under a drawing call.
// Handles come from the kernel's HandleTable: small multiples of 4 below 2^31 (they travel in
// 32-bit fields), not given again soon after removal. The table is locked; the objects
// themselves belong to the thread that draws with them, as on Windows.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "Region.h"
#include "win/gdi.h"

namespace plat::gdi {

enum class Kind {
  Reserved = 0,
  Pen = OBJ_PEN,
  Brush = OBJ_BRUSH,
  Dc = OBJ_DC,
  Palette = OBJ_PAL,
  Font = OBJ_FONT,
  Bitmap = OBJ_BITMAP,
  Region = OBJ_REGION
};

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
  HGDIOBJ handle = nullptr;
  bool stock = false;
};

// Pixels of a bitmap. Colour DDBs are 32-bit; monochrome DDBs are 1-bit without a colour table
// (0 black, 1 white); DIB sections keep the layout their creator asked for (1, 4, 8, 24 or 32
// bits, top-down or bottom-up) so that the creator may write the bits directly.
struct Bitmap : Object {
  Bitmap() : Object(Kind::Bitmap) {}
  int width = 0;
  int height = 0;
  int bpp = 32;
  bool dib = false;      // a DIB section
  bool top_down = true;  // DIB sections only; DDBs are top-down
  BYTE* top = nullptr;   // the top row
  int pitch = 0;         // signed distance to the next row below
  int stride = 0;        // |pitch|
  std::vector<BYTE> storage;
  std::vector<RGBQUAD> colors;  // DIB sections of 8 bits or less
  BITMAPINFOHEADER header{};    // DIB sections: as created

  // A DDB's depth as created (1, 4, 8, 16, 24 or 32); colour DDBs are held as 32-bit pixels.
  int ddb_bpp = 0;
  // The memory DC that last took it as its bitmap; a bitmap is in one DC at a time.
  HDC selected_into = nullptr;

  bool is_mono() const { return bpp == 1 && !dib; }
  // What GetObject reports: the created depth and its word-aligned row width.
  int reported_bpp() const { return dib || !ddb_bpp ? bpp : ddb_bpp; }
  int reported_stride() const { return dib || !ddb_bpp ? stride : ((width * ddb_bpp + 15) / 16) * 2; }
  BYTE* row(int y) const { return top + ptrdiff_t(y) * pitch; }
};

struct Pen : Object {
  Pen() : Object(Kind::Pen) {}
  UINT style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
  bool dc_pen = false;  // DC_PEN: takes the DC's pen colour
};

struct Brush : Object {
  Brush() : Object(Kind::Brush) {}
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  std::shared_ptr<Bitmap> pattern;  // a private copy for BS_PATTERN
  bool dc_brush = false;            // DC_BRUSH: takes the DC's brush colour
};

struct Palette : Object {
  Palette() : Object(Kind::Palette) {}
  std::vector<PALETTEENTRY> entries;
};

struct RegionObject : Object {
  RegionObject() : Object(Kind::Region) {}
  Region region;
};

struct FontFace;  // resolved rendering face, Font.h

struct Font : Object {
  Font() : Object(Kind::Font) {}
  LOGFONTA logfont{};
  std::shared_ptr<FontFace> face;  // resolved on first use
};

struct Dc;

HGDIOBJ add_object(std::shared_ptr<Object> object);
std::shared_ptr<Object> find_object(HGDIOBJ handle);
std::shared_ptr<Object> remove_object(HGDIOBJ handle);

template <typename T>
std::shared_ptr<T> find_as(HGDIOBJ handle, Kind kind)
{
  auto o = find_object(handle);
  if (!o || o->kind != kind)
    return nullptr;
  return std::static_pointer_cast<T>(o);
}
inline std::shared_ptr<Bitmap> find_bitmap(HGDIOBJ h) { return find_as<Bitmap>(h, Kind::Bitmap); }
inline std::shared_ptr<RegionObject> find_region(HGDIOBJ h) { return find_as<RegionObject>(h, Kind::Region); }
inline std::shared_ptr<Brush> find_brush(HGDIOBJ h) { return find_as<Brush>(h, Kind::Brush); }
inline std::shared_ptr<Pen> find_pen(HGDIOBJ h) { return find_as<Pen>(h, Kind::Pen); }
inline std::shared_ptr<Font> find_font(HGDIOBJ h) { return find_as<Font>(h, Kind::Font); }
std::shared_ptr<Dc> find_dc(HDC h);

// Stock objects, made on first use; never deleted.
std::shared_ptr<Object> stock_object(int index);
std::shared_ptr<Bitmap> stock_mono_bitmap();

// Bitmaps.
std::shared_ptr<Bitmap> make_ddb(int width, int height, int bpp);      // bpp 1 or 32; zeroed
std::shared_ptr<Bitmap> make_dib(const BITMAPINFO* info, UINT usage);  // NULL on a bad header

// Records the error for GetLastError.
void set_error(DWORD code);
constexpr DWORD kErrorInvalidHandle = 6;
constexpr DWORD kErrorNotEnoughMemory = 8;
constexpr DWORD kErrorInvalidParameter = 87;

// The largest bitmap side and area we allocate; beyond that creation fails.
constexpr int kMaxSide = 1 << 15;
constexpr long long kMaxPixels = 1LL << 26;

}  // namespace plat::gdi
