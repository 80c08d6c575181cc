/*
 * Queues received messages first in, first out in a pointer array that owns each record and its
 * data. A reader calls Peek, handles the message, and only then calls PopFront, which frees the
 * data the message points to.
 */
#include "game/CMsgRecordQueue.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

CMsgRecordQueue::~CMsgRecordQueue() { RemoveAll(); }

void CMsgRecordQueue::Append(int nCode, const void* pData, int nLength, int nMaxLength)
{
  // 12 bytes with a maximum of 8 keep 8. Null data or a negative length gives 0, and the code is
  // still queued, with null data.
  int nCopy = pData ? std::clamp(nLength, 0, std::max(nMaxLength, 0)) : 0;
  MsgRecord* pRecord = new MsgRecord{nCode, nullptr, nCopy};
  if (nCopy) {
    pRecord->pData = static_cast<BYTE*>(malloc(size_t(nCopy)));
    // Out of memory, the message is dropped whole.
    if (!pRecord->pData) {
      delete pRecord;
      return;
    }
    std::memcpy(pRecord->pData, pData, size_t(nCopy));
  }
  m_records.Add(pRecord);
}

OskMessage* CMsgRecordQueue::Peek() const
{
  if (m_records.GetSize() == 0)
    return nullptr;
  const MsgRecord* pRecord = static_cast<const MsgRecord*>(m_records[0]);
  OskMessage* pMessage = new OskMessage{};
  pMessage->nHeader[1] = pRecord->nCode;
  pMessage->nDataLength = pRecord->nLength;
  pMessage->pData = pRecord->pData;
  return pMessage;
}

void CMsgRecordQueue::PopFront()
{
  if (m_records.GetSize() == 0)
    return;
  MsgRecord* pRecord = static_cast<MsgRecord*>(m_records[0]);
  m_records.RemoveAt(0);
  free(pRecord->pData);
  delete pRecord;
}

void CMsgRecordQueue::RemoveAll()
{
  while (m_records.GetSize() > 0)
    PopFront();
}
