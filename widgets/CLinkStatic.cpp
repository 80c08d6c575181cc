/*
 * Colours, underlines and tracks a static control as a link. PreSubclassWindow prepares it when
 * the window is attached: text, font, size, cursor and tooltip, in that order, because the size
 * depends on the font and the tooltip's area on the size. Afterwards OnMouseMove flips m_bHover
 * and repaints, and the reflected CtlColor turns that flag into a text colour. The setters may run
 * before the window exists; they then only store values, which the setup or the next paint picks
 * up.
 */
#include "widgets/CLinkStatic.h"

#include <cstring>

namespace {

constexpr UINT kToolId = 1;
constexpr WORD kHandCursorId = 106;  // in the Windows folder's help viewer
constexpr UINT kHoverRedraw = RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW;

}  // namespace

BEGIN_MESSAGE_MAP(CLinkStatic, CStatic)
  ON_WM_CTLCOLOR_REFLECT()
  ON_WM_SETCURSOR()
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CLinkStatic::CLinkStatic() : m_crLink(0xEE0000), m_crVisited(0x8B1A55), m_crHover(::GetSysColor(COLOR_HIGHLIGHT)) {}

// Only the copy made by LoadHandCursor is destroyed; a cursor passed to SetLinkCursor is not freed
// here.
CLinkStatic::~CLinkStatic()
{
  if (m_hOwnCursor != NULL)
    ::DestroyCursor(m_hOwnCursor);
}

void CLinkStatic::SetLinkColors(COLORREF crLink, COLORREF crVisited, COLORREF crHover)
{
  m_crLink = crLink;
  m_crVisited = crVisited;
  m_crHover = crHover == (COLORREF)-1 ? ::GetSysColor(COLOR_HIGHLIGHT) : crHover;
  if (m_hWnd != NULL)
    Invalidate();
}

void CLinkStatic::SetLinkCursor(HCURSOR hCursor) { m_hLinkCursor = hCursor; }

void CLinkStatic::SetUnderline(BOOL bUnderline, BOOL bRedraw)
{
  m_bUnderline = bUnderline;
  if (m_hWnd == NULL)
    return;
  RebuildFont();
  if (bRedraw)
    Invalidate();
}

// The window's current font with the underline flag applied becomes the window's font.
void CLinkStatic::RebuildFont()
{
  LOGFONT lf{};
  HFONT current = (HFONT)::SendMessageA(m_hWnd, WM_GETFONT, 0, 0);
  if (current == NULL)
    current = (HFONT)::GetStockObject(SYSTEM_FONT);
  if (::GetObject(current, sizeof lf, &lf) == 0)
    return;
  lf.lfUnderline = (BYTE)(m_bUnderline ? TRUE : FALSE);
  CFont replacement;
  if (!replacement.CreateFontIndirect(&lf))
    return;
  // The window may still draw with the old font until it has the new one.
  ::SendMessageA(m_hWnd, WM_SETFONT, (WPARAM)(HFONT)replacement, TRUE);
  m_font.DeleteObject();
  // Without Detach, the local CFont's destructor would delete the font the window has just been
  // given.
  m_font.Attach(replacement.Detach());
}

void CLinkStatic::FitToText()
{
  if (m_hWnd == NULL || !m_bFitToText)
    return;
  CString text;
  GetWindowText(text);
  CSize extent;
  {
    CClientDC dc(this);
    CFont* old = dc.SelectObject(GetFont());
    extent = dc.GetTextExtent(text);
    dc.SelectObject(old);
  }
  CRect rect;
  GetWindowRect(&rect);
  // SetWindowPos places a child in its parent's client coordinates, while GetWindowRect gives
  // screen ones.
  if (CWnd* parent = GetParent())
    parent->ScreenToClient(&rect);

  const DWORD style = GetStyle();
  // The text keeps its alignment as the window shrinks: with left 10, width 100 and text 60 wide,
  // centred text starts at 10 + 20 = 30 and right-aligned text at 110 - 60 = 50.
  int left = rect.left;
  if ((style & SS_TYPEMASK) == SS_CENTER)
    left = rect.left + (rect.Width() - extent.cx) / 2;
  else if ((style & SS_TYPEMASK) == SS_RIGHT)
    left = rect.right - extent.cx;
  int top = rect.top;
  if (style & SS_CENTERIMAGE)
    top = rect.top + (rect.Height() - extent.cy) / 2;
  SetWindowPos(NULL, left, top, extent.cx, extent.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CLinkStatic::LoadHandCursor()
{
  char path[MAX_PATH] = {};
  const UINT length = ::GetWindowsDirectoryA(path, sizeof path);
  // The suffix's sizeof includes the terminator, 14 bytes in all, so a directory of 246 characters
  // still fits MAX_PATH (260). If the buffer is too small, the call returns the size it needs,
  // which fails this test too.
  if (length == 0 || length + sizeof "\\winhlp32.exe" > sizeof path)
    return;
  strcat(path, "\\winhlp32.exe");
  HMODULE module = ::LoadLibraryA(path);
  if (module == NULL)
    return;
  HCURSOR hand = ::LoadCursorA((HINSTANCE)module, MAKEINTRESOURCE(kHandCursorId));
  // A cursor from the module's resources is gone once the library is freed, so a copy is kept.
  if (hand != NULL)
    m_hOwnCursor = m_hLinkCursor = (HCURSOR)::CopyIcon((HICON)hand);
  ::FreeLibrary(module);
}

void CLinkStatic::PreSubclassWindow()
{
  ModifyStyle(0, SS_NOTIFY);
  if (m_strLinkText.IsEmpty())
    GetWindowText(m_strLinkText);
  RebuildFont();
  FitToText();
  if (m_hLinkCursor == NULL)
    LoadHandCursor();

  CRect client;
  GetClientRect(&client);
  if (m_toolTip.Create(this))
    m_toolTip.AddTool(this, m_strLinkText, &client, kToolId);

  CStatic::PreSubclassWindow();
}

BOOL CLinkStatic::PreTranslateMessage(MSG* pMsg)
{
  // The tooltip sees the message before the base class, which may consume it.
  if (m_toolTip.GetSafeHwnd() != NULL)
    m_toolTip.RelayEvent(pMsg);
  return CStatic::PreTranslateMessage(pMsg);
}

HBRUSH CLinkStatic::CtlColor(CDC* pDC, UINT)
{
  if (m_bHover)
    pDC->SetTextColor(m_crHover);
  else if (m_bVisited)
    pDC->SetTextColor(m_crVisited);
  else
    pDC->SetTextColor(m_crLink);
  pDC->SetBkMode(TRANSPARENT);
  return (HBRUSH)::GetStockObject(NULL_BRUSH);
}

BOOL CLinkStatic::OnSetCursor(CWnd*, UINT, UINT)
{
  if (m_hLinkCursor == NULL)
    return FALSE;
  ::SetCursor(m_hLinkCursor);
  return TRUE;
}

void CLinkStatic::OnMouseMove(UINT nFlags, CPoint point)
{
  CStatic::OnMouseMove(nFlags, point);
  if (!m_bHover) {
    m_bHover = TRUE;
    RedrawWindow(NULL, NULL, kHoverRedraw);
    SetCapture();
    return;
  }
  CRect client;
  GetClientRect(&client);
  if (!client.PtInRect(point)) {
    m_bHover = FALSE;
    ::ReleaseCapture();
    RedrawWindow(NULL, NULL, kHoverRedraw);
  }
}
