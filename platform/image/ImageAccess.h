// What the decoders and the drawing code of the kit may do to an image beyond its public
// operations: allocate its pixels within the limits, reach its rows, set its palette, alpha and
// frames. Internal to platform/image.
#pragma once

#include <cstddef>

#include "image/CxImage.h"
#include "plat/image_limits.h"

namespace plat {

enum class PixelKind { Indexed, TrueColour };

// True when a picture of w x h at bytes_per_pixel fits the limits, counting `already` bytes that
// the same decode has allocated before (earlier frames).
bool image_size_allowed(DWORD w, DWORD h, size_t bytes_per_pixel, size_t already = 0);

class ImageAccess {
public:
  // Empties the image and gives it w x h uninitialised pixels; false when the size is refused.
  // Indexed images with alpha_plane get an alpha byte a pixel as well.
  static bool create(CxImage& img, DWORD w, DWORD h, PixelKind kind, bool alpha_plane = false);
  static size_t pixel_bytes(const CxImage& img) { return size_t(img.m_nWidth) * img.m_nHeight * stride_of(img); }
  static bool indexed(const CxImage& img) { return img.m_nPaletteCount > 0; }

  // Rows: y counts from the bottom, r from the top.
  static BYTE* row(CxImage& img, DWORD y) { return img.m_pBits.get() + size_t(y) * img.m_nWidth * stride_of(img); }
  static const BYTE* row(const CxImage& img, DWORD y)
  {
    return img.m_pBits.get() + size_t(y) * img.m_nWidth * stride_of(img);
  }
  static BYTE* row_from_top(CxImage& img, DWORD r) { return row(img, img.m_nHeight - 1 - r); }
  static BYTE* alpha_row_from_top(CxImage& img, DWORD r)
  {
    return img.m_pAlpha.get() + size_t(img.m_nHeight - 1 - r) * img.m_nWidth;
  }
  static const BYTE* alpha_plane(const CxImage& img) { return img.m_pAlpha.get(); }

  // Palette entries as COLORREF. create() gives an indexed image 256 black entries; a count
  // below 1 is not allowed.
  static void set_palette(CxImage& img, const COLORREF* entries, DWORD count);
  static void set_grey_palette(CxImage& img);
  static const COLORREF* palette(const CxImage& img) { return img.m_aPalette; }
  static void set_alpha(CxImage& img, bool valid) { img.m_bAlpha = valid; }
  static void set_format(CxImage& img, DWORD format) { img.m_nFormat = format; }
  static void set_frame_delay(CxImage& img, DWORD delay) { img.m_nFrameDelay = delay; }
  static void set_frame_count(CxImage& img, int count) { img.m_nFrameCount = count; }
  static bool keeps_all_frames(const CxImage& img) { return img.m_bKeepAllFrames; }
  static int selected_frame(const CxImage& img) { return img.m_nSelectedFrame; }
  // Takes ownership of `count` frames.
  static void set_frames(CxImage& img, std::unique_ptr<std::unique_ptr<CxImage>[]> frames, int count)
  {
    img.m_ppFrames = std::move(frames);
    img.m_nKeptFrames = count;
  }
  // Copies pixels, palette, alpha and transparency (not the frames) of src into dst.
  static bool copy_picture(CxImage& dst, const CxImage& src);

private:
  static size_t stride_of(const CxImage& img) { return img.m_nPaletteCount > 0 ? 1 : 4; }
};

// Decoders. Each checks its own signature and answers false on anything it cannot read.
bool decode_bmp(const BYTE* data, size_t size, CxImage& img);
bool decode_ico(const BYTE* data, size_t size, CxImage& img);
bool decode_tga(const BYTE* data, size_t size, CxImage& img);
bool decode_wbmp(const BYTE* data, size_t size, CxImage& img);
bool decode_png(const BYTE* data, size_t size, CxImage& img);
bool decode_jpeg(const BYTE* data, size_t size, CxImage& img);
bool decode_gif(const BYTE* data, size_t size, CxImage& img);
bool decode_tiff(const BYTE* data, size_t size, CxImage& img);
bool decode_jp2(const BYTE* data, size_t size, CxImage& img);

// A DIB (info header, colour table, pixels) as inside BMP and ICO files; bits_offset 0 means the
// pixels follow the colour table. For an icon the height field counts the picture and its AND
// mask, and the mask makes the transparent pixels.
bool decode_dib(const BYTE* data, size_t size, size_t bits_offset, bool icon, CxImage& img);

}  // namespace plat
