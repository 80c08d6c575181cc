// Fuzz target: any bytes through the probing decode (every built-in decoder), then through the
// operations that read the decoded pixels, and once more keeping every frame.
#include <cstddef>
#include <cstdint>

#include "image/CxImage.h"
#include "plat/image_limits.h"

namespace {

void exercise(CxImage& img)
{
  if (!img.IsValid())
    return;
  const LONG w = LONG(img.GetWidth()), h = LONG(img.GetHeight());
  volatile DWORD sink = 0;
  sink = sink + img.GetPixelColor(0, 0) + img.GetPixelColor(w - 1, h - 1) + img.GetAlpha(w / 2, h / 2) +
         img.GetPixelIndex(w - 1, 0) + img.GetTransColor() + img.GetPaletteSize();
  if (size_t(w) * size_t(h) <= 256 * 256) {
    img.RotateRight();
    img.Rotate180();
    img.RotateLeft();
  }
  for (int k = 0; k < img.GetFrameCount(); ++k)
    if (CxImage* frame = img.GetFrame(k))
      sink = sink + frame->GetPixelColor(0, 0);
  CxImage copy(img);
  sink = sink + copy.GetWidth();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static bool limited = [] {
    // Small limits keep each run fast; the checks are the same at any size.
    plat::ImageLimits l;
    l.max_side = 4096;
    l.max_pixel_bytes = size_t(16) << 20;
    l.max_frames = 256;
    plat::set_image_limits(l);
    return true;
  }();
  (void)limited;
  if (size > 1u << 20)
    return 0;
  CxImage img;
  img.Decode(data, DWORD(size));
  exercise(img);
  CxImage all;
  all.KeepAllFrames(TRUE);
  all.SelectFrame(1);
  all.Decode(data, DWORD(size));
  exercise(all);
  return 0;
}
