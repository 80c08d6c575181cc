/*
 * Packs a message for sending and unpacks a received one, replacing the contents of a single
 * buffer at each stage. When encoding, the compression stage runs first, so its header and data
 * are what the cipher stage encrypts; the cipher header is outermost and stays readable. Decoding
 * takes the stages off in the opposite order. Each decoding stage checks the lengths it finds
 * before using them, and follows the flags stored in the header rather than this side's own
 * settings. CipherFile applies the cipher stage alone to the blocks of a file.
 */
#include "net/COskCodec.h"

#include <cstdlib>

#include "win/kernel.h"

namespace {

// Puts {flags, inputLength, 0, 0} and the data length in front of the buffer's bytes.
BOOL prepend_stage(COskByteBuffer& buffer, int flags, int inputLength, int dataLength)
{
  BYTE head[OSK_STAGE_OVERHEAD];
  OskStageHeader header = {flags, inputLength, 0, 0};
  memcpy(head, &header, sizeof header);
  memcpy(head + 16, &dataLength, 4);
  return buffer.Prepend(head, OSK_STAGE_OVERHEAD) == OSK_STAGE_OVERHEAD;
}

// Replaces the buffer's bytes with a stage header, the data length and the data.
BOOL replace_with_stage(COskByteBuffer& buffer, int flags, int inputLength, const BYTE* data, int dataLength)
{
  buffer.Clear();
  if (dataLength > 0 && buffer.Append(data, UINT(dataLength)) != UINT(dataLength))
    return FALSE;
  return prepend_stage(buffer, flags, inputLength, dataLength);
}

// Takes the header and the data length off the front; FALSE when the buffer is shorter.
BOOL take_stage(COskByteBuffer& buffer, OskStageHeader& header, int& dataLength)
{
  if (buffer.GetSize() < OSK_STAGE_OVERHEAD)
    return FALSE;
  // Both values are copied out before Consume, which moves the following bytes over them.
  memcpy(&header, buffer.GetData(), sizeof header);
  memcpy(&dataLength, buffer.GetData(16), 4);
  buffer.Consume(OSK_STAGE_OVERHEAD);
  return TRUE;
}

BOOL replace_with(COskByteBuffer& buffer, const BYTE* data, int length)
{
  buffer.Clear();
  // A length of 0 is a success that leaves the buffer empty.
  return length <= 0 || buffer.Append(data, UINT(length)) == UINT(length);
}

// The stored flags with the direction bits replaced by the decode bit.
int decode_flags(int stored) { return (stored & ~(OSK_CODEC_ENCODE | OSK_CODEC_DECODE)) | OSK_CODEC_DECODE; }

}  // namespace

COskCodec::COskCodec(const BYTE* key, int keyBits, int cipherFlags, int compressionFlags)
    : m_pKey(key), m_nKeyBits(keyBits), m_nCipherFlags(cipherFlags), m_nCompressionFlags(compressionFlags)
{
}

BOOL COskCodec::SetParams(const BYTE* key, int keyBits, int cipherFlags, int compressionFlags)
{
  m_pKey = key;
  m_nKeyBits = keyBits;
  m_nCipherFlags = cipherFlags;
  m_nCompressionFlags = compressionFlags;
  return TRUE;
}

void COskCodec::SetDecodeLimits(UINT maxPlain, BOOL acceptCompressed)
{
  // The limit can be lowered but not raised above OSK_MAX_MESSAGE_SIZE.
  m_nMaxPlain = maxPlain < UINT(OSK_MAX_MESSAGE_SIZE) ? maxPlain : UINT(OSK_MAX_MESSAGE_SIZE);
  m_bAcceptCompressed = acceptCompressed;
}

BOOL COskCodec::Run(COskByteBuffer& buffer, int mode)
{
  // The mode must equal one of the two values, so both bits together are refused here, although
  // the stages themselves test single bits. As an example, a 10-byte message stored without
  // compression leaves the first stage as 30 bytes; AES turns these into 32, and the second header
  // makes 52.
  if (mode == OSK_CODEC_ENCODE)
    return CompressStage(buffer, OSK_CODEC_ENCODE) && CipherStage(buffer, OSK_CODEC_ENCODE);
  if (mode == OSK_CODEC_DECODE)
    return CipherStage(buffer, OSK_CODEC_DECODE) && CompressStage(buffer, OSK_CODEC_DECODE);
  return FALSE;
}

BOOL COskCodec::CompressStage(COskByteBuffer& buffer, int direction)
{
  if (direction & OSK_CODEC_ENCODE) {
    int n = int(buffer.GetSize());
    if (m_nCompressionFlags) {
      BYTE* output = nullptr;
      int length = 0;
      // On success the compressor hands over a malloc'ed block, which is freed here once its bytes
      // are in the buffer.
      if (m_compressor.Process(buffer.GetData(), n, &output, &length, m_nCompressionFlags | OSK_CODEC_ENCODE)) {
        BOOL ok = replace_with_stage(buffer, m_nCompressionFlags, n, output, length);
        free(output);
        return ok;
      }
    }
    // Off, or the compression gave nothing: the input is stored.
    return prepend_stage(buffer, 0, n, n);
  }
  if (direction & OSK_CODEC_DECODE) {
    OskStageHeader header;
    int dataLength;
    // The header is already gone when a later check fails, so a refused buffer cannot be decoded a
    // second time.
    if (!take_stage(buffer, header, dataLength))
      return FALSE;
    // Stored or not, the data length is the bytes that follow.
    if (dataLength < 0 || UINT(dataLength) != buffer.GetSize())
      return FALSE;
    // A stored stage needs no further work, but the limit on plain size still applies to it.
    if (header.nFlags == 0)
      return buffer.GetSize() <= m_nMaxPlain;
    // Tested before inflating, so a refused stage costs no decompression.
    if (!m_bAcceptCompressed)
      return FALSE;
    BYTE* output = nullptr;
    int length = 0;
    // The size limit goes into the call so that inflating can stop at it, instead of being checked
    // on a finished result.
    if (!m_compressor.Process(buffer.GetData(), dataLength, &output, &length, decode_flags(header.nFlags), m_nMaxPlain))
      return FALSE;
    BOOL ok = replace_with(buffer, output, length);
    free(output);
    return ok;
  }
  return FALSE;
}

BOOL COskCodec::CipherStage(COskByteBuffer& buffer, int direction)
{
  if (direction & OSK_CODEC_ENCODE) {
    int n = int(buffer.GetSize());
    if (!m_nCipherFlags)
      return prepend_stage(buffer, 0, n, n);
    int flags = m_nCipherFlags | OSK_CODEC_ENCODE;
    int length = 0;
    // With a null output this call only gives the length to allocate.
    if (!m_cipher.Process(m_pKey, m_nKeyBits, nullptr, n, nullptr, &length, flags))
      return FALSE;
    auto* output = static_cast<BYTE*>(malloc(size_t(length)));
    if (!output)
      return FALSE;
    // The result goes to a separate block because it is longer than the input, and the buffer is
    // replaced only if the cipher succeeded. The header records n, the length before padding,
    // which the receiver needs to cut the padding off.
    BOOL ok = m_cipher.Process(m_pKey, m_nKeyBits, buffer.GetData(), n, output, &length, flags) &&
              replace_with_stage(buffer, m_nCipherFlags, n, output, length);
    free(output);
    return ok;
  }
  if (direction & OSK_CODEC_DECODE) {
    OskStageHeader header;
    int dataLength;
    if (!take_stage(buffer, header, dataLength))
      return FALSE;
    if (dataLength < 0 || UINT(dataLength) != buffer.GetSize())
      return FALSE;
    // The data are already plain, and the buffer now starts with the compression stage's header.
    if (header.nFlags == 0)
      return TRUE;
    // The stored input must lie inside the decrypted whole blocks.
    if (header.nInputLength < 0 || header.nInputLength > dataLength / 16 * 16)
      return FALSE;
    int flags = decode_flags(header.nFlags);
    int length = 0;
    if (!m_cipher.Process(m_pKey, m_nKeyBits, nullptr, dataLength, nullptr, &length, flags))
      return FALSE;
    auto* output = static_cast<BYTE*>(malloc(size_t(length)));
    if (!output)
      return FALSE;
    // Only nInputLength bytes are kept. In the 52-byte example, dataLength is 32 and the output
    // 48, of which the first 30 go back into the buffer; the padding and the zeroed tail are
    // dropped.
    BOOL ok = m_cipher.Process(m_pKey, m_nKeyBits, buffer.GetData(), dataLength, output, &length, flags) &&
              replace_with(buffer, output, header.nInputLength);
    free(output);
    return ok;
  }
  return FALSE;
}

BOOL COskCodec::CipherFile(const char* sourcePath, const char* targetPath, int blockSize, int direction)
{
  if (blockSize <= 0)
    return FALSE;
  // The source is opened first, so a missing source does not create or empty the target.
  HANDLE source = CreateFileA(sourcePath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  if (source == INVALID_HANDLE_VALUE)
    return FALSE;
  HANDLE target = CreateFileA(targetPath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (target == INVALID_HANDLE_VALUE) {
    CloseHandle(source);
    return FALSE;
  }
  auto* block = static_cast<BYTE*>(malloc(size_t(blockSize)));
  // Without a block the loop is skipped, and the clean-up below still closes both files.
  BOOL ok = block != nullptr;
  DWORD got = 0;
  while (ok && ReadFile(source, block, DWORD(blockSize), &got, NULL) && got > 0) {
    // A new buffer for each block makes every block a cipher stage of its own, with nothing
    // carried over.
    COskByteBuffer buffer;
    buffer.Clear();
    if (buffer.Append(block, got) != got || !CipherStage(buffer, direction))
      break;
    DWORD count = got < buffer.GetSize() ? got : buffer.GetSize();
    DWORD written = 0;
    // A short write counts as a failure and, through ok, ends the loop.
    if (!WriteFile(target, buffer.GetData(), count, &written, NULL) || written != count)
      ok = FALSE;
  }
  free(block);
  CloseHandle(target);
  CloseHandle(source);
  return ok;
}
