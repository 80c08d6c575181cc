/*
 * Wraps the common header control, registering its window class before creation and sending
 * reflected owner-draw messages to an empty DrawItem.
 */
#include "afx/CHeaderCtrl.h"

#include "afx/afxwin.h"
#include "plat/commctrl.h"

IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)

BEGIN_MESSAGE_MAP(CHeaderCtrl, CWnd)
  ON_WM_DRAWITEM_REFLECT()
END_MESSAGE_MAP()

BOOL CHeaderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
  plat::register_common_controls();
  return CWnd::Create(WC_HEADER, NULL, dwStyle, rect, pParentWnd, nID);
}

void CHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT) {}
