// CRC-32 of the frame layer: the reflected 0xEDB88320 polynomial, register preset to all ones
// and inverted at the end. A COskCrc32 is a table of 256 words that a caller builds on the stack
// (the constructor fills it) and hands to the static operations, so that nothing is shared
// between threads.
#pragma once

#include "win/base.h"

class COskCrc32 {
public:
  COskCrc32();

  // The low n bits of value in reverse order.
  static DWORD Reflect(DWORD value, int n);

  // For each byte: reg = (reg >> 8) ^ table[(reg ^ byte) & 0xFF].
  static void Update(const DWORD* table, const BYTE* bytes, DWORD length, DWORD& reg);

  // The CRC-32 of the bytes, 0 for no bytes. The progress window is accepted for the callers'
  // sake but not used: the sum is always computed at once on the calling thread.
  static DWORD Compute(const DWORD* table, const BYTE* bytes, DWORD length, HWND progress);

  const DWORD* GetTable() const { return m_dwTable; }
  operator const DWORD*() const { return m_dwTable; }

  DWORD m_dwTable[256];
};
