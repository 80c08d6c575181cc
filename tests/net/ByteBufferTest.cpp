// The byte buffer's growth in 1024-byte steps and its edges: reads and consumes beyond the data
// or the allocation, prepends, and bytes that come from the buffer itself.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "net/COskByteBuffer.h"

namespace {
// The tests compare the buffer's size, capacity and contents after each operation, since the three
// change separately: taking bytes out lowers the size and leaves the allocation alone. This helper
// copies the data into a string, and an empty buffer becomes an empty string without its pointer
// being used, as there may be no block yet.
std::string contents(const COskByteBuffer& b)
{
  return b.GetSize() ? std::string(reinterpret_cast<const char*>(b.GetData()), b.GetSize()) : std::string();
}
}  // namespace

TEST(ByteBuffer, StartsEmptyWithoutABlock)
{
  COskByteBuffer b;
  EXPECT_EQ(b.GetSize(), 0u);
  EXPECT_EQ(b.GetCapacity(), 0u);
  EXPECT_EQ(b.GetData(0), nullptr);
  char t[4];
  EXPECT_EQ(b.Read(t, 0), 0u);
  EXPECT_EQ(b.Consume(0), 0u);
}

TEST(ByteBuffer, GrowsInWholeKilobytesAndNeverShrinks)
{
  // Each capacity is the total size rounded up to 1024: the totals are 1, 1024, 1025, 3073, 4096
  // and 4097. An exactly full block does not grow.
  struct {
    UINT append;
    UINT capacity;
  } steps[] = {{1, 1024}, {1023, 1024}, {1, 2048}, {2048, 4096}, {1023, 4096}, {1, 5120}};
  COskByteBuffer b;
  std::string block(4096, 'x');
  UINT size = 0;
  for (const auto& s : steps) {
    EXPECT_EQ(b.Append(block.data(), s.append), s.append);
    size += s.append;
    EXPECT_EQ(b.GetSize(), size);
    EXPECT_EQ(b.GetCapacity(), s.capacity) << "after " << size << " bytes";
  }
  b.Consume(size);
  EXPECT_EQ(b.GetSize(), 0u);
  EXPECT_EQ(b.GetCapacity(), 5120u);
  b.Clear();
  EXPECT_EQ(b.GetCapacity(), 5120u);
}

TEST(ByteBuffer, AppendingAKilobytePlusOneTakesTwo)
{
  COskByteBuffer b;
  std::string block(1025, 'y');
  b.Append(block.data(), 1025);
  EXPECT_EQ(b.GetCapacity(), 2048u);
}

TEST(ByteBuffer, ClearMakesAtLeastOneKilobyte)
{
  COskByteBuffer b;
  // Clear allocates a block where there was none, unlike the constructor, so the data pointer is
  // usable afterwards.
  b.Clear();
  EXPECT_EQ(b.GetCapacity(), 1024u);
  EXPECT_EQ(b.GetSize(), 0u);
  EXPECT_NE(b.GetData(0), nullptr);
}

TEST(ByteBuffer, ReadTakesWhatThereIs)
{
  COskByteBuffer b;
  b.Append("abcd", 4);
  char target[10] = {};
  // Asking for 10 is more than the 4 bytes held but within the 1024 allocated, so the read is cut
  // short and not refused.
  EXPECT_EQ(b.Read(target, 10), 4u);
  EXPECT_STREQ(target, "abcd");
  EXPECT_EQ(b.GetSize(), 0u);
}

TEST(ByteBuffer, ReadOrConsumeBeyondTheAllocationChangesNothing)
{
  COskByteBuffer b;
  std::string block(3000, 'z');
  b.Append(block.data(), 3000);
  ASSERT_EQ(b.GetCapacity(), 3072u);
  // Growing by hand separates the two limits: 3000 bytes of data in an allocation of 4096. A
  // request of 4097 is refused outright, while 4096 is answered with the 3000 there are.
  b.Grow(4096);
  ASSERT_EQ(b.GetCapacity(), 4096u);
  char target[5000];
  EXPECT_EQ(b.Read(target, 5000), 0u);
  EXPECT_EQ(b.Consume(4097), 0u);
  EXPECT_EQ(b.GetSize(), 3000u);
  // Up to the allocation, the data are what limits it.
  EXPECT_EQ(b.Consume(4096), 3000u);
}

TEST(ByteBuffer, ReadAndConsumeTakeFromTheFront)
{
  COskByteBuffer b;
  b.Append("0123456789", 10);
  char target[4] = {};
  EXPECT_EQ(b.Read(target, 3), 3u);
  EXPECT_EQ(std::string(target, 3), "012");
  EXPECT_EQ(b.Consume(2), 2u);
  EXPECT_EQ(contents(b), "56789");
}

TEST(ByteBuffer, PrependPutsBytesInFront)
{
  COskByteBuffer b;
  EXPECT_EQ(b.Prepend("tail", 4), 4u);
  EXPECT_EQ(b.Prepend("head-", 5), 5u);
  EXPECT_EQ(contents(b), "head-tail");
  std::string big(1020, 'p');
  // 1020 + 9 = 1029 bytes no longer fit in 1024, so this prepend has to grow the block and keep
  // the old data behind the new.
  b.Prepend(big.data(), 1020);
  EXPECT_EQ(b.GetCapacity(), 2048u);
  EXPECT_EQ(contents(b), big + "head-tail");
}

TEST(ByteBuffer, BytesFromTheBufferItselfSurviveGrowth)
{
  COskByteBuffer b;
  std::string first(1000, 'a');
  first += "0123456789ABCDEFGHIJKLMNOPQRSTU";  // 1031 bytes, capacity 2048
  b.Append(first.data(), UINT(first.size()));
  ASSERT_EQ(b.GetCapacity(), 2048u);
  // Appending the whole buffer to itself moves the block.
  b.Append(b.GetData(0), b.GetSize());
  // Twice 1031 is 2062, above 2048. The source lies in the block being replaced, so its bytes must
  // be kept until they are copied.
  EXPECT_EQ(contents(b), first + first);
  // 2072 bytes fit the 3072 now allocated, so this time the data shift within the block, and the
  // source bytes shift with them.
  b.Prepend(b.GetData(1000), 10);
  EXPECT_EQ(contents(b), "0123456789" + first + first);
}

TEST(ByteBuffer, ReserveGrowsOnlyWhenTheDataAreSmaller)
{
  COskByteBuffer b;
  std::string block(1500, 'r');
  b.Append(block.data(), 1500);
  // 1400 is below the 1500 bytes held, so nothing happens; 3000 is rounded up to 3072.
  b.Reserve(1400);
  EXPECT_EQ(b.GetCapacity(), 2048u);
  b.Reserve(3000);
  EXPECT_EQ(b.GetCapacity(), 3072u);
}

TEST(ByteBuffer, RefusesAGrowthItCannotHold)
{
  COskByteBuffer b;
  b.Append("abc", 3);
  // Rounding this size up to a multiple of 1024 would wrap around 32 bits to 0.
  EXPECT_FALSE(b.Grow(0xFFFFFFFFu));
  // 3 + 0xFFFFFFFF wraps to 2, which would seem to fit. The refusal must come before any byte is
  // read from the short literal.
  EXPECT_EQ(b.Append("x", 0xFFFFFFFFu), 0u);
  EXPECT_EQ(contents(b), "abc");
  EXPECT_EQ(b.GetCapacity(), 1024u);
}
