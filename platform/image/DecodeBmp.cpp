// BMP and ICO: our own reader of device-independent bitmaps (1, 4, 8, 16, 24 and 32 bits, RLE4
// and RLE8, bit fields, top-down and bottom-up) and of the icon directory around them.
#include <bit>
#include <cstdint>
#include <cstring>

#include "plat/reader.h"
#include "ImageAccess.h"

namespace plat {

namespace {

constexpr DWORD kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6;

struct DibHeader {
  DWORD header_size = 0;
  LONG width = 0;
  LONG height = 0;
  WORD bit_count = 0;
  DWORD compression = kBiRgb;
  DWORD colours_used = 0;
  DWORD masks[4] = {};  // red, green, blue, alpha
  bool core = false;    // 12-byte header: 3-byte colour table entries
};

bool read_dib_header(plat::Reader& r, DibHeader& h)
{
  h.header_size = r.u32();
  if (!r)
    return false;
  if (h.header_size == 12) {
    h.width = r.u16();
    h.height = r.u16();
    r.u16();  // planes
    h.bit_count = r.u16();
    h.core = true;
    return r.ok();
  }
  if (h.header_size < 40 || h.header_size > r.size())
    return false;
  h.width = r.i32();
  h.height = r.i32();
  r.u16();  // planes
  h.bit_count = r.u16();
  h.compression = r.u32();
  r.skip(12);  // image size, pixels per metre
  h.colours_used = r.u32();
  r.u32();  // important colours
  bool with_masks = h.compression == kBiBitfields || h.compression == kBiAlphaBitfields;
  if (h.header_size >= 52) {
    for (int i = 0; i < (h.header_size >= 56 ? 4 : 3); ++i)
      h.masks[i] = r.u32();
    r.seek(h.header_size);
  } else if (with_masks) {
    // A 40-byte header keeps its masks right after it.
    for (int i = 0; i < (h.compression == kBiAlphaBitfields ? 4 : 3); ++i)
      h.masks[i] = r.u32();
  }
  if (!with_masks)
    std::memset(h.masks, 0, sizeof(h.masks));
  return r.ok();
}

// One channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
  DWORD mask = 0;
  int shift = 0;
  DWORD max = 0;
  explicit Channel(DWORD m) : mask(m)
  {
    if (m) {
      shift = std::countr_zero(m);
      max = m >> shift;
    }
  }
  BYTE get(DWORD px) const
  {
    if (!mask)
      return 0;
    DWORD v = (px & mask) >> shift;
    return BYTE((v * 255 + max / 2) / max);
  }
};

// RLE8 and RLE4: counted runs and absolute stretches with escapes for end of line, end of
// bitmap and delta moves. Rows go bottom first, as the storage does. The stream must end with
// its end-of-bitmap escape or fill every row; anything else is a truncated file.
bool decode_rle(plat::Reader& r, bool four_bit, CxImage& img)
{
  const DWORD w = img.GetWidth(), h = img.GetHeight();
  std::memset(ImageAccess::row(img, 0), 0, size_t(w) * h);
  DWORD x = 0, y = 0;
  auto put = [&](BYTE index) {
    if (x < w && y < h)
      ImageAccess::row(img, y)[x] = index;
    ++x;
  };
  while (y < h) {
    BYTE count = r.u8(), value = r.u8();
    if (!r)
      return false;
    if (count > 0) {
      for (int i = 0; i < count; ++i)
        put(four_bit ? BYTE(i & 1 ? value & 0x0F : value >> 4) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      return true;
    } else if (value == 2) {  // delta
      BYTE dx = r.u8(), dy = r.u8();
      if (!r)
        return false;
      x += dx;
      y += dy;
    } else {  // absolute stretch of `value` pixels, padded to a 16-bit boundary
      size_t bytes = four_bit ? (value + 1) / 2 : value;
      const BYTE* p = r.take(bytes);
      if (!p || (bytes & 1 && !r.skip(1)))
        return false;
      for (int i = 0; i < value; ++i)
        put(four_bit ? BYTE(i & 1 ? p[i / 2] & 0x0F : p[i / 2] >> 4) : p[i]);
    }
  }
  return true;
}

// When a 32-bit picture's alpha is zero everywhere the alpha was never written: show it opaque.
void settle_alpha(CxImage& img)
{
  const DWORD w = img.GetWidth(), h = img.GetHeight();
  bool any = false;
  for (DWORD y = 0; y < h && !any; ++y) {
    const BYTE* row = ImageAccess::row(img, y);
    for (DWORD x = 0; x < w; ++x)
      if (row[x * 4 + 3]) {
        any = true;
        break;
      }
  }
  if (any) {
    ImageAccess::set_alpha(img, true);
    return;
  }
  for (DWORD y = 0; y < h; ++y) {
    BYTE* row = ImageAccess::row(img, y);
    for (DWORD x = 0; x < w; ++x)
      row[x * 4 + 3] = 255;
  }
}

}  // namespace

bool decode_dib(const BYTE* data, size_t size, size_t bits_offset, bool icon, CxImage& img)
{
  plat::Reader r(data, size);
  DibHeader h;
  if (!read_dib_header(r, h))
    return false;
  if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN)
    return false;
  bool top_down = h.height < 0;
  DWORD width = DWORD(h.width);
  DWORD height = DWORD(top_down ? -h.height : h.height);
  if (icon) {
    if (top_down || height < 2)
      return false;
    height /= 2;  // the height counts the picture and its AND mask
  }
  const WORD bpp = h.bit_count;
  switch (h.compression) {
  case kBiRgb:
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
      return false;
    break;
  case kBiRle8:
  case kBiRle4:
    if (bpp != (h.compression == kBiRle8 ? 8 : 4) || top_down || icon)
      return false;
    break;
  case kBiBitfields:
  case kBiAlphaBitfields:
    if (bpp != 16 && bpp != 32)
      return false;
    break;
  default:
    return false;
  }
  if (h.core && bpp > 24)
    return false;
  const bool indexed = bpp <= 8;

  // Colour table.
  COLORREF palette[256] = {};
  DWORD entries = 0;
  size_t entry_size = h.core ? 3 : 4;
  if (indexed) {
    DWORD full = 1u << bpp;
    entries = h.colours_used && h.colours_used < full ? h.colours_used : full;
    DWORD stored = h.core || !h.colours_used ? entries : h.colours_used;
    if (stored > 256 * 4 || size_t(stored) * entry_size > r.remaining())
      return false;
    const BYTE* table = r.take(stored * entry_size);
    for (DWORD i = 0; i < entries; ++i)
      palette[i] = RGB(table[i * entry_size + 2], table[i * entry_size + 1], table[i * entry_size]);
  } else if (h.colours_used && !h.core) {
    // A colour table beside true-colour pixels is a hint for displays; skip it.
    if (size_t(h.colours_used) * 4 > r.remaining())
      return false;
    r.skip(size_t(h.colours_used) * 4);
  }
  if (bits_offset && !r.seek(bits_offset))
    return false;

  if (!image_size_allowed(width, height, indexed ? 2 : 4))
    return false;
  bool mask_alpha = icon && bpp < 32;
  if (!ImageAccess::create(img, width, height, indexed ? PixelKind::Indexed : PixelKind::TrueColour, indexed && icon))
    return false;
  if (indexed)
    ImageAccess::set_palette(img, palette, entries);

  if (h.compression == kBiRle8 || h.compression == kBiRle4)
    return decode_rle(r, h.compression == kBiRle4, img);

  const size_t stride = ((size_t(width) * bpp + 31) / 32) * 4;
  const size_t last_row = (size_t(width) * bpp + 7) / 8;  // the last row may lack its padding
  if (stride * (height - 1) + last_row > r.remaining())
    return false;
  const BYTE* bits = r.data() + r.position();

  DWORD masks[4] = {h.masks[0], h.masks[1], h.masks[2], h.masks[3]};
  if (h.compression == kBiRgb) {
    if (bpp == 16) {
      masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F, masks[3] = 0;
    } else if (bpp == 32) {
      masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
      masks[3] = icon ? 0xFF000000 : 0;  // icons keep alpha in the fourth byte
    }
  }
  const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);

  for (DWORD i = 0; i < height; ++i) {
    const BYTE* src = bits + stride * i;
    DWORD y = top_down ? height - 1 - i : i;
    BYTE* dst = ImageAccess::row(img, y);
    switch (bpp) {
    case 1:
    case 4:
    case 8:
      for (DWORD x = 0; x < width; ++x) {
        size_t bit = size_t(x) * bpp;
        dst[x] = BYTE((src[bit / 8] >> (8 - bpp - bit % 8)) & ((1 << bpp) - 1));
      }
      break;
    case 24:
      for (DWORD x = 0; x < width; ++x) {
        dst[x * 4] = src[x * 3];
        dst[x * 4 + 1] = src[x * 3 + 1];
        dst[x * 4 + 2] = src[x * 3 + 2];
        dst[x * 4 + 3] = 255;
      }
      break;
    default:
      for (DWORD x = 0; x < width; ++x) {
        DWORD px = bpp == 16 ? DWORD(src[x * 2] | (src[x * 2 + 1] << 8))
                             : DWORD(src[x * 4]) | (DWORD(src[x * 4 + 1]) << 8) | (DWORD(src[x * 4 + 2]) << 16) |
                                   (DWORD(src[x * 4 + 3]) << 24);
        dst[x * 4] = blue.get(px);
        dst[x * 4 + 1] = green.get(px);
        dst[x * 4 + 2] = red.get(px);
        dst[x * 4 + 3] = alpha.mask ? alpha.get(px) : 255;
      }
      break;
    }
  }
  if (!indexed && alpha.mask) {
    settle_alpha(img);
    mask_alpha = icon && !img.HasAlpha();
  }

  if (icon) {
    // The AND mask follows the colour pixels: 1 bit a pixel, bottom row first, 1 = transparent.
    // An icon whose mask is missing shows opaque.
    const size_t mask_stride = ((size_t(width) + 31) / 32) * 4;
    const BYTE* mask = bits + stride * height;
    bool have_mask = mask_alpha && stride * height + mask_stride * height <= r.remaining();
    for (DWORD y = 0; y < height; ++y) {
      BYTE* out = indexed ? ImageAccess::alpha_row_from_top(img, height - 1 - y) : ImageAccess::row(img, y);
      for (DWORD x = 0; x < width; ++x) {
        bool clear = have_mask && (mask[mask_stride * y + x / 8] >> (7 - x % 8)) & 1;
        if (indexed)
          out[x] = clear ? 0 : 255;
        else if (mask_alpha)
          out[x * 4 + 3] = clear ? 0 : 255;
      }
    }
    if (!indexed && have_mask)
      ImageAccess::set_alpha(img, true);
  }
  return true;
}

bool decode_bmp(const BYTE* data, size_t size, CxImage& img)
{
  plat::Reader r(data, size);
  BYTE b = r.u8(), m = r.u8();
  r.skip(8);  // file size, reserved
  DWORD offset = r.u32();
  if (!r || b != 'B' || m != 'M')
    return false;
  const size_t kFileHeader = 14;
  size_t bits_offset = 0;
  if (offset != 0) {
    if (offset < kFileHeader + 12 || offset > size)
      return false;
    bits_offset = offset - kFileHeader;
  }
  return decode_dib(data + kFileHeader, size - kFileHeader, bits_offset, false, img);
}

bool decode_ico(const BYTE* data, size_t size, CxImage& img)
{
  plat::Reader r(data, size);
  WORD reserved = r.u16(), type = r.u16(), count = r.u16();
  if (!r || reserved != 0 || (type != 1 && type != 2) || count == 0)
    return false;
  int wanted = ImageAccess::selected_frame(img);
  if (wanted >= count)
    wanted = 0;
  if (!r.skip(size_t(wanted) * 16))
    return false;
  r.skip(8);  // size, colours, reserved, planes, bits
  DWORD bytes = r.u32(), offset = r.u32();
  if (!r)
    return false;
  if (offset < 6 + size_t(count) * 16 || offset >= size)
    return false;
  size_t length = bytes < size - offset ? bytes : size - offset;
  const BYTE* entry = data + offset;
  static const BYTE kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (length >= 8 && std::memcmp(entry, kPng, 8) == 0)
    return decode_png(entry, length, img);
  return decode_dib(entry, length, 0, true, img);
}

}  // namespace plat
