/*
 * Wraps a Win32 file handle for byte-level reading, writing and positioning. Open turns the flag
 * bits into CreateFile arguments and stores the handle, the name and a flag that tells the
 * destructor to close it. The value hFileNull in m_hFile marks a closed object; the reading,
 * writing and positioning calls test for it first and then return 0 or do nothing. Failures come
 * back through return values, the thread's last error or an optional CFileException.
 */
#include "afx/CFile.h"

#include <cstring>

#include "plat/mbcs.h"
#include "win/kernel.h"

IMPLEMENT_DYNAMIC(CFileException, CObject)
IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {

// Offset just after the last '\' or '/' of a path, stepping over double-byte characters.
int name_start(const CString& path)
{
  int start = 0;
  LPCTSTR p = path;
  for (int i = 0; p[i];) {
    if (p[i] == '\\' || p[i] == '/')
      start = i + 1;
    // A GBK trail byte can have the value of '\', so stepping by single bytes could cut a name
    // inside a character. For "C:\dir\a.txt" the last separator is at 6 and the result is 7.
    i += plat::gbk_char_length(p + i);
  }
  return start;
}

int cause_of(DWORD error)
{
  switch (error) {
  case ERROR_FILE_NOT_FOUND:
    return CFileException::fileNotFound;
  case ERROR_PATH_NOT_FOUND:
    return CFileException::badPath;
  case ERROR_ACCESS_DENIED:
    return CFileException::accessDenied;
  case ERROR_SHARING_VIOLATION:
    return CFileException::sharingViolation;
  default:
    return CFileException::genericException;
  }
}

}  // namespace

CFile::CFile() : m_hFile(hFileNull) {}

CFile::CFile(HANDLE hFile) : m_hFile(hFile) {}

CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags) : m_hFile(hFileNull) { Open(lpszFileName, nOpenFlags); }

CFile::~CFile()
{
  if (m_hFile != hFileNull && m_bCloseOnDelete)
    Close();
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
  // An object holds one handle at a time, so the old file is closed even if the new open then
  // fails.
  if (m_hFile != hFileNull)
    Close();
  if (!lpszFileName || !*lpszFileName) {
    if (pError)
      pError->m_cause = CFileException::badPath;
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  DWORD access = 0;
  switch (nOpenFlags & 3) {
  case modeRead:
    access = GENERIC_READ;
    break;
  case modeWrite:
    access = GENERIC_WRITE;
    break;
  case modeReadWrite:
    access = GENERIC_READ | GENERIC_WRITE;
    break;
  default:
    access = GENERIC_READ;
    break;
  }
  DWORD share = 0;
  // The share value says what other openers may still do, so denying writes leaves
  // FILE_SHARE_READ. Flags that match no case give 0, which is exclusive use.
  switch (nOpenFlags & 0x70) {
  case shareDenyWrite:
    share = FILE_SHARE_READ;
    break;
  case shareDenyRead:
    share = FILE_SHARE_WRITE;
    break;
  case shareDenyNone:
    share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    break;
  default:
    share = 0;
    break;
  }
  DWORD disposition = OPEN_EXISTING;
  // modeNoTruncate counts only together with modeCreate: the pair opens or creates and keeps the
  // contents, while modeCreate alone empties an existing file.
  if (nOpenFlags & modeCreate)
    disposition = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;

  HANDLE h = CreateFile(lpszFileName, access, share, NULL, disposition, FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) {
    if (pError) {
      // The error code is read before the name is copied, because later calls may change the
      // thread's last error.
      pError->m_lOsError = LONG(GetLastError());
      pError->m_cause = cause_of(GetLastError());
      pError->m_strFileName = lpszFileName;
    }
    return FALSE;
  }
  m_hFile = h;
  m_bCloseOnDelete = TRUE;
  m_strFileName = lpszFileName;
  return TRUE;
}

UINT CFile::Read(void* lpBuf, UINT nCount)
{
  if (m_hFile == hFileNull || !lpBuf || nCount == 0)
    return 0;
  DWORD read = 0;
  // A result of 0 stands for a failed read as well as for the end of the file.
  if (!ReadFile(m_hFile, lpBuf, nCount, &read, NULL))
    return 0;
  return read;
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
  if (m_hFile == hFileNull || !lpBuf || nCount == 0)
    return;
  DWORD written = 0;
  // There is no return value, so a short write is reported only through the last error.
  if (WriteFile(m_hFile, lpBuf, nCount, &written, NULL) && written != nCount)
    SetLastError(ERROR_DISK_FULL);
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
  if (m_hFile == hFileNull)
    return 0;
  // The signed offset is split into two halves: -1 becomes high -1 and low 0xFFFFFFFF.
  LONG high = LONG(lOff >> 32);
  DWORD method = nFrom == end ? FILE_END : (nFrom == current ? FILE_CURRENT : FILE_BEGIN);
  DWORD low = SetFilePointer(m_hFile, LONG(lOff & 0xFFFFFFFF), &high, method);
  // 0xFFFFFFFF is also a valid low half of a large position, so only the last error tells a
  // failure apart. The pointer has then not moved, and the current position is returned.
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)
    return GetPosition();
  return (ULONGLONG(DWORD(high)) << 32) | low;
}

ULONGLONG CFile::GetPosition() const
{
  if (m_hFile == hFileNull)
    return 0;
  LONG high = 0;
  DWORD low = SetFilePointer(m_hFile, 0, &high, FILE_CURRENT);
  return (ULONGLONG(DWORD(high)) << 32) | low;
}

ULONGLONG CFile::GetLength() const
{
  if (m_hFile == hFileNull)
    return 0;
  DWORD high = 0;
  DWORD low = GetFileSize(m_hFile, &high);
  return (ULONGLONG(high) << 32) | low;
}

void CFile::SetLength(ULONGLONG dwNewLen)
{
  if (m_hFile == hFileNull)
    return;
  ULONGLONG position = GetPosition();
  Seek(LONGLONG(dwNewLen), begin);
  SetEndOfFile(m_hFile);
  // SetEndOfFile cuts at the file pointer, so the pointer had to move. It goes back only if its
  // old place is still inside the file: from 10 with a new length of 100 it returns to 10, with a
  // new length of 4 it stays at 4.
  if (position < dwNewLen)
    Seek(LONGLONG(position), begin);
}

void CFile::Flush()
{
  if (m_hFile != hFileNull)
    FlushFileBuffers(m_hFile);
}

void CFile::Close()
{
  if (m_hFile != hFileNull)
    CloseHandle(m_hFile);
  // Resetting the marker makes a second Close harmless and keeps the destructor from closing the
  // handle again.
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
}

void CFile::Abort() { Close(); }

CString CFile::GetFileName() const { return m_strFileName.Mid(name_start(m_strFileName)); }

CString CFile::GetFileTitle() const
{
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  // A dot at index 0 does not start an extension, so ".cfg" stays whole; "a.tar.gz" gives "a.tar".
  return dot > 0 ? name.Left(dot) : name;
}

BOOL CFile::Remove(LPCTSTR lpszFileName) { return lpszFileName && DeleteFile(lpszFileName); }

BOOL CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName)
{
  return lpszOldName && lpszNewName && MoveFile(lpszOldName, lpszNewName);
}
