/*
 * Keeps a script value as text plus a type tag. The constructors turn numbers into decimal text,
 * AsInt and AsDouble parse that text again on each call, and Add, Equal and Less choose integer,
 * decimal or text reading from the left operand's tag alone, so swapping operands of different
 * types can change the result.
 */
#include "engine/CScriptValue.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

CScriptValue::CScriptValue(int nValue, BYTE nFlag)
    : m_strText(std::to_string(nValue)), m_nType(SCRIPT_INT), m_nFlag(nFlag)
{
}

CScriptValue::CScriptValue(double dValue, BYTE nFlag) : m_nType(SCRIPT_DECIMAL), m_nFlag(nFlag)
{
  // The first call only measures, the second writes into the resized string. The format keeps six
  // decimals, so 0.1234567 is stored as 0.123457.
  int n = std::snprintf(nullptr, 0, "%f", dValue);
  m_strText.resize(n > 0 ? (size_t)n : 0);
  if (n > 0)
    std::snprintf(m_strText.data(), (size_t)n + 1, "%f", dValue);
}

CScriptValue::CScriptValue(LPCSTR psz) : m_strText(psz ? psz : ""), m_nType(SCRIPT_TEXT) {}

CScriptValue::CScriptValue(const std::string& s) : m_strText(s), m_nType(SCRIPT_TEXT) {}

int CScriptValue::AsInt() const
{
  const unsigned char* p = (const unsigned char*)m_strText.c_str();
  while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
    ++p;
  bool bNegative = false;
  if (*p == '+' || *p == '-')
    bNegative = *p++ == '-';
  // Unsigned arithmetic keeps overflow defined: 4294967297 reads as 1, and -5 is built as 5 and
  // then 0 - 5.
  uint32_t n = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
    n = n * 10u + (uint32_t)(*p - '0');
  if (bNegative)
    n = 0u - n;
  return (int)n;
}

double CScriptValue::AsDouble() const { return std::atof(m_strText.c_str()); }

int CScriptValue::FindOutsideQuotes(char nCh, int nStart) const
{
  const int nLength = (int)m_strText.size();
  bool bInside = false;
  // The scan assumes that nStart lies outside quotes. Searching "a;b";c for a semicolon from 0
  // skips the one at 2 and returns 5.
  for (int i = nStart < 0 ? 0 : nStart; i < nLength; ++i) {
    const unsigned char c = (unsigned char)m_strText[i];
    if (c == '"') {
      bInside = !bInside;
      if (nCh == '"')
        return i;
      continue;
    }
    // The second byte of a double-byte character can equal an ASCII character, so it must not be
    // compared with nCh.
    if (c >= 0x81 && c <= 0xFE && i + 1 < nLength) {
      ++i;
      continue;
    }
    if (!bInside && c == (unsigned char)nCh)
      return i;
  }
  return nLength;
}

CScriptValue& CScriptValue::operator=(const std::string& s)
{
  m_strText = s;
  m_nType = SCRIPT_TEXT;
  m_nFlag = 0;
  return *this;
}

CScriptValue& CScriptValue::operator=(LPCSTR psz)
{
  m_strText = psz ? psz : "";
  m_nType = SCRIPT_TEXT;
  return *this;
}

CScriptValue& CScriptValue::operator+=(const CScriptValue& other)
{
  m_strText += other.m_strText;
  // The appended value's tag wins, so appending an integer 2 to the text 1 leaves 12 tagged as an
  // integer.
  m_nType = other.m_nType;
  m_nFlag = other.m_nFlag;
  return *this;
}

CScriptValue& CScriptValue::operator+=(LPCSTR psz)
{
  if (psz)
    m_strText += psz;
  m_nType = SCRIPT_TEXT;
  return *this;
}

CScriptValue CScriptValue::Add(const CScriptValue& a, const CScriptValue& b)
{
  // Integer 2 plus text 3 gives integer 5, while text 2 plus integer 3 gives text 23.
  if (IsIntegerType(a.m_nType)) {
    // The sum wraps modulo 2^32 like the machine's addition.
    uint32_t nSum = (uint32_t)a.AsInt() + (uint32_t)b.AsInt();
    return CScriptValue((int)nSum);
  }
  if (a.m_nType == SCRIPT_DECIMAL)
    return CScriptValue(a.AsDouble() + b.AsDouble());
  return CScriptValue(a.m_strText + b.m_strText);
}

BOOL CScriptValue::Equal(const CScriptValue& a, const CScriptValue& b)
{
  if (IsIntegerType(a.m_nType))
    return a.AsInt() == b.AsInt();
  if (a.m_nType == SCRIPT_DECIMAL) {
    double x = a.AsDouble(), y = b.AsDouble();
    return !(x < y) && !(y < x);
  }
  return a.m_strText == b.m_strText;
}

BOOL CScriptValue::Less(const CScriptValue& a, const CScriptValue& b)
{
  if (IsIntegerType(a.m_nType))
    return a.AsInt() < b.AsInt();
  if (a.m_nType == SCRIPT_DECIMAL)
    return a.AsDouble() < b.AsDouble();
  // std::string compares its bytes as unsigned.
  return a.m_strText < b.m_strText;
}

BOOL CScriptValue::EqualsText(LPCSTR psz) const { return std::strcmp(m_strText.c_str(), psz ? psz : "") == 0; }
