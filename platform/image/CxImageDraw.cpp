// Drawing onto device contexts and the exchange with GDI bitmaps, through the public GDI calls
// only, as a Windows program does it: the picture lives in a premultiplied 32-bit DIB section
// (made on first draw, dropped whenever the pixels or the transparency change), natural-size
// draws blit from it, stretched draws scale the visible part by nearest pixels into a
// temporary section first. Pictures with alpha or a transparent colour or index are blended
// with AlphaBlend (the transparent pixels carry alpha 0); the others are copied with BitBlt.
#include <atomic>
#include <cstring>

#include "ImageAccess.h"
#include "plat/image_draw_cache.h"
#include "win/gdi.h"

namespace plat {

namespace {

BITMAPINFO info_32(LONG width, LONG height)
{
  BITMAPINFO bmi;
  std::memset(&bmi, 0, sizeof(bmi));
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = width;
  bmi.bmiHeader.biHeight = height;  // positive: bottom row first, as the image stores them
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  return bmi;
}

BYTE* section_bits(HBITMAP bitmap)
{
  DIBSECTION ds;
  std::memset(&ds, 0, sizeof(ds));
  if (!bitmap || GetObject(bitmap, sizeof(ds), &ds) == 0)
    return NULL;
  return static_cast<BYTE*>(ds.dsBm.bmBits);
}

inline BYTE premultiply(BYTE c, BYTE a) { return BYTE((c * a + 127) / 255); }

// Fills `out` (w x h, 4 bytes a pixel, bottom row first) with the picture. Premultiplied for
// drawing; straight colours, alpha in the fourth byte, for bitmaps handed out.
void render(const CxImage& img, BYTE* out, bool premultiplied)
{
  const DWORD w = img.GetWidth(), h = img.GetHeight();
  const size_t n = size_t(w) * h;
  const BYTE* bits = ImageAccess::row(img, 0);
  const bool alpha = img.HasAlpha();
  if (ImageAccess::indexed(img)) {
    BYTE table[256][4];
    const COLORREF* palette = ImageAccess::palette(img);
    for (int i = 0; i < 256; ++i) {
      BYTE a = premultiplied && i == img.GetTransIndex() ? 0 : 255;
      table[i][0] = premultiplied ? premultiply(GetBValue(palette[i]), a) : GetBValue(palette[i]);
      table[i][1] = premultiplied ? premultiply(GetGValue(palette[i]), a) : GetGValue(palette[i]);
      table[i][2] = premultiplied ? premultiply(GetRValue(palette[i]), a) : GetRValue(palette[i]);
      table[i][3] = a;
    }
    const BYTE* plane = ImageAccess::alpha_plane(img);
    for (size_t i = 0; i < n; ++i) {
      const BYTE* c = table[bits[i]];
      BYTE* p = out + i * 4;
      if (alpha && plane) {
        BYTE a = plane[i];
        if (premultiplied) {
          a = BYTE(c[3] * a / 255);
          p[0] = premultiply(c[0], a), p[1] = premultiply(c[1], a), p[2] = premultiply(c[2], a);
        } else {
          p[0] = c[0], p[1] = c[1], p[2] = c[2];
        }
        p[3] = a;
      } else {
        std::memcpy(p, c, 4);
      }
    }
    return;
  }
  if (alpha) {
    if (!premultiplied) {
      std::memcpy(out, bits, n * 4);
      return;
    }
    for (size_t i = 0; i < n; ++i) {
      const BYTE* s = bits + i * 4;
      BYTE* p = out + i * 4;
      BYTE a = s[3];
      p[0] = premultiply(s[0], a), p[1] = premultiply(s[1], a), p[2] = premultiply(s[2], a), p[3] = a;
    }
    return;
  }
  const bool key = premultiplied && img.IsTransparent();
  const COLORREF cr = img.GetTransColor();
  const BYTE kb = GetBValue(cr), kg = GetGValue(cr), kr = GetRValue(cr);
  for (size_t i = 0; i < n; ++i) {
    const BYTE* s = bits + i * 4;
    BYTE* p = out + i * 4;
    if (key && s[0] == kb && s[1] == kg && s[2] == kr) {
      std::memset(p, 0, 4);
    } else {
      p[0] = s[0], p[1] = s[1], p[2] = s[2], p[3] = 255;
    }
  }
}

// Blits a w x h area of a 32-bit section, at (sx, sy) from its top, to (x, y).
BOOL blit(HDC hdc, LONG x, LONG y, LONG w, LONG h, HBITMAP section, LONG sx, LONG sy, bool blend)
{
  HDC mem = CreateCompatibleDC(hdc);
  if (!mem)
    return FALSE;
  HGDIOBJ old = SelectObject(mem, section);
  BOOL ok;
  if (blend) {
    BLENDFUNCTION bf = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ok = AlphaBlend(hdc, x, y, w, h, mem, sx, sy, w, h, bf);
  } else {
    ok = BitBlt(hdc, x, y, w, h, mem, sx, sy, SRCCOPY);
  }
  SelectObject(mem, old);
  DeleteDC(mem);
  return ok;
}

}  // namespace

}  // namespace plat

using plat::ImageAccess;

namespace {

std::atomic<size_t> g_nDrawCaches{0};

}  // namespace

size_t plat::image_draw_cache_count() { return g_nDrawCaches.load(std::memory_order_relaxed); }

void CxImage::ReleaseDrawCache() const
{
  if (m_hDrawCache) {
    DeleteObject(m_hDrawCache);
    m_hDrawCache = NULL;
    g_nDrawCaches.fetch_sub(1, std::memory_order_relaxed);
  }
}

BOOL CxImage::Draw(HDC hdc, const RECT& rcDest, const RECT* pClip) const
{
  return Draw(hdc, rcDest.left, rcDest.top, rcDest.right - rcDest.left, rcDest.bottom - rcDest.top, pClip);
}

BOOL CxImage::Draw(HDC hdc, LONG x, LONG y, LONG cx, LONG cy, const RECT* pClip) const
{
  if (!hdc || !IsValid())
    return FALSE;
  const LONG w = LONG(m_nWidth), h = LONG(m_nHeight);
  if (cx < 0)
    cx = w;
  if (cy < 0)
    cy = h;
  if (cx == 0 || cy == 0)
    return TRUE;

  // 1. The visible part of the destination.
  RECT vis = {x, y, x + cx, y + cy};
  if (pClip) {
    vis.left = vis.left > pClip->left ? vis.left : pClip->left;
    vis.top = vis.top > pClip->top ? vis.top : pClip->top;
    vis.right = vis.right < pClip->right ? vis.right : pClip->right;
    vis.bottom = vis.bottom < pClip->bottom ? vis.bottom : pClip->bottom;
  }
  const LONG vw = vis.right - vis.left, vh = vis.bottom - vis.top;
  if (vw <= 0 || vh <= 0)
    return TRUE;

  // 2. The picture as a premultiplied section.
  if (!m_hDrawCache) {
    BITMAPINFO bmi = plat::info_32(w, h);
    void* bits = NULL;
    HBITMAP section = CreateDIBSection(hdc, &bmi, DIB_RGB_COLORS, &bits, NULL, 0);
    if (!section || !bits) {
      if (section)
        DeleteObject(section);
      return FALSE;
    }
    plat::render(*this, static_cast<BYTE*>(bits), true);
    m_hDrawCache = section;
    g_nDrawCaches.fetch_add(1, std::memory_order_relaxed);
  }
  const bool blend = HasAlpha() || IsTransparent();

  // 3. Natural size: straight from the section.
  if (cx == w && cy == h)
    return plat::blit(hdc, vis.left, vis.top, vw, vh, m_hDrawCache, vis.left - x, vis.top - y, blend);

  // 4. Stretched: nearest pixels of the visible part into a temporary section, then blit it.
  const BYTE* src = plat::section_bits(m_hDrawCache);
  if (!src)
    return FALSE;
  BITMAPINFO bmi = plat::info_32(vw, vh);
  void* bits = NULL;
  HBITMAP scaled = CreateDIBSection(hdc, &bmi, DIB_RGB_COLORS, &bits, NULL, 0);
  if (!scaled || !bits) {
    if (scaled)
      DeleteObject(scaled);
    return FALSE;
  }
  BYTE* dst = static_cast<BYTE*>(bits);
  auto columns = std::make_unique_for_overwrite<LONG[]>(size_t(vw));
  for (LONG i = 0; i < vw; ++i)
    columns[i] = LONG((long long)(vis.left - x + i) * w / cx);
  for (LONG j = 0; j < vh; ++j) {
    LONG row_from_top = LONG((long long)(vis.top - y + j) * h / cy);
    const BYTE* s = src + size_t(h - 1 - row_from_top) * size_t(w) * 4;
    BYTE* d = dst + size_t(vh - 1 - j) * size_t(vw) * 4;
    for (LONG i = 0; i < vw; ++i)
      std::memcpy(d + size_t(i) * 4, s + size_t(columns[i]) * 4, 4);
  }
  BOOL ok = plat::blit(hdc, vis.left, vis.top, vw, vh, scaled, 0, 0, blend);
  DeleteObject(scaled);
  return ok;
}

BOOL CxImage::CreateFromHBITMAP(HBITMAP hbmp)
{
  Destroy();
  BITMAP bm;
  std::memset(&bm, 0, sizeof(bm));
  if (!hbmp || GetObject(hbmp, sizeof(bm), &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight == 0)
    return FALSE;
  const DWORD w = DWORD(bm.bmWidth), h = DWORD(bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight);
  if (!ImageAccess::create(*this, w, h, plat::PixelKind::TrueColour))
    return FALSE;
  HDC dc = CreateCompatibleDC(NULL);
  BITMAPINFO bmi = plat::info_32(LONG(w), LONG(h));
  int lines = dc ? GetDIBits(dc, hbmp, 0, h, ImageAccess::row(*this, 0), &bmi, DIB_RGB_COLORS) : 0;
  if (dc)
    DeleteDC(dc);
  if (lines != int(h)) {
    Destroy();
    return FALSE;
  }
  // A GDI bitmap's fourth byte is not alpha.
  BYTE* p = ImageAccess::row(*this, 0);
  for (size_t i = 0, n = size_t(w) * h; i < n; ++i)
    p[i * 4 + 3] = 255;
  m_nFormat = CXIMAGE_FORMAT_BMP;
  return TRUE;
}

HBITMAP CxImage::MakeBitmap(HDC hdc) const
{
  if (!IsValid())
    return NULL;
  BITMAPINFO bmi = plat::info_32(LONG(m_nWidth), LONG(m_nHeight));
  void* bits = NULL;
  HBITMAP section = CreateDIBSection(hdc, &bmi, DIB_RGB_COLORS, &bits, NULL, 0);
  if (!section || !bits) {
    if (section)
      DeleteObject(section);
    return NULL;
  }
  plat::render(*this, static_cast<BYTE*>(bits), false);
  return section;
}
