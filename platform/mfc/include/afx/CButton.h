// CButton: a thin object over a "Button" control (push buttons, check boxes, radio buttons,
// group boxes, owner-drawn buttons).
#pragma once

#include "afx/CWnd.h"
#include "win/controls.h"

// The object keeps no copy of the button's state. The inline methods ask or tell the control
// itself, so its window must exist first.
class CButton : public CWnd {
  DECLARE_DYNAMIC(CButton)

public:
  CButton() = default;
  BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  UINT GetState() const { return (UINT)::SendMessageA(m_hWnd, BM_GETSTATE, 0, 0); }
  // Changes only the pressed look; the check state stays as it was.
  void SetState(BOOL bHighlight) { ::SendMessageA(m_hWnd, BM_SETSTATE, bHighlight, 0); }
  int GetCheck() const { return (int)::SendMessageA(m_hWnd, BM_GETCHECK, 0, 0); }
  void SetCheck(int nCheck) { ::SendMessageA(m_hWnd, BM_SETCHECK, nCheck, 0); }
  // The button's own style bits sit in the low word, below the general WS_ bits: 0x50010003 gives
  // 3.
  UINT GetButtonStyle() const { return (UINT)GetStyle() & 0xFFFF; }
  void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE) { ::SendMessageA(m_hWnd, BM_SETSTYLE, nStyle, bRedraw); }
  // Answers the bitmap set before, or NULL, so the caller can dispose of the one it replaces.
  HBITMAP SetBitmap(HBITMAP hBitmap)
  {
    return (HBITMAP)::SendMessageA(m_hWnd, BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)hBitmap);
  }
  HBITMAP GetBitmap() const { return (HBITMAP)::SendMessageA(m_hWnd, BM_GETIMAGE, IMAGE_BITMAP, 0); }
  HICON SetIcon(HICON hIcon) { return (HICON)::SendMessageA(m_hWnd, BM_SETIMAGE, IMAGE_ICON, (LPARAM)hIcon); }
  HICON GetIcon() const { return (HICON)::SendMessageA(m_hWnd, BM_GETIMAGE, IMAGE_ICON, 0); }
  // The message is sent, not posted, so the parent's click handler has run before this returns.
  void Click() { ::SendMessageA(m_hWnd, BM_CLICK, 0, 0); }

  // Owner-drawn buttons (BS_OWNERDRAW) draw here; the parent reflects WM_DRAWITEM.
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
