// POSITION, and the block pool from which lists and maps take their nodes: nodes are carved
// from blocks of nBlockSize and recycled through a free chain; the blocks go when the
// collection empties.
#pragma once

#include <cstdlib>
#include <new>

#include "win/base.h"

struct AfxPositionTag_ {};
typedef AfxPositionTag_* POSITION;
#define BEFORE_START_POSITION ((POSITION)-1L)

namespace plat {

template <class NODE>
class NodePool {
public:
  explicit NodePool(INT_PTR nBlockSize) : m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}
  ~NodePool() { release_all(); }
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;

  // Raw storage for one node; the caller constructs it.
  void* take()
  {
    if (!m_pFree) {
      size_t size = sizeof(Block) + sizeof(Slot) * size_t(m_nBlockSize);
      auto* block = static_cast<Block*>(::operator new(size));
      block->next = m_pBlocks;
      m_pBlocks = block;
      Slot* slots = reinterpret_cast<Slot*>(block + 1);
      for (INT_PTR i = m_nBlockSize - 1; i >= 0; --i) {
        slots[i].next = m_pFree;
        m_pFree = &slots[i];
      }
    }
    Slot* slot = m_pFree;
    m_pFree = slot->next;
    return slot;
  }
  // Storage of a destroyed node back to the chain.
  void give(void* p)
  {
    Slot* slot = static_cast<Slot*>(p);
    slot->next = m_pFree;
    m_pFree = slot;
  }
  void release_all()
  {
    while (m_pBlocks) {
      Block* next = m_pBlocks->next;
      ::operator delete(m_pBlocks);
      m_pBlocks = next;
    }
    m_pFree = nullptr;
  }
  INT_PTR block_size() const { return m_nBlockSize; }

private:
  union Slot {
    Slot* next;
    alignas(NODE) unsigned char storage[sizeof(NODE)];
  };
  struct alignas(Slot) Block {
    Block* next;
  };
  INT_PTR m_nBlockSize;
  Block* m_pBlocks = nullptr;
  Slot* m_pFree = nullptr;
};

}  // namespace plat
