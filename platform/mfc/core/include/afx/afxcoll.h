// The class library's ready-made collections of bytes, words, pointers, objects and strings:
// the templates with fixed element types, each with its run-time class.
#pragma once

#include "afx/afxtempl.h"

// Each class fixes the element types of CArray, CList or CMap, inherits the template's
// constructors through its using line and adds nothing but its own run-time class. Storage and
// behaviour therefore come from the templates. In the argument pairs, the first type is what is
// stored and the second is how it is passed in.
class CByteArray : public CArray<BYTE, BYTE> {
  DECLARE_DYNAMIC(CByteArray)
public:
  using CArray::CArray;
};

class CWordArray : public CArray<WORD, WORD> {
  DECLARE_DYNAMIC(CWordArray)
public:
  using CArray::CArray;
};

class CDWordArray : public CArray<DWORD, DWORD> {
  DECLARE_DYNAMIC(CDWordArray)
public:
  using CArray::CArray;
};

class CUIntArray : public CArray<UINT, UINT> {
  DECLARE_DYNAMIC(CUIntArray)
public:
  using CArray::CArray;
};

class CPtrArray : public CArray<void*, void*> {
  DECLARE_DYNAMIC(CPtrArray)
public:
  using CArray::CArray;
};

// The elements are bare pointers, so destroying an element does not destroy the object behind it;
// its lifetime has to be managed elsewhere.
class CObArray : public CArray<CObject*, CObject*> {
  DECLARE_DYNAMIC(CObArray)
public:
  using CArray::CArray;
};

// Strings are passed by const reference, which spares a copy for the call itself.
class CStringArray : public CArray<CString, const CString&> {
  DECLARE_DYNAMIC(CStringArray)
public:
  using CArray::CArray;
};

class CPtrList : public CList<void*, void*> {
  DECLARE_DYNAMIC(CPtrList)
public:
  using CList::CList;
};

class CObList : public CList<CObject*, CObject*> {
  DECLARE_DYNAMIC(CObList)
public:
  using CList::CList;
};

class CStringList : public CList<CString, const CString&> {
  DECLARE_DYNAMIC(CStringList)
public:
  using CList::CList;
};

// Keys are passed as plain text but stored as CString, which owns its characters, so the caller's
// buffer need not outlive the call.
class CMapStringToPtr : public CMap<CString, LPCTSTR, void*, void*> {
  DECLARE_DYNAMIC(CMapStringToPtr)
public:
  using CMap::CMap;
};

class CMapStringToOb : public CMap<CString, LPCTSTR, CObject*, CObject*> {
  DECLARE_DYNAMIC(CMapStringToOb)
public:
  using CMap::CMap;
};

// The value works like the key: handed over as LPCTSTR, kept as a CString.
class CMapStringToString : public CMap<CString, LPCTSTR, CString, LPCTSTR> {
  DECLARE_DYNAMIC(CMapStringToString)
public:
  using CMap::CMap;
};

class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
  DECLARE_DYNAMIC(CMapPtrToPtr)
public:
  using CMap::CMap;
};

class CMapPtrToWord : public CMap<void*, void*, WORD, WORD> {
  DECLARE_DYNAMIC(CMapPtrToWord)
public:
  using CMap::CMap;
};

class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {
  DECLARE_DYNAMIC(CMapWordToPtr)
public:
  using CMap::CMap;
};

class CMapWordToOb : public CMap<WORD, WORD, CObject*, CObject*> {
  DECLARE_DYNAMIC(CMapWordToOb)
public:
  using CMap::CMap;
};
