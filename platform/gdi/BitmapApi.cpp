// Bitmaps and DIBs: creation, bits in and out, DIBs drawn to a DC, single pixels.
#include <algorithm>
#include <cstring>

#include "Raster.h"

using namespace plat::gdi;

namespace {

// A null pointer passes through as a null handle, so callers can hand over the result of make_ddb
// directly.
HBITMAP add_bitmap(std::shared_ptr<Bitmap> b) { return b ? static_cast<HBITMAP>(add_object(b)) : nullptr; }

// Whether bitmaps compatible with this DC are monochrome: a memory DC holding a monochrome
// bitmap (as a fresh memory DC does) makes monochrome bitmaps, as on Windows.
bool compatible_is_mono(HDC hdc)
{
  // A handle that find_dc does not resolve counts as colour, which gives 32-bit bitmaps.
  auto dc = find_dc(hdc);
  return dc && dc->type == Dc::Type::Memory && dc->is_mono();
}

// A bitmap view over DIB bits that the caller owns (no copy): `lines` rows of the layout that
// `info` describes. Answers FALSE for an unsupported header.
bool dib_view(const BITMAPINFO* info, UINT usage, const void* bits, int lines, Bitmap& view)
{
  if (!info || !bits)
    return false;
  BITMAPINFOHEADER h = info->bmiHeader;
  if (lines <= 0)
    return false;
  // The sign, which carries the row order, comes from the header, but the size comes from `lines`,
  // since `bits` may hold just a band of the image.
  int height = h.biHeight < 0 ? -lines : lines;
  BITMAPINFO* copy = nullptr;
  std::vector<BYTE> buf;
  // make_dib validates the header and reads the colour table; its pixels are not used.
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > 4096)
    return false;
  // Bytes that follow the header and must be copied with it. A 4-bit DIB with biClrUsed 5 has 20
  // bytes of colours; with 0, or a count above 16, the full 16 entries (64 bytes) are taken.
  size_t extra = 0;
  if (h.biBitCount <= 8 && h.biBitCount > 0) {
    size_t full = size_t(1) << h.biBitCount;
    extra = (h.biClrUsed && h.biClrUsed <= full ? h.biClrUsed : full) * sizeof(RGBQUAD);
  } else if (h.biCompression == BI_BITFIELDS) {
    extra = 3 * sizeof(DWORD);
  }
  // Zero-filled with room for the masks and 256 colours, so that a short colour table is followed
  // by black entries instead of memory past the caller's structure.
  buf.assign(h.biSize + 3 * sizeof(DWORD) + 256 * sizeof(RGBQUAD), 0);
  std::memcpy(buf.data(), info, h.biSize + extra);
  copy = reinterpret_cast<BITMAPINFO*>(buf.data());
  copy->bmiHeader.biHeight = height;
  // Validate without allocating the full image: a one-row probe.
  BITMAPINFOHEADER probe = copy->bmiHeader;
  copy->bmiHeader.biHeight = height < 0 ? -1 : 1;
  auto meta = make_dib(copy, usage);
  copy->bmiHeader = probe;
  if (!meta)
    return false;
  // The view refers to the caller's pixels, so they must outlive it. Its height is the band's line
  // count, not the height in the header.
  view.dib = true;
  view.bpp = meta->bpp;
  view.width = meta->width;
  view.height = lines;
  view.colors = meta->colors;
  view.stride = meta->stride;
  view.top_down = h.biHeight < 0;
  BYTE* base = const_cast<BYTE*>(static_cast<const BYTE*>(bits));
  if (view.top_down) {
    view.top = base;
    view.pitch = view.stride;
  } else {
    // Bottom-up bits store the lowest row first, so the top row is the last one in memory and the
    // pitch is negative. With stride 8 and 3 lines, top is base + 16 and each further row lies 8
    // bytes earlier.
    view.top = base + size_t(view.stride) * size_t(lines - 1);
    view.pitch = -view.stride;
  }
  return true;
}

int dib_height(const BITMAPINFO* info)
{
  LONG h = info->bmiHeader.biHeight;
  return h < 0 ? -h : h;
}

// Rows of `src` written into `dst` with the conversion a DDB needs (colours to monochrome by
// brightness).
void copy_rows(const Bitmap& src, int src_row, Bitmap& dst, int dst_row, int rows)
{
  // Columns beyond the narrower bitmap are left alone. Rows are not clipped here: the caller must
  // pass ranges that lie inside both bitmaps.
  int w = std::min(src.width, dst.width);
  std::vector<uint32_t> buf(size_t(std::max(w, 1)));
  for (int r = 0; r < rows; ++r) {
    // When both sides are monochrome, or neither is, the words go through unchanged; the two
    // branches below handle just the mixed cases.
    read_row(src, 0, src_row + r, w, buf.data());
    if (dst.is_mono() && !src.is_mono())
      for (auto& v : buf)
        v = mono_word(colour_is_light(pixel_to_colorref(v)));
    else if (!dst.is_mono() && src.is_mono())
      for (auto& v : buf)
        v = v ? 0xFFFFFF : 0;
    write_row(dst, 0, dst_row + r, w, buf.data());
  }
}

}  // namespace

HBITMAP WINAPI CreateBitmap(int w, int h, UINT planes, UINT bpp, CONST VOID* bits)
{
  // An empty size yields the shared stock bitmap, and this comes before the other arguments are
  // checked.
  if (w == 0 || h == 0)
    return static_cast<HBITMAP>(stock_mono_bitmap()->handle);
  // Depths round up to the next one a bitmap can have.
  int depth = 0;
  // For example 15 becomes 16 and 0 becomes 1, while 33 finds no candidate and leaves depth at 0,
  // which the check below rejects.
  for (int candidate : {1, 4, 8, 16, 24, 32})
    if (bpp <= UINT(candidate)) {
      depth = candidate;
      break;
    }
  if (w < 0 || h < 0 || planes != 1 || !depth) {
    set_error(kErrorInvalidParameter);
    return nullptr;
  }
  auto b = make_ddb(w, h, depth);
  if (!b)
    return nullptr;
  // The bitmap has to be registered before its bits are set, because SetBitmapBits looks it up by
  // handle. `bits` must hold h full rows of reported_stride bytes.
  if (bits)
    SetBitmapBits(static_cast<HBITMAP>(add_object(b)), DWORD(b->reported_stride()) * DWORD(h), bits);
  else
    add_object(b);
  return static_cast<HBITMAP>(b->handle);
}

HBITMAP WINAPI CreateBitmapIndirect(CONST BITMAP* bm)
{
  if (!bm)
    return nullptr;
  // bmWidthBytes is not consulted: the rows are read at the stride that the new bitmap reports for
  // its width and depth.
  return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy)
{
  // A null hdc is accepted here and leads to a 32-bit bitmap; only a non-null handle that does not
  // resolve is an error.
  if (hdc && !find_dc(hdc)) {
    set_error(kErrorInvalidHandle);
    return nullptr;
  }
  if (cx == 0 || cy == 0)
    return static_cast<HBITMAP>(stock_mono_bitmap()->handle);
  if (cx < 0 || cy < 0) {
    set_error(kErrorInvalidParameter);
    return nullptr;
  }
  return add_bitmap(make_ddb(cx, cy, compatible_is_mono(hdc) ? 1 : 32));
}

HBITMAP WINAPI CreateDIBSection(HDC hdc, CONST BITMAPINFO* bmi, UINT usage, VOID** bits, HANDLE section, DWORD)
{
  // Cleared first so that each failure path below leaves the caller with a null pointer.
  if (bits)
    *bits = nullptr;
  if ((hdc && !find_dc(hdc)) || section) {
    set_error(kErrorInvalidParameter);
    return nullptr;
  }
  auto b = make_dib(bmi, usage);
  if (!b) {
    set_error(kErrorInvalidParameter);
    return nullptr;
  }
  // The caller gets the address of the bitmap's own storage, not a copy, so it is usable only
  // while the bitmap exists and its storage is not reallocated.
  if (bits)
    *bits = b->storage.data();
  return add_bitmap(b);
}

int WINAPI SetDIBits(HDC, HBITMAP hbm, UINT start, UINT lines, CONST VOID* bits, CONST BITMAPINFO* bmi, UINT usage)
{
  auto b = find_bitmap(hbm);
  if (!b || !bits || !bmi) {
    set_error(kErrorInvalidParameter);
    return 0;
  }
  int total = dib_height(bmi);
  if (int(start) >= total)
    return 0;
  // Lines past the end of the DIB described by the header are dropped, so `lines` may be larger
  // than what remains after `start`.
  int n = std::min<int>(int(lines), total - int(start));
  Bitmap view;
  if (!dib_view(bmi, usage, bits, n, view)) {
    set_error(kErrorInvalidParameter);
    return 0;
  }
  // Scan lines count from the bottom for bottom-up DIBs and from the top for top-down ones.
  int first_top_row = view.top_down ? int(start) : total - int(start) - n;
  // A DIB taller than the bitmap is lined up at the top and cut off at the bottom. If the band
  // starts at row 5 of a 6-row bitmap, one of its 3 rows is written.
  int rows = std::min(n, b->height - first_top_row);
  int skip = first_top_row < 0 ? -first_top_row : 0;
  if (rows - skip <= 0)
    return 0;
  copy_rows(view, skip, *b, first_top_row + skip, rows - skip);
  // Counts the scan lines taken from the caller, including those cut off below the bitmap.
  return n;
}

HBITMAP WINAPI CreateDIBitmap(HDC hdc, CONST BITMAPINFOHEADER* h, DWORD init, CONST VOID* bits, CONST BITMAPINFO* bmi,
                              UINT usage)
{
  if (!h)
    return nullptr;
  // The new bitmap's size comes from `h`, whereas the layout of `bits` is read from `bmi`. A
  // negative height only marks the row order, so its magnitude is used.
  int w = h->biWidth, hh = h->biHeight < 0 ? -h->biHeight : h->biHeight;
  HBITMAP out = CreateCompatibleBitmap(hdc ? hdc : nullptr, w, hh);
  if (!out)
    return nullptr;
  // Pixels are set only with CBM_INIT and both pointers present. The result of SetDIBits is not
  // examined, so the handle is returned either way.
  if ((init & CBM_INIT) && bits && bmi)
    SetDIBits(hdc, out, 0, UINT(hh), bits, bmi, usage);
  return out;
}

int WINAPI GetDIBits(HDC, HBITMAP hbm, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO bmi, UINT usage)
{
  auto b = find_bitmap(hbm);
  if (!b || !bmi || bmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) {
    set_error(kErrorInvalidParameter);
    return 0;
  }
  BITMAPINFOHEADER& h = bmi->bmiHeader;
  // Without a pixel buffer this is a query: the header is filled in and the bitmap's height
  // returned.
  if (!bits) {
    // A bit count of 0 asks for the bitmap's own depth and gets no colour table; any other value
    // is kept as the requested depth, and a table is written if it is 8 or less.
    bool want_table = h.biBitCount != 0;
    h.biWidth = b->width;
    h.biHeight = b->dib && b->top_down ? -b->height : b->height;
    h.biPlanes = 1;
    if (!want_table)
      h.biBitCount = WORD(b->bpp);
    h.biCompression = BI_RGB;
    // Each line is padded to a multiple of 4 bytes: 10 pixels at 24 bits are 240 bits, which take
    // 8 DWORDs or 32 bytes.
    h.biSizeImage = DWORD(((b->width * h.biBitCount + 31) / 32) * 4) * DWORD(b->height);
    if (want_table && h.biBitCount <= 8) {
      // The table starts right after the biSize bytes of the header, and the caller must have room
      // there for all 2^biBitCount entries.
      RGBQUAD* table = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(bmi) + h.biSize);
      size_t n = size_t(1) << h.biBitCount;
      for (size_t i = 0; i < n; ++i) {
        if (b->is_mono()) {
          BYTE v = i ? 255 : 0;
          table[i] = RGBQUAD{v, v, v, 0};
        } else {
          table[i] = i < b->colors.size() ? b->colors[i] : RGBQUAD{0, 0, 0, 0};
        }
      }
    }
    return b->height;
  }
  int bpp = h.biBitCount;
  // There is no scaling or cropping across: the requested width must equal the bitmap's.
  if (h.biWidth != b->width || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)) {
    set_error(kErrorInvalidParameter);
    return 0;
  }
  // Indexed output only from a bitmap with the same depth, whose indices copy unchanged.
  if (bpp <= 8 && b->bpp != bpp) {
    set_error(kErrorInvalidParameter);
    return 0;
  }
  int total = b->height;
  if (int(start) >= total)
    return 0;
  int n = std::min<int>(int(lines), total - int(start));
  h.biCompression = BI_RGB;
  bool top_down = h.biHeight < 0;
  // The output stride is worked out from the requested depth and can differ from the bitmap's own
  // stride.
  int stride = ((b->width * bpp + 31) / 32) * 4;
  BYTE* out = static_cast<BYTE*>(bits);
  std::vector<uint32_t> row(size_t(b->width));
  for (int i = 0; i < n; ++i) {
    // Output line i holds scan line start + i (counted from the bottom for bottom-up output).
    int scan = int(start) + i;
    int src_row = top_down ? scan : total - 1 - scan;
    BYTE* dst = out + size_t(i) * stride;
    if (bpp <= 8) {
      // The smaller stride bounds the copy, so neither the source row nor the output line is
      // overrun.
      std::memcpy(dst, b->row(src_row), size_t(std::min(stride, b->stride)));
      continue;
    }
    read_row(*b, 0, src_row, b->width, row.data());
    if (b->is_mono())
      for (auto& v : row)
        v = v ? 0xFFFFFF : 0;
    if (bpp == 32) {
      std::memcpy(dst, row.data(), row.size() * 4);
    } else {
      for (int x = 0; x < b->width; ++x) {
        // The low byte of a pixel word is blue, which gives the B, G, R order of a 24-bit DIB.
        // Padding bytes at the end of the line are not written.
        dst[x * 3] = BYTE(row[size_t(x)]);
        dst[x * 3 + 1] = BYTE(row[size_t(x)] >> 8);
        dst[x * 3 + 2] = BYTE(row[size_t(x)] >> 16);
      }
    }
  }
  // The copied indices mean nothing without their colours, so the whole table is filled; entries
  // beyond the bitmap's own palette become black.
  if (bpp <= 8) {
    RGBQUAD* table = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(bmi) + h.biSize);
    size_t count = size_t(1) << bpp;
    for (size_t i = 0; i < count; ++i) {
      if (b->is_mono()) {
        BYTE v = i ? 255 : 0;
        table[i] = RGBQUAD{v, v, v, 0};
      } else {
        table[i] = i < b->colors.size() ? b->colors[i] : RGBQUAD{0, 0, 0, 0};
      }
    }
  }
  (void)usage;
  return n;
}

namespace {

// One row of a DDB in its created format: 1 and 32 bits as held, 24 bits as BGR triples and
// 16 bits as 5-5-5 words. Answers false for the palette depths (4 and 8), which hold no bits here.
bool pack_row(const Bitmap& b, int y, BYTE* out)
{
  // The depth the bitmap reports can differ from how it is held: DDBs reported as 16 or 24 bits
  // are kept as 32-bit words and need converting. `out` must have room for a full row.
  int depth = b.reported_bpp();
  if (b.dib || depth == 1 || depth == 32) {
    std::memcpy(out, b.row(y), size_t(b.stride));
    return true;
  }
  const auto* px = reinterpret_cast<const uint32_t*>(b.row(y));
  for (int x = 0; x < b.width; ++x) {
    uint32_t v = px[x];
    if (depth == 24) {
      out[x * 3] = BYTE(v);
      out[x * 3 + 1] = BYTE(v >> 8);
      out[x * 3 + 2] = BYTE(v >> 16);
    } else if (depth == 16) {
      // Keeps the top five bits of each channel: 0xFF8040 gives 31, 16 and 8, packed as 0x7E08.
      uint16_t w = uint16_t(((v >> 19) & 0x1F) << 10 | ((v >> 11) & 0x1F) << 5 | ((v >> 3) & 0x1F));
      std::memcpy(out + x * 2, &w, 2);
    } else {
      return false;
    }
  }
  return true;
}

bool unpack_row(Bitmap& b, int y, const BYTE* in)
{
  // The reverse of pack_row, with the same cases, so a row that one refuses the other refuses too.
  int depth = b.reported_bpp();
  if (b.dib || depth == 1 || depth == 32) {
    std::memcpy(b.row(y), in, size_t(b.stride));
    return true;
  }
  auto* px = reinterpret_cast<uint32_t*>(b.row(y));
  for (int x = 0; x < b.width; ++x) {
    if (depth == 24) {
      px[x] = uint32_t(in[x * 3 + 2]) << 16 | uint32_t(in[x * 3 + 1]) << 8 | in[x * 3];
    } else if (depth == 16) {
      uint16_t w;
      std::memcpy(&w, in + x * 2, 2);
      // Repeating the high bits at the bottom spreads 0 to 31 over the full 0 to 255: 31 becomes
      // 255 and 16 becomes 132. Packing 132 again gives 16, so the stored value is stable.
      auto widen = [](uint32_t five) { return (five << 3) | (five >> 2); };
      px[x] = widen((w >> 10) & 0x1F) << 16 | widen((w >> 5) & 0x1F) << 8 | widen(w & 0x1F);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

LONG WINAPI GetBitmapBits(HBITMAP hbm, LONG cb, LPVOID out)
{
  auto b = find_bitmap(hbm);
  if (!b || cb < 0)
    return 0;
  LONG stride = b->reported_stride();
  LONG total = stride * b->height;
  // A null buffer asks for the size needed.
  if (!out)
    return total;
  LONG n = std::min(cb, total);
  BYTE* dst = static_cast<BYTE*>(out);
  std::vector<BYTE> row(static_cast<size_t>(stride));
  // Rows go through a scratch buffer so that the last one can be cut short: with stride 4 and cb
  // 10, the copies are 4, 4 and 2 bytes.
  for (LONG off = 0, y = 0; off < n; off += stride, ++y) {
    if (!pack_row(*b, int(y), row.data()))
      return 0;
    std::memcpy(dst + off, row.data(), size_t(std::min<LONG>(stride, n - off)));
  }
  return n;
}

LONG WINAPI SetBitmapBits(HBITMAP hbm, DWORD cb, CONST VOID* in)
{
  auto b = find_bitmap(hbm);
  if (!b || !in)
    return 0;
  LONG stride = b->reported_stride();
  LONG total = stride * b->height;
  // The count is capped before it becomes a signed LONG, as a larger DWORD would turn negative.
  LONG n = std::min<LONG>(LONG(std::min<DWORD>(cb, DWORD(INT32_MAX))), total);
  const BYTE* src = static_cast<const BYTE*>(in);
  std::vector<BYTE> row(static_cast<size_t>(stride));
  for (LONG off = 0, y = 0; off < n; off += stride, ++y) {
    // A partial last row keeps the rest of its pixels.
    pack_row(*b, int(y), row.data());
    std::memcpy(row.data(), src + off, size_t(std::min<LONG>(stride, n - off)));
    if (!unpack_row(*b, int(y), row.data()))
      return 0;
  }
  return n;
}

namespace {

// Draws DIB bits through the blit engine. DIB coordinates: for a bottom-up DIB, ySrc counts
// from the bottom edge; `first_line`/`lines` say which scan lines `bits` holds.
int draw_dib(HDC hdc, int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs, const void* bits,
             const BITMAPINFO* bmi, UINT usage, DWORD code, int first_line, int lines)
{
  auto dc = find_dc(hdc);
  if (!dc || !bmi || !bits) {
    set_error(kErrorInvalidParameter);
    return 0;
  }
  int total = dib_height(bmi);
  // Limits the band to the height in the header; a negative first_line is refused before the
  // clipped count is used.
  lines = std::min(lines, total - first_line);
  Bitmap view;
  if (first_line < 0 || lines <= 0 || !dib_view(bmi, usage, bits, lines, view)) {
    set_error(kErrorInvalidParameter);
    return 0;
  }
  bool top_down = bmi->bmiHeader.biHeight < 0;
  // Top row of the source rectangle in whole-DIB top-down rows, then in the view's rows.
  int ahs = hs < 0 ? -hs : hs;
  int src_top = top_down ? ys : total - ys - ahs;
  int view_first = top_down ? first_line : total - first_line - lines;
  BlitSource src;
  src.bitmap = &view;
  src.dc = dc.get();
  // Mirrored only when the signs differ: two negative extents cancel out.
  src.mirror_x = (wd < 0) != (ws < 0);
  src.mirror_y = (hd < 0) != (hs < 0);
  src.halftone = dc->state.stretch_mode == HALFTONE;
  RECT across = extent_rect(xs, 0, ws, 1);
  src.rect = RECT{across.left, src_top - view_first, across.right, src_top - view_first + ahs};
  // Only the origin is mapped to device coordinates; the extents are used as given.
  RECT dst = extent_rect(dc->sx(xd), dc->sy(yd), wd, hd);
  // The third byte of the code is the index of the ternary operation: SRCCOPY, 0x00CC0020, gives
  // 0xCC.
  uint8_t rop = uint8_t(code >> 16);
  std::vector<uint32_t> p;
  SpanWalker walker(*dc, dst, &src);
  const Brush& brush = *dc->state.brush;
  walker.run([&](uint32_t* d, const uint32_t* s, int x, int y, int n) {
    // The brush row is built only for operations that read it; otherwise p stays empty and a null
    // pattern is passed on.
    if (rop_uses_pattern(rop)) {
      p.resize(size_t(n));
      brush_row(*dc, brush, x, y, n, p.data(), nullptr);
    }
    if (dc->is_mono()) {  // DIB colours reach a monochrome target by brightness
      // The source span is const, so the converted words go into a scratch vector that each thread
      // keeps and reuses from span to span.
      static thread_local std::vector<uint32_t> m;
      m.assign(s, s + n);
      for (auto& v : m)
        v = mono_word(colour_is_light(pixel_to_colorref(v)));
      apply_rop3(rop, d, m.data(), p.empty() ? nullptr : p.data(), n);
      return;
    }
    apply_rop3(rop, d, s, p.empty() ? nullptr : p.data(), n);
  });
  return lines;
}

}  // namespace

int WINAPI SetDIBitsToDevice(HDC hdc, int xd, int yd, DWORD w, DWORD h, int xs, int ys, UINT start, UINT lines,
                             CONST VOID* bits, CONST BITMAPINFO* bmi, UINT usage)
{
  // draw_dib takes negative extents as mirroring, so sizes that would turn negative as an int are
  // refused here.
  if (int(w) < 0 || int(h) < 0)
    return 0;
  return draw_dib(hdc, xd, yd, int(w), int(h), xs, ys, int(w), int(h), bits, bmi, usage, SRCCOPY, int(start),
                  int(lines));
}

int WINAPI StretchDIBits(HDC hdc, int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs, CONST VOID* bits,
                         CONST BITMAPINFO* bmi, UINT usage, DWORD rop)
{
  // Must come before dib_height, which dereferences the header.
  if (!bmi)
    return 0;
  int n = draw_dib(hdc, xd, yd, wd, hd, xs, ys, ws, hs, bits, bmi, usage, rop, 0, dib_height(bmi));
  // Success is reported as the source height asked for, not as the line count that draw_dib
  // returns.
  return n ? (hs < 0 ? -hs : hs) : 0;
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y)
{
  auto dc = find_dc(hdc);
  if (!dc || !dc->target())
    return CLR_INVALID;
  int px = dc->sx(x), py = dc->sy(y);
  // The clip is tested in device coordinates, and doing so first keeps the row access below to
  // pixels inside it.
  if (!dc->clip().contains(px, py))
    return CLR_INVALID;
  uint32_t w;
  read_row(*dc->target(), px, py, 1, &w);
  if (dc->is_mono())
    return w ? RGB(255, 255, 255) : 0;
  return pixel_to_colorref(w);
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF c)
{
  auto dc = find_dc(hdc);
  if (!dc || !dc->target())
    return CLR_INVALID;
  int px = dc->sx(x), py = dc->sy(y);
  if (!dc->clip().contains(px, py))
    return CLR_INVALID;
  uint32_t w = color_for_target(*dc, c);
  write_row(*dc->target(), px, py, 1, &w);
  // A monochrome target reports the black or white that was stored, not the colour asked for.
  if (dc->is_mono())
    return w ? RGB(255, 255, 255) : 0;
  // Dropping the high byte also keeps a successful result from ever equalling CLR_INVALID, which
  // SetPixelV relies on.
  return c & 0xFFFFFF;
}

// FALSE therefore means no DC, no target bitmap or a point outside the clip.
BOOL WINAPI SetPixelV(HDC hdc, int x, int y, COLORREF c) { return SetPixel(hdc, x, y, c) != CLR_INVALID; }
