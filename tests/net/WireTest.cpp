// The wire protocol on buffers: greeting and frame bytes, the length and CRC checks, chunking,
// the reassembly rules of messages and replies, and decoding a reassembled message.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "net/COskCodec.h"
#include "net/OskMessage.h"
#include "net/OskWire.h"

namespace {

// Sixteen bytes, to match the 128 bits named in the calls that take the key.
const BYTE kKey[16] = {'v', 'r', 'a', 'k', '-', 't', 'e', 's', 't', '-', 'k', 'e', 'y', '-', '1', '6'};

std::vector<BYTE> contents(const COskByteBuffer& b) { return {b.GetData(), b.GetData() + b.GetSize()}; }

// Appends the word with its lowest byte first: 201140 is 0x000311B4 and becomes B4 11 03 00.
void put32(std::vector<BYTE>& v, int32_t w)
{
  for (int k = 0; k < 4; ++k)
    v.push_back(BYTE(uint32_t(w) >> (8 * k)));
}

// Overwrites a word in a built frame, where the offset counts from the length word. The CRC is not
// renewed, so a frame whose CRC flag is set no longer passes its check.
void set32(std::vector<BYTE>& v, size_t at, int32_t w) { memcpy(&v[at], &w, 4); }

// A frame of the given header fields around a payload, with or without a CRC.
std::vector<BYTE> frame(int type, int id, int fragment, int last, const std::vector<BYTE>& payload, bool crc = true,
                        int reply = 0)
{
  OskFrameHeader h = {};
  h.nType = type;
  // Each frame built here has sequence 1, and the reader still accepts runs of them: pieces are
  // ordered by message id and fragment, not by this number.
  h.nSequence = 1;
  h.nMessageId = id;
  h.nFragment = fragment;
  h.nLastFragment = last;
  h.nReplyExpected = reply;
  COskByteBuffer out;
  out.Clear();
  EXPECT_TRUE(net::BuildFrame(out, h, payload.data(), UINT(payload.size()), crc));
  return contents(out);
}

std::vector<BYTE> bytes_of(const char* text) { return std::vector<BYTE>(text, text + strlen(text)); }

// One finished message or reply as the reader handed it over; the bytes start with the route,
// followed by the length-prefixed pieces.
struct Delivery {
  int type;
  int id;
  std::vector<BYTE> bytes;
};

// Feeds a FrameReader and records what it delivers. The 7 and the 3 come back in each route as
// socket and connection id, which the round trip test checks.
struct Reader {
  net::FrameReader reader{OSK_MAX_CHUNK, 7, 3};
  std::vector<Delivery> delivered;
  BOOL feed(const std::vector<BYTE>& bytes)
  {
    return reader.Feed(bytes.data(), UINT(bytes.size()), [this](int type, const BYTE* b, UINT n) {
      OskRoute route;
      // The route lies at the start of the delivered bytes and is copied out, so their alignment
      // does not matter. The bytes are copied too, since the callback gets only a pointer and a
      // length.
      memcpy(&route, b, sizeof route);
      delivered.push_back({type, route.nMessageId, std::vector<BYTE>(b, b + n)});
    });
  }
  // Replies are listed with a negative id, so one list shows both kinds in the order of delivery.
  std::vector<int> ids() const
  {
    std::vector<int> v;
    for (auto& d : delivered)
      v.push_back(d.type == OSK_FRAME_REPLY ? -d.id : d.id);
    return v;
  }
};

// The message only borrows the vector's memory: the vector must outlive it, and the message must
// not go to FreeMessageData. Empty data gives a null pointer, as it does in a decoded message.
OskMessage message_of(int code, const std::vector<BYTE>& data)
{
  OskMessage m = {};
  m.nHeader[1] = code;
  m.nDataLength = int32_t(data.size());
  m.pData = data.empty() ? nullptr : const_cast<BYTE*>(data.data());
  return m;
}

}  // namespace

TEST(Greeting, IsTheLengthAndTheTextWithItsZero)
{
  COskByteBuffer out;
  out.Clear();
  ASSERT_TRUE(net::BuildGreeting(out, OSK_GREETING_TEXT, OSK_GREETING_LENGTH));
  // The length word is 0x15 = 21: twenty characters and the closing zero, without the word itself.
  std::vector<BYTE> expected = {0x15, 0,   0,   0,   'H', 'e', 'l', 'l', 'o', '!', ' ', 'G', 'a',
                                'm',  'e', ' ', 'C', 'h', 'a', 'n', 'n', 'e', 'l', '.', 0};
  EXPECT_EQ(contents(out), expected);
}

// The bytes of one request frame, built here from OpenSSL's AES and zlib's CRC-32 alone.
TEST(Frame, OneWholeRequestFrameForAKnownKeyAndBody)
{
  std::vector<BYTE> body = bytes_of("abc");
  OskMessage request = message_of(201140, body);
  COskByteBuffer encoded;
  ASSERT_TRUE(net::EncodeMessage(request, kKey, 128, OSK_CIPHER_AES, 0, encoded));
  COskByteBuffer out;
  out.Clear();
  // The caller owns the sequence counter; from 0, the first frame gets number 1.
  int32_t sequence = 0;
  ASSERT_EQ(net::BuildMessageFrames(out, encoded, OSK_FRAME_MESSAGE, 1, &sequence, 1, OSK_MAX_CHUNK, TRUE), 1);

  // Plain message, stored compression stage, then the cipher stage.
  std::vector<BYTE> plain;
  // Six header words with the code in the second, then the data length: 28 bytes, and 31 with the
  // body.
  for (int32_t w : {0, 201140, 0, 0, 0, 0, 3})
    put32(plain, w);
  plain.insert(plain.end(), body.begin(), body.end());
  std::vector<BYTE> stored;
  // Each codec stage puts five words in front of its data: the method, the length before the
  // stage, two zeros and the length after it. Here that makes 20 + 31 = 51 bytes.
  for (int32_t w : {0, 31, 0, 0, 31})
    put32(stored, w);
  stored.insert(stored.end(), plain.begin(), plain.end());
  ASSERT_EQ(stored.size(), 51u);
  // AES works on blocks of 16, so 51 bytes are filled with zeros to 64.
  stored.resize(64, 0);
  std::vector<BYTE> encrypted(64);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, kKey, nullptr);
  // The data is already a whole number of blocks. With padding on, OpenSSL would treat the end of
  // the data by its own scheme and the bytes would differ.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  int n = 0;
  EVP_EncryptUpdate(ctx, encrypted.data(), &n, stored.data(), 64);
  EVP_CIPHER_CTX_free(ctx);
  std::vector<BYTE> payload;
  // The cipher stage records both lengths, 51 and 64, so the 13 filler bytes can be told from
  // data. The payload is 20 + 64 = 84 bytes.
  for (int32_t w : {OSK_CIPHER_AES, 51, 0, 0, 64})
    put32(payload, w);
  payload.insert(payload.end(), encrypted.begin(), encrypted.end());

  std::vector<BYTE> expected;
  // Fifteen words make 60 bytes in front of the payload. The length word does not count itself, so
  // it holds 56 + 84 = 140.
  for (int32_t w : {56 + 84, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 1, 0, 0, 84})
    put32(expected, w);
  expected.insert(expected.end(), payload.begin(), payload.end());
  std::vector<BYTE> zeroed = expected;
  // The CRC covers the whole frame, length word included, taken while the words at 12 and 16 are
  // both zero. Only then is the sum stored at 16, so computing it over the finished frame would
  // give another value.
  set32(zeroed, 12, 0);
  DWORD crc = DWORD(crc32(0, zeroed.data(), uInt(zeroed.size())));
  set32(expected, 16, int32_t(crc));
  EXPECT_EQ(contents(out), expected);
}

// Accepted lengths are 24 and the range from 57 to the maximum chunk plus 56, so with a chunk of
// 100 the length 156 passes and 157 fails. A length of 56 would mean an empty payload and is
// refused.
TEST(Frame, LengthWordsAreJudgedBeforeAnythingIsBuffered)
{
  struct Case {
    int32_t length;
    int maxChunk;
    net::FrameScan expected;
  } cases[] = {
      {0, 4000, net::FrameScan::Error},
      {-1, 4000, net::FrameScan::Error},
      {23, 4000, net::FrameScan::Error},
      {24, 4000, net::FrameScan::NeedMore},
      {25, 4000, net::FrameScan::Error},
      {56, 4000, net::FrameScan::Error},
      {57, 4000, net::FrameScan::NeedMore},
      {4056, 4000, net::FrameScan::NeedMore},
      {4057, 4000, net::FrameScan::Error},
      {0x7FFFFFFF, 4000, net::FrameScan::Error},
      {int32_t(0x80000000), 4000, net::FrameScan::Error},
      {157, 100, net::FrameScan::Error},
      {156, 100, net::FrameScan::NeedMore},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> bytes;
    put32(bytes, c.length);
    // Twenty bytes are fewer than any accepted frame needs, so a good length can only answer
    // NeedMore and a bad one must be refused at once.
    bytes.resize(20, 0);
    UINT whole = 0;
    EXPECT_EQ(net::ScanFrame(bytes.data(), UINT(bytes.size()), c.maxChunk, &whole), c.expected) << c.length;
  }
  // Three bytes do not yet make a length word, so there is nothing to judge.
  std::vector<BYTE> three = {57, 0, 0};
  UINT whole = 0;
  EXPECT_EQ(net::ScanFrame(three.data(), 3, 4000, &whole), net::FrameScan::NeedMore);
}

TEST(Frame, AHugeLengthWordBreaksTheStreamAndLaterBytesAreIgnored)
{
  Reader r;
  std::vector<BYTE> bytes;
  put32(bytes, 0x7FFFFFF0);
  EXPECT_FALSE(r.feed(bytes));
  EXPECT_TRUE(r.reader.is_broken());
  EXPECT_EQ(r.reader.buffered(), 0u);
  // A broken stream stays broken: a good frame is swallowed without a new error and is not
  // delivered. Without a usable length the reader cannot know where the next frame starts.
  EXPECT_TRUE(r.feed(frame(1, 1, 1, 1, bytes_of("x"))));
  EXPECT_TRUE(r.delivered.empty());
}

TEST(Frame, CrcIsCheckedOnlyWhenItsFlagIsSet)
{
  auto good = frame(1, 1, 1, 1, bytes_of("hello"));
  auto bad = good;
  // Flips one bit of the stored CRC at offset 16 and leaves the payload intact.
  bad[16] ^= 1;
  auto unchecked = frame(1, 2, 1, 1, bytes_of("hello"), false);
  // With the flag clear, the CRC word may hold anything.
  set32(unchecked, 16, 0x12345678);
  OskFrameHeader h;
  EXPECT_EQ(net::CheckFrame(good.data(), UINT(good.size()), &h), net::FrameCheck::Good);
  EXPECT_EQ(net::CheckFrame(bad.data(), UINT(bad.size()), &h), net::FrameCheck::Error);
  EXPECT_EQ(net::CheckFrame(unchecked.data(), UINT(unchecked.size()), &h), net::FrameCheck::Good);
  auto flipped = good;
  // The opposite case: the stored CRC is right and the last payload byte is changed.
  flipped.back() ^= 0x40;
  EXPECT_EQ(net::CheckFrame(flipped.data(), UINT(flipped.size()), &h), net::FrameCheck::Error);
}

TEST(Frame, HeaderRulesRefuseBadTypesIdsFragmentsAndPayloadLengths)
{
  struct Case {
    const char* what;
    size_t at;
    int32_t value;
  } cases[] = {
      {"type 0", 4, 0},
      {"type 3", 4, 3},
      {"message id 0", 28, 0},
      {"negative message id", 28, -4},
      {"fragment 0", 32, 0},
      {"payload length short", 56, 4},
      {"payload length long", 56, 6},
      {"payload length negative", 56, -1},
  };
  for (const Case& c : cases) {
    // Built without a CRC, so that the changed field itself must cause the refusal. "hello" is 5
    // bytes long, which puts the payload lengths 4 and 6 just beside the true one.
    auto f = frame(1, 1, 1, 1, bytes_of("hello"), false);
    set32(f, c.at, c.value);
    OskFrameHeader h;
    EXPECT_EQ(net::CheckFrame(f.data(), UINT(f.size()), &h), net::FrameCheck::Error) << c.what;
  }
}

TEST(Frame, AShortFrameOfLength24IsPassedOverUnread)
{
  Reader r;
  std::vector<BYTE> bytes;
  put32(bytes, 24);
  // The 24 does not count the length word, so the frame takes 28 bytes and the next one starts at
  // offset 28. Its filler would make no valid header, yet the feed succeeds.
  bytes.resize(28, 0xEE);
  auto next = frame(1, 1, 1, 1, bytes_of("after"));
  bytes.insert(bytes.end(), next.begin(), next.end());
  EXPECT_TRUE(r.feed(bytes));
  EXPECT_EQ(r.ids(), std::vector<int>{1});
}

// Each piece is preceded by its own 4-byte length. So 4001 bytes become pieces of 4000 and 1, 4009
// bytes in all, while 12000 gives three full pieces and no empty fourth.
TEST(Chunk, PiecesAreOfTheMaximumChunkAndALastOfOneToMaximum)
{
  struct Case {
    int size, chunk, pieces;
  } cases[] = {{0, 4000, 0}, {1, 4000, 1}, {4000, 4000, 1}, {4001, 4000, 2}, {12000, 4000, 3}, {10, 3, 4}};
  for (const Case& c : cases) {
    COskByteBuffer source, pieces, joined;
    source.Clear();
    pieces.Clear();
    joined.Clear();
    std::vector<BYTE> data(size_t(c.size));
    for (int i = 0; i < c.size; ++i)
      data[size_t(i)] = BYTE(i * 7);
    // An empty vector may have a null data pointer, so nothing is appended for size 0.
    if (c.size)
      source.Append(data.data(), UINT(c.size));
    EXPECT_EQ(ChunkCompose(source, pieces, c.chunk), c.pieces) << c.size;
    EXPECT_EQ(pieces.GetSize(), UINT(c.size + 4 * c.pieces));
    EXPECT_EQ(ChunkDecompose(pieces, joined, c.chunk), c.pieces);
    EXPECT_EQ(contents(joined), data);
  }
}

// One bad piece makes the whole input fail: the last row holds a good piece of two bytes followed
// by half a length word, and still gives 0. The first row claims 0x0FA1 = 4001, one above the
// maximum. Zero is also the count for empty input.
TEST(Chunk, DecomposeRefusesPiecesThatLieAboutTheirLength)
{
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
  } cases[] = {
      {"above the maximum chunk", {0xA1, 0x0F, 0, 0}},
      {"negative", {0xFF, 0xFF, 0xFF, 0xFF, 1}},
      {"more than remains", {5, 0, 0, 0, 1, 2, 3}},
      {"a cut length word", {2, 0, 0, 0, 1, 2, 1, 0}},
  };
  for (const Case& c : cases) {
    COskByteBuffer joined;
    joined.Clear();
    EXPECT_EQ(ChunkDecompose(c.bytes.data(), UINT(c.bytes.size()), joined, 4000), 0) << c.what;
  }
}

// Each row: frames fed in order, and the messages delivered (ids) and errors seen.
TEST(Reassembly, MessageFragmentsFollowTheInProgressRules)
{
  struct Step {
    int id, fragment, last;
  };
  struct Case {
    const char* what;
    std::vector<Step> frames;
    std::vector<int> delivered;
  } cases[] = {
      {"one piece", {{1, 1, 1}}, {1}},
      {"three pieces in order", {{4, 1, 0}, {4, 2, 0}, {4, 3, 1}}, {4}},
      {"a piece other than 1 with nothing in progress is dropped", {{1, 2, 1}, {2, 1, 1}}, {2}},
      {"fragment 1 of another message abandons both", {{1, 1, 0}, {2, 1, 1}, {1, 2, 1}, {3, 1, 1}}, {3}},
      {"a skipped number abandons the message", {{1, 1, 0}, {1, 3, 1}}, {}},
      {"a repeated piece abandons the message", {{1, 1, 0}, {1, 1, 0}, {1, 2, 1}}, {}},
      {"messages one after another", {{1, 1, 1}, {2, 1, 0}, {2, 2, 1}, {3, 1, 1}}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    Reader r;
    for (const Step& s : c.frames)
      EXPECT_TRUE(r.feed(frame(OSK_FRAME_MESSAGE, s.id, s.fragment, s.last, bytes_of("piece")))) << c.what;
    EXPECT_EQ(r.ids(), c.delivered) << c.what;
  }
}

// Unlike messages, replies can fail the feed. Ids below the awaited one and repeated pieces are
// dropped quietly, while a higher id or a gap is an error that also ends the wait, so even the
// right piece is refused afterwards. A completed reply ends the wait too.
TEST(Reassembly, ReplyFragmentsAreTakenOnlyForTheAwaitedId)
{
  struct Step {
    int id, fragment, last;
    bool ok;
  };
  struct Case {
    const char* what;
    int awaited;
    std::vector<Step> frames;
    std::vector<int> delivered;  // reply ids, negative
  } cases[] = {
      {"no reply awaited is an error", 0, {{5, 1, 1, false}}, {}},
      {"the awaited reply", 5, {{5, 1, 1, true}}, {-5}},
      {"a repeated piece is dropped", 5, {{5, 1, 0, true}, {5, 1, 0, true}, {5, 2, 1, true}}, {-5}},
      {"a late piece of an older reply is dropped", 5, {{4, 1, 1, true}, {5, 1, 1, true}}, {-5}},
      {"a newer id is an error and abandons the wait", 5, {{6, 1, 1, false}, {5, 1, 1, false}}, {}},
      {"a piece beyond the next is an error", 5, {{5, 1, 0, true}, {5, 3, 1, false}, {5, 2, 1, false}}, {}},
      {"only one reply per wait", 5, {{5, 1, 1, true}, {5, 1, 1, false}}, {-5}},
  };
  for (const Case& c : cases) {
    Reader r;
    // The wait has to be set before the frames arrive; an id of 0 means that no reply is awaited.
    r.reader.AwaitReply(c.awaited);
    for (const Step& s : c.frames)
      EXPECT_EQ(r.feed(frame(OSK_FRAME_REPLY, s.id, s.fragment, s.last, bytes_of("part"))), s.ok ? TRUE : FALSE)
          << c.what << " id " << s.id << " fragment " << s.fragment;
    EXPECT_EQ(r.ids(), c.delivered) << c.what;
  }
}

TEST(Reassembly, AMessageBeyondTheSizeLimitIsAnError)
{
  Reader r;
  std::vector<BYTE> piece(OSK_MAX_CHUNK, 0x5A);
  int fragment = 1;
  BOOL ok = TRUE;
  // The bound of 2000 ends the loop if the limit is never enforced. The counter is raised once
  // more after the failing feed, so fragment - 1 is the refused piece: the first one beyond those
  // that fill the maximum size.
  for (; ok && fragment < 2000; ++fragment)
    ok = r.feed(frame(OSK_FRAME_MESSAGE, 1, fragment, 0, piece, false));
  EXPECT_FALSE(ok);
  EXPECT_EQ(fragment - 1, OSK_MAX_MESSAGE_SIZE / OSK_MAX_CHUNK + 1);
  // The reader is ready for the next message.
  EXPECT_TRUE(r.feed(frame(OSK_FRAME_MESSAGE, 2, 1, 1, piece, false)));
  EXPECT_EQ(r.ids(), std::vector<int>{2});
}

TEST(Reassembly, ABatchEndsAtTheFirstBadFrameAndTheRestIsReadNextTime)
{
  Reader r;
  auto bad = frame(1, 1, 1, 1, bytes_of("x"));
  bad[16] ^= 0xFF;
  auto batch = bad;
  auto good = frame(1, 2, 1, 1, bytes_of("y"));
  batch.insert(batch.end(), good.begin(), good.end());
  // The bad frame has a valid length, so the reader can step over it. It stops there and keeps the
  // rest, and the empty feed below is enough to have the next frame read.
  EXPECT_FALSE(r.feed(batch));
  EXPECT_TRUE(r.delivered.empty());
  EXPECT_TRUE(r.feed({}));
  EXPECT_EQ(r.ids(), std::vector<int>{2});
}

TEST(Reassembly, DrippedBytesAreDeliveredOnlyWhenTheLastFrameIsWhole)
{
  auto a = frame(1, 1, 1, 0, bytes_of("first half "));
  auto b = frame(1, 1, 2, 1, bytes_of("second half"));
  auto stream = a;
  stream.insert(stream.end(), b.begin(), b.end());
  Reader r;
  // The uneven steps cut through length words, headers and payloads. Each frame is 60 + 11 = 71
  // bytes, so delivery may come only at byte 142.
  const size_t drips[] = {5, 4, 10};
  size_t at = 0;
  for (int i = 0; at < stream.size(); ++i) {
    size_t n = std::min(drips[i % 3], stream.size() - at);
    ASSERT_TRUE(r.feed(std::vector<BYTE>(stream.begin() + long(at), stream.begin() + long(at + n))));
    at += n;
    EXPECT_EQ(r.delivered.size(), at == stream.size() ? 1u : 0u) << at;
  }
}

TEST(Decode, AMessageRoundTripsThroughFramesAndTheReceiver)
{
  // The fixed seed gives the same data on each run.
  std::mt19937 rng(5);
  // The plain message adds 28 bytes, so 3972 and 3973 put it at 4000 and 4001 bytes.
  for (int size : {0, 1, 100, 3972, 3973, 20000}) {
    std::vector<BYTE> data(static_cast<size_t>(size));
    for (auto& x : data)
      x = BYTE(rng());
    OskMessage m = message_of(211040, data);
    // The first and last of the six header words are set, one of them negative, so that a shifted
    // or shortened header shows in the comparison of 24 bytes.
    m.nHeader[0] = 77;
    m.nHeader[5] = -3;
    for (int compression : {0, OSK_COMPRESS_ZLIB}) {
      COskByteBuffer encoded, out;
      out.Clear();
      ASSERT_TRUE(net::EncodeMessage(m, kKey, 128, OSK_CIPHER_AES, compression, encoded));
      int32_t sequence = 0;
      int frames = net::BuildMessageFrames(out, encoded, OSK_FRAME_MESSAGE, 9, &sequence, 0, OSK_MAX_CHUNK, TRUE);
      // Adding the chunk size less one rounds the division up, so a partly filled last frame
      // counts.
      EXPECT_EQ(frames, int((encoded.GetSize() + OSK_MAX_CHUNK - 1) / OSK_MAX_CHUNK));
      Reader r;
      ASSERT_TRUE(r.feed(contents(out)));
      ASSERT_EQ(r.ids(), std::vector<int>{9});
      OskRoute* route = nullptr;
      OskMessage* got = nullptr;
      // The call is the same for both compression rounds, so the receiver has to find the method
      // in the received bytes.
      ASSERT_TRUE(DecodeReceivedMessage(r.delivered[0].bytes.data(), UINT(r.delivered[0].bytes.size()), &route, &got,
                                        kKey, 128, OSK_CIPHER_AES, 0, OSK_MAX_CHUNK));
      EXPECT_EQ(route->nSocket, 7);
      EXPECT_EQ(route->nMessageId, 9);
      EXPECT_EQ(route->nConnectionId, 3);
      EXPECT_EQ(memcmp(got->nHeader, m.nHeader, 24), 0);
      ASSERT_EQ(got->nDataLength, size);
      if (size == 0)
        EXPECT_EQ(got->pData, nullptr);
      else
        EXPECT_EQ(memcmp(got->pData, data.data(), size_t(size)), 0);
      // Decoding gives the caller ownership of the route, the message and its data block. The
      // block must be freed before the message is deleted, because the pointer to it lives there;
      // freeing also clears that pointer.
      FreeMessageData(got);
      EXPECT_EQ(got->pData, nullptr);
      delete got;
      delete route;
    }
  }
}

TEST(Decode, AnEncodedMessageOfExactlyTheMaximumChunkTravelsInOneFrame)
{
  std::vector<BYTE> data(100, 1);
  OskMessage m = message_of(1, data);
  COskByteBuffer encoded;
  ASSERT_TRUE(net::EncodeMessage(m, kKey, 128, OSK_CIPHER_AES, 0, encoded));
  // For 100 bytes this is 180: 128 of plain message and 20 of stage header, filled up to 160, plus
  // another 20. With 179 as the chunk a second frame carries the one byte left over.
  int chunk = int(encoded.GetSize());
  COskByteBuffer one, two;
  one.Clear();
  two.Clear();
  int32_t sequence = 0;
  EXPECT_EQ(net::BuildMessageFrames(one, encoded, OSK_FRAME_MESSAGE, 1, &sequence, 0, chunk, FALSE), 1);
  OskFrameHeader h;
  // The header structure starts behind the length word, hence offset 4.
  memcpy(&h, one.GetData(4), sizeof h);
  EXPECT_EQ(h.nLastFragment, 1);
  EXPECT_EQ(net::BuildMessageFrames(two, encoded, OSK_FRAME_MESSAGE, 2, &sequence, 0, chunk - 1, FALSE), 2);
  // The counter runs on across messages: one frame and then two.
  EXPECT_EQ(sequence, 3);
  // The first frame has a full chunk behind its overhead, so the second starts right after it; its
  // payload length lies at offset 56.
  UINT second = UINT(OSK_FRAME_OVERHEAD + chunk - 1);
  int32_t n;
  memcpy(&n, two.GetData(second + 56), 4);
  EXPECT_EQ(n, 1);
  memcpy(&h, two.GetData(second + 4), sizeof h);
  EXPECT_EQ(h.nFragment, 2);
  EXPECT_EQ(h.nLastFragment, 1);
}

TEST(Decode, FailuresGiveNothing)
{
  std::vector<BYTE> data(40, 3);
  OskMessage m = message_of(5, data);
  COskByteBuffer encoded, pieces;
  pieces.Clear();
  ASSERT_TRUE(net::EncodeMessage(m, kKey, 128, OSK_CIPHER_AES, 0, encoded));
  OskRoute route = {1, 2, 0, 3, {0, 0}};
  // This rebuilds what the reader delivers: the route first, then the encoded message in pieces.
  pieces.Append(&route, sizeof route);
  ChunkCompose(encoded, pieces, OSK_MAX_CHUNK);
  auto good = contents(pieces);

  BYTE otherKey[16] = {};
  // Marker pointers that are not null, so the checks below prove that a failed decode clears both.
  OskRoute* r = reinterpret_cast<OskRoute*>(1);
  OskMessage* got = reinterpret_cast<OskMessage*>(1);
  EXPECT_FALSE(DecodeReceivedMessage(good.data(), UINT(good.size()), &r, &got, otherKey, 128, OSK_CIPHER_AES, 0, 4000));
  EXPECT_EQ(r, nullptr);
  EXPECT_EQ(got, nullptr);
  EXPECT_FALSE(DecodeReceivedMessage(good.data(), 24, &r, &got, kKey, 128, OSK_CIPHER_AES, 0, 4000));  // no piece
  // The route takes 24 bytes, so 20 cut it short.
  EXPECT_FALSE(DecodeReceivedMessage(good.data(), 20, &r, &got, kKey, 128, OSK_CIPHER_AES, 0, 4000));
  // The single piece is 116 bytes long, above the limit of 50, although its bytes are good.
  EXPECT_FALSE(DecodeReceivedMessage(good.data(), UINT(good.size()), &r, &got, kKey, 128, OSK_CIPHER_AES, 0, 50));

  // A plain message whose data length claims more than it carries.
  std::vector<BYTE> plain(28, 0);
  // The word at 24 is the data length: it claims one byte, but the block ends after its 28 header
  // bytes.
  set32(plain, 24, 1);
  COskByteBuffer b, p;
  b.Clear();
  p.Clear();
  b.Append(plain.data(), 28);
  // Running the codec by hand with neither cipher nor compression keeps the outer layers well
  // formed, so the refusal must come from the inner length.
  COskCodec codec(kKey, 128, 0, 0);
  codec.Run(b, OSK_CODEC_ENCODE);
  p.Append(&route, sizeof route);
  ChunkCompose(b, p, 4000);
  EXPECT_FALSE(DecodeReceivedMessage(p.GetData(), p.GetSize(), &r, &got, kKey, 128, 0, 0, 4000));
}

TEST(Messages, CopyMessageGivesTheTargetItsOwnBlock)
{
  std::vector<BYTE> data = bytes_of("reply data");
  OskMessage source = message_of(10, data);
  // The target is not initialised, so CopyMessage must not read or free an old pointer in it. A
  // target that owns a block has to be released first, as is done before the copy is used again.
  OskMessage copy;
  EXPECT_EQ(CopyMessage(&copy, &source), int(data.size()));
  EXPECT_NE(copy.pData, source.pData);
  EXPECT_EQ(memcmp(copy.pData, data.data(), data.size()), 0);
  EXPECT_EQ(copy.nHeader[1], 10);
  FreeMessageData(&copy);
  // A null message is accepted and does nothing.
  FreeMessageData(nullptr);
  OskMessage empty = message_of(10, {});
  // The return value is the number of data bytes, so 0 stands for an empty message here, and no
  // block is made for it.
  EXPECT_EQ(CopyMessage(&copy, &empty), 0);
  EXPECT_EQ(copy.pData, nullptr);
}
