// The class library's string: a multibyte (GBK) text with a length, owned by the object. Every
// operation that scans the text steps over double-byte characters (lead bytes 0x81..0xFE), so a
// trail byte is never taken for '\', '|' or any other single character, and the operations
// that cut by count (Left, Mid, Right) never split a character. Copies are deep; a CString is
// the size of one pointer, so it can sit in records like a char pointer.
#pragma once

#include <cstdarg>

#include "win/base.h"

class CString {
public:
  CString();
  CString(const CString& other);
  CString(CString&& other) noexcept;
  CString(LPCSTR psz);
  CString(LPCSTR pch, int nLength);
  CString(const unsigned char* psz);
  CString(char ch, int nRepeat = 1);
  ~CString();

  CString& operator=(const CString& other);
  CString& operator=(CString&& other) noexcept;
  CString& operator=(LPCSTR psz);
  CString& operator=(const unsigned char* psz);
  CString& operator=(char ch);

  CString& operator+=(const CString& other);
  CString& operator+=(LPCSTR psz);
  CString& operator+=(char ch);

  operator LPCTSTR() const { return m_pchData; }
  LPCTSTR GetString() const { return m_pchData; }

  int GetLength() const;
  BOOL IsEmpty() const { return GetLength() == 0; }
  void Empty();
  char GetAt(int nIndex) const;
  char operator[](int nIndex) const { return GetAt(nIndex); }
  void SetAt(int nIndex, char ch);

  int Compare(LPCTSTR psz) const;
  int CompareNoCase(LPCTSTR psz) const;  // ASCII letters fold; other bytes compare as they are
  int Collate(LPCTSTR psz) const { return Compare(psz); }

  CString Mid(int nFirst) const;
  CString Mid(int nFirst, int nCount) const;
  CString Left(int nCount) const;
  CString Right(int nCount) const;
  CString SpanIncluding(LPCTSTR pszCharSet) const;
  CString SpanExcluding(LPCTSTR pszCharSet) const;

  void MakeUpper();
  void MakeLower();
  void MakeReverse();

  void TrimLeft();
  void TrimLeft(char chTarget);
  void TrimLeft(LPCTSTR pszTargets);
  void TrimRight();
  void TrimRight(char chTarget);
  void TrimRight(LPCTSTR pszTargets);
  void Trim()
  {
    TrimRight();
    TrimLeft();
  }

  int Replace(char chOld, char chNew);
  int Replace(LPCTSTR pszOld, LPCTSTR pszNew);
  int Remove(char ch);
  int Insert(int nIndex, char ch);
  int Insert(int nIndex, LPCTSTR psz);
  int Delete(int nIndex, int nCount = 1);

  int Find(char ch) const { return Find(ch, 0); }
  int Find(char ch, int nStart) const;
  int Find(LPCTSTR pszSub) const { return Find(pszSub, 0); }
  int Find(LPCTSTR pszSub, int nStart) const;
  int ReverseFind(char ch) const;
  int FindOneOf(LPCTSTR pszCharSet) const;

  void Format(LPCTSTR pszFormat, ...) __attribute__((format(printf, 2, 3)));
  void FormatV(LPCTSTR pszFormat, va_list args);
  void AppendFormat(LPCTSTR pszFormat, ...) __attribute__((format(printf, 2, 3)));

  // Resource strings: answers FALSE and leaves the text empty until a loader is installed
  // (plat/afx_resources.h).
  BOOL LoadString(UINT nID);

  LPTSTR GetBuffer(int nMinBufLength);
  void ReleaseBuffer(int nNewLength = -1);
  LPTSTR GetBufferSetLength(int nNewLength);
  void FreeExtra();
  LPTSTR LockBuffer() { return GetBuffer(0); }
  void UnlockBuffer() {}

private:
  struct Header {
    int nDataLength;
    int nAllocLength;
    char* data() { return reinterpret_cast<char*>(this + 1); }
  };
  Header* header() const { return reinterpret_cast<Header*>(m_pchData) - 1; }
  bool is_shared_empty() const;
  void assign(const char* pch, int nLength);
  void append(const char* pch, int nLength);
  // Makes room for nLength bytes plus the terminator, keeping the text.
  void reserve(int nLength);
  void set_length(int nLength);

  LPTSTR m_pchData;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, LPCTSTR b);
CString operator+(LPCTSTR a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, LPCTSTR b);
bool operator==(LPCTSTR a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, LPCTSTR b);
bool operator!=(LPCTSTR a, const CString& b);
bool operator<(const CString& a, const CString& b);
bool operator<(const CString& a, LPCTSTR b);
bool operator<(LPCTSTR a, const CString& b);
bool operator>(const CString& a, const CString& b);
bool operator>(const CString& a, LPCTSTR b);
bool operator>(LPCTSTR a, const CString& b);
bool operator<=(const CString& a, const CString& b);
bool operator<=(const CString& a, LPCTSTR b);
bool operator<=(LPCTSTR a, const CString& b);
bool operator>=(const CString& a, const CString& b);
bool operator>=(const CString& a, LPCTSTR b);
bool operator>=(LPCTSTR a, const CString& b);

static_assert(sizeof(CString) == sizeof(char*));
