// Base64 with the standard alphabet, '=' padding for a partial last group and no line breaks.
// The proxy tunnel encodes its credentials with it; the decoders build their table on first use.
#pragma once

#include "afx/CString.h"
#include "afx/afxcoll.h"
#include "win/base.h"

class COskBase64 {
public:
  COskBase64();
  virtual void BuildDecodeTable();
  virtual ~COskBase64();
  // Decode: white space (TAB, LF, CR, space) is skipped and a '=' ends the input. A character
  // outside the alphabet or an input that stops inside a group empties the output and answers
  // FALSE; otherwise the output holds the bytes and the answer is TRUE.
  virtual BOOL DecodeText(const CString& text, CByteArray& output);
  virtual BOOL DecodeBytes(const CByteArray& input, CByteArray& output);
  virtual BOOL EncodeToString(const CByteArray& input, CString& output);
  virtual BOOL EncodeToBytes(const CByteArray& input, CByteArray& output);

private:
  BOOL decode(const BYTE* input, INT_PTR length, CByteArray& output);

  // 255 outside the alphabet, 254 for skipped white space, else the digit's value; entry 0 is
  // 0 until the table is built.
  BYTE m_decodeTable[256];
};
