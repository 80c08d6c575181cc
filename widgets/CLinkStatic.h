// CLinkStatic: a static text that looks and feels like a web link: coloured text, an optional
// underline, another colour while the mouse is over it (the mouse is captured meanwhile, so
// leaving is noticed at once), its own cursor when it has one, and a tooltip with the link
// text. It does nothing on a click itself: it has SS_NOTIFY, so the parent gets STN_CLICKED.
// Made by subclassing a dialog's static. UI thread only.
#pragma once

#include "afx/CStatic.h"
#include "afx/CToolTipCtrl.h"
#include "afx/afxwin.h"

class CLinkStatic : public CStatic {
public:
  CLinkStatic();
  ~CLinkStatic() override;

  // A hover colour of (COLORREF)-1 takes the system's highlight colour.
  void SetLinkColors(COLORREF crLink, COLORREF crVisited, COLORREF crHover);
  // NULL: no cursor of its own (the window's class cursor shows).
  void SetLinkCursor(HCURSOR hCursor);
  void SetUnderline(BOOL bUnderline, BOOL bRedraw = TRUE);
  void FitToText();

  BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
  void PreSubclassWindow() override;
  void RebuildFont();
  void LoadHandCursor();

  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);

  COLORREF m_crLink;
  COLORREF m_crVisited;
  COLORREF m_crHover;
  BOOL m_bHover = FALSE;
  BOOL m_bVisited = FALSE;
  BOOL m_bUnderline = FALSE;
  BOOL m_bFitToText = FALSE;
  CString m_strLinkText;
  CFont m_font;
  HCURSOR m_hLinkCursor = NULL;
  CToolTipCtrl m_toolTip;

private:
  HCURSOR m_hOwnCursor = NULL;  // the copy this control loaded itself, destroyed with it

  DECLARE_MESSAGE_MAP()
};
