// CMsgRecordQueue: the throws and passes that arrive while the deal animation runs, kept in
// arrival order with a copy of their data until the end of dealing replays them. UI thread only.
#pragma once

#include "afx/afxcoll.h"
#include "net/OskMessage.h"

struct MsgRecord {
  int32_t nCode;
  BYTE* pData;  // heap copy, nLength bytes
  int32_t nLength;
};

class CMsgRecordQueue {
public:
  CMsgRecordQueue() = default;
  ~CMsgRecordQueue();
  CMsgRecordQueue(const CMsgRecordQueue&) = delete;
  CMsgRecordQueue& operator=(const CMsgRecordQueue&) = delete;

  // Copies what was received: nLength bytes, at most nMaxLength of them.
  void Append(int nCode, const void* pData, int nLength, int nMaxLength);
  // A new message naming the first record (word 1 the code, its data and length), or NULL. The
  // caller deletes the message; its data stay the record's until PopFront.
  OskMessage* Peek() const;
  void PopFront();
  int GetCount() const { return (int)m_records.GetSize(); }
  void RemoveAll();

private:
  CPtrArray m_records;
};
