// The image road of the resource manager: suffixes, and decoding through the imaging kit into
// an EngineImage (frames top row first, true colour as blue, green, red, alpha; palettised as
// index, or index and alpha).
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "engine/CResourceManager.h"
#include "engine/EngineUtil.h"
#include "image/CxImage.h"

namespace {

// The row width of 6 just holds ".wbmp" and its ending null, so a longer suffix needs a wider
// array. ".pps" is listed for the hash lookup but has no kit format, so DecodeImageBuffer returns
// 0 for it.
const char kImageSuffixes[12][6] = {".pps", ".bmp", ".png", ".gif", ".jpg",  ".ico",
                                    ".tga", ".tif", ".mng", ".pcx", ".wbmp", ".wmf"};

// The largest picture the engine takes from the kit, all frames together.
const uint64_t kMaxImageBytes = 256u << 20;

// The match is exact, with the dot and in lower case: ".jpg" is found, while ".JPG" and ".jpeg"
// give CXIMAGE_FORMAT_UNKNOWN.
DWORD FormatOfSuffix(const std::string& s)
{
  static const struct {
    const char* suffix;
    DWORD format;
  } kFormats[] = {{".gif", CXIMAGE_FORMAT_GIF},   {".bmp", CXIMAGE_FORMAT_BMP}, {".png", CXIMAGE_FORMAT_PNG},
                  {".jpg", CXIMAGE_FORMAT_JPG},   {".ico", CXIMAGE_FORMAT_ICO}, {".tif", CXIMAGE_FORMAT_TIF},
                  {".tga", CXIMAGE_FORMAT_TGA},   {".mng", CXIMAGE_FORMAT_MNG}, {".pcx", CXIMAGE_FORMAT_PCX},
                  {".wbmp", CXIMAGE_FORMAT_WBMP}, {".wmf", CXIMAGE_FORMAT_WMF}};
  for (const auto& f : kFormats) {
    if (s == f.suffix)
      return f.format;
  }
  return CXIMAGE_FORMAT_UNKNOWN;
}

}  // namespace

// A hash can't be turned back into text, so each known suffix is hashed and compared. The result
// points to static text and must not be freed.
LPCSTR TypeHashToSuffix(DWORD nTypeHash)
{
  for (const char* suffix : kImageSuffixes) {
    if (HashRS(suffix) == nTypeHash)
      return suffix;
  }
  return "";
}

// The bytes read are needed just for the decoding, since the picture gets pixel, palette and delay
// buffers of its own; they are freed whether it succeeds or not.
int DecodeImageFile(LPCSTR pszPath, LPCSTR pszSuffix, EngineImage* pImage)
{
  char szPath[MAX_PATH];
  lstrcpynA(szPath, pszPath ? pszPath : "", MAX_PATH);
  DWORD nLength = 0;
  BYTE* pBytes = ReadWholeFile(szPath, &nLength);
  if (!pBytes)
    return 0;
  const int nResult = DecodeImageBuffer(pBytes, nLength, pszSuffix, pImage);
  delete[] pBytes;
  return nResult;
}

// On entry pImage must hold valid or null buffers, its id and the wanted key colour. Each failure
// returns before pImage is changed, so the caller keeps the old picture; on success the old
// buffers are freed and replaced.
int DecodeImageBuffer(const BYTE* pBytes, DWORD nLength, LPCSTR pszSuffix, EngineImage* pImage)
{
  // 1. The kit's format by suffix.
  const std::string suffix = pszSuffix ? pszSuffix : "";
  const DWORD nFormat = FormatOfSuffix(suffix);
  if (nFormat == CXIMAGE_FORMAT_UNKNOWN || !pBytes || !pImage)
    return 0;
  // GIF and PNG take their transparent index or colour from the kit; the other formats use the key
  // colour the caller left in pImage.
  const bool bKitKey = nFormat == CXIMAGE_FORMAT_GIF || nFormat == CXIMAGE_FORMAT_PNG;

  // 2. Decode; transparency, alpha, size and frames from the kit.
  CxImage kit(nFormat);
  if (!kit.Decode(pBytes, nLength, nFormat) || !kit.IsValid())
    return 0;
  // The engine's width and height are WORDs; a larger value would be cut by the casts below.
  if (kit.GetWidth() > 0xFFFF || kit.GetHeight() > 0xFFFF)
    return 0;
  int nFlags = ENGINE_IMAGE_TRANSPARENT;
  if (kit.IsTransparent())
    nFlags |= ENGINE_IMAGE_TRANSPARENT;
  if (kit.HasAlpha())
    nFlags |= ENGINE_IMAGE_ALPHA;
  const WORD nWidth = (WORD)kit.GetWidth(), nHeight = (WORD)kit.GetHeight();
  int nFrames = kit.GetFrameCount();
  if (nFrames > 0xFFFF)
    return 0;
  if (nFrames > 0)
    nFlags |= ENGINE_IMAGE_FRAMES;
  else
    nFrames = 1;

  // 3. Palettised or true colour.
  const DWORD nPaletteBytes = kit.GetPaletteSize();
  // A palette entry takes four bytes, so 1024 bytes make 256 entries, and the upper bound of 1027
  // still divides down to 256. A size outside this range is handled as true colour.
  const bool bPalettised = nPaletteBytes >= 4 && nPaletteBytes <= 1027;
  const WORD nPaletteCount = bPalettised ? (WORD)(nPaletteBytes / 4) : 0;
  const uint64_t nPixels = (uint64_t)nWidth * nHeight;
  DWORD nKey = pImage->nKeyColour;
  int nPerPixel = 4;
  std::unique_ptr<BYTE[]> palette;
  if (bPalettised) {
    // 5. Own palette; the key is the transparent index.
    nFlags |= ENGINE_IMAGE_OWN_PALETTE;
    // With alpha each pixel is an index byte followed by an alpha byte, otherwise the index alone.
    nPerPixel = (nFlags & ENGINE_IMAGE_ALPHA) ? 2 : 1;
    palette.reset(new BYTE[(size_t)nPaletteCount * 3]);
    for (WORD i = 0; i < nPaletteCount; ++i) {
      const COLORREF c = kit.GetPaletteColor((BYTE)i);
      palette[i * 3] = GetRValue(c);
      palette[i * 3 + 1] = GetGValue(c);
      palette[i * 3 + 2] = GetBValue(c);
    }
    if (bKitKey) {
      // 256 stands for no transparent index: a BYTE index can't equal it, so no pixel is counted
      // as transparent below.
      nKey = kit.GetTransIndex() < 0 ? 256 : (DWORD)kit.GetTransIndex();
    } else {
      // The nearest entry is just a candidate. It becomes the key if its colour equals the key
      // colour exactly; otherwise the picture has no transparent index.
      const BYTE nNearest = kit.GetNearestIndex(nKey);
      if (kit.GetPaletteColor(nNearest) == nKey) {
        kit.SetTransIndex(nNearest);
        nKey = nNearest;
      } else {
        nFlags &= ~ENGINE_IMAGE_TRANSPARENT;
      }
    }
  } else {
    // 4. True colour: the key is the kit's transparent colour or, for the others, ours.
    if (bKitKey)
      nKey = kit.GetTransColor();
    else
      kit.SetTransColor(nKey);
  }
  // The product is formed in 64 bits, because 65535 x 65535 x 4 is about 17 thousand million and
  // would wrap in 32. The limit also keeps the later cast to DWORD exact.
  const uint64_t nBytes = (uint64_t)nFrames * nPixels * nPerPixel;
  if (nBytes > kMaxImageBytes)
    return 0;
  // An empty picture still gets one byte, so pPixels is not null after a success.
  BYTE* pPixels = new (std::nothrow) BYTE[nBytes ? (size_t)nBytes : 1]();
  if (!pPixels)
    return 0;

  // 6. Several frames: keep them all and decode again.
  int* pDelays = nullptr;
  // The delays also exist when the kit reports a single frame, since the flag is set for a count
  // of 1 too.
  if (nFlags & ENGINE_IMAGE_FRAMES) {
    pDelays = new int[nFrames];
    for (int k = 0; k < nFrames; ++k)
      pDelays[k] = 100;
  }
  // The first decoding ran before KeepAllFrames was set, so the separate frames that GetFrame
  // hands out need a second one.
  if (nFrames > 1) {
    kit.KeepAllFrames(TRUE);
    kit.SelectFrame(nFrames - 1);
    kit.Decode(pBytes, nLength, nFormat);
  }

  // 7. Every frame, rows from the top (the kit keeps them bottom first).
  const bool bAlpha = nFlags & ENGINE_IMAGE_ALPHA;
  const bool bKeyed = nFlags & ENGINE_IMAGE_TRANSPARENT;
  uint64_t nTransparent = 0;
  BYTE* pOut = pPixels;
  for (int k = 0; k < nFrames; ++k) {
    const CxImage* pFrame = &kit;
    // A frame the kit doesn't hand out is replaced by the kit's own current picture. Kit delays
    // are multiplied by ten, so 5 becomes 50; frame 0 keeps the default of 100.
    if (nFrames > 1) {
      if (const CxImage* pKept = kit.GetFrame(k))
        pFrame = pKept;
      if (k > 0)
        pDelays[k] = (int)(pFrame->GetFrameDelay() * 10);
    }
    for (LONG row = 0; row < nHeight; ++row) {
      // For a height of 3 the kit's rows are read as 2, 1, 0.
      const LONG y = nHeight - 1 - row;
      for (LONG x = 0; x < nWidth; ++x) {
        if (bPalettised) {
          const BYTE nIndex = pFrame->GetPixelIndex(x, y);
          *pOut++ = nIndex;
          if (bAlpha)
            *pOut++ = pFrame->GetAlpha(x, y);
          else if (nIndex == nKey)
            ++nTransparent;
        } else {
          const COLORREF c = pFrame->GetPixelColor(x, y);
          *pOut++ = GetBValue(c);
          *pOut++ = GetGValue(c);
          *pOut++ = GetRValue(c);
          // Real alpha takes precedence over the key colour. Without it, a pixel of the key colour
          // gets alpha 0 and others 255.
          if (bAlpha) {
            *pOut++ = pFrame->GetAlpha(x, y);
          } else if (bKeyed && c == nKey) {
            *pOut++ = 0;
            ++nTransparent;
          } else {
            *pOut++ = 255;
          }
        }
      }
    }
  }

  // 8. Transparency that no pixel uses is none.
  if (!bAlpha && nTransparent == 0)
    nFlags &= ~ENGINE_IMAGE_TRANSPARENT;
  // The id must be saved before the reset below, which clears the whole structure.
  const DWORD nId = pImage->nId;
  delete[] pImage->pPixels;
  delete[] pImage->pDelays;
  if (pImage->bPaletteOwned)
    delete[] pImage->pPalette;
  *pImage = EngineImage{};
  pImage->nId = nId;
  pImage->nWidth = nWidth;
  pImage->nHeight = nHeight;
  pImage->pPixels = pPixels;
  pImage->nPixelBytes = (DWORD)nBytes;
  pImage->nKeyColour = nKey;
  pImage->nFrames = (WORD)nFrames;
  pImage->nFlags = nFlags;
  pImage->pPalette = palette.release();
  // A true colour picture has a null palette here and so is not marked as owning one.
  pImage->bPaletteOwned = pImage->pPalette != nullptr;
  pImage->nPaletteCount = nPaletteCount;
  pImage->pDelays = pDelays;
  return 1;
}
