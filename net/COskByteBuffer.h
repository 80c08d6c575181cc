// A growable byte buffer for building and cutting messages. The data run from begin to end;
// the allocation is always a multiple of 1024 bytes and never shrinks. Not shared between
// threads: each socket and each message owns its own.
#pragma once

#include "win/base.h"

class COskByteBuffer {
public:
  COskByteBuffer() = default;
  virtual ~COskByteBuffer();
  COskByteBuffer(const COskByteBuffer&) = delete;
  COskByteBuffer& operator=(const COskByteBuffer&) = delete;

  // Size 0; the allocation is brought up to at least 1024 bytes.
  void Clear();
  UINT GetSize() const;
  // Removes min(n, size) bytes from the front and answers that count; 0 and no change when n
  // exceeds the allocation.
  UINT Consume(UINT n);
  // Copies min(n, size) bytes from the front into target and removes them; 0 and no change
  // when n exceeds the allocation.
  UINT Read(void* target, UINT n);
  // Add n bytes at the end or in front; answer n, or 0 (nothing changed) when the buffer
  // cannot grow that far. The bytes may come from this buffer itself.
  UINT Append(const void* bytes, UINT n);
  UINT Prepend(const void* bytes, UINT n);
  // begin + offset; NULL before the first allocation.
  BYTE* GetData(UINT offset = 0) const;
  // Brings the allocation up to n rounded up to 1024 when it is smaller; FALSE when that much
  // cannot be had (the buffer is then unchanged).
  BOOL Grow(UINT n);
  // As Grow, but only when the size is below n.
  BOOL Reserve(UINT n);

  UINT GetCapacity() const { return m_nCapacity; }

private:
  BYTE* m_pBegin = nullptr;
  BYTE* m_pEnd = nullptr;
  UINT m_nCapacity = 0;
};
