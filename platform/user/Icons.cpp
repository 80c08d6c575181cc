// Icons, cursors and bitmaps: the standard cursors and icons, RT_GROUP_ICON / RT_ICON and
// RT_GROUP_CURSOR / RT_CURSOR resources, .ico/.cur and .bmp files, and drawing them.
//
// An icon keeps one 32-bit colour bitmap with premultiplied alpha (from the image's alpha
// channel, or from its AND mask when it has none), so every draw is one AlphaBlend. Handles
// come from a table of their own above GDI's values.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "Screen.h"
#include "plat/gdi_surface.h"
#include "plat/path.h"
#include "plat/reader.h"
#include "win/kernel.h"

namespace plat::user {

namespace {

// One picture behind an HICON or an HCURSOR. Whoever fills it keeps pixels.size() equal to width *
// height, because the drawing and copying code below indexes by those two numbers without a check;
// show_cursor alone tests it again.
struct Icon {
  int width = 0, height = 0;
  POINT hotspot{};
  bool is_icon = true;
  // DestroyIcon reports success for a shared icon but leaves it in the table, so its handle stays
  // valid.
  bool shared = false;
  int standard = 0;              // an IDC_/IDI_ number, or 0
  std::vector<uint32_t> pixels;  // premultiplied BGRA, top row first
};

// Guards icons(), g_next_icon and standard_handles(), not the contents of an Icon. It is not
// recursive, so code that holds it must not call add_icon or find_icon.
std::mutex g_icons_mutex;
std::map<uintptr_t, std::shared_ptr<Icon>>& icons()
{
  // Allocated once and not deleted, so handles still resolve while other static objects are being
  // destroyed.
  static auto* table = new std::map<uintptr_t, std::shared_ptr<Icon>>;
  return *table;
}
uintptr_t g_next_icon = 0x6C000004;

HICON add_icon(std::shared_ptr<Icon> icon)
{
  std::lock_guard lock(g_icons_mutex);
  uintptr_t value = g_next_icon;
  // Handles are multiples of 4 from 0x6C000004 up to just below 0x7FFF0000, which gives about 83
  // million values before the counter starts again.
  g_next_icon = g_next_icon + 4 >= 0x7FFF0000 ? 0x6C000004 : g_next_icon + 4;
  icons()[value] = std::move(icon);
  return reinterpret_cast<HICON>(value);
}

// Returns a shared_ptr, so the caller's picture stays alive even if another thread destroys the
// handle meanwhile. A handle that is not in the table gives nullptr.
std::shared_ptr<Icon> find_icon(HICON handle)
{
  std::lock_guard lock(g_icons_mutex);
  auto it = icons().find(reinterpret_cast<uintptr_t>(handle));
  return it == icons().end() ? nullptr : it->second;
}

// ---- Device-independent bitmaps of icons ----------------------------------------------------

// An icon image: BITMAPINFOHEADER (height counts the XOR and AND halves), palette, XOR bits,
// AND mask. Every read is checked against `size`.
std::shared_ptr<Icon> icon_from_dib(const BYTE* data, size_t size)
{
  plat::Reader r(data, size);
  uint32_t header = r.u32_at(0);
  int32_t width = r.i32_at(4);
  // The stored height covers both halves: 64 means a 32-row icon. A top-down image (negative
  // height) stays negative or becomes 0 here and is refused below.
  int32_t height = r.i32_at(8) / 2;
  int bpp = r.u16_at(14);
  uint32_t compression = r.u32_at(16);
  uint32_t used = r.u32_at(32);
  // The fields above are read first and the reader is tested once here. The 512 limit also keeps
  // the size arithmetic below small.
  if (!r || header < 40 || header > size || width <= 0 || height <= 0 || width > 512 || height > 512 ||
      compression != 0)
    return nullptr;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
    return nullptr;
  // A colour count of 0 means a full palette: at 4 bits per pixel that is 16 entries, or 64 bytes.
  // Deeper images are taken to have no palette.
  size_t colours = bpp <= 8 ? (used ? used : (1u << bpp)) : 0;
  if (colours > 256)
    return nullptr;
  size_t palette = header, xor_at = header + colours * 4;
  // Rows are padded to whole 32-bit words. A 24-bit row 17 pixels wide has 408 bits, (408 + 31) /
  // 32 = 13 words, so 52 bytes; its mask row needs one word, 4 bytes.
  size_t xor_stride = ((size_t(width) * size_t(bpp) + 31) / 32) * 4;
  size_t and_stride = ((size_t(width) + 31) / 32) * 4;
  size_t and_at = xor_at + xor_stride * size_t(height);
  // The colour rows are partly read through raw pointers, so all of them must fit before the loop
  // starts.
  if (and_at > size)
    return nullptr;
  // The AND mask may be absent or cut short. The image is then still accepted, and without an
  // alpha channel it becomes fully opaque.
  bool has_mask = and_at + and_stride * size_t(height) <= size;
  auto icon = std::make_shared<Icon>();
  icon->width = width;
  icon->height = height;
  // The middle is only a default. The cursor loaders put the stored hot spot in its place after
  // this function returns.
  icon->hotspot = {width / 2, height / 2};
  icon->pixels.assign(size_t(width) * size_t(height), 0);
  bool any_alpha = false;
  for (int y = 0; y < height; ++y) {
    // DIB rows run bottom to top, while Icon keeps the top row first.
    const BYTE* row = data + xor_at + xor_stride * size_t(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      uint32_t bgra = 0;
      if (bpp == 32) {
        bgra = r.u32_at(size_t(row - data) + size_t(x) * 4);
      } else if (bpp == 24) {
        bgra = uint32_t(row[x * 3]) | uint32_t(row[x * 3 + 1]) << 8 | uint32_t(row[x * 3 + 2]) << 16;
      } else {
        // Packed pixels start at the high end of each byte: at 4 bits, x = 0 takes the upper
        // nibble and x = 1 the lower; at 1 bit, x = 0 is bit 7.
        size_t index = bpp == 8   ? row[x]
                       : bpp == 4 ? (row[x / 2] >> ((x & 1) ? 0 : 4)) & 15
                                  : (row[x / 8] >> (7 - x % 8)) & 1;
        // An index past the palette leaves the pixel black instead of reading the colour bits as a
        // palette entry.
        if (index < colours)
          bgra = r.u32_at(palette + index * 4) & 0xFFFFFF;
      }
      // A 32-bit image whose alpha bytes are all 0 counts as having no alpha and uses the mask.
      // This is known only once every pixel has been seen, hence the second pass below.
      if (bpp == 32 && (bgra >> 24))
        any_alpha = true;
      icon->pixels[size_t(y) * size_t(width) + size_t(x)] = bgra;
    }
  }
  for (int y = 0; y < height; ++y) {
    // Computed even when there is no mask, but read only if has_mask is set.
    const BYTE* mask = data + and_at + and_stride * size_t(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      uint32_t& p = icon->pixels[size_t(y) * size_t(width) + size_t(x)];
      uint32_t alpha;
      if (any_alpha)
        alpha = p >> 24;
      else
        alpha = has_mask && ((mask[x / 8] >> (7 - x % 8)) & 1) ? 0 : 255;
      // Scales each colour by alpha, as AlphaBlend expects: 200 at alpha 128 becomes 200 * 128 /
      // 255 = 100. Here r is the red value and hides the Reader.
      uint32_t b = (p & 0xFF) * alpha / 255, g = ((p >> 8) & 0xFF) * alpha / 255, r = ((p >> 16) & 0xFF) * alpha / 255;
      p = b | g << 8 | r << 16 | alpha << 24;
    }
  }
  return icon;
}

// The entry of a group (resource or file directory) whose size is nearest the wanted one.
struct Entry {
  int width, height, bpp;
  size_t index;
};
// Each pixel of difference in width or height costs 1000, and the bit depth is subtracted, so
// among equal sizes the deeper image wins. Wanting 32x32, a 32x32 entry scores -8 at 8 bits and
// -32 at 32 bits, while 48x48 at 32 bits scores 31968. The first entry wins a tie. The callers
// index with the result, so they refuse an empty list beforehand.
size_t best_entry(const std::vector<Entry>& entries, int cx, int cy)
{
  size_t best = 0;
  long best_score = LONG_MAX;
  for (size_t i = 0; i < entries.size(); ++i) {
    long score = std::abs(entries[i].width - cx) * 1000L + std::abs(entries[i].height - cy) * 1000L - entries[i].bpp;
    if (score < best_score) {
      best_score = score;
      best = i;
    }
  }
  return best;
}

// Works in two steps: the group resource lists the sizes and gives the id of the best one, then
// that id is looked up as an image resource of its own.
std::shared_ptr<Icon> icon_from_resource(HINSTANCE instance, LPCSTR name, bool cursor, int cx, int cy)
{
  HRSRC group = FindResourceA(instance, name, cursor ? MAKEINTRESOURCE(12) : MAKEINTRESOURCE(14));
  if (!group)
    return nullptr;
  const BYTE* dir = static_cast<const BYTE*>(LockResource(LoadResource(instance, group)));
  DWORD size = SizeofResource(instance, group);
  if (!dir)
    return nullptr;
  plat::Reader d(dir, size_t(size));
  size_t count = d.u16_at(4);
  std::vector<Entry> entries;
  // The has() test ends the loop when the count promises more entries than the directory holds;
  // the complete ones before that point are still used.
  for (size_t i = 0; i < count && d.has(6 + i * 14, 14); ++i) {
    const size_t e = 6 + i * 14;
    // Icon entries store each side in one byte, where 0 means 256. Cursor entries use 16-bit
    // values with the height doubled for the mask, so 32 by 64 is a 32x32 cursor.
    int w = cursor ? d.u16_at(e) : (d.u8_at(e) ? d.u8_at(e) : 256);
    int h = cursor ? d.u16_at(e + 2) / 2 : (d.u8_at(e + 1) ? d.u8_at(e + 1) : 256);
    entries.push_back({w, h, d.u16_at(e + 6), i});
  }
  if (!d || entries.empty())
    return nullptr;
  WORD id = d.u16_at(6 + entries[best_entry(entries, cx, cy)].index * 14 + 12);
  HRSRC image = FindResourceA(instance, MAKEINTRESOURCE(id), cursor ? MAKEINTRESOURCE(1) : MAKEINTRESOURCE(3));
  if (!image)
    return nullptr;
  const BYTE* bits = static_cast<const BYTE*>(LockResource(LoadResource(instance, image)));
  DWORD bytes = SizeofResource(instance, image);
  if (!bits)
    return nullptr;
  std::shared_ptr<Icon> icon;
  // Cursor data starts with two 16-bit hot spot words before the bitmap header. The reader test
  // proves that those 4 bytes exist, without which bytes - 4 would wrap round to a huge size.
  if (cursor) {
    plat::Reader b(bits, size_t(bytes));
    POINT hotspot = {b.u16_at(0), b.u16_at(2)};
    if (!b)
      return nullptr;
    icon = icon_from_dib(bits + 4, bytes - 4);
    if (icon)
      icon->hotspot = hotspot;
  } else {
    icon = icon_from_dib(bits, bytes);
  }
  if (icon) {
    icon->is_icon = !cursor;
    // LoadImageA sets this again from LR_SHARED, so the caller's flag decides in the end.
    icon->shared = true;
  }
  return icon;
}

// A file that cannot be opened, one that is empty and one larger than `limit` all give an empty
// vector, so callers cannot tell them apart.
std::vector<BYTE> read_file(LPCSTR windows_path, size_t limit)
{
  std::vector<BYTE> data;
  FILE* file = plat::fopen(windows_path, "rb");
  if (!file)
    return data;
  BYTE chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, file)) > 0) {
    // Tested before the append, so the buffer never grows past the limit; what was read so far is
    // dropped rather than returned as a truncated file.
    if (data.size() + n > limit) {
      data.clear();
      break;
    }
    data.insert(data.end(), chunk, chunk + n);
  }
  fclose(file);
  return data;
}

// Like icon_from_resource, but a file directory has 16-byte entries that end in the image's length
// and offset within the same file, where a resource entry has 14 bytes and ends in an id.
std::shared_ptr<Icon> icon_from_file(LPCSTR path, bool cursor, int cx, int cy)
{
  std::vector<BYTE> data = read_file(path, 4u << 20);
  plat::Reader d(data.data(), data.size());
  size_t count = d.u16_at(4);
  std::vector<Entry> entries;
  for (size_t i = 0; i < count && d.has(6 + i * 16, 16); ++i) {
    const size_t e = 6 + i * 16;
    entries.push_back({d.u8_at(e) ? d.u8_at(e) : 256, d.u8_at(e + 1) ? d.u8_at(e + 1) : 256, d.u16_at(e + 6), i});
  }
  if (!d || entries.empty())
    return nullptr;
  const size_t e = 6 + entries[best_entry(entries, cx, cy)].index * 16;
  size_t bytes = d.u32_at(e + 8), offset = d.u32_at(e + 12);
  // Comparing with the space left after `offset` avoids adding two values from the file, a sum
  // that could overflow. The first test keeps the subtraction from going below zero.
  if (offset > data.size() || bytes > data.size() - offset)
    return nullptr;
  auto icon = icon_from_dib(data.data() + offset, bytes);
  if (icon && cursor)
    icon->hotspot = {d.u16_at(e + 4), d.u16_at(e + 6)};
  if (icon)
    icon->is_icon = !cursor;
  return icon;
}

// The white mark of a standard icon at (dx, dy), in half pixels from its centre: a cross for
// the error sign, a question mark, an exclamation mark, a lower-case i for information.
bool standard_mark(int id, int dx, int dy)
{
  // True between two circles centred on (0, cy). Comparing squares keeps this in integers.
  auto ring = [&](int cy, int inner, int outer) {
    int d = dx * dx + (dy - cy) * (dy - cy);
    return d >= inner * inner && d <= outer * outer;
  };
  // The caller passes odd coordinates only, so this admits -3, -1, 1 and 3: a stem 4 pixels wide.
  bool stem = std::abs(dx) <= 3;
  switch (id) {
  case 32513:
    // Two diagonal bands, cut off 14 half pixels from the centre on each axis.
    return (std::abs(dx - dy) <= 4 || std::abs(dx + dy) <= 4) && std::abs(dx) <= 14 && std::abs(dy) <= 14;
  case 32514:
    // A ring around (0, -10) without its lower left quarter makes the hook; the stem and a dot 4
    // pixels high (dy 15 to 21) follow below it.
    return (ring(-10, 7, 13) && (dy <= -10 || dx >= 0)) || (stem && dy >= -2 && dy <= 8) ||
           (stem && dy > 14 && dy < 22);
  case 32516:
    return stem && ((dy > -22 && dy < -14) || (dy > -8 && dy < 20));
  default:
    // A bar from dy -19 to 9 with a dot at 15 to 21. Ids without a case of their own get this mark
    // too.
    return stem && (dy < 10 ? dy > -20 : dy > 14 && dy < 22);
  }
}

// The standard icons: a round sign in the classic colours; the standard cursors carry only
// their shape number for the display.
std::shared_ptr<Icon> standard_icon(int id)
{
  auto icon = std::make_shared<Icon>();
  icon->width = icon->height = 32;
  icon->standard = id;
  icon->shared = true;
  icon->pixels.assign(32 * 32, 0);
  COLORREF colour = RGB(255, 255, 255);
  switch (id) {
  case 32513:
    colour = RGB(220, 30, 30);
    break;  // hand / error
  case 32514:
    colour = RGB(40, 90, 200);
    break;  // question
  case 32515:
    colour = RGB(250, 200, 20);
    break;  // exclamation
  case 32516:
    colour = RGB(40, 90, 200);
    break;  // asterisk / information
  default:
    colour = RGB(240, 240, 240);
    break;
  }
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Doubling puts the centre between pixels 15 and 16: x = 0 gives -31, 15 gives -1, 16 gives
      // 1 and 31 gives 31, so the sign is symmetric. The radius of 28 is 14 pixels, and everything
      // outside stays transparent.
      int dx = 2 * x - 31, dy = 2 * y - 31;
      if (dx * dx + dy * dy <= 28 * 28) {
        bool mark = standard_mark(id, dx, dy);
        COLORREF c = mark ? RGB(255, 255, 255) : colour;
        if (id == 32515 && mark)
          c = RGB(0, 0, 0);
        // COLORREF keeps red in the low byte and the pixels keep blue there, so the two are
        // swapped. At full alpha the premultiplied colour equals the plain one.
        icon->pixels[size_t(y) * 32 + size_t(x)] = GetBValue(c) | GetGValue(c) << 8 | GetRValue(c) << 16 | 0xFF000000u;
      }
    }
  return icon;
}

std::map<int, HICON>& standard_handles()
{
  static auto* table = new std::map<int, HICON>;  // guarded by g_icons_mutex
  return *table;
}

// Builds each standard picture on first use and then returns the same handle for it. Icons and
// cursors share numbers, so the key adds the kind: 32512 is stored under 65024 as an icon and
// 65025 as a cursor.
HICON standard_handle(int id, bool cursor)
{
  {
    std::lock_guard lock(g_icons_mutex);
    auto it = standard_handles().find(id * 2 + (cursor ? 1 : 0));
    if (it != standard_handles().end())
      return it->second;
  }
  auto icon = standard_icon(id);
  icon->is_icon = !cursor;
  // Nothing is painted for a standard cursor; show_cursor passes its number to the display instead
  // of these pixels.
  if (cursor) {
    std::fill(icon->pixels.begin(), icon->pixels.end(), 0);
    icon->hotspot = {0, 0};
  }
  // add_icon takes the mutex itself, so the lock above must be released by now. If two threads get
  // here for the same id, emplace keeps the first handle and both return that one.
  HICON handle = add_icon(icon);
  std::lock_guard lock(g_icons_mutex);
  return standard_handles().emplace(id * 2 + (cursor ? 1 : 0), handle).first->second;
}

bool is_standard_cursor(int id) { return (id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32651); }
bool is_standard_icon(int id) { return id >= 32512 && id <= 32518; }

// A 32-bit bitmap holding premultiplied pixels.
HBITMAP bitmap_from_pixels(const std::vector<uint32_t>& pixels, int width, int height)
{
  HBITMAP bitmap = create_surface_bitmap(width, height);
  BitmapPixels view;
  if (!bitmap || !bitmap_pixels(bitmap, &view))
    return bitmap;
  // Copied row by row because the surface's pitch need not equal width * 4; the signed offset also
  // allows a negative pitch.
  for (int y = 0; y < height; ++y)
    memcpy(view.bits + ptrdiff_t(y) * view.pitch, pixels.data() + size_t(y) * size_t(width), size_t(width) * 4);
  return bitmap;
}

// Reads any bitmap as 32-bit top-down pixels.
bool read_bitmap(HBITMAP bitmap, int* width, int* height, std::vector<uint32_t>* out)
{
  BITMAP info{};
  if (!bitmap || !GetObject(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0)
    return false;
  *width = info.bmWidth;
  *height = info.bmHeight;
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = info.bmWidth;
  // A negative height asks GetDIBits for the top row first, the order used by Icon::pixels.
  bmi.bmiHeader.biHeight = -info.bmHeight;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  out->assign(size_t(info.bmWidth) * size_t(info.bmHeight), 0);
  HDC dc = GetDC(nullptr);
  int lines = GetDIBits(dc, bitmap, 0, UINT(info.bmHeight), out->data(), &bmi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  return lines > 0;
}

// Draws through a temporary bitmap and DC, scaling width x height to cx x cy. The pixels must be
// premultiplied, because AC_SRC_ALPHA adds them as they are.
void draw_pixels(HDC dc, int x, int y, int cx, int cy, const std::vector<uint32_t>& pixels, int width, int height)
{
  HBITMAP bitmap = bitmap_from_pixels(pixels, width, height);
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, bitmap);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(dc, x, y, cx, cy, source, 0, 0, width, height, blend);
  // The bitmap has to be deselected before it is deleted, as GDI does not delete a bitmap that is
  // still selected into a DC.
  SelectObject(source, old);
  DeleteDC(source);
  DeleteObject(bitmap);
}

// The icon's shape in one colour (for disabled drawing).
std::vector<uint32_t> tinted(const std::vector<uint32_t>& pixels, COLORREF colour)
{
  std::vector<uint32_t> out(pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) {
    uint32_t a = pixels[i] >> 24;
    // Soft edges become hard: alpha 127 vanishes and 128 turns solid. The shadow and highlight
    // copies of a disabled picture therefore never blend with what is behind them.
    a = a > 127 ? 255 : 0;
    out[i] = (GetBValue(colour) * a / 255) | (GetGValue(colour) * a / 255) << 8 | (GetRValue(colour) * a / 255) << 16 |
             a << 24;
  }
  return out;
}

// Makes a GDI bitmap from a DIB. `data` and `size` cover the header and colour table; if `bits` is
// null, the pixels follow directly in the same block, as in a resource, otherwise they lie apart,
// as in a file with its own pixel offset.
HBITMAP bitmap_from_dib(const BYTE* data, size_t size, const BYTE* bits, size_t bits_size, UINT flags)
{
  if (size < 40)
    return nullptr;
  BITMAPINFOHEADER header;
  // Copied out because `data` may be unaligned: in a .bmp file the header starts at byte 14.
  memcpy(&header, data, sizeof header);
  if (header.biSize < 40 || header.biSize > size || header.biWidth <= 0 || header.biWidth > 32768 ||
      header.biHeight == 0 || header.biHeight > 32768 || header.biHeight < -32768)
    return nullptr;
  int bpp = header.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    return nullptr;
  size_t colours = bpp <= 8 ? (header.biClrUsed ? header.biClrUsed : (1u << bpp)) : 0;
  if (header.biCompression == 3)
    colours = 3;
  if (colours > 256 || header.biSize + colours * 4 > size)
    return nullptr;
  size_t stride = ((size_t(header.biWidth) * size_t(bpp) + 31) / 32) * 4;
  size_t need = stride * size_t(std::abs(header.biHeight));
  if (!bits) {
    bits = data + header.biSize + colours * 4;
    bits_size = size - (header.biSize + colours * 4);
  }
  if (bits_size < need)
    return nullptr;
  // An aligned copy of header and colours for GDI. The 4 spare bytes complete a BITMAPINFO, which
  // includes one colour entry, when there is no table: 40 + 4 = 44 bytes.
  std::vector<BYTE> info(header.biSize + colours * 4 + 4);
  memcpy(info.data(), data, header.biSize + colours * 4);
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap;
  if (flags & LR_CREATEDIBSECTION) {
    void* out = nullptr;
    bitmap = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &out, nullptr, 0);
    if (bitmap)
      SetDIBits(screen, bitmap, 0, UINT(std::abs(header.biHeight)), bits, reinterpret_cast<BITMAPINFO*>(info.data()),
                DIB_RGB_COLORS);
  } else {
    bitmap =
        CreateDIBitmap(screen, &header, CBM_INIT, bits, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
  }
  ReleaseDC(nullptr, screen);
  return bitmap;
}

}  // namespace

// Null hides the pointer, a standard cursor is sent as a shape number, and any other known handle
// is sent as a picture. A handle that is not in the table falls back to the arrow.
void show_cursor(HCURSOR cursor)
{
  if (!cursor) {
    display::current().set_cursor(display::Cursor::Hidden);
    return;
  }
  auto icon = find_icon(cursor);
  if (icon && icon->standard && is_standard_cursor(icon->standard)) {
    // 32640 and 32641 are shown as 32646, and 32516 and 32651 as 32512; the other standard numbers
    // are passed on unchanged.
    display::current().set_cursor(display::Cursor(icon->standard == 32640 || icon->standard == 32641 ? 32646
                                                  : icon->standard == 32516 || icon->standard == 32651
                                                      ? 32512
                                                      : icon->standard));
    return;
  }
  if (!icon || icon->width <= 0 || icon->height <= 0 ||
      icon->pixels.size() != size_t(icon->width) * size_t(icon->height)) {
    display::current().set_cursor(display::Cursor::Arrow);
    return;
  }
  // The program's own picture (an icon handle shows as a cursor too, hot spot in the middle).
  display::CursorImage image;
  image.id = reinterpret_cast<uintptr_t>(cursor);
  image.width = icon->width;
  image.height = icon->height;
  image.hotspot = icon->hotspot;
  image.pixels = icon->pixels;
  display::current().set_cursor_image(image);
}

}  // namespace plat::user

using namespace plat;
using namespace plat::user;

// The zero size ends up as a wish for 32x32 in LoadImageA, and LR_SHARED makes DestroyIcon leave
// the result alone.
HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName)
{
  return static_cast<HICON>(LoadImageA(hInstance, lpIconName, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName)
{
  return static_cast<HCURSOR>(LoadImageA(hInstance, lpCursorName, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

HANDLE WINAPI LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad)
{
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A name whose value fits in 16 bits is a resource number made by MAKEINTRESOURCE, not a pointer
  // to text, and must not be read as a string.
  bool by_id = (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0;
  int id = by_id ? int(reinterpret_cast<ULONG_PTR>(name)) : 0;
  if (type == IMAGE_BITMAP) {
    if (fuLoad & LR_LOADFROMFILE) {
      std::vector<BYTE> data = read_file(name, 64u << 20);
      // A .bmp needs at least its 14-byte file header and a 40-byte info header. A missing or
      // oversized file arrives here as empty data and fails the same test.
      if (data.size() < 14 + 40 || data[0] != 'B' || data[1] != 'M') {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
      }
      uint32_t offset = plat::Reader(data.data(), data.size()).u32_at(10);
      if (offset < 14 + 40 || offset > data.size()) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
      }
      // What lies between the file header and the pixel offset is header and palette. The pixels
      // are passed separately, so a gap before them does no harm.
      return bitmap_from_dib(data.data() + 14, offset - 14, data.data() + offset, data.size() - offset, fuLoad);
    }
    HRSRC resource = FindResourceA(hInst, name, RT_BITMAP);
    if (!resource) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(hInst, resource)));
    return data ? bitmap_from_dib(data, SizeofResource(hInst, resource), nullptr, 0, fuLoad) : nullptr;
  }
  if (type != IMAGE_ICON && type != IMAGE_CURSOR) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  bool cursor = type == IMAGE_CURSOR;
  // Standard numbers count only without an instance; with one, the same number names a resource of
  // that module. This comes before the LR_LOADFROMFILE test.
  if (by_id && !hInst && (cursor ? is_standard_cursor(id) : is_standard_icon(id)))
    return standard_handle(id, cursor);
  // The wanted size only chooses among the stored images. The icon keeps the size of the image
  // found and is scaled when drawn.
  int want_x = cx ? cx : 32, want_y = cy ? cy : 32;
  std::shared_ptr<Icon> icon = (fuLoad & LR_LOADFROMFILE) ? icon_from_file(name, cursor, want_x, want_y)
                                                          : icon_from_resource(hInst, name, cursor, want_x, want_y);
  if (!icon) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  icon->shared = (fuLoad & LR_SHARED) != 0;
  return add_icon(icon);
}

HBITMAP WINAPI LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName)
{
  return static_cast<HBITMAP>(LoadImageA(hInstance, lpBitmapName, IMAGE_BITMAP, 0, 0, 0));
}

// Copies the pixels out of the given bitmaps, which stay the caller's to delete.
HICON WINAPI CreateIconIndirect(PICONINFO piconinfo)
{
  if (!piconinfo || !piconinfo->hbmMask) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  int mw, mh;
  std::vector<uint32_t> mask;
  if (!read_bitmap(piconinfo->hbmMask, &mw, &mh, &mask))
    return nullptr;
  auto icon = std::make_shared<Icon>();
  icon->is_icon = piconinfo->fIcon != FALSE;
  icon->hotspot = icon->is_icon ? POINT{mw / 2, mh / 2} : POINT{LONG(piconinfo->xHotspot), LONG(piconinfo->yHotspot)};
  if (piconinfo->hbmColor) {
    int cw, ch;
    std::vector<uint32_t> colour;
    if (!read_bitmap(piconinfo->hbmColor, &cw, &ch, &colour))
      return nullptr;
    bool any_alpha = std::any_of(colour.begin(), colour.end(), [](uint32_t p) { return (p >> 24) != 0; });
    icon->width = cw;
    icon->height = ch;
    icon->pixels.resize(colour.size());
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x) {
        uint32_t p = colour[size_t(y) * size_t(cw) + size_t(x)];
        // Where the mask is smaller than the colour bitmap, the pixels it does not cover are
        // opaque. If any colour pixel has alpha, the mask is not used at all.
        bool transparent = y < mh && x < mw && (mask[size_t(y) * size_t(mw) + size_t(x)] & 0xFFFFFF) != 0;
        uint32_t a = any_alpha ? p >> 24 : (transparent ? 0 : 255);
        icon->pixels[size_t(y) * size_t(cw) + size_t(x)] = ((p & 0xFF) * a / 255) | (((p >> 8) & 0xFF) * a / 255) << 8 |
                                                           (((p >> 16) & 0xFF) * a / 255) << 16 | a << 24;
      }
  } else {
    // A monochrome icon: the upper half of the mask is AND, the lower XOR.
    icon->width = mw;
    icon->height = mh / 2;
    icon->pixels.assign(size_t(mw) * size_t(mh / 2), 0);
    for (int y = 0; y < mh / 2; ++y)
      for (int x = 0; x < mw; ++x) {
        // A 32x64 mask gives a 32x32 icon whose row 0 takes its XOR bits from row 32. A set AND
        // bit makes the pixel transparent whatever the XOR bit says; otherwise XOR chooses white
        // or black.
        bool and_bit = (mask[size_t(y) * size_t(mw) + size_t(x)] & 0xFFFFFF) != 0;
        bool xor_bit = (mask[size_t(y + mh / 2) * size_t(mw) + size_t(x)] & 0xFFFFFF) != 0;
        icon->pixels[size_t(y) * size_t(mw) + size_t(x)] = and_bit ? 0 : (xor_bit ? 0xFFFFFFFFu : 0xFF000000u);
      }
  }
  return add_icon(icon);
}

HICON WINAPI CopyIcon(HICON hIcon)
{
  auto icon = find_icon(hIcon);
  if (!icon) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto copy = std::make_shared<Icon>(*icon);
  // The copy belongs to the caller, so DestroyIcon must be able to remove it even if the source
  // was shared. `standard` is copied as well, so a copied system cursor still shows its system
  // shape.
  copy->shared = false;
  return add_icon(copy);
}

BOOL WINAPI DestroyIcon(HICON hIcon)
{
  std::lock_guard lock(g_icons_mutex);
  auto it = icons().find(reinterpret_cast<uintptr_t>(hIcon));
  if (it == icons().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!it->second->shared)
    icons().erase(it);
  return TRUE;
}

BOOL WINAPI DestroyCursor(HCURSOR hCursor) { return DestroyIcon(hCursor); }

// Both bitmaps are new on every call, and the caller must delete them.
BOOL WINAPI GetIconInfo(HICON hIcon, PICONINFO piconinfo)
{
  auto icon = find_icon(hIcon);
  if (!icon || !piconinfo) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  piconinfo->fIcon = icon->is_icon;
  piconinfo->xHotspot = DWORD(icon->hotspot.x);
  piconinfo->yHotspot = DWORD(icon->hotspot.y);
  piconinfo->hbmColor = bitmap_from_pixels(icon->pixels, icon->width, icon->height);
  // CreateBitmap takes rows padded to 16 bits, not to 32 as in a DIB: a width of 17 needs 4 bytes
  // and a width of 16 only 2.
  int stride = ((icon->width + 15) / 16) * 2;
  std::vector<BYTE> bits(size_t(stride) * size_t(icon->height), 0);
  // Pixels less than half opaque get a set mask bit, meaning transparent. The leftmost pixel is
  // the top bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
  for (int y = 0; y < icon->height; ++y)
    for (int x = 0; x < icon->width; ++x)
      if ((icon->pixels[size_t(y) * size_t(icon->width) + size_t(x)] >> 24) < 128)
        bits[size_t(y) * size_t(stride) + size_t(x / 8)] |= BYTE(0x80 >> (x % 8));
  piconinfo->hbmMask = CreateBitmap(icon->width, icon->height, 1, 1, bits.data());
  return TRUE;
}

BOOL WINAPI DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT,
                       HBRUSH hbrFlickerFreeDraw, UINT diFlags)
{
  auto icon = find_icon(hIcon);
  if (!icon || !hdc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A zero size means 32 with DI_DEFAULTSIZE and the icon's own size without it; each axis is
  // decided separately.
  int cx = cxWidth ? cxWidth : (diFlags & DI_DEFAULTSIZE) ? 32 : icon->width;
  int cy = cyWidth ? cyWidth : (diFlags & DI_DEFAULTSIZE) ? 32 : icon->height;
  if (hbrFlickerFreeDraw) {
    RECT r{xLeft, yTop, xLeft + cx, yTop + cy};
    FillRect(hdc, &r, hbrFlickerFreeDraw);
  }
  // The mask alone is drawn white where the icon is transparent and black elsewhere. Both have
  // full alpha, so they replace the background.
  if ((diFlags & DI_NORMAL) == DI_MASK) {
    std::vector<uint32_t> mask(icon->pixels.size());
    for (size_t i = 0; i < mask.size(); ++i)
      mask[i] = (icon->pixels[i] >> 24) < 128 ? 0xFFFFFFFFu : 0xFF000000u;
    draw_pixels(hdc, xLeft, yTop, cx, cy, mask, icon->width, icon->height);
    return TRUE;
  }
  if ((diFlags & DI_NORMAL) == DI_IMAGE) {
    std::vector<uint32_t> image(icon->pixels);
    // Full alpha turns the blend into a plain copy. Fully transparent pixels come out black, since
    // premultiplying had already cleared their colour.
    for (auto& p : image)
      p |= 0xFF000000u;
    draw_pixels(hdc, xLeft, yTop, cx, cy, image, icon->width, icon->height);
    return TRUE;
  }
  draw_pixels(hdc, xLeft, yTop, cx, cy, icon->pixels, icon->width, icon->height);
  return TRUE;
}

BOOL WINAPI DrawIcon(HDC hDC, int X, int Y, HICON hIcon)
{
  return DrawIconEx(hDC, X, Y, hIcon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

BOOL WINAPI DrawStateA(HDC hdc, HBRUSH hbrFore, DRAWSTATEPROC qfnCallBack, LPARAM lData, WPARAM wData, int x, int y,
                       int cx, int cy, UINT uFlags)
{
  if (!hdc)
    return FALSE;
  UINT kind = uFlags & 0x000F;
  bool disabled = (uFlags & DSS_DISABLED) != 0;
  switch (kind) {
  case DST_ICON: {
    auto icon = find_icon(reinterpret_cast<HICON>(lData));
    if (!icon)
      return FALSE;
    int w = cx ? cx : icon->width, h = cy ? cy : icon->height;
    // The highlight is drawn first, one pixel down and right, and the shadow colour over it. In
    // the other order the highlight would cover the shape.
    if (disabled) {
      draw_pixels(hdc, x + 1, y + 1, w, h, tinted(icon->pixels, GetSysColor(COLOR_3DHILIGHT)), icon->width,
                  icon->height);
      draw_pixels(hdc, x, y, w, h, tinted(icon->pixels, GetSysColor(COLOR_3DSHADOW)), icon->width, icon->height);
    } else {
      draw_pixels(hdc, x, y, w, h, icon->pixels, icon->width, icon->height);
    }
    return TRUE;
  }
  case DST_BITMAP: {
    auto bitmap = reinterpret_cast<HBITMAP>(lData);
    int w, h;
    std::vector<uint32_t> pixels;
    if (!read_bitmap(bitmap, &w, &h, &pixels))
      return FALSE;
    int dw = cx ? cx : w, dh = cy ? cy : h;
    if (disabled) {
      // Dark pixels make the shape, as Windows' embossed look does.
      std::vector<uint32_t> shape(pixels.size());
      for (size_t i = 0; i < pixels.size(); ++i) {
        uint32_t p = pixels[i];
        // The weights add up to 100, so luma stays within 0 to 255. A grey of 128 is below 160 and
        // joins the shape, while a light grey of 192 drops out.
        int luma = int(((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100;
        shape[i] = luma < 160 ? 0xFF000000u : 0;
      }
      draw_pixels(hdc, x + 1, y + 1, dw, dh, tinted(shape, GetSysColor(COLOR_3DHILIGHT)), w, h);
      draw_pixels(hdc, x, y, dw, dh, tinted(shape, GetSysColor(COLOR_3DSHADOW)), w, h);
    } else {
      // The fourth byte of a plain bitmap is often 0, which would make it invisible in AlphaBlend.
      for (auto& p : pixels)
        p |= 0xFF000000u;
      draw_pixels(hdc, x, y, dw, dh, pixels, w, h);
    }
    return TRUE;
  }
  case DST_TEXT:
  case DST_PREFIXTEXT: {
    auto text = reinterpret_cast<LPCSTR>(lData);
    if (!text)
      return FALSE;
    // A count of 0 means the text ends at its null character, which DrawText expresses as -1.
    int length = wData ? int(wData) : -1;
    UINT format = DT_LEFT | DT_TOP | DT_SINGLELINE | (kind == DST_TEXT ? DT_NOPREFIX : 0);
    // A zero width or height leaves that side practically unbounded.
    RECT r{x, y, x + (cx ? cx : 32767), y + (cy ? cy : 32767)};
    int mode = SetBkMode(hdc, TRANSPARENT);
    COLORREF old = GetTextColor(hdc);
    if (disabled) {
      RECT shadow = r;
      OffsetRect(&shadow, 1, 1);
      SetTextColor(hdc, GetSysColor(COLOR_3DHILIGHT));
      DrawText(hdc, text, length, &shadow, format);
      SetTextColor(hdc, GetSysColor(COLOR_3DSHADOW));
    } else if (hbrFore) {
      LOGBRUSH brush{};
      if (GetObject(hbrFore, sizeof brush, &brush))
        SetTextColor(hdc, brush.lbColor);
    }
    DrawText(hdc, text, length, &r, format);
    SetTextColor(hdc, old);
    SetBkMode(hdc, mode);
    return TRUE;
  }
  case DST_COMPLEX: {
    if (!qfnCallBack)
      return FALSE;
    POINT old;
    // The callback draws as if its picture started at (0, 0). The offset adds to the origin
    // already set, which is put back afterwards whatever the callback returns.
    OffsetViewportOrgEx(hdc, x, y, &old);
    BOOL ok = qfnCallBack(hdc, lData, wData, cx, cy);
    SetViewportOrgEx(hdc, old.x, old.y, nullptr);
    return ok;
  }
  default:
    return FALSE;
  }
}
