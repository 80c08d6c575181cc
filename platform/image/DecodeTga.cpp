// TGA (colour-mapped, true-colour and grey, plain and run-length coded) and WBMP (type 0,
// one bit a pixel): our own readers. Neither format has a signature, so both check every header
// field before they believe a buffer is theirs.
#include <cstring>
#include <memory>

#include "plat/reader.h"
#include "ImageAccess.h"

namespace plat {

namespace {

// A colour of 15/16, 24 or 32 bits as blue, green, red, alpha.
void unpack_colour(const BYTE* p, int bits, BYTE out[4])
{
  // The top bit of a 16-bit value is ignored and the colour counts as opaque.
  if (bits == 15 || bits == 16) {
    WORD v = WORD(p[0] | (p[1] << 8));
    BYTE r = (v >> 10) & 0x1F, g = (v >> 5) & 0x1F, b = v & 0x1F;
    // Repeating the top three bits at the bottom stretches 5 bits to the full range: 31 becomes
    // 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
    out[0] = BYTE(b << 3 | b >> 2);
    out[1] = BYTE(g << 3 | g >> 2);
    out[2] = BYTE(r << 3 | r >> 2);
    out[3] = 255;
  } else {
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
    out[3] = bits == 32 ? p[3] : 255;
  }
}

}  // namespace

bool decode_tga(const BYTE* data, size_t size, CxImage& img)
{
  plat::Reader r(data, size);
  const BYTE id_length = r.u8(), map_type = r.u8(), type = r.u8();
  const WORD map_first = r.u16(), map_length = r.u16();
  const BYTE map_bits = r.u8();
  r.skip(4);  // origin
  const WORD width = r.u16(), height = r.u16();
  const BYTE pixel_bits = r.u8(), descriptor = r.u8();
  if (!r)
    return false;
  // Run-length types are the plain ones plus 8, so 9, 10 and 11 become 1, 2 and 3. Types 4 to 8
  // stay as they are and fail the range test below.
  const bool rle = type >= 9;
  const int base_type = rle ? type - 8 : type;
  if (base_type < 1 || base_type > 3 || map_type > 1 || width == 0 || height == 0 || (descriptor & 0xC0))
    return false;
  const bool mapped = base_type == 1;
  if (mapped && (map_type != 1 || pixel_bits != 8 || map_length == 0 || map_first + map_length > 256))
    return false;
  if (map_type == 1 && map_bits != 15 && map_bits != 16 && map_bits != 24 && map_bits != 32)
    return false;
  if (base_type == 2 && pixel_bits != 15 && pixel_bits != 16 && pixel_bits != 24 && pixel_bits != 32)
    return false;
  if (base_type == 3 && pixel_bits != 8)
    return false;
  if (!r.skip(id_length))
    return false;

  COLORREF palette[256] = {};
  // A map can also accompany true-colour or grey pixels. It is still taken from the reader then,
  // because the pixels start after it, but its entries are not used.
  if (map_type == 1) {
    const size_t entry = (map_bits + 7) / 8;
    const BYTE* map = r.take(entry * map_length);
    if (!map)
      return false;
    if (mapped) {
      for (int i = 0; i < map_length; ++i) {
        BYTE c[4];
        unpack_colour(map + i * entry, map_bits, c);
        // The map may start at an index above 0; entries outside its range keep the black they
        // were initialised with.
        palette[map_first + i] = RGB(c[2], c[1], c[0]);
      }
    }
  }

  const size_t bytes = (pixel_bits + 7) / 8;
  const size_t pixels = size_t(width) * height;
  // Both length tests come before the pixel buffers are allocated, so a tiny file cannot claim a
  // huge picture cheaply. For run-length data this is only a lower bound: 1280 x 100 pixels need
  // at least 1000 packets, hence at least 1000 bytes.
  if (!rle && pixels * bytes > r.remaining())
    return false;
  // A packet holds at most 128 pixels: a short run-length stream cannot fill a large picture.
  if (rle && pixels / 128 > r.remaining())
    return false;
  if (!image_size_allowed(width, height, 4))
    return false;

  // The pixels in file order, one `bytes`-sized value each.
  std::unique_ptr<BYTE[]> owned;
  // Points either at what the reader hands out or into owned, which is declared out here so that
  // it lasts until the pixels are converted.
  const BYTE* values;
  if (!rle) {
    values = r.take(pixels * bytes);
  } else {
    owned = std::make_unique_for_overwrite<BYTE[]>(pixels * bytes);
    size_t done = 0;
    while (done < pixels) {
      BYTE head = r.u8();
      if (!r)
        return false;
      // The low seven bits hold the count less one, so 0x83 means a run of 4 pixels. A last packet
      // that claims more than the picture has left is cut, which keeps the writes inside owned.
      size_t n = (head & 0x7F) + 1;
      if (n > pixels - done)
        n = pixels - done;
      // With the high bit set, one value follows and is repeated; otherwise n separate values
      // follow.
      if (head & 0x80) {
        const BYTE* v = r.take(bytes);
        if (!v)
          return false;
        for (size_t i = 0; i < n; ++i)
          std::memcpy(&owned[(done + i) * bytes], v, bytes);
      } else if (!r.bytes(&owned[done * bytes], n * bytes)) {
        return false;
      }
      done += n;
    }
    values = owned.get();
  }

  const bool indexed = base_type != 2;
  if (!ImageAccess::create(img, width, height, indexed ? PixelKind::Indexed : PixelKind::TrueColour))
    return false;
  if (mapped)
    ImageAccess::set_palette(img, palette, 256);
  else if (indexed)
    ImageAccess::set_grey_palette(img);
  // File rows run bottom first, like the storage, unless bit 0x20 is set; then file row 0 goes to
  // storage row height - 1, the top. Bit 0x10 mirrors the columns in the same way.
  const bool top_first = descriptor & 0x20, right_first = descriptor & 0x10;
  bool any_alpha = false;
  for (DWORD i = 0; i < height; ++i) {
    BYTE* dst = ImageAccess::row(img, top_first ? height - 1 - i : i);
    for (DWORD j = 0; j < width; ++j) {
      const BYTE* v = values + (size_t(i) * width + j) * bytes;
      DWORD x = right_first ? width - 1 - j : j;
      if (indexed) {
        dst[x] = v[0];
      } else {
        unpack_colour(v, pixel_bits, dst + x * 4);
        // One non-zero alpha byte anywhere is enough to make the whole channel count.
        any_alpha |= pixel_bits == 32 && dst[x * 4 + 3] != 0;
      }
    }
  }
  if (pixel_bits == 32) {
    // Writers that fill no alpha leave it zero: such a picture is opaque.
    if (any_alpha) {
      ImageAccess::set_alpha(img, true);
    } else {
      for (DWORD y = 0; y < height; ++y)
        for (DWORD x = 0; x < width; ++x)
          ImageAccess::row(img, y)[x * 4 + 3] = 255;
    }
  }
  return true;
}

bool decode_wbmp(const BYTE* data, size_t size, CxImage& img)
{
  plat::Reader r(data, size);
  const DWORD type = r.uintvar();
  const BYTE fixed = r.u8();
  const DWORD width = r.uintvar(), height = r.uintvar();
  if (!r || type != 0 || fixed != 0 || width == 0 || height == 0)
    return false;
  // Checked before the stride is multiplied by the height, so the product below works on bounded
  // sizes.
  if (!image_size_allowed(width, height, 1))
    return false;
  // Rows are padded to whole bytes: a width of 10 takes 2.
  const size_t stride = (size_t(width) + 7) / 8;
  if (stride * height > r.remaining())
    return false;
  const BYTE* bits = r.take(stride * height);
  if (!ImageAccess::create(img, width, height, PixelKind::Indexed))
    return false;
  const COLORREF palette[2] = {RGB(0, 0, 0), RGB(255, 255, 255)};
  ImageAccess::set_palette(img, palette, 2);
  for (DWORD row = 0; row < height; ++row) {
    BYTE* dst = ImageAccess::row_from_top(img, row);
    const BYTE* src = bits + stride * row;
    // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5. The
    // resulting 0 or 1 indexes the black and white palette.
    for (DWORD x = 0; x < width; ++x)
      dst[x] = (src[x / 8] >> (7 - x % 8)) & 1;
  }
  return true;
}

}  // namespace plat
