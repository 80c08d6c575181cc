// One cipher stage: AES in ECB mode over a buffer, under a caller's key. Used by the message
// codec, the hall's data blocks and the browser views' host list. Nothing is kept between calls.
#pragma once

#include "win/base.h"

#define OSK_CODEC_ENCODE 1
#define OSK_CODEC_DECODE 2
#define OSK_CIPHER_AES 0x100
#define OSK_COMPRESS_ZLIB 0x400

class COskCipher {
public:
  virtual ~COskCipher() = default;

  // The output length is always (inputLength rounded down to 16) + 16; with a null output only
  // that length is given. Encryption pads a partial last block with zeros; an input that ends
  // on a block boundary is followed by a filler block (the encryption of a zero block) that
  // receivers ignore. Decryption works on whole blocks and zeroes what is left of the output.
  // Answers 1, or 0 without OSK_CIPHER_AES, without a direction bit, for a negative length or
  // a key that AES cannot take.
  static int Process(const BYTE* key, int keyBits, const BYTE* input, int inputLength, BYTE* output, int* outputLength,
                     int flags);

  // The output length Process gives for an input length.
  static int OutputLength(int inputLength) { return inputLength / 16 * 16 + 16; }
};
