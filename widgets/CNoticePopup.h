// CNoticePopup: a small modeless popup that slides up out of the bottom line of the work area
// (or a line above it), stays for its show time and slides back down, painted with a vertical
// gradient. It is made with new and deletes itself once its window is destroyed; when Show
// fails no window exists and the object stays its creator's to delete. Each open popup moves
// the default left edge of the next one 10 pixels left. UI thread only; all timing comes from
// window timers.
#pragma once

#include "afx/afxwin.h"
#include "widgets/CGradientPainter.h"

#define TIMER_POPUP_SLIDE 10
#define TIMER_POPUP_HOLD 100

class CNoticePopup : public CDialog {
public:
  CNoticePopup();

  void SetBackColor(COLORREF color) { m_crBack = color; }
  void SetFadeColor(COLORREF color) { m_crFade = color; }
  void SetSize(int width, int height)
  {
    m_nWidth = width;
    m_nHeight = height;
  }
  void SetLeft(int x) { m_nLeft = x; }
  void RaiseBottom(int dy) { m_rcWorkArea.bottom -= dy; }
  void SetShowSeconds(int seconds) { m_nShowTime = UINT(seconds) * 1000; }

  // Creates the popup from the template with no height at the bottom line and starts the rise;
  // pWndFront, when it is a window, is brought to the foreground.
  BOOL Show(UINT nIDTemplate, CWnd* pWndFront);
  // Ends the rise or the stay at once and slides down from where the popup is.
  void StartHide();

protected:
  BOOL OnInitDialog() override;
  void PostNcDestroy() override;

  // Each called at most once per process (OnFullyShown for every popup).
  virtual void OnHidingTwoThirds() {}
  virtual void OnShowingHalf() {}
  virtual void OnFullyShown() {}
  virtual void OnHidingHalf() {}

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnTimer(UINT nIDEvent);
  DECLARE_MESSAGE_MAP()

  COLORREF m_crFade = RGB(255, 255, 255);
  COLORREF m_crBack = 0;
  CRect m_rcWindow;
  CRect m_rcWorkArea;
  int m_nLeft = 0;
  int m_nWidth = 240;
  int m_nHeight = 120;
  UINT m_nShowTime = 3000;
  BOOL m_bRising = TRUE;
  CGradientPainter m_painter;

private:
  void PaintBackground(CDC* pDC);
  // One slide step; FALSE when it ended the slide (the tick is then not passed on).
  BOOL SlideUp();
  BOOL SlideDown();
  void Place();

  static int s_nOpenCount;
  static BOOL s_bFirstShowingHalf;
  static BOOL s_bFirstHidingTwoThirds;
  static BOOL s_bFirstHidingHalf;
};
