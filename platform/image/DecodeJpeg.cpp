// JPEG through libjpeg (6b interface): colour pictures become true colour, grey ones a grey
// palette, CMYK (as Adobe writes it, inverted) is turned into RGB. A file that ends before its
// last scan, or that has an absurd number of scans, is refused.
//
// libjpeg reports errors through error_exit, which leaves by longjmp to the setjmp in read_head
// or read_body; those two and the callbacks hold no C++ objects.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <jerror.h>

#include "ImageAccess.h"

namespace plat {

namespace {

// Progressive files may carry any number of scans, each a full pass over the coefficients.
constexpr int kMaxScans = 500;

struct ErrorManager {
  jpeg_error_mgr base;
  jmp_buf jump;
};

struct Decoder {
  jpeg_decompress_struct cinfo;
  ErrorManager error;
  jpeg_progress_mgr progress;
};

void on_error_exit(j_common_ptr cinfo)
{
  ErrorManager* e = reinterpret_cast<ErrorManager*>(cinfo->err);
  longjmp(e->jump, 1);
}

// Warnings are silent, except the one that says the data ended early.
void on_message(j_common_ptr cinfo, int level)
{
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
    on_error_exit(cinfo);
}

void on_progress(j_common_ptr cinfo)
{
  if (cinfo->is_decompressor) {
    j_decompress_ptr d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans)
      on_error_exit(cinfo);
  }
}

int read_head(Decoder* d, const BYTE* data, size_t size)
{
  if (setjmp(d->error.jump))
    return 0;
  jpeg_create_decompress(&d->cinfo);
  d->cinfo.progress = &d->progress;
  jpeg_mem_src(&d->cinfo, data, (unsigned long)size);
  if (jpeg_read_header(&d->cinfo, TRUE) != JPEG_HEADER_OK)
    return 0;
  switch (d->cinfo.jpeg_color_space) {
  case JCS_GRAYSCALE:
    d->cinfo.out_color_space = JCS_GRAYSCALE;
    break;
  case JCS_CMYK:
  case JCS_YCCK:
    d->cinfo.out_color_space = JCS_CMYK;
    break;
  default:
    d->cinfo.out_color_space = JCS_EXT_BGRA;
    break;
  }
  return 1;
}

int start(Decoder* d)
{
  if (setjmp(d->error.jump))
    return 0;
  jpeg_start_decompress(&d->cinfo);
  return 1;
}

// Reads every scan line; row r (from the top) goes to rows[r].
int read_body(Decoder* d, BYTE** rows)
{
  if (setjmp(d->error.jump))
    return 0;
  while (d->cinfo.output_scanline < d->cinfo.output_height) {
    JSAMPROW row = rows[d->cinfo.output_scanline];
    if (jpeg_read_scanlines(&d->cinfo, &row, 1) != 1)
      return 0;
  }
  return 1;
}

}  // namespace

bool decode_jpeg(const BYTE* data, size_t size, CxImage& img)
{
  if (size < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF)
    return false;
  auto d = std::make_unique<Decoder>();
  std::memset(d.get(), 0, sizeof(Decoder));
  d->cinfo.err = jpeg_std_error(&d->error.base);
  d->error.base.error_exit = on_error_exit;
  d->error.base.emit_message = on_message;
  d->progress.progress_monitor = on_progress;

  bool ok = false;
  if (read_head(d.get(), data, size)) {
    const DWORD w = d->cinfo.image_width, h = d->cinfo.image_height;
    const J_COLOR_SPACE out = d->cinfo.out_color_space;
    const bool grey = out == JCS_GRAYSCALE;
    // libjpeg's own working memory grows with the width and, for progressive files, with the
    // whole coefficient array: the size check below bounds both.
    if (image_size_allowed(w, h, 4) && start(d.get()) && d->cinfo.output_width == w && d->cinfo.output_height == h &&
        ImageAccess::create(img, w, h, grey ? PixelKind::Indexed : PixelKind::TrueColour)) {
      // CMYK has four samples a pixel, the storage's size: it is decoded in place and converted.
      auto rows = std::make_unique_for_overwrite<BYTE*[]>(h);
      for (DWORD r = 0; r < h; ++r)
        rows[r] = ImageAccess::row_from_top(img, r);
      if (read_body(d.get(), rows.get())) {
        if (grey)
          ImageAccess::set_grey_palette(img);
        if (out == JCS_CMYK) {
          const bool inverted = d->cinfo.saw_Adobe_marker;
          for (DWORD r = 0; r < h; ++r) {
            BYTE* p = rows[r];
            for (DWORD x = 0; x < w; ++x, p += 4) {
              unsigned c = p[0], m = p[1], y = p[2], k = p[3];
              if (!inverted)
                c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
              BYTE red = BYTE(c * k / 255), green = BYTE(m * k / 255), blue = BYTE(y * k / 255);
              p[0] = blue;
              p[1] = green;
              p[2] = red;
              p[3] = 255;
            }
          }
        }
        ok = true;
      }
    }
  }
  jpeg_destroy_decompress(&d->cinfo);
  if (!ok)
    img.Destroy();
  return ok;
}

}  // namespace plat
