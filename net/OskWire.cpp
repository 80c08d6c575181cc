/*
 * Cuts encoded messages into frames and rebuilds whole messages from a received byte stream. On
 * the sending side EncodeMessage fills a buffer, and BuildMessageFrames slices it and calls
 * BuildFrame for each slice. On the receiving side FrameReader::Feed finds each frame with
 * ScanFrame, and handle checks it, asks a step function what to do with the fragment, stores it
 * with AppendFragment and calls the sink after the last one. Messages and replies have separate
 * buffers and counters, so their fragments may interleave. AwaitReply must be called before the
 * frames of that reply are fed, because an unawaited reply is an error.
 */
#include "net/OskWire.h"

#include <cstring>

#include "net/COskCodec.h"
#include "net/COskCrc32.h"
#include "plat/reader.h"

namespace net {

namespace {

const DWORD* crc_table()
{
  static const COskCrc32 table;
  return table;
}

// Offsets inside a frame (the length word is at 0).
constexpr UINT kCrcWords = 4 + 8;  // header words 2 and 3
// The 4-byte length word plus the 52-byte header; the payload itself starts 4 bytes later, at 60.
constexpr UINT kPayloadLength = 56;

}  // namespace

BOOL BuildGreeting(COskByteBuffer& out, const void* bytes, int length)
{
  if (length < 0 || (length > 0 && !bytes))
    return FALSE;
  int32_t n = length;
  if (out.Append(&n, 4) != 4)
    return FALSE;
  return length == 0 || out.Append(bytes, UINT(length)) == UINT(length);
}

// Feeding eight zeros in place of the two words lets the receiver check a frame without altering
// it. The frame must hold at least 20 bytes, or the last length would wrap; both callers pass 61
// or more.
DWORD FrameCrc(const BYTE* frame, UINT frameBytes)
{
  static const BYTE zeros[8] = {};
  const DWORD* table = crc_table();
  DWORD reg = 0xFFFFFFFFu;
  COskCrc32::Update(table, frame, kCrcWords, reg);
  COskCrc32::Update(table, zeros, 8, reg);
  COskCrc32::Update(table, frame + kCrcWords + 8, frameBytes - kCrcWords - 8, reg);
  return reg ^ 0xFFFFFFFFu;
}

BOOL BuildFrame(COskByteBuffer& out, const OskFrameHeader& header, const BYTE* payload, UINT n, BOOL crc)
{
  if (n < 1 || n > OSK_MAX_CHUNK || !payload)
    return FALSE;
  UINT start = out.GetSize();
  // Room for the whole frame is reserved here, so the four appends below are not checked one by
  // one.
  if (!out.Grow(start + OSK_FRAME_OVERHEAD + n))
    return FALSE;
  // The length word does not count itself: one payload byte gives 57 in a frame of 61 bytes.
  int32_t length = int32_t(OSK_FRAME_OVERHEAD - 4 + n);
  OskFrameHeader h = header;
  h.nCrcFlag = 0;
  h.dwCrc = 0;
  int32_t payloadLength = int32_t(n);
  out.Append(&length, 4);
  out.Append(&h, sizeof h);
  out.Append(&payloadLength, 4);
  out.Append(payload, n);
  if (crc) {
    BYTE* frame = out.GetData(start);
    h.nCrcFlag = 1;
    h.dwCrc = FrameCrc(frame, OSK_FRAME_OVERHEAD + n);
    memcpy(frame + 4, &h, sizeof h);
  }
  return TRUE;
}

BOOL EncodeMessage(const OskMessage& message, const BYTE* key, int keyBits, int cipherFlags, int compressionFlags,
                   COskByteBuffer& encoded)
{
  if (!BuildPlainMessage(message, encoded))
    return FALSE;
  COskCodec codec(key, keyBits, cipherFlags, compressionFlags);
  return codec.Run(encoded, OSK_CODEC_ENCODE);
}

int BuildMessageFrames(COskByteBuffer& out, const COskByteBuffer& encoded, int type, int messageId, int32_t* sequence,
                       int replyExpected, int maxChunk, BOOL crc)
{
  if (maxChunk < 1 || maxChunk > OSK_MAX_CHUNK || !sequence)
    return 0;
  UINT size = encoded.GetSize();
  int fragment = 0;
  // With 9000 encoded bytes and a maxChunk of 4000 the pieces are 4000, 4000 and 1000, and the
  // third is marked last. Empty input makes no frame and gives 0, like a failure. A failure
  // part-way leaves the earlier frames in out and their sequence numbers used.
  for (UINT at = 0; at < size;) {
    UINT n = size - at < UINT(maxChunk) ? size - at : UINT(maxChunk);
    OskFrameHeader h = {};
    h.nType = type;
    h.nSequence = ++*sequence;
    h.nMessageId = messageId;
    h.nFragment = ++fragment;
    h.nLastFragment = at + n == size ? 1 : 0;
    h.nReplyExpected = replyExpected;
    if (!BuildFrame(out, h, encoded.GetData(at), n, crc))
      return 0;
    at += n;
  }
  return fragment;
}

FrameScan ScanFrame(const BYTE* data, UINT size, int maxChunk, UINT* frameBytes)
{
  plat::Reader r(data, size_t(size));
  int32_t length = r.i32();
  if (!r)
    return FrameScan::NeedMore;
  // The length is judged before anything more is buffered for it.
  UINT l = UINT(length);
  if (length <= 0 || (l != OSK_FRAME_SHORT_LENGTH && (l < OSK_FRAME_MIN_LENGTH || l > UINT(maxChunk) + 56)))
    return FrameScan::Error;
  if (r.remaining() < l)
    return FrameScan::NeedMore;
  *frameBytes = l + 4;
  return FrameScan::Whole;
}

FrameCheck CheckFrame(const BYTE* frame, UINT frameBytes, OskFrameHeader* header)
{
  // After ScanFrame this is the 28-byte frame, which is too short for the header read below.
  if (frameBytes < OSK_FRAME_OVERHEAD + 1)
    return FrameCheck::Skip;
  plat::Reader r(frame, size_t(frameBytes));
  OskFrameHeader h;
  r.record_at(4, h);
  const int32_t n = r.i32_at(kPayloadLength);
  if (h.nCrcFlag != 0 && FrameCrc(frame, frameBytes) != h.dwCrc)
    return FrameCheck::Error;
  if (n < 1 || UINT(n) != frameBytes - OSK_FRAME_OVERHEAD)
    return FrameCheck::Error;
  if ((h.nType != OSK_FRAME_MESSAGE && h.nType != OSK_FRAME_REPLY) || h.nMessageId <= 0 || h.nFragment <= 0)
    return FrameCheck::Error;
  *header = h;
  return FrameCheck::Good;
}

MessageStep NextMessageStep(int progressId, int lastNumber, const OskFrameHeader& header)
{
  if (progressId == 0)
    return header.nFragment == 1 ? MessageStep::Start : MessageStep::Drop;
  // With message 7 at fragment 2, just fragment 3 of message 7 fits. Fragment 1 of message 8 would
  // abandon message 7 and be lost itself, so the later fragments of message 8 are dropped too.
  if (header.nMessageId == progressId && header.nFragment == lastNumber + 1)
    return MessageStep::Append;
  return MessageStep::Abandon;
}

ReplyStep NextReplyStep(int awaitedId, int received, const OskFrameHeader& header)
{
  if (awaitedId == 0)
    return ReplyStep::Error;
  // This relies on message ids that grow along the connection. With 2 fragments received, number 3
  // is appended, 2 is a repeat and 4 shows a gap.
  if (header.nMessageId < awaitedId)
    return ReplyStep::Drop;
  if (header.nMessageId > awaitedId)
    return ReplyStep::Abandon;
  if (header.nFragment == received + 1)
    return ReplyStep::Append;
  return header.nFragment <= received ? ReplyStep::Drop : ReplyStep::Abandon;
}

BOOL AppendFragment(COskByteBuffer& buffer, const BYTE* frame, const OskFrameHeader& header, const OskRoute& route)
{
  // The frame has passed CheckFrame, so its payload length word is there.
  const int32_t n = plat::Reader(frame, size_t(kPayloadLength + 4)).i32_at(kPayloadLength);
  if (header.nFragment == 1) {
    buffer.Clear();
    if (buffer.Append(&route, sizeof route) != sizeof route)
      return FALSE;
  }
  // The route and each piece's length word ride along; the limit is on the encoded bytes.
  UINT pieces = buffer.GetSize() - UINT(sizeof route);
  UINT count = UINT(header.nFragment);
  // Each of the count - 1 stored fragments added a 4-byte length word, which holds because the
  // step functions admit fragments strictly in sequence. At fragment 3 of a message cut at 4000,
  // pieces is 8008, so 8000 + n is compared with the limit.
  if (pieces - 4 * (count - 1) + UINT(n) > UINT(OSK_MAX_MESSAGE_SIZE) + 2 * OSK_STAGE_OVERHEAD + 16)
    return FALSE;
  // Doubling keeps the copying of a long message linear.
  UINT needed = buffer.GetSize() + 4 + UINT(n);
  if (needed > buffer.GetCapacity() &&
      !buffer.Grow(needed < 2 * buffer.GetCapacity() ? 2 * buffer.GetCapacity() : needed))
    return FALSE;
  // The length word and the payload are adjacent in the frame, so one copy takes both.
  return buffer.Append(frame + kPayloadLength, 4 + UINT(n)) == 4 + UINT(n);
}

FrameReader::FrameReader(int maxChunk, int socket, int connectionId) : m_nMaxChunk(maxChunk), m_route{}
{
  m_route.nSocket = socket;
  m_route.nConnectionId = connectionId;
}

void FrameReader::AwaitReply(int messageId)
{
  m_nAwaitedId = messageId;
  m_nReplyFragments = 0;
  m_reply.Clear();
}

BOOL FrameReader::Feed(const BYTE* data, UINT length, const Sink& sink)
{
  if (m_bBroken)
    return TRUE;
  if (length && m_receive.Append(data, length) != length)
    return FALSE;
  UINT at = 0;
  BOOL ok = TRUE;
  // The sink runs inside this loop and must not call Feed on the same reader: the inner call would
  // consume bytes that at still counts.
  for (;;) {
    UINT frameBytes = 0;
    FrameScan scan = ScanFrame(m_receive.GetData(at), m_receive.GetSize() - at, m_nMaxChunk, &frameBytes);
    if (scan == FrameScan::NeedMore)
      break;
    if (scan == FrameScan::Error) {
      m_bBroken = true;
      m_receive.Clear();
      return FALSE;
    }
    ok = handle(m_receive.GetData(at), frameBytes, sink);
    at += frameBytes;
    if (!ok)
      break;
  }
  // Consuming once, after the loop, keeps the frame offsets valid while frames are handled. A
  // rejected frame is removed as well, and those behind it wait for the next Feed.
  m_receive.Consume(at);
  return ok;
}

BOOL FrameReader::handle(const BYTE* frame, UINT frameBytes, const Sink& sink)
{
  OskFrameHeader h;
  FrameCheck check = CheckFrame(frame, frameBytes, &h);
  if (check == FrameCheck::Skip)
    return TRUE;
  if (check == FrameCheck::Error)
    return FALSE;
  OskRoute route = m_route;
  route.nMessageId = h.nMessageId;
  route.nReplyExpected = h.nReplyExpected;
  if (h.nType == OSK_FRAME_MESSAGE) {
    switch (NextMessageStep(m_nMessageId, m_nLastFragment, h)) {
    case MessageStep::Drop:
      return TRUE;
    case MessageStep::Abandon:
      m_nMessageId = m_nLastFragment = 0;
      return TRUE;
    case MessageStep::Start:
    case MessageStep::Append:
      break;
    }
    if (!AppendFragment(m_message, frame, h, route)) {
      m_nMessageId = m_nLastFragment = 0;
      return FALSE;
    }
    m_nMessageId = h.nMessageId;
    m_nLastFragment = h.nFragment;
    if (h.nLastFragment) {
      m_nMessageId = m_nLastFragment = 0;
      sink(OSK_FRAME_MESSAGE, m_message.GetData(), m_message.GetSize());
    }
    return TRUE;
  }
  switch (NextReplyStep(m_nAwaitedId, m_nReplyFragments, h)) {
  case ReplyStep::Error:
    return FALSE;
  case ReplyStep::Drop:
    return TRUE;
  case ReplyStep::Abandon:
    // A gap in a message is passed over quietly, but a gap in the reply ends the wait and fails
    // the Feed.
    AwaitReply(0);
    return FALSE;
  case ReplyStep::Append:
    break;
  }
  if (!AppendFragment(m_reply, frame, h, route)) {
    AwaitReply(0);
    return FALSE;
  }
  m_nReplyFragments = h.nFragment;
  if (h.nLastFragment) {
    // Cleared before the sink runs, so an AwaitReply made inside it keeps its new id. That call
    // also empties m_reply, so the sink must have finished with the bytes by then.
    m_nAwaitedId = 0;
    m_nReplyFragments = 0;
    sink(OSK_FRAME_REPLY, m_reply.GetData(), m_reply.GetSize());
  }
  return TRUE;
}

}  // namespace net
