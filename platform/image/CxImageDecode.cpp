// Decoding entry points: format dispatch, probing and file loads.
#include <cstdio>
#include <memory>

#include "ImageAccess.h"
#include "image/CxImage.h"
#include "plat/path.h"

namespace {

using Decoder = bool (*)(const BYTE*, size_t, CxImage&);

struct FormatEntry {
  DWORD format;
  Decoder decode;
};

// Probing order: formats with a distinctive signature first; TGA and WBMP, whose headers
// carry none, last.
const FormatEntry kFormats[] = {
    {CXIMAGE_FORMAT_PNG, plat::decode_png},   {CXIMAGE_FORMAT_JPG, plat::decode_jpeg},
    {CXIMAGE_FORMAT_GIF, plat::decode_gif},   {CXIMAGE_FORMAT_BMP, plat::decode_bmp},
    {CXIMAGE_FORMAT_ICO, plat::decode_ico},   {CXIMAGE_FORMAT_TIF, plat::decode_tiff},
    {CXIMAGE_FORMAT_JP2, plat::decode_jp2},   {CXIMAGE_FORMAT_TGA, plat::decode_tga},
    {CXIMAGE_FORMAT_WBMP, plat::decode_wbmp},
};

}  // namespace

BOOL CxImage::Decode(const BYTE* pData, DWORD nSize, DWORD nFormat)
{
  Destroy();
  if (!pData || nSize == 0)
    return FALSE;
  for (const FormatEntry& entry : kFormats) {
    if (nFormat != CXIMAGE_FORMAT_UNKNOWN && nFormat != entry.format)
      continue;
    if (entry.decode(pData, nSize, *this)) {
      m_nFormat = entry.format;
      return TRUE;
    }
    Destroy();
  }
  // PCX, WMF, MNG and unknown ids end here with an empty image.
  return FALSE;
}

BOOL CxImage::Load(LPCSTR pszPath, DWORD nFormat)
{
  Destroy();
  if (!pszPath || !*pszPath)
    return FALSE;
  // Windows paths with GBK names, mapped by the kernel.
  FILE* f = plat::fopen(pszPath, "rb");
  if (!f)
    return FALSE;
  size_t limit = plat::image_limits().max_file_bytes;
  BOOL ok = FALSE;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    long size = std::ftell(f);
    if (size > 0 && size_t(size) <= limit && size_t(size) <= 0xFFFFFFFFu && std::fseek(f, 0, SEEK_SET) == 0) {
      auto bytes = std::make_unique_for_overwrite<BYTE[]>(size_t(size));
      if (std::fread(bytes.get(), 1, size_t(size), f) == size_t(size))
        ok = Decode(bytes.get(), DWORD(size), nFormat);
    }
  }
  std::fclose(f);
  return ok;
}
