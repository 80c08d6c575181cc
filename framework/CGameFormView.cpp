#include "framework/CGameFormView.h"

#include "framework/CGameApp.h"
#include "widgets/COffscreenDC.h"
#include "win/skinpp.h"

IMPLEMENT_DYNAMIC(CGameFormView, CFormView)

BEGIN_MESSAGE_MAP(CGameFormView, CFormView)
  ON_WM_SIZE()
  ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

CGameFormView::CGameFormView(UINT nIDTemplate) : CFormView(nIDTemplate) {}

CGameFormView::~CGameFormView()
{
  delete m_pOffscreenDC;
  delete m_pDrawObject;
}

void CGameFormView::DoDataExchange(CDataExchange*) {}

void CGameFormView::ShowPane(int nCmdShow)
{
  if (nCmdShow == SW_HIDE && m_hWnd)
    SkinBeforeHide(m_hWnd);
  ShowWindow(nCmdShow);
}

void CGameFormView::RedrawPane()
{
  Invalidate(TRUE);
  UpdateWindow();
}

CGameApp* CGameFormView::GetApp() { return GetGameApp(); }

BOOL CGameFormView::OnSize(UINT nType, int cx, int cy)
{
  // Scroll bars that the form view shows or hides on the way size the pane again (a WM_SIZE
  // within this one); that newer size has been taken, and this one is out of date.
  int nSizes = ++m_nSizeCount;
  CFormView::OnSize(nType, cx, cy);
  if (nSizes != m_nSizeCount)
    return FALSE;
  if (cx == 0 || cy == 0 || (cx == m_nLastWidth && cy == m_nLastHeight))
    return FALSE;
  m_nLastWidth = cx;
  m_nLastHeight = cy;
  return TRUE;
}

void CGameFormView::OnWindowPosChanging(WINDOWPOS* lpwndpos)
{
  CFormView::OnWindowPosChanging(lpwndpos);
  // The pane's border lies outside its splitter cell.
  lpwndpos->x -= 1;
  lpwndpos->y -= 1;
  lpwndpos->cx += 2;
  lpwndpos->cy += 2;
}
