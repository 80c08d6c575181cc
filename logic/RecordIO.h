// Bounded reads and writes of 32-bit fields in a record buffer of a given size: a field that
// does not fit in the buffer is neither written nor read (reads answer 0).
#pragma once

#include <cstring>

#include "win/base.h"

namespace recordio {

inline void PutInt(BYTE* p, int nSize, int nOffset, int nValue)
{
  if (p && nOffset >= 0 && nOffset + 4 <= nSize)
    memcpy(p + nOffset, &nValue, 4);
}

inline int GetInt(const BYTE* p, int nSize, int nOffset)
{
  int v = 0;
  if (p && nOffset >= 0 && nOffset + 4 <= nSize)
    memcpy(&v, p + nOffset, 4);
  return v;
}

inline void PutInts(BYTE* p, int nSize, int nOffset, const int* pValues, int n)
{
  for (int i = 0; i < n; i++)
    PutInt(p, nSize, nOffset + 4 * i, pValues[i]);
}

inline void GetInts(const BYTE* p, int nSize, int nOffset, int* pValues, int n)
{
  for (int i = 0; i < n; i++)
    pValues[i] = GetInt(p, nSize, nOffset + 4 * i);
}

inline void PutBytes(BYTE* p, int nSize, int nOffset, const void* pBytes, int n)
{
  if (p && nOffset >= 0 && n >= 0 && nOffset + n <= nSize)
    memcpy(p + nOffset, pBytes, n);
}

}  // namespace recordio
