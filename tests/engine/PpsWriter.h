// Test-side writer of ".pps" files: the header, a palette by name or inline, frames packed by
// any of the six methods with either run-length code or zlib, and the trailer. The run-length
// encoder takes short forms for counts below 64 and long forms above, so tables of pixels with
// short and long runs and literals reach all four operations of both codes.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/Pps.h"

namespace testutil {

using Bytes = std::vector<BYTE>;

inline void PutLe(Bytes& out, uint32_t v, int n)
{
  for (int i = 0; i < n; ++i)
    out.push_back((BYTE)(v >> (8 * i)));
}

// Run-length code over units of nUnit bytes (1: the byte code, 3: the colour code).
inline Bytes EncodeRle(const Bytes& plane, size_t nUnit)
{
  Bytes out;
  const size_t nUnits = plane.size() / nUnit;
  auto same = [&](size_t a, size_t b) { return std::memcmp(&plane[a * nUnit], &plane[b * nUnit], nUnit) == 0; };
  auto head = [&](bool bLiteral, size_t n) {
    if (n < 64) {
      out.push_back((BYTE)((n << 2) | (bLiteral ? 1 : 0)));
    } else {
      out.push_back((BYTE)(((n % 64) << 2) | (bLiteral ? 3 : 2)));
      out.push_back((BYTE)(n / 64));
    }
  };
  size_t i = 0;
  while (i < nUnits) {
    size_t run = 1;
    while (i + run < nUnits && run < 16383 && same(i, i + run))
      ++run;
    if (run >= 2) {
      head(false, run);
      out.insert(out.end(), plane.begin() + i * nUnit, plane.begin() + (i + 1) * nUnit);
      i += run;
      continue;
    }
    size_t lit = 1;
    while (i + lit < nUnits && lit < 16383 && !(i + lit + 1 < nUnits && same(i + lit, i + lit + 1)))
      ++lit;
    head(true, lit);
    out.insert(out.end(), plane.begin() + i * nUnit, plane.begin() + (i + lit) * nUnit);
    i += lit;
  }
  return out;
}

inline Bytes Zlib(const Bytes& plane)
{
  uLongf n = compressBound(plane.size());
  Bytes out(n);
  compress(out.data(), &n, plane.data(), plane.size());
  out.resize(n);
  return out;
}

struct PpsFrame {
  WORD nFlags = 0;
  DWORD nDelay = 0;
  Bytes first, second;
  DWORD nDecoded = 0;
};

// Packs decoded pixels (as the decoder gives them) by a method and frame flags.
inline PpsFrame PackFrame(int nMethod, WORD nFlags, const Bytes& pixels, DWORD nDelay = 0)
{
  PpsFrame f;
  f.nFlags = nFlags;
  f.nDelay = nDelay;
  f.nDecoded = (DWORD)pixels.size();
  if (nMethod == 1) {
    f.first = pixels;
    return f;
  }
  if (nMethod < 3 || nMethod > 6)
    return f;
  const bool bIndex = nFlags & PPS_FRAME_INDEX;
  const bool bAlpha = nFlags & PPS_FRAME_ALPHA;
  const size_t nPer = bIndex ? (bAlpha ? 2 : 1) : 4;
  const size_t nFirst = bIndex ? 1 : 3;
  Bytes first, alpha;
  for (size_t k = 0; k + nPer <= pixels.size(); k += nPer) {
    first.insert(first.end(), pixels.begin() + k, pixels.begin() + k + (nPer == 1 ? 1 : nFirst));
    if (nPer > 1)
      alpha.push_back(pixels[k + nFirst]);
  }
  const bool bZlibFirst = nMethod == 5 || (nMethod == 6 && (nFlags & PPS_FRAME_ZLIB));
  f.first = bZlibFirst ? Zlib(first) : EncodeRle(first, bIndex ? 1 : 3);
  if (nPer == 2 || (nPer == 4 && bAlpha))
    f.second = nMethod == 3 ? EncodeRle(alpha, 1) : Zlib(alpha);
  return f;
}

struct PpsFile {
  int nMethod = 1;
  DWORD nFlags = 0;
  WORD nWidth = 0, nHeight = 0;
  LONG nKey = 0;
  std::optional<LONG> nPixelBytes;  // none: the sum of the frames' decoded sizes
  WORD nFrameCount = 0;             // 0: the number of frames given
  WORD nPaletteCount = 0;
  std::string paletteName;  // with ENGINE_IMAGE_NAMED_PALETTE
  Bytes palette;            // with ENGINE_IMAGE_OWN_PALETTE
  std::vector<PpsFrame> frames;
  DWORD nTrailer = 0;  // with ENGINE_IMAGE_TRAILER

  Bytes Build() const
  {
    Bytes out = {'p', 'p', 's', (BYTE)nMethod};
    LONG nSum = 0;
    for (const PpsFrame& f : frames)
      nSum += (LONG)f.nDecoded;
    PutLe(out, nFlags, 4);
    PutLe(out, nFrameCount ? nFrameCount : (WORD)frames.size(), 2);
    PutLe(out, nWidth, 2);
    PutLe(out, nHeight, 2);
    PutLe(out, 0, 2);
    PutLe(out, (uint32_t)nKey, 4);
    PutLe(out, (uint32_t)nPixelBytes.value_or(nSum), 4);
    PutLe(out, 0, 4);
    PutLe(out, nPaletteCount, 2);
    PutLe(out, 0, 2);
    if (nFlags & ENGINE_IMAGE_NAMED_PALETTE) {
      Bytes name(32, 0);
      std::memcpy(name.data(), paletteName.data(), std::min<size_t>(32, paletteName.size()));
      out.insert(out.end(), name.begin(), name.end());
    } else if (nFlags & ENGINE_IMAGE_OWN_PALETTE) {
      out.insert(out.end(), palette.begin(), palette.end());
    }
    for (const PpsFrame& f : frames) {
      PutLe(out, f.nFlags, 2);
      PutLe(out, 0, 2);
      PutLe(out, f.nDelay, 4);
      PutLe(out, (uint32_t)f.first.size(), 4);
      PutLe(out, (uint32_t)f.second.size(), 4);
      PutLe(out, f.nDecoded, 4);
      out.insert(out.end(), f.first.begin(), f.first.end());
      out.insert(out.end(), f.second.begin(), f.second.end());
    }
    if (nFlags & ENGINE_IMAGE_TRAILER)
      PutLe(out, nTrailer, 4);
    return out;
  }
};

}  // namespace testutil
