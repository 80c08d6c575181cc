/*
 * Copies and frees message data, cuts byte runs into length-prefixed pieces and joins them again,
 * and converts messages to and from their plain byte form. For a received message,
 * DecodeReceivedMessage ties these together: it reads the route, joins the pieces, runs the codec
 * over the result and parses the plain bytes into a new record. The functions keep no state
 * between calls. Data blocks come from malloc and records from new, so each must be released in
 * its own way.
 */
#include "net/OskMessage.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "net/COskCodec.h"
#include "net/OskLog.h"
#include "plat/reader.h"

// The null left behind makes a second call harmless, since free accepts null.
void FreeMessageData(OskMessage* message)
{
  if (!message)
    return;
  free(message->pData);
  message->pData = nullptr;
}

// The target's old pData is overwritten without being freed, so the target must not own a block on
// entry.
int CopyMessage(OskMessage* target, const OskMessage* source)
{
  if (!target || !source)
    return 0;
  memcpy(target->nHeader, source->nHeader, sizeof target->nHeader);
  target->nDataLength = source->nDataLength;
  target->pData = nullptr;
  if (source->nDataLength <= 0)
    return source->nDataLength;
  // A length without data, like a failed allocation below, turns the copy into an empty message,
  // so that its length never promises bytes that are not there.
  if (!source->pData) {
    target->nDataLength = 0;
    return 0;
  }
  target->pData = static_cast<BYTE*>(malloc(size_t(source->nDataLength)));
  if (!target->pData) {
    target->nDataLength = 0;
    return 0;
  }
  memcpy(target->pData, source->pData, size_t(source->nDataLength));
  return source->nDataLength;
}

int ChunkCompose(const COskByteBuffer& source, COskByteBuffer& destination, int maxChunk)
{
  if (maxChunk < 1 || maxChunk > 4000)
    return 0;
  UINT size = source.GetSize();
  int pieces = 0;
  for (UINT at = 0; at < size;) {
    // Comparing against size - at avoids an overflow. For 9000 bytes and a maximum of 4000 the
    // pieces are 4000, 4000 and 1000, which makes 9012 bytes with the lengths. They are appended
    // to whatever the destination already holds.
    int32_t n = int32_t(size - at < UINT(maxChunk) ? size - at : UINT(maxChunk));
    if (destination.Append(&n, 4) != 4 || destination.Append(source.GetData(at), UINT(n)) != UINT(n))
      return 0;
    at += UINT(n);
    ++pieces;
  }
  return pieces;
}

int ChunkDecompose(const BYTE* source, UINT length, COskByteBuffer& destination, int maxChunk)
{
  int pieces = 0;
  plat::Reader r(source, size_t(length));
  while (r.remaining() > 0) {
    // Fewer than 4 bytes cannot hold a length; the -1 sends them to the decompose error below.
    const int32_t n = r.remaining() >= 4 ? r.i32() : -1;
    if (n > maxChunk) {
      OskLogWrite("packet length error! len = %ld", long(n));
      return 0;
    }
    if (n < 0 || UINT(n) > r.remaining()) {
      OskLogWrite("packet decompose error! len = %ld", long(n));
      return 0;
    }
    // A piece of length 0 is accepted and counted but adds no bytes.
    const BYTE* piece = r.take(size_t(n));
    if (n > 0 && destination.Append(piece, UINT(n)) != UINT(n))
      return 0;
    ++pieces;
  }
  return pieces;
}

int ChunkDecompose(const COskByteBuffer& source, COskByteBuffer& destination, int maxChunk)
{
  return ChunkDecompose(source.GetData(), source.GetSize(), destination, maxChunk);
}

namespace net {

BOOL BuildPlainMessage(const OskMessage& message, COskByteBuffer& plain)
{
  if (message.nDataLength < 0 || (message.nDataLength > 0 && !message.pData))
    return FALSE;
  BYTE head[OSK_PLAIN_HEADER_SIZE];
  // Six words fill bytes 0 to 23 and the length bytes 24 to 27, so a message with 5 data bytes
  // takes 33.
  memcpy(head, message.nHeader, 24);
  memcpy(head + 24, &message.nDataLength, 4);
  plain.Clear();
  if (!plain.Grow(OSK_PLAIN_HEADER_SIZE + UINT(message.nDataLength)) ||
      plain.Append(head, OSK_PLAIN_HEADER_SIZE) != OSK_PLAIN_HEADER_SIZE)
    return FALSE;
  return message.nDataLength == 0 ||
         plain.Append(message.pData, UINT(message.nDataLength)) == UINT(message.nDataLength);
}

BOOL ParsePlainMessage(const BYTE* bytes, UINT length, OskMessage& message)
{
  // Clearing first means a failed parse leaves an empty record with a null pData. A block the
  // record held before is not freed.
  memset(&message, 0, sizeof message);
  plat::Reader r(bytes, size_t(length));
  BYTE header[24];
  r.bytes(header, sizeof header);
  const int32_t n = r.i32();
  // Bytes beyond the stated length are ignored.
  const BYTE* body = r && n >= 0 ? r.take(size_t(n)) : nullptr;
  if (!body)
    return FALSE;
  BYTE* data = nullptr;
  if (n > 0) {
    data = static_cast<BYTE*>(malloc(size_t(n)));
    if (!data)
      return FALSE;
    memcpy(data, body, size_t(n));
  }
  memcpy(message.nHeader, header, sizeof header);
  message.nDataLength = n;
  message.pData = data;
  return TRUE;
}

}  // namespace net

BOOL DecodeReceivedMessage(const BYTE* bytes, UINT length, OskRoute** route, OskMessage** message, const BYTE* key,
                           int keyBits, int cipherFlags, int compressionFlags, int maxChunk, UINT maxPlain,
                           BOOL acceptCompressed)
{
  // Both results are cleared before any check, so the caller finds null after a failure.
  if (route)
    *route = nullptr;
  if (message)
    *message = nullptr;
  if (!bytes || !route || !message || length < sizeof(OskRoute))
    return FALSE;

  // 1. The route of the first fragment.
  plat::Reader r(bytes, size_t(length));
  auto* newRoute = new (std::nothrow) OskRoute;
  if (!newRoute)
    return FALSE;
  r.record(*newRoute);

  // 2. Join the pieces; 3. decode.
  COskByteBuffer joined;
  joined.Clear();
  COskCodec codec(key, keyBits, cipherFlags, compressionFlags);
  codec.SetDecodeLimits(maxPlain, acceptCompressed);
  // Needs no initial values: ParsePlainMessage clears the record and attaches a block only when it
  // succeeds, so on the failure path a plain delete is enough.
  auto* newMessage = new (std::nothrow) OskMessage;
  if (newMessage && ChunkDecompose(r.data() + r.position(), UINT(r.remaining()), joined, maxChunk) > 0 &&
      codec.Run(joined, OSK_CODEC_DECODE) && net::ParsePlainMessage(joined.GetData(), joined.GetSize(), *newMessage)) {
    *route = newRoute;
    *message = newMessage;
    return TRUE;
  }
  // 5. Nothing is handed out on a failure.
  delete newMessage;
  delete newRoute;
  return FALSE;
}
