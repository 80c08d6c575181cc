/*
 * Releases a picture's buffers and clears the record, so repeating the call frees nothing.
 */
#include "engine/EngineImage.h"

#include <cstring>

void FreeEngineImage(EngineImage* pImage)
{
  if (!pImage)
    return;
  delete[] pImage->pDelays;
  if (pImage->bPaletteOwned)
    delete[] pImage->pPalette;
  delete[] pImage->pPixels;
  std::memset(pImage, 0, sizeof(*pImage));
}
