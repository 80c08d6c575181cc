// CComboBox: a thin object over a "ComboBox" control; owner-drawn combo boxes draw in DrawItem.
#pragma once

#include "afx/CWnd.h"
#include "win/controls.h"

// Item indexes count from 0, and the control reports failure as CB_ERR (-1), which the inline
// methods pass on unchanged.
class CComboBox : public CWnd {
  DECLARE_DYNAMIC(CComboBox)

public:
  CComboBox() = default;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  int GetCount() const { return (int)::SendMessageA(m_hWnd, CB_GETCOUNT, 0, 0); }
  int GetCurSel() const { return (int)::SendMessageA(m_hWnd, CB_GETCURSEL, 0, 0); }
  // Passing -1 clears the selection, and the answer is then -1 too, so it does not signal failure
  // in that case. The parent gets no CBN_SELCHANGE for a change made this way.
  int SetCurSel(int nSelect) { return (int)::SendMessageA(m_hWnd, CB_SETCURSEL, nSelect, 0); }
  // The start is in the low word and the end in the high word: a selection from 2 to 5 comes back
  // as 0x00050002.
  DWORD GetEditSel() const { return (DWORD)::SendMessageA(m_hWnd, CB_GETEDITSEL, 0, 0); }
  BOOL SetEditSel(int nStartChar, int nEndChar)
  {
    // Both positions are cut to 16 bits. 0 and -1 pack to 0xFFFF0000, which selects all the text.
    return (BOOL)::SendMessageA(m_hWnd, CB_SETEDITSEL, 0, MAKELONG(nStartChar, nEndChar));
  }
  BOOL LimitText(int nMaxChars) { return (BOOL)::SendMessageA(m_hWnd, CB_LIMITTEXT, nMaxChars, 0); }
  // An item whose stored value is -1 cannot be told from a failed call.
  DWORD_PTR GetItemData(int nIndex) const { return (DWORD_PTR)::SendMessageA(m_hWnd, CB_GETITEMDATA, nIndex, 0); }
  int SetItemData(int nIndex, DWORD_PTR dwItemData)
  {
    return (int)::SendMessageA(m_hWnd, CB_SETITEMDATA, nIndex, (LPARAM)dwItemData);
  }
  // For a bad index this is CB_ERR cast to a pointer, with all bits set, not null.
  void* GetItemDataPtr(int nIndex) const { return (void*)GetItemData(nIndex); }
  int SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, (DWORD_PTR)pData); }
  // No buffer size is passed, so lpszText must hold GetLBTextLen(nIndex) + 1 characters.
  int GetLBText(int nIndex, LPTSTR lpszText) const
  {
    return (int)::SendMessageA(m_hWnd, CB_GETLBTEXT, nIndex, (LPARAM)lpszText);
  }
  void GetLBText(int nIndex, CString& rString) const;
  int GetLBTextLen(int nIndex) const { return (int)::SendMessageA(m_hWnd, CB_GETLBTEXTLEN, nIndex, 0); }
  // Index -1 addresses the selection field instead of the list items.
  int SetItemHeight(int nIndex, UINT cyItemHeight)
  {
    return (int)::SendMessageA(m_hWnd, CB_SETITEMHEIGHT, nIndex, MAKELONG(cyItemHeight, 0));
  }
  int GetItemHeight(int nIndex) const { return (int)::SendMessageA(m_hWnd, CB_GETITEMHEIGHT, nIndex, 0); }
  int GetDroppedWidth() const { return (int)::SendMessageA(m_hWnd, CB_GETDROPPEDWIDTH, 0, 0); }
  int SetDroppedWidth(UINT nWidth) { return (int)::SendMessageA(m_hWnd, CB_SETDROPPEDWIDTH, nWidth, 0); }
  BOOL GetDroppedState() const { return (BOOL)::SendMessageA(m_hWnd, CB_GETDROPPEDSTATE, 0, 0); }
  void ShowDropDown(BOOL bShowIt = TRUE) { ::SendMessageA(m_hWnd, CB_SHOWDROPDOWN, bShowIt, 0); }
  // In a sorted combo box the new item lands at its sorted place, so use the answered index rather
  // than the old count.
  int AddString(LPCTSTR lpszString) { return (int)::SendMessageA(m_hWnd, CB_ADDSTRING, 0, (LPARAM)lpszString); }
  int DeleteString(UINT nIndex) { return (int)::SendMessageA(m_hWnd, CB_DELETESTRING, nIndex, 0); }
  // Ignores sorting; index -1 appends at the end.
  int InsertString(int nIndex, LPCTSTR lpszString)
  {
    return (int)::SendMessageA(m_hWnd, CB_INSERTSTRING, nIndex, (LPARAM)lpszString);
  }
  void ResetContent() { ::SendMessageA(m_hWnd, CB_RESETCONTENT, 0, 0); }
  // Matches a prefix without regard to case. The search starts after nStartAfter and wraps around,
  // so -1 searches from the top.
  int FindString(int nStartAfter, LPCTSTR lpszString) const
  {
    return (int)::SendMessageA(m_hWnd, CB_FINDSTRING, nStartAfter, (LPARAM)lpszString);
  }
  int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const
  {
    return (int)::SendMessageA(m_hWnd, CB_FINDSTRINGEXACT, nIndexStart, (LPARAM)lpszFind);
  }
  int SelectString(int nStartAfter, LPCTSTR lpszString)
  {
    return (int)::SendMessageA(m_hWnd, CB_SELECTSTRING, nStartAfter, (LPARAM)lpszString);
  }

  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
  virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
