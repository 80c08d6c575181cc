// The engine's own image format, suffix ".pps": a 32-byte header, an optional palette (a name
// of 32 bytes or inline RGB triples), frames of a 20-byte header and two data parts each, and an
// optional 4-byte trailer; all integers little-endian. A frame is packed by one of six methods
// from planes of palette indices, colours and alpha (run-length codes or zlib streams).
//
// Reading is bounded throughout: every size in the headers is checked against the bytes that
// are there and against the pixel buffer before anything is read or written, and a file that
// does not fit is refused as a whole (DecodePps answers 0 and leaves the image as it was).
#pragma once

#include <cstddef>

#include "engine/EngineImage.h"
#include "win/base.h"

struct PpsHeader {
  char szMagic[3];  // "pps"
  BYTE nMethod;     // packing method, 1 to 6
  DWORD nFlags;     // the image flags (ENGINE_IMAGE_...)
  WORD nFrames;
  WORD nWidth;
  WORD nHeight;
  WORD nReserved1;
  LONG nKeyColour;
  LONG nPixelBytes;  // all decoded frames together
  DWORD nReserved2;
  WORD nPaletteCount;
  WORD nReserved3;
};
static_assert(sizeof(PpsHeader) == 32);
static_assert(offsetof(PpsHeader, nMethod) == 3 && offsetof(PpsHeader, nFlags) == 4);
static_assert(offsetof(PpsHeader, nFrames) == 8 && offsetof(PpsHeader, nKeyColour) == 16);
static_assert(offsetof(PpsHeader, nPixelBytes) == 20 && offsetof(PpsHeader, nPaletteCount) == 28);

struct PpsFrameHeader {
  WORD nFlags;  // PPS_FRAME_...
  WORD nReserved;
  DWORD nDelay;
  DWORD nFirstPart;
  DWORD nSecondPart;
  DWORD nDecodedBytes;
};
static_assert(sizeof(PpsFrameHeader) == 20);
static_assert(offsetof(PpsFrameHeader, nDelay) == 4 && offsetof(PpsFrameHeader, nDecodedBytes) == 16);

enum : WORD {
  PPS_FRAME_INDEX = 0x01,  // palette indices (1 byte a pixel, 2 with alpha)
  PPS_FRAME_ALPHA = 0x04,  // an alpha plane in the second data part
  PPS_FRAME_ZLIB = 0x20,   // method 6: the first plane is a zlib stream
};

// The largest pixel buffer a file may ask for (64 MiB: 4096 x 4096 true-colour pixels).
constexpr DWORD kMaxPpsPixelBytes = 64u << 20;

// The header's pixel-buffer size on success, 0 when the bytes are no valid file.
DWORD DecodePps(const BYTE* pData, DWORD nLength, EngineImage* pImage);

// One frame: pFrameData holds the frame's two data parts (sizes from the frame header), pDest
// its decoded bytes (the frame header's decoded size). FALSE when the parts do not make a frame.
BOOL DecodePpsFrame(const BYTE* pFrameData, const BYTE* pPrevious, BYTE* pDest, const PpsHeader& header,
                    const PpsFrameHeader& frame, int nMethod);

// Method 6's first plane: zlib (flag 0x20), else the byte code (flag 1), else the 3-byte code.
BOOL UnpackPpsPlane(const BYTE* pData, BYTE* pDest, DWORD nDataSize, DWORD nPlaneSize, WORD nFrameFlags);

// The run-length codes: bytes written, never more than nDestSize; a code cut off by the end of
// the data ends the plane.
DWORD UnpackByteRle(const BYTE* pData, DWORD nDataSize, BYTE* pDest, DWORD nDestSize);
DWORD UnpackRgbRle(const BYTE* pData, DWORD nDataSize, BYTE* pDest, DWORD nDestSize);

// A zlib stream into a plane; FALSE when it does not inflate or does not fit.
BOOL InflatePlane(const BYTE* pData, DWORD nDataSize, BYTE* pDest, DWORD nPlaneSize);

// nBits 8: pixels of index then alpha; 32: the three colour bytes then alpha. A null alpha plane
// gives alpha 255.
void InterleavePlanes(const BYTE* pFirst, const BYTE* pAlpha, BYTE* pDest, DWORD nPixels, int nBits);
