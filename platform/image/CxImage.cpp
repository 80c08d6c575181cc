/*
 * Owns the in-memory picture behind CxImage: allocating it under process-wide size limits,
 * copying, clearing, querying and turning it. A picture is either one palette index per pixel,
 * with an optional separate alpha plane, or four bytes per pixel with alpha in the fourth; rows
 * are stored bottom first without padding. ImageAccess::create sets up that layout for code that
 * then fills in the pixels, and the accessors and Rotate rely on it. Destroy, copying, rotation
 * and the transparency setters call ReleaseDrawCache before changing anything, so no cached
 * drawing outlives the state it was made from.
 */
#include "image/CxImage.h"

#include <cassert>
#include <cstring>
#include <mutex>

#include "ImageAccess.h"

namespace plat {

namespace {
// Guards g_limits; readers get a copy, so no caller holds the lock while working with the values.
std::mutex g_limits_lock;
ImageLimits g_limits;
}  // namespace

ImageLimits image_limits()
{
  std::lock_guard<std::mutex> hold(g_limits_lock);
  return g_limits;
}

void set_image_limits(const ImageLimits& limits)
{
  std::lock_guard<std::mutex> hold(g_limits_lock);
  g_limits = limits;
}

bool image_size_allowed(DWORD w, DWORD h, size_t bytes_per_pixel, size_t already)
{
  // One snapshot serves all the tests below, so a concurrent set_image_limits cannot mix old and
  // new values.
  ImageLimits lim = image_limits();
  if (w == 0 || h == 0 || w > lim.max_side || h > lim.max_side)
    return false;
  // Both sides are at most 2^32 and bytes_per_pixel is small, so this cannot overflow 64 bits.
  unsigned long long bytes = (unsigned long long)w * h * (bytes_per_pixel + 0ULL);
  // Subtracting from the limit, after checking that already fits, avoids a sum that could wrap.
  // With a limit of 100 and already at 60, up to 40 more bytes pass.
  return already <= lim.max_pixel_bytes && bytes <= lim.max_pixel_bytes - already;
}

// Returns false with the image left empty when the size is refused. On success the pixel and alpha
// buffers are uninitialised, so the caller has to write every byte. For four-byte pixels
// alpha_plane is ignored and m_bAlpha stays FALSE, so GetAlpha reports 255 until that flag is set.
bool ImageAccess::create(CxImage& img, DWORD w, DWORD h, PixelKind kind, bool alpha_plane)
{
  DWORD format = img.m_nFormat;
  img.Destroy();
  img.m_nFormat = format;
  // The separate alpha plane counts towards the limit as a second byte per pixel.
  size_t bpp = kind == PixelKind::Indexed ? (alpha_plane ? 2 : 1) : 4;
  if (!image_size_allowed(w, h, bpp))
    return false;
  size_t pixels = size_t(w) * h;
  img.m_pBits = std::make_unique_for_overwrite<BYTE[]>(pixels * (kind == PixelKind::Indexed ? 1 : 4));
  if (kind == PixelKind::Indexed) {
    // A full count over the zeroed palette gives every byte value a defined colour until
    // set_palette narrows it.
    img.m_nPaletteCount = 256;
    if (alpha_plane) {
      img.m_pAlpha = std::make_unique_for_overwrite<BYTE[]>(pixels);
      img.m_bAlpha = TRUE;
    }
  }
  img.m_nWidth = w;
  img.m_nHeight = h;
  return true;
}

void ImageAccess::set_palette(CxImage& img, const COLORREF* entries, DWORD count)
{
  assert(count >= 1 && count <= 256 && img.m_nPaletteCount > 0);
  // Clearing first makes indices at or past count read as 0 instead of a leftover colour.
  std::memset(img.m_aPalette, 0, sizeof(img.m_aPalette));
  std::memcpy(img.m_aPalette, entries, count * sizeof(COLORREF));
  img.m_nPaletteCount = count;
}

void ImageAccess::set_grey_palette(CxImage& img)
{
  COLORREF grey[256];
  for (int i = 0; i < 256; ++i)
    grey[i] = RGB(i, i, i);
  set_palette(img, grey, 256);
}

// Copies one picture without its frame list, which Copy handles. dst and src must differ, because
// dst's buffers are freed before src is read.
bool ImageAccess::copy_picture(CxImage& dst, const CxImage& src)
{
  dst.ReleaseDrawCache();
  dst.m_pBits.reset();
  dst.m_pAlpha.reset();
  // Zero dimensions go with the freed buffers, so an allocation that throws below leaves no size
  // without pixels.
  dst.m_nWidth = dst.m_nHeight = 0;
  if (src.m_pBits) {
    size_t bytes = pixel_bytes(src);
    dst.m_pBits = std::make_unique_for_overwrite<BYTE[]>(bytes);
    std::memcpy(dst.m_pBits.get(), src.m_pBits.get(), bytes);
    if (src.m_pAlpha) {
      size_t n = size_t(src.m_nWidth) * src.m_nHeight;
      dst.m_pAlpha = std::make_unique_for_overwrite<BYTE[]>(n);
      std::memcpy(dst.m_pAlpha.get(), src.m_pAlpha.get(), n);
    }
    dst.m_nWidth = src.m_nWidth;
    dst.m_nHeight = src.m_nHeight;
  }
  std::memcpy(dst.m_aPalette, src.m_aPalette, sizeof(dst.m_aPalette));
  dst.m_nPaletteCount = src.m_nPaletteCount;
  dst.m_bAlpha = src.m_bAlpha;
  dst.m_nTransIndex = src.m_nTransIndex;
  dst.m_bTransColor = src.m_bTransColor;
  dst.m_crTrans = src.m_crTrans;
  dst.m_nFormat = src.m_nFormat;
  dst.m_nFrameDelay = src.m_nFrameDelay;
  return true;
}

}  // namespace plat

using plat::ImageAccess;

CxImage::CxImage(DWORD nFormat) : m_nFormat(nFormat) {}

CxImage::CxImage(const CxImage& src) : m_nFormat(src.m_nFormat) { Copy(src); }

CxImage& CxImage::operator=(const CxImage& src)
{
  if (this != &src)
    Copy(src);
  return *this;
}

CxImage::~CxImage() { ReleaseDrawCache(); }

BOOL CxImage::Copy(const CxImage& src)
{
  if (this == &src)
    return TRUE;
  ImageAccess::copy_picture(*this, src);
  m_nFrameCount = src.m_nFrameCount;
  m_nSelectedFrame = src.m_nSelectedFrame;
  m_bKeepAllFrames = src.m_bKeepAllFrames;
  m_ppFrames.reset();
  m_nKeptFrames = 0;
  if (src.m_nKeptFrames > 0) {
    m_ppFrames = std::make_unique<std::unique_ptr<CxImage>[]>(src.m_nKeptFrames);
    // The copy constructor runs Copy again, so each kept frame is duplicated deeply and the two
    // images share no buffers.
    for (int i = 0; i < src.m_nKeptFrames; ++i)
      m_ppFrames[i] = std::make_unique<CxImage>(*src.m_ppFrames[i]);
    // Set only once the array is filled, since GetFrame trusts this count.
    m_nKeptFrames = src.m_nKeptFrames;
  }
  return TRUE;
}

// m_nFormat, m_nSelectedFrame and m_bKeepAllFrames are left alone, so frame choices made before a
// Decode survive its call to Destroy.
void CxImage::Destroy()
{
  ReleaseDrawCache();
  m_pBits.reset();
  m_pAlpha.reset();
  m_nWidth = m_nHeight = 0;
  std::memset(m_aPalette, 0, sizeof(m_aPalette));
  m_nPaletteCount = 0;
  m_bAlpha = FALSE;
  m_nTransIndex = -1;
  m_bTransColor = FALSE;
  m_crTrans = 0;
  m_nFrameCount = 0;
  m_nFrameDelay = 0;
  m_ppFrames.reset();
  m_nKeptFrames = 0;
}

// The image keeps ownership; the pointer dies with the next Destroy, Decode or Copy into this
// image.
CxImage* CxImage::GetFrame(int nFrame) const
{
  if (nFrame < 0 || nFrame >= m_nKeptFrames)
    return NULL;
  return m_ppFrames[nFrame].get();
}

COLORREF CxImage::GetPaletteColor(BYTE nIndex) const { return IsPalettised() ? m_aPalette[nIndex] : 0; }

// Picks the smallest squared RGB distance. Against black and white, RGB(100,100,100) scores 30000
// and 72075, so black wins.
BYTE CxImage::GetNearestIndex(COLORREF cr) const
{
  if (!IsPalettised())
    return 0;
  long best = 0, best_distance = 0x7FFFFFFF;
  for (DWORD i = 0; i < m_nPaletteCount; ++i) {
    long dr = long(GetRValue(m_aPalette[i])) - GetRValue(cr);
    long dg = long(GetGValue(m_aPalette[i])) - GetGValue(cr);
    long db = long(GetBValue(m_aPalette[i])) - GetBValue(cr);
    long d = dr * dr + dg * dg + db * db;
    // The strict comparison gives ties to the lowest index.
    if (d < best_distance) {
      best_distance = d;
      best = long(i);
    }
  }
  return BYTE(best);
}

BOOL CxImage::IsTransparent() const { return IsPalettised() ? m_nTransIndex >= 0 : m_bTransColor; }

void CxImage::SetTransIndex(LONG nIndex)
{
  ReleaseDrawCache();
  // Without a palette there is no index to store, so a negative value just switches the colour key
  // off and others are ignored.
  if (!IsPalettised()) {
    if (nIndex < 0)
      m_bTransColor = FALSE;
    return;
  }
  m_nTransIndex = nIndex >= 0 && DWORD(nIndex) < m_nPaletteCount ? nIndex : -1;
}

COLORREF CxImage::GetTransColor() const
{
  if (IsPalettised() && m_nTransIndex >= 0)
    return m_aPalette[m_nTransIndex];
  return m_crTrans;
}

void CxImage::SetTransColor(COLORREF cr)
{
  ReleaseDrawCache();
  // Drops the top byte so that the comparison with palette entries is on colour alone.
  m_crTrans = cr & 0x00FFFFFF;
  if (IsPalettised()) {
    // If no entry matches exactly, the index stays -1 and IsTransparent is FALSE, though
    // GetTransColor still returns the stored colour.
    m_nTransIndex = -1;
    for (DWORD i = 0; i < m_nPaletteCount; ++i) {
      if (m_aPalette[i] == m_crTrans) {
        m_nTransIndex = LONG(i);
        break;
      }
    }
    return;
  }
  m_bTransColor = TRUE;
}

BYTE CxImage::GetAlpha(LONG x, LONG y) const
{
  if (x < 0 || y < 0 || DWORD(x) >= m_nWidth || DWORD(y) >= m_nHeight)
    return 0;
  // Without alpha data every pixel inside the image counts as opaque; outside it the answer is 0.
  if (!m_bAlpha)
    return 255;
  size_t at = size_t(y) * m_nWidth + size_t(x);
  return IsPalettised() ? m_pAlpha[at] : m_pBits[at * 4 + 3];
}

BYTE CxImage::GetPixelIndex(LONG x, LONG y) const
{
  if (!IsPalettised() || x < 0 || y < 0 || DWORD(x) >= m_nWidth || DWORD(y) >= m_nHeight)
    return 0;
  return m_pBits[size_t(y) * m_nWidth + size_t(x)];
}

COLORREF CxImage::GetPixelColor(LONG x, LONG y) const
{
  if (x < 0 || y < 0 || DWORD(x) >= m_nWidth || DWORD(y) >= m_nHeight)
    return 0;
  // Rows are stored bottom first, so y = 0 is the bottom row.
  size_t at = size_t(y) * m_nWidth + size_t(x);
  if (IsPalettised())
    return m_aPalette[m_pBits[at]];
  const BYTE* p = &m_pBits[at * 4];
  // Pixels are stored blue, green, red, hence the reversed order.
  return RGB(p[2], p[1], p[0]);
}

BOOL CxImage::RotateRight() { return Rotate(1); }
BOOL CxImage::RotateLeft() { return Rotate(3); }
BOOL CxImage::Rotate180() { return Rotate(2); }

// Quarter turns clockwise. Works in top-down coordinates (row r from the top, column c): the
// new pixel (r', c') comes from the old one given below for each turn.
BOOL CxImage::Rotate(int nQuarterTurns)
{
  if (!IsValid())
    return FALSE;
  ReleaseDrawCache();
  const size_t w = m_nWidth, h = m_nHeight;
  const size_t nw = nQuarterTurns == 2 ? w : h, nh = nQuarterTurns == 2 ? h : w;
  const size_t stride = IsPalettised() ? 1 : 4;
  // Builds a turned copy of one plane, unit bytes per pixel. For a 3x2 image turned once, the new
  // top-left takes r = 1, c = 0, the old bottom-left: stored pixel 0 moves to stored pixel 4.
  auto turn = [&](const BYTE* src, size_t unit) {
    auto out = std::make_unique_for_overwrite<BYTE[]>(w * h * unit);
    for (size_t r2 = 0; r2 < nh; ++r2) {
      BYTE* dst_row = out.get() + (nh - 1 - r2) * nw * unit;  // rows are stored bottom first
      for (size_t c2 = 0; c2 < nw; ++c2) {
        size_t r, c;
        if (nQuarterTurns == 1) {
          r = h - 1 - c2;
          c = r2;
        } else if (nQuarterTurns == 3) {
          r = c2;
          c = w - 1 - r2;
        } else {
          r = h - 1 - r2;
          c = w - 1 - c2;
        }
        std::memcpy(dst_row + c2 * unit, src + ((h - 1 - r) * w + c) * unit, unit);
      }
    }
    return out;
  };
  m_pBits = turn(m_pBits.get(), stride);
  if (m_pAlpha)
    m_pAlpha = turn(m_pAlpha.get(), 1);
  // The size changes only after both planes are turned.
  m_nWidth = DWORD(nw);
  m_nHeight = DWORD(nh);
  return TRUE;
}
