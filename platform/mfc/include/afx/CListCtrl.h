// CListCtrl: the class library's object for a list view ("SysListView32", shown as a report).
// Its header is the list's child id 0 (GetHeaderCtrl); image lists set on it stay the caller's
// (SetImageList answers the previous one, as an object of CImageList::FromHandle).
#pragma once

#include "afx/CHeaderCtrl.h"
#include "afx/CImageList.h"
#include "afx/CWnd.h"
#include "win/commctrl.h"

// Columns, rows and colours are held by the control; the inline members pack their arguments into
// LVM_ messages and pass them through Send, the one place that touches m_hWnd here. The window
// must therefore exist first. Results are returned as the control gives them, with -1 or FALSE for
// failure, and nothing is checked on the way. Rows are addressed by index, which inserting,
// deleting and sorting can change, so a lasting link to a row belongs in its item data.
class CListCtrl : public CWnd {
  DECLARE_DYNAMIC(CListCtrl)

public:
  CListCtrl() = default;

  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  // ---- Columns ----
  int InsertColumn(int nCol, const LVCOLUMN* pColumn)
  {
    return (int)Send(LVM_INSERTCOLUMN, (WPARAM)nCol, (LPARAM)pColumn);
  }
  // nWidth -1 leaves the width to the control; nSubItem -1 gives the column no subitem.
  int InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1, int nSubItem = -1);
  BOOL DeleteColumn(int nCol) { return (BOOL)Send(LVM_DELETECOLUMN, (WPARAM)nCol, 0); }
  BOOL GetColumn(int nCol, LVCOLUMN* pColumn) const { return (BOOL)Send(LVM_GETCOLUMN, (WPARAM)nCol, (LPARAM)pColumn); }
  BOOL SetColumn(int nCol, const LVCOLUMN* pColumn) { return (BOOL)Send(LVM_SETCOLUMN, (WPARAM)nCol, (LPARAM)pColumn); }
  int GetColumnWidth(int nCol) const { return (int)Send(LVM_GETCOLUMNWIDTH, (WPARAM)nCol, 0); }
  // Only the low 16 bits of cx are sent, so 70000 would arrive as 4464.
  BOOL SetColumnWidth(int nCol, int cx) { return (BOOL)Send(LVM_SETCOLUMNWIDTH, (WPARAM)nCol, MAKELPARAM(cx, 0)); }
  CHeaderCtrl* GetHeaderCtrl() const;

  // ---- Items ----
  int InsertItem(const LVITEM* pItem) { return (int)Send(LVM_INSERTITEM, 0, (LPARAM)pItem); }
  int InsertItem(int nItem, LPCTSTR lpszItem);
  int InsertItem(int nItem, LPCTSTR lpszItem, int nImage);
  int InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage, LPARAM lParam);
  // Later rows move up by one, so a loop that deletes several rows should run from the highest
  // index down.
  BOOL DeleteItem(int nItem) { return (BOOL)Send(LVM_DELETEITEM, (WPARAM)nItem, 0); }
  BOOL DeleteAllItems() { return (BOOL)Send(LVM_DELETEALLITEMS, 0, 0); }
  int GetItemCount() const { return (int)Send(LVM_GETITEMCOUNT, 0, 0); }
  // The caller fills in mask, iItem and iSubItem beforehand, and for text also pszText and
  // cchTextMax. Read the text through pItem->pszText afterwards, as the control may point it at
  // another buffer.
  BOOL GetItem(LVITEM* pItem) const { return (BOOL)Send(LVM_GETITEM, 0, (LPARAM)pItem); }
  BOOL SetItem(const LVITEM* pItem) { return (BOOL)Send(LVM_SETITEM, 0, (LPARAM)pItem); }
  BOOL SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
               LPARAM lParam);
  BOOL SetItemText(int nItem, int nSubItem, LPCTSTR lpszText);
  CString GetItemText(int nItem, int nSubItem) const;
  int GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const;
  BOOL SetItemData(int nItem, DWORD_PTR dwData);
  DWORD_PTR GetItemData(int nItem) const;
  BOOL SetItemState(int nItem, LVITEM* pItem) { return (BOOL)Send(LVM_SETITEMSTATE, (WPARAM)nItem, (LPARAM)pItem); }
  BOOL SetItemState(int nItem, UINT nState, UINT nMask);
  UINT GetItemState(int nItem, UINT nMask) const { return (UINT)Send(LVM_GETITEMSTATE, (WPARAM)nItem, (LPARAM)nMask); }
  // -1 when none; pFindInfo's search starts after nStart (-1: from the first row).
  int FindItem(LVFINDINFO* pFindInfo, int nStart = -1) const
  {
    return (int)Send(LVM_FINDITEM, (WPARAM)nStart, (LPARAM)pFindInfo);
  }
  // The search begins after nItem, which is itself left out; -1 starts at the first row. With
  // LVNI_SELECTED and rows 2 and 5 selected, passing each answer back in gives 2, then 5, then -1.
  int GetNextItem(int nItem, int nFlags) const
  {
    return (int)Send(LVM_GETNEXTITEM, (WPARAM)nItem, MAKELPARAM(nFlags, 0));
  }
  UINT GetSelectedCount() const { return (UINT)Send(LVM_GETSELECTEDCOUNT, 0, 0); }
  int GetSelectionMark() const { return (int)Send(LVM_GETSELECTIONMARK, 0, 0); }
  int SetSelectionMark(int iIndex) { return (int)Send(LVM_SETSELECTIONMARK, 0, (LPARAM)iIndex); }
  BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;
  BOOL GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const;
  int HitTest(LVHITTESTINFO* pHitTestInfo) const { return (int)Send(LVM_HITTEST, 0, (LPARAM)pHitTestInfo); }
  int HitTest(CPoint pt, UINT* pFlags = NULL) const;
  int SubItemHitTest(LPLVHITTESTINFO pInfo) { return (int)Send(LVM_SUBITEMHITTEST, 0, (LPARAM)pInfo); }
  // With bPartialOK TRUE a row that is already partly visible causes no scrolling.
  BOOL EnsureVisible(int nItem, BOOL bPartialOK)
  {
    return (BOOL)Send(LVM_ENSUREVISIBLE, (WPARAM)nItem, MAKELPARAM(bPartialOK, 0));
  }
  int GetTopIndex() const { return (int)Send(LVM_GETTOPINDEX, 0, 0); }
  int GetCountPerPage() const { return (int)Send(LVM_GETCOUNTPERPAGE, 0, 0); }
  // Both ends are included. The rows are only marked for repainting and appear with the next
  // WM_PAINT, or at once if UpdateWindow follows.
  BOOL RedrawItems(int nFirst, int nLast) { return (BOOL)Send(LVM_REDRAWITEMS, (WPARAM)nFirst, (LPARAM)nLast); }
  BOOL Update(int nItem) { return (BOOL)Send(LVM_UPDATE, (WPARAM)nItem, 0); }
  // pfnCompare receives the item data of two rows, not their indexes, then dwData; a negative
  // answer puts the first row ahead. Rows need distinguishing item data before the call, and
  // indexes saved earlier may name other rows after it.
  BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData)
  {
    return (BOOL)Send(LVM_SORTITEMS, (WPARAM)dwData, (LPARAM)pfnCompare);
  }

  // ---- Look ----
  DWORD SetExtendedStyle(DWORD dwNewStyle) { return (DWORD)Send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, (LPARAM)dwNewStyle); }
  // Combine this value with a new bit before calling SetExtendedStyle, which sends a mask of 0 and
  // so replaces the whole set: with 0x20 on, setting 0x1 alone turns 0x20 off, while 0x21 keeps
  // both.
  DWORD GetExtendedStyle() const { return (DWORD)Send(LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0); }
  CImageList* SetImageList(CImageList* pImageList, int nImageListType);
  CImageList* GetImageList(int nImageListType) const;
  BOOL SetBkColor(COLORREF cr) { return (BOOL)Send(LVM_SETBKCOLOR, 0, (LPARAM)cr); }
  COLORREF GetBkColor() const { return (COLORREF)Send(LVM_GETBKCOLOR, 0, 0); }
  BOOL SetTextColor(COLORREF cr) { return (BOOL)Send(LVM_SETTEXTCOLOR, 0, (LPARAM)cr); }
  COLORREF GetTextColor() const { return (COLORREF)Send(LVM_GETTEXTCOLOR, 0, 0); }
  // CLR_NONE makes the text background transparent.
  BOOL SetTextBkColor(COLORREF cr) { return (BOOL)Send(LVM_SETTEXTBKCOLOR, 0, (LPARAM)cr); }
  COLORREF GetTextBkColor() const { return (COLORREF)Send(LVM_GETTEXTBKCOLOR, 0, 0); }

private:
  // Being const, it serves the getters and setters alike: a message may change the control, but
  // not this object's own fields. It uses the ANSI entry point, so text in the structures passed
  // is in char strings.
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) const
  {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
  }
};
