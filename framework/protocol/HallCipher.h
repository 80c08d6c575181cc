// The hall cipher: AES-128 in ECB mode under the hall key, over blocks whose length is a multiple
// of 16. The output has exactly the input's length; the library cipher's filler block goes to a
// scratch buffer, never past the caller's block. Shared by the client and the stand-in hall.
#pragma once

#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/protocol/HallBlocks.h"
#include "net/COskCipher.h"
#include "net/OskUtil.h"

// The hall key: VRAK_HALL_KEY_ENV (32 hexadecimal digits) when it is set and well formed,
// otherwise kDefaultHallKey. FALSE (and the default) for a malformed setting.
inline BOOL LoadHallKey(BYTE key[VRAK_HALL_KEY_BYTES])
{
  std::memcpy(key, kDefaultHallKey, VRAK_HALL_KEY_BYTES);
  const char* text = std::getenv(VRAK_HALL_KEY_ENV);
  if (!text)
    return TRUE;
  return HexToBytes(text, key, VRAK_HALL_KEY_BYTES);
}

namespace hall_cipher_detail {
inline BOOL run(int length, const BYTE* input, BYTE* output, int direction)
{
  if (length <= 0 || length % 16 || !input || !output)
    return FALSE;
  BYTE key[VRAK_HALL_KEY_BYTES];
  LoadHallKey(key);
  std::vector<BYTE> scratch(size_t(COskCipher::OutputLength(length)));
  int produced = int(scratch.size());
  int ok = COskCipher::Process(key, 128, input, length, scratch.data(), &produced, OSK_CIPHER_AES | direction);
  std::memset(key, 0, sizeof(key));
  if (!ok || produced < length)
    return FALSE;
  std::memcpy(output, scratch.data(), size_t(length));
  return TRUE;
}
}  // namespace hall_cipher_detail

// Enciphers length bytes of plain into out (length bytes). FALSE for a length that is not a
// positive multiple of 16.
inline BOOL EncodeHallData(int length, const BYTE* plain, BYTE* out)
{
  return hall_cipher_detail::run(length, plain, out, OSK_CODEC_ENCODE);
}
// Deciphers length bytes of enciphered into out (length bytes); the same limits.
inline BOOL DecodeHallData(int length, BYTE* out, const BYTE* enciphered)
{
  return hall_cipher_detail::run(length, enciphered, out, OSK_CODEC_DECODE);
}
