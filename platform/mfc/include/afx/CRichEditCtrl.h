// CRichEditCtrl: the class library's object for a rich edit control ("RichEdit20A",
// win/richedit.h). Character positions count characters (a double-byte character and an
// inserted picture are one each); pictures go in through GetIRichEditOle's InsertObject
// (win/richole.h). AfxInitRichEdit makes the control's class and module available.
#pragma once

#include "afx/CWnd.h"
#include "win/richole.h"

// Registers the rich edit class and its module "RICHED20.DLL"; TRUE once they are there.
BOOL AFXAPI AfxInitRichEdit();

class CRichEditCtrl : public CWnd {
  DECLARE_DYNAMIC(CRichEditCtrl)

public:
  CRichEditCtrl() = default;

  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  // ---- Selection and text ----
  void SetSel(long nStartChar, long nEndChar);
  void SetSel(CHARRANGE& cr) { Send(EM_EXSETSEL, 0, (LPARAM)&cr); }
  void GetSel(long& nStartChar, long& nEndChar) const;
  void GetSel(CHARRANGE& cr) const { Send(EM_EXGETSEL, 0, (LPARAM)&cr); }
  void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE)
  {
    Send(EM_REPLACESEL, (WPARAM)bCanUndo, (LPARAM)(lpszNewText ? lpszNewText : ""));
  }
  CString GetSelText() const;
  // The text of [nFirst, nLast) into refString; answers its length in bytes.
  int GetTextRange(int nFirst, int nLast, CString& refString) const;
  long GetTextLength() const { return (long)Send(WM_GETTEXTLENGTH, 0, 0); }
  long GetTextLengthEx(DWORD dwFlags, UINT uCodePage = CP_ACP) const;
  void HideSelection(BOOL bHide, BOOL bPerm) { Send(EM_HIDESELECTION, (WPARAM)bHide, (LPARAM)bPerm); }
  WORD GetSelectionType() const { return (WORD)Send(EM_SELECTIONTYPE, 0, 0); }

  // ---- Formats ----
  BOOL SetSelectionCharFormat(CHARFORMAT& cf);
  DWORD GetSelectionCharFormat(CHARFORMAT& cf) const;
  BOOL SetDefaultCharFormat(CHARFORMAT& cf);
  DWORD GetDefaultCharFormat(CHARFORMAT& cf) const;
  BOOL SetWordCharFormat(CHARFORMAT& cf);
  COLORREF SetBackgroundColor(BOOL bSysColor, COLORREF cr)
  {
    return (COLORREF)Send(EM_SETBKGNDCOLOR, (WPARAM)bSysColor, (LPARAM)cr);
  }
  BOOL SetTargetDevice(HDC hDC, long lLineWidth)
  {
    return (BOOL)Send(EM_SETTARGETDEVICE, (WPARAM)hDC, (LPARAM)lLineWidth);
  }

  // ---- Behaviour ----
  DWORD SetEventMask(DWORD dwEventMask) { return (DWORD)Send(EM_SETEVENTMASK, 0, (LPARAM)dwEventMask); }
  DWORD GetEventMask() const { return (DWORD)Send(EM_GETEVENTMASK, 0, 0); }
  BOOL SetReadOnly(BOOL bReadOnly = TRUE) { return (BOOL)Send(EM_SETREADONLY, (WPARAM)bReadOnly, 0); }
  // 0 takes the control's default limit.
  void LimitText(long nChars = 0) { Send(EM_EXLIMITTEXT, 0, (LPARAM)nChars); }
  UINT SetOptions(WORD wOp, DWORD dwFlags) { return (UINT)Send(EM_SETOPTIONS, (WPARAM)wOp, (LPARAM)dwFlags); }
  UINT GetOptions() const { return (UINT)Send(EM_GETOPTIONS, 0, 0); }

  // ---- Lines and scrolling ----
  int GetLineCount() const { return (int)Send(EM_GETLINECOUNT, 0, 0); }
  int LineIndex(int nLine = -1) const { return (int)Send(EM_LINEINDEX, (WPARAM)nLine, 0); }
  int LineLength(int nLine = -1) const { return (int)Send(EM_LINELENGTH, (WPARAM)nLine, 0); }
  long LineFromChar(long nIndex) const { return (long)Send(EM_EXLINEFROMCHAR, 0, (LPARAM)nIndex); }
  int GetFirstVisibleLine() const { return (int)Send(EM_GETFIRSTVISIBLELINE, 0, 0); }
  void LineScroll(int nLines, int nChars = 0) { Send(EM_LINESCROLL, (WPARAM)nChars, (LPARAM)nLines); }

  // The control's OLE interface with one reference for the caller, who releases it.
  IRichEditOle* GetIRichEditOle() const;

private:
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) const
  {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
  }
};
