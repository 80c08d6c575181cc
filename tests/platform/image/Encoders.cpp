/*
 * Turns pixels stated by a test into complete picture files held in memory. PNG, GIF and JPEG-2000
 * output reaches a byte vector through write callbacks, JPEG goes to a buffer that libjpeg
 * allocates, and TIFF takes a detour through a temporary file. The pixel data must fill the stated
 * width and height, since the encoders index it by those sizes. Failures differ: a libpng error
 * aborts the process, a libjpeg error exits it, and a failed JPEG-2000 run returns an empty
 * vector.
 */
#include "Encoders.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>

namespace testutil {

// Low byte first, and bits above the sixteenth are dropped: 0x1234 becomes 34 12.
void put16(Bytes& b, unsigned v)
{
  b.push_back(BYTE(v));
  b.push_back(BYTE(v >> 8));
}

void put32(Bytes& b, DWORD v)
{
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

namespace {

void png_write(png_structp png, png_bytep data, size_t n)
{
  Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
// Memory needs no flushing, but with NULL in its place libpng would use its default flush, which
// takes the io pointer for a FILE.
void png_flush(png_structp) {}

}  // namespace

Bytes encode_png(const PngSpec& spec)
{
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here. The jump skips the destructors of the vectors made
  // below, so the process ends instead of going on.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::abort();
  }
  png_set_write_fn(png, &out, png_write, png_flush);
  png_set_IHDR(png, info, spec.width, spec.height, spec.depth, spec.colour_type,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> plte;
  for (COLORREF c : spec.palette)
    plte.push_back(png_color{GetRValue(c), GetGValue(c), GetBValue(c)});
  // Palette and transparency must be set before png_write_info, which writes the chunks that come
  // ahead of the pixels.
  if (!plte.empty())
    png_set_PLTE(png, info, plte.data(), int(plte.size()));
  png_color_16 key{};
  key.gray = spec.trns_grey, key.red = spec.trns_r, key.green = spec.trns_g, key.blue = spec.trns_b;
  if (!spec.trns_alpha.empty())
    png_set_tRNS(png, info, spec.trns_alpha.data(), int(spec.trns_alpha.size()), NULL);
  else if (spec.trns_colour)
    png_set_tRNS(png, info, NULL, 0, &key);
  png_write_info(png, info);
  std::vector<png_bytep> rows;
  for (const Bytes& r : spec.rows)
    rows.push_back(const_cast<png_bytep>(r.data()));
  // Reads spec.height row pointers, and makes the Adam7 passes itself when the picture is
  // interlaced.
  png_write_image(png, rows.data());
  png_write_end(png, NULL);
  png_destroy_write_struct(&png, &info);
  return out;
}

Bytes encode_jpeg(int width, int height, int channels, const Bytes& pixels, int quality)
{
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  // A NULL buffer makes jpeg_mem_dest allocate one with malloc, hence the free at the end. Pointer
  // and size are final after jpeg_finish_compress.
  unsigned char* buf = NULL;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buf, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = channels;
  cinfo.in_color_space = channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on in_color_space, so that is set first; the quality comes after, or the
  // defaults would overwrite it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&pixels[size_t(cinfo.next_scanline) * width * channels]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  Bytes out(buf, buf + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buf);
  return out;
}

Bytes encode_tiff(const TiffSpec& spec)
{
  char path[] = "/tmp/vrak-image-test-XXXXXX";
  // mkstemp creates the file under a unique name; the descriptor is closed because TIFFOpen opens
  // it again by path.
  int fd = mkstemp(path);
  close(fd);
  TIFF* tif = TIFFOpen(path, "w");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, spec.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, spec.height);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spec.channels);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, spec.photometric);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, spec.compression);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  // These two tags belong to the JPEG codec and exist once the compression is set. The RGB mode
  // lets the caller pass RGB samples even if the file stores YCbCr.
  if (spec.compression == COMPRESSION_JPEG) {
    TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 95);
    TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  }
  if (spec.unassociated_alpha) {
    uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  if (!spec.palette.empty()) {
    // With 8-bit samples libtiff reads 256 entries from each table, however short the palette is.
    // The factor 257 widens a byte to 16 bits over the full range: 255 becomes 65535.
    std::vector<uint16_t> r(256), g(256), b(256);
    for (size_t i = 0; i < spec.palette.size(); ++i) {
      r[i] = GetRValue(spec.palette[i]) * 257;
      g[i] = GetGValue(spec.palette[i]) * 257;
      b[i] = GetBValue(spec.palette[i]) * 257;
    }
    TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
  }
  const size_t row_bytes = size_t(spec.width) * spec.channels;
  if (spec.tiled) {
    const int t = 16;
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, t);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, t);
    Bytes tile(size_t(t) * t * spec.channels);
    for (int ty = 0; ty < spec.height; ty += t)
      for (int tx = 0; tx < spec.width; tx += t) {
        // Tiles at the right and bottom edges are written whole. In a picture 20 wide the second
        // tile has 4 real columns, and without the fill the other 12 would keep pixels of the tile
        // before.
        std::fill(tile.begin(), tile.end(), 0);
        for (int y = 0; y < t && ty + y < spec.height; ++y)
          for (int x = 0; x < t && tx + x < spec.width; ++x)
            std::memcpy(&tile[(size_t(y) * t + x) * spec.channels],
                        &spec.pixels[size_t(ty + y) * row_bytes + size_t(tx + x) * spec.channels], spec.channels);
        TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0);
      }
  } else {
    // JPEG strips need a multiple of the block height; otherwise 3 rows a strip spreads 16 rows
    // over 6 strips.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, spec.compression == COMPRESSION_JPEG ? 16 : 3);
    for (int y = 0; y < spec.height; ++y)
      TIFFWriteScanline(tif, const_cast<BYTE*>(&spec.pixels[size_t(y) * row_bytes]), y, 0);
  }
  // Closing writes out the directory, so the file is complete for reading from here on.
  TIFFClose(tif);
  Bytes out;
  FILE* f = std::fopen(path, "rb");
  // An int, so that a byte of 0xFF is not taken for EOF.
  int c;
  while ((c = std::fgetc(f)) != EOF)
    out.push_back(BYTE(c));
  std::fclose(f);
  unlink(path);
  return out;
}

namespace {

int gif_write(GifFileType* gif, const GifByteType* data, int n)
{
  Bytes* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}

ColorMapObject* make_map(const std::vector<COLORREF>& colours)
{
  // GIF colour tables have a power of two entries, so three colours get a table of 4. The caller
  // frees the map.
  int n = 2;
  while (n < int(colours.size()))
    n *= 2;
  ColorMapObject* map = GifMakeMapObject(n, NULL);
  for (size_t i = 0; i < colours.size(); ++i)
    map->Colors[i] = GifColorType{GetRValue(colours[i]), GetGValue(colours[i]), GetBValue(colours[i])};
  return map;
}

}  // namespace

Bytes encode_gif(int width, int height, const std::vector<COLORREF>& global, const std::vector<GifFrame>& frames)
{
  Bytes out;
  int err = 0;
  GifFileType* gif = EGifOpen(&out, gif_write, &err);
  // Selects GIF89a, which the graphics control extension needs, and has to precede the screen
  // descriptor because that writes the header.
  EGifSetGifVersion(gif, true);
  ColorMapObject* map = make_map(global);
  EGifPutScreenDesc(gif, width, height, 8, 0, map);
  GifFreeMapObject(map);
  for (const GifFrame& f : frames) {
    GraphicsControlBlock gcb{f.disposal, false, f.delay, f.transparent};
    GifByteType ext[4];
    size_t n = EGifGCBToExtension(&gcb, ext);
    // The extension applies to the image that follows it, so it goes before the descriptor.
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), ext);
    ColorMapObject* local = f.local.empty() ? NULL : make_map(f.local);
    EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, local);
    if (local)
      GifFreeMapObject(local);
    for (int y = 0; y < f.height; ++y)
      EGifPutLine(gif, const_cast<GifPixelType*>(&f.indices[size_t(y) * f.width]), f.width);
  }
  EGifCloseFile(gif, &err);
  return out;
}

namespace {

// A growing buffer with a write position, because the JP2 writer goes back to fill in box lengths
// it learns later.
struct Sink {
  Bytes data;
  size_t pos = 0;
};
OPJ_SIZE_T opj_write(void* buf, OPJ_SIZE_T n, void* user)
{
  Sink* s = static_cast<Sink*>(user);
  // Grows the data just when the write passes its end: with 100 bytes held, 4 bytes at position 8
  // overwrite, while 4 at 98 make it 102.
  if (s->pos + n > s->data.size())
    s->data.resize(s->pos + n);
  std::memcpy(&s->data[s->pos], buf, n);
  s->pos += n;
  return n;
}
OPJ_OFF_T opj_skip(OPJ_OFF_T n, void* user)
{
  Sink* s = static_cast<Sink*>(user);
  s->pos += size_t(n);
  if (s->pos > s->data.size())
    s->data.resize(s->pos);
  return n;
}
OPJ_BOOL opj_seek(OPJ_OFF_T to, void* user)
{
  Sink* s = static_cast<Sink*>(user);
  s->pos = size_t(to);
  if (s->pos > s->data.size())
    s->data.resize(s->pos);
  return OPJ_TRUE;
}

}  // namespace

Bytes encode_jp2(int width, int height, int channels, const Bytes& pixels, bool code_stream)
{
  opj_cparameters_t params;
  opj_set_default_encoder_parameters(&params);
  params.tcp_numlayers = 1;
  params.tcp_rates[0] = 0;  // lossless
  params.cp_disto_alloc = 1;
  // Two resolutions mean a single wavelet split, 16 x 16 into 8 x 8, which suits very small
  // pictures.
  params.numresolution = 2;
  std::vector<opj_image_cmptparm_t> cmpt(channels);
  for (auto& c : cmpt) {
    std::memset(&c, 0, sizeof(c));
    c.dx = c.dy = 1;
    c.w = width;
    c.h = height;
    c.prec = 8;
    c.sgnd = 0;
  }
  opj_image_t* image =
      opj_image_create(OPJ_UINT32(channels), cmpt.data(), channels >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
  image->x1 = width;
  image->y1 = height;
  // Splits interleaved pixels into planes: for RGB, channel 2 of pixel 5 comes from pixels[17].
  for (int i = 0; i < width * height; ++i)
    for (int c = 0; c < channels; ++c)
      image->comps[c].data[i] = pixels[size_t(i) * channels + c];
  opj_codec_t* codec = opj_create_compress(code_stream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
  opj_setup_encoder(codec, &params, image);
  Sink sink;
  opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
  opj_stream_set_user_data(stream, &sink, NULL);
  opj_stream_set_write_function(stream, opj_write);
  opj_stream_set_skip_function(stream, opj_skip);
  opj_stream_set_seek_function(stream, opj_seek);
  // Stops at the first step that fails; the clean-up below runs either way.
  bool ok = opj_start_compress(codec, image, stream) && opj_encode(codec, stream) && opj_end_compress(codec, stream);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  if (!ok)
    sink.data.clear();
  return sink.data;
}

}  // namespace testutil
