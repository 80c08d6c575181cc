// The imaging kit's image object: one decoded picture that panes, dialogs and the engine load
// from a file or from memory, read pixel by pixel, turn by quarter turns and draw onto a device
// context.
//
// Storage: a palettised image keeps one palette index a byte (up to 256 entries) and, when the
// file gave per-pixel alpha, an alpha byte a pixel; a true-colour image keeps 4 bytes a pixel
// (blue, green, red, alpha), the alpha meaningful only when HasAlpha() is TRUE. Rows are stored
// bottom first, as in a bottom-up DIB: pixel coordinates (x, y) count y from the bottom row.
//
// Transparency: a palettised image may have a transparent index, a true-colour image a
// transparent (key) colour; drawing leaves those pixels out, and blends pixels by their alpha
// when the image has alpha.
//
// Frames: an animated GIF reports its frame count (GetFrameCount); formats that hold one picture
// report 0. By default a decode keeps the selected frame only (SelectFrame, frame 0 at first);
// after KeepAllFrames(TRUE) a decode also keeps every frame, reachable through GetFrame.
//
// Every decoder is bounded by its input and by the limits of plat/image_limits.h; a malformed,
// truncated or oversized file makes Load/Decode answer FALSE and leaves the image empty. The
// formats 8 (PCX), 10 (WMF) and 17 (MNG) are not decoded: they answer FALSE with an empty image.
// One thread uses an image at a time.
#pragma once

#include <memory>

#include "win/base.h"

namespace plat {
class ImageAccess;
}

// Format ids. 0 probes every built-in decoder.
enum : DWORD {
  CXIMAGE_FORMAT_UNKNOWN = 0,
  CXIMAGE_FORMAT_BMP = 1,
  CXIMAGE_FORMAT_GIF = 2,
  CXIMAGE_FORMAT_JPG = 3,
  CXIMAGE_FORMAT_PNG = 4,
  CXIMAGE_FORMAT_ICO = 5,
  CXIMAGE_FORMAT_TIF = 6,
  CXIMAGE_FORMAT_TGA = 7,
  CXIMAGE_FORMAT_PCX = 8,
  CXIMAGE_FORMAT_WBMP = 9,
  CXIMAGE_FORMAT_WMF = 10,
  CXIMAGE_FORMAT_JP2 = 11,  // JPEG-2000: JP2 files and bare code streams
  CXIMAGE_FORMAT_MNG = 17,
};

class CxImage {
public:
  explicit CxImage(DWORD nFormat = CXIMAGE_FORMAT_UNKNOWN);
  CxImage(const CxImage& src);
  CxImage& operator=(const CxImage& src);
  ~CxImage();

  // Decoding. nFormat 0 probes; the image's format becomes the one that decoded it.
  BOOL Load(LPCSTR pszPath, DWORD nFormat = CXIMAGE_FORMAT_UNKNOWN);
  BOOL Decode(const BYTE* pData, DWORD nSize, DWORD nFormat = CXIMAGE_FORMAT_UNKNOWN);
  BOOL Copy(const CxImage& src);
  void Destroy();

  BOOL IsValid() const { return m_nWidth > 0 && m_nHeight > 0; }
  DWORD GetWidth() const { return m_nWidth; }
  DWORD GetHeight() const { return m_nHeight; }
  DWORD GetFormat() const { return m_nFormat; }

  // Frames (see the class comment). The delay is in hundredths of a second, as GIF stores it.
  int GetFrameCount() const { return m_nFrameCount; }
  void SelectFrame(int nFrame) { m_nSelectedFrame = nFrame < 0 ? 0 : nFrame; }
  int GetSelectedFrame() const { return m_nSelectedFrame; }
  void KeepAllFrames(BOOL bKeep) { m_bKeepAllFrames = bKeep; }
  CxImage* GetFrame(int nFrame) const;
  DWORD GetFrameDelay() const { return m_nFrameDelay; }

  // Palette: 4 bytes an entry, 0 for a true-colour image.
  DWORD GetPaletteSize() const { return m_nPaletteCount * 4; }
  COLORREF GetPaletteColor(BYTE nIndex) const;
  BYTE GetNearestIndex(COLORREF cr) const;

  // Transparency. An index of -1 means none; SetTransColor on a palettised image picks the
  // entry equal to the colour, if any.
  BOOL IsTransparent() const;
  LONG GetTransIndex() const { return m_nTransIndex; }
  void SetTransIndex(LONG nIndex);
  COLORREF GetTransColor() const;
  void SetTransColor(COLORREF cr);

  // Pixels and alpha; y counts from the bottom row. Outside the image: 0.
  BOOL HasAlpha() const { return m_bAlpha; }
  BYTE GetAlpha(LONG x, LONG y) const;
  BYTE GetPixelIndex(LONG x, LONG y) const;
  COLORREF GetPixelColor(LONG x, LONG y) const;

  // Quarter turns in place, lossless; right is clockwise.
  BOOL RotateRight();
  BOOL RotateLeft();
  BOOL Rotate180();

  // Drawing with transparency and alpha. cx/cy of -1 mean the natural size; another size
  // stretches (nearest pixels). Only the part inside pClip (when given) is drawn.
  BOOL Draw(HDC hdc, LONG x, LONG y, LONG cx = -1, LONG cy = -1, const RECT* pClip = NULL) const;
  BOOL Draw(HDC hdc, const RECT& rcDest, const RECT* pClip = NULL) const;

  // GDI bitmaps: take the pixels of a bitmap; hand out a new 32-bit DIB section of the
  // picture (the caller deletes it with DeleteObject).
  BOOL CreateFromHBITMAP(HBITMAP hbmp);
  HBITMAP MakeBitmap(HDC hdc = NULL) const;

private:
  friend class plat::ImageAccess;

  BOOL IsPalettised() const { return m_nPaletteCount > 0; }
  void ReleaseDrawCache() const;
  BOOL Rotate(int nQuarterTurns);

  DWORD m_nFormat;
  DWORD m_nWidth = 0;
  DWORD m_nHeight = 0;
  std::unique_ptr<BYTE[]> m_pBits;   // bottom row first, 1 or 4 bytes a pixel, no padding
  std::unique_ptr<BYTE[]> m_pAlpha;  // palettised images with alpha: 1 byte a pixel
  COLORREF m_aPalette[256] = {};
  DWORD m_nPaletteCount = 0;
  BOOL m_bAlpha = FALSE;
  LONG m_nTransIndex = -1;
  BOOL m_bTransColor = FALSE;
  COLORREF m_crTrans = 0;
  int m_nFrameCount = 0;
  int m_nSelectedFrame = 0;
  BOOL m_bKeepAllFrames = FALSE;
  DWORD m_nFrameDelay = 0;
  std::unique_ptr<std::unique_ptr<CxImage>[]> m_ppFrames;
  int m_nKeptFrames = 0;
  mutable HBITMAP m_hDrawCache = NULL;  // premultiplied 32-bit DIB section for drawing
};
