// The class library's text file: a CFile that also reads line by line. Lines end at '\n'; a
// '\r' before it is dropped by ReadString(CString&). The internet session's files derive from it.
#pragma once

#include "afx/CFile.h"

class CStdioFile : public CFile {
  DECLARE_DYNAMIC(CStdioFile)
public:
  CStdioFile() = default;
  CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags) : CFile(lpszFileName, nOpenFlags) {}

  // The next line without its line end; FALSE when nothing is left.
  virtual BOOL ReadString(CString& rString);
  // At most nMax - 1 bytes of the next line, its '\n' kept, zero-terminated; NULL when nothing
  // is left.
  virtual LPTSTR ReadString(LPTSTR lpsz, UINT nMax);
  virtual void WriteString(LPCTSTR lpsz);
};
