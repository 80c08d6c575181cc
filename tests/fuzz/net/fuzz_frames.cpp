// Fuzz target: bytes from a server through the frame reader (length, CRC and header checks,
// message and reply reassembly) and every reassembled message through DecodeReceivedMessage;
// the same bytes also go straight to the decoder and to the codec. The first byte picks the
// maximum chunk, the awaited reply id and the stage flags, so one corpus covers them all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/COskCodec.h"
#include "net/OskMessage.h"
#include "net/OskWire.h"

namespace {

const BYTE kKey[16] = {'v', 'r', 'a', 'k', '-', 'f', 'u', 'z', 'z', '-', 'k', 'e', 'y', '-', '1', '6'};

void decode(const BYTE* bytes, UINT length, int cipher, int compression, int maxChunk)
{
  OskRoute* route = nullptr;
  OskMessage* message = nullptr;
  if (DecodeReceivedMessage(bytes, length, &route, &message, kKey, 128, cipher, compression, maxChunk)) {
    volatile int sink = message->nHeader[1] + route->nMessageId;
    if (message->nDataLength > 0)
      sink = sink + message->pData[message->nDataLength - 1];
    FreeMessageData(message);
    delete message;
    delete route;
  }
}

}  // namespace

// The decoder logs every refused piece; a run of millions of inputs writes no log file.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  setenv("VRAK_HOME", "/proc/vrak-fuzz-no-log", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1 || size > (1u << 20))
    return 0;
  BYTE mode = data[0];
  int maxChunk = (mode & 1) ? OSK_MAX_CHUNK : 64;
  int awaited = (mode >> 1) & 7;
  int cipher = (mode & 0x10) ? OSK_CIPHER_AES : 0;
  int compression = (mode & 0x20) ? OSK_COMPRESS_ZLIB : 0;
  const BYTE* bytes = data + 1;
  UINT length = UINT(size - 1);

  // The stream in two batches, split where the second mode bits say.
  net::FrameReader reader(maxChunk, 3, 1);
  reader.AwaitReply(awaited);
  auto sink = [&](int, const BYTE* message, UINT n) { decode(message, n, cipher, compression, maxChunk); };
  UINT half = (mode & 0x40) ? length / 2 : length;
  reader.Feed(bytes, half, sink);
  reader.Feed(bytes + half, length - half, sink);

  decode(bytes, length, cipher, compression, maxChunk);

  COskByteBuffer buffer;
  buffer.Clear();
  if (length)
    buffer.Append(bytes, length);
  COskCodec codec(kKey, 128, cipher, compression);
  codec.Run(buffer, OSK_CODEC_DECODE);
  return 0;
}
