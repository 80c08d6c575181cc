// The class library's doubly linked list; POSITION values are node addresses, valid until the
// node is removed. Nodes come from blocks of nBlockSize (10 unless the constructor says).
#pragma once

#include <utility>

#include "afx/CArray.h"
#include "afx/plex.h"

// Links separately allocated nodes in both directions and hands out their addresses as positions,
// with a null position marking the end of a walk. Additions end in InsertBefore or InsertAfter,
// which get a counted node from make and hook it in. Single removals end in unlink, which unhooks
// the node, destroys it and gives its storage back to the pool. An empty list has both end
// pointers null.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
  struct Node {
    Node* pNext;
    Node* pPrev;
    TYPE data;
  };

public:
  explicit CList(INT_PTR nBlockSize = 10) : m_pool(nBlockSize) {}
  ~CList() override { RemoveAll(); }

  INT_PTR GetCount() const { return m_nCount; }
  INT_PTR GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  TYPE& GetHead()
  {
    ASSERT(m_pNodeHead);
    return m_pNodeHead->data;
  }
  const TYPE& GetHead() const
  {
    ASSERT(m_pNodeHead);
    return m_pNodeHead->data;
  }
  TYPE& GetTail()
  {
    ASSERT(m_pNodeTail);
    return m_pNodeTail->data;
  }
  const TYPE& GetTail() const
  {
    ASSERT(m_pNodeTail);
    return m_pNodeTail->data;
  }

  TYPE RemoveHead()
  {
    ASSERT(m_pNodeHead);
    Node* node = m_pNodeHead;
    // The value is moved out first because unlink destroys the node.
    TYPE value(std::move(node->data));
    unlink(node);
    return value;
  }
  TYPE RemoveTail()
  {
    ASSERT(m_pNodeTail);
    Node* node = m_pNodeTail;
    TYPE value(std::move(node->data));
    unlink(node);
    return value;
  }

  POSITION AddHead(ARG_TYPE newElement) { return InsertBefore(GetHeadPosition(), newElement); }
  POSITION AddTail(ARG_TYPE newElement) { return InsertAfter(GetTailPosition(), newElement); }
  // Copies the other list in front of this one and keeps its order by walking it from the tail:
  // putting {3, 4} before {1, 2} adds 4, then 3, and gives {3, 4, 1, 2}.
  void AddHead(CList* pNewList)
  {
    for (POSITION pos = pNewList->GetTailPosition(); pos;)
      AddHead(pNewList->GetPrev(pos));
  }
  void AddTail(CList* pNewList)
  {
    for (POSITION pos = pNewList->GetHeadPosition(); pos;)
      AddTail(pNewList->GetNext(pos));
  }

  void RemoveAll()
  {
    for (Node* node = m_pNodeHead; node;) {
      // The link is read before the destructor ends the node's life, and the storage is released
      // only after the last destructor has run.
      Node* next = node->pNext;
      node->~Node();
      node = next;
    }
    m_pNodeHead = m_pNodeTail = nullptr;
    m_nCount = 0;
    m_pool.release_all();
  }

  POSITION GetHeadPosition() const { return reinterpret_cast<POSITION>(m_pNodeHead); }
  POSITION GetTailPosition() const { return reinterpret_cast<POSITION>(m_pNodeTail); }
  // Moves rPosition on before returning the element, so a caller that kept the old position may
  // remove that node and continue the walk. rPosition must not be null on entry.
  TYPE& GetNext(POSITION& rPosition)
  {
    Node* node = as_node(rPosition);
    rPosition = reinterpret_cast<POSITION>(node->pNext);
    return node->data;
  }
  const TYPE& GetNext(POSITION& rPosition) const
  {
    Node* node = as_node(rPosition);
    rPosition = reinterpret_cast<POSITION>(node->pNext);
    return node->data;
  }
  TYPE& GetPrev(POSITION& rPosition)
  {
    Node* node = as_node(rPosition);
    rPosition = reinterpret_cast<POSITION>(node->pPrev);
    return node->data;
  }
  const TYPE& GetPrev(POSITION& rPosition) const
  {
    Node* node = as_node(rPosition);
    rPosition = reinterpret_cast<POSITION>(node->pPrev);
    return node->data;
  }
  TYPE& GetAt(POSITION position) { return as_node(position)->data; }
  const TYPE& GetAt(POSITION position) const { return as_node(position)->data; }
  void SetAt(POSITION pos, ARG_TYPE newElement) { as_node(pos)->data = newElement; }
  void RemoveAt(POSITION position) { unlink(as_node(position)); }

  // A null position means the head. On an empty list that leaves before null as well, and the new
  // node becomes both head and tail, which is what AddHead relies on.
  POSITION InsertBefore(POSITION position, ARG_TYPE newElement)
  {
    Node* before = position ? as_node(position) : m_pNodeHead;
    Node* node = make(newElement);
    node->pNext = before;
    node->pPrev = before ? before->pPrev : nullptr;
    if (node->pPrev)
      node->pPrev->pNext = node;
    else
      m_pNodeHead = node;
    if (before)
      before->pPrev = node;
    else
      m_pNodeTail = node;
    return reinterpret_cast<POSITION>(node);
  }
  // Mirrors InsertBefore, with a null position meaning the tail.
  POSITION InsertAfter(POSITION position, ARG_TYPE newElement)
  {
    Node* after = position ? as_node(position) : m_pNodeTail;
    Node* node = make(newElement);
    node->pPrev = after;
    node->pNext = after ? after->pNext : nullptr;
    if (node->pNext)
      node->pNext->pPrev = node;
    else
      m_pNodeTail = node;
    if (after)
      after->pNext = node;
    else
      m_pNodeHead = node;
    return reinterpret_cast<POSITION>(node);
  }

  // The search begins behind startAfter, so passing the previous result finds the next match.
  POSITION Find(ARG_TYPE searchValue, POSITION startAfter = NULL) const
  {
    Node* node = startAfter ? as_node(startAfter)->pNext : m_pNodeHead;
    for (; node; node = node->pNext) {
      if (node->data == searchValue)
        return reinterpret_cast<POSITION>(node);
    }
    return NULL;
  }
  // Follows nIndex links from the head, so its cost grows with the index; walk with GetNext to
  // visit the whole list.
  POSITION FindIndex(INT_PTR nIndex) const
  {
    if (nIndex < 0 || nIndex >= m_nCount)
      return NULL;
    Node* node = m_pNodeHead;
    while (nIndex--)
      node = node->pNext;
    return reinterpret_cast<POSITION>(node);
  }

private:
  static Node* as_node(POSITION pos)
  {
    ASSERT(pos != NULL && pos != BEFORE_START_POSITION);
    return reinterpret_cast<Node*>(pos);
  }
  // The node is counted here but not yet linked, so the caller must set its links and update its
  // neighbours or the list's ends.
  Node* make(ARG_TYPE value)
  {
    void* p = m_pool.take();
    Node* node = new (p) Node{nullptr, nullptr, TYPE(value)};
    ++m_nCount;
    return node;
  }
  void unlink(Node* node)
  {
    if (node->pPrev)
      node->pPrev->pNext = node->pNext;
    else
      m_pNodeHead = node->pNext;
    if (node->pNext)
      node->pNext->pPrev = node->pPrev;
    else
      m_pNodeTail = node->pPrev;
    node->~Node();
    m_pool.give(node);
    // Head and tail are already null when the last node goes, so RemoveAll has no nodes to visit
    // and just releases the pool.
    if (--m_nCount == 0)
      RemoveAll();
  }

  Node* m_pNodeHead = nullptr;
  Node* m_pNodeTail = nullptr;
  INT_PTR m_nCount = 0;
  plat::NodePool<Node> m_pool;
};
