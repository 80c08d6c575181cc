// The deferred-notification queue: arrival order, its own copy of only what was received.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/CMsgRecordQueue.h"
#include "game/protocol/CardCodes.h"

namespace {

// Notices are appended with their received and layout lengths, then read back by a cycle of Peek,
// delete and PopFront, since Peek hands the caller a message to free and leaves the entry queued.
TEST(MsgRecordQueue, ThrowsAndPassesComeBackInArrivalOrderWithTheirOwnCopies)
{
  CMsgRecordQueue queue;
  EXPECT_EQ(queue.Peek(), nullptr);
  std::vector<BYTE> thrown(340, 0x21), passed(40, 0x31);
  queue.Append(GN_CARDS_THROWN, thrown.data(), 340, 340);
  queue.Append(GN_CARDS_PASSED, passed.data(), 40, 40);
  queue.Append(GN_CARDS_THROWN, thrown.data(), 100, 340);  // a short notice: only its bytes
  // Overwriting the source before reading shows that the queue holds its own bytes: the last one
  // must still be 0x21.
  thrown.assign(340, 0);
  std::vector<int> codes, lengths;
  while (OskMessage* m = queue.Peek()) {
    codes.push_back(m->nHeader[1]);
    lengths.push_back(m->nDataLength);
    EXPECT_EQ(m->pData[m->nDataLength - 1], m->nHeader[1] == GN_CARDS_THROWN ? 0x21 : 0x31);
    delete m;
    queue.PopFront();
  }
  EXPECT_EQ(codes, (std::vector<int>{GN_CARDS_THROWN, GN_CARDS_PASSED, GN_CARDS_THROWN}));
  EXPECT_EQ(lengths, (std::vector<int>{340, 40, 100}));
  std::vector<BYTE> big(1000, 1);
  queue.Append(GN_CARDS_PASSED, big.data(), 1000, 40);
  OskMessage* m = queue.Peek();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->nDataLength, 40) << "never more than the layout";
  delete m;
  queue.Append(GN_CARDS_PASSED, nullptr, 40, 40);
  // The peeked entry was never popped, and the notice with null data is queued as well.
  EXPECT_EQ(queue.GetCount(), 2);
}

}  // namespace
