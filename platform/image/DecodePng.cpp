// PNG through libpng: palette images stay palettised (a single fully transparent entry becomes
// the transparent index, other tRNS alpha an alpha plane), grey becomes a grey palette, true
// colour keeps its alpha or its tRNS key colour, 16-bit samples keep their high byte.
//
// libpng reports errors by longjmp. The two functions that call setjmp (read_head, read_body)
// hold no C++ objects, and neither do the callbacks that libpng may leave by longjmp; every
// owning object lives in decode_png, the caller of both.
#include <png.h>

#include <cstring>
#include <memory>

#include "ImageAccess.h"

namespace plat {

namespace {

struct Source {
  const BYTE* data;
  size_t size;
  size_t pos;
};

void read_bytes(png_structp png, png_bytep out, size_t n)
{
  Source* s = static_cast<Source*>(png_get_io_ptr(png));
  if (n > s->size - s->pos)
    png_error(png, "truncated");
  std::memcpy(out, s->data + s->pos, n);
  s->pos += n;
}

void on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_warning(png_structp, png_const_charp) {}

enum class Layout { Indexed, IndexedAlpha, Grey, GreyAlpha, Rgb, Rgba };

struct Head {
  png_uint_32 width, height;
  Layout layout;
  COLORREF palette[256];
  int palette_count;
  BYTE entry_alpha[256];  // tRNS of a palette image, 255 past its end
  long trans_index;       // -1: none
  bool trans_colour;
  COLORREF key;
};

int read_head(png_structp png, png_infop info, Head* head)
{
  if (setjmp(png_jmpbuf(png)))
    return 0;
  png_read_info(png, info);
  int depth, colour, interlace;
  png_get_IHDR(png, info, &head->width, &head->height, &depth, &colour, &interlace, NULL, NULL);
  png_bytep trns = NULL;
  int trns_count = 0;
  png_color_16p trns_colour = NULL;
  bool has_trns = png_get_valid(png, info, PNG_INFO_tRNS) &&
                  png_get_tRNS(png, info, &trns, &trns_count, &trns_colour) == PNG_INFO_tRNS;
  head->trans_index = -1;
  head->trans_colour = false;
  if (depth == 16)
    png_set_strip_16(png);
  switch (colour) {
  case PNG_COLOR_TYPE_PALETTE: {
    png_colorp plte = NULL;
    int n = 0;
    if (!png_get_PLTE(png, info, &plte, &n) || n < 1)
      return 0;
    head->palette_count = n > 256 ? 256 : n;
    for (int i = 0; i < head->palette_count; ++i)
      head->palette[i] = RGB(plte[i].red, plte[i].green, plte[i].blue);
    std::memset(head->entry_alpha, 255, sizeof(head->entry_alpha));
    int clear = 0, partial = 0;
    long clear_index = -1;
    for (int i = 0; has_trns && trns && i < trns_count && i < 256; ++i) {
      head->entry_alpha[i] = trns[i];
      if (trns[i] == 0) {
        ++clear;
        clear_index = i;
      } else if (trns[i] != 255) {
        ++partial;
      }
    }
    if (clear == 1 && partial == 0) {
      head->layout = Layout::Indexed;
      head->trans_index = clear_index;
    } else {
      head->layout = clear || partial ? Layout::IndexedAlpha : Layout::Indexed;
    }
    if (depth < 8)
      png_set_packing(png);
    break;
  }
  case PNG_COLOR_TYPE_GRAY:
    head->layout = Layout::Grey;
    if (depth < 8)
      png_set_expand_gray_1_2_4_to_8(png);
    if (has_trns && trns_colour) {
      unsigned v = trns_colour->gray;
      if (depth < 8)
        v = v * 255 / ((1u << depth) - 1);
      else if (depth == 16)
        v >>= 8;
      head->trans_index = long(v & 0xFF);
    }
    break;
  case PNG_COLOR_TYPE_GRAY_ALPHA:
    head->layout = Layout::GreyAlpha;
    break;
  case PNG_COLOR_TYPE_RGB:
    head->layout = Layout::Rgb;
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (has_trns && trns_colour) {
      int shift = depth == 16 ? 8 : 0;
      head->trans_colour = true;
      head->key = RGB(trns_colour->red >> shift, trns_colour->green >> shift, trns_colour->blue >> shift);
    }
    break;
  case PNG_COLOR_TYPE_RGB_ALPHA:
    head->layout = Layout::Rgba;
    png_set_bgr(png);
    break;
  default:
    return 0;
  }
  if (interlace != PNG_INTERLACE_NONE)
    png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return 1;
}

int read_body(png_structp png, png_bytep* rows)
{
  if (setjmp(png_jmpbuf(png)))
    return 0;
  // What follows the image data (text, time) is not needed; a file cut after it still shows.
  png_read_image(png, rows);
  return 1;
}

bool decode(png_structp png, png_infop info, CxImage& img)
{
  Head head;
  if (!read_head(png, info, &head))
    return false;
  const ImageLimits lim = image_limits();
  if (head.width == 0 || head.height == 0 || head.width > lim.max_side || head.height > lim.max_side)
    return false;
  const DWORD w = head.width, h = head.height;
  const bool indexed = head.layout != Layout::Rgb && head.layout != Layout::Rgba;
  const bool alpha_plane = head.layout == Layout::IndexedAlpha || head.layout == Layout::GreyAlpha;
  if (!ImageAccess::create(img, w, h, indexed ? PixelKind::Indexed : PixelKind::TrueColour, alpha_plane))
    return false;

  // Grey with alpha comes as pairs; everything else lands in the storage rows directly.
  std::unique_ptr<BYTE[]> pairs;
  auto rows = std::make_unique_for_overwrite<png_bytep[]>(h);
  if (head.layout == Layout::GreyAlpha) {
    pairs = std::make_unique_for_overwrite<BYTE[]>(size_t(w) * h * 2);
    for (DWORD r = 0; r < h; ++r)
      rows[r] = pairs.get() + size_t(r) * w * 2;
  } else {
    for (DWORD r = 0; r < h; ++r)
      rows[r] = ImageAccess::row_from_top(img, r);
  }
  if (!read_body(png, rows.get()))
    return false;

  switch (head.layout) {
  case Layout::Indexed:
  case Layout::IndexedAlpha:
    ImageAccess::set_palette(img, head.palette, DWORD(head.palette_count));
    if (head.layout == Layout::IndexedAlpha) {
      for (DWORD r = 0; r < h; ++r) {
        const BYTE* idx = ImageAccess::row_from_top(img, r);
        BYTE* a = ImageAccess::alpha_row_from_top(img, r);
        for (DWORD x = 0; x < w; ++x)
          a[x] = head.entry_alpha[idx[x]];
      }
    }
    break;
  case Layout::Grey:
  case Layout::GreyAlpha:
    ImageAccess::set_grey_palette(img);
    if (head.layout == Layout::GreyAlpha) {
      for (DWORD r = 0; r < h; ++r) {
        const BYTE* src = rows[r];
        BYTE* idx = ImageAccess::row_from_top(img, r);
        BYTE* a = ImageAccess::alpha_row_from_top(img, r);
        for (DWORD x = 0; x < w; ++x) {
          idx[x] = src[x * 2];
          a[x] = src[x * 2 + 1];
        }
      }
    }
    break;
  case Layout::Rgb:
    break;
  case Layout::Rgba:
    ImageAccess::set_alpha(img, true);
    break;
  }
  if (head.trans_index >= 0)
    img.SetTransIndex(head.trans_index);
  if (head.trans_colour)
    img.SetTransColor(head.key);
  return true;
}

}  // namespace

bool decode_png(const BYTE* data, size_t size, CxImage& img)
{
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0)
    return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, on_error, on_warning);
  if (!png)
    return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, NULL, NULL);
    return false;
  }
  const ImageLimits lim = image_limits();
  png_set_user_limits(png, lim.max_side, lim.max_side);
  png_set_chunk_malloc_max(png, 8u << 20);  // text and profile chunks; pixels are bounded above
  Source src{data, size, 0};
  png_set_read_fn(png, &src, read_bytes);
  bool ok = decode(png, info, img);
  png_destroy_read_struct(&png, &info, NULL);
  return ok;
}

}  // namespace plat
