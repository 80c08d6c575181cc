/*
 * Keeps bytes in one heap block whose data start at the block's first byte. Taking bytes from the
 * front therefore moves the rest down, and Prepend moves them up. Append and Prepend get their
 * room through Grow, which may replace the block, so a pointer from GetData holds only until the
 * next growth.
 */
#include "net/COskByteBuffer.h"

#include <cstdlib>
#include <cstring>

namespace {
// The largest allocation: keeps the rounding to 1024 and size + n free of overflow.
constexpr UINT kMaxCapacity = 0x7FFFFC00u;
}  // namespace

COskByteBuffer::~COskByteBuffer() { free(m_pBegin); }

void COskByteBuffer::Clear()
{
  // If this allocation fails on a new buffer, both pointers stay null and the size is still 0.
  Grow(1024);
  m_pEnd = m_pBegin;
}

UINT COskByteBuffer::GetSize() const { return m_pBegin ? UINT(m_pEnd - m_pBegin) : 0; }

UINT COskByteBuffer::Consume(UINT n)
{
  if (n > m_nCapacity)
    return 0;
  UINT size = GetSize();
  if (n > size)
    n = size;
  if (n) {
    memmove(m_pBegin, m_pBegin + n, size - n);
    m_pEnd -= n;
  }
  return n;
}

UINT COskByteBuffer::Read(void* target, UINT n)
{
  if (n > m_nCapacity)
    return 0;
  UINT size = GetSize();
  if (n > size)
    n = size;
  if (n) {
    memcpy(target, m_pBegin, n);
    memmove(m_pBegin, m_pBegin + n, size - n);
    m_pEnd -= n;
  }
  return n;
}

BOOL COskByteBuffer::Grow(UINT n)
{
  if (n <= m_nCapacity)
    return TRUE;
  if (n > kMaxCapacity)
    return FALSE;
  // 1025 becomes 2048. The limit is itself a multiple of 1024, so rounding cannot pass it.
  UINT capacity = (n + 1023u) / 1024u * 1024u;
  UINT size = GetSize();
  // The old block is released only after the new one has been obtained and filled, so a failure
  // loses nothing.
  auto* block = static_cast<BYTE*>(malloc(capacity));
  if (!block)
    return FALSE;
  if (size)
    memcpy(block, m_pBegin, size);
  free(m_pBegin);
  m_pBegin = block;
  m_pEnd = block + size;
  m_nCapacity = capacity;
  return TRUE;
}

BOOL COskByteBuffer::Reserve(UINT n) { return GetSize() < n ? Grow(n) : TRUE; }

UINT COskByteBuffer::Append(const void* bytes, UINT n)
{
  if (n == 0 || !bytes)
    return 0;
  UINT size = GetSize();
  // Subtracting cannot wrap, as size never exceeds the limit, whereas size + n could.
  if (n > kMaxCapacity - size)
    return 0;
  // Bytes from this buffer are found again by their offset after the block moves.
  const BYTE* src = static_cast<const BYTE*>(bytes);
  // This must be worked out before Grow, which may free the block that src points into.
  bool inside = m_pBegin && src >= m_pBegin && src < m_pBegin + m_nCapacity;
  size_t offset = inside ? size_t(src - m_pBegin) : 0;
  if (!Grow(size + n))
    return 0;
  if (inside)
    src = m_pBegin + offset;
  memmove(m_pEnd, src, n);
  m_pEnd += n;
  return n;
}

UINT COskByteBuffer::Prepend(const void* bytes, UINT n)
{
  if (n == 0 || !bytes)
    return 0;
  UINT size = GetSize();
  if (n > kMaxCapacity - size)
    return 0;
  const BYTE* src = static_cast<const BYTE*>(bytes);
  bool inside = m_pBegin && src >= m_pBegin && src < m_pBegin + m_nCapacity;
  if (inside) {
    // Copy first: moving the data up would overwrite the source.
    BYTE* copy = static_cast<BYTE*>(malloc(n));
    if (!copy)
      return 0;
    memcpy(copy, src, n);
    // The copy lies outside the block, so this call takes the direct path and recurses no further.
    UINT done = Prepend(copy, n);
    free(copy);
    return done;
  }
  if (!Grow(size + n))
    return 0;
  // The ranges overlap when n is below size, hence memmove.
  memmove(m_pBegin + n, m_pBegin, size);
  memcpy(m_pBegin, src, n);
  m_pEnd += n;
  return n;
}

BYTE* COskByteBuffer::GetData(UINT offset) const { return m_pBegin ? m_pBegin + offset : nullptr; }
