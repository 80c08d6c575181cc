/*
 * Implements bars that sit along the sides of a frame and dialog bars built from a template. A bar
 * and its frame point at each other: Create registers the bar with the frame, the frame asks
 * CalcFixedLayout for its size, and destruction breaks the link. Control messages the bar does not
 * handle go on to the frame.
 */
#include "afx/afxwin.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

CControlBar::~CControlBar()
{
  if (m_pDockSite != nullptr)
    m_pDockSite->RemoveControlBar(this);
}

// Reads the bar's own style bit, so a bar counts as visible even while its frame is still hidden
// and can be laid out beforehand.
BOOL CControlBar::IsVisible() const { return (GetStyle() & WS_VISIBLE) != 0; }

// A 200 by 30 bar stretched across an 800 wide client area gives 800 by 30. Without a live dock
// site the default size is returned.
CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
  CSize size = m_sizeDefault;
  if (bStretch && m_pDockSite != nullptr && m_pDockSite->m_hWnd != NULL) {
    CRect client;
    m_pDockSite->GetClientRect(&client);
    if (bHorz)
      size.cx = client.Width();
    else
      size.cy = client.Height();
  }
  return size;
}

void CControlBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
  UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
  case WM_COMMAND:
  case WM_NOTIFY:
  case WM_DRAWITEM:
  case WM_MEASUREITEM:
  case WM_DELETEITEM:
  case WM_COMPAREITEM: {
    // The bar's own map first, then its owner (the frame) as if the control were its own.
    LRESULT lResult = 0;
    if (OnWndMsg(message, wParam, lParam, &lResult))
      return lResult;
    // The dock site takes precedence over the owner; default processing is used only when neither
    // has a window.
    CWnd* pOwner = m_pDockSite != nullptr ? static_cast<CWnd*>(m_pDockSite) : GetOwner();
    if (pOwner != nullptr && pOwner->m_hWnd != NULL)
      return pOwner->SendMessage(message, wParam, lParam);
    return DefWindowProc(message, wParam, lParam);
  }
  default:
    return CWnd::WindowProc(message, wParam, lParam);
  }
}

void CControlBar::PostNcDestroy()
{
  // Unlinked before the delete, so the frame's list never holds a dead bar.
  if (m_pDockSite != nullptr)
    m_pDockSite->RemoveControlBar(this);
  if (m_bAutoDelete)
    delete this;
}

CDialogBar::~CDialogBar()
{
  if (m_hWnd != NULL && FromHandlePermanent(m_hWnd) == this)
    DestroyWindow();
}

BOOL CDialogBar::Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, UINT nID)
{
  // RecalcLayout later reads the docking side from these bits.
  m_dwStyle = nStyle & CBRS_ALL;
  m_lpszTemplateName = lpszTemplateName;
  const void* bytes = nullptr;
  size_t size = 0;
  if (pParentWnd == nullptr || !AfxFindDialogTemplate(lpszTemplateName, &bytes, &size))
    return FALSE;
  if (!AfxCreateDlgIndirect(this, bytes, size, pParentWnd, TRUE))
    return FALSE;
  SetDlgCtrlID((int)nID);
  CRect rect;
  GetWindowRect(&rect);
  // Measured before the first layout stretches the bar, so it keeps the template's size in pixels.
  m_sizeDefault = CSize(rect.Width(), rect.Height());
  ModifyStyle(0, WS_CLIPSIBLINGS);
  // The frame gives the bar its place; the bar shows at once.
  CFrameWnd* pFrame = pParentWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(pParentWnd)
                                                                     : pParentWnd->GetParentFrame();
  if (pFrame != nullptr)
    pFrame->AddControlBar(this);
  // Shown before RecalcLayout, which gives no space to hidden bars.
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  if (pFrame != nullptr)
    pFrame->RecalcLayout();
  return TRUE;
}

BOOL CDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID)
{
  return Create(pParentWnd, MAKEINTRESOURCE(nIDTemplate), nStyle, nID);
}

CSize CDialogBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
  // Across the whole side, the template's size the other way.
  return CControlBar::CalcFixedLayout(bStretch, bHorz);
}
