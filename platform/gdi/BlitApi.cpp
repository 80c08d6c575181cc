// Blits: BitBlt, StretchBlt, PatBlt, TransparentBlt, AlphaBlend and GradientFill.
#include <algorithm>
#include <cstring>

#include "Raster.h"

using namespace plat::gdi;

namespace {

// Runs a ternary raster operation over the destination rectangle (surface pixels).
void run_rop(Dc& dc, const RECT& dst, const BlitSource* src, uint8_t rop)
{
  const Brush* brush = rop_uses_pattern(rop) ? dc.state.brush.get() : nullptr;
  if (brush && brush->style == BS_NULL)
    brush = nullptr;
  if (rop_uses_pattern(rop) && !brush)
    return;  // a null brush paints nothing
  std::vector<uint32_t> p, tmp;
  std::vector<uint8_t> mask;
  SpanWalker walker(dc, dst, src);
  walker.set_write_only(!brush && !rop_uses_dest(rop));
  walker.run([&](uint32_t* d, const uint32_t* s, int x, int y, int n) {
    if (!brush) {
      apply_rop3(rop, d, s, nullptr, n);
      return;
    }
    if (p.size() < size_t(n)) {
      p.resize(size_t(n));
      tmp.resize(size_t(n));
      mask.resize(size_t(n));
    }
    if (!brush_row(dc, *brush, x, y, n, p.data(), mask.data())) {
      apply_rop3(rop, d, s, p.data(), n);
      return;
    }
    std::memcpy(tmp.data(), d, size_t(n) * 4);
    apply_rop3(rop, tmp.data(), s, p.data(), n);
    for (int i = 0; i < n; ++i)
      if (mask[size_t(i)])
        d[i] = tmp[size_t(i)];
  });
}

}  // namespace

RECT plat::gdi::extent_rect(int x, int y, int w, int h)
{
  RECT r{x, y, x + w, y + h};
  if (w < 0)
    r = {x + w + 1, r.top, x + 1, r.bottom};
  if (h < 0)
    r = {r.left, y + h + 1, r.right, y + 1};
  return r;
}

namespace {

// Source rectangle in the source bitmap's pixels with mirroring from negative extents.
bool make_source(const Dc& dst, int& wd, int& hd, const Dc& src, int xs, int ys, int ws, int hs, BlitSource& out)
{
  out.bitmap = src.target();
  out.dc = &src;
  out.mirror_x = (wd < 0) != (ws < 0);
  out.mirror_y = (hd < 0) != (hs < 0);
  out.halftone = dst.state.stretch_mode == HALFTONE;
  out.rect = extent_rect(src.sx(xs), src.sy(ys), ws, hs);
  return out.bitmap != nullptr;
}

uint32_t div255(uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// Windows' source-over blend with the four channels of a pixel in the 16-bit lanes of one
// 64-bit word: lanes hold products up to 255 * 255, so one multiply serves all four channels.
constexpr uint64_t kLaneLow = 0x00FF00FF00FF00FFull;

uint64_t spread(uint32_t w)
{
  uint64_t x = w;
  x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
  return (x | (x << 8)) & kLaneLow;
}

uint32_t gather(uint64_t x)
{
  x &= kLaneLow;
  x = (x | (x >> 8)) & 0x0000FFFF0000FFFFull;
  return uint32_t(x | (x >> 16));
}

// Rounded division by 255 in every lane, exact for lanes up to 255 * 255.
uint64_t div255_lanes(uint64_t x)
{
  x += 0x0080008000800080ull;
  x += (x >> 8) & kLaneLow;
  return (x >> 8) & kLaneLow;
}

// Lanes above 255 (sums of two blended terms, at most 510) clamped to 255.
uint64_t saturate_lanes(uint64_t x)
{
  uint64_t over = (x >> 8) & 0x0001000100010001ull;
  return (x | (over * 0xFF)) & kLaneLow;
}

// Two pixels at once, one byte a channel widened to 16-bit lanes.
typedef uint8_t Bytes8 __attribute__((vector_size(8)));
typedef uint16_t Lanes8 __attribute__((vector_size(16)));

Lanes8 div255_vector(Lanes8 x)
{
  x += 128;
  return (x + (x >> 8)) >> 8;
}

void blend_two(uint32_t* d, const uint32_t* s, uint16_t sca)
{
  Bytes8 sb, db;
  std::memcpy(&sb, s, 8);
  std::memcpy(&db, d, 8);
  Lanes8 sv = __builtin_convertvector(sb, Lanes8), dv = __builtin_convertvector(db, Lanes8);
  Lanes8 av = __builtin_shufflevector(sv, sv, 3, 3, 3, 3, 7, 7, 7, 7);
  if (sca != 255) {
    sv = div255_vector(sv * sca);
    av = div255_vector(av * sca);
  }
  Lanes8 out = sv + div255_vector(dv * (uint16_t(255) - av));
  Lanes8 over = out > uint16_t(255);
  out = (out & ~over) | (over & uint16_t(255));
  Bytes8 ob = __builtin_convertvector(out, Bytes8);
  std::memcpy(d, &ob, 8);
}

// Per-pixel alpha: dst = src * sca / 255 + dst * (255 - a) / 255 with a = src alpha * sca / 255,
// each term rounded, clamped. Four opaque pixels (with a constant alpha of 255) are copied and
// four empty ones skipped: the formula gives them the same result.
void blend_per_pixel(uint32_t* d, const uint32_t* s, int n, uint32_t sca)
{
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    if (sca == 255 && ((s[i] & s[i + 1] & s[i + 2] & s[i + 3]) >> 24) == 255) {
      std::memcpy(d + i, s + i, 16);
      continue;
    }
    if ((s[i] | s[i + 1] | s[i + 2] | s[i + 3]) == 0)
      continue;
    blend_two(d + i, s + i, uint16_t(sca));
    blend_two(d + i + 2, s + i + 2, uint16_t(sca));
  }
  for (; i < n; ++i) {
    uint32_t sp = s[i];
    if (sp == 0)
      continue;
    uint32_t a = div255((sp >> 24) * sca);
    d[i] = gather(saturate_lanes(div255_lanes(spread(sp) * sca) + div255_lanes(spread(d[i]) * (255 - a))));
  }
}

// Constant alpha only: dst = (src * sca + dst * (255 - sca)) / 255, rounded once.
void blend_constant(uint32_t* d, const uint32_t* s, int n, uint32_t sca)
{
  if (sca == 255) {
    std::memcpy(d, s, size_t(n) * 4);
    return;
  }
  if (sca == 0)
    return;
  for (int i = 0; i < n; ++i)
    d[i] = gather(div255_lanes(spread(s[i]) * sca + spread(d[i]) * (255 - sca)));
}

}  // namespace

BOOL WINAPI StretchBlt(HDC hdc, int xd, int yd, int wd, int hd, HDC hsrc, int xs, int ys, int ws, int hs, DWORD code)
{
  auto dc = find_dc(hdc);
  if (!dc) {
    set_error(kErrorInvalidHandle);
    return FALSE;
  }
  uint8_t rop = uint8_t(code >> 16);
  RECT dst = extent_rect(dc->sx(xd), dc->sy(yd), wd, hd);
  if (!rop_uses_source(rop)) {
    run_rop(*dc, dst, nullptr, rop);
    return TRUE;
  }
  auto sdc = find_dc(hsrc);
  if (!sdc) {
    set_error(kErrorInvalidHandle);
    return FALSE;
  }
  BlitSource src;
  if (!make_source(*dc, wd, hd, *sdc, xs, ys, ws, hs, src))
    return TRUE;
  run_rop(*dc, dst, &src, rop);
  return TRUE;
}

BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hsrc, int x1, int y1, DWORD rop)
{
  return StretchBlt(hdc, x, y, cx, cy, hsrc, x1, y1, cx, cy, rop);
}

BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD code)
{
  uint8_t rop = uint8_t(code >> 16);
  if (rop_uses_source(rop)) {
    set_error(kErrorInvalidParameter);
    return FALSE;
  }
  return StretchBlt(hdc, x, y, w, h, nullptr, 0, 0, w, h, code);
}

BOOL WINAPI TransparentBlt(HDC hdc, int xd, int yd, int wd, int hd, HDC hsrc, int xs, int ys, int ws, int hs, UINT key)
{
  auto dc = find_dc(hdc);
  auto sdc = find_dc(hsrc);
  if (!dc || !sdc || wd <= 0 || hd <= 0 || ws <= 0 || hs <= 0) {
    set_error(kErrorInvalidParameter);
    return FALSE;
  }
  BlitSource src;
  if (!make_source(*dc, wd, hd, *sdc, xs, ys, ws, hs, src))
    return TRUE;
  src.halftone = false;
  uint32_t k = colorref_to_pixel(key & 0xFFFFFF);
  if (src.bitmap->is_mono())
    k = mono_word(colour_is_light(key & 0xFFFFFF));
  RECT dst{dc->sx(xd), dc->sy(yd), dc->sx(xd + wd), dc->sy(yd + hd)};
  // The key is compared with the source pixel as the source holds it, before conversion.
  SpanWalker walker(*dc, dst, &src);
  walker.set_raw(true);
  walker.run([&](uint32_t* d, const uint32_t* s, int, int, int n) {
    for (int i = 0; i < n; ++i)
      if (((s[i] ^ k) & 0xFFFFFF) != 0)
        d[i] = walker.converted(s[i]);
  });
  return TRUE;
}

BOOL WINAPI AlphaBlend(HDC hdc, int xd, int yd, int wd, int hd, HDC hsrc, int xs, int ys, int ws, int hs,
                       BLENDFUNCTION bf)
{
  auto dc = find_dc(hdc);
  auto sdc = find_dc(hsrc);
  if (!dc || !sdc || wd < 0 || hd < 0 || ws < 0 || hs < 0 || bf.BlendOp != AC_SRC_OVER || dc->is_mono()) {
    set_error(kErrorInvalidParameter);
    return FALSE;
  }
  Bitmap* sb = sdc->target();
  if (!sb)
    return TRUE;
  BlitSource src;
  make_source(*dc, wd, hd, *sdc, xs, ys, ws, hs, src);
  if (src.rect.left < 0 || src.rect.top < 0 || src.rect.right > sb->width || src.rect.bottom > sb->height ||
      ((bf.AlphaFormat & AC_SRC_ALPHA) && sb->bpp != 32)) {
    set_error(kErrorInvalidParameter);
    return FALSE;
  }
  const uint32_t sca = bf.SourceConstantAlpha;
  const bool per_pixel = bf.AlphaFormat & AC_SRC_ALPHA;
  RECT dst{dc->sx(xd), dc->sy(yd), dc->sx(xd + wd), dc->sy(yd + hd)};
  // Blending a bitmap onto an overlapping part of itself fails, as on Windows.
  if (dc->target() == sb && !rect_empty(rect_intersect(dst, src.rect))) {
    set_error(kErrorInvalidParameter);
    return FALSE;
  }
  SpanWalker walker(*dc, dst, &src);
  walker.run([&](uint32_t* d, const uint32_t* s, int, int, int n) {
    if (per_pixel)
      blend_per_pixel(d, s, n, sca);
    else
      blend_constant(d, s, n, sca);
  });
  return TRUE;
}

BOOL WINAPI GradientFill(HDC hdc, PTRIVERTEX v, ULONG nv, PVOID mesh, ULONG nm, ULONG mode)
{
  auto dc = find_dc(hdc);
  if (!dc || !v || !mesh || (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V)) {
    set_error(kErrorInvalidParameter);
    return FALSE;
  }
  const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
  bool mono = dc->is_mono();
  for (ULONG m = 0; m < nm; ++m) {
    if (rects[m].UpperLeft >= nv || rects[m].LowerRight >= nv) {
      set_error(kErrorInvalidParameter);
      return FALSE;
    }
    TRIVERTEX a = v[rects[m].UpperLeft], b = v[rects[m].LowerRight];
    bool horizontal = mode == GRADIENT_FILL_RECT_H;
    // The colour runs from the vertex with the smaller coordinate to the other one.
    if (horizontal ? a.x > b.x : a.y > b.y)
      std::swap(a, b);
    RECT dst = rect_normalized(dc->sx(a.x), dc->sy(a.y), dc->sx(b.x), dc->sy(b.y));
    int start = horizontal ? dst.left : dst.top;
    long long span = horizontal ? dst.right - dst.left : dst.bottom - dst.top;
    if (span <= 0)
      continue;
    auto colour_at = [&](int pos) {
      long long t = pos - start;
      auto mix = [&](COLOR16 ca, COLOR16 cb) {
        return uint32_t(((long long)ca * (span - t) + (long long)cb * t) / span) >> 8;
      };
      uint32_t r = mix(a.Red, b.Red), g = mix(a.Green, b.Green), bl = mix(a.Blue, b.Blue), al = mix(a.Alpha, b.Alpha);
      if (mono)
        return mono_word(colour_is_light(RGB(r, g, bl)));
      return (al << 24) | (r << 16) | (g << 8) | bl;
    };
    SpanWalker walker(*dc, dst, nullptr);
    walker.run([&](uint32_t* d, const uint32_t*, int x, int y, int n) {
      if (horizontal) {
        for (int i = 0; i < n; ++i)
          d[i] = colour_at(x + i);
      } else {
        uint32_t c = colour_at(y);
        std::fill(d, d + n, c);
      }
    });
  }
  return TRUE;
}
