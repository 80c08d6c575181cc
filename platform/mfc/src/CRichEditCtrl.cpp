/*
 * Wraps the rich edit window by sending it messages with filled structures. Create depends on
 * AfxInitRichEdit, which registers the class and confirms that it is there. Positions count
 * characters while text buffers count bytes, so the text getters reserve two bytes for each
 * character plus a terminator.
 */
#include "afx/CRichEditCtrl.h"

#include <algorithm>

#include "afx/afxwin.h"
#include "plat/commctrl.h"

IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)

BOOL AFXAPI AfxInitRichEdit()
{
  plat::register_common_controls();
  WNDCLASSA info{};
  return ::GetClassInfoA(NULL, RICHEDIT_CLASS, &info);
}

BOOL CRichEditCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
  if (!AfxInitRichEdit())
    return FALSE;
  return CWnd::Create(RICHEDIT_CLASS, NULL, dwStyle, rect, pParentWnd, nID);
}

void CRichEditCtrl::SetSel(long nStartChar, long nEndChar)
{
  CHARRANGE range{(LONG)nStartChar, (LONG)nEndChar};
  SetSel(range);
}

void CRichEditCtrl::GetSel(long& nStartChar, long& nEndChar) const
{
  CHARRANGE range{0, 0};
  GetSel(range);
  nStartChar = range.cpMin;
  nEndChar = range.cpMax;
}

CString CRichEditCtrl::GetSelText() const
{
  // Two bytes a character is the most a GBK selection takes.
  CHARRANGE range{0, 0};
  GetSel(range);
  // Three selected characters give 7 bytes. The clamp to 0 leaves one byte for the terminator if
  // the range is empty or reversed.
  int bytes = 2 * (int)std::max(0L, (long)(range.cpMax - range.cpMin)) + 1;
  CString text;
  LPTSTR buffer = text.GetBuffer(bytes);
  buffer[0] = '\0';
  long length = (long)Send(EM_GETSELTEXT, 0, (LPARAM)buffer);
  text.ReleaseBuffer(length < 0 ? 0 : (int)length);
  return text;
}

// A negative nLast means the end of the text. If that length query fails with a negative value,
// the next test returns an empty string. The range from 2 to 5 gets a buffer of 7 bytes.
int CRichEditCtrl::GetTextRange(int nFirst, int nLast, CString& refString) const
{
  if (nLast < 0)
    nLast = (int)GetTextLengthEx(GTL_NUMCHARS);
  if (nLast < nFirst || nFirst < 0) {
    refString.Empty();
    return 0;
  }
  TEXTRANGE range{};
  range.chrg.cpMin = nFirst;
  range.chrg.cpMax = nLast;
  range.lpstrText = refString.GetBuffer(2 * (nLast - nFirst) + 1);
  range.lpstrText[0] = '\0';
  int length = (int)Send(EM_GETTEXTRANGE, 0, (LPARAM)&range);
  refString.ReleaseBuffer(length < 0 ? 0 : length);
  return length < 0 ? 0 : length;
}

long CRichEditCtrl::GetTextLengthEx(DWORD dwFlags, UINT uCodePage) const
{
  GETTEXTLENGTHEX query{dwFlags, uCodePage};
  return (long)Send(EM_GETTEXTLENGTHEX, (WPARAM)&query, 0);
}

BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT& cf)
{
  // The control tells the structure's version by cbSize, so it must be set before the message. The
  // caller's dwMask selects which attributes change.
  cf.cbSize = sizeof(CHARFORMAT);
  return (BOOL)Send(EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&cf);
}

DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT& cf) const
{
  cf.cbSize = sizeof(CHARFORMAT);
  return (DWORD)Send(EM_GETCHARFORMAT, SCF_SELECTION, (LPARAM)&cf);
}

BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT& cf)
{
  cf.cbSize = sizeof(CHARFORMAT);
  return (BOOL)Send(EM_SETCHARFORMAT, SCF_DEFAULT, (LPARAM)&cf);
}

DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT& cf) const
{
  cf.cbSize = sizeof(CHARFORMAT);
  return (DWORD)Send(EM_GETCHARFORMAT, SCF_DEFAULT, (LPARAM)&cf);
}

BOOL CRichEditCtrl::SetWordCharFormat(CHARFORMAT& cf)
{
  cf.cbSize = sizeof(CHARFORMAT);
  // SCF_WORD works only together with SCF_SELECTION, and formats the whole word at the selection.
  return (BOOL)Send(EM_SETCHARFORMAT, SCF_SELECTION | SCF_WORD, (LPARAM)&cf);
}

// The returned interface carries a reference that the caller must release. It is nullptr if the
// control did not supply one.
IRichEditOle* CRichEditCtrl::GetIRichEditOle() const
{
  IRichEditOle* ole = nullptr;
  Send(EM_GETOLEINTERFACE, 0, (LPARAM)&ole);
  return ole;
}
