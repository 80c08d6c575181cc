/*
 * Converts between bytes and Base64 text. Both encoders size their output exactly and then share
 * one routine that writes into it. Both decoders pass their bytes to decode, which looks up each
 * character in a table held by the object and collects four digits of six bits before it emits
 * three bytes.
 */
#include "net/COskBase64.h"

#include <cstring>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr BYTE kInvalid = 255;
constexpr BYTE kSkip = 254;

// Encodes length bytes into out, which holds 4 * ceil(length / 3) characters.
void encode(const BYTE* in, INT_PTR length, char* out)
{
  INT_PTR i = 0;
  for (; i + 3 <= length; i += 3) {
    DWORD v = (DWORD(in[i]) << 16) | (DWORD(in[i + 1]) << 8) | in[i + 2];
    *out++ = kAlphabet[(v >> 18) & 63];
    *out++ = kAlphabet[(v >> 12) & 63];
    *out++ = kAlphabet[(v >> 6) & 63];
    *out++ = kAlphabet[v & 63];
  }
  // A single byte left over fills two digits, the second ending in four zero bits: "M" (0x4D)
  // becomes "TQ==". Two bytes fill three digits: "Ma" becomes "TWE=".
  if (length - i == 1) {
    DWORD v = DWORD(in[i]) << 16;
    *out++ = kAlphabet[(v >> 18) & 63];
    *out++ = kAlphabet[(v >> 12) & 63];
    *out++ = '=';
    *out++ = '=';
  } else if (length - i == 2) {
    DWORD v = (DWORD(in[i]) << 16) | (DWORD(in[i + 1]) << 8);
    *out++ = kAlphabet[(v >> 18) & 63];
    *out++ = kAlphabet[(v >> 12) & 63];
    *out++ = kAlphabet[(v >> 6) & 63];
    *out++ = '=';
  }
}

// Rounds up to whole groups: 0 bytes need 0 characters, 1 to 3 need 4, and 4 need 8.
INT_PTR encoded_length(INT_PTR length) { return (length + 2) / 3 * 4; }

}  // namespace

COskBase64::COskBase64() { m_decodeTable[0] = 0; }

COskBase64::~COskBase64() = default;

void COskBase64::BuildDecodeTable()
{
  // This also sets entry 0 to 255, which tells decode that the table has been built.
  memset(m_decodeTable, kInvalid, sizeof m_decodeTable);
  for (int i = 0; i < 64; ++i)
    m_decodeTable[static_cast<unsigned char>(kAlphabet[i])] = BYTE(i);
  m_decodeTable['\t'] = m_decodeTable['\n'] = m_decodeTable['\r'] = m_decodeTable[' '] = kSkip;
}

BOOL COskBase64::EncodeToString(const CByteArray& input, CString& output)
{
  INT_PTR n = encoded_length(input.GetSize());
  char* out = output.GetBufferSetLength(int(n));
  encode(input.GetData(), input.GetSize(), out);
  output.ReleaseBuffer(int(n));
  return TRUE;
}

BOOL COskBase64::EncodeToBytes(const CByteArray& input, CByteArray& output)
{
  INT_PTR n = encoded_length(input.GetSize());
  // input and output must be different arrays, since output is resized before input is read.
  output.SetSize(n);
  if (n)
    encode(input.GetData(), input.GetSize(), reinterpret_cast<char*>(output.GetData()));
  return TRUE;
}

BOOL COskBase64::DecodeText(const CString& text, CByteArray& output)
{
  // Characters are read as unsigned bytes, so those from 0x80 up index the table's upper half
  // instead of becoming negative.
  return decode(reinterpret_cast<const BYTE*>(static_cast<LPCTSTR>(text)), text.GetLength(), output);
}

BOOL COskBase64::DecodeBytes(const CByteArray& input, CByteArray& output)
{
  return decode(input.GetData(), input.GetSize(), output);
}

// Groups of four digits give three bytes; a '=' after two or three digits ends the input with
// one or two bytes more. Input that ends at a group's boundary is complete without padding.
BOOL COskBase64::decode(const BYTE* input, INT_PTR length, CByteArray& output)
{
  if (m_decodeTable[0] == 0)
    BuildDecodeTable();
  // The second argument is the growth step, chosen to cover the whole result: 8 characters ask for
  // 9 bytes and decode to at most 6.
  output.SetSize(0, length / 4 * 3 + 3);
  DWORD group = 0;
  int digits = 0;
  for (INT_PTR i = 0; i < length; ++i) {
    BYTE c = input[i];
    if (c == '=') {
      // One digit holds only six bits, less than a byte; leaving the loop here leads to the
      // failure below.
      if (digits == 1)
        break;
      // Two digits hold 12 bits, of which the low 4 are filler: "TQ" gives 0x4D0, and the shift
      // leaves 0x4D. Three digits hold 18 bits with 2 of filler.
      if (digits == 2) {
        output.Add(BYTE(group >> 4));
      } else if (digits == 3) {
        output.Add(BYTE(group >> 10));
        output.Add(BYTE(group >> 2));
      }
      return TRUE;
    }
    BYTE v = m_decodeTable[c];
    if (v == kSkip)
      continue;
    if (v == kInvalid) {
      output.RemoveAll();
      return FALSE;
    }
    group = (group << 6) | v;
    if (++digits == 4) {
      output.Add(BYTE(group >> 16));
      output.Add(BYTE(group >> 8));
      output.Add(BYTE(group));
      group = 0;
      digits = 0;
    }
  }
  if (digits != 0) {
    output.RemoveAll();
    return FALSE;
  }
  return TRUE;
}
