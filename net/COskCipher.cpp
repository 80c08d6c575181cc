/*
 * Runs AES over a buffer block by block, with a separate tail step that always fills the last 16
 * bytes of the output.
 */
#include "net/COskCipher.h"

#include <cstring>

#include "net/COskAes.h"

int COskCipher::Process(const BYTE* key, int keyBits, const BYTE* input, int inputLength, BYTE* output,
                        int* outputLength, int flags)
{
  // The upper limit keeps OutputLength within an int: 0x7FFFFFEF gives 0x7FFFFFF0, and one more
  // would overflow.
  if (!(flags & OSK_CIPHER_AES) || inputLength < 0 || inputLength > 0x7FFFFFEF)
    return 0;
  bool encrypt = (flags & OSK_CODEC_ENCODE) != 0;
  bool decrypt = !encrypt && (flags & OSK_CODEC_DECODE) != 0;
  if (!encrypt && !decrypt)
    return 0;
  int total = OutputLength(inputLength);
  if (outputLength)
    *outputLength = total;
  // A call for the length alone ends here, before the key or the input is looked at.
  if (!output)
    return 1;
  if (inputLength > 0 && !input)
    return 0;

  COskAes aes;
  if (!aes.SetKey(key, keyBits))
    return 0;
  int whole = inputLength / 16;
  int i = 0;
  if (encrypt) {
    for (; i < whole; ++i)
      aes.EncryptBlock(input + 16 * i, output + 16 * i);
    // With 20 input bytes, this block holds the last 4 and 12 zeros, and the output is 32 bytes.
    BYTE last[16] = {};
    if (inputLength > 16 * whole)
      memcpy(last, input + 16 * whole, size_t(inputLength - 16 * whole));
    aes.EncryptBlock(last, output + 16 * whole);
  } else {
    for (; i < whole; ++i)
      aes.DecryptBlock(input + 16 * i, output + 16 * i);
    memset(output + 16 * whole, 0, 16);
  }
  return 1;
}
