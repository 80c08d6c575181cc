// MD5 message digest, used to sign the recharge activity link. The context may start from the
// standard initial state or from four seed words of the caller.
#pragma once

#include "win/base.h"

struct Md5Context {
  DWORD count[2];  // number of bits hashed, low word first
  DWORD state[4];
  BYTE buffer[64];
  BYTE digest[16];  // filled by Md5Final
};

// seed: four state words, or NULL for the standard initial values.
void Md5Init(Md5Context* context, const DWORD* seed);
void Md5Update(Md5Context* context, const BYTE* bytes, DWORD length);
// Pads, hashes the last block and writes the four state words little-endian into digest.
void Md5Final(Md5Context* context);
