// Small encoders for the image tests: they write pictures with the format libraries (and by
// hand for the formats the kit reads itself), so each test states its pixels in code.
#pragma once

#include <string>
#include <vector>

#include "win/base.h"

namespace testutil {

using Bytes = std::vector<BYTE>;

// PNG: rows top first, `channels` samples a pixel of `depth` bits (8 or 16, or 1/2/4 for
// palette and grey), packed as libpng wants them.
struct PngSpec {
  int width = 0, height = 0;
  int colour_type = 0;  // PNG_COLOR_TYPE_*
  int depth = 8;
  bool interlaced = false;
  std::vector<COLORREF> palette;
  std::vector<BYTE> trns_alpha;  // palette images
  bool trns_colour = false;      // grey and RGB: the key below
  WORD trns_grey = 0, trns_r = 0, trns_g = 0, trns_b = 0;
  std::vector<Bytes> rows;  // packed rows, top first
};
Bytes encode_png(const PngSpec& spec);

// JPEG of 8-bit RGB (channels 3) or grey (channels 1) pixels, rows top first.
Bytes encode_jpeg(int width, int height, int channels, const Bytes& pixels, int quality);

// TIFF written by libtiff; `tiled` uses 16x16 tiles. Pixels 8-bit interleaved, rows top first.
struct TiffSpec {
  int width = 0, height = 0, channels = 3;
  int compression = 1;  // COMPRESSION_*
  int photometric = 2;  // PHOTOMETRIC_*
  bool tiled = false;
  bool unassociated_alpha = false;
  std::vector<COLORREF> palette;  // photometric palette: 8-bit indices
  Bytes pixels;
};
Bytes encode_tiff(const TiffSpec& spec);

// GIF frames with the global table; each frame a rectangle, its GCE delay and transparency.
struct GifFrame {
  int left = 0, top = 0, width = 0, height = 0;
  int delay = 0;  // hundredths of a second
  int transparent = -1;
  int disposal = 0;             // DISPOSAL_* of giflib
  std::vector<COLORREF> local;  // a local table, when not empty
  Bytes indices;                // rows top first
};
Bytes encode_gif(int width, int height, const std::vector<COLORREF>& global, const std::vector<GifFrame>& frames);

// JPEG-2000, lossless (5/3 wavelet): JP2 file or bare code stream. Pixels 8-bit interleaved.
Bytes encode_jp2(int width, int height, int channels, const Bytes& pixels, bool code_stream);

// Little-endian helpers for hand-made files.
void put16(Bytes& b, unsigned v);
void put32(Bytes& b, DWORD v);

}  // namespace testutil
