// The records of the resource registry: one named item, a named palette, and an entry of the
// deferred-free list.
#pragma once

#include <cstddef>

#include "win/base.h"

enum : DWORD {
  RESOURCE_IN_PACKAGE = 0x04,  // the bytes lie inside an open package file
  RESOURCE_RESIDENT = 0x10,    // resident: no loading needed
};

struct ResourceItem {
  DWORD nPrimaryHash;  // the registry key: one of the name's three hashes
  DWORD nCheckHash1;   // the other two, in the rotation that the key's probe expects
  DWORD nCheckHash2;
  DWORD nTypeHash;  // HashRS of the file suffix (".png", ".pps", ...)
  DWORD nKindHash;  // HashRS of the kind constant (".imge", ".sound", ...)
  DWORD nFlags;
  LPCSTR pszPath;  // the file, or the package file with RESOURCE_IN_PACKAGE
  DWORD nOffset;
  DWORD nLength;    // 0: the whole file
  void* pResident;  // an EngineImage for images, the bytes for other kinds
};

// A palette by name: up to 256 RGB triples.
struct PaletteRecord {
  char szName[32];
  BYTE aColours[256 * 3];
  DWORD nCount;

  // A ".quad" item: the name (32 bytes), a 16-bit count at offset 32, the triples from 34.
  // FALSE when the bytes are shorter than that says; at most 256 entries are kept.
  BOOL Parse(const BYTE* pBytes, DWORD nLength);
  const BYTE* GetColours() const { return aColours; }
};

struct DeferredFree {
  void* pData;
  DWORD nSize;
  void (*pfnDelete)(void*);  // none: plain delete[] of bytes
};
