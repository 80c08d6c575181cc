// TIFF through libtiff: the first directory, read with libtiff's RGBA interface, which handles
// strips and tiles, every photometric interpretation and every codec the library was built with
// (JPEG inside TIFF among them). Extra alpha samples give per-pixel alpha.
#include <tiffio.h>

#include <cstring>
#include <memory>

#include "ImageAccess.h"

namespace plat {

namespace {

struct Source {
  const BYTE* data;
  toff_t size;
  toff_t pos;
};

tmsize_t read_proc(thandle_t h, void* buf, tmsize_t n)
{
  Source* s = static_cast<Source*>(h);
  if (n < 0)
    return -1;
  toff_t left = s->pos < s->size ? s->size - s->pos : 0;
  toff_t want = toff_t(n) < left ? toff_t(n) : left;
  std::memcpy(buf, s->data + s->pos, size_t(want));
  s->pos += want;
  return tmsize_t(want);
}

tmsize_t write_proc(thandle_t, void*, tmsize_t) { return -1; }

toff_t seek_proc(thandle_t h, toff_t off, int whence)
{
  Source* s = static_cast<Source*>(h);
  toff_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? s->size : 0;
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
    return toff_t(-1);
  // Offsets are unsigned: a "negative" one wraps; anything past the data is refused.
  toff_t target = base + off;
  if (target > s->size)
    return toff_t(-1);
  s->pos = target;
  return target;
}

int close_proc(thandle_t) { return 0; }
toff_t size_proc(thandle_t h) { return static_cast<Source*>(h)->size; }

int map_proc(thandle_t h, void** base, toff_t* size)
{
  Source* s = static_cast<Source*>(h);
  *base = const_cast<BYTE*>(s->data);
  *size = s->size;
  return 1;
}
void unmap_proc(thandle_t, void*, toff_t) {}

int silent(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

bool decode_tiff(const BYTE* data, size_t size, CxImage& img)
{
  if (size < 8 || !((data[0] == 'I' && data[1] == 'I') || (data[0] == 'M' && data[1] == 'M')))
    return false;
  const ImageLimits lim = image_limits();
  Source src{data, toff_t(size), 0};
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options)
    return false;
  TIFFOpenOptionsSetErrorHandlerExtR(options, silent, NULL);
  TIFFOpenOptionsSetWarningHandlerExtR(options, silent, NULL);
  // libtiff's own buffers (strips, tiles, tables) stay below the pixel limit.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(lim.max_pixel_bytes));
  TIFF* tif = TIFFClientOpenExt("memory", "rm", &src, read_proc, write_proc, seek_proc, close_proc, size_proc, map_proc,
                                unmap_proc, options);
  TIFFOpenOptionsFree(options);
  if (!tif)
    return false;

  bool ok = false;
  uint32_t w = 0, h = 0;
  uint16_t extra_count = 0;
  uint16_t* extra = NULL;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extra_count, &extra);
  const bool alpha =
      extra_count > 0 && extra && (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA);
  char message[1024];
  if (image_size_allowed(w, h, 8) && TIFFRGBAImageOK(tif, message) &&
      ImageAccess::create(img, w, h, PixelKind::TrueColour)) {
    // libtiff packs each pixel as R | G << 8 | B << 16 | A << 24, alpha premultiplied, and
    // with ORIENTATION_BOTLEFT fills the rows bottom first, as the storage keeps them.
    auto raster = std::make_unique_for_overwrite<uint32_t[]>(size_t(w) * h);
    if (TIFFReadRGBAImageOriented(tif, w, h, raster.get(), ORIENTATION_BOTLEFT, 1)) {
      for (uint32_t y = 0; y < h; ++y) {
        const uint32_t* src_row = raster.get() + size_t(y) * w;
        BYTE* dst = ImageAccess::row(img, y);
        for (uint32_t x = 0; x < w; ++x) {
          uint32_t px = src_row[x];
          BYTE r = TIFFGetR(px), g = TIFFGetG(px), b = TIFFGetB(px), a = TIFFGetA(px);
          if (alpha && a != 0 && a != 255) {
            r = BYTE(r * 255u / a < 255 ? r * 255u / a : 255);
            g = BYTE(g * 255u / a < 255 ? g * 255u / a : 255);
            b = BYTE(b * 255u / a < 255 ? b * 255u / a : 255);
          }
          dst[x * 4] = b;
          dst[x * 4 + 1] = g;
          dst[x * 4 + 2] = r;
          dst[x * 4 + 3] = alpha ? a : 255;
        }
      }
      ImageAccess::set_alpha(img, alpha);
      ok = true;
    }
  }
  TIFFClose(tif);
  if (!ok)
    img.Destroy();
  return ok;
}

}  // namespace plat
