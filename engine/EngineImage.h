// The engine's decoded picture, filled by the imaging-kit road (DecodeImageBuffer) and by the
// engine's own format (DecodePps). All frames lie one after the other in one pixel buffer, each
// top row first: 4 bytes a pixel (blue, green, red, alpha) for true colour, 1 byte (index) or
// 2 bytes (index, alpha) for palettised images. The record owns its pixels, its delays and, when
// m_bPaletteOwned says so, its palette; a palette borrowed from a named palette is never freed.
#pragma once

#include "win/base.h"

enum : int {
  ENGINE_IMAGE_TRANSPARENT = 0x01,
  ENGINE_IMAGE_NAMED_PALETTE = 0x02,
  ENGINE_IMAGE_OWN_PALETTE = 0x04,
  ENGINE_IMAGE_ALPHA = 0x08,
  ENGINE_IMAGE_FRAMES = 0x10,
  ENGINE_IMAGE_TRAILER = 0x20,
};

struct EngineImage {
  DWORD nId;
  WORD nWidth;
  WORD nHeight;
  BYTE* pPixels;
  DWORD nPixelBytes;
  DWORD nKeyColour;  // 0x00BBGGRR, or the transparent index; 256: no transparent index
  WORD nFrames;
  int nFlags;
  BYTE* pPalette;  // RGB triples; with ENGINE_IMAGE_NAMED_PALETTE before resolving: the name
  WORD nPaletteCount;
  int* pDelays;
  SHORT nTrailer1;
  SHORT nTrailer2;
  // Whether pPalette is this record's own buffer (its palette, or a name not yet resolved).
  BOOL bPaletteOwned;
};

// Frees what the record owns and zeroes it.
void FreeEngineImage(EngineImage* pImage);
