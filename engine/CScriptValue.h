// The one value type of the script language: a text with a type tag that says how arithmetic
// and comparisons read it. Numbers are kept as their decimal text and converted on each use;
// the compiler's tokens, statements, names and error texts are all values of this type, and a
// value of type 0 is how its functions report that they found nothing or failed.
#pragma once

#include <string>

#include "win/base.h"

enum : BYTE {
  SCRIPT_NONE = 0,
  SCRIPT_TEXT = 5,
  SCRIPT_INT = 10,
  SCRIPT_INT2 = 20,
  SCRIPT_DECIMAL = 30,
  SCRIPT_INT4 = 40,
};

class CScriptValue {
public:
  CScriptValue() = default;
  CScriptValue(const CScriptValue&) = default;
  CScriptValue(int nValue, BYTE nFlag = 0);
  CScriptValue(double dValue, BYTE nFlag = 0);
  // Texts are type 5, flag 0.
  CScriptValue(LPCSTR psz);
  CScriptValue(const std::string& s);

  void SetType(BYTE nType, BYTE nFlag)
  {
    m_nType = nType;
    m_nFlag = nFlag;
  }
  void ClearType() { m_nType = SCRIPT_NONE; }
  BYTE GetType() const { return m_nType; }
  BYTE GetFlag() const { return m_nFlag; }
  BOOL IsNone() const { return m_nType == SCRIPT_NONE; }

  std::string GetText() const { return m_strText; }
  const std::string& Text() const { return m_strText; }
  LPCSTR c_str() const { return m_strText.c_str(); }
  int GetLength() const { return (int)m_strText.size(); }

  // The integer reading of the text as the C runtime's atoi reads it (blanks, sign, digits),
  // except that digits beyond the range wrap modulo 2^32 instead of being undefined.
  int AsInt() const;
  double AsDouble() const;

  // Index of the first nCh at or after nStart that lies outside double quotes (each quote
  // switches "inside" on and off, double-byte characters are stepped over whole); the length
  // of the text when there is none.
  int FindOutsideQuotes(char nCh, int nStart = 0) const;

  CScriptValue& operator=(const CScriptValue& other) = default;
  CScriptValue& operator=(const std::string& s);  // type 5, flag 0
  CScriptValue& operator=(LPCSTR psz);            // type 5, flag kept
  CScriptValue& operator+=(const CScriptValue& other);
  CScriptValue& operator+=(LPCSTR psz);

  // The left operand's type decides how both are read: integer, decimal or text.
  static CScriptValue Add(const CScriptValue& a, const CScriptValue& b);
  static BOOL Equal(const CScriptValue& a, const CScriptValue& b);
  static BOOL Less(const CScriptValue& a, const CScriptValue& b);

  BOOL EqualsText(LPCSTR psz) const;
  BOOL DiffersFromText(LPCSTR psz) const { return !EqualsText(psz); }

private:
  static BOOL IsIntegerType(BYTE nType) { return nType == SCRIPT_INT || nType == SCRIPT_INT2 || nType == SCRIPT_INT4; }

  std::string m_strText;
  BYTE m_nType = SCRIPT_NONE;
  BYTE m_nFlag = 0;
};

inline CScriptValue operator+(const CScriptValue& a, const CScriptValue& b) { return CScriptValue::Add(a, b); }
