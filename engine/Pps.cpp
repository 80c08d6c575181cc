/*
 * Decodes a PPS picture from memory into an EngineImage. DecodePps reads the header, the palette,
 * the frames and the trailer in file order and hands each frame's compressed parts to
 * DecodePpsFrame. That unpacks a colour or index plane and, where there is one, an alpha plane,
 * then interleaves them into pixels. All work goes into a local copy of the record, so a failure
 * leaves the caller's image as it was.
 */
#include "engine/Pps.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "plat/reader.h"

namespace {

// The values are the bytes of one decoded pixel, and DecodePpsFrame divides by them.
enum class PixelSize { Index = 1, IndexAlpha = 2, Colour = 4 };

PixelSize PixelSizeOf(WORD nFrameFlags)
{
  if (nFrameFlags & PPS_FRAME_INDEX)
    return (nFrameFlags & PPS_FRAME_ALPHA) ? PixelSize::IndexAlpha : PixelSize::Index;
  return PixelSize::Colour;
}

// Fills nCount copies of the unit of nUnit bytes while whole units fit.
DWORD Repeat(BYTE* pDest, DWORD nRoom, const BYTE* pUnit, DWORD nUnit, DWORD nCount)
{
  DWORD nWritten = 0;
  // Comparing the room left keeps a unit from being written in part at the end of the buffer.
  for (DWORD k = 0; k < nCount && nRoom - nWritten >= nUnit; ++k, nWritten += nUnit)
    std::memcpy(pDest + nWritten, pUnit, nUnit);
  return nWritten;
}

// Both run-length codes: nUnit 1 for the byte code, 3 for the colour code.
DWORD UnpackRle(const BYTE* pData, DWORD nDataSize, BYTE* pDest, DWORD nDestSize, DWORD nUnit)
{
  // i is the offset in the input and o the offset in the output; neither passes its size, so the
  // subtractions below cannot wrap.
  DWORD i = 0, o = 0;
  while (i < nDataSize && nDestSize - o >= nUnit) {
    const BYTE c = pData[i];
    const bool bLong = (c & 2) != 0;
    const DWORD nHead = bLong ? 2 : 1;
    if (nDataSize - i < nHead)
      break;
    // Bit 0 marks a literal, bit 1 a second count byte, and the upper six bits hold the low part
    // of the count. 0x0D means 3 literal units; 0x0E followed by 2 means one unit repeated 3 + 2 *
    // 64 = 131 times.
    const DWORD nCount = (DWORD)(c >> 2) + (bLong ? (DWORD)pData[i + 1] * 64 : 0);
    const bool bLiteral = (c & 1) != 0;
    // A literal carries all its units, a run just one. A run with count 0 still uses up its unit.
    const DWORD nBody = bLiteral ? nCount * nUnit : nUnit;
    if (nDataSize - i - nHead < nBody)
      break;
    const BYTE* pBody = pData + i + nHead;
    if (bLiteral) {
      // A literal that is too long for the output is cut to whole units, which then ends the loop.
      const DWORD nCopy = std::min(nBody, (nDestSize - o) / nUnit * nUnit);
      std::memcpy(pDest + o, pBody, nCopy);
      o += nCopy;
    } else {
      o += Repeat(pDest + o, nDestSize - o, pBody, nUnit, nCount);
    }
    i += nHead + nBody;
  }
  // Input that breaks off early gives a short result, and the rest of the output keeps what it
  // held.
  return o;
}

}  // namespace

DWORD UnpackByteRle(const BYTE* pData, DWORD nDataSize, BYTE* pDest, DWORD nDestSize)
{
  return UnpackRle(pData, nDataSize, pDest, nDestSize, 1);
}

DWORD UnpackRgbRle(const BYTE* pData, DWORD nDataSize, BYTE* pDest, DWORD nDestSize)
{
  return UnpackRle(pData, nDataSize, pDest, nDestSize, 3);
}

BOOL InflatePlane(const BYTE* pData, DWORD nDataSize, BYTE* pDest, DWORD nPlaneSize)
{
  // uncompress takes the capacity in nOut and fails when the data needs more. A shorter result
  // still counts as success.
  uLongf nOut = nPlaneSize;
  return uncompress(pDest, &nOut, pData, nDataSize) == Z_OK;
}

BOOL UnpackPpsPlane(const BYTE* pData, BYTE* pDest, DWORD nDataSize, DWORD nPlaneSize, WORD nFrameFlags)
{
  // The zlib flag outranks the index flag. Only zlib data can fail here; a short run-length plane
  // is accepted.
  if (nFrameFlags & PPS_FRAME_ZLIB)
    return InflatePlane(pData, nDataSize, pDest, nPlaneSize);
  if (nFrameFlags & PPS_FRAME_INDEX)
    UnpackByteRle(pData, nDataSize, pDest, nPlaneSize);
  else
    UnpackRgbRle(pData, nDataSize, pDest, nPlaneSize);
  return TRUE;
}

void InterleavePlanes(const BYTE* pFirst, const BYTE* pAlpha, BYTE* pDest, DWORD nPixels, int nBits)
{
  const DWORD nFirst = nBits == 8 ? 1 : 3;
  for (DWORD k = 0; k < nPixels; ++k) {
    std::memcpy(pDest, pFirst + k * nFirst, nFirst);
    // Without an alpha plane each pixel becomes fully opaque.
    pDest[nFirst] = pAlpha ? pAlpha[k] : 0xFF;
    pDest += nFirst + 1;
  }
}

BOOL DecodePpsFrame(const BYTE* pFrameData, const BYTE* /*pPrevious*/, BYTE* pDest, const PpsHeader& header,
                    const PpsFrameHeader& frame, int nMethod)
{
  const DWORD nDecoded = frame.nDecodedBytes;
  const BYTE* pFirstPart = pFrameData;
  // Neither part's length is checked here: the caller must supply nFirstPart + nSecondPart
  // readable bytes and room for nDecodedBytes at pDest.
  const BYTE* pSecondPart = pFrameData + frame.nFirstPart;
  // Method 1 is uncompressed; a first part longer than the frame is allowed and its surplus
  // ignored.
  if (nMethod == 1) {
    if (frame.nFirstPart < nDecoded)
      return FALSE;
    std::memcpy(pDest, pFirstPart, nDecoded);
    return TRUE;
  }
  if (nMethod < 3 || nMethod > 6)
    return TRUE;  // method 2 and unknown methods leave the frame as allocated (zero)

  const PixelSize size = PixelSizeOf(frame.nFlags);
  const uint64_t nPixels = (uint64_t)header.nWidth * header.nHeight;
  if (size == PixelSize::Index) {
    // One plane of indices is the whole frame.
    if (nMethod == 5)
      return InflatePlane(pFirstPart, frame.nFirstPart, pDest, nDecoded);
    if (nMethod == 6)
      return UnpackPpsPlane(pFirstPart, pDest, frame.nFirstPart, nDecoded, frame.nFlags);
    UnpackByteRle(pFirstPart, frame.nFirstPart, pDest, nDecoded);
    return TRUE;
  }

  const DWORD nPerPixel = (DWORD)size;
  // Dividing avoids an overflowing product. The test also keeps the interleaved output inside the
  // frame: 100 x 50 in colour needs 20000 decoded bytes, split into planes of 15000 and 5000.
  if (nPixels > nDecoded / nPerPixel)
    return FALSE;  // the planes could not hold the picture
  const DWORD nFirstPlane = size == PixelSize::IndexAlpha ? nDecoded / 2 : nDecoded / 4 * 3;
  const DWORD nAlphaPlane = size == PixelSize::IndexAlpha ? nDecoded / 2 : nDecoded / 4;
  const bool bAlpha = size == PixelSize::IndexAlpha || (frame.nFlags & PPS_FRAME_ALPHA);

  // The planes start as zeros, so pixels that a short stream does not reach have defined values.
  std::unique_ptr<BYTE[]> first(new BYTE[nFirstPlane + 1]());
  std::unique_ptr<BYTE[]> alpha(bAlpha ? new BYTE[nAlphaPlane + 1]() : nullptr);
  BOOL bOk = TRUE;
  // The first plane is zlib in method 5, follows the frame's flags in method 6 and is run-length
  // coded in methods 3 and 4. The alpha plane is run-length coded in method 3 only and zlib in the
  // others.
  if (nMethod == 5)
    bOk = InflatePlane(pFirstPart, frame.nFirstPart, first.get(), nFirstPlane);
  else if (nMethod == 6)
    bOk = UnpackPpsPlane(pFirstPart, first.get(), frame.nFirstPart, nFirstPlane, frame.nFlags);
  else if (size == PixelSize::IndexAlpha)
    UnpackByteRle(pFirstPart, frame.nFirstPart, first.get(), nFirstPlane);
  else
    UnpackRgbRle(pFirstPart, frame.nFirstPart, first.get(), nFirstPlane);
  if (!bOk)
    return FALSE;
  if (bAlpha) {
    if (nMethod == 3)
      UnpackByteRle(pSecondPart, frame.nSecondPart, alpha.get(), nAlphaPlane);
    else if (!InflatePlane(pSecondPart, frame.nSecondPart, alpha.get(), nAlphaPlane))
      return FALSE;
  }
  InterleavePlanes(first.get(), alpha.get(), pDest, (DWORD)nPixels, size == PixelSize::IndexAlpha ? 8 : 32);
  return TRUE;
}

DWORD DecodePps(const BYTE* pData, DWORD nLength, EngineImage* pImage)
{
  // 1. The header.
  if (!pData || !pImage)
    return 0;
  plat::Reader r(pData, size_t(nLength));
  PpsHeader header;
  if (!r.record(header) || std::memcmp(header.szMagic, "pps", 3) != 0)
    return 0;
  // Checked before anything is allocated, as nPixelBytes sets the size of the pixel buffer.
  if (header.nFrames == 0 || header.nPixelBytes <= 0 || (DWORD)header.nPixelBytes > kMaxPpsPixelBytes)
    return 0;

  // 2. The image's fields, in a copy that replaces the caller's only when the whole file reads.
  EngineImage image = *pImage;
  image.nFrames = header.nFrames;
  image.nWidth = header.nWidth;
  image.nHeight = header.nHeight;
  image.nKeyColour = (DWORD)header.nKeyColour;
  image.nPixelBytes = (DWORD)header.nPixelBytes;
  image.nFlags = (int)header.nFlags;
  image.nPaletteCount = header.nPaletteCount;
  // The copied pointers must be cleared, since fail deletes whatever they hold. The caller's
  // earlier buffers are not freed on success either, so it must release them beforehand.
  image.pPalette = nullptr;
  image.pDelays = nullptr;
  image.pPixels = nullptr;
  image.bPaletteOwned = FALSE;
  image.nTrailer1 = image.nTrailer2 = 0;
  auto fail = [&image]() {
    delete[] image.pDelays;
    delete[] image.pPalette;
    delete[] image.pPixels;
    return (DWORD)0;
  };
  if (image.nFlags & ENGINE_IMAGE_FRAMES)
    image.pDelays = new int[header.nFrames]();

  // 3. The palette: a name that the loader resolves later, or the triples.
  if (image.nFlags & ENGINE_IMAGE_NAMED_PALETTE) {
    const BYTE* pName = r.take(32);
    if (!pName)
      return fail();
    // The extra zeroed byte terminates a name that fills all 32 bytes.
    image.pPalette = new BYTE[33]();
    std::memcpy(image.pPalette, pName, 32);
    image.bPaletteOwned = TRUE;
  } else if (image.nFlags & ENGINE_IMAGE_OWN_PALETTE) {
    const DWORD nBytes = (DWORD)header.nPaletteCount * 3;
    const BYTE* pTriples = r.take(nBytes);
    if (!pTriples)
      return fail();
    image.pPalette = new BYTE[nBytes + 1]();
    if (nBytes)
      std::memcpy(image.pPalette, pTriples, nBytes);
    image.bPaletteOwned = TRUE;
  }

  // 4. A palette by name without transparency has no transparent index.
  if ((image.nFlags & ENGINE_IMAGE_NAMED_PALETTE) && !(image.nFlags & ENGINE_IMAGE_TRANSPARENT))
    image.nKeyColour = 256;

  // 5. The frames, one after the other in the pixel buffer.
  image.pPixels = new BYTE[image.nPixelBytes]();
  DWORD nOut = 0, nPreviousOut = 0;
  for (WORD f = 0; f < header.nFrames; ++f) {
    PpsFrameHeader frame;
    if (!r.record(frame))
      return fail();
    // The sum is taken in 64 bits because two DWORD sizes could wrap in 32 and pass the length
    // test.
    const uint64_t nParts = (uint64_t)frame.nFirstPart + frame.nSecondPart;
    const BYTE* pParts = nParts <= r.remaining() ? r.take(size_t(nParts)) : nullptr;
    // nOut never exceeds nPixelBytes, so the difference cannot wrap. With 1000 bytes and frames of
    // 600, the second frame finds 400 left and the file is refused.
    if (!pParts || frame.nDecodedBytes > image.nPixelBytes - nOut)
      return fail();
    const BYTE* pPrevious = f > 0 ? image.pPixels + nPreviousOut : nullptr;
    if (!DecodePpsFrame(pParts, pPrevious, image.pPixels + nOut, header, frame, header.nMethod))
      return fail();
    if (image.nFlags & ENGINE_IMAGE_FRAMES)
      image.pDelays[f] = (int)frame.nDelay;
    nPreviousOut = nOut;
    nOut += frame.nDecodedBytes;
  }

  // 6. The trailer: its high half is the first value.
  if (image.nFlags & ENGINE_IMAGE_TRAILER) {
    const DWORD nTrailer = r.u32();
    if (!r)
      return fail();
    // A trailer of 0x00010002 gives 1 and 2.
    image.nTrailer1 = (SHORT)(nTrailer >> 16);
    image.nTrailer2 = (SHORT)(nTrailer & 0xFFFF);
  }
  *pImage = image;
  // The header check made this size positive, so 0 can only mean failure.
  return image.nPixelBytes;
}
