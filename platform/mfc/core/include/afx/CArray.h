// The class library's growable array. SetSize(n, nGrowBy) sets the size and, when nGrowBy is 0
// or more, the growth step; growing past the allocation takes at least the step (or, with a
// step of 0, size / 8 clamped to 4..1024 elements). New elements are value-initialised (zero for
// numbers and pointers). Indexes are checked by ASSERT, as in the original library.
#pragma once

#include <new>
#include <utility>

#include "afx/CObject.h"

// Keeps elements side by side in one heap block: the first m_nSize slots hold constructed objects,
// and the slots from there to m_nMaxSize are raw memory. The adding, inserting and copying methods
// first call SetSize, which constructs or destroys elements to keep that split and calls
// reallocate when the block is too small; they then assign into slots that already hold objects.
// RemoveAt shortens the array by itself and keeps the block, while SetSize to 0 frees it.
template <class TYPE>
inline BOOL CompareElements(const TYPE* pElement1, const TYPE* pElement2)
{
  return *pElement1 == *pElement2;
}

// Growing needs a TYPE that can be default-constructed and moved or copied, and storing needs
// assignment. References and pointers obtained from GetAt, operator[] or GetData go stale once a
// call reallocates or frees the block.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
  CArray() = default;
  ~CArray() override { RemoveAll(); }

  INT_PTR GetSize() const { return m_nSize; }
  INT_PTR GetCount() const { return m_nSize; }
  BOOL IsEmpty() const { return m_nSize == 0; }
  INT_PTR GetUpperBound() const { return m_nSize - 1; }
  INT_PTR GetGrowBy() const { return m_nGrowBy; }    // our own, for tests
  INT_PTR GetMaxSize() const { return m_nMaxSize; }  // our own, for tests

  void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1);
  void FreeExtra();
  void RemoveAll() { SetSize(0, -1); }

  const TYPE& GetAt(INT_PTR nIndex) const
  {
    ASSERT(nIndex >= 0 && nIndex < m_nSize);
    return m_pData[nIndex];
  }
  TYPE& GetAt(INT_PTR nIndex)
  {
    ASSERT(nIndex >= 0 && nIndex < m_nSize);
    return m_pData[nIndex];
  }
  void SetAt(INT_PTR nIndex, ARG_TYPE newElement)
  {
    ASSERT(nIndex >= 0 && nIndex < m_nSize);
    m_pData[nIndex] = newElement;
  }
  TYPE& ElementAt(INT_PTR nIndex) { return GetAt(nIndex); }
  const TYPE& ElementAt(INT_PTR nIndex) const { return GetAt(nIndex); }
  const TYPE* GetData() const { return m_pData; }
  TYPE* GetData() { return m_pData; }

  void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement);
  INT_PTR Add(ARG_TYPE newElement)
  {
    INT_PTR nIndex = m_nSize;
    SetAtGrow(nIndex, newElement);
    return nIndex;
  }
  INT_PTR Append(const CArray& src);
  void Copy(const CArray& src);

  const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
  TYPE& operator[](INT_PTR nIndex) { return GetAt(nIndex); }

  void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1);
  void InsertAt(INT_PTR nStartIndex, CArray* pNewArray);
  void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1);

protected:
  TYPE* m_pData = nullptr;
  INT_PTR m_nSize = 0;
  INT_PTR m_nMaxSize = 0;
  INT_PTR m_nGrowBy = 0;

private:
  static TYPE* allocate(INT_PTR n) { return static_cast<TYPE*>(::operator new(sizeof(TYPE) * size_t(n))); }
  void reallocate(INT_PTR nNewMax);
};

// Moves the live elements into a new block, destroying each old one right after its move. nNewMax
// must be at least m_nSize. m_nSize is left alone, so a growing caller constructs the added
// elements and then raises it.
template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::reallocate(INT_PTR nNewMax)
{
  TYPE* pNewData = allocate(nNewMax);
  for (INT_PTR i = 0; i < m_nSize; ++i) {
    new (&pNewData[i]) TYPE(std::move(m_pData[i]));
    m_pData[i].~TYPE();
  }
  ::operator delete(m_pData);
  m_pData = pNewData;
  m_nMaxSize = nNewMax;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetSize(INT_PTR nNewSize, INT_PTR nGrowBy)
{
  ASSERT(nNewSize >= 0);
  if (nNewSize < 0)
    nNewSize = 0;
  if (nGrowBy >= 0)
    m_nGrowBy = nGrowBy;

  // Size 0 gives the block back, but the growth step in m_nGrowBy survives for the next fill.
  if (nNewSize == 0) {
    for (INT_PTR i = 0; i < m_nSize; ++i)
      m_pData[i].~TYPE();
    ::operator delete(m_pData);
    m_pData = nullptr;
    m_nSize = m_nMaxSize = 0;
    return;
  }
  if (m_pData == nullptr) {
    m_pData = allocate(nNewSize);
    m_nMaxSize = nNewSize;
    for (INT_PTR i = 0; i < nNewSize; ++i)
      new (&m_pData[i]) TYPE();
    m_nSize = nNewSize;
    return;
  }
  if (nNewSize <= m_nMaxSize) {
    for (INT_PTR i = m_nSize; i < nNewSize; ++i)
      new (&m_pData[i]) TYPE();
    for (INT_PTR i = nNewSize; i < m_nSize; ++i)
      m_pData[i].~TYPE();
    m_nSize = nNewSize;
    return;
  }
  // With a step of 0, adding one by one from empty gives capacities 1, 5 and 9: the first block is
  // exact, then size / 8 is 0 at sizes 1 and 5 and is raised to 4. At size and capacity 100 the
  // step is 12, giving 112.
  INT_PTR nStep = m_nGrowBy;
  if (nStep == 0) {
    nStep = m_nSize / 8;
    nStep = nStep < 4 ? 4 : (nStep > 1024 ? 1024 : nStep);
  }
  INT_PTR nNewMax = m_nMaxSize + nStep;
  if (nNewSize > nNewMax)
    nNewMax = nNewSize;
  reallocate(nNewMax);
  for (INT_PTR i = m_nSize; i < nNewSize; ++i)
    new (&m_pData[i]) TYPE();
  m_nSize = nNewSize;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::FreeExtra()
{
  if (m_nSize == m_nMaxSize)
    return;
  // RemoveAt can leave a block without elements. Freeing it makes m_pData null again, so the next
  // SetSize takes its first-block path.
  if (m_nSize == 0) {
    ::operator delete(m_pData);
    m_pData = nullptr;
    m_nMaxSize = 0;
    return;
  }
  reallocate(m_nSize);
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement)
{
  ASSERT(nIndex >= 0);
  if (nIndex < 0)
    return;
  if (nIndex >= m_nSize) {
    // The element may live in this array: copy it before the block moves.
    TYPE copy(newElement);
    // Writing at index 5 of an array of size 2 makes the size 6 and leaves elements 2 to 4
    // value-initialised.
    SetSize(nIndex + 1, -1);
    m_pData[nIndex] = std::move(copy);
    return;
  }
  m_pData[nIndex] = newElement;
}

template <class TYPE, class ARG_TYPE>
INT_PTR CArray<TYPE, ARG_TYPE>::Append(const CArray& src)
{
  ASSERT(this != &src);
  INT_PTR nOldSize = m_nSize;
  SetSize(m_nSize + src.m_nSize, -1);
  for (INT_PTR i = 0; i < src.m_nSize; ++i)
    m_pData[nOldSize + i] = src.m_pData[i];
  return nOldSize;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Copy(const CArray& src)
{
  if (this == &src)
    return;
  SetSize(src.m_nSize, -1);
  for (INT_PTR i = 0; i < src.m_nSize; ++i)
    m_pData[i] = src.m_pData[i];
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount)
{
  ASSERT(nIndex >= 0 && nCount > 0);
  if (nIndex < 0 || nCount <= 0)
    return;
  // newElement may refer to an element of this array, which SetSize could move or the shift below
  // could overwrite.
  TYPE copy(newElement);
  if (nIndex >= m_nSize) {
    SetSize(nIndex + nCount, -1);
  } else {
    INT_PTR nOldSize = m_nSize;
    SetSize(m_nSize + nCount, -1);
    // Runs from the back so that no element is overwritten before it has moved: inserting 2 at
    // index 1 of 5 moves 4 to 6 first and 1 to 3 last.
    for (INT_PTR i = nOldSize - 1; i >= nIndex; --i)
      m_pData[i + nCount] = std::move(m_pData[i]);
  }
  for (INT_PTR i = 0; i < nCount; ++i)
    m_pData[nIndex + i] = copy;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(INT_PTR nStartIndex, CArray* pNewArray)
{
  ASSERT(pNewArray != NULL && pNewArray != this && nStartIndex >= 0);
  if (!pNewArray || pNewArray == this || nStartIndex < 0 || pNewArray->GetSize() == 0)
    return;
  INT_PTR n = pNewArray->GetSize();
  // Opens the whole gap at once with copies of the first element, so the tail shifts only once;
  // the loop then overwrites the other copies.
  InsertAt(nStartIndex, pNewArray->GetAt(0), n);
  for (INT_PTR i = 1; i < n; ++i)
    SetAt(nStartIndex + i, pNewArray->GetAt(i));
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::RemoveAt(INT_PTR nIndex, INT_PTR nCount)
{
  ASSERT(nIndex >= 0 && nCount >= 0 && nIndex + nCount <= m_nSize);
  if (nIndex < 0 || nCount <= 0 || nIndex >= m_nSize)
    return;
  if (nCount > m_nSize - nIndex)
    nCount = m_nSize - nIndex;
  // Removing 2 at index 1 of 6 moves elements 3, 4 and 5 to 1, 2 and 3, after which slots 4 and 5
  // are destroyed.
  for (INT_PTR i = nIndex; i + nCount < m_nSize; ++i)
    m_pData[i] = std::move(m_pData[i + nCount]);
  for (INT_PTR i = m_nSize - nCount; i < m_nSize; ++i)
    m_pData[i].~TYPE();
  m_nSize -= nCount;
}
