// The game-server wire protocol, both sides: the greeting, frames of a length word, a 13-word
// header, a payload length and a payload, and the rules by which a receiver checks frames and
// joins the fragments of messages and replies. Everything here works on buffers only, so the
// client's socket, the stand-in server and the tests share one encoder and one checker.
// All integers on the wire are 32-bit little-endian.
#pragma once

#include <functional>

#include "net/COskByteBuffer.h"
#include "net/COskCipher.h"
#include "net/OskMessage.h"

#define OSK_FRAME_MESSAGE 1  // a piece of a request or a notification
#define OSK_FRAME_REPLY 2    // a piece of the reply to an awaited request (server only)

// Largest frame payload; a socket's maximum chunk lies in 1..OSK_MAX_CHUNK.
#define OSK_MAX_CHUNK 4000
#define OSK_FRAME_HEADER_SIZE 52
// The length word, the header and the payload length in front of the payload.
#define OSK_FRAME_OVERHEAD 60
// Frame length words that pass the length check: 24, or 57 .. maximum chunk + 56.
#define OSK_FRAME_MIN_LENGTH 57
#define OSK_FRAME_SHORT_LENGTH 24

// The client's greeting, sent once as [int32 length][text and its zero] right after connecting.
#define OSK_GREETING_TEXT "Hello! Game Channel."
#define OSK_GREETING_LENGTH 21

struct OskFrameHeader {
  int32_t nType;      // OSK_FRAME_MESSAGE or OSK_FRAME_REPLY
  int32_t nSequence;  // frames sent on the connection, the first is 1; not checked
  int32_t nCrcFlag;   // 1 when dwCrc holds the frame's CRC-32
  uint32_t dwCrc;     // over the whole frame with these two words zero
  int32_t nReserved4;
  int32_t nReserved5;
  int32_t nMessageId;     // messages sent on the connection, the first is 1; a reply's is its request's
  int32_t nFragment;      // 1, 2, 3 ... within the message
  int32_t nLastFragment;  // 1 on the last piece
  int32_t nReserved9;
  int32_t nReplyExpected;  // the sender waits for a reply
  int32_t nReserved11;
  int32_t nReserved12;
};
static_assert(sizeof(OskFrameHeader) == OSK_FRAME_HEADER_SIZE);
static_assert(offsetof(OskFrameHeader, nMessageId) == 24 && offsetof(OskFrameHeader, nReplyExpected) == 40);

namespace net {

// ---- Sending --------------------------------------------------------------------------------

// Appends [int32 length][bytes] to out.
BOOL BuildGreeting(COskByteBuffer& out, const void* bytes, int length);
// Appends one frame [L][header][n][payload] to out; with crc the header's words 2 and 3 carry
// the CRC-32, otherwise both are 0. n must lie in 1..OSK_MAX_CHUNK.
BOOL BuildFrame(COskByteBuffer& out, const OskFrameHeader& header, const BYTE* payload, UINT n, BOOL crc);
// The CRC-32 of a whole frame (length word included) with header words 2 and 3 taken as zero.
DWORD FrameCrc(const BYTE* frame, UINT frameBytes);
// The plain message through the codec: what ChunkCompose cuts into pieces.
BOOL EncodeMessage(const OskMessage& message, const BYTE* key, int keyBits, int cipherFlags, int compressionFlags,
                   COskByteBuffer& encoded);
// Appends the frames of one encoded message (fragments 1..k, each at most maxChunk bytes) to
// out; *sequence is incremented before each frame. Answers the number of frames, 0 on failure.
int BuildMessageFrames(COskByteBuffer& out, const COskByteBuffer& encoded, int type, int messageId, int32_t* sequence,
                       int replyExpected, int maxChunk, BOOL crc);

// ---- Receiving ------------------------------------------------------------------------------

enum class FrameScan {
  NeedMore,  // no whole frame at the front yet
  Whole,     // *frameBytes (L + 4) bytes make one frame
  Error,     // the length word is outside what the protocol allows: the stream is lost
};
// Looks at the length word at the front of buffered bytes. A length outside 24 and
// 57..maxChunk + 56 is an error at once, before more bytes are waited for.
FrameScan ScanFrame(const BYTE* data, UINT size, int maxChunk, UINT* frameBytes);

enum class FrameCheck {
  Good,   // *header holds the frame's header; the payload is at frame + 60
  Skip,   // a frame of length 24, shorter than a header: passed over unread
  Error,  // bad CRC, payload length not L - 56, type not 1 or 2, message id or fragment not above 0
};
FrameCheck CheckFrame(const BYTE* frame, UINT frameBytes, OskFrameHeader* header);

// What a message fragment does to the message in progress (id 0 = none).
enum class MessageStep {
  Drop,     // not fragment 1 and nothing in progress
  Start,    // fragment 1 starts a message
  Append,   // the next fragment of the message in progress
  Abandon,  // anything else: the message in progress is dropped, and this fragment too
};
MessageStep NextMessageStep(int progressId, int lastNumber, const OskFrameHeader& header);

// What a reply fragment does to the awaited reply (id 0 = none awaited).
enum class ReplyStep {
  Error,    // no reply is awaited
  Append,   // the next fragment of the awaited reply
  Drop,     // a repeated fragment, or a late piece of an older reply
  Abandon,  // a fragment beyond the next, or a newer id: an error, and the awaited reply is dropped
};
ReplyStep NextReplyStep(int awaitedId, int received, const OskFrameHeader& header);

// Fragment 1 empties the buffer and writes the route; every fragment appends [int32 n][payload].
// FALSE when the message would pass OSK_MAX_MESSAGE_SIZE encoded bytes (or memory runs out).
BOOL AppendFragment(COskByteBuffer& buffer, const BYTE* frame, const OskFrameHeader& header, const OskRoute& route);

// One side's receiver over a byte stream: frames are cut, checked and joined into messages
// (type 1) and the awaited reply (type 2) by the rules above. Each complete message is handed
// to the sink as reassembled bytes for DecodeReceivedMessage ([OskRoute][pieces]); the bytes are
// valid during the call. Feed answers FALSE on a protocol error (the rest of that batch is not
// read; after a length error the stream is lost and every later byte is discarded).
class FrameReader {
public:
  using Sink = std::function<void(int type, const BYTE* bytes, UINT length)>;

  explicit FrameReader(int maxChunk = OSK_MAX_CHUNK, int socket = 0, int connectionId = 0);
  BOOL Feed(const BYTE* data, UINT length, const Sink& sink);
  // The message id whose reply frames are accepted; 0 = none.
  void AwaitReply(int messageId);
  int awaited_reply() const { return m_nAwaitedId; }
  bool is_broken() const { return m_bBroken; }
  UINT buffered() const { return m_receive.GetSize(); }

private:
  BOOL handle(const BYTE* frame, UINT frameBytes, const Sink& sink);

  int m_nMaxChunk;
  OskRoute m_route;
  COskByteBuffer m_receive;
  COskByteBuffer m_message;
  int m_nMessageId = 0;
  int m_nLastFragment = 0;
  COskByteBuffer m_reply;
  int m_nAwaitedId = 0;
  int m_nReplyFragments = 0;
  bool m_bBroken = false;
};

}  // namespace net
