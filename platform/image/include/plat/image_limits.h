// Limits that every decoder of the imaging kit checks before it allocates: a picture larger than
// these is refused as malformed. Tests and fuzz targets may lower them; the defaults suit the
// client's skins (the largest are screen-sized backgrounds).
#pragma once

#include <cstddef>

#include "win/base.h"

namespace plat {

struct ImageLimits {
  DWORD max_side = 16384;                      // pixels, width and height each
  size_t max_pixel_bytes = size_t(256) << 20;  // one decode's pixels, all frames together
  size_t max_file_bytes = size_t(256) << 20;   // a file read by CxImage::Load
  int max_frames = 4096;                       // frames of one animation
};

ImageLimits image_limits();
void set_image_limits(const ImageLimits& limits);

}  // namespace plat
