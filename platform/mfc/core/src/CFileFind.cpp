/*
 * Lists the files that match a pattern, reading one entry ahead of the caller. FindFile fetches
 * the first match into m_next; each FindNextFile moves it to m_current and fetches another. The
 * getters read m_current, so they give empty results until FindNextFile has been called once.
 * Close resets the search and runs before each new one.
 */
#include "afx/CFileFind.h"

#include <cstring>

#include "plat/mbcs.h"

IMPLEMENT_DYNAMIC(CFileFind, CObject)

CFileFind::CFileFind()
{
  memset(&m_current, 0, sizeof m_current);
  memset(&m_next, 0, sizeof m_next);
}

CFileFind::~CFileFind() { Close(); }

void CFileFind::Close()
{
  if (m_hContext && m_hContext != INVALID_HANDLE_VALUE)
    FindClose(m_hContext);
  m_hContext = NULL;
  m_bGotLast = m_bHaveFound = m_bHaveCurrent = FALSE;
  m_strRoot.Empty();
}

BOOL CFileFind::FindFile(LPCTSTR pstrName, DWORD)
{
  Close();
  CString pattern = pstrName ? pstrName : "*.*";
  HANDLE h = FindFirstFile(pattern, &m_next);
  if (h == INVALID_HANDLE_VALUE)
    return FALSE;
  m_hContext = h;
  m_bHaveFound = TRUE;
  // The root is the pattern's folder, up to and with its last separator.
  int start = 0;
  LPCTSTR p = pattern;
  for (int i = 0; p[i];) {
    if (p[i] == '\\' || p[i] == '/')
      start = i + 1;
    i += plat::gbk_char_length(p + i);
  }
  // For "data\*.txt" the root is "data\"; a pattern without a separator gives an empty root, so
  // GetFilePath then returns the bare name.
  m_strRoot = pattern.Left(start);
  return TRUE;
}

BOOL CFileFind::FindNextFile()
{
  if (!m_hContext || !m_bHaveFound)
    return FALSE;
  m_current = m_next;
  m_bHaveCurrent = TRUE;
  // FALSE means that no entry follows, yet m_current has just received the last match and must
  // still be used. With three matches the calls return TRUE, TRUE, FALSE. The leading :: picks the
  // Win32 function over this method.
  if (!::FindNextFile(m_hContext, &m_next)) {
    m_bHaveFound = FALSE;
    m_bGotLast = TRUE;
    return FALSE;
  }
  return TRUE;
}

ULONGLONG CFileFind::GetLength() const
{
  // The size comes in two 32-bit halves: high 1 and low 0 make 4294967296.
  return m_bHaveCurrent ? (ULONGLONG(m_current.nFileSizeHigh) << 32) | m_current.nFileSizeLow : 0;
}

CString CFileFind::GetFileName() const { return m_bHaveCurrent ? CString(m_current.cFileName) : CString(); }

CString CFileFind::GetFilePath() const { return m_bHaveCurrent ? m_strRoot + m_current.cFileName : CString(); }

CString CFileFind::GetFileTitle() const
{
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  return dot > 0 ? name.Left(dot) : name;
}

BOOL CFileFind::GetLastWriteTime(CTime& refTime) const
{
  if (!m_bHaveCurrent)
    return FALSE;
  refTime = CTime(m_current.ftLastWriteTime);
  return TRUE;
}

// One shared attribute bit is enough; the whole mask need not match.
BOOL CFileFind::MatchesMask(DWORD dwMask) const { return m_bHaveCurrent && (m_current.dwFileAttributes & dwMask) != 0; }

BOOL CFileFind::IsDots() const
{
  if (!m_bHaveCurrent || !IsDirectory())
    return FALSE;
  return strcmp(m_current.cFileName, ".") == 0 || strcmp(m_current.cFileName, "..") == 0;
}
