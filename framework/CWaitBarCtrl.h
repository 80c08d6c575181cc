// CWaitBarCtrl: the wait dialog's moving bar. Six bands of a gradient from the background
// colour up to the foreground colour at the peak band and back; every animation step rotates
// the band colours one place, so the bright band walks across the bar. Lives on the
// communication thread with its dialog; its timer and paint go through its message map.
#pragma once

#include "afx/CStatic.h"
#include "win/gdi.h"

#define WAIT_BAR_BANDS 6
#define WAIT_BAR_TIMER 1
#define WAIT_BAR_PERIOD_MS 200

class CWaitBarCtrl : public CStatic {
public:
  CWaitBarCtrl();
  ~CWaitBarCtrl() override;

  // Keeps both colours, builds the gradient and one brush per band.
  void SetColors(COLORREF foreground, COLORREF background);
  // Timer 1 restarted with that period.
  void StartAnimation(UINT milliseconds);
  void StopAnimation();
  // Fills the bar's client area through the given DC (its own when null).
  void PaintBar(CDC* pDC = nullptr);

  COLORREF GetBandColor(int band) const { return band >= 0 && band < WAIT_BAR_BANDS ? m_crBands[band] : 0; }
  // One rotation, as the timer does it.
  void Step();

protected:
  afx_msg void OnTimer(UINT nIDEvent);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

  COLORREF m_crBands[WAIT_BAR_BANDS];
  COLORREF m_crForeground;
  COLORREF m_crBackground;
  HBRUSH m_hBrushes[WAIT_BAR_BANDS];
  int m_nPainter;
  int m_nDirection;
  int m_nPeak;
  int m_nStepRed;
  int m_nStepGreen;
  int m_nStepBlue;

private:
  void make_gradient();
  void make_brushes();
  void paint_bands(HDC hdc, const RECT& rect);
};
