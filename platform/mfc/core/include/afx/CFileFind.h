// Walks the files that match a pattern ("C:\dir\*.ini"), through the kernel's find functions.
// As in the class library, FindFile starts the search and each FindNextFile steps onto the next
// match; FindNextFile answers FALSE when the match it stepped onto is the last one.
#pragma once

#include "afx/CObject.h"
#include "afx/CString.h"
#include "afx/CTime.h"
#include "win/kernel.h"

class CFileFind : public CObject {
  DECLARE_DYNAMIC(CFileFind)
public:
  CFileFind();
  ~CFileFind() override;

  // NULL searches "*.*" in the current folder.
  virtual BOOL FindFile(LPCTSTR pstrName = NULL, DWORD dwUnused = 0);
  virtual BOOL FindNextFile();
  void Close();

  ULONGLONG GetLength() const;
  virtual CString GetFileName() const;
  virtual CString GetFilePath() const;
  virtual CString GetFileTitle() const;
  virtual CString GetRoot() const { return m_strRoot; }
  BOOL GetLastWriteTime(CTime& refTime) const;

  BOOL MatchesMask(DWORD dwMask) const;
  BOOL IsDots() const;
  BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
  BOOL IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
  BOOL IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
  BOOL IsArchived() const { return MatchesMask(FILE_ATTRIBUTE_ARCHIVE); }
  BOOL IsNormal() const { return MatchesMask(FILE_ATTRIBUTE_NORMAL); }

private:
  HANDLE m_hContext = NULL;
  BOOL m_bGotLast = FALSE;
  BOOL m_bHaveFound = FALSE;    // the search's next match waits in m_next
  BOOL m_bHaveCurrent = FALSE;  // m_current holds the match FindNextFile stepped onto
  WIN32_FIND_DATA m_current;
  WIN32_FIND_DATA m_next;
  CString m_strRoot;
};
