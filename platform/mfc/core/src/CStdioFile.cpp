/*
 * Adds line reading and writing on top of CFile, fetching one byte at a time through Read.
 */
#include "afx/CStdioFile.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CStdioFile, CFile)

BOOL CStdioFile::ReadString(CString& rString)
{
  rString.Empty();
  CString line;
  char ch;
  BOOL any = FALSE;
  while (Read(&ch, 1) == 1) {
    any = TRUE;
    if (ch == '\n')
      break;
    line += ch;
  }
  if (!line.IsEmpty() && line[line.GetLength() - 1] == '\r')
    line = line.Left(line.GetLength() - 1);
  rString = line;
  // A blank line gives TRUE with empty text; FALSE means that no byte was left.
  return any;
}

LPTSTR CStdioFile::ReadString(LPTSTR lpsz, UINT nMax)
{
  if (!lpsz || nMax == 0)
    return NULL;
  UINT n = 0;
  char ch;
  // One place is kept for the NUL: with nMax 4, "abcd" yields "abc" and 'd' waits for the next
  // call. Unlike the other overload, this one keeps the '\n'.
  while (n + 1 < nMax && Read(&ch, 1) == 1) {
    lpsz[n++] = ch;
    if (ch == '\n')
      break;
  }
  lpsz[n] = '\0';
  return n ? lpsz : NULL;
}

void CStdioFile::WriteString(LPCTSTR lpsz)
{
  if (lpsz)
    Write(lpsz, UINT(std::strlen(lpsz)));
}
