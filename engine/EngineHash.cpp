/*
 * Computes three independent 32-bit string hashes in wrapping unsigned arithmetic; the text must
 * not be null.
 */
#include "engine/EngineUtil.h"

DWORD HashH31(LPCSTR pszText)
{
  uint32_t h = 0;
  // For "ab" this gives 97 * 31 + 98 = 3105.
  for (const unsigned char* p = (const unsigned char*)pszText; *p; ++p)
    h = h * 31u + *p;
  return h;
}

DWORD HashJS(LPCSTR pszText)
{
  uint32_t h = 1315423911u;
  for (const signed char* p = (const signed char*)pszText; *p; ++p)
    h ^= (h << 5) + (uint32_t)(int32_t)*p + (h >> 2);
  return h & 0x7FFFFFFFu;
}

DWORD HashRS(LPCSTR pszText)
{
  uint32_t h = 0, m = 63689u;
  for (const signed char* p = (const signed char*)pszText; *p; ++p) {
    h = h * m + (uint32_t)(int32_t)*p;
    m *= 378551u;
  }
  return h & 0x7FFFFFFFu;
}
