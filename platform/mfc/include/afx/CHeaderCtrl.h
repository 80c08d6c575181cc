// CHeaderCtrl: the class library's object for a header control ("SysHeader32"), usually the
// list view's own header (child id 0 of the list). Owner-drawn items (HDF_OWNERDRAW) come back
// to DrawItem through reflection of WM_DRAWITEM; the default draws nothing.
#pragma once

#include "afx/CWnd.h"
#include "win/commctrl.h"

class CHeaderCtrl : public CWnd {
  DECLARE_DYNAMIC(CHeaderCtrl)

public:
  CHeaderCtrl() = default;

  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  int GetItemCount() const { return (int)::SendMessageA(m_hWnd, HDM_GETITEMCOUNT, 0, 0); }
  BOOL GetItem(int nPos, HDITEM* pHeaderItem) const
  {
    return (BOOL)::SendMessageA(m_hWnd, HDM_GETITEM, (WPARAM)nPos, (LPARAM)pHeaderItem);
  }
  BOOL SetItem(int nPos, HDITEM* pHeaderItem)
  {
    return (BOOL)::SendMessageA(m_hWnd, HDM_SETITEM, (WPARAM)nPos, (LPARAM)pHeaderItem);
  }
  int InsertItem(int nPos, HDITEM* phdi)
  {
    return (int)::SendMessageA(m_hWnd, HDM_INSERTITEM, (WPARAM)nPos, (LPARAM)phdi);
  }
  BOOL DeleteItem(int nPos) { return (BOOL)::SendMessageA(m_hWnd, HDM_DELETEITEM, (WPARAM)nPos, 0); }
  BOOL GetItemRect(int nIndex, LPRECT lpRect) const
  {
    return (BOOL)::SendMessageA(m_hWnd, HDM_GETITEMRECT, (WPARAM)nIndex, (LPARAM)lpRect);
  }
  int HitTest(LPHDHITTESTINFO pHeaderHitTestInfo)
  {
    return (int)::SendMessageA(m_hWnd, HDM_HITTEST, 0, (LPARAM)pHeaderHitTestInfo);
  }
  BOOL Layout(HDLAYOUT* pHeaderLayout) { return (BOOL)::SendMessageA(m_hWnd, HDM_LAYOUT, 0, (LPARAM)pHeaderLayout); }

  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

protected:
  DECLARE_MESSAGE_MAP()
};
