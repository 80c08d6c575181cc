// Bounded reads and writes of 32-bit fields in a record buffer of a given size: a field that
// does not fit in the buffer is neither written nor read (reads answer 0). Reads go through the
// kernel's bounded reader, one field at a time, so a short record gives 0 for the fields it
// lacks and its own values for the others.
#pragma once

#include <cstring>

#include "plat/reader.h"
#include "win/base.h"

namespace recordio {

// Whether n bytes at the offset lie inside a buffer of nSize bytes, without forming a sum
// that could overflow.
inline bool Fits(int nSize, int nOffset, int n) { return nOffset >= 0 && n >= 0 && n <= nSize && nOffset <= nSize - n; }

inline void PutInt(BYTE* p, int nSize, int nOffset, int nValue)
{
  if (p && Fits(nSize, nOffset, 4))
    memcpy(p + nOffset, &nValue, 4);
}

inline int GetInt(const BYTE* p, int nSize, int nOffset)
{
  if (nOffset < 0)
    return 0;
  return plat::Reader(p, nSize).i32_at(size_t(nOffset));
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
  if (p && Fits(nSize, nOffset, n))
    memcpy(p + nOffset, pBytes, n);
}

}  // namespace recordio
