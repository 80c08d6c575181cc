/*
 * Wraps the system tooltip control: each operation on a tool fills a TOOLINFO through one shared
 * helper and sends it to the control in a TTM_ message. The control knows a tool by the hwnd and
 * uId pair, so updating, moving or deleting one needs the same window and tool number it was added
 * with. A null window makes these calls return without sending anything.
 */
#include "afx/CToolTipCtrl.h"

#include "afx/afxwin.h"
#include "plat/commctrl.h"

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
  plat::register_common_controls();
  return CWnd::CreateEx(0, TOOLTIPS_CLASS, NULL, WS_POPUP | dwStyle, 0, 0, 0, 0,
                        pParentWnd ? pParentWnd->GetSafeHwnd() : NULL, NULL);
}

void CToolTipCtrl::FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const
{
  ti = TOOLINFO{};
  ti.cbSize = sizeof(TOOLINFO);
  if (nIDTool == 0) {
    // The window itself is the tool; its parent hears the tooltip's notifications.
    HWND parent = ::GetParent(pWnd->m_hWnd);
    // A window with no parent is named here itself. The parent is looked up on each call, so a
    // window given a new parent after AddTool no longer yields the pair it was added under.
    ti.hwnd = parent ? parent : pWnd->m_hWnd;
    ti.uFlags = TTF_IDISHWND;
    ti.uId = (UINT_PTR)pWnd->m_hWnd;
  } else {
    ti.hwnd = pWnd->m_hWnd;
    ti.uId = nIDTool;
  }
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
  // A rectangle and a nonzero tool number go together: number 5 with no rectangle compares TRUE
  // with FALSE and is refused.
  if (pWnd == nullptr || (lpRectTool == NULL) != (nIDTool == 0))
    return FALSE;
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  if (lpRectTool != NULL)
    ti.rect = *lpRectTool;
  ti.lpszText = const_cast<LPSTR>(lpszText);
  return (BOOL)::SendMessageA(m_hWnd, TTM_ADDTOOL, 0, (LPARAM)&ti);
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
  if (pWnd == nullptr || (lpRectTool == NULL) != (nIDTool == 0))
    return FALSE;
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  if (lpRectTool != NULL)
    ti.rect = *lpRectTool;
  // The text is a resource number packed into the pointer, so hinst must name the module to load
  // the string from.
  ti.hinst = AfxGetResourceHandle();
  ti.lpszText = MAKEINTRESOURCE(nIDText);
  return (BOOL)::SendMessageA(m_hWnd, TTM_ADDTOOL, 0, (LPARAM)&ti);
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
  if (pWnd == nullptr)
    return;
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  ::SendMessageA(m_hWnd, TTM_DELTOOL, 0, (LPARAM)&ti);
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool)
{
  if (pWnd == nullptr)
    return;
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  ti.lpszText = const_cast<LPSTR>(lpszText);
  ::SendMessageA(m_hWnd, TTM_UPDATETIPTEXT, 0, (LPARAM)&ti);
}

void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect)
{
  if (pWnd == nullptr || lpRect == NULL)
    return;
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  ti.rect = *lpRect;
  ::SendMessageA(m_hWnd, TTM_NEWTOOLRECT, 0, (LPARAM)&ti);
}
