// One compression stage: zlib (deflate with a sync flush per 32 KiB input block, never finished,
// so the stream has no final block and no Adler-32 trailer) and its inverse. Memory stays bounded
// per call: fixed windows, and an inflate output limit of at most OSK_MAX_MESSAGE_SIZE. Each
// thread keeps one stream of each kind and resets it per call.
#pragma once

#include "win/base.h"

// The largest plain message the transport accepts from a peer, reassembled or inflated.
#define OSK_MAX_MESSAGE_SIZE (4 * 1024 * 1024)

class COskCompressor {
public:
  virtual ~COskCompressor() = default;

  // FALSE unless flags has OSK_COMPRESS_ZLIB; then OSK_CODEC_ENCODE compresses and
  // OSK_CODEC_DECODE decompresses. On success *output is a new heap block (free()) of
  // *outputLength bytes, at least one. Decompression fails on a corrupt stream and stops, and
  // fails, as soon as the output passes maxOutput (never above OSK_MAX_MESSAGE_SIZE).
  static BOOL Process(const BYTE* input, int inputLength, BYTE** output, int* outputLength, int flags,
                      UINT maxOutput = OSK_MAX_MESSAGE_SIZE);
};
