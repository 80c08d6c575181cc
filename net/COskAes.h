// The AES block cipher (FIPS-197) for 128-, 192- and 256-bit keys. One object is built on the
// stack for each cipher call; it holds the expanded keys only. The S-boxes and the four combined
// round tables of each direction are process-wide, computed once from the field arithmetic on
// the first SetKey (thread-safe) and read-only afterwards. Blocks and keys are byte strings,
// loaded as little-endian words.
#pragma once

#include "win/base.h"

class COskAes {
public:
  COskAes();

  // FALSE (and the object unusable) for a key length other than 128, 192 or 256 bits.
  virtual BOOL SetKey(const BYTE* key, int keyBits);
  virtual void EncryptBlock(const BYTE* input, BYTE* output);
  virtual void DecryptBlock(const BYTE* input, BYTE* output);

private:
  int m_nKeyWords = 0;  // (key bits + 31) / 32
  int m_nRounds = 0;    // key words + 6
  DWORD m_dwEncKey[60];
  DWORD m_dwDecKey[60];  // round keys of the equivalent inverse cipher, in use order
};
