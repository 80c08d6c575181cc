// CListBox: a thin object over a "ListBox" control; owner-drawn list boxes draw in DrawItem.
#pragma once

#include "afx/CWnd.h"
#include "win/controls.h"

// The inline members turn typed calls into LB_ messages for m_hWnd, so the items, selection and
// scroll position live in the control and nothing is cached here. The window has to exist before
// they are used. The control's answer comes back merely cast, so callers test for LB_ERR (-1)
// themselves. Owner-drawn work runs the other way, through the virtual functions at the end.
class CListBox : public CWnd {
  DECLARE_DYNAMIC(CListBox)

public:
  CListBox() = default;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  int GetCount() const { return (int)::SendMessageA(m_hWnd, LB_GETCOUNT, 0, 0); }
  int GetCurSel() const { return (int)::SendMessageA(m_hWnd, LB_GETCURSEL, 0, 0); }
  int SetCurSel(int nSelect) { return (int)::SendMessageA(m_hWnd, LB_SETCURSEL, nSelect, 0); }
  int GetSel(int nIndex) const { return (int)::SendMessageA(m_hWnd, LB_GETSEL, nIndex, 0); }
  // This message takes the flag in wParam and the index in lParam, the reverse of SetItemData. It
  // works on multiple-selection lists only; index -1 applies bSelect to every item.
  int SetSel(int nIndex, BOOL bSelect = TRUE) { return (int)::SendMessageA(m_hWnd, LB_SETSEL, bSelect, nIndex); }
  int GetSelCount() const { return (int)::SendMessageA(m_hWnd, LB_GETSELCOUNT, 0, 0); }
  int GetTopIndex() const { return (int)::SendMessageA(m_hWnd, LB_GETTOPINDEX, 0, 0); }
  int SetTopIndex(int nIndex) { return (int)::SendMessageA(m_hWnd, LB_SETTOPINDEX, nIndex, 0); }
  DWORD_PTR GetItemData(int nIndex) const { return (DWORD_PTR)::SendMessageA(m_hWnd, LB_GETITEMDATA, nIndex, 0); }
  int SetItemData(int nIndex, DWORD_PTR dwItemData)
  {
    return (int)::SendMessageA(m_hWnd, LB_SETITEMDATA, nIndex, (LPARAM)dwItemData);
  }
  // A failed lookup gives LB_ERR cast to a pointer, which is not NULL, so a NULL test alone does
  // not catch a bad index.
  void* GetItemDataPtr(int nIndex) const { return (void*)GetItemData(nIndex); }
  int SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, (DWORD_PTR)pData); }
  int GetItemRect(int nIndex, LPRECT lpRect) const
  {
    return (int)::SendMessageA(m_hWnd, LB_GETITEMRECT, nIndex, (LPARAM)lpRect);
  }
  // No buffer size is passed: lpszBuffer must hold GetTextLen(nIndex) characters plus the
  // terminating zero.
  int GetText(int nIndex, LPTSTR lpszBuffer) const
  {
    return (int)::SendMessageA(m_hWnd, LB_GETTEXT, nIndex, (LPARAM)lpszBuffer);
  }
  void GetText(int nIndex, CString& rString) const;
  int GetTextLen(int nIndex) const { return (int)::SendMessageA(m_hWnd, LB_GETTEXTLEN, nIndex, 0); }
  int SetItemHeight(int nIndex, UINT cyItemHeight)
  {
    return (int)::SendMessageA(m_hWnd, LB_SETITEMHEIGHT, nIndex, MAKELONG(cyItemHeight, 0));
  }
  int GetItemHeight(int nIndex) const { return (int)::SendMessageA(m_hWnd, LB_GETITEMHEIGHT, nIndex, 0); }
  int FindString(int nStartAfter, LPCTSTR lpszItem) const
  {
    return (int)::SendMessageA(m_hWnd, LB_FINDSTRING, nStartAfter, (LPARAM)lpszItem);
  }
  int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const
  {
    return (int)::SendMessageA(m_hWnd, LB_FINDSTRINGEXACT, nIndexStart, (LPARAM)lpszFind);
  }
  int SelectString(int nStartAfter, LPCTSTR lpszItem)
  {
    return (int)::SendMessageA(m_hWnd, LB_SELECTSTRING, nStartAfter, (LPARAM)lpszItem);
  }
  int AddString(LPCTSTR lpszItem) { return (int)::SendMessageA(m_hWnd, LB_ADDSTRING, 0, (LPARAM)lpszItem); }
  int DeleteString(UINT nIndex) { return (int)::SendMessageA(m_hWnd, LB_DELETESTRING, nIndex, 0); }
  // Unlike AddString, this does not sort the list even under LBS_SORT; index -1 appends.
  int InsertString(int nIndex, LPCTSTR lpszItem)
  {
    return (int)::SendMessageA(m_hWnd, LB_INSERTSTRING, nIndex, (LPARAM)lpszItem);
  }
  void ResetContent() { ::SendMessageA(m_hWnd, LB_RESETCONTENT, 0, 0); }
  UINT ItemFromPoint(CPoint pt, BOOL& bOutside) const
  {
    // Point and answer are both packed into 16-bit halves: (10, 20) is sent as 0x0014000A, and an
    // answer of 0x00010004 means nearest item 4 with the point outside the client area.
    DWORD answer = (DWORD)::SendMessageA(m_hWnd, LB_ITEMFROMPOINT, 0, MAKELONG(pt.x, pt.y));
    bOutside = (BOOL)HIWORD(answer);
    return LOWORD(answer);
  }

  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
  virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
