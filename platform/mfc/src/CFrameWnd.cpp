/*
 * Implements the top-level frame: it creates the view, shares the client area between bars and
 * pane, and routes commands. LoadFrame gathers resources and calls Create, whose WM_CREATE reaches
 * OnCreate and makes the view from the passed context; InitialUpdateFrame later shows the result.
 * The frame does not own its bars but keeps a list of them, and adding, showing or resizing leads
 * back to RecalcLayout. A frame deletes itself when its window goes, so it must be allocated with
 * new and its pointer dropped after a failed creation or DestroyWindow.
 */
#include <cstring>

#include "AfxState.h"
#include "afx/afxwin.h"

// Dynamic creation lets a document template make the frame from its runtime class.
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_ERASEBKGND()
  ON_WM_INITMENUPOPUP()
  ON_MESSAGE_VOID(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
  ON_MESSAGE(WM_RECALCPARENT, OnRecalcParent)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd()
{
  // Bars can outlive the frame; clearing the pointer keeps their destructors from calling into it.
  for (CControlBar* pBar : m_listControlBars)
    pBar->m_pDockSite = nullptr;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
  if (cs.lpszClass == NULL) {
    if (!plat::afx::register_library_class(AFX_FRAME_CLASS, CS_DBLCLKS))
      return FALSE;
    cs.lpszClass = AFX_FRAME_CLASS;
  }
  // Puts the document's name first in the title, as OnUpdateFrameTitle does for FWS_PREFIXTITLE.
  if (cs.style & FWS_ADDTOTITLE)
    cs.style |= FWS_PREFIXTITLE;
  // Keeps the frame from painting over its bars and pane.
  cs.style |= WS_CLIPCHILDREN;
  return TRUE;
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       LPCTSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext)
{
  HMENU hMenu = NULL;
  if (lpszMenuName != NULL) {
    hMenu = ::LoadMenuA(AfxGetResourceHandle(), lpszMenuName);
    if (hMenu == NULL) {
      // Deletes the frame, so a missing menu leaves the caller in the same position as a failed
      // window creation: the object is gone.
      PostNcDestroy();
      return FALSE;
    }
  }
  m_strTitle = lpszWindowName ? lpszWindowName : "";
  m_hMenuDefault = hMenu;
  // rectDefault asks the window layer for its default place and size.
  int x = rect.left, y = rect.top, cx = CW_USEDEFAULT, cy = 0;
  // With CW_USEDEFAULT in x the system picks place and size and rect is not used for them;
  // otherwise the width and height come from the rectangle's edges.
  if (x != CW_USEDEFAULT) {
    cx = rect.right - rect.left;
    cy = rect.bottom - rect.top;
  }
  if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y, cx, cy,
                pParentWnd ? pParentWnd->GetSafeHwnd() : NULL, hMenu, (LPVOID)pContext)) {
    // A failed creation has deleted the object (PostNcDestroy).
    if (hMenu != NULL)
      ::DestroyMenu(hMenu);
    return FALSE;
  }
  return TRUE;
}

// One resource ID names the title string, icon and menu. A missing icon or menu is passed as NULL
// and does not stop the frame from being created.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
  m_nIDHelp = nIDResource;
  // The title is the string resource's first part (before a '\n').
  char text[256] = {};
  ::LoadStringA(AfxGetResourceHandle(), nIDResource, text, sizeof text);
  // "App\nDoc\nType" becomes "App".
  if (char* newline = strchr(text, '\n'))
    *newline = '\0';
  HINSTANCE hInst = AfxGetResourceHandle();
  HICON hIcon = ::FindResourceA(hInst, MAKEINTRESOURCE(nIDResource), RT_GROUP_ICON)
                    ? ::LoadIconA(hInst, MAKEINTRESOURCE(nIDResource))
                    : NULL;
  LPCTSTR lpszClass =
      AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(NULL, IDC_ARROW), (HBRUSH)(uintptr_t)(COLOR_WINDOW + 1), hIcon);
  LPCTSTR lpszMenu =
      ::FindResourceA(hInst, MAKEINTRESOURCE(nIDResource), RT_MENU) ? MAKEINTRESOURCE(nIDResource) : NULL;
  return Create(lpszClass, text, dwDefaultStyle, rectDefault, pParentWnd, lpszMenu, 0, pContext);
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
  if (CWnd::OnCreate(lpcs) == -1)
    return -1;
  // This is the context Create passed through CreateEx. It may be null for a frame made without a
  // template.
  auto* pContext = static_cast<CCreateContext*>(lpcs->lpCreateParams);
  // Returning -1 makes the window creation fail, and with it Create.
  if (!OnCreateClient(lpcs, pContext))
    return -1;
  RecalcLayout();
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
  // A frame without a view class is valid; its client area simply stays without a pane.
  if (pContext != nullptr && pContext->m_pNewViewClass != nullptr)
    return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
  return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
  ASSERT(pContext != nullptr && pContext->m_pNewViewClass != nullptr);
  CObject* object = pContext->m_pNewViewClass->CreateObject();
  if (object == nullptr)
    return nullptr;
  auto* pView = static_cast<CWnd*>(object);
  // An empty rectangle is enough, because OnCreate calls RecalcLayout once the view exists.
  CRect rect(0, 0, 0, 0);
  // A view that fails to be made has deleted itself (PostNcDestroy).
  if (!pView->Create(NULL, NULL, AFX_WS_DEFAULT_VIEW, rect, this, nID, pContext))
    return nullptr;
  return pView;
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
  // -1 means choose: a hidden frame is shown, a minimised one restored, and one already on screen
  // is left as it is, without being raised.
  if (nCmdShow == -1) {
    if (!IsWindowVisible())
      nCmdShow = SW_SHOWNORMAL;
    else if (IsIconic())
      nCmdShow = SW_RESTORE;
  }
  if (nCmdShow != -1) {
    ShowWindow(nCmdShow);
    BringWindowToTop();
  }
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
  CView* pView = GetActiveView();
  if (pView == nullptr) {
    CWnd* pWnd = GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
    if (pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CView))) {
      pView = static_cast<CView*>(pWnd);
      // No notification yet; OnActivateView is called below, after the frame is visible.
      SetActiveView(pView, FALSE);
    }
  }
  if (bMakeVisible) {
    // Every view hears WM_INITIALUPDATE once, before the frame shows.
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    int nCmdShow = -1;
    CWinApp* pApp = AfxGetApp();
    if (pApp != nullptr && pApp->m_pMainWnd == this) {
      nCmdShow = pApp->m_nCmdShow;
      // The start-up show command applies once. Left in place, a program started minimised would
      // minimise its frame again on the next new document.
      pApp->m_nCmdShow = -1;
    }
    ActivateFrame(nCmdShow);
    if (pView != nullptr)
      pView->OnActivateView(TRUE, pView, pView);
  }
  (void)pDoc;
  OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
  CString title = m_strTitle;
  CDocument* pDoc = GetActiveDocument();
  if (bAddToTitle && (GetStyle() & FWS_ADDTOTITLE) && pDoc != nullptr && !pDoc->GetTitle().IsEmpty()) {
    // For document "Doc" and frame "App" the prefix style gives "Doc - App", the other branch "App
    // - Doc". An empty frame title leaves out the dash.
    if (GetStyle() & FWS_PREFIXTITLE) {
      title = pDoc->GetTitle();
      if (!m_strTitle.IsEmpty()) {
        title += " - ";
        title += m_strTitle;
      }
    } else {
      if (!title.IsEmpty())
        title += " - ";
      title += pDoc->GetTitle();
    }
  }
  CString current;
  GetWindowText(current);
  // This runs on every idle update, so an unchanged title is not set again, which would repaint
  // the caption for nothing.
  if (current != title)
    SetWindowText(title);
}

CWnd* CFrameWnd::GetPaneWindow() const
{
  HWND hWnd = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST);
  return hWnd ? CWnd::FromHandle(hWnd) : nullptr;
}

void CFrameWnd::RecalcLayout(BOOL)
{
  // Moving bars and pane can send messages that ask for a layout again; the flag stops that
  // recursion.
  if (m_bInRecalcLayout || m_hWnd == NULL)
    return;
  m_bInRecalcLayout = TRUE;
  // 1. Each visible bar takes its side, in the order the bars were added.
  CRect rect;
  GetClientRect(&rect);
  for (CControlBar* pBar : m_listControlBars) {
    if (pBar->m_hWnd == NULL || !pBar->IsVisible())
      continue;
    DWORD align = pBar->m_dwStyle & CBRS_ALIGN_ANY;
    // A bar with no alignment bits is treated as a top bar.
    BOOL bHorz = (align & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0 || align == 0;
    CSize size = pBar->CalcFixedLayout(TRUE, bHorz);
    // Each bar is cut from what the earlier ones left. In an 800 by 600 client, a top bar 30 high
    // takes (0,0)-(800,30), a left bar 100 wide then takes (0,30)-(100,600), and the pane gets
    // (100,30)-(800,600).
    CRect place = rect;
    if (align & CBRS_ALIGN_BOTTOM) {
      place.top = place.bottom - size.cy;
      rect.bottom = place.top;
    } else if (align & CBRS_ALIGN_LEFT) {
      place.right = place.left + size.cx;
      rect.left = place.right;
    } else if (align & CBRS_ALIGN_RIGHT) {
      place.left = place.right - size.cx;
      rect.right = place.left;
    } else {
      place.bottom = place.top + size.cy;
      rect.top = place.bottom;
    }
    // Bars larger than the space left would give a negative height or width; the remainder stops
    // at zero instead.
    if (rect.bottom < rect.top)
      rect.bottom = rect.top;
    if (rect.right < rect.left)
      rect.right = rect.left;
    pBar->SetWindowPos(nullptr, place.left, place.top, place.Width(), place.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // 2. The pane takes the rest.
  if (CWnd* pPane = GetPaneWindow())
    pPane->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  m_bInRecalcLayout = FALSE;
}

LRESULT CFrameWnd::OnRecalcParent(WPARAM, LPARAM)
{
  RecalcLayout();
  return 0;
}

void CFrameWnd::OnSize(UINT nType, int, int)
{
  Default();
  // A minimised frame has no useful client area, so the layout is kept for when it is restored.
  if (nType != SIZE_MINIMIZED)
    RecalcLayout();
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* pDC)
{
  // The pane covers the client area; erasing under it would only flicker.
  if (GetPaneWindow() != nullptr)
    return TRUE;
  return CWnd::OnEraseBkgnd(pDC);
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd)
{
  // The frame hands the keyboard to its active view, so focus returns there when the frame is
  // activated.
  if (m_pViewActive != nullptr && m_pViewActive->m_hWnd != NULL)
    m_pViewActive->SetFocus();
  else
    CWnd::OnSetFocus(pOldWnd);
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
  CView* pViewOld = m_pViewActive;
  if (pViewNew == pViewOld)
    return;
  // While the old view is told it is losing activation, the frame reports no active view.
  m_pViewActive = nullptr;
  if (pViewOld != nullptr && bNotify)
    pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
  m_pViewActive = pViewNew;
  if (pViewNew != nullptr && bNotify)
    pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
}

CDocument* CFrameWnd::GetActiveDocument() { return m_pViewActive != nullptr ? m_pViewActive->GetDocument() : nullptr; }

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
  // The active view (and through it its document) first, then the frame, then the application.
  CView* pView = GetActiveView();
  // The first object that handles the command ends the routing.
  if (pView != nullptr && pView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
    return TRUE;
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
    return TRUE;
  CWinApp* pApp = AfxGetApp();
  return pApp != nullptr && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::PreTranslateMessage(MSG*) { return FALSE; }

void CFrameWnd::OnInitMenuPopup(CMenu* pMenu, UINT, BOOL bSysMenu)
{
  Default();
  // The system menu's items belong to Windows and take no command updates.
  if (bSysMenu || pMenu == nullptr)
    return;
  CCmdUI state;
  state.m_pMenu = pMenu;
  state.m_nIndexMax = (UINT)pMenu->GetMenuItemCount();
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    state.m_nID = pMenu->GetMenuItemID((int)state.m_nIndex);
    if (state.m_nID == 0 || state.m_nID == (UINT)-1)
      continue;  // separators and popups
    state.m_pSubMenu = nullptr;
    // Items without a handler are greyed only if m_bAutoMenuEnable is set and the ID is below
    // 0xF000; higher IDs still get their update call.
    state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
  }
}

void CFrameWnd::OnIdleUpdateCmdUI()
{
  // Hidden bars are skipped and catch up on the first idle after they are shown.
  for (CControlBar* pBar : m_listControlBars)
    if (pBar->m_hWnd != NULL && pBar->IsVisible())
      pBar->OnUpdateCmdUI(this, TRUE);
  OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::OnClose()
{
  // Kept in a local because closing documents can destroy this frame, after which members must not
  // be read. The last check needs only the handle and the pointer's value.
  HWND hWnd = m_hWnd;
  CDocument* pDocument = GetActiveDocument();
  if (pDocument != nullptr && !pDocument->CanCloseFrame(this))
    return;
  CWinApp* pApp = AfxGetApp();
  if (pApp != nullptr && pApp->m_pMainWnd == this && pApp->m_pDocManager != nullptr) {
    // Closing the main window closes every document, which destroys their frames.
    if (!pApp->m_pDocManager->SaveAllModified())
      return;
    pApp->m_pDocManager->CloseAllDocuments(FALSE);
  } else if (pDocument != nullptr && pDocument->m_bAutoDelete) {
    pDocument->PreCloseFrame(this);
    pDocument->OnCloseDocument();
  }
  // Still here (no document, or a document of other frames): the frame goes by itself.
  if (::IsWindow(hWnd) && CWnd::FromHandlePermanent(hWnd) == this)
    DestroyWindow();
}

void CFrameWnd::OnDestroy()
{
  // Windows destroys a menu still attached to a window along with it, so the menu is detached
  // before it is destroyed here.
  if (m_hMenuDefault != NULL && ::GetMenu(m_hWnd) == m_hMenuDefault) {
    ::SetMenu(m_hWnd, NULL);
    ::DestroyMenu(m_hMenuDefault);
  } else if (m_hMenuDefault != NULL) {
    ::DestroyMenu(m_hMenuDefault);
  }
  m_hMenuDefault = NULL;
  // Child windows are destroyed after the parent's WM_DESTROY, so commands and focus must stop
  // going to the view now.
  m_pViewActive = nullptr;
  CWnd::OnDestroy();
}

void CFrameWnd::PostNcDestroy() { delete this; }

void CFrameWnd::AddControlBar(CControlBar* pBar)
{
  for (CControlBar* known : m_listControlBars)
    if (known == pBar)
      return;
  // The order of adding is the order of layout, so earlier bars get the outer edges. A bar listed
  // twice would take its space twice, hence the check above.
  m_listControlBars.push_back(pBar);
  pBar->m_pDockSite = this;
}

// Called by the bar itself when its window or object goes. An unknown bar is ignored; the frame is
// not laid out again here.
void CFrameWnd::RemoveControlBar(CControlBar* pBar)
{
  for (auto it = m_listControlBars.begin(); it != m_listControlBars.end(); ++it) {
    if (*it == pBar) {
      m_listControlBars.erase(it);
      pBar->m_pDockSite = nullptr;
      return;
    }
  }
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay)
{
  pBar->ShowWindow(bShow ? SW_SHOWNOACTIVATE : SW_HIDE);
  // With bDelay the layout is posted instead, so it runs after the caller has finished its other
  // changes.
  if (!bDelay)
    RecalcLayout();
  else
    PostMessage(WM_RECALCPARENT);
}

CControlBar* CFrameWnd::GetControlBar(UINT nID)
{
  // Hidden bars are found too; bars without a window are passed over, and no match gives null.
  for (CControlBar* pBar : m_listControlBars)
    if (pBar->m_hWnd != NULL && (UINT)pBar->GetDlgCtrlID() == nID)
      return pBar;
  return nullptr;
}
