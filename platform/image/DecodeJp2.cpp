// JPEG-2000 through OpenJPEG: JP2 files and bare code streams. One component is grey, two grey
// and alpha, three colour, four colour and alpha; samples of other precisions are scaled to
// 8 bits, and subsampled components are spread by nearest pixels.
#include <openjpeg.h>

#include <cstring>

#include "ImageAccess.h"

namespace plat {

namespace {

// A read position over the caller's bytes, which it does not own. The three callbacks below share
// it and keep pos at or below size, so size - pos cannot wrap.
struct Source {
  const BYTE* data;
  OPJ_UINT64 size;
  OPJ_UINT64 pos;
};

OPJ_SIZE_T read_proc(void* buf, OPJ_SIZE_T n, void* user)
{
  Source* s = static_cast<Source*>(user);
  OPJ_UINT64 left = s->size - s->pos;
  // OpenJPEG takes a count of -1 as the end of the stream. When some bytes are left but fewer than
  // asked for, the read is short instead.
  if (left == 0)
    return OPJ_SIZE_T(-1);
  OPJ_SIZE_T want = n < left ? n : OPJ_SIZE_T(left);
  std::memcpy(buf, s->data + s->pos, want);
  s->pos += want;
  return want;
}

OPJ_OFF_T skip_proc(OPJ_OFF_T n, void* user)
{
  Source* s = static_cast<Source*>(user);
  // Comparing n with what is left, rather than adding it to pos first, keeps a huge n from
  // overflowing. A refused skip leaves pos unchanged.
  if (n < 0 || OPJ_UINT64(n) > s->size - s->pos)
    return -1;
  s->pos += OPJ_UINT64(n);
  return n;
}

OPJ_BOOL seek_proc(OPJ_OFF_T to, void* user)
{
  Source* s = static_cast<Source*>(user);
  // The target is absolute, and one equal to size is accepted: the next read then reports the end.
  if (to < 0 || OPJ_UINT64(to) > s->size)
    return OPJ_FALSE;
  s->pos = OPJ_UINT64(to);
  return OPJ_TRUE;
}

void quiet(const char*, void*) {}

const BYTE kJp2Signature[12] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
const BYTE kCodeStream[4] = {0xFF, 0x4F, 0xFF, 0x51};

BYTE sample(const opj_image_comp_t& c, DWORD x, DWORD y)
{
  // x and y are picture coordinates, dx and dy the component's spacing: with dx 2, columns 4 and 5
  // both read column 2. The clamps repeat the last column or row where the component runs out.
  DWORD cx = c.dx ? x / c.dx : x, cy = c.dy ? y / c.dy : y;
  if (cx >= c.w)
    cx = c.w - 1;
  if (cy >= c.h)
    cy = c.h - 1;
  OPJ_INT32 v = c.data[size_t(cy) * c.w + cx];
  // Signed samples move up by half their range, so 8-bit -128..127 becomes 0..255.
  if (c.sgnd)
    v += 1 << (c.prec - 1);
  // Higher precisions drop their low bits (12-bit 4095 >> 4 is 255). Lower ones are stretched so
  // that their maximum gives 255: a 4-bit 7 becomes 7 * 255 / 15 = 119.
  if (c.prec > 8)
    v >>= c.prec - 8;
  else if (c.prec < 8)
    v = v * 255 / ((1 << c.prec) - 1);
  return BYTE(v < 0 ? 0 : v > 255 ? 255 : v);
}

bool fill(const opj_image_t* image, CxImage& img)
{
  const DWORD w = image->x1 - image->x0, h = image->y1 - image->y0;
  const OPJ_UINT32 n = image->numcomps;
  for (OPJ_UINT32 i = 0; i < n; ++i) {
    const opj_image_comp_t& c = image->comps[i];
    // sample() depends on these checks: its clamps use w - 1 and h - 1, and its shifts need a
    // precision that fits a 32-bit int.
    if (!c.data || c.w == 0 || c.h == 0 || c.prec < 1 || c.prec > 31)
      return false;
  }
  const bool grey = n <= 2;
  const bool alpha = n == 2 || n >= 4;
  // Only grey with alpha needs the separate plane; true colour keeps alpha in the fourth byte of
  // each pixel.
  if (!ImageAccess::create(img, w, h, grey ? PixelKind::Indexed : PixelKind::TrueColour, grey && alpha))
    return false;
  if (grey)
    ImageAccess::set_grey_palette(img);
  for (DWORD r = 0; r < h; ++r) {
    BYTE* dst = ImageAccess::row_from_top(img, r);
    BYTE* a = grey && alpha ? ImageAccess::alpha_row_from_top(img, r) : NULL;
    for (DWORD x = 0; x < w; ++x) {
      if (grey) {
        dst[x] = sample(image->comps[0], x, r);
        if (a)
          a[x] = sample(image->comps[1], x, r);
      } else {
        dst[x * 4] = sample(image->comps[2], x, r);
        dst[x * 4 + 1] = sample(image->comps[1], x, r);
        dst[x * 4 + 2] = sample(image->comps[0], x, r);
        dst[x * 4 + 3] = alpha ? sample(image->comps[3], x, r) : 255;
      }
    }
  }
  ImageAccess::set_alpha(img, alpha);
  return true;
}

}  // namespace

bool decode_jp2(const BYTE* data, size_t size, CxImage& img)
{
  OPJ_CODEC_FORMAT format;
  if (size >= 12 && std::memcmp(data, kJp2Signature, 12) == 0)
    format = OPJ_CODEC_JP2;
  else if (size >= 4 && std::memcmp(data, kCodeStream, 4) == 0)
    format = OPJ_CODEC_J2K;
  else
    return false;

  // The stream holds a pointer to src, so src must outlive it. No free function is passed because
  // there is nothing to release.
  Source src{data, size, 0};
  opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
  if (!stream)
    return false;
  opj_stream_set_user_data(stream, &src, NULL);
  opj_stream_set_user_data_length(stream, size);
  opj_stream_set_read_function(stream, read_proc);
  opj_stream_set_skip_function(stream, skip_proc);
  opj_stream_set_seek_function(stream, seek_proc);

  opj_codec_t* codec = opj_create_decompress(format);
  opj_image_t* image = NULL;
  bool ok = false;
  if (codec) {
    opj_set_info_handler(codec, quiet, NULL);
    opj_set_warning_handler(codec, quiet, NULL);
    opj_set_error_handler(codec, quiet, NULL);
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    // A stream cut short is an error, not a blurred picture.
    if (opj_setup_decoder(codec, &params) && opj_decoder_set_strict_mode(codec, OPJ_TRUE) &&
        opj_read_header(stream, codec, &image) && image && image->x1 > image->x0 && image->y1 > image->y0 &&
        image->numcomps >= 1 && image->numcomps <= 4 &&
        // The decoder holds 4 bytes a sample for every component besides our own pixels.
        image_size_allowed(image->x1 - image->x0, image->y1 - image->y0, 4 + 4 * size_t(image->numcomps)) &&
        opj_decode(codec, stream, image) && opj_end_decompress(codec, stream))
      ok = fill(image, img);
  }
  // The header read may have allocated the image even if a later step failed, so success and
  // failure share this cleanup.
  if (image)
    opj_image_destroy(image);
  if (codec)
    opj_destroy_codec(codec);
  opj_stream_destroy(stream);
  if (!ok)
    img.Destroy();
  return ok;
}

}  // namespace plat
