// The members of CWnd, the window DCs and the application's icon and cursor loaders that need
// the window layer's geometry, painting and input.
#include "afx/afxwin.h"

// Run-time class information for the three DC wrappers. Each obtains its DC in the constructor and
// gives it back in the destructor, so the object's scope bounds the time the DC is held.
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, NULL, bErase); }
// A null rectangle marks the whole client area; the region form below treats a null region the
// same way.
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
void CWnd::InvalidateRgn(CRgn* pRgn, BOOL bErase) { ::InvalidateRgn(m_hWnd, pRgn ? (HRGN)*pRgn : NULL, bErase); }
void CWnd::ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags)
{
  return ::RedrawWindow(m_hWnd, lpRectUpdate, prgnUpdate ? (HRGN)*prgnUpdate : NULL, flags);
}
void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
void CWnd::GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
  ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}
// Win32 wants a size, not a far corner: {10, 20, 110, 70} becomes position 10,20 and size 100 by
// 50. The rectangle is dereferenced, so it must not be null.
void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
  ::MoveWindow(m_hWnd, lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
}
// A null pWndInsertAfter has the same value as HWND_TOP, so a caller that wants the z-order left
// alone must pass SWP_NOZORDER.
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
  // The z-order constants (wndTop, wndTopMost ...) are CWnd objects whose handle is the value.
  return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : NULL, x, y, cx, cy, nFlags);
}
void CWnd::ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
// A RECT is four LONGs in a row, so left/top and right/bottom can each be converted in place as a
// POINT.
void CWnd::ScreenToClient(LPRECT lpRect) const
{
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->left));
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->right));
}
void CWnd::ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
void CWnd::ClientToScreen(LPRECT lpRect) const
{
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->left));
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->right));
}
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }
// The result is the window that had the focus before, not this one; SetCapture likewise returns
// the previous capture window.
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
// The DC is borrowed from the window and must go back through ReleaseDC on the same window.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* pDC) { return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0; }
void CWnd::BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
// After a successful call the system owns the region, so the caller must neither use nor delete
// the handle.
int CWnd::SetWindowRgn(HRGN hRgn, BOOL bRedraw) { return ::SetWindowRgn(m_hWnd, hRgn, bRedraw); }

// Works in screen coordinates throughout and converts to the parent's client coordinates only at
// the end, and only for a child window.
void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
  // Over the owner (or the alternate), else over the screen; kept inside the screen.
  RECT window;
  ::GetWindowRect(m_hWnd, &window);
  // The first match wins: the alternate, then the parent of a child window, then the owner.
  HWND center = pAlternateOwner ? pAlternateOwner->m_hWnd : NULL;
  if (center == NULL && (GetStyle() & WS_CHILD))
    center = ::GetParent(m_hWnd);
  if (center == NULL)
    center = ::GetWindow(m_hWnd, GW_OWNER);
  // These metrics measure the primary monitor, which is both the fallback to centre on and the
  // limit for top-level windows.
  RECT area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  RECT around = area;
  // A hidden or minimised window gives no useful place to centre on, so the screen is used
  // instead.
  if (center != NULL && ::IsWindowVisible(center) && !::IsIconic(center))
    ::GetWindowRect(center, &around);
  int width = window.right - window.left;
  int height = window.bottom - window.top;
  // Midpoint less half the size: an area from 100 to 500 and a width of 200 give 300 - 100 = 200.
  int x = (around.left + around.right) / 2 - width / 2;
  int y = (around.top + around.bottom) / 2 - height / 2;
  if (!(GetStyle() & WS_CHILD)) {
    // Right and bottom are corrected before left and top, so a window larger than the screen keeps
    // its top left corner in view: 1200 wide on a screen of 1000 gives -200, then 0.
    if (x + width > area.right)
      x = area.right - width;
    if (x < area.left)
      x = area.left;
    if (y + height > area.bottom)
      y = area.bottom - height;
    if (y < area.top)
      y = area.top;
  } else {
    // A child is positioned relative to its parent's client area, and it is not held inside the
    // screen.
    POINT origin{x, y};
    ::ScreenToClient(::GetParent(m_hWnd), &origin);
    x = origin.x;
    y = origin.y;
  }
  ::SetWindowPos(m_hWnd, NULL, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Meant for use while handling WM_PAINT, since BeginPaint also validates the update region. Unlike
// the two classes below, it needs a non-null window.
CPaintDC::CPaintDC(CWnd* pWnd) : m_ps{}, m_hWnd(pWnd->m_hWnd) { Attach(::BeginPaint(m_hWnd, &m_ps)); }

CPaintDC::~CPaintDC()
{
  ::EndPaint(m_hWnd, &m_ps);
  // EndPaint has already given the DC back, so the base class must not be left holding the handle.
  Detach();
}

// A null window yields the DC of the whole screen.
CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : NULL) { Attach(::GetDC(m_hWnd)); }

CClientDC::~CClientDC()
{
  // Detach empties the wrapper and returns the handle in one step, so the DC is released once.
  if (m_hDC != NULL)
    ::ReleaseDC(m_hWnd, Detach());
}

// Covers the whole window, with its frame and caption, where CClientDC covers the client area
// alone.
CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : NULL) { Attach(::GetWindowDC(m_hWnd)); }

CWindowDC::~CWindowDC()
{
  if (m_hDC != NULL)
    ::ReleaseDC(m_hWnd, Detach());
}

HICON CWinApp::LoadIcon(LPCTSTR lpszResourceName) const
{
  return ::LoadIconA(AfxGetResourceHandle(), lpszResourceName);
}
HICON CWinApp::LoadIcon(UINT nIDResource) const
{
  // MAKEINTRESOURCE carries the number in the pointer argument itself; no string is read.
  return ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
}
// A null module selects the system's predefined icons instead of the program's resources.
HICON CWinApp::LoadStandardIcon(LPCTSTR lpszIconName) const { return ::LoadIconA(NULL, lpszIconName); }
HCURSOR CWinApp::LoadCursor(LPCTSTR lpszResourceName) const
{
  return ::LoadCursorA(AfxGetResourceHandle(), lpszResourceName);
}
HCURSOR CWinApp::LoadCursor(UINT nIDResource) const
{
  return ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
}
HCURSOR CWinApp::LoadStandardCursor(LPCTSTR lpszCursorName) const { return ::LoadCursorA(NULL, lpszCursorName); }

void CWnd::ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect, LPCRECT lpClipRect)
{
  ::ScrollWindow(m_hWnd, xAmount, yAmount, lpRect, lpClipRect);
}
