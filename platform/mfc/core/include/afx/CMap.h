// The class library's hashed map: a table of nHashTableSize buckets (17 unless InitHashTable
// says), each a chain to which new entries are added in front, and entries from blocks of
// nBlockSize. GetNextAssoc walks the buckets in order and each chain from its front. Keys are
// hashed by HashKey and compared with ==; string keys use the classic times-33 string hash.
#pragma once

#include <cstring>
#include <type_traits>
#include <utility>

#include "afx/CString.h"
#include "afx/CArray.h"
#include "afx/plex.h"

// Turns a key into a hash, picks a bucket by its remainder and searches that bucket's chain for an
// entry with the same hash and an equal key. Lookup and operator[] share find, but only
// operator[], which SetAt also uses, adds a missing entry. The table may be created by
// InitHashTable or by the first insertion, and RemoveAll drops it, also when the last key is
// removed. The bucket count does not grow with the entries, so chains lengthen as the map fills.
inline UINT HashKey(LPCSTR key)
{
  UINT nHash = 0;
  // A null key hashes to 0, as an empty string does. "AB" gives 65 * 33 + 66 = 2211, which is
  // bucket 1 of 17. The cast keeps bytes above 127 from being sign-extended.
  while (key && *key)
    nHash = (nHash << 5) + nHash + UINT(static_cast<unsigned char>(*key++));
  return nHash;
}
inline UINT HashKey(const CString& key) { return HashKey(static_cast<LPCSTR>(key)); }
// Dropping the low four bits makes the integers 0 to 15 share hash 0, so they land in one chain
// and are told apart by ==.
template <class ARG_KEY>
inline UINT HashKey(ARG_KEY key)
{
  if constexpr (std::is_pointer_v<ARG_KEY>)
    return UINT(reinterpret_cast<UINT_PTR>(key) >> 4);
  else
    return UINT(static_cast<UINT_PTR>(key) >> 4);
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
  struct Assoc {
    Assoc* pNext;
    UINT nHashValue;
    KEY key;
    VALUE value;
  };

public:
  explicit CMap(INT_PTR nBlockSize = 10) : m_pool(nBlockSize) {}
  ~CMap() override { RemoveAll(); }

  INT_PTR GetCount() const { return m_nCount; }
  INT_PTR GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }
  UINT GetHashTableSize() const { return m_nHashTableSize; }

  // Sets the bucket count; only while the map is empty.
  void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE)
  {
    ASSERT(m_nCount == 0 && hashSize > 0);
    if (m_nCount != 0 || hashSize == 0)
      return;
    delete[] m_pHashTable;
    m_pHashTable = nullptr;
    // Without bAllocNow just the count is recorded, and operator[] allocates the table later. The
    // parentheses zero the buckets, which marks each chain as empty.
    if (bAllocNow)
      m_pHashTable = new Assoc*[hashSize]();
    m_nHashTableSize = hashSize;
  }

  BOOL Lookup(ARG_KEY key, VALUE& rValue) const
  {
    UINT nHash;
    Assoc* assoc = find(key, nHash);
    if (!assoc)
      return FALSE;
    rValue = assoc->value;
    return TRUE;
  }

  // Even reading a missing key through this operator adds an entry with a value-initialised value;
  // Lookup leaves the map unchanged.
  VALUE& operator[](ARG_KEY key)
  {
    UINT nHash;
    Assoc* assoc = find(key, nHash);
    if (!assoc) {
      if (!m_pHashTable)
        InitHashTable(m_nHashTableSize, TRUE);
      void* p = m_pool.take();
      assoc = new (p) Assoc{m_pHashTable[nHash % m_nHashTableSize], nHash, KEY(key), VALUE()};
      m_pHashTable[nHash % m_nHashTableSize] = assoc;
      ++m_nCount;
    }
    return assoc->value;
  }

  void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }

  BOOL RemoveKey(ARG_KEY key)
  {
    if (!m_pHashTable)
      return FALSE;
    UINT nHash = HashKey(key);
    // link addresses the pointer that leads to the current entry, be it the bucket or the previous
    // pNext, so removing the front entry needs no special case.
    Assoc** link = &m_pHashTable[nHash % m_nHashTableSize];
    for (Assoc* assoc = *link; assoc; link = &assoc->pNext, assoc = *link) {
      if (assoc->nHashValue == nHash && assoc->key == key) {
        *link = assoc->pNext;
        assoc->~Assoc();
        m_pool.give(assoc);
        if (--m_nCount == 0)
          RemoveAll();
        return TRUE;
      }
    }
    return FALSE;
  }

  void RemoveAll()
  {
    if (m_pHashTable) {
      for (UINT i = 0; i < m_nHashTableSize; ++i) {
        for (Assoc* assoc = m_pHashTable[i]; assoc;) {
          Assoc* next = assoc->pNext;
          assoc->~Assoc();
          assoc = next;
        }
      }
      delete[] m_pHashTable;
      m_pHashTable = nullptr;
    }
    m_nCount = 0;
    m_pool.release_all();
  }

  POSITION GetStartPosition() const { return m_nCount == 0 ? NULL : BEFORE_START_POSITION; }

  void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const
  {
    ASSERT(m_pHashTable && rNextPosition);
    Assoc* assoc = reinterpret_cast<Assoc*>(rNextPosition);
    if (rNextPosition == BEFORE_START_POSITION) {
      assoc = nullptr;
      for (UINT i = 0; i < m_nHashTableSize && !assoc; ++i)
        assoc = m_pHashTable[i];
    }
    ASSERT(assoc);
    Assoc* next = assoc->pNext;
    // Continues in the buckets after this entry's own when its chain ends: hash 20 sits in bucket
    // 3 of 17, so the search starts at 4. As the successor is found before returning, the caller
    // may remove the entry just delivered.
    for (UINT i = assoc->nHashValue % m_nHashTableSize + 1; !next && i < m_nHashTableSize; ++i)
      next = m_pHashTable[i];
    rNextPosition = reinterpret_cast<POSITION>(next);
    rKey = assoc->key;
    rValue = assoc->value;
  }

private:
  Assoc* find(ARG_KEY key, UINT& nHash) const
  {
    // Set before the table check because operator[] uses the hash to insert even when no table
    // existed yet.
    nHash = HashKey(key);
    if (!m_pHashTable)
      return nullptr;
    for (Assoc* assoc = m_pHashTable[nHash % m_nHashTableSize]; assoc; assoc = assoc->pNext) {
      if (assoc->nHashValue == nHash && assoc->key == key)
        return assoc;
    }
    return nullptr;
  }

  Assoc** m_pHashTable = nullptr;
  UINT m_nHashTableSize = 17;
  INT_PTR m_nCount = 0;
  plat::NodePool<Assoc> m_pool;
};
