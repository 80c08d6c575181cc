// The in-memory records of one server message and where it came from, and the steps that turn
// the reassembled pieces of a message into them.
//
// Ownership: records posted with WM_GAME_SERVER_NOTIFY are made with new; their data block is
// malloc'ed. The last receiver calls FreeMessageData, then deletes the message record, then the
// route. A data block that CopyMessage made belongs to the caller and goes the same way.
#pragma once

#include <cstdint>

#include "net/COskByteBuffer.h"
#include "net/COskCompressor.h"
#include "win/base.h"

// lParam a new OskMessage, wParam a new OskRoute. WM_USER + 1001.
#define WM_GAME_SERVER_NOTIFY (0x0400 + 1001)

// Codes the library itself puts into word 1; the server never sends them.
#define GN_CONNECTION_CLOSED 1
#define GN_CONNECTION_ERROR 2

// Six header words (word 1 is the request, notification or result code), the data length and
// the data (null when the length is 0).
struct OskMessage {
  int32_t nHeader[6];
  int32_t nDataLength;
  BYTE* pData;
};

// Where a message came from or goes: the socket, the message id (frame word 6), the
// reply-expected flag (frame word 10), the connection id and two words nobody reads.
struct OskRoute {
  int32_t nSocket;
  int32_t nMessageId;
  int32_t nReplyExpected;
  int32_t nConnectionId;
  int32_t nReserved[2];
};
static_assert(sizeof(OskRoute) == 24);

// The plain message's header words and data length in front of its data.
#define OSK_PLAIN_HEADER_SIZE 28

// Frees the data block and sets the pointer to null; the record stays. A null record is fine.
void FreeMessageData(OskMessage* message);
// Copies the header words and the length; the target gets a new block with the data (null for
// length 0 or when the block cannot be had, and then the answer is 0). Answers the length.
int CopyMessage(OskMessage* target, const OskMessage* source);

// Writes the source as pieces [int32 length][bytes] of at most maxChunk bytes (1 to 4000);
// answers the number of pieces, 0 for an empty source or a bad chunk size.
int ChunkCompose(const COskByteBuffer& source, COskByteBuffer& destination, int maxChunk);
// Joins pieces [int32 length][bytes] into the destination; answers the number of pieces, 0 on
// a piece above maxChunk, a negative length or one that claims more than remains (logged).
int ChunkDecompose(const BYTE* source, UINT length, COskByteBuffer& destination, int maxChunk);
int ChunkDecompose(const COskByteBuffer& source, COskByteBuffer& destination, int maxChunk);

// The receiver's last step over reassembled bytes: an OskRoute (24 bytes) followed by the
// pieces. Joins and decodes them and gives a new route and a new message (with new), or
// answers FALSE and gives nothing. maxPlain and acceptCompressed bound the decoding as
// COskCodec::SetDecodeLimits does.
BOOL DecodeReceivedMessage(const BYTE* bytes, UINT length, OskRoute** route, OskMessage** message, const BYTE* key,
                           int keyBits, int cipherFlags, int compressionFlags, int maxChunk,
                           UINT maxPlain = OSK_MAX_MESSAGE_SIZE, BOOL acceptCompressed = TRUE);

namespace net {

// The plain message: six header words, the data length and the data.
BOOL BuildPlainMessage(const OskMessage& message, COskByteBuffer& plain);
// Reads a plain message into the record (header, length, a new data block); FALSE for a short
// header, a negative length or one beyond the bytes that remain.
BOOL ParsePlainMessage(const BYTE* bytes, UINT length, OskMessage& message);

}  // namespace net
