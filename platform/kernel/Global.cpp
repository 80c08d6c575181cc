// Global memory blocks, addressed through handle tokens.
#include <cstring>
#include <vector>

#include "Internal.h"
#include "plat/handles.h"

using namespace plat;

namespace {

// Keeps memory blocks in one process-wide table, so that callers hold tokens and get an address
// only through GlobalLock. GlobalAlloc inserts a block, the other calls look it up by its token,
// and GlobalFree takes it out again. The vector holds one byte more than was asked for, which
// GlobalSize subtracts.
struct Block {
  std::vector<unsigned char> bytes;
  int locks = 0;
};

HandleTable<Block>& blocks()
{
  // Created on first use and not deleted, so handles still resolve while static objects are
  // destroyed at exit.
  static auto* table = new HandleTable<Block>;
  return *table;
}

}  // namespace

HGLOBAL WINAPI GlobalAlloc(UINT, SIZE_T dwBytes)
{
  // Refusing 2 GiB and more here also keeps the + 1 below from wrapping around to 0.
  if (dwBytes >= (SIZE_T(1) << 31)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return NULL;
  }
  auto block = std::make_shared<Block>();
  // One byte more, so that a block of size 0 still has an address to lock.
  block->bytes.assign(dwBytes + 1, 0);
  uintptr_t value = blocks().insert(std::move(block));
  if (!value)
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return reinterpret_cast<HGLOBAL>(value);
}

HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT)
{
  auto block = blocks().find(hMem);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return NULL;
  }
  if (dwBytes >= (SIZE_T(1) << 31)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return NULL;
  }
  block->bytes.resize(dwBytes + 1, 0);
  return hMem;
}

LPVOID WINAPI GlobalLock(HGLOBAL hMem)
{
  auto block = blocks().find(hMem);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return NULL;
  }
  ++block->locks;
  return block->bytes.data();
}

BOOL WINAPI GlobalUnlock(HGLOBAL hMem)
{
  auto block = blocks().find(hMem);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (block->locks > 0)
    --block->locks;
  // FALSE also means that the last lock is gone; NO_ERROR lets the caller tell this from a bad
  // handle.
  SetLastError(NO_ERROR);
  return block->locks > 0;
}

SIZE_T WINAPI GlobalSize(HGLOBAL hMem)
{
  auto block = blocks().find(hMem);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return block->bytes.size() - 1;
}

HGLOBAL WINAPI GlobalFree(HGLOBAL hMem)
{
  if (!hMem)
    return NULL;
  if (!blocks().remove(hMem)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return hMem;
  }
  return NULL;
}
