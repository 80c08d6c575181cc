// The message codec: a compression stage (zlib) then a cipher stage (AES-128 ECB) over one byte
// buffer, in place. Each stage puts a 16-byte stage header and a 32-bit data length in front of
// its data; a stage that is off stores its input unchanged, so a receiver always finds both
// headers. One codec is built on the stack per message and used by one thread; the key is the
// caller's and must outlive the codec.
#pragma once

#include <cstring>

#include "net/COskByteBuffer.h"
#include "net/COskCipher.h"
#include "net/COskCompressor.h"

// The header of one stage on the wire; the data length and the data follow it.
struct OskStageHeader {
  int32_t nFlags;        // the stage flag word that was used, 0 = stored
  int32_t nInputLength;  // bytes before the stage
  int32_t nReserved1;
  int32_t nReserved2;
};
static_assert(sizeof(OskStageHeader) == 16);

// Header and data length: what one stage adds in front of its data.
#define OSK_STAGE_OVERHEAD 20

class COskCodec {
public:
  COskCodec(const BYTE* key, int keyBits, int cipherFlags, int compressionFlags);
  virtual ~COskCodec() = default;

  // OSK_CODEC_ENCODE: compression then cipher; OSK_CODEC_DECODE: cipher then compression.
  // FALSE for another mode or a failed stage (the buffer is then as that stage left it).
  virtual BOOL Run(COskByteBuffer& buffer, int mode);
  virtual BOOL SetParams(const BYTE* key, int keyBits, int cipherFlags, int compressionFlags);
  // What decoding takes from a peer: plain messages of at most maxPlain bytes (inflating stops
  // past it), and compressed stages only when acceptCompressed (a peer whose connection does not
  // compress has no reason to send one). By default: OSK_MAX_MESSAGE_SIZE, and compressed
  // stages whatever this side's compression flags are.
  void SetDecodeLimits(UINT maxPlain, BOOL acceptCompressed);
  virtual BOOL CompressStage(COskByteBuffer& buffer, int direction);
  virtual BOOL CipherStage(COskByteBuffer& buffer, int direction);
  // Passes a file block by block through the cipher stage and writes as many bytes of each
  // result as the block had. FALSE when a file cannot be opened.
  virtual BOOL CipherFile(const char* sourcePath, const char* targetPath, int blockSize, int direction);

private:
  const BYTE* m_pKey;
  int m_nKeyBits;
  int m_nCipherFlags;
  int m_nCompressionFlags;
  UINT m_nMaxPlain = OSK_MAX_MESSAGE_SIZE;
  BOOL m_bAcceptCompressed = TRUE;
  COskCompressor m_compressor;
  COskCipher m_cipher;
};
