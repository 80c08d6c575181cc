#include "widgets/CHtmlCtrl.h"

#include "afx/CStatic.h"

IMPLEMENT_DYNAMIC(CHtmlCtrl, CFixHtmlView)

BEGIN_MESSAGE_MAP(CHtmlCtrl, CFixHtmlView)
  ON_WM_DESTROY()
  ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

BOOL CHtmlCtrl::CreateFromStatic(UINT nID, CWnd* pParent)
{
  if (!pParent || !pParent->GetSafeHwnd())
    return FALSE;
  CStatic placeholder;
  if (!placeholder.SubclassDlgItem(nID, pParent))
    return FALSE;
  CRect rect;
  placeholder.GetWindowRect(&rect);
  pParent->ScreenToClient(&rect);
  placeholder.DestroyWindow();
  return Create(NULL, NULL, WS_CHILD | WS_VISIBLE, rect, pParent, nID, NULL);
}

// Not the view's OnDestroy: a control is no frame's active view to give up.
void CHtmlCtrl::OnDestroy() { CWnd::OnDestroy(); }

// Not the view's either: a click must not make the control its frame's active view.
int CHtmlCtrl::OnMouseActivate(CWnd*, UINT, UINT) { return (int)Default(); }
